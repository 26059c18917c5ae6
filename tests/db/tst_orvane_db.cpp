// orvane-db as the user runs it: reading Account.Ini, init on a new or existing database, demo N,
// and the refusals with their messages and exit statuses.
#include "db/schema.h"
#include "platform/connection.h"
#include "platform/db_error.h"
#include "tests/support/test_database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Status -1 means the tool never started or never finished, and -2 means it crashed. Otherwise it
// holds the exit code.
struct Run {
    int status = -1;
    QString out;
    QString err;
};

// Runs orvane-db by default, or a copy at another path. Standard input is the null device, and the
// tool gets 180 s to finish before it is killed.
Run runTool(const QStringList& arguments, const QString& program = QStringLiteral(ORVANE_DB_PROGRAM))
{
    QProcess p;
    p.setProgram(program);
    p.setArguments(arguments);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start();
    Run r;
    if (!p.waitForStarted(10000) || !p.waitForFinished(180000)) {
        p.kill();
        p.waitForFinished();
        r.err = QStringLiteral("orvane-db did not finish: ") + p.errorString();
        return r;
    }
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Creates missing parent folders first. qFail records a failure but does not leave the calling
// test, so the path is returned either way.
QString writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A file that cannot be written fails the running test; what reads it then fails as well.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(content) != content.size())
        QTest::qFail(qPrintable(QStringLiteral("cannot write ") + path), __FILE__, __LINE__);
    return path;
}

// Writes Account.Ini in the test folder with CRLF line endings and an empty login. The database is
// written exactly as given, so it may be relative or absolute, and the engine may be empty.
QString sqliteIni(const QTemporaryDir& dir, const QString& database, const QString& engine = QStringLiteral("sqlite"))
{
    return writeFile(dir.filePath("Account.Ini"),
                     QString("[Pellacor]\r\nEngine=%1\r\nServerName=.\r\nDataBase=%2\r\nDBLogon=\r\nLogonPass=\r\n")
                         .arg(engine, database)
                         .toUtf8());
}

// The settings name only the database file. Any failure from open propagates to the test.
std::unique_ptr<Connection> openSqlite(const QString& path)
{
    ConnectionSettings s;
    s.database = path;
    auto c = std::make_unique<Connection>(s);
    c->open();
    return c;
}

void checkDemoRows(Connection& c, qint64 expected)
{
    Cursor q = c.query("select Code, Self_Data from Customer");
    static const QRegularExpression format("^[IO][0-9]{8,15}$");
    QSet<QString> codes;
    qint64 n = 0;
    while (q.next()) {
        const QString code = q.value(0).toString();
        QVERIFY2(format.match(code).hasMatch(), qPrintable(code));
        QCOMPARE(code.startsWith('I'), q.value(1).toString() == "Y");
        codes.insert(code);
        ++n;
    }
    QCOMPARE(n, expected);
    QCOMPARE(codes.size(), expected);
}

} // namespace

class TstOrvaneDb : public QObject {
    Q_OBJECT
private slots:
    void refusals_data()
    {
        // "-" means the file is not written at all.
        QTest::addColumn<QString>("ini");          // Account.Ini text; "-" for no file at all
        // An empty string here writes a zero-byte file, which is not the same as "-", where no
        // file exists.
        QTest::addColumn<QString>("existing");     // content of orvane.db before the run; "-" for none
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        // A valid SQLite configuration, used by the rows where the fault lies somewhere other than
        // the ini.
        const QString sqlite = "[Pellacor]\nEngine=sqlite\nDataBase=orvane.db\n";
        QTest::newRow("no ini") << "-" << "-" << QStringList{"init"} << 3 << "找不到配置文件";
        QTest::newRow("no ini, demo") << "-" << "-" << QStringList{"demo", "10"} << 3 << "找不到配置文件";
        QTest::newRow("unknown engine") << "[Pellacor]\nEngine=oracle\nDataBase=orvane.db\n" << "-" << QStringList{"init"} << 4
                                        << "Engine=oracle";
        QTest::newRow("no database named") << "[Pellacor]\nEngine=sqlite\n" << "-" << QStringList{"init"} << 3 << "DataBase";
        QTest::newRow("not a database") << sqlite << "这不是数据库，这是一份笔记。" << QStringList{"init"} << 6 << "数据库连接不上";
        // A zero-byte database is expected to give status 7 and a pointer to init.
        QTest::newRow("demo before init") << sqlite << "" << QStringList{"demo", "10"} << 7 << "orvane-db init";
        QTest::newRow("demo without a file") << sqlite << "-" << QStringList{"demo", "10"} << 6 << "数据库连接不上";
        // The three demo-count rows share status 2 and a message naming demo.
        QTest::newRow("demo count missing") << sqlite << "-" << QStringList{"demo"} << 2 << "demo";
        QTest::newRow("demo count zero") << sqlite << "-" << QStringList{"demo", "0"} << 2 << "demo";
        QTest::newRow("demo count not a number") << sqlite << "-" << QStringList{"demo", "many"} << 2 << "demo";
        QTest::newRow("unknown command") << sqlite << "-" << QStringList{"drop"} << 2 << "用法";
        QTest::newRow("no command") << sqlite << "-" << QStringList{} << 2 << "用法";
        // A PostgreSQL server address on port 1 of the loopback, expected to fail with status 6.
        QTest::newRow("unreachable server") << "[Pellacor]\nEngine=postgresql\nServerName=127.0.0.1:1\nDataBase=orvane\nDBLogon=x\n"
                                            << "-" << QStringList{"init"} << 6 << "数据库连接不上";
    }
    void refusals()
    {
        QFETCH(QString, ini);
        QFETCH(QString, existing);
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString iniPath = dir.filePath("Account.Ini");
        if (ini != "-")
            writeFile(iniPath, ini.toUtf8());
        const QString dbPath = dir.filePath("orvane.db");
        if (existing != "-")
            writeFile(dbPath, existing.toUtf8());

        const Run r = runTool(QStringList{"--ini", iniPath} + arguments);
        QVERIFY2(r.status == status, qPrintable(QString("status %1: %2").arg(r.status).arg(r.err)));
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        // Nothing is created or changed by a refused run.
        if (existing == "-") {
            QVERIFY(!QFile::exists(dbPath));
        } else {
            QFile f(dbPath);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(QString::fromUtf8(f.readAll()), existing);
        }
        // No write-ahead-log file may appear beside the database either.
        QVERIFY(!QFile::exists(dbPath + "-wal"));
    }

