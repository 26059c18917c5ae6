/*
 * Checks the customer quick query from the text it builds to the rows it pages through.
 * CustomerQuery::build turns a scope flag and seven filter boxes into a FilterTriple: a select
 * statement, a paging filter whose quotes are doubled once more, and a description. CustomerPager
 * runs a triple against a DataSet: it counts the matches and fetches pages of 100 rows through
 * GetPagingData, and a page move that cannot happen returns false. Text tests pin the built
 * strings and the page arithmetic. Database tests, skipped when their engine is absent, insert
 * rows through the fixture and check counts, bounds, labels, failed fetches and the wait
 * indicator.
 */
#include "core/wait_indicator.h"
#include "customer/customer_pager.h"
#include "customer/customer_query.h"
#include "platform/data_set.h"
#include "platform/db_error.h"
#include "tests/customer/customer_fixture.h"
#include "tests/support/installed.h"
#include "tests/support/test_database.h"

#include <QtTest>

// Each slot ending in _data supplies rows, and QtTest runs the slot of the same name once per row
// with that row's values fetched by column name.
class TestCustomerQuery : public QObject {
    Q_OBJECT
private slots:
    void filterTriple_data();
    void filterTriple();
    void pagingCallTexts();
    void pageCount_data();
    void pageCount();

    void quotedValuesRun_data();
    void quotedValuesRun();
    void totalsAndBounds_data();
    void totalsAndBounds();
    void lastPageHoldsTheRest_data();
    void lastPageHoldsTheRest();
    void conditionsSelectTheirRows_data();
    void conditionsSelectTheirRows();
    void failedFetchKeepsThePage_data();
    void failedFetchKeepsThePage();
    void waitWindowAroundEveryFetch();
};

