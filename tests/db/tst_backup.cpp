// orvane-db backup and restore on both engines, as the user runs them: a copy taken while another
// workstation keeps adding customers shows one moment of the register, and a restore that is refused
// or fails leaves the database exactly as it was.
#include "db/schema.h"
#include "db/schema_check.h"
#include "platform/connection.h"
#include "platform/db_error.h"
#include "tests/support/test_database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>
#include <thread>

namespace {

// status stays -1 when the program did not finish in time. It becomes -2 after a crash, and holds
// the exit code otherwise.
struct Run {
    int status = -1;
    QString out;
    QString err;
};

Run orvaneDb(const QStringList& arguments)
{
    QProcess p;
    // Standard input reads from the null device, so a prompt in the tool gets end of input rather
    // than waiting.
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(QStringLiteral(ORVANE_DB_PROGRAM), arguments);
    Run r;
    // The limits are 10 seconds to start and 5 minutes to finish. On timeout the process is killed
    // and waited for, so none is left running.
    if (!p.waitForStarted(10000) || !p.waitForFinished(300000)) {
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

QString details(const Run& r) { return QStringLiteral("status %1\nout: %2\nerr: %3").arg(r.status).arg(r.out, r.err); }

qint64 customers(Connection& c)
{
    Cursor q = c.query(QStringLiteral("select count(*) from Customer"));
    // Returns -1 if the count query returns no row.
    return q.next() ? q.value(0).toLongLong() : -1;
}

// What a restore must not change: the number of customers and the names of a few of them.
QString fingerprint(Connection& c)
{
    QString out = QString::number(customers(c));
    // The first three names by ID, together with the total, make the fingerprint.
    Cursor q = c.query(QStringLiteral("select Company_Name from Customer order by ID limit 3"));
    while (q.next())
        out += QLatin1Char('|') + q.value(0).toString();
    return out;
}

void addCustomers(Connection& c, qint64 count, quint32 seed)
{
    Schema::DemoOptions options;
    options.count = count;
    options.seed = seed;
    // A fixed seed makes the demo customers the same on every run. Different seeds make the source
    // and the target distinguishable.
    Schema::addDemoCustomers(c, options);
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // Returns an empty array when the file cannot be opened.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // qFail marks the current test failed, naming this file and line, and returns here without
    // writing anything else.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        QTest::qFail(qPrintable(QStringLiteral("cannot write ") + path), __FILE__, __LINE__);
}

// Another workstation adding customers one statement at a time on its own connection, counting
// the inserts that have returned.
class Writer {
public:
    explicit Writer(ConnectionSettings settings)
        : m_thread([this, settings] {
              try {
                  Connection c(settings);
                  c.open();
                  // Codes run W1, W2 and so on. m_done is raised only after each insert returns,
                  // so it never counts an insert still in flight.
                  for (qint64 n = 1; !m_stop; ++n) {
                      c.execute(QStringLiteral("insert into Customer (Code, Self_Data, Data_Type, Company_Name) "
                                               "values ('W%1', 'Y', '企业数据', '写入者公司 %1')")
                                    .arg(n));
                      m_done = n;
                  }
              } catch (const DbError& e) {
                  // The thread ends at the first DbError and keeps its message for error().
                  m_error = e.message();
              }
          })
    {
    }
    ~Writer() { stop(); }
    void stop()
    {
        // Sets the flag and joins the thread. The destructor calls this, so the thread never
        // outlives the Writer.
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    qint64 done() const { return m_done; }
    QString error() const { return m_error; }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_done{0};
    QString m_error;
    std::thread m_thread;
};

} // namespace

class TstBackup : public QObject {
    Q_OBJECT
private slots:
    void backupWhileAnotherWorkstationWrites_data() { addEngines(); }
    void backupWhileAnotherWorkstationWrites()
    {
        QFETCH(Engine, engine);
        SKIP_WITHOUT_ENGINE(engine);
        TestDatabase db(engine);
        // 30000 customers make the backup take long enough for the writer to insert rows while it
        // runs.
        const qint64 base = 30000;
        addCustomers(db.connection(), base, 7);
        const QString ini = db.writeIni();
        const QString out = QDir(db.folder()).filePath(QStringLiteral("nightly.backup"));

        Writer writer(db.settings());
        // Waiting for 20 inserts ensures the writer is working before the backup starts. A writer
        // error ends the wait early.
        while (writer.done() < 20 && writer.error().isEmpty())
            QThread::msleep(5);
        const qint64 before = writer.done();
        const Run r = orvaneDb({QStringLiteral("--ini"), ini, QStringLiteral("backup"), out});
        const qint64 after = writer.done();
        // Twenty more inserts after the backup show the writer kept going throughout it.
        while (writer.done() < after + 20 && writer.error().isEmpty())
            QThread::msleep(5);
        writer.stop();
        QVERIFY2(writer.error().isEmpty(), qPrintable(writer.error()));
        QVERIFY2(r.status == 0, qPrintable(details(r)));
        QVERIFY2(after > before, "the writer must have been adding customers while the backup ran");

        const QRegularExpression counted(QStringLiteral("其中有 (\\d+) 个客户"));
        const auto m = counted.match(r.out);
        QVERIFY2(m.hasMatch(), qPrintable(r.out));
        const qint64 reported = m.captured(1).toLongLong();
        // The count the tool printed must lie between what the writer had done before and after
        // the backup. The +1 covers an insert that returned but was not yet counted when after was
        // read. For example, with before 20 and after 85, the count must be in 30020..30086.
        QVERIFY2(reported >= base + before && reported <= base + after + 1, qPrintable(r.out));
        QVERIFY2(r.out.contains(QDir::toNativeSeparators(out)), qPrintable(r.out));
        QVERIFY(QFileInfo(out).size() > 0);
        // A leftover hidden temporary file would match .nightly*.
        QVERIFY2(QDir(db.folder()).entryList({QStringLiteral(".nightly*")}, QDir::Hidden | QDir::Files).isEmpty(),
                 "no temporary file is left beside the backup");

        // Into a database that holds nothing yet.
        TestDatabase fresh(engine, false);
        const Run restored = orvaneDb({QStringLiteral("--ini"), fresh.writeIni(), QStringLiteral("restore"), out});
        QVERIFY2(restored.status == 0, qPrintable(details(restored)));
        auto c = fresh.openAnother();
        QCOMPARE(customers(*c), reported);
        // One moment of the writer's work: its first k customers, none missing in between.
        Cursor w = c->query(QStringLiteral("select count(*), coalesce(max(cast(substr(Code, 2) as integer)), 0) "
                                           "from Customer where Code like 'W%'"));
        QVERIFY(w.next());
        QCOMPARE(w.value(0).toLongLong(), reported - base);
        QCOMPARE(w.value(1).toLongLong(), reported - base);
        QVERIFY(SchemaCheck::integrityProblems(*c).isEmpty());
        QVERIFY(SchemaCheck::inspect(*c).usable());
        const Run checked = orvaneDb({QStringLiteral("--ini"), fresh.writeIni(), QStringLiteral("check")});
        QVERIFY2(checked.status == 0 && checked.out.contains(QStringLiteral("数据库正常")), qPrintable(details(checked)));
    }

    // Refusals and failures leave the database as it was; --force replaces a register with customers.
    void restoreLeavesTheDatabaseAloneOnFailure_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("backup");   // what the file handed to restore is
        QTest::addColumn<bool>("force");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        // Each failure kind is tried on both engines. The refusal without --force exits with 8,
        // and the other failures exit with 1. An empty message checks only the status, since every
        // text contains the empty string.
        for (const Engine engine : {Engine::SQLite, Engine::PostgreSQL}) {
            const char* e = engine == Engine::SQLite ? "sqlite" : "postgresql";
            QTest::addRow("%s: customers present, no --force", e) << engine << "good" << false << 8 << "--force";
            QTest::addRow("%s: a text file", e) << engine << "text" << true << 1 << "不是可用的 Orvane 备份";
            QTest::addRow("%s: an empty file", e) << engine << "empty" << true << 1 << "不是可用的 Orvane 备份";
            QTest::addRow("%s: cut off at the end", e) << engine << "truncated" << true << 1 << "";
            QTest::addRow("%s: cut off in the middle", e) << engine << "half" << true << 1 << "";
            QTest::addRow("%s: no such file", e) << engine << "missing" << true << 1 << "找不到备份文件";
        }
        QTest::addRow("sqlite: a database of another program") << Engine::SQLite << "foreign" << true << 1 << "没有 Orvane 的数据表";
        QTest::addRow("sqlite: a copy of the other engine") << Engine::SQLite << "other engine" << true << 1 << "不是可用的 Orvane 备份";
        QTest::addRow("postgresql: a copy of the other engine") << Engine::PostgreSQL << "other engine" << true << 1 << "不是可用的 Orvane 备份";
    }
    void restoreLeavesTheDatabaseAloneOnFailure()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, backup);
        QFETCH(bool, force);
        QFETCH(int, status);
        QFETCH(QString, message);
        SKIP_WITHOUT_ENGINE(engine);

        // The backup: a register of 3000 customers, different from the one restored into.
        TestDatabase source(engine);
        addCustomers(source.connection(), 3000, 11);
        const QString good = QDir(source.folder()).filePath(QStringLiteral("good.backup"));
        const Run made = orvaneDb({QStringLiteral("--ini"), source.writeIni(), QStringLiteral("backup"), good});
        QVERIFY2(made.status == 0, qPrintable(details(made)));
        // The good backup's bytes are kept so the cut-off variants can be made from it.
        const QByteArray bytes = readAll(good);

        QString in = QDir(source.folder()).filePath(QStringLiteral("in.backup"));
        if (backup == QLatin1String("good")) {
            in = good;
        } else if (backup == QLatin1String("text")) {
            writeAll(in, QStringLiteral("这不是备份，只是一份笔记。\n").toUtf8());
        } else if (backup == QLatin1String("empty")) {
            writeAll(in, QByteArray());
        } else if (backup == QLatin1String("truncated")) {
            // Drops the last 4096 bytes, so the file ends early but is not empty.
            writeAll(in, bytes.left(bytes.size() - 4096));
        } else if (backup == QLatin1String("half")) {
            writeAll(in, bytes.left(bytes.size() / 2));
        } else if (backup == QLatin1String("missing")) {
            in = QDir(source.folder()).filePath(QStringLiteral("nothing-here.backup"));
        } else if (backup == QLatin1String("foreign")) {
            ConnectionSettings s;
            s.database = in;
            // A valid SQLite file that holds only an unrelated table.
            Schema::createSqliteFile(in);
            Connection other(s);
            other.open();
            other.execute(QStringLiteral("create table Notes (Text text); insert into Notes values ('hello')"));
        } else if (backup == QLatin1String("other engine")) {
            if (engine == Engine::SQLite) {
                // Making a backup of the other engine needs PostgreSQL, so this SQLite row is
                // skipped without it.
                SKIP_WITHOUT_ENGINE(Engine::PostgreSQL);
                TestDatabase pg(Engine::PostgreSQL);
                const Run r = orvaneDb({QStringLiteral("--ini"), pg.writeIni(), QStringLiteral("backup"), in});
                QVERIFY2(r.status == 0, qPrintable(details(r)));
            } else {
                TestDatabase lite(Engine::SQLite);
                const Run r = orvaneDb({QStringLiteral("--ini"), lite.writeIni(), QStringLiteral("backup"), in});
                QVERIFY2(r.status == 0, qPrintable(details(r)));
            }
        }

        TestDatabase target(engine);
        // The target gets 500 customers from a different seed, so any restore that went through
        // would change the fingerprint.
        addCustomers(target.connection(), 500, 23);
        const QString before = fingerprint(target.connection());
        // The refused or failed restore runs with this connection closed. The forced restore below
        // runs while c, opened afterwards, is still open.
        target.connection().close();
        QStringList arguments{QStringLiteral("--ini"), target.writeIni()};
        if (force)
            arguments << QStringLiteral("--force");
        const Run r = orvaneDb(arguments + QStringList{QStringLiteral("restore"), in});
        QVERIFY2(r.status == status, qPrintable(details(r)));
        QVERIFY2(r.err.contains(message), qPrintable(details(r)));
        auto c = target.openAnother();
        QCOMPARE(fingerprint(*c), before);
        QVERIFY(SchemaCheck::integrityProblems(*c).isEmpty());
        if (engine == Engine::SQLite) {
            // A hidden temporary file left by a failed restore would match .test.db*.
            QVERIFY2(QDir(target.folder()).entryList({QStringLiteral(".test.db*")}, QDir::Hidden | QDir::Files).isEmpty(),
                     "no temporary file is left beside the database");
        }

        // The same backup with --force replaces the register, while another connection has it open.
        const Run replaced = orvaneDb({QStringLiteral("--ini"), target.writeIni(), QStringLiteral("--force"), QStringLiteral("restore"), good});
        QVERIFY2(replaced.status == 0, qPrintable(details(replaced)));
        // The tool reports the customer count after the restore and the count before it.
        QVERIFY2(replaced.out.contains(QStringLiteral("现有 3000 个客户（恢复前 500 个）")), qPrintable(details(replaced)));
        auto after = target.openAnother();
        // After the forced restore, the target's fingerprint matches the source it was backed up
        // from.
        QCOMPARE(fingerprint(*after), fingerprint(source.connection()));
        QVERIFY(SchemaCheck::inspect(*after).usable());
    }