    void initAndDemoOnSqlite()
    {
        QTemporaryDir dir;
        // The relative path is resolved against the ini's folder, so the database lands in
        // dir/data even though that folder does not exist before init.
        const QString ini = sqliteIni(dir, "data/orvane.db");   // relative to the folder of the ini
        const QString dbPath = dir.filePath("data/orvane.db");

        Run r = runTool({"--ini", ini, "init"});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QVERIFY2(r.out.contains("Admin"), qPrintable(r.out));
        QVERIFY(QFile::exists(dbPath));
        {
            auto c = openSqlite(dbPath);
            QVERIFY(Schema::isPresent(*c));
        }

        // A second init on the same database is refused with status 5.
        r = runTool({"--ini", ini, "init"});
        QCOMPARE(r.status, 5);
        QVERIFY2(r.err.contains("已经初始化"), qPrintable(r.err));

        r = runTool({"--ini", ini, "demo", "1000"});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        // The demo output must state the count and a duration.
        QVERIFY2(r.out.contains("1000") && r.out.contains("秒"), qPrintable(r.out));
        auto c = openSqlite(dbPath);
        checkDemoRows(*c, 1000);
    }

    // Without --ini the Account.Ini beside the program is read, and a relative DataBase is taken
    // from that folder.
    void iniBesideTheProgram()
    {
        QTemporaryDir dir;
        // The tool is copied into a fresh folder, so the lookup beside the program finds only what
        // this test writes there.
        const QString program = dir.filePath("orvane-db");
        QVERIFY(QFile::copy(QStringLiteral(ORVANE_DB_PROGRAM), program));
        // The copy is made executable for its owner.
        QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner);
        Run r = runTool({"init"}, program);
        // With no Account.Ini beside the copy, the tool exits with status 3 and names the path it
        // looked for, in native separators.
        QCOMPARE(r.status, 3);
        QVERIFY2(r.err.contains(QDir::toNativeSeparators(dir.filePath("Account.Ini"))), qPrintable(r.err));

