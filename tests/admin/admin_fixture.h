/*
 * Test fixture that creates a fresh database for one engine, writes an ini file for it and hands
 * its connection to a DataModule that is installed for the fixture's lifetime. runCli runs the
 * command-line tool as a separate process and collects its exit code, non-empty output lines and
 * error text.
 */
#pragma once

#include "core/data_module.h"
#include "tests/support/installed.h"
#include "tests/support/test_database.h"

#include <QProcess>
#include <QtTest>

// A fresh database of the engine behind a data module, logged in as user; a second user "clerk"
// with no rights besides Admin.
struct AdminFixture {
    explicit AdminFixture(Engine engine, const QString& user = QStringLiteral("Admin"))
        : db(engine), ini(db.writeIni()), dm(ini)
    {
        // clerk is inserted before the connection is passed on, so every test starts with exactly
        // two users.
        db.connection().execute(QStringLiteral("insert into Pub_User (UserCode, UserName) values ('clerk', '职员')"));
        other = db.openAnother();
        // conn is read before db.release() passes the connection to dm; count() keeps using it
        // afterwards.
        conn = &db.connection();
        dm.adoptConnection(db.release());
        dm.CurrentUserCode = user;
    }
    qint64 count(const QString& sql) { return conn->countRows(sql); }

    TestDatabase db;
    QString ini;
    DataModule dm;
    Installed<DataModule> installed{setDataModule, &dm};
    Connection* conn = nullptr;
    std::unique_ptr<Connection> other;   // another workstation
};

#ifdef ORVANE_CLI
struct CliRun {
    int code = -1;
    QStringList out;
    QString err;
};

inline CliRun runCli(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(ORVANE_CLI), args);
    CliRun r;
    // After two minutes the process is killed and reaped, and the test fails with code left at -1.
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        QTest::qFail("orvane-cli did not finish within two minutes", __FILE__, __LINE__);
        return r;
    }
    r.code = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}
#endif
