// Faults under the connection. Writes that fail where the engine finishes them (at the statement's
// end, at its commit, on a full file system) are reported, leave the row pending in the data set and
// the database as it was; a lock held by another workstation ends in a bounded wait with a message
// that says so; a link the server dropped is opened again.
#include "platform/data_set.h"
#include "platform/db_error.h"
#include "platform/lock_wait.h"
#include "platform/pipeline.h"
#include "platform/sql_dialect.h"
#include "platform/statement.h"
#include "platform/transaction.h"
#include "tests/support/installed.h"
#include "tests/support/test_database.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <sqlite3.h>
#include <sys/mount.h>

namespace {

enum class Operation { Insert, Update, Delete };
// What another workstation holds: the row (on SQLite the file's write lock) a plain update needs,
// or the key a writing transaction takes.
enum class Held { Row, Key, Keys };

// Records what the connection tells about waits; a test may act when a wait is told.
struct RecordingLockWait final : LockWaitObserver {
    QStringList began;
    int goesOn = 0;
    int ended = 0;
    std::function<void()> onBegan;
    void lockWaitBegan(const QString& text) override
    {
        began << text;
        if (onBegan)
            onBegan();
    }
    void lockWaitGoesOn() override { ++goesOn; }
    void lockWaitEnded() override { ++ended; }
};
enum class Fault {
    RefusedAtCommit,   // a deferred reference check fails only when the statement commits
    FullFile,          // SQLite's own size limit (pragma max_page_count) is reached
    FullDisk,          // the file system holding the database has no room left (a small tmpfs)
};

// Two small tables of our own: a row's reference to its parent is checked only at commit.
void createTables(Connection& c)
{
    if (c.engine() == Engine::SQLite)
        c.execute("create table Fault_Parent (ID integer primary key);"
                  "create table Fault_Row (ID integer primary key, Note varchar(200), Parent integer "
                  "references Fault_Parent (ID) deferrable initially deferred)");
    else
        c.execute("create table Fault_Parent (ID integer primary key);"
                  "create table Fault_Row (ID serial primary key, Note text, Parent integer "
                  "references Fault_Parent (ID) deferrable initially deferred)");
    c.execute("insert into Fault_Parent (ID) values (1); insert into Fault_Row (Note, Parent) values ('原有', 1)");
}

// A small file system of its own, filled to the last byte on demand; skipped where it cannot be mounted.
class SmallDisk {
public:
    SmallDisk()
    {
        m_mounted = ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0, "size=1m") == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }
    QString path() const { return m_dir.path(); }
    void fill()
    {
        QFile filler(m_dir.filePath("filler"));
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

// A fresh SQLite file with the two tables, written by the engine itself (the connection opens files,
// never creates them).
void createSqliteFile(const QString& path)
{
    sqlite3* h = nullptr;
    QCOMPARE(sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
    const char* script = "pragma journal_mode=wal;"
                         "create table Fault_Parent (ID integer primary key);"
                         "create table Fault_Row (ID integer primary key, Note varchar(200), Parent integer "
                         "references Fault_Parent (ID) deferrable initially deferred);"
                         "insert into Fault_Parent (ID) values (1); insert into Fault_Row (Note, Parent) values ('原有', 1);";
    char* error = nullptr;
    const int rc = sqlite3_exec(h, script, nullptr, nullptr, &error);
    const QString why = error ? QString::fromUtf8(error) : QString();
    sqlite3_free(error);
    sqlite3_close(h);
    QVERIFY2(rc == SQLITE_OK, qPrintable(why));
}

// The rows as another connection reads them: "ID:Note:Parent" of every row, then the parents.
QStringList contents(Connection& c)
{
    QStringList out;
    Cursor q = c.query("select ID, Note, Parent from Fault_Row order by ID");
    while (q.next())
        out << QString("%1:%2:%3").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
    Cursor p = c.query("select ID from Fault_Parent order by ID");
    while (p.next())
        out << QString("parent %1").arg(p.value(0).toString());
    return out;
}

} // namespace

Q_DECLARE_METATYPE(Operation)
Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(Held)

// A PostgreSQL database with the two tables, a link of the test's own (c) and the one that drops it.
struct LinkToDrop {
    LinkToDrop() : db(Engine::PostgreSQL, false), c(db.settings())
    {
        createTables(db.connection());
        c.open();
    }
    TestDatabase db;
    Connection c;
};

// The server ends c's link (as on its restart), asked by admin.
void dropLinkOf(Connection& c, Connection& admin)
{
    Cursor pid = c.query("select pg_backend_pid()");
    QVERIFY(pid.next());
    const QString id = pid.value(0).toString();
    pid = Cursor();
    admin.query("select pg_terminate_backend(" + id + ")").complete();
    // The server ends the backend a moment after it answers.
    for (int i = 0; i < 100 && admin.hasRows("select 1 from pg_stat_activity where pid = " + id); ++i)
        QTest::qWait(20);
}

// work is a write the engine cannot do: it fails saying the link to the server is gone.
void failsWithLostLink(const std::function<void()>& work)
{
    try {
        work();
        QFAIL("a write without a link to the server was reported as done");
    } catch (const DbError& e) {
        QVERIFY2(e.message().contains("连接已断开"), qPrintable(e.message()));
    }
}

class TstWriteFaults : public QObject {
    Q_OBJECT
private slots:
    void failedWriteStaysPending_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<Operation>("operation");
        const struct {
            const char* name;
            Operation op;
        } ops[] = {{"insert", Operation::Insert}, {"update", Operation::Update}, {"delete", Operation::Delete}};
        for (const auto& o : ops) {
            QTest::addRow("sqlite: %s refused at commit", o.name) << Engine::SQLite << Fault::RefusedAtCommit << o.op;
            QTest::addRow("postgresql: %s refused at commit", o.name) << Engine::PostgreSQL << Fault::RefusedAtCommit << o.op;
            QTest::addRow("sqlite: %s on a full disk", o.name) << Engine::SQLite << Fault::FullDisk << o.op;
        }
        // A delete makes no file grow, so the size limit only stops the other two.
        QTest::addRow("sqlite: insert past the size limit") << Engine::SQLite << Fault::FullFile << Operation::Insert;
        QTest::addRow("sqlite: update past the size limit") << Engine::SQLite << Fault::FullFile << Operation::Update;
    }
    void failedWriteStaysPending()
    {
        QFETCH(Engine, engine);
        QFETCH(Fault, fault);
        QFETCH(Operation, operation);
        SKIP_WITHOUT_ENGINE(engine);

        std::unique_ptr<TestDatabase> server;
        std::unique_ptr<SmallDisk> disk;
        ConnectionSettings settings;
        if (fault == Fault::FullDisk) {
            disk = std::make_unique<SmallDisk>();
            if (!disk->mounted())
                QSKIP("a tmpfs cannot be mounted here (only as root)");
            settings.engine = Engine::SQLite;
            settings.database = QDir(disk->path()).filePath("faults.db");
            createSqliteFile(settings.database);
            if (QTest::currentTestFailed())
                return;
        } else {
            server = std::make_unique<TestDatabase>(engine, false);
            createTables(server->connection());
            settings = server->settings();
        }
        Connection conn(settings);
        conn.open();
        Connection observer(settings);
        observer.open();
        const QStringList before = contents(observer);

        DataSet ds(conn);
        ds.setSql(operation == Operation::Delete && fault == Fault::RefusedAtCommit ? "select * from Fault_Parent"
                                                                                    : "select * from Fault_Row");
        ds.open();
        QCOMPARE(ds.recordCount(), 1);
        const QString big(200000, QChar(u'满'));
        if (fault == Fault::FullFile) {
            Cursor pages = conn.query("pragma page_count");
            QVERIFY(pages.next());
            conn.execute(QString("pragma max_page_count = %1").arg(pages.value(0).toLongLong()));
        }
        if (fault == Fault::FullDisk)
            disk->fill();

        DataSet::State pendingState = DataSet::State::Browse;
        try {
            switch (operation) {
            case Operation::Insert:
                ds.append();
                pendingState = DataSet::State::Insert;
                ds.setValue("Note", fault == Fault::RefusedAtCommit ? QString("新行") : big);
                ds.setValue("Parent", fault == Fault::RefusedAtCommit ? 99 : 1);
                ds.post();
                break;
            case Operation::Update:
                ds.edit();
                pendingState = DataSet::State::Edit;
                if (fault == Fault::RefusedAtCommit) {
                    ds.setValue("Note", "改过");
                    ds.setValue("Parent", 99);
                } else {
                    ds.setValue("Note", big);
                }
                ds.post();
                break;
            case Operation::Delete:
                ds.remove();
                break;
            }
            QFAIL("the failed write was reported as done");
        } catch (const DbError& e) {
            QVERIFY(!e.message().isEmpty());
        }
        QCOMPARE(ds.state(), pendingState);
        QCOMPARE(ds.recordCount(), operation == Operation::Insert ? 2 : 1);
        if (operation == Operation::Insert)
            QVERIFY(ds.isNull("ID"));   // no key of a row that is not stored
        QCOMPARE(contents(observer), before);

        // Once the fault is gone the same pending row is saved.
        if (fault == Fault::FullDisk)
            QVERIFY(QFile::remove(QDir(disk->path()).filePath("filler")));
        if (fault == Fault::FullFile)
            conn.execute("pragma max_page_count = 1073741823");
        if (fault == Fault::RefusedAtCommit && operation != Operation::Delete)
            ds.setValue("Parent", 1);
        if (fault == Fault::RefusedAtCommit && operation == Operation::Delete) {
            observer.execute("delete from Fault_Row");
            ds.remove();
        } else if (operation == Operation::Delete) {
            ds.remove();
        } else {
            ds.post();
        }
        QCOMPARE(ds.state(), DataSet::State::Browse);
        if (operation == Operation::Insert) {
            QVERIFY(ds.asInt("ID") > 0);
            QVERIFY(observer.hasRows(QString("select * from Fault_Row where ID = %1").arg(ds.asInt("ID"))));
        }
        QVERIFY(contents(observer) != before);
    }

    // Another workstation holds a lock: the wait ends after the connection's limit with a message
    // that names the cause above the engine's own text, the row stays pending, and it is saved once
    // the lock is gone.
    void lockWaitIsBounded_data() { addEngines(); }
    void lockWaitIsBounded()
    {
        QFETCH(Engine, engine);
        SKIP_WITHOUT_ENGINE(engine);
        TestDatabase db(engine, false);
        createTables(db.connection());
        ConnectionSettings settings = db.settings();
        settings.lockWaitSeconds = 1;
        Connection waiter(settings);
        waiter.open();

        Connection& holder = db.connection();
        auto held = std::make_unique<Transaction>(holder, Transaction::Mode::Writing);
        holder.query("select * from Fault_Row where ID = 1" + QString(engine == Engine::PostgreSQL ? " for update" : "")).complete();
        if (engine == Engine::SQLite)
            holder.execute("insert into Fault_Parent (ID) values (2)");

        DataSet ds(waiter);
        ds.setSql("select * from Fault_Row");
        ds.open();
        ds.edit();
        ds.setValue("Note", "等到了");
        try {
            ds.post();
            QFAIL("the write went past another workstation's lock");
        } catch (const DbError& e) {
            const QStringList lines = e.message().split('\n');
            QVERIFY2(lines.size() >= 2 && lines[0].startsWith("数据库正忙"), qPrintable(e.message()));
            QVERIFY2(lines[1].contains("lock", Qt::CaseInsensitive), qPrintable(e.message()));
        }
        QCOMPARE(ds.state(), DataSet::State::Edit);

        held->rollback();
        ds.post();
        QVERIFY(holder.hasRows("select * from Fault_Row where Note = '等到了'"));

        // A writing transaction that cannot begin says the same.
        Transaction again(holder, Transaction::Mode::Writing);
        holder.execute("update Fault_Row set Note = '又锁住'");
        try {
            Transaction mine(waiter, Transaction::Mode::Writing);
            waiter.execute("update Fault_Row set Note = '我的'");
            QFAIL("two writers at once");
        } catch (const DbError& e) {
            QVERIFY2(e.message().contains("数据库正忙"), qPrintable(e.message()));
        }
    }

    // Runs handed over together answer as if each ran alone, in order: each sees what the runs before
    // it changed, and values arrive as they were (quotes, backslashes, NULL). A run that fails ends
    // them: the outcomes before it are told, the runs after it never ran, and the transaction keeps
    // no change of theirs once it is given up.
    void runsTogether_data() { addEngines(); }
    void runsTogether()
    {
        QFETCH(Engine, engine);
        SKIP_WITHOUT_ENGINE(engine);
        TestDatabase db(engine, false);
        Connection& c = db.connection();
        createTables(c);
        Statement addUnlessThere = c.prepare("insert into Fault_Row (Note, Parent) select ?, 1 where not exists "
                                             "(select 1 from Fault_Row where Note = ?)");
        Statement find = c.prepare("select ID from Fault_Row where Note = ?");
        Statement rename = c.prepare("update Fault_Row set Note = ? where Note = ?");
        Statement addWithId = c.prepare("insert into Fault_Row (ID, Note, Parent) values (?, ?, ?)");
        const QString odd = QStringLiteral("O'B\\\"{x},\\'");

        {
            Transaction tx(c);
            Pipeline p(c);
            p.add(find, {"原有"});
            p.add(addUnlessThere, {"甲", "甲"});
            p.add(find, {"甲"});
            p.add(addUnlessThere, {"甲", "甲"});
            p.add(rename, {odd, "原有"});
            p.add(find, {odd});
            p.add(find, {"丙"});
            p.add(addWithId, {50, QVariant(QMetaType::fromType<QString>()), 1});
            const Pipeline::Result r = p.run();
            QVERIFY2(!r.failure, r.failure ? qPrintable(r.failure->message()) : "");
            QCOMPARE(p.size(), 0);
            QList<QPair<int, bool>> got;
            for (const Pipeline::Outcome& o : r.outcomes)
                got << qMakePair(o.changed, o.yieldedRow);
            const QList<QPair<int, bool>> expected{{0, true}, {1, false}, {0, true}, {0, false}, {1, false}, {0, true}, {0, false}, {1, false}};
            QCOMPARE(got, expected);
            tx.commit();
        }
        {
            // Statements run by the driver just before (it reads rows one at a time) do not leave
            // their answers for the runs sent together.
            Transaction tx(c);
            Statement rows = c.prepare("select ID from Fault_Row where ID > ?");
            rows.execute({0});
            rows.execute({0});
            c.execute("savepoint before_runs");
            Pipeline p(c);
            p.add(find, {"甲"});
            const Pipeline::Result r = p.run();
            QCOMPARE(int(r.outcomes.size()), 1);
            QVERIFY(r.outcomes[0].yieldedRow);
            tx.commit();
        }
        QCOMPARE(contents(c), (QStringList{"1:" + odd + ":1", "2:甲:1", "50::1", "parent 1"}));

        // The fourth run breaks the primary key; the fifth never runs.
        Transaction tx(c);
        Statement rows = c.prepare("select ID from Fault_Row where ID > ?");
        rows.execute({0});
        c.execute("savepoint before_runs");
        Pipeline p(c);
        p.add(find, {"甲"});
        p.add(addUnlessThere, {"乙", "乙"});
        p.add(find, {"乙"});
        p.add(addWithId, {1, "重复", 1});
        p.add(addUnlessThere, {"之后", "之后"});
        const Pipeline::Result r = p.run();
        QCOMPARE(int(r.outcomes.size()), 3);
        QVERIFY(r.outcomes[0].yieldedRow);
        QVERIFY(r.failure);
        QVERIFY2(r.failure->message().contains("fault_row", Qt::CaseInsensitive) || r.failure->message().contains("unique", Qt::CaseInsensitive),
                 qPrintable(r.failure->message()));
        QCOMPARE(r.failure->operation(), DbError::Operation::Save);
        tx.rollback();
        QCOMPARE(contents(c), (QStringList{"1:" + odd + ":1", "2:甲:1", "50::1", "parent 1"}));

        // Outside a transaction nothing is run.
        Pipeline outside(c);
        outside.add(addUnlessThere, {"丁", "丁"});
        const Pipeline::Result none = outside.run();
        QVERIFY(none.failure);
        QVERIFY(none.outcomes.empty());
        QCOMPARE(c.countRows("select * from Fault_Row where Note = '丁'"), 0);
    }

    // A value sent with others arrives as the same value bound one statement at a time: a null
    // text (an empty cell) is NULL, a decimal keeps its digits, a date its time.
    void valuesSentTogether_data() { addEngines(); }
    void valuesSentTogether()
    {
        QFETCH(Engine, engine);
        SKIP_WITHOUT_ENGINE(engine);
        TestDatabase db(engine, false);
        Connection& c = db.connection();
        c.execute("create table Bound_Value (ID integer primary key, T varchar(50), N numeric, D timestamp)");
        const QString date = c.dialect().parameter(FieldFamily::DateTime);
        Statement add = c.prepare(QString("insert into Bound_Value (ID, T, N, D) values (?, ?, ?, %1)").arg(date));
        const QVariant nullText(QMetaType::fromType<QString>());
        const QVariant nullNumber(QMetaType::fromType<double>());
        const QList<QVariantList> values{
            {QVariant(QString()), 1234.56, "2020-01-02 03:04:05.000"},
            {nullText, nullNumber, nullText},
            {QVariant(QString("")), 0.1, "2020-01-02 00:00:00.000"},
            {"O'B\\\"x", -1.5e-7, "1999-12-31 23:59:59.123"},
            {"整数", 1e15, "2000-02-29 12:00:00.000"},
        };
        Transaction tx(c);
        Pipeline together(c);
        for (int i = 0; i < values.size(); ++i) {
            add.execute(QVariantList{2 * i} + values[i]);
            together.add(add, QVariantList{2 * i + 1} + values[i]);
        }
        const Pipeline::Result r = together.run();
        QVERIFY2(!r.failure, r.failure ? qPrintable(r.failure->message()) : "");
        tx.commit();
        Cursor q = c.query("select ID, T, N, D from Bound_Value order by ID");
        for (int i = 0; i < values.size(); ++i) {
            QVERIFY(q.next());
            QStringList alone;
            for (int col = 1; col <= 3; ++col)
                alone << (q.value(col).isNull() ? QString("NULL") : q.value(col).toString());
            QVERIFY(q.next());
            QStringList sent;
            for (int col = 1; col <= 3; ++col)
                sent << (q.value(col).isNull() ? QString("NULL") : q.value(col).toString());
            QCOMPARE(sent, alone);
        }
    }

    // A wait for another workstation longer than a moment is told (so that the window shows it)
    // and its end too; the statement then goes on once the lock is gone, or fails at the limit with
    // the busy message. A statement that does not wait tells nothing.
    void lockWaitIsTold_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<Held>("held");
        QTest::addColumn<bool>("released");
        for (Engine engine : {Engine::SQLite, Engine::PostgreSQL}) {
            const char* name = engine == Engine::SQLite ? "sqlite" : "postgresql";
            QTest::addRow("%s: row, released", name) << engine << Held::Row << true;
            QTest::addRow("%s: row, held past the limit", name) << engine << Held::Row << false;
            QTest::addRow("%s: key, released", name) << engine << Held::Key << true;
            QTest::addRow("%s: key, held past the limit", name) << engine << Held::Key << false;
            QTest::addRow("%s: keys at once, released", name) << engine << Held::Keys << true;
            QTest::addRow("%s: keys at once, held past the limit", name) << engine << Held::Keys << false;
        }
    }
    void lockWaitIsTold()
    {
        QFETCH(Engine, engine);
        QFETCH(Held, held);
        QFETCH(bool, released);
        SKIP_WITHOUT_ENGINE(engine);
        TestDatabase db(engine, false);
        createTables(db.connection());
        ConnectionSettings settings = db.settings();
        settings.lockWaitSeconds = released ? 20 : 1;
        Connection waiter(settings);
        waiter.open();
        RecordingLockWait told;
        Installed<LockWaitObserver> installed(LockWait::setObserver, &told);

        // Keys taken at once are the keys a single lock takes, whatever text they hold.
        const QString heldKey = held == Held::Keys ? QStringLiteral("企业数据/\"甲\\公司\",{乙}'丙") : QStringLiteral("企业数据/甲公司");
        const auto work = [&](const QString& note) {
            if (held == Held::Row) {
                waiter.executeBound("update Fault_Row set Note = ? where ID = 1", {note});
                return;
            }
            Transaction mine(waiter, Transaction::Mode::Writing);
            if (held == Held::Keys)
                mine.lockAll({"其它/乙", heldKey, "其它/丙"});
            else
                mine.lock(heldKey);
            waiter.executeBound("update Fault_Row set Note = ? where ID = 1", {note});
            mine.commit();
        };
        work("先写");   // nobody holds anything
        QVERIFY(told.began.isEmpty());
        QCOMPARE(told.ended, 0);

        Connection& holder = db.connection();
        auto holding = std::make_unique<Transaction>(holder, Transaction::Mode::Writing);
        if (held != Held::Row)
            holding->lock(heldKey);
        holder.execute("update Fault_Row set Note = '他人' where ID = 1");
        if (released)
            told.onBegan = [&] { holding.reset(); };
        try {
            work("等到了");
            QVERIFY2(released, "the statement went past another workstation's lock");
        } catch (const DbError& e) {
            QVERIFY2(!released, qPrintable(e.message()));
            QVERIFY2(e.message().contains("数据库正忙"), qPrintable(e.message()));
        }
        QCOMPARE(told.began, QStringList{LockWait::text()});
        QCOMPARE(told.ended, 1);
        holding.reset();
        const auto firstValue = [](Connection& c, const QString& sql) {
            Cursor q = c.query(sql);
            return q.next() ? q.value(0).toString() : QString();
        };
        QCOMPARE(firstValue(holder, "select Note from Fault_Row where ID = 1"), QString(released ? "等到了" : "先写"));

        // Statements in a transaction still wait for the session's whole limit.
        if (engine == Engine::PostgreSQL) {
            Transaction t(waiter);
            QCOMPARE(firstValue(waiter, "show lock_timeout"), QString("%1s").arg(settings.lockWaitSeconds));
        }
    }

