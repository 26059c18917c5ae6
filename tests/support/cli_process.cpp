/*
 * Runs a program to completion for tests. If it outlives the timeout, the running test fails and
 * the default CliRun is returned.
 */
#include "tests/support/cli_process.h"

#include <QProcess>
#include <QtTest>

CliRun runCli(const QString& program, const QStringList& args, int timeoutMs)
{
    QProcess p;
    p.start(program, args);
    CliRun r;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        // Waiting after kill reaps the process before QProcess is destroyed.
        p.waitForFinished();
        const QByteArray message = QStringLiteral("%1 did not finish within %2 s").arg(program).arg(timeoutMs / 1000).toUtf8();
        QTest::qFail(message.constData(), __FILE__, __LINE__);
        return r;
    }
    r.code = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}
