/*
 * Checks QueryHistory, which writes to and reads from the Action_log table. Data-driven rows check
 * the two pure helpers: the insert statement text and the time-stamp text. The database tests run
 * once per engine. They write entries, then read them back both through entries() and through a
 * DataSet opened on the same table. They also remove rows by id and make an insert fail. Each
 * database test builds its own TestDatabase, so no rows carry over from one test or data row to
 * the next.
 */
#include "core/data_module.h"
#include "customer/customer_pager.h"
#include "customer/customer_query.h"
#include "customer/query_history.h"
#include "platform/data_set.h"
#include "platform/db_error.h"
#include "tests/customer/customer_fixture.h"
#include "tests/support/test_database.h"

#include <QtTest>

class TestQueryHistory : public QObject {
    Q_OBJECT
private slots:
    void statement_data();
    void statement();
    void dateTimeText_data();
    void dateTimeText();
    void writtenRowsReadBack_data();
    void writtenRowsReadBack();
    void lastQueryOfThePager_data();
    void lastQueryOfThePager();
    void removeOneRow_data();
    void removeOneRow();
    void failedInsertThrows_data();
    void failedInsertThrows();
};

void TestQueryHistory::statement_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("when");
    QTest::addColumn<QString>("description");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("sql");
    // The expected text fixes the whole statement: the column order, every value in single quotes
    // (the count too), the description's trailing space kept as given, and the spaces around the
    // closing parenthesis.
    QTest::newRow("saved query")
        << "Admin" << "2026-12-11 09:05:07" << "查询内部资料全部条件：公司名称包含：ABC " << qint64(12) << "查询"
        << QStringLiteral("insert into Action_log(UserCode,Action_DateTime,Translate_Sql,RecordCount,Action_Des) "
                          "values('Admin','2026-12-11 09:05:07','查询内部资料全部条件：公司名称包含：ABC ','12','查询' ) ");
    // The time text is passed through unchanged, so a date-only stamp goes in as given, and a zero
    // count is written as '0' rather than left out.
    QTest::newRow("export at midnight, nothing found")
        << "u1" << "2026-12-11" << "查询托管资料全部条件：" << qint64(0) << "导出"
        << QStringLiteral("insert into Action_log(UserCode,Action_DateTime,Translate_Sql,RecordCount,Action_Des) "
                          "values('u1','2026-12-11','查询托管资料全部条件：','0','导出' ) ");
    // Each single quote in the user code and in the description is doubled inside its literal. The
    // count 1500000 is written as plain digits, with no grouping and no exponent.
    QTest::newRow("quotes in the description and the code are doubled")
        << "O'K" << "2026-12-11 10:00:00" << "公司名称包含：O'Brien " << qint64(1500000) << "查询"
        << QStringLiteral("insert into Action_log(UserCode,Action_DateTime,Translate_Sql,RecordCount,Action_Des) "
                          "values('O''K','2026-12-11 10:00:00','公司名称包含：O''Brien ','1500000','查询' ) ");
}

void TestQueryHistory::statement()
{
    QFETCH(QString, user);
    QFETCH(QString, when);
    QFETCH(QString, description);
    QFETCH(qint64, count);
    QFETCH(QString, action);
    // QTEST compares the statement with the "sql" column of the current data row.
    QTEST(QueryHistory::writeActionLogSql(user, when, description, count, action), "sql");
}