        // An empty Engine key writes Engine= with no value.
        sqliteIni(dir, "orvane.db", "");   // an empty Engine is SQLite
        r = runTool({"init"}, program);
        QVERIFY2(r.status == 0, qPrintable(r.err));
        auto c = openSqlite(dir.filePath("orvane.db"));
        QVERIFY(Schema::isPresent(*c));
    }

    // An existing empty file (what a copy of a fresh database looks like) is initialised in place.
    void initOnEmptyFile()
    {
        QTemporaryDir dir;
        const QString ini = sqliteIni(dir, dir.filePath("orvane.db"));
        writeFile(dir.filePath("orvane.db"), QByteArray());
        const Run r = runTool({"--ini", ini, "init"});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        auto c = openSqlite(dir.filePath("orvane.db"));
        QVERIFY(Schema::isPresent(*c));
    }

    void initAndDemoOnPostgres()
    {
        SKIP_WITHOUT_ENGINE(Engine::PostgreSQL);
        TestDatabase db(Engine::PostgreSQL, false);
        const QString ini = db.writeIni();
        Run r = runTool({"--ini", ini, "init"});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        r = runTool({"--ini", ini, "init"});
        QCOMPARE(r.status, 5);
        r = runTool({"--ini", ini, "demo", "700"});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        auto c = db.openAnother();
        checkDemoRows(*c, 700);
        // Paging call: page size 100, page 1, ascending, rows with Self_Data 'Y'. Exactly 100 rows
        // must come back, so the 700 demo rows must include at least 100 such customers.
        Cursor q = c->query("select count(*) from GetPagingData('Customer','ID',100,1,'ASC','*','Self_Data=''Y''','')");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 100);
    }

    // orvane-db killed (kill -9) in the middle of adding demo customers leaves a sound database with
    // the customers of before: the batch is whole or absent, and the indexes the load drops for its
    // duration are all there again.
    void killedDemoLeavesCommittedState_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addRow("sqlite") << Engine::SQLite;
        QTest::addRow("postgresql") << Engine::PostgreSQL;
    }
    void killedDemoLeavesCommittedState()
    {
        QFETCH(Engine, engine);
        SKIP_WITHOUT_ENGINE(engine);
        QTemporaryDir dir;
        std::unique_ptr<TestDatabase> server;
        QString ini;
        if (engine == Engine::SQLite) {
            ini = sqliteIni(dir, "orvane.db");
        } else {
            server = std::make_unique<TestDatabase>(Engine::PostgreSQL, false);
            ini = server->writeIni();
        }
        Run r = runTool({"--ini", ini, "init"});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        r = runTool({"--ini", ini, "demo", "500"});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        // Each call opens a fresh connection to the engine under test.
        const auto open = [&] { return engine == Engine::SQLite ? openSqlite(dir.filePath("orvane.db")) : server->openAnother(); };
        // Index names are listed in name order, so the before and after lists can be compared
        // directly.
        const QString indexList = engine == Engine::SQLite
                                      ? "select name from sqlite_master where type = 'index' and tbl_name = 'Customer' order by name"
                                      : "select indexname from pg_indexes where tablename = 'customer' order by indexname";
        const auto indexes = [&](Connection& c) {
            QStringList names;
            Cursor q = c.query(indexList);
            while (q.next())
                names << q.value(0).toString();
            return names;
        };
        QStringList before;
        {
            auto c = open();
            before = indexes(*c);
        }
        // An empty list would make the final index comparison prove nothing.
        QVERIFY(!before.isEmpty());

        // Killed once it has reported rows added: well inside its one transaction.
        QProcess demo;
        demo.setProgram(QStringLiteral(ORVANE_DB_PROGRAM));
        // The count is far larger than the loads above, so the process is still loading when it is
        // killed.
        demo.setArguments({"--ini", ini, "demo", "2000000"});
        demo.setStandardInputFile(QProcess::nullDevice());
        demo.start();
        QVERIFY(demo.waitForStarted(10000));
        QByteArray said;
        // Output is read in waits of up to 1 s until the progress word appears or the process
        // stops running.
        while (!said.contains("已添加") && demo.state() == QProcess::Running) {
            demo.waitForReadyRead(1000);
            said += demo.readAllStandardOutput();
        }
        QVERIFY2(said.contains("已添加"), said.constData());
        demo.kill();
        QVERIFY(demo.waitForFinished(10000));
        // On Unix, kill sends SIGKILL, so Qt reports a crash rather than an exit code.
        QCOMPARE(demo.exitStatus(), QProcess::CrashExit);

        r = runTool({"--ini", ini, "check"});
        QVERIFY2(r.status == 0, qPrintable(r.err + r.out));
        auto c = open();
        if (engine == Engine::SQLite) {
            Cursor q = c->query("pragma integrity_check");
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), QString("ok"));
        }
        // Exactly the 500 rows from before: none of the killed batch remains.
        checkDemoRows(*c, 500);
        QCOMPARE(indexes(*c), before);
        // And the database takes new work.
        r = runTool({"--ini", ini, "demo", "20"});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        // The connection opened before the new demo run sees all 520 rows: the 500 from before
        // plus the 20 just added.
        checkDemoRows(*c, 520);
    }

    // A database that is not there yet is created when the login may create databases.
    void createsMissingPostgresDatabase()
    {
        SKIP_WITHOUT_ENGINE(Engine::PostgreSQL);
        TestDatabase admin(Engine::PostgreSQL, false);
        ConnectionSettings target = admin.settings();
        // The process id goes into the name, so concurrent runs do not create the same database.
        target.database = QString("Orvane_New_%1").arg(QCoreApplication::applicationPid());
        QTemporaryDir dir;
        const QString ini = writeFile(dir.filePath("Account.Ini"),
                                      QString("[Pellacor]\nEngine=PostgreSQL\nServerName=%1\nDataBase=%2\nDBLogon=%3\nLogonPass=\n")
                                          .arg(target.server, target.database, target.user)
                                          .toUtf8());
        const Run r = runTool({"--ini", ini, "init"});
        bool opened = false;
        // A failure to connect only leaves opened false, so the cleanup below still runs.
        try {
            Connection c(target);
            c.open();
            opened = Schema::isPresent(c);
        } catch (const DbError&) {
        }
        // The database is dropped before any assertion, so a failing check does not leave it
        // behind. With (force), PostgreSQL ends other sessions connected to it.
        admin.connection().execute(QString("drop database if exists \"%1\" with (force)").arg(target.database));
        QVERIFY2(r.status == 0, qPrintable(r.err));
        // The tool's output must name the database it created.
        QVERIFY2(r.out.contains(target.database), qPrintable(r.out));
        QVERIFY(opened);
    }
};

QTEST_GUILESS_MAIN(TstOrvaneDb)
#include "tst_orvane_db.moc"