void TestCustomerQuery::filterTriple_data()
{
    QTest::addColumn<QString>("flag");
    QTest::addColumn<QStringList>("boxes");   // company, linkman, data type, area, level, source, reject
    QTest::addColumn<QString>("querySql");
    QTest::addColumn<QString>("pagingFilter");
    QTest::addColumn<QString>("description");

    // Shared prefix of every scope Y statement; it ends in a blank because each appended condition
    // starts with "and ".
    const QString headY = QStringLiteral("select * from Customer where 1=1 and Self_Data='Y' ");
    // The same scope test with its quotes doubled, because the paging filter ends up between
    // single quotes inside the GetPagingData call (see pagingCallTexts).
    const QString pagY = QStringLiteral("Self_Data=''Y'' ");
    const QString descY = QStringLiteral("查询内部资料全部条件：");
    // Builds seven empty boxes with one filled; the index follows the order of the column comment
    // above and of the QuickQueryInput built in filterTriple.
    auto only = [](int box, const QString& value) {
        QStringList b(7);
        b[box] = value;
        return b;
    };

    {
        QStringList b(7);
        b[0] = QStringLiteral("ABC");
        b[4] = QStringLiteral("VIP");
        // Two boxes at once: the conditions and description parts follow box order, company before
        // level, joined only by the blanks each part carries itself.
        QTest::newRow("example: ABC and VIP")
            << "Y" << b
            << headY + "and Company_Name like '%ABC%' and Customer_Level=  'VIP' "
            << pagY + "and Company_Name like ''%ABC%'' and Customer_Level=  ''VIP'' "
            << descY + QStringLiteral("公司名称包含：ABC 客户等级为->VIP  ");
    }
    // With every box empty only the scope test and the description head remain, so an empty box
    // contributes nothing to any of the three texts.
    QTest::newRow("no condition, scope Y") << "Y" << QStringList(7) << headY << pagY << descY;
    QTest::newRow("no condition, scope N")
        << "N" << QStringList(7) << QStringLiteral("select * from Customer where 1=1 and Self_Data='N' ")
        << QStringLiteral("Self_Data=''N'' ") << QStringLiteral("查询托管资料全部条件：");
    QTest::newRow("company") << "Y" << only(0, QStringLiteral("华为")) << headY + QStringLiteral("and Company_Name like '%华为%' ")
                             << pagY + QStringLiteral("and Company_Name like ''%华为%'' ")
                             << descY + QStringLiteral("公司名称包含：华为 ");
    QTest::newRow("linkman") << "Y" << only(1, QStringLiteral("张")) << headY + QStringLiteral("and main_linkman like '%张%' ")
                             << pagY + QStringLiteral("and main_linkman like ''%张%'' ")
                             << descY + QStringLiteral("主要联系人包含->张  ");
    QTest::newRow("data type") << "Y" << only(2, QStringLiteral("个人数据"))
                               << headY + QStringLiteral("and Data_Type = '个人数据' ")
                               << pagY + QStringLiteral("and Data_Type = ''个人数据'' ")
                               << descY + QStringLiteral("数据类型为->个人数据  ");
    QTest::newRow("area") << "Y" << only(3, QStringLiteral("华东")) << headY + QStringLiteral("and area=  '华东' ")
                          << pagY + QStringLiteral("and area=  ''华东'' ") << descY + QStringLiteral("行政区域为->华东  ");
    QTest::newRow("level") << "Y" << only(4, QStringLiteral("白金")) << headY + QStringLiteral("and Customer_Level=  '白金' ")
                           << pagY + QStringLiteral("and Customer_Level=  ''白金'' ") << descY + QStringLiteral("客户等级为->白金  ");
    QTest::newRow("source") << "Y" << only(5, QStringLiteral("展会")) << headY + QStringLiteral("and Data_Source = '展会' ")
                            << pagY + QStringLiteral("and Data_Source = ''展会'' ") << descY + QStringLiteral("客户来源为->展会 ");
    QTest::newRow("returned mail") << "Y" << only(6, QStringLiteral("是")) << headY + QStringLiteral("and RejectData = '是' ")
                                   << pagY + QStringLiteral("and RejectData = ''是'' ") << descY + QStringLiteral("退信数据为->是 ");
    // Two blanks are not trimmed away: the box still counts as filled and yields a like condition
    // and a description part.
    QTest::newRow("blanks only count as text")
        << "Y" << only(0, QStringLiteral("  ")) << headY + QStringLiteral("and Company_Name like '%  %' ")
        << pagY + QStringLiteral("and Company_Name like ''%  %'' ") << descY + QStringLiteral("公司名称包含：   ");
    // One quote becomes two in the statement and four in the paging filter, because the filter
    // doubles every quote of the statement text once more.
    QTest::newRow("single quote in a value")
        << "Y" << only(0, QStringLiteral("O'Brien")) << headY + QStringLiteral("and Company_Name like '%O''Brien%' ")
        << pagY + QStringLiteral("and Company_Name like ''%O''''Brien%'' ") << descY + QStringLiteral("公司名称包含：O'Brien ");
    QStringList all{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                    QStringLiteral("e"), QStringLiteral("f"), QStringLiteral("g")};
    // All seven boxes in scope N fix the order of the conditions and the exact spacing of each
    // operator, which varies from box to box.
    QTest::newRow("every box, in order")
        << "N" << all
        << QStringLiteral("select * from Customer where 1=1 and Self_Data='N' and Company_Name like '%a%' and main_linkman like "
                          "'%b%' and Data_Type = 'c' and area=  'd' and Customer_Level=  'e' and Data_Source = 'f' and "
                          "RejectData = 'g' ")
        << QStringLiteral("Self_Data=''N'' and Company_Name like ''%a%'' and main_linkman like ''%b%'' and Data_Type = ''c'' "
                          "and area=  ''d'' and Customer_Level=  ''e'' and Data_Source = ''f'' and RejectData = ''g'' ")
        << QStringLiteral("查询托管资料全部条件：公司名称包含：a 主要联系人包含->b  数据类型为->c  行政区域为->d  客户等级为->e  "
                          "客户来源为->f 退信数据为->g ");
}

void TestCustomerQuery::filterTriple()
{
    QFETCH(QString, flag);
    QFETCH(QStringList, boxes);
    // QStringList(7) guarantees indexes 0 to 6 exist even for rows built with only().
    QuickQueryInput in{boxes[0], boxes[1], boxes[2], boxes[3], boxes[4], boxes[5], boxes[6]};
    const FilterTriple t = CustomerQuery::build(flag, in);
    QTEST(t.querySql, "querySql");
    QTEST(t.pagingFilter, "pagingFilter");
    QTEST(t.queryDescription, "description");
}