    // A statement that runs past the server's limit is cancelled with a message that says so.
    void longStatementIsCancelled()
    {
        SKIP_WITHOUT_ENGINE(Engine::PostgreSQL);
        TestDatabase db(Engine::PostgreSQL, false);
        ConnectionSettings settings = db.settings();
        settings.statementSeconds = 1;
        Connection c(settings);
        c.open();
        try {
            c.query("select pg_sleep(5)").complete();
            QFAIL("the statement ran past its limit");
        } catch (const DbError& e) {
            QVERIFY2(e.message().startsWith("数据库正忙") && e.message().contains("\n"), qPrintable(e.message()));
        }
        QVERIFY(c.hasRows("select 1"));
    }

    // The server drops the link (as on its restart): a read goes on over a fresh link; a pending
    // write fails with a message that says what happened, stays pending, and is saved on the next try;
    // a transaction under way is not continued on another link.
    void lostLinkComesBack()
    {
        SKIP_WITHOUT_ENGINE(Engine::PostgreSQL);
        LinkToDrop link;
        Connection& c = link.c;
        Connection& admin = link.db.connection();
        auto dropLink = [&] { dropLinkOf(c, admin); };

        dropLink();
        QCOMPARE(c.countRows("select * from Fault_Row"), 1);

        DataSet ds(c);
        ds.setSql("select * from Fault_Row");
        ds.open();
        ds.edit();
        ds.setValue("Note", "断线后保存");
        dropLink();
        failsWithLostLink([&] { ds.post(); });
        QCOMPARE(ds.state(), DataSet::State::Edit);
        ds.post();
        QVERIFY(admin.hasRows("select * from Fault_Row where Note = '断线后保存'"));

        {
            Transaction tx(c);
            c.execute("insert into Fault_Parent (ID) values (5)");
            dropLink();
            QVERIFY_THROWS_EXCEPTION(DbError, c.execute("insert into Fault_Parent (ID) values (6)"));
            QVERIFY_THROWS_EXCEPTION(DbError, tx.commit());
        }
        QVERIFY(!admin.hasRows("select * from Fault_Parent where ID in (5, 6)"));
        QCOMPARE(c.countRows("select * from Fault_Parent"), 1);
    }