void TestQueryHistory::dateTimeText_data()
{
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<QString>("text");
    // A fixed day keeps the expected text the same whatever day the test runs.
    const QDate day(2026, 3, 4);
    QTest::newRow("morning") << QDateTime(day, QTime(9, 5, 7)) << "2026-03-04 09:05:07";
    QTest::newRow("exactly midnight") << QDateTime(day, QTime(0, 0)) << "2026-03-04";
    // A time less than one second past midnight, such as 00:00:00.250, still prints as the date
    // alone, because milliseconds do not count.
    QTest::newRow("milliseconds after midnight") << QDateTime(day, QTime(0, 0, 0, 250)) << "2026-03-04";
    QTest::newRow("one second after midnight") << QDateTime(day, QTime(0, 0, 1)) << "2026-03-04 00:00:01";
    // Milliseconds are dropped rather than rounded, so 23:59:59.999 stays on the same day as
    // 23:59:59.
    QTest::newRow("last second of the day") << QDateTime(day, QTime(23, 59, 59, 999)) << "2026-03-04 23:59:59";
}

void TestQueryHistory::dateTimeText()
{
    QFETCH(QDateTime, moment);
    QTEST(QueryHistory::actionDateTimeText(moment), "text");
}

// addEngines() supplies the "engine" column that the test fetches, so each engine gets its own
// row.
void TestQueryHistory::writtenRowsReadBack_data() { addEngines(); }

// What is written is what the history shows: user, action, time, count and description, with
// quotes and long descriptions intact, in the order written.
void TestQueryHistory::writtenRowsReadBack()
{
    QFETCH(Engine, engine);
    SKIP_WITHOUT_ENGINE(engine);
    TestDatabase db(engine);
    QueryHistory history(db.connection());
    // Repeating the fragment 400 times makes a description long enough that any cutting of the
    // stored text would show in the comparison below.
    const QString longText = QStringLiteral("查询内部资料全部条件：") + QStringLiteral("公司名称不包含->广告;  ").repeated(400);
    // Both stamps are explicit so the stored text can be predicted. The second falls exactly on
    // midnight to check that the date-only form survives the round trip.
    history.WriteActionLog(QueryHistory::queryAction(), QStringLiteral("Admin"), QStringLiteral("公司名称包含：O'Brien "), 3,
                           QDateTime(QDate(2026, 5, 6), QTime(14, 15, 16)));
    history.WriteActionLog(QueryHistory::exportAction(), QStringLiteral("clerk"), longText, 1234567,
                           QDateTime(QDate(2026, 5, 7), QTime(0, 0)));

    const QList<QueryHistory::Entry> rows = history.entries();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].userCode, QStringLiteral("Admin"));
    QCOMPARE(rows[0].action, QStringLiteral("查询"));
    QCOMPARE(rows[0].dateTime, QStringLiteral("2026-05-06 14:15:16"));
    QCOMPARE(rows[0].recordCount, qint64(3));
    QCOMPARE(rows[0].description, QStringLiteral("公司名称包含：O'Brien "));
    QCOMPARE(rows[1].userCode, QStringLiteral("clerk"));
    QCOMPARE(rows[1].action, QStringLiteral("导出"));
    QCOMPARE(rows[1].dateTime, QStringLiteral("2026-05-07"));
    QCOMPARE(rows[1].recordCount, qint64(1234567));
    QCOMPARE(rows[1].description, longText);
    // Ids grow in the order rows are written, which is the order entries() returns. The
    // index-based checks above depend on that order.
    QVERIFY(rows[0].id < rows[1].id);

    // The history window's table data set reads the same rows, with the date-time as a date-time.
    DataSet table(db.connection());
    table.setTableName(QueryHistory::tableName());
    // The table is opened by the name QueryHistory reports, so both readers are known to see the
    // same table.
    table.open();
    QCOMPARE(table.recordCount(), 2);
    table.first();
    QCOMPARE(table.asString(QStringLiteral("Action_DateTime")), QStringLiteral("2026-05-06 14:15:16"));
    QCOMPARE(table.asInt(QStringLiteral("RecordCount")), 3);
}

void TestQueryHistory::lastQueryOfThePager_data() { addEngines(); }