void TestCustomerQuery::pagingCallTexts()
{
    // The filter is pasted between quotes unchanged, so callers must pass it already doubled; the
    // first page is number 1 with 100 rows in ascending ID order.
    QCOMPARE(CustomerPager::firstPageSql(QStringLiteral("Self_Data=''Y'' ")),
             QStringLiteral("exec GetPagingData 'Customer','ID',100,1,'ASC','*','Self_Data=''Y'' ','' "));
    // Differs from the first-page text in the page number and in one more trailing blank; the
    // comparison pins both.
    QCOMPARE(CustomerPager::pageSql(QStringLiteral("Self_Data=''Y'' "), 12),
             QStringLiteral("exec GetPagingData 'Customer','ID',100,12,'ASC','*','Self_Data=''Y'' ',''  "));
    // The count is formatted as is, from zero to seven digits.
    QCOMPARE(CustomerPager::totalText(0), QStringLiteral("查询出总数据条数为:0条"));
    QCOMPARE(CustomerPager::totalText(1000000), QStringLiteral("查询出总数据条数为:1000000条"));
}

// Pages are the total divided by 100 rounded up, except that zero rows still give one page: 101
// gives 2, 1000001 gives 10001.
void TestCustomerQuery::pageCount_data()
{
    QTest::addColumn<qint64>("total");
    QTest::addColumn<int>("pages");
    QTest::newRow("0") << qint64(0) << 1;
    QTest::newRow("1") << qint64(1) << 1;
    QTest::newRow("100") << qint64(100) << 1;
    QTest::newRow("101") << qint64(101) << 2;
    QTest::newRow("200") << qint64(200) << 2;
    QTest::newRow("201") << qint64(201) << 3;
    QTest::newRow("1000000") << qint64(1000000) << 10000;
    QTest::newRow("1000001") << qint64(1000001) << 10001;
}

void TestCustomerQuery::pageCount()
{
    QFETCH(qint64, total);
    QTEST(CustomerPager::pageCountFor(total), "pages");
}

// addEngines supplies the engine column the slot fetches.
void TestCustomerQuery::quotedValuesRun_data() { addEngines(); }

// A quote inside a value keeps the statements' meaning: the count and the paging call find the row.
void TestCustomerQuery::quotedValuesRun()
{
    QFETCH(Engine, engine);
    SKIP_WITHOUT_ENGINE(engine);
    TestDatabase db(engine);
    CustomerRow a;
    a.company = QStringLiteral("O'Brien 贸易");
    a.linkMan = QStringLiteral("D'Arcy");
    CustomerRow b;
    b.company = QStringLiteral("OBrien 贸易");
    b.linkMan = QStringLiteral("Darcy");
    // Row c is row a in the other scope, so a count of one also proves the scope test still
    // applies beside the quoted conditions.
    CustomerRow c = a;
    c.scope = QStringLiteral("N");
    insertCustomers(db.connection(), {a, b, c});

    DataSet page(db.connection());
    CustomerPager pager(page);
    QuickQueryInput in;
    in.companyName = QStringLiteral("O'Brien");
    // A value starting with a quote must still match inside D'Arcy, while b without quotes must
    // not match.
    in.linkMan = QStringLiteral("'Arc");
    pager.run(CustomerQuery::build(QStringLiteral("Y"), in));
    // The total comes from the select statement and the page from the paging filter, so both
    // quoted renderings are checked against the same row.
    QCOMPARE(pager.total().recordCount, qint64(1));
    QCOMPARE(page.recordCount(), 1);
    QCOMPARE(page.asString(QStringLiteral("Company_Name")), a.company);

    // A value made only of quotes must not break out of either literal.
    in = {};
    in.companyName = QStringLiteral("'' or 1=1 --");
    pager.run(CustomerQuery::build(QStringLiteral("Y"), in));
    QCOMPARE(pager.total().recordCount, qint64(0));
    QCOMPARE(page.recordCount(), 0);
    // Even with no rows the paging call returns a result with its columns.
    QVERIFY(page.hasField(QStringLiteral("Company_Name")));
}

