// The connection on both engines: statement text as given, prepared statements run for many rows,
// batches, the paging procedure, counts, and refusing what cannot be opened.
#include "platform/connection.h"
#include "platform/date_text.h"
#include "platform/db_error.h"
#include "platform/key_paging.h"
#include "platform/paging_call.h"
#include "platform/sql_dialect.h"
#include "platform/sql_text.h"
#include "platform/statement.h"
#include "platform/transaction.h"
#include "tests/support/test_database.h"

#include <QCryptographicHash>
#include <QScopeGuard>
#include <QSemaphore>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// 300 customers: IDs ascend with the insert order; every sixth is entrusted, so 250 are internal.
QList<qlonglong> fillCustomers(Connection& c)
{
    QStringList batch;
    for (int i = 1; i <= 300; ++i) {
        const QString scope = i % 6 == 0 ? "N" : "Y";
        const QString name = i == 7 ? QString("O'Brien 贸易") : QString("公司%1").arg(i);
        batch << QString("insert into Customer (Code, Self_Data, Data_Type, Company_Name, RejectData, Create_Date, Update_Date) "
                         "values ('I%1', '%2', '企业数据', '%3', '否', '2026-12-11 10:00:00', '2026-12-11 10:00:00')")
                     .arg(i)
                     .arg(scope, SqlText::escape(name));
    }
    c.execute(batch.join(";\n"));
    QList<qlonglong> internal;
    Cursor q = c.query("select ID from Customer where Self_Data='Y' order by ID");
    while (q.next())
        internal << q.value(0).toLongLong();
    return internal;
}

// The internal customers' IDs in order, as they stand.
QList<qlonglong> fillCustomersIds(Connection& c)
{
    QList<qlonglong> ids;
    Cursor q = c.query("select ID from Customer where Self_Data='Y' order by ID");
    while (q.next())
        ids << q.value(0).toLongLong();
    return ids;
}

QList<qlonglong> idsOf(Cursor q)
{
    QList<qlonglong> ids;
    const int col = q.columnIndex("ID");
    while (q.next())
        ids << q.value(col).toLongLong();
    return ids;
}

QString pageCall(int page, const QString& condition, bool firstForm)
{
    // The two spellings the client sends: one trailing blank for a new query, two for later pages.
    return QString("exec GetPagingData 'Customer','ID',100,%1,'ASC','*','%2',''%3")
        .arg(page)
        .arg(condition, firstForm ? " " : "  ");
}

} // namespace