    // A real restart of the server, on a cluster of this test's own: a read after it goes on over
    // a new link; while the server is down a pending write fails saying so and stays pending, a
    // read says the link could not be opened again; once the server is back the same write is saved.
    void serverRestarts()
    {
        QTemporaryDir state;
        const auto cluster = [&](const char* action) {
            QProcess p;
            p.start("bash", {ORVANE_PG_CLUSTER_SCRIPT, action, state.path()});
            return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        };
        const bool started = cluster("start");
        if (QFile::exists(state.filePath("skip")))
            QSKIP("no PostgreSQL cluster of its own can be started here");
        QVERIFY(started);
        struct Stop {
            std::function<void()> stop;
            ~Stop() { stop(); }
        } stop{[&] { cluster("stop"); }};
        QFile portFile(state.filePath("port"));
        QVERIFY(portFile.open(QIODevice::ReadOnly));
        ConnectionSettings settings;
        settings.engine = Engine::PostgreSQL;
        settings.server = "127.0.0.1:" + QString::fromLatin1(portFile.readAll().trimmed());
        settings.database = "postgres";
        settings.user = "postgres";
        Connection c(settings);
        c.open();
        createTables(c);
        DataSet ds(c);
        ds.setSql("select * from Fault_Row");
        ds.open();

        QVERIFY(cluster("halt"));
        QVERIFY(cluster("resume"));
        QCOMPARE(c.countRows("select * from Fault_Row"), 1);

        QVERIFY(cluster("halt"));
        ds.edit();
        ds.setValue("Note", "重启后保存");
        failsWithLostLink([&] { ds.post(); });
        QCOMPARE(ds.state(), DataSet::State::Edit);
        try {
            c.countRows("select * from Fault_Row");
            QFAIL("a read with the server down gave an answer");
        } catch (const DbError& e) {
            QVERIFY2(e.message().contains("重新连接没有成功"), qPrintable(e.message()));
        }

        QVERIFY(cluster("resume"));
        ds.post();
        QCOMPARE(ds.state(), DataSet::State::Browse);
        Connection other(settings);
        other.open();
        QVERIFY(other.hasRows("select * from Fault_Row where Note = '重启后保存'"));
    }

    // Prepared statements outlive a link the server dropped: a read is prepared again on a fresh link
    // and answers; a write fails with the message that says what happened and succeeds on the next try.
    void preparedStatementAfterLostLink()
    {
        SKIP_WITHOUT_ENGINE(Engine::PostgreSQL);
        LinkToDrop link;
        Connection& c = link.c;
        Connection& admin = link.db.connection();
        Statement read = c.prepare("select ID from Fault_Parent where ID = ?");
        Statement write = c.prepare("insert into Fault_Parent (ID) values (?)");
        QVERIFY(read.hasRows({1}));
        write.execute({2});

        dropLinkOf(c, admin);
        QVERIFY(read.hasRows({2}));
        write.execute({3});

        dropLinkOf(c, admin);
        failsWithLostLink([&] { write.execute({4}); });
        write.execute({4});
        QVERIFY(read.hasRows({4}));
        QCOMPARE(admin.countRows("select * from Fault_Parent"), 4);
    }
};

QTEST_GUILESS_MAIN(TstWriteFaults)
#include "tst_write_faults.moc"