// Builds its own engine rows instead of addEngines so it can add the row and page counts; the row
// counts sit on both sides of the 100-row page size.
void TestCustomerQuery::totalsAndBounds_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("pages");
    for (Engine e : {Engine::SQLite, Engine::PostgreSQL}) {
        const char* name = e == Engine::SQLite ? "sqlite" : "postgresql";
        for (auto [rows, pages] : {std::pair{0, 1}, {100, 1}, {101, 2}, {200, 2}, {201, 3}})
            QTest::addRow("%s %d rows", name, rows) << e << rows << pages;
    }
}

void TestCustomerQuery::totalsAndBounds()
{
    QFETCH(Engine, engine);
    QFETCH(int, rows);
    QFETCH(int, pages);
    SKIP_WITHOUT_ENGINE(engine);
    TestDatabase db(engine);
    // Rows in the default scope, which the Y query is expected to count in full.
    insertNumbered(db.connection(), rows);
    insertNumbered(db.connection(), 7, QStringLiteral("N"));   // the other scope is never counted

    DataSet page(db.connection());
    CustomerPager pager(page);
    // Before a query the labels carry no number; after run they use the "为" form, and after a page
    // move the current page label loses it (see below), and the test pins each text.
    QCOMPARE(pager.currentPageLabel(), QStringLiteral("当前页："));
    QCOMPARE(pager.totalPageLabel(), QStringLiteral("总页数："));
    QVERIFY(!pager.nextPage());   // nothing to page before a query

    pager.run(CustomerQuery::build(QStringLiteral("Y"), {}));
    QCOMPARE(pager.total().recordCount, qint64(rows));
    QCOMPARE(pager.totalLabel(), QStringLiteral("查询出总数据条数为:%1条").arg(rows));
    QCOMPARE(pager.pageCount(), pages);
    QCOMPARE(pager.totalPageLabel(), QStringLiteral("总页数为：%1").arg(pages));
    QCOMPARE(pager.currentPageLabel(), QStringLiteral("当前页为：1"));
    QCOMPARE(pager.currentPage(), 1);
    // Page one holds at most 100 rows; with zero rows the columns are still there.
    QCOMPARE(page.recordCount(), std::min(rows, 100));
    QVERIFY(page.hasField(QStringLiteral("Comsum_Character")));

    // On page 1: "首页" and "上一页" do nothing.
    QVERIFY(!pager.firstPage());
    QVERIFY(!pager.priorPage());
    QCOMPARE(pager.currentPageLabel(), QStringLiteral("当前页为：1"));

    // One page: both moves fail and the page stays 1. Two pages: next reaches the end, so last
    // fails. Three pages: next goes to 2 and last to 3.
    QCOMPARE(pager.nextPage(), pages > 1);
    QCOMPARE(pager.lastPage(), pages > 2);
    QCOMPARE(pager.currentPage(), pages);
    // On the last page: "下一页" and "尾页" do nothing.
    QVERIFY(!pager.nextPage());
    QVERIFY(!pager.lastPage());
    // Rows left for the last page: 201 rows over 3 pages leave 1, 200 rows over 2 pages leave 100.
    const int lastRows = rows == 0 ? 0 : rows - (pages - 1) * 100;
    QCOMPARE(page.recordCount(), lastRows);
    // Only with several pages can the pager go back: prior lands on a full page, then last and
    // first must both move, and the first page starts with the lowest numbered company.
    if (pages > 1) {
        QCOMPARE(pager.currentPageLabel(), QStringLiteral("当前页：%1").arg(pages));
        QVERIFY(pager.priorPage());
        QCOMPARE(pager.currentPage(), pages - 1);
        QCOMPARE(page.recordCount(), 100);
        QVERIFY(pager.lastPage());
        QVERIFY(pager.firstPage());
        QCOMPARE(pager.currentPageLabel(), QStringLiteral("当前页：1"));
        QCOMPARE(page.asString(QStringLiteral("Company_Name")), QStringLiteral("测试公司1"));
    }
}

