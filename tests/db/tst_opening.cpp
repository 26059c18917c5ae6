// What a newcomer reads when orvane-db check and orvane-cli open a database they cannot work on: a
// file or folder that only allows reading, a file that was never prepared, a damaged file, a schema
// of another version. The programs run as a user without the right to write where the test says so
// (as root, through setpriv as nobody, since root may write anything).
#include "db/schema.h"
#include "db/schema_check.h"
#include "platform/connection.h"
#include "tests/support/test_database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

namespace {

// Outcome of one child process. The status stays -1 when the process never started or never
// finished, and becomes -2 when it crashed, so neither can be taken for a real exit code.
struct Run {
    int status = -1;
    QString out;
    QString err;
};

// Only an effective user id of 0 switches to setpriv, because root passes the permission checks
// that the read-only cases depend on.
bool asRoot() { return ::geteuid() == 0; }

// Standard input is the null device, so a prompt cannot block the run. When unprivileged is asked
// for and the test runs as root, the program is started through setpriv with new real and
// effective user and group ids and no supplementary groups. Otherwise it starts directly, and a
// non-root user already lacks write rights on the read-only paths.
Run run(const QString& program, const QStringList& arguments, bool unprivileged)
{
    QProcess p;
    p.setStandardInputFile(QProcess::nullDevice());
    if (unprivileged && asRoot())
        p.start(QStringLiteral("setpriv"),
                QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"), program}
                    + arguments);
    else
        p.start(program, arguments);
    Run r;
    // The program gets 10 s to start and 120 s to finish. On either timeout it is killed and
    // reaped, and the error names the program.
    if (!p.waitForStarted(10000) || !p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        r.err = program + QStringLiteral(" did not finish: ") + p.errorString();
        return r;
    }
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QString details(const Run& r) { return QStringLiteral("status %1\nout: %2\nerr: %3").arg(r.status).arg(r.out, r.err); }

// Read, write and execute for owner, group and others, so the unprivileged user can work in the
// folder.
constexpr QFile::Permissions kAll = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::WriteGroup
                                    | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
constexpr QFile::Permissions kReadable = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
// Read and execute without write: a folder with these rights can be entered and listed, but
// nothing can be created or removed in it.
constexpr QFile::Permissions kEnterable = kReadable | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;

} // namespace

class TstOpening : public QObject {
    Q_OBJECT
private slots:
    // Each row gives a state that unusableDatabase builds, the exit status expected from check, a
    // fragment expected in check's output, and a fragment the client must print to stderr. An
    // empty client fragment means the client must exit 0, except for "damaged", where its result
    // is not checked.
    void unusableDatabase_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("checkStatus");
        QTest::addColumn<QString>("checkMessage");
        QTest::addColumn<QString>("cliMessage");
        QTest::newRow("sound") << "sound" << 0 << "数据库正常" << "";
        QTest::newRow("zero bytes") << "empty" << 7 << "数据库尚未初始化，请先运行 orvane-db init"
                                    << "数据库尚未初始化，请先运行 orvane-db init";
        QTest::newRow("read-only file") << "read-only file" << 1 << "是只读的" << "是只读的";
        QTest::newRow("read-only folder") << "read-only folder" << 6 << "文件夹" << "是只读的";
        QTest::newRow("damaged") << "damaged" << 1 << "数据库已损坏" << "";
        QTest::newRow("newer schema") << "newer" << 1 << "请先把这台电脑上的 Orvane 更新" << "请先把这台电脑上的 Orvane 更新";
        QTest::newRow("before the version marker") << "unmarked" << 0 << "orvane-db upgrade" << "";
    }
    void unusableDatabase()
    {
        QFETCH(QString, state);
        QFETCH(int, checkStatus);
        QFETCH(QString, checkMessage);
        QFETCH(QString, cliMessage);

        QTemporaryDir dir;
        QFile::setPermissions(dir.path(), kAll);
        const QString path = dir.filePath(QStringLiteral("orvane.db"));
        const QString ini = dir.filePath(QStringLiteral("Account.Ini"));
        {
            QFile f(ini);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[Pellacor]\nEngine=sqlite\nDataBase=orvane.db\n");
        }
        // For the "empty" state nothing else is written, so the file stays at zero bytes.
        Schema::createSqliteFile(path);
        if (state != QLatin1String("empty")) {
            ConnectionSettings s;
            s.database = path;
            Connection c(s);
            c.open();
            Schema::create(c);
            Schema::DemoOptions options;
            // 2000 customers make the file larger than the 200 pages that the damage step
            // requires.
            options.count = 2000;
            Schema::addDemoCustomers(c, options);
            if (state == QLatin1String("newer"))
                c.execute(QStringLiteral("update Orvane_Schema set Version = %1").arg(SchemaCheck::currentVersion() + 1));
            if (state == QLatin1String("unmarked"))
                c.execute(QStringLiteral("drop table Orvane_Schema"));
        }
        // The file gets read and write for everyone, without execute.
        QFile::setPermissions(path, kAll & ~(QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther));
        if (state == QLatin1String("damaged")) {
            // Pages in the middle of the file (rows and indexes of Customer) overwritten.
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.size() > 200 * 4096);
            // The write starts 100 bytes into page 100 (offset 409700) and covers 16 pages, 65536
            // bytes, with one repeated byte.
            f.seek(100 * 4096 + 100);
            f.write(QByteArray(16 * 4096, '\x5a'));
        }
        if (state == QLatin1String("read-only file"))
            QFile::setPermissions(path, kReadable);
        // The file itself stays writable, but nothing new can be created beside it.
        if (state == QLatin1String("read-only folder"))
            QFile::setPermissions(dir.path(), kEnterable);
        // Only the two read-only states run the programs without write rights. All other states
        // run as the current user.
        const bool unprivileged = state.startsWith(QLatin1String("read-only"));
        // Snapshot of the file's bytes before either program runs, compared at the end.
        const QByteArray before = [&] {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();

        const Run check = run(QStringLiteral(ORVANE_DB_PROGRAM), {QStringLiteral("--ini"), ini, QStringLiteral("check")}, unprivileged);
        QVERIFY2(check.status == checkStatus, qPrintable(details(check)));
        QVERIFY2((check.out + check.err).contains(checkMessage), qPrintable(details(check)));

        const Run cli = run(QStringLiteral(ORVANE_CLI_PROGRAM),
                            {QStringLiteral("--ini"), ini, QStringLiteral("query-customers"), QStringLiteral("--scope"),
                             QStringLiteral("Y"), QStringLiteral("--user"), QStringLiteral("Admin")},
                            unprivileged);
        if (cliMessage.isEmpty() && state != QLatin1String("damaged")) {
            QVERIFY2(cli.status == 0, qPrintable(details(cli)));
        } else if (!cliMessage.isEmpty()) {
            QVERIFY2(cli.status == 1, qPrintable(details(cli)));
            QVERIFY2(cli.err.contains(cliMessage), qPrintable(details(cli)));
            // In these states the client must print its specific message and not this other one.
            QVERIFY2(!cli.err.contains(QStringLiteral("不是可用的数据库文件")), qPrintable(details(cli)));
        }
        // Write access to the folder comes back so that QTemporaryDir can delete its contents.
        QFile::setPermissions(dir.path(), kAll);
        // Neither program changed the file.
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // A byte-for-byte match is required in every state, including "sound".
        QVERIFY(f.readAll() == before);
    }
};

QTEST_GUILESS_MAIN(TstOpening)
#include "tst_opening.moc"