// The window's save writes the logged-in user, the last query's description and its total.
void TestQueryHistory::lastQueryOfThePager()
{
    QFETCH(Engine, engine);
    SKIP_WITHOUT_ENGINE(engine);
    TestDatabase db(engine);
    // Only the "Y" query runs below, so the five rows flagged "N" must not be counted in its
    // total.
    insertNumbered(db.connection(), 130);
    insertNumbered(db.connection(), 5, QStringLiteral("N"));
    // The DataModule reads Account.Ini from the test database's folder. adoptConnection() takes
    // over the connection that db.release() gives up, so from here on the test uses
    // dm.connection().
    DataModule dm(db.folder() + QStringLiteral("/Account.Ini"));
    dm.adoptConnection(db.release());
    dm.CurrentUserCode = QStringLiteral("Admin");

    DataSet page(dm.connection());
    CustomerPager pager(page);
    QuickQueryInput in;
    // Matching names are 1, 10 to 19 and 100 to 130, which is 1 + 10 + 31 = 42 rows, the count
    // checked below.
    in.companyName = QStringLiteral("测试公司1");   // 1, 10-19, 100-130
    pager.run(CustomerQuery::build(QStringLiteral("Y"), in));
    // The lower bound is set one second early because the stamp is stored to whole seconds.
    // Dropping the fraction cannot then put the stamp before the bound.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    // This overload takes the user from dm.CurrentUserCode and takes the description and the total
    // from the pager's last run.
    QueryHistory::WriteActionLog(dm, pager, QueryHistory::queryAction());

    const QList<QueryHistory::Entry> rows = QueryHistory(dm.connection()).entries();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].userCode, QStringLiteral("Admin"));
    QCOMPARE(rows[0].action, QStringLiteral("查询"));
    QCOMPARE(rows[0].recordCount, qint64(42));
    QCOMPARE(rows[0].description, QStringLiteral("查询内部资料全部条件：公司名称包含：测试公司1 "));
    const QDateTime stamped = QDateTime::fromString(rows[0].dateTime, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    QVERIFY2(stamped >= before && stamped <= QDateTime::currentDateTime(), qPrintable(rows[0].dateTime));
}

void TestQueryHistory::removeOneRow_data() { addEngines(); }

void TestQueryHistory::removeOneRow()
{
    QFETCH(Engine, engine);
    SKIP_WITHOUT_ENGINE(engine);
    TestDatabase db(engine);
    QueryHistory history(db.connection());
    for (int i = 1; i <= 3; ++i)
        history.WriteActionLog(QueryHistory::queryAction(), QStringLiteral("Admin"), QString::number(i), i);
    const QList<QueryHistory::Entry> before = history.entries();
    // remove() returns true when it deletes the row with that id.
    QVERIFY(history.remove(before[1].id));
    const QList<QueryHistory::Entry> after = history.entries();
    QCOMPARE(after.size(), 2);
    QCOMPARE(after[0].description, QStringLiteral("1"));
    QCOMPARE(after[1].description, QStringLiteral("3"));
    // Removing an id that is already gone returns false and leaves the other rows untouched.
    QVERIFY(!history.remove(before[1].id));
    QCOMPARE(history.entries().size(), 2);
}

void TestQueryHistory::failedInsertThrows_data() { addEngines(); }

// A failed insert is an error the caller sees, never a silent success.
void TestQueryHistory::failedInsertThrows()
{
    QFETCH(Engine, engine);
    SKIP_WITHOUT_ENGINE(engine);
    TestDatabase db(engine);
    // Once the table is dropped, the insert fails in the database. The test expects that failure
    // to reach the caller as a DbError.
    db.connection().execute(QStringLiteral("drop table Action_log"));
    QueryHistory history(db.connection());
    QVERIFY_THROWS_EXCEPTION(DbError, history.WriteActionLog(QueryHistory::queryAction(), QStringLiteral("Admin"),
                                                             QStringLiteral("x"), 1));
}

QTEST_GUILESS_MAIN(TestQueryHistory)
#include "tst_query_history.moc"