void TestCustomerQuery::lastPageHoldsTheRest_data() { addEngines(); }

// 250 matching rows: page 1 the 100 smallest IDs, page 3 the last 50.
void TestCustomerQuery::lastPageHoldsTheRest()
{
    QFETCH(Engine, engine);
    SKIP_WITHOUT_ENGINE(engine);
    TestDatabase db(engine);
    // Matching rows interleaved with rows of the other scope, so IDs have gaps.
    QList<CustomerRow> rows;
    for (int i = 1; i <= 250; ++i) {
        CustomerRow r;
        // Names are padded to three digits so they sort the same way as the IDs.
        r.company = QStringLiteral("甲%1").arg(i, 3, 10, QLatin1Char('0'));
        rows << r;
        CustomerRow other = r;
        other.scope = QStringLiteral("N");
        rows << other;
    }
    insertCustomers(db.connection(), rows);
    // The expected IDs come straight from the table in ID order, so the gaps left by the scope N
    // rows are included.
    Cursor ids = db.connection().query(QStringLiteral("select ID from Customer where Self_Data='Y' order by ID"));
    QList<qlonglong> all;
    while (ids.next())
        all << ids.value(0).toLongLong();
    QCOMPARE(all.size(), 250);

    DataSet page(db.connection());
    CustomerPager pager(page);
    pager.run(CustomerQuery::build(QStringLiteral("Y"), {}));
    QCOMPARE(pager.pageCount(), 3);
    QCOMPARE(page.recordCount(), 100);
    page.first();
    QCOMPARE(page.asInt(QStringLiteral("ID")), all.first());
    page.last();
    // The lowercase name expects the field lookup to find ID without regard to letter case.
    QCOMPARE(page.asInt(QStringLiteral("id")), all.at(99));

    // From page one, lastPage jumps straight to page three without visiting page two.
    QVERIFY(pager.lastPage());
    QCOMPARE(page.recordCount(), 50);
    QList<qlonglong> got;
    for (int i = 0; i < page.recordCount(); ++i) {
        page.setRecNo(i);
        got << page.asInt(QStringLiteral("ID"));
    }
    // The last page must hold exactly the 50 IDs after the first 200.
    QCOMPARE(got, all.mid(200));
    QCOMPARE(pager.currentPageLabel(), QStringLiteral("当前页：3"));
}

void TestCustomerQuery::conditionsSelectTheirRows_data() { addEngines(); }

// Each condition restricts the rows the way its box says; comparison ignores letter case.
void TestCustomerQuery::conditionsSelectTheirRows()
{
    QFETCH(Engine, engine);
    SKIP_WITHOUT_ENGINE(engine);
    TestDatabase db(engine);
    CustomerRow a;
    a.company = QStringLiteral("Acme 北京分公司");
    a.linkMan = QStringLiteral("王小明");
    a.level = QStringLiteral("VIP");
    CustomerRow b;
    b.company = QStringLiteral("北京大华");
    b.dataType = QStringLiteral("个人数据");
    b.linkMan = QStringLiteral("李四");
    b.reject = QStringLiteral("是");
    CustomerRow c;
    c.company = QStringLiteral("上海 ACME");
    c.linkMan = QStringLiteral("王五");
    insertCustomers(db.connection(), {a, b, c});

    DataSet page(db.connection());
    CustomerPager pager(page);
    // Each call runs a new query on the same pager, replacing the previous one, and returns its
    // total.
    auto count = [&](QuickQueryInput in) {
        pager.run(CustomerQuery::build(QStringLiteral("Y"), in));
        return pager.total().recordCount;
    };
    QuickQueryInput in;
    in.companyName = QStringLiteral("北京");
    // Rows a and b contain the text; c does not.
    QCOMPARE(count(in), qint64(2));
    in.companyName = QStringLiteral("acme");
    // Matches "Acme" in a and "ACME" in c.
    QCOMPARE(count(in), qint64(2));
    in = {};
    in.linkMan = QStringLiteral("王");
    QCOMPARE(count(in), qint64(2));
    in.level = QStringLiteral("VIP");
    // Boxes combine with "and": of the two linkmen starting with the same character only a is VIP.
    QCOMPARE(count(in), qint64(1));
    in = {};
    in.reject = QStringLiteral("是");
    QCOMPARE(count(in), qint64(1));
    // After the count the page shows the single matching row.
    QCOMPARE(page.asString(QStringLiteral("Company_Name")), b.company);
    in = {};
    in.dataType = QStringLiteral("个人数据");
    QCOMPARE(count(in), qint64(1));
}