    void backupRefusals_data()
    {
        // "=" stands for the SQLite database file itself. Any other value is a path inside the
        // database's folder.
        QTest::addColumn<QString>("out");   // relative to the database's folder; "=" for the database itself
        QTest::addColumn<QString>("message");
        QTest::newRow("folder missing") << "no/such/folder/x.backup" << "文件夹不存在";
        QTest::newRow("a folder") << "." << "文件夹";
        QTest::newRow("the database itself") << "=" << "数据库文件本身";
    }
    void backupRefusals()
    {
        QFETCH(QString, out);
        QFETCH(QString, message);
        TestDatabase db(Engine::SQLite);
        addCustomers(db.connection(), 100, 3);
        const QString before = fingerprint(db.connection());
        const QString path = out == QLatin1String("=") ? db.settings().sqliteFilePath() : QDir(db.folder()).filePath(out);
        const Run r = orvaneDb({QStringLiteral("--ini"), db.writeIni(), QStringLiteral("backup"), path});
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(message), qPrintable(details(r)));
        // A refused backup leaves the database's contents unchanged.
        QCOMPARE(fingerprint(db.connection()), before);
    }

    // A restore onto a machine that has no database file yet makes one the program can open.
    void restoreWhereNoDatabaseIsYet()
    {
        TestDatabase source(Engine::SQLite);
        addCustomers(source.connection(), 250, 5);
        const QString out = QDir(source.folder()).filePath(QStringLiteral("copy.backup"));
        QCOMPARE(orvaneDb({QStringLiteral("--ini"), source.writeIni(), QStringLiteral("backup"), out}).status, 0);

        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("Account.Ini"));
        // A minimal Account.Ini names the engine and a relative DataBase. The check below opens
        // data.db in the ini's own folder.
        writeAll(ini, "[Pellacor]\nEngine=sqlite\nDataBase=data.db\n");
        const Run r = orvaneDb({QStringLiteral("--ini"), ini, QStringLiteral("restore"), out});
        QVERIFY2(r.status == 0, qPrintable(details(r)));
        ConnectionSettings s;
        s.database = dir.filePath(QStringLiteral("data.db"));
        Connection c(s);
        c.open();
        QCOMPARE(customers(c), 250);
        Cursor mode = c.query(QStringLiteral("pragma journal_mode"));
        QVERIFY(mode.next());
        // The restored file is expected in WAL journal mode.
        QCOMPARE(mode.value(0).toString(), QStringLiteral("wal"));
    }
};

QTEST_GUILESS_MAIN(TstBackup)
#include "tst_backup.moc"