class TstConnection : public QObject {
    Q_OBJECT
private slots:
    void parsePagingCall_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("condition");
        QTest::newRow("first page, one blank") << "exec GetPagingData 'Customer','ID',100,1,'ASC','*','Self_Data=''Y'' ','' " << 1
                                               << "Self_Data='Y' ";
        QTest::newRow("later page, two blanks") << "exec GetPagingData 'Customer','ID',100,12,'ASC','*','Self_Data=''N'' ',''  "
                                                << 12 << "Self_Data='N' ";
        QTest::newRow("value with a quote") << "exec GetPagingData 'Customer','ID',100,2,'ASC','*','a like ''%O''''B%'' ',''" << 2
                                            << "a like '%O''B%' ";
        QTest::newRow("not a paging call") << "select * from Customer" << -1 << "";
    }
    void parsePagingCall()
    {
        QFETCH(QString, sql);
        QFETCH(int, page);
        QFETCH(QString, condition);
        const auto call = PagingCall::parse(sql);
        if (page < 0) {
            QVERIFY(!call);
            return;
        }
        QVERIFY(call);
        QCOMPARE(call->table, QString("Customer"));
        QCOMPARE(call->key, QString("ID"));
        QCOMPARE(call->pageSize, 100);
        QCOMPARE(call->page, page);
        QCOMPARE(call->condition, condition);
    }

    void splitStatements_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("statements");
        for (const auto& [e, name] : {std::pair{Engine::SQLite, "sqlite"}, std::pair{Engine::PostgreSQL, "postgresql"}}) {
            QTest::addRow("%s: plain", name) << e << "select 1; select 2;\n" << QStringList{"select 1", "select 2"};
            QTest::addRow("%s: semicolon in a literal", name)
                << e << "insert into t values ('a;b'); select 2" << QStringList{"insert into t values ('a;b')", "select 2"};
            QTest::addRow("%s: doubled quote", name) << e << "select 'it''s; fine'; select 3"
                                                     << QStringList{"select 'it''s; fine'", "select 3"};
            QTest::addRow("%s: comments", name) << e << "-- a; comment\nselect 1; /* b; c */ select 2"
                                                << QStringList{"-- a; comment\nselect 1", "/* b; c */ select 2"};
        }
        QTest::newRow("postgresql: dollar quote")
            << Engine::PostgreSQL << "create function f() returns int as $$ begin return 1; end $$ language plpgsql; select 1"
            << QStringList{"create function f() returns int as $$ begin return 1; end $$ language plpgsql", "select 1"};
        QTest::newRow("sqlite: trigger body") << Engine::SQLite
                                              << "create trigger tr after insert on t begin update t set a=1; end; select 1"
                                              << QStringList{"create trigger tr after insert on t begin update t set a=1; end", "select 1"};
        // A PostgreSQL trigger has no body: its statement ends at its semicolon like any other.
        QTest::newRow("postgresql: trigger") << Engine::PostgreSQL
                                             << "create trigger tr after insert on t for each row execute function f(); select 1"
                                             << QStringList{"create trigger tr after insert on t for each row execute function f()", "select 1"};
    }
    void splitStatements()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, script);
        QFETCH(QStringList, statements);
        QCOMPARE(SqlDialect::create(engine)->splitBatch(script), statements);
    }

    void batchStopsAtFirstFailure_data() { addEngines(); }
    void batchStopsAtFirstFailure()
    {
        QFETCH(Engine, engine);
        SKIP_WITHOUT_ENGINE(engine);
        TestDatabase db(engine, false);
        Connection& c = db.connection();
        c.execute("create table t (a integer)");
        QVERIFY_THROWS_EXCEPTION(DbError, c.execute("insert into t values (1); insert into t values (2);\n"
                                                    "insert into missing_table values (3); insert into t values (4)"));
        Cursor q = c.query("select a from t order by a");
        QList<int> seen;
        while (q.next())
            seen << q.value(0).toInt();
        QCOMPARE(seen, (QList<int>{1, 2}));
        QCOMPARE(c.execute("update t set a = a + 10"), 2);
    }

    // A failing statement says what it was doing, so the error box can name it above the engine's text.
    void failuresNameTheirOperation_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<int>("operation");
        QTest::addColumn<QString>("firstLine");
        const struct {
            const char* name;
            const char* statement;
            DbError::Operation operation;
            const char* firstLine;
        } rows[] = {
            {"select", "select nothing from t", DbError::Operation::Query, "查询数据时出错。"},
            {"select after a comment", "-- the list\n (select nothing from t)", DbError::Operation::Query, "查询数据时出错。"},
            {"insert", "insert into t (a) values ('x', 'y')", DbError::Operation::Save, "保存数据时出错。"},
            {"update", "UPDATE t set nothing = 1", DbError::Operation::Save, "保存数据时出错。"},
            {"delete", "delete from missing_table", DbError::Operation::Delete, "删除数据时出错。"},
            {"other statement", "create table t (a integer)", DbError::Operation::Statement, "执行数据库语句时出错。"},
        };
        for (Engine engine : {Engine::SQLite, Engine::PostgreSQL}) {
            for (const auto& r : rows)
                QTest::addRow("%s %s", engine == Engine::SQLite ? "sqlite" : "postgresql", r.name)
                    << engine << QString::fromUtf8(r.statement) << int(r.operation) << QString::fromUtf8(r.firstLine);
        }
    }
    void failuresNameTheirOperation()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, statement);
        QFETCH(int, operation);
        QFETCH(QString, firstLine);
        SKIP_WITHOUT_ENGINE(engine);
        TestDatabase db(engine, false);
        Connection& c = db.connection();
        c.execute("create table t (a integer)");
        for (bool bound : {false, true}) {
            try {
                if (bound)
                    c.executeBound(statement, {});
                else
                    c.execute(statement);
                QFAIL("the statement did not fail");
            } catch (const DbError& e) {
                QCOMPARE(int(e.operation()), operation);
                QVERIFY(!e.message().isEmpty());
                // The engine's own text stays whole, under the Chinese line.
                QCOMPARE(e.reportText(), firstLine + "\n" + e.message());
            }
        }
        // Our own messages name the trouble already and are shown alone.
        QCOMPARE(DbError(QStringLiteral("数据库没有连接")).reportText(), QStringLiteral("数据库没有连接"));
    }

    void paging_data() { addEngines(); }
    void paging()
    {
        QFETCH(Engine, engine);
        SKIP_WITHOUT_ENGINE(engine);
        TestDatabase db(engine);
        Connection& c = db.connection();
        const QList<qlonglong> internal = fillCustomers(c);
        QCOMPARE(internal.size(), 250);
        const QString cond = "Self_Data=''Y'' ";
        QCOMPARE(c.countRows("select * from Customer where 1=1 and Self_Data='Y' "), 250);

        QCOMPARE(idsOf(c.query(pageCall(1, cond, true))), internal.mid(0, 100));
        QCOMPARE(idsOf(c.query(pageCall(2, cond, false))), internal.mid(100, 100));
        QCOMPARE(idsOf(c.query(pageCall(3, cond, false))), internal.mid(200, 50));
        // Past the end: no rows, still every column.
        Cursor beyond = c.query(pageCall(4, cond, false));
        QVERIFY(!beyond.next());
        QVERIFY(beyond.columnIndex("Comsum_Character") >= 0);

        // Rows added and removed meanwhile, also by another workstation, move the pages.
        c.execute("delete from Customer where ID = " + QString::number(internal[0]));
        QCOMPARE(idsOf(c.query(pageCall(3, cond, false))), internal.mid(201, 49));
        auto other = db.openAnother();
        other->execute("delete from Customer where ID = " + QString::number(internal[1]));
        QCOMPARE(idsOf(c.query(pageCall(3, cond, false))), internal.mid(202, 48));
    }

    // Another workstation (or this link) inserts, deletes and edits matching rows between page
    // fetches: every page then holds exactly what the plain statement "... order by ID limit 100
    // offset k" shows at that moment, whatever keys were kept for the condition.
    void pagingUnderChange_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("condition");   // as the server reads it
        QTest::addColumn<bool>("sameLink");       // the changes come from the paging link itself
        QTest::addColumn<QStringList>("changes"); // one before each page fetch, in turn
        QTest::addColumn<int>("early");   // ms after the count that the first change comes, before any page; -1: later
        const QStringList edits{
            "insert into Customer (Code, Self_Data, Company_Name) values ('X1', 'Y', '新公司1')",
            "delete from Customer where ID in (select ID from Customer where Self_Data='Y' and Company_Name like '%公司%' "
            "order by ID limit 3)",
            "update Customer set Company_Name='改名' where ID in (select ID from Customer where Self_Data='Y' "
            "and Company_Name like '%公司%' order by ID limit 5 offset 150)",
            "update Customer set Company_Name='改成公司' where ID in (select ID from Customer where Self_Data='Y' "
            "and Company_Name like '%工厂%' order by ID limit 4)",
            "insert into Customer (Code, Self_Data, Company_Name) select 'Z' || ID, 'Y', '后来的公司' from Customer "
            "where Self_Data='Y' and ID < 60",
            "delete from Customer where Self_Data='Y' and Company_Name like '%公司%' and ID > 300",
            "update Customer set Self_Data='N' where ID in (select max(ID) from Customer where Self_Data='Y')",
        };
        const QStringList rare{
            "update Customer set Company_Name='公司17号' where ID = (select min(ID) from Customer where Company_Name like '%工厂%')",
            "delete from Customer where ID = (select min(ID) from Customer where Company_Name like '%公司17%')",
            "insert into Customer (Code, Self_Data, Company_Name) values ('R1', 'Y', '公司170')",
        };
        for (const Engine engine : {Engine::SQLite, Engine::PostgreSQL}) {
            const char* e = engine == Engine::SQLite ? "sqlite" : "postgresql";
            QTest::addRow("%s: frequent fragment, another link", e)
                << engine << "Self_Data='Y' and Company_Name like '%公司%' " << false << edits << -1;
            QTest::addRow("%s: frequent fragment, the same link", e)
                << engine << "Self_Data='Y' and Company_Name like '%公司%' " << true << edits << -1;
            QTest::addRow("%s: rare fragment, another link", e)
                << engine << "Self_Data='Y' and Company_Name like '%公司17%' " << false << rare << -1;
            // Counted by the engine, the keys read on a second link meanwhile: changed while they are
            // read, or after.
            QTest::addRow("%s: whole scope, another link", e) << engine << "Self_Data='Y' " << false << edits << -1;
            QTest::addRow("%s: whole scope, another link, right after the count", e)
                << engine << "Self_Data='Y' " << false << edits << 0;
            QTest::addRow("%s: whole scope, another link, once the keys are read", e)
                << engine << "Self_Data='Y' " << false << edits << 300;
            QTest::addRow("%s: whole scope, the same link, once the keys are read", e)
                << engine << "Self_Data='Y' " << true << edits << 300;
            QTest::addRow("%s: equal values, another link, right after the count", e)
                << engine << "Self_Data='Y' and Code <> 'C5' " << false << edits << 0;
        }
    }
    void pagingUnderChange()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, condition);
        QFETCH(bool, sameLink);
        QFETCH(QStringList, changes);
        QFETCH(int, early);
        SKIP_WITHOUT_ENGINE(engine);
        TestDatabase db(engine);
        Connection& c = db.connection();
        QStringList batch;
        for (int i = 1; i <= 450; ++i)
            batch << QString("insert into Customer (Code, Self_Data, Company_Name) values ('C%1', '%2', '%3')")
                         .arg(i)
                         .arg(QString(i % 10 == 0 ? "N" : "Y"), QString(i % 3 == 0 ? "工厂" : "公司") + QString::number(i));
        c.execute(batch.join(";\n"));
        auto other = db.openAnother();
        Connection& writer = sameLink ? c : *other;
        const QString escaped = SqlText::escape(condition);
        auto plain = [&](int page) {
            return idsOf(other->query(QString("select * from Customer where %1 order by ID limit 100 offset %2")
                                          .arg(condition)
                                          .arg((page - 1) * 100)));
        };
        auto plainCount = [&] { return other->countRows("select * from Customer where " + condition); };

        // The query as the window runs it: the count keeps the keys, then page 1 and page 2.
        QCOMPARE(c.countRows("select * from Customer where 1=1 and " + condition), plainCount());
        // Every page (one past the last included), walked both ways.
        auto walk = [&](bool lastFirst) {
            const int pages = int(plainCount() / 100) + 2;
            QList<int> there;
            for (int p = 1; p <= pages; ++p)
                there << p;
            if (lastFirst)
                std::reverse(there.begin(), there.end());
            const QList<int> back(there.rbegin(), there.rend());
            for (const int p : there + back)
                QCOMPARE(idsOf(c.query(pageCall(p, escaped, p == 1))), plain(p));
        };
        if (early >= 0) {
            // Changed while the keys may still be read on the second link, or after they were (but
            // before any page took them); the last page, which needs them, first.
            QTest::qSleep(early);
            writer.execute(changes.takeFirst());
            walk(true);
        } else {
            QCOMPARE(idsOf(c.query(pageCall(1, escaped, true))), plain(1));
            QCOMPARE(idsOf(c.query(pageCall(2, escaped, false))), plain(2));
        }
        // Then each change, and every page after it.
        for (const QString& change : changes) {
            writer.execute(change);
            walk(false);
        }
        // The count of the new moment keeps the new keys.
        QCOMPARE(c.countRows("select * from Customer where 1=1 and " + condition), plainCount());
        QCOMPARE(idsOf(c.query(pageCall(2, escaped, false))), plain(2));
    }

    // Rows this link changed in a transaction it has not committed are on its pages, though no other
    // link can see them yet.
    void pagingInsideTransaction_data() { addEngines(); }
    void pagingInsideTransaction()
    {
        QFETCH(Engine, engine);
        SKIP_WITHOUT_ENGINE(engine);
        TestDatabase db(engine);
        Connection& c = db.connection();
        QList<qlonglong> internal = fillCustomers(c);
        const QString cond = "Self_Data=''Y'' ";
        QCOMPARE(c.countRows("select * from Customer where 1=1 and Self_Data='Y' "), 250);
        Transaction t(c);
        c.execute("delete from Customer where ID = " + QString::number(internal.takeFirst()));
        c.execute("insert into Customer (Code, Self_Data, Company_Name) values ('T1', 'Y', '事务中')");
        Cursor added = c.query("select max(ID) from Customer");
        QVERIFY(added.next());
        internal << added.value(0).toLongLong();
        QCOMPARE(c.countRows("select * from Customer where 1=1 and Self_Data='Y' "), 250);
        QCOMPARE(idsOf(c.query(pageCall(1, cond, true))), internal.mid(0, 100));
        QCOMPARE(idsOf(c.query(pageCall(3, cond, false))), internal.mid(200, 50));
        t.rollback();
        QCOMPARE(c.countRows("select * from Customer where 1=1 and Self_Data='Y' "), 250);
        QCOMPARE(idsOf(c.query(pageCall(3, cond, false))), fillCustomersIds(c).mid(200, 50));
    }

    // The file moved away after the link opened: a second link cannot be had, and the counts and
    // pages are read on this one.
    void pagingWithoutSecondLink()
    {
        TestDatabase db(Engine::SQLite);
        Connection& c = db.connection();
        const QList<qlonglong> internal = fillCustomers(c);
        const QString path = c.settings().sqliteFilePath();
        QVERIFY(QFile::rename(path, path + ".moved"));
        const auto putBack = qScopeGuard([&] { QFile::rename(path + ".moved", path); });
        const QString cond = "Self_Data=''Y'' ";
        QCOMPARE(c.countRows("select * from Customer where 1=1 and Self_Data='Y' "), 250);
        QCOMPARE(idsOf(c.query(pageCall(1, cond, true))), internal.mid(0, 100));
        QCOMPARE(idsOf(c.query(pageCall(3, cond, false))), internal.mid(200, 50));
        c.execute("delete from Customer where ID = " + QString::number(internal[0]));
        QCOMPARE(c.countRows("select * from Customer where 1=1 and Self_Data='Y' "), 249);
        QCOMPARE(idsOf(c.query(pageCall(3, cond, false))), internal.mid(201, 49));
    }

    // The second link that reads keys is closed once unused for a while (the server counts it
    // against its limit) and opened again for the next query.
    void secondLinkClosesWhenIdle()
    {
        SKIP_WITHOUT_ENGINE(Engine::PostgreSQL);
        TestDatabase db(Engine::PostgreSQL);
        Connection& c = db.connection();
        const QList<qlonglong> internal = fillCustomers(c);
        KeyPaging::setIdleClose(std::chrono::seconds(1));
        const auto restore = qScopeGuard([] { KeyPaging::setIdleClose(std::chrono::seconds(60)); });
        auto links = [&] {
            Cursor q = c.query("select count(*) from pg_stat_activity where datname = current_database()");
            return q.next() ? q.value(0).toInt() : -1;
        };
        // This link alone (a link of the test set-up may still be on its way out).
        const int alone = 1;
        QTRY_COMPARE_WITH_TIMEOUT(links(), alone, 10000);
        const QString cond = "Self_Data=''Y'' ";
        QCOMPARE(c.countRows("select * from Customer where 1=1 and Self_Data='Y' "), 250);
        QCOMPARE(idsOf(c.query(pageCall(3, cond, false))), internal.mid(200, 50));
        QCOMPARE(links(), alone + 1);
        QTRY_COMPARE_WITH_TIMEOUT(links(), alone, 10000);
        c.execute("delete from Customer where ID = " + QString::number(internal[0]));
        QCOMPARE(c.countRows("select * from Customer where 1=1 and Self_Data='Y' "), 249);
        QCOMPARE(idsOf(c.query(pageCall(3, cond, false))), internal.mid(201, 49));
        QCOMPARE(links(), alone + 1);
    }

    // Keys the second link reads after another workstation committed do not serve a transaction
    // whose snapshot is older than that commit.
    void pagingInsideTransactionWhileKeysAreRead_data() { addEngines(); }
    void pagingInsideTransactionWhileKeysAreRead()
    {
        QFETCH(Engine, engine);
        SKIP_WITHOUT_ENGINE(engine);
        TestDatabase db(engine);
        Connection& c = db.connection();
        const QList<qlonglong> internal = fillCustomers(c);
        auto other = db.openAnother();
        const QString cond = "Self_Data=''Y'' ";
        // The second link reads only once the transaction has its snapshot and the other link committed.
        QSemaphore go;
        KeyPaging::setBeforeReading([&go] { go.tryAcquire(1, 10000); });
        const auto unhook = qScopeGuard([&go] {
            go.release();
            KeyPaging::setBeforeReading(nullptr);
        });
        QCOMPARE(c.countRows("select * from Customer where 1=1 and Self_Data='Y' "), 250);
        Transaction t(c);
        QCOMPARE(fillCustomersIds(c), internal);
        other->execute("delete from Customer where ID = " + QString::number(internal[210]));
        other->execute("insert into Customer (Code, Self_Data, Company_Name) values ('L1', 'Y', '后来的')");
        go.release();
        QCOMPARE(idsOf(c.query(pageCall(3, cond, false))), fillCustomersIds(c).mid(200, 100));
        t.rollback();
        QCOMPARE(idsOf(c.query(pageCall(3, cond, false))), fillCustomersIds(c).mid(200, 100));
    }

    // The server drops the link under the count (the link opens anew, which drops every kept key
    // and the second link): the count is asked again and the pages are right.
    void pagingWhenTheLinkDropsUnderTheCount()
    {
        SKIP_WITHOUT_ENGINE(Engine::PostgreSQL);
        TestDatabase db(Engine::PostgreSQL);
        Connection& c = db.connection();
        const QList<qlonglong> internal = fillCustomers(c);
        c.execute("create sequence Drop_Once;\n"
                  "create function orvane_drop_once() returns boolean language plpgsql as $$\n"
                  "begin\n  if nextval('Drop_Once') = 1 then perform pg_terminate_backend(pg_backend_pid()); end if;\n"
                  "  return true;\nend\n$$");
        const QString cond = "Self_Data='Y' and orvane_drop_once() ";
        QCOMPARE(c.countRows("select * from Customer where 1=1 and " + cond), 250);
        QCOMPARE(idsOf(c.query(pageCall(3, SqlText::escape(cond), false))), internal.mid(200, 50));
        Cursor dropped = c.query("select nextval('Drop_Once')");
        QVERIFY(dropped.next());
        QVERIFY(dropped.value(0).toInt() > 2);   // the link did drop, and the count ran again
    }

    // A link closed or opened anew while its keys are still being read: nothing waits for them,
    // and the next query pages right.
    void closeWhileKeysAreRead_data() { addEngines(); }
    void closeWhileKeysAreRead()
    {
        QFETCH(Engine, engine);
        SKIP_WITHOUT_ENGINE(engine);
        TestDatabase db(engine);
        Connection& c = db.connection();
        const QList<qlonglong> internal = fillCustomers(c);
        for (int i = 0; i < 10; ++i) {
            QCOMPARE(c.countRows("select * from Customer where 1=1 and Self_Data='Y' "), 250);
            if (i % 2)
                c.close();
            c.open();
        }
        QCOMPARE(c.countRows("select * from Customer where 1=1 and Self_Data='Y' "), 250);
        QCOMPARE(idsOf(c.query(pageCall(3, "Self_Data=''Y'' ", false))), internal.mid(200, 50));
    }

    void pagingEmptyResultHasEveryColumn_data() { addEngines(); }
    void pagingEmptyResultHasEveryColumn()
    {
        QFETCH(Engine, engine);
        SKIP_WITHOUT_ENGINE(engine);
        TestDatabase db(engine);
        Connection& c = db.connection();
        fillCustomers(c);
        const TableInfo& info = c.tableInfo("Customer");
        Cursor q = c.query(pageCall(1, "Self_Data=''Y'' and Company_Name like ''%无此公司%'' ", true));
        QVERIFY(!q.next());
        QCOMPARE(q.columnCount(), info.columns.size());
        for (const ColumnInfo& col : info.columns)
            QVERIFY2(q.columnIndex(col.name) >= 0, qPrintable(col.name));
    }

    // A typed value with a quote, doubled for the statement and again for the paging argument,
    // still finds exactly the row it names.
    void quoteKeepsMeaning_data() { addEngines(); }
    void quoteKeepsMeaning()
    {
        QFETCH(Engine, engine);
        SKIP_WITHOUT_ENGINE(engine);
        TestDatabase db(engine);
        Connection& c = db.connection();
        fillCustomers(c);
        const QString typed = "O'Brien";
        const QString where = "Self_Data='Y' and Company_Name like '%" + SqlText::escape(typed) + "%' ";
        QCOMPARE(c.countRows("select * from Customer where 1=1 and " + where), 1);
        const QString paging = "Self_Data=''Y'' and Company_Name like ''%" + SqlText::escapeTwice(typed) + "%'' ";
        Cursor q = c.query(pageCall(1, paging, true));
        QVERIFY(q.next());
        QCOMPARE(q.value(q.columnIndex("Company_Name")).toString(), QString("O'Brien 贸易"));
        QVERIFY(!q.next());
        Cursor q2 = c.query(pageCall(2, paging, false));
        QVERIFY(!q2.next());
    }

    // PostgreSQL streams one result at a time: a cursor that is still being read must not lose its
    // rows when another statement runs on the same link.
    void cursorOutlivesTheNextStatement_data() { addEngines(); }
    void cursorOutlivesTheNextStatement()
    {
        QFETCH(Engine, engine);
        SKIP_WITHOUT_ENGINE(engine);
        TestDatabase db(engine);
        Connection& c = db.connection();
        const QList<qlonglong> internal = fillCustomers(c);
        Cursor rows = c.query("select ID from Customer where Self_Data='Y' order by ID");
        QVERIFY(rows.next());
        QList<qlonglong> seen{rows.value(0).toLongLong()};
        QCOMPARE(c.countRows("select * from Customer"), 300);
        c.execute("update Customer set Company_Name='读过' where ID=" + QString::number(internal.first()));
        QCOMPARE(rows.value("id").toLongLong(), internal.first());   // the current row stays current
        while (rows.next())
            seen << rows.value(0).toLongLong();
        QCOMPARE(seen, internal);
    }

    // A statement prepared once and run for many rows stores every value as a plain statement would
    // (quotes, backslashes, NULLs, the empty text, dates), answers reads with bound values, and keeps
    // working while a cursor is still being read on the same link.
    void preparedStatementManyRows_data() { addEngines(); }
    void preparedStatementManyRows()
    {
        QFETCH(Engine, engine);
        SKIP_WITHOUT_ENGINE(engine);
        TestDatabase db(engine);
        Connection& c = db.connection();
        const QString date = c.dialect().parameter(FieldFamily::DateTime);
        Statement insert = c.prepare("insert into Customer (Code, Self_Data, Data_Type, Company_Name, Main_LinkMan, Address, "
                                     "Register_Date) values (?, ?, ?, ?, ?, ?, " + date + ")");
        Statement exists = c.prepare("select id from Customer where Company_Name = ? and Self_Data = ?");
        const QStringList names{"O'Brien 贸易", "a\\b '' c", "公司%_", ""};
        {
            Transaction tx(c);
            for (int i = 0; i < 1000; ++i) {
                const QString name = i < names.size() ? names[i] : names[i % names.size()] + QString::number(i);
                const QVariant linkMan = i % 3 == 0 ? SqlDialect::bindValue(FieldFamily::Text, QVariant()) : QVariant("联系人");
                const QVariant born = i % 2 == 0 ? SqlDialect::bindValue(FieldFamily::DateTime, QDateTime(QDate(1990, 1, 1 + i % 28), QTime(8, 30)))
                                                 : SqlDialect::bindValue(FieldFamily::DateTime, QVariant());
                QCOMPARE(insert.execute({QString("P%1").arg(i), "Y", "企业数据", name, linkMan, QString(""), born}), 1);
            }
            tx.commit();
        }
        QCOMPARE(c.countRows("select * from Customer where Code like 'P%'"), 1000);
        QCOMPARE(c.countRows("select * from Customer where Code like 'P%' and Main_LinkMan is null"), 334);
        QCOMPARE(c.countRows("select * from Customer where Code like 'P%' and Address = ''"), 1000);
        QCOMPARE(c.countRows("select * from Customer where Code like 'P%' and Register_Date is null"), 500);
        for (int i : {0, 1, 2, 3}) {
            Cursor row = c.query(QString("select Company_Name, Register_Date from Customer where Code = 'P%1'").arg(i));
            QVERIFY(row.next());
            QCOMPARE(row.value(0).toString(), names[i]);
            if (i % 2 == 0)
                QCOMPARE(DateText::fromVariant(row.value(1)), QDateTime(QDate(1990, 1, 1 + i), QTime(8, 30)));
        }

        // Reads with bound values, while a cursor over the rows is still open.
        Cursor rows = c.query("select Company_Name from Customer where Code like 'P%' order by ID");
        int seen = 0;
        while (rows.next()) {
            const QString name = rows.value(0).toString();
            QVERIFY2(exists.hasRows({name, "Y"}), qPrintable(name));
            QVERIFY(!exists.hasRows({name, "N"}));
            ++seen;
        }
        QCOMPARE(seen, 1000);
        QVERIFY(exists.hasRows({"o'brien 贸易", "Y"}));   // text compares without regard to case
        QVERIFY(!exists.hasRows({"O'Brien", "Y"}));
        QVERIFY(!exists.hasRows({SqlDialect::bindValue(FieldFamily::Text, QVariant()), "Y"}));   // NULL equals nothing
    }

    // A run that fails mid-batch is reported as a plain statement's failure is; the transaction can be
    // given up and the batch written again with the same statement, and what was committed stays.
    void preparedStatementFailureMidBatch_data() { addEngines(); }
    void preparedStatementFailureMidBatch()
    {
        QFETCH(Engine, engine);
        SKIP_WITHOUT_ENGINE(engine);
        TestDatabase db(engine);
        Connection& c = db.connection();
        Statement insert = c.prepare("insert into Customer (Code, Self_Data, Company_Name) values (?, 'Y', ?)");
        {
            Transaction tx(c);
            for (int i = 0; i < 10; ++i)
                insert.execute({QString("F%1").arg(i), QString("先存%1").arg(i)});
            tx.commit();
        }
        QList<int> written;
        {
            Transaction tx(c, Transaction::Mode::Writing);
            try {
                for (int i = 10; i < 20; ++i) {
                    insert.execute({QString("F%1").arg(i == 15 ? 3 : i), QString("后存%1").arg(i)});   // F3 is taken
                    written << i;
                }
                QFAIL("a code stored twice was accepted");
            } catch (const DbError& e) {
                QCOMPARE(int(e.operation()), int(DbError::Operation::Save));
                QVERIFY(!e.message().isEmpty());
            }
        }
        QCOMPARE(written, (QList<int>{10, 11, 12, 13, 14}));
        QCOMPARE(c.countRows("select * from Customer where Code like 'F%'"), 10);   // the batch went back
        {
            Transaction retry(c);
            for (int i : written)
                insert.execute({QString("F%1").arg(i), QString("后存%1").arg(i)});
            retry.commit();
        }
        QCOMPARE(c.countRows("select * from Customer where Code like 'F%'"), 15);
        QVERIFY(c.hasRows("select * from Customer where Code = 'F14' and Company_Name = '后存14'"));
        // A statement the engine cannot prepare fails at its run, naming the operation, every time.
        Statement broken = c.prepare("insert into No_Such_Table (a) values (?)");
        for (int round = 0; round < 2; ++round)
            QVERIFY_THROWS_EXCEPTION(DbError, broken.execute({1}));
        QVERIFY_THROWS_EXCEPTION(DbError, Statement().execute({}));
    }

    // Text compares without regard to case in equality and in every form of like, also when the
    // engine is asked in the cheapest form it has, and through the paging call.
    void caseInsensitiveText_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("count");
        const QList<QPair<QString, int>> cases{
            {"Company_Name ='o''brien 贸易' and data_type='企业数据'", 1},
            {"company_name like '%BRIEN%'", 1},
            {"Company_Name like 'o''brie_ 贸易'", 1},
            {"Company_Name like '%o''B%' and Company_Name like '%贸易%'", 1},
            {"Company_Name not like '%brien%' and Company_Name like '%贸易%'", 0},
            {"c.Company_Name like '%公司2_'", 10},
            {"Company_Name like '%公司2%' and main_linkman like '%ZHANG%'", 1},
            {"Company_Name like '%公司2%' and main_linkman not like '%zhang%'", 0},
            {"Company_Name like '%公司2%' and main_linkman not like '%li%'", 1},
            {"Self_Data like 'y' and Company_Name like '%司1%'", 92},
        };
        for (const Engine engine : {Engine::SQLite, Engine::PostgreSQL})
            for (const auto& [where, count] : cases)
                QTest::addRow("%s: %s", engine == Engine::SQLite ? "sqlite" : "postgresql", qPrintable(where))
                    << engine << where << count;
    }
    void caseInsensitiveText()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, where);
        QFETCH(int, count);
        SKIP_WITHOUT_ENGINE(engine);
        TestDatabase db(engine);
        Connection& c = db.connection();
        fillCustomers(c);
        c.execute("update Customer set Main_LinkMan='Zhang San' where Code='I21'");
        QCOMPARE(c.countRows("select * from Customer c where " + where), count);
        if (!where.startsWith("c."))
            QCOMPARE(idsOf(c.query(pageCall(1, SqlText::escape(where), true))).size(), std::min(count, 100));
    }

    void missingFileIsNotCreated()
    {
        QTemporaryDir dir;
        ConnectionSettings s;
        s.baseDir = dir.path();
        s.database = "nothing.db";
        Connection c(s);
        try {
            c.open();
            QFAIL("a missing database file was opened");
        } catch (const DbError& e) {
            QVERIFY2(e.message().contains("不存在"), qPrintable(e.message()));
        }
        QVERIFY(!QFile::exists(dir.filePath("nothing.db")));
    }

    void notADatabaseIsLeftUntouched()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("notes.db");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("这不是数据库。").repeated(200));
        f.close();
        const auto hash = [&] {
            QFile r(path);
            r.open(QIODevice::ReadOnly);
            return QCryptographicHash::hash(r.readAll(), QCryptographicHash::Sha256);
        };
        const QByteArray before = hash();
        ConnectionSettings s;
        s.database = path;
        Connection c(s);
        QVERIFY_THROWS_EXCEPTION(DbError, c.open());
        QVERIFY(!c.isOpen());
        QCOMPARE(hash(), before);
        QVERIFY(!QFile::exists(path + "-wal"));
    }

    void serverNotAnswering()
    {
        // Port 1 on loopback: nothing listens there.
        ConnectionSettings s;
        s.engine = Engine::PostgreSQL;
        s.server = "127.0.0.1:1";
        s.database = "orvane";
        s.user = "nobody";
        Connection c(s);
        try {
            c.open();
            QFAIL("a server that is not there answered");
        } catch (const DbError& e) {
            QVERIFY2(e.message().contains("127.0.0.1:1"), qPrintable(e.message()));
        }
        QVERIFY(!c.isOpen());
    }

    void tableInfoFamilies_data() { addEngines(); }
    void tableInfoFamilies()
    {
        QFETCH(Engine, engine);
        SKIP_WITHOUT_ENGINE(engine);
        TestDatabase db(engine);
        const TableInfo& t = db.connection().tableInfo("customer");
        QCOMPARE(t.key.size(), 1);
        QCOMPARE(t.key[0].toLower(), QString("id"));
        QVERIFY(t.columns[t.indexOf("ID")].serverAssigned);
        QCOMPARE(t.columns[t.indexOf("Register_Date")].family, FieldFamily::DateTime);
        QCOMPARE(t.columns[t.indexOf("company_name")].family, FieldFamily::Text);
        const TableInfo& u = db.connection().tableInfo("Pub_User");
        QCOMPARE(u.columns[u.indexOf("New")].family, FieldFamily::Boolean);
        QCOMPARE(u.columns[u.indexOf("Photo")].family, FieldFamily::Binary);
        QCOMPARE(u.columns[u.indexOf("Age")].family, FieldFamily::Integer);
        QVERIFY_THROWS_EXCEPTION(DbError, db.connection().tableInfo("NoSuchTable"));
    }
};

QTEST_GUILESS_MAIN(TstConnection)
#include "tst_connection.moc"