void TestCustomerQuery::failedFetchKeepsThePage_data() { addEngines(); }

// When a page cannot be fetched the current page number stays with the page the labels show.
void TestCustomerQuery::failedFetchKeepsThePage()
{
    QFETCH(Engine, engine);
    SKIP_WITHOUT_ENGINE(engine);
    TestDatabase db(engine);
    insertNumbered(db.connection(), 250);
    DataSet page(db.connection());
    CustomerPager pager(page);
    pager.run(CustomerQuery::build(QStringLiteral("Y"), {}));
    QVERIFY(pager.nextPage());
    QCOMPARE(pager.currentPage(), 2);

    // Renaming the table makes every later statement fail with DbError.
    db.connection().execute(QStringLiteral("alter table Customer rename to Customer_gone"));
    QVERIFY_THROWS_EXCEPTION(DbError, pager.nextPage());
    // The failed fetch must not advance the page number, so the labels and the number still agree.
    QCOMPARE(pager.currentPage(), 2);
    QCOMPARE(pager.currentPageLabel(), QStringLiteral("当前页：2"));
    // lastPage fails the same way and also leaves the page at 2.
    QVERIFY_THROWS_EXCEPTION(DbError, pager.lastPage());
    QCOMPARE(pager.currentPage(), 2);

    db.connection().execute(QStringLiteral("alter table Customer_gone rename to Customer"));
    // With the table back, paging resumes from the kept page 2 to page 3, the last 50 rows.
    QVERIFY(pager.nextPage());
    QCOMPARE(pager.currentPage(), 3);
    QCOMPARE(page.recordCount(), 50);
}

namespace {
// Counts calls instead of showing anything, so the test can check that each show has its hide.
struct CountingWait : WaitIndicator {
    int shown = 0;
    int hidden = 0;
    void showWait() override { ++shown; }
    void hideWait() override { ++hidden; }
};
} // namespace

// The wait window is up while the server counts and pages, and down again also when a fetch fails.
void TestCustomerQuery::waitWindowAroundEveryFetch()
{
    TestDatabase db(Engine::SQLite);
    insertNumbered(db.connection(), 150);
    CountingWait wait;
    // Installs the counter through setWaitIndicator so the pager reports to it.
    Installed<WaitIndicator> installed(setWaitIndicator, &wait);
    DataSet page(db.connection());
    CustomerPager pager(page);
    pager.run(CustomerQuery::build(QStringLiteral("Y"), {}));
    // One run counts and fetches a page, yet the window is shown only once for it.
    QCOMPARE(wait.shown, 1);
    QCOMPARE(wait.hidden, 1);
    QVERIFY(pager.nextPage());
    QCOMPARE(wait.shown, 2);
    // A move refused at the last page fetches nothing, so it shows no wait window.
    QVERIFY(!pager.nextPage());   // at the bound nothing is fetched
    QCOMPARE(wait.shown, 2);
    QuickQueryInput bad;
    bad.companyName = QStringLiteral("x");
    FilterTriple broken = CustomerQuery::build(QStringLiteral("Y"), bad);
    // An unknown column makes only the select statement fail; the paging filter stays valid.
    broken.querySql += QStringLiteral(" and NoSuchColumn = 1");
    QVERIFY_THROWS_EXCEPTION(DbError, pager.run(broken));
    QCOMPARE(wait.shown, 3);
    // Shown and hidden stay equal after the exception, so the window is hidden on failure too.
    QCOMPARE(wait.hidden, 3);
    // The renderings keep what was built; the page that was on show stays paged by the old numbers.
    QCOMPARE(pager.filter().querySql, broken.querySql);
}

QTEST_GUILESS_MAIN(TestCustomerQuery)
#include "tst_customer_query.moc"
