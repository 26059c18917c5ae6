/*
 * Tests the customer advanced query. AdvancedQuery::check validates the dialog's input, and
 * AdvancedQuery::build turns a scope and an AdvancedQueryInput into a FilterTriple: query SQL,
 * paging filter and description text. Table-driven cases compare the built strings exactly for
 * single conditions, every condition at once, each company match mode and refused bounds. The
 * engine-driven tests insert rows through the fixture and run the built triple through
 * CustomerPager on a DataSet. They then read back the sorted company names, so the SQL is checked
 * against real data once per engine row.
 */
#include "customer/advanced_query.h"
#include "customer/customer_pager.h"
#include "platform/data_set.h"
#include "tests/customer/customer_fixture.h"
#include "tests/support/test_database.h"

#include <QtTest>
#include <stdexcept>

namespace {

using Member = QString AdvancedQueryInput::*;

// The text controls of the dialog in the order of its condition table.
const QList<std::pair<const char*, Member>> kMembers{
    {"linkMan", &AdvancedQueryInput::linkMan},           {"dataType", &AdvancedQueryInput::dataType},
    {"area", &AdvancedQueryInput::area},                 {"level", &AdvancedQueryInput::level},
    {"source", &AdvancedQueryInput::source},             {"telAreaCode", &AdvancedQueryInput::telAreaCode},
    {"postCode", &AdvancedQueryInput::postCode},         {"tel", &AdvancedQueryInput::tel},
    {"fax", &AdvancedQueryInput::fax},                   {"http", &AdvancedQueryInput::http},
    {"email", &AdvancedQueryInput::email},               {"capitalFrom", &AdvancedQueryInput::capitalFrom},
    {"capitalTo", &AdvancedQueryInput::capitalTo},       {"registerFrom", &AdvancedQueryInput::registerFrom},
    {"registerTo", &AdvancedQueryInput::registerTo},     {"updateFrom", &AdvancedQueryInput::updateFrom},
    {"updateTo", &AdvancedQueryInput::updateTo},         {"createFrom", &AdvancedQueryInput::createFrom},
    {"createTo", &AdvancedQueryInput::createTo},         {"address", &AdvancedQueryInput::address},
    {"trade", &AdvancedQueryInput::trade},               {"position", &AdvancedQueryInput::position},
    {"trustee", &AdvancedQueryInput::trustee},           {"otherLinkMans", &AdvancedQueryInput::otherLinkMans},
    {"reject", &AdvancedQueryInput::reject},             {"carName", &AdvancedQueryInput::carName},
    {"companyName", &AdvancedQueryInput::companyName},
};

// Maps a control name from a data row to its member pointer by a linear scan of kMembers; an
// unknown name logs a warning and yields nullptr.
Member member(const QString& name)
{
    for (const auto& [n, m] : kMembers)
        if (name == QLatin1String(n))
            return m;
    qWarning("unknown member %s", qPrintable(name));
    return nullptr;
}

// The expected strings for scope Y all start with these three prefixes. The paging prefix is the
// query's scope test with its quotes doubled and a leading blank; the tests append the fragment
// each condition should add.
const QString kHeadY = QStringLiteral("select * from Customer where 1=1 and Self_Data='Y' ");
const QString kPagingY = QStringLiteral(" Self_Data=''Y'' ");
const QString kDescY = QStringLiteral("查询内部资料全部条件：");

// A customer with the columns the advanced query's range tests need.
struct Stamped {
    QString company;
    QString capital;   // SQL literal or NULL
    QString updated;   // date-time text
    // Rows default to scope Y so the queries below find them; setting N gives a row that no
    // scope-Y query may return.
    QString scope = QStringLiteral("Y");
    QString founded = QStringLiteral("NULL");   // SQL literal
};

// Runs one insert per row, with codes A1, A2 and onward from this function's own counter.
// Update_Date and Create_Date both take updated, so the update and create range tests read the
// same stamp. An empty capital becomes NULL, and founded is placed as written, so it must already
// be an SQL literal.
void insertStamped(Connection& c, const QList<Stamped>& rows)
{
    static int serial = 0;
    for (const Stamped& r : rows)
        c.execute(QStringLiteral("insert into Customer (Code, Self_Data, Data_Type, Company_Name, Register_Bankrol, "
                                 "Update_Date, Create_Date, Register_Date) values ('A%1','%2','企业数据','%3',%4,'%5','%5',%6)")
                      .arg(++serial)
                      .arg(r.scope, SqlText::escape(r.company), r.capital.isEmpty() ? QStringLiteral("NULL") : r.capital,
                           r.updated, r.founded));
}

// The company names a query finds, sorted, read through the paging call as the window does.
QStringList found(DataSet& page, CustomerPager& pager, const AdvancedQueryInput& in, qint64* total = nullptr)
{
    // The engine is taken from the connection, so the built date bounds take the form that engine
    // needs.
    pager.run(AdvancedQuery::build(QStringLiteral("Y"), in, page.connection().engine()));
    // The total is the pager's record count, read after run; callers compare it with the number of
    // names on the page.
    if (total)
        *total = pager.total().recordCount;
    QStringList names;
    for (int i = 0; i < page.recordCount(); ++i) {
        page.setRecNo(i);
        names << page.asString(QStringLiteral("Company_Name"));
    }
    // Sorting makes the comparison independent of the order the pager returns rows in.
    names.sort();
    return names;
}

// Sorts an expected list the same way found sorts its result, so the two compare regardless of the
// order they were written in.
QStringList sorted(QStringList names)
{
    names.sort();
    return names;
}

} // namespace

// Each slot ending in _data feeds rows to the slot of the same name; companyMatches, ranges and
// quotedValuesRun get one row per engine from addEngines.
class TestAdvancedQuery : public QObject {
    Q_OBJECT
private slots:
    void oneCondition_data();
    void oneCondition();
    void companyModes_data();
    void companyModes();
    void everyCondition();
    void upperDatesOnTheEmbeddedEngine();
    void scopeN();
    void refusedBounds_data();
    void refusedBounds();
    void wordLinks();
    void matchModeTexts();
    void companyMatches_data();
    void companyMatches();
    void ranges_data();
    void ranges();
    void quotedValuesRun_data();
    void quotedValuesRun();
};

// One row per control and value, holding the exact fragment each of the three outputs should add
// after the scope-Y prefixes.
void TestAdvancedQuery::oneCondition_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("paging");
    QTest::addColumn<QString>("description");
    struct Case {
        const char* control;
        QString value, sql, paging, desc;
    };
    // The fragments keep the builder's spacing exactly: two blanks after area= and
    // Customer_Level=, one or two blanks after each description semicolon, and no semicolon after
    // reject or carName. Capital values keep their blanks, so " 30 " yields ">=  30  ". A
    // capitalTo of only blanks adds nothing to any output, while a tel of one blank is searched as
    // text.
    const QList<Case> cases{
        {"linkMan", "张", "and main_linkman like '%张%' ", "and main_linkman like ''%张%'' ", "主要联系人包含->张;  "},
        {"dataType", "个人数据", "and Data_Type = '个人数据' ", "and Data_Type = ''个人数据'' ", "数据类型为->个人数据;  "},
        {"area", "华东", "and area=  '华东' ", "and area=  ''华东'' ", "行政区域为->华东;  "},
        {"level", "VIP", "and Customer_Level=  'VIP' ", "and Customer_Level=  ''VIP'' ", "客户等级为->VIP;  "},
        {"source", "展会", "and Data_Source = '展会' ", "and Data_Source = ''展会'' ", "客户来源为->展会; "},
        {"telAreaCode", "010", "and Tel_Area_Code like '%010%' ", "and Tel_Area_Code like ''%010%'' ", "区号包含->010; "},
        {"postCode", "1000", "and Post_Code like '%1000%' ", "and Post_Code like ''%1000%'' ", "邮编包含->1000; "},
        {"tel", "8888", "and Tel like '%8888%' ", "and Tel like ''%8888%'' ", "电话包含->8888; "},
        {"fax", "6666", "and Fax like '%6666%' ", "and Fax like ''%6666%'' ", "传真包含->6666; "},
        {"http", "www", "and Http like '%www%' ", "and Http like ''%www%'' ", "网址包含->www; "},
        {"email", "@qq", "and Email like '%@qq%' ", "and Email like ''%@qq%'' ", "邮箱包含->@qq; "},
        {"capitalFrom", "100", "and Register_Bankrol >= 100 ", "and Register_Bankrol >= 100 ", "注册资金大于等于-> 100; "},
        {"capitalTo", "-2.5", "and Register_Bankrol <= -2.5 ", "and Register_Bankrol <= -2.5 ", "注册资金小于等于->-2.5; "},
        {"capitalFrom", " 30 ", "and Register_Bankrol >=  30  ", "and Register_Bankrol >=  30  ", "注册资金大于等于->  30 ; "},
        {"capitalTo", "   ", "", "", ""},
        {"registerFrom", "2020-01-02", "and Register_Date >= '2020-01-02' ", "and Register_Date >= ''2020-01-02'' ",
         "成立时间大于等于->2020-01-02; "},
        {"registerTo", "2020-01-02", "and Register_Date <= '2020-01-02' ", "and Register_Date <= ''2020-01-02'' ",
         "成立时间小于等于->2020-01-02; "},
        {"updateFrom", "2021-03-04", "and Update_Date >= '2021-03-04' ", "and Update_Date >= ''2021-03-04'' ",
         "修改时间大于等于->2021-03-04; "},
        {"updateTo", "2021-03-04", "and Update_Date <= '2021-03-04' ", "and Update_Date <= ''2021-03-04'' ",
         "修改时间小于等于->2021-03-04; "},
        {"createFrom", "2022-05-06", "and Create_Date >= '2022-05-06' ", "and Create_Date >= ''2022-05-06'' ",
         "录入时间大于等于->2022-05-06; "},
        {"createTo", "2022-05-06", "and Create_Date <= '2022-05-06' ", "and Create_Date <= ''2022-05-06'' ",
         "录入时间小于等于->2022-05-06; "},
        {"address", "长安街", "and Address like '%长安街%' ", "and Address like ''%长安街%'' ", "联系地址包含->长安街; "},
        {"trade", "软件", "and Trade like '%软件%' ", "and Trade like ''%软件%'' ", "经营范围包含->软件; "},
        {"position", "经理", "and Position_Name like '%经理%' ", "and Position_Name like ''%经理%'' ", "职位包含->经理; "},
        {"trustee", "王", "and Trustee like '%王%' ", "and Trustee like ''%王%'' ", "托管人包含->王; "},
        {"otherLinkMans", "李", "and Other_LinkMans like '%李%' ", "and Other_LinkMans like ''%李%'' ",
         "其他联系人关键字包含->李; "},
        {"reject", "是", "and RejectData = '是' ", "and RejectData = ''是'' ", "退信数据为->是 "},
        {"carName", "奥迪", "and Car_Name like '%奥迪%' ", "and Car_Name like ''%奥迪%'' ", "车辆品牌->奥迪 "},
        // Blanks are text for every box but the company name and the capital bounds.
        {"tel", " ", "and Tel like '% %' ", "and Tel like ''% %'' ", "电话包含-> ; "},
        {"companyName", "  ", "", "", ""},
        {"companyName", " 华为 ", "and Company_Name like '% 华为 %' ", "and Company_Name like ''% 华为 %'' ",
         "公司名称包含-> 华为 ;  "},
    };
    // Row names combine control and value, so repeated controls such as capitalFrom stay distinct.
    for (const Case& c : cases)
        QTest::addRow("%s=\"%s\"", c.control, qPrintable(c.value))
            << QString::fromLatin1(c.control) << c.value << c.sql << c.paging << c.desc;
}

// Sets only the named member, so every other condition is empty and the outputs hold this one
// fragment.
void TestAdvancedQuery::oneCondition()
{
    QFETCH(QString, control);
    QFETCH(QString, value);
    QFETCH(QString, sql);
    QFETCH(QString, paging);
    QFETCH(QString, description);
    AdvancedQueryInput in;
    in.*member(control) = value;
    // The value must pass check first, since build refuses input that check rejects.
    QVERIFY(AdvancedQuery::check(in).isEmpty());
    // PostgreSQL is used so date bounds appear as typed; the embedded engine adds a midnight to
    // upper bounds, tested separately below.
    const FilterTriple t = AdvancedQuery::build(QStringLiteral("Y"), in, Engine::PostgreSQL);
    QCOMPARE(t.querySql, kHeadY + sql);
    QCOMPARE(t.pagingFilter, kPagingY + paging);
    QCOMPARE(t.queryDescription, kDescY + description);
}

// The company box and the word list interact per mode. Contains ignores the words. Exclude ignores
// the box text ("x" still works) but needs the box non-blank, and it drops empty and blank words
// while keeping a word's own blanks. In the exclude SQL each fragment starts with a blank and two
// blanks separate them, while the paging form uses single blanks and no leading one.
void TestAdvancedQuery::companyModes_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("company");
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("paging");
    QTest::addColumn<QString>("description");
    QTest::newRow("contains") << "包含" << "ABC" << QStringList{"广告"} << "and Company_Name like '%ABC%' "
                              << "and Company_Name like ''%ABC%'' " << "公司名称包含->ABC;  ";
    QTest::newRow("left") << "左包含" << "ABC" << QStringList() << "and Company_Name like 'ABC%' "
                          << "and Company_Name like ''ABC%'' " << "公司名称左包含->ABC;  ";
    QTest::newRow("right") << "右包含" << "ABC" << QStringList() << "and Company_Name like '%ABC' "
                           << "and Company_Name like ''%ABC'' " << "公司名称右包含->ABC;  ";
    QTest::newRow("exclude two words, blank lines add nothing")
        << "不包含" << "广告 律师" << QStringList{"广告", "", "   ", "律师"}
        << " and Company_Name not like '%广告%'  and Company_Name not like '%律师%' "
        << "and Company_Name not like ''%广告%'' and Company_Name not like ''%律师%'' "
        << "公司名称不包含->广告;  公司名称不包含->律师;  ";
    QTest::newRow("exclude keeps a word as typed") << "不包含" << "x" << QStringList{" 广告 "}
                                                   << " and Company_Name not like '% 广告 %' "
                                                   << "and Company_Name not like ''% 广告 %'' " << "公司名称不包含-> 广告 ;  ";
    QTest::newRow("exclude with an empty box ignores the words")
        << "不包含" << "" << QStringList{"广告"} << "" << "" << "";
    QTest::newRow("exclude with a box of blanks ignores the words")
        << "不包含" << "   " << QStringList{"广告"} << "" << "" << "";
    QTest::newRow("exclude without words adds nothing") << "不包含" << "广告" << QStringList{"", " "} << "" << "" << "";
    QTest::newRow("left with a box of blanks adds nothing") << "左包含" << "  " << QStringList() << "" << "" << "";
}

// matchModeFrom turns the mode text into the enum stored in in.match; the QVERIFY fails the row if
// the text is unknown.
void TestAdvancedQuery::companyModes()
{
    QFETCH(QString, mode);
    QFETCH(QString, company);
    QFETCH(QStringList, words);
    QFETCH(QString, sql);
    QFETCH(QString, paging);
    QFETCH(QString, description);
    AdvancedQueryInput in;
    QVERIFY(AdvancedQuery::matchModeFrom(mode, &in.match));
    in.companyName = company;
    in.excludeWords = words;
    const FilterTriple t = AdvancedQuery::build(QStringLiteral("Y"), in, Engine::PostgreSQL);
    QCOMPARE(t.querySql, kHeadY + sql);
    QCOMPARE(t.pagingFilter, kPagingY + paging);
    QCOMPARE(t.queryDescription, kDescY + description);
}

// Every condition at once comes out in the order of the table, each fragment after the previous one.
void TestAdvancedQuery::everyCondition()
{
    // The company name is set first so the loop below leaves it alone.
    AdvancedQueryInput in;
    in.companyName = QStringLiteral("c");
    // Each still-empty member gets its own control name as its value, so each fragment shows which
    // member produced it.
    for (const auto& [n, m] : kMembers)
        if (in.*m == QString())
            in.*m = QLatin1String(n);
    // The capital and date members are then overwritten with values that check accepts.
    in.capitalFrom = QStringLiteral("1");
    in.capitalTo = QStringLiteral("2");
    for (Member m : {&AdvancedQueryInput::registerFrom, &AdvancedQueryInput::registerTo, &AdvancedQueryInput::updateFrom,
                     &AdvancedQueryInput::updateTo, &AdvancedQueryInput::createFrom, &AdvancedQueryInput::createTo})
        in.*m = QStringLiteral("2026-01-01");
    const FilterTriple t = AdvancedQuery::build(QStringLiteral("Y"), in, Engine::PostgreSQL);
    // The company name fragment comes first even though it is last in kMembers; the rest follow
    // the table's order.
    QCOMPARE(t.querySql,
             kHeadY
                 + QStringLiteral(
                     "and Company_Name like '%c%' and main_linkman like '%linkMan%' and Data_Type = 'dataType' and area=  'area' "
                     "and Customer_Level=  'level' and Data_Source = 'source' and Tel_Area_Code like '%telAreaCode%' "
                     "and Post_Code like '%postCode%' and Tel like '%tel%' and Fax like '%fax%' and Http like '%http%' "
                     "and Email like '%email%' and Register_Bankrol >= 1 and Register_Bankrol <= 2 "
                     "and Register_Date >= '2026-01-01' and Register_Date <= '2026-01-01' and Update_Date >= '2026-01-01' "
                     "and Update_Date <= '2026-01-01' and Create_Date >= '2026-01-01' and Create_Date <= '2026-01-01' "
                     "and Address like '%address%' and Trade like '%trade%' and Position_Name like '%position%' "
                     "and Trustee like '%trustee%' and Other_LinkMans like '%otherLinkMans%' and RejectData = 'reject' "
                     "and Car_Name like '%carName%' "));
    QCOMPARE(t.queryDescription,
             kDescY
                 + QStringLiteral("公司名称包含->c;  主要联系人包含->linkMan;  数据类型为->dataType;  行政区域为->area;  "
                                  "客户等级为->level;  客户来源为->source; 区号包含->telAreaCode; 邮编包含->postCode; "
                                  "电话包含->tel; 传真包含->fax; 网址包含->http; 邮箱包含->email; 注册资金大于等于-> 1; "
                                  "注册资金小于等于->2; 成立时间大于等于->2026-01-01; 成立时间小于等于->2026-01-01; "
                                  "修改时间大于等于->2026-01-01; 修改时间小于等于->2026-01-01; 录入时间大于等于->2026-01-01; "
                                  "录入时间小于等于->2026-01-01; 联系地址包含->address; 经营范围包含->trade; 职位包含->position; "
                                  "托管人包含->trustee; 其他联系人关键字包含->otherLinkMans; 退信数据为->reject 车辆品牌->carName "));
    // The paging condition is the query's condition with its quotes doubled and one blank in front.
    const QString where = t.querySql.mid(QStringLiteral("select * from Customer where 1=1 and ").size());
    // For example, "Self_Data='Y' and ..." after the stripped head becomes " Self_Data=''Y'' and
    // ..." with quotes doubled and a leading blank.
    QCOMPARE(t.pagingFilter, QLatin1Char(' ') + QString(where).replace(QLatin1Char('\''), QStringLiteral("''")));
}

// The embedded engine compares date-times as text: the upper bounds carry their midnight there.
void TestAdvancedQuery::upperDatesOnTheEmbeddedEngine()
{
    AdvancedQueryInput in;
    in.registerFrom = QStringLiteral("2020-01-02");
    in.registerTo = QStringLiteral("2020-01-03");
    in.updateTo = QStringLiteral("2021-03-04");
    in.createTo = QStringLiteral("2022-05-06");
    // On SQLite the lower bound stays a bare date, but each upper bound gains " 00:00:00" in the
    // SQL and paging filter; the description keeps the date as typed.
    const FilterTriple t = AdvancedQuery::build(QStringLiteral("Y"), in, Engine::SQLite);
    QCOMPARE(t.querySql, kHeadY + QStringLiteral("and Register_Date >= '2020-01-02' and Register_Date <= '2020-01-03 00:00:00' "
                                                 "and Update_Date <= '2021-03-04 00:00:00' "
                                                 "and Create_Date <= '2022-05-06 00:00:00' "));
    QCOMPARE(t.pagingFilter, kPagingY + QStringLiteral("and Register_Date >= ''2020-01-02'' and Register_Date <= ''2020-01-03 00:00:00'' "
                                                       "and Update_Date <= ''2021-03-04 00:00:00'' "
                                                       "and Create_Date <= ''2022-05-06 00:00:00'' "));
    QCOMPARE(t.queryDescription, kDescY + QStringLiteral("成立时间大于等于->2020-01-02; 成立时间小于等于->2020-01-03; "
                                                         "修改时间小于等于->2021-03-04; 录入时间小于等于->2022-05-06; "));
}

void TestAdvancedQuery::scopeN()
{
    // An empty input with scope N leaves only the scope test, and the description gets a different
    // heading.
    const FilterTriple t = AdvancedQuery::build(QStringLiteral("N"), {}, Engine::SQLite);
    QCOMPARE(t.querySql, QStringLiteral("select * from Customer where 1=1 and Self_Data='N' "));
    QCOMPARE(t.pagingFilter, QStringLiteral(" Self_Data=''N'' "));
    QCOMPARE(t.queryDescription, QStringLiteral("查询托管资料全部条件："));
}

void TestAdvancedQuery::refusedBounds_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("value");
    // An empty refused column means the value is accepted.
    QTest::addColumn<QString>("refused");   // the control named by the refusal, or empty
    struct Case {
        const char* control;
        const char* value;
        const char* refused;
    };
    // Numbers may carry a sign, a fraction with digits on both sides, and surrounding blanks or
    // tabs. Exponents, thousands separators, a bare leading or trailing point, full-width digits
    // and words are refused. Dates need four-digit years and two-digit months and days on a real
    // day: 2026-02-30 is refused, 2024-02-29 accepted. An upper bound's refusal names a control
    // ending in _To.
    const QList<Case> cases{
        {"capitalFrom", "1 or 1=1", "Register_Bankrol"},
        {"capitalTo", "0) or (1=1", "Register_Bankrol_To"},
        {"capitalFrom", "100;delete from Customer", "Register_Bankrol"},
        {"capitalFrom", "1e5", "Register_Bankrol"},
        {"capitalFrom", "1,000", "Register_Bankrol"},
        {"capitalFrom", ".5", "Register_Bankrol"},
        {"capitalFrom", "5.", "Register_Bankrol"},
        {"capitalFrom", "--1", "Register_Bankrol"},
        {"capitalFrom", "１２", "Register_Bankrol"},   // full-width digits
        {"capitalFrom", "壹佰", "Register_Bankrol"},
        {"capitalFrom", "+12.50", ""},
        {"capitalTo", "\t7\t", ""},
        {"registerFrom", "2026-13-01", "Register_Date"},
        {"registerTo", "2026-02-30", "Register_Date_To"},
        {"updateFrom", "2026-1-5", "Update_Date"},
        {"updateTo", "2026-01-05' or '1'='1", "Update_Date_To"},
        {"createFrom", "yesterday", "Create_Date"},
        {"createTo", "2024-02-29", ""},
    };
    // Values go through fromUtf8 because some hold full-width digits or Chinese text.
    for (const Case& c : cases)
        QTest::addRow("%s=%s", c.control, c.value) << QString::fromLatin1(c.control) << QString::fromUtf8(c.value)
                                                   << QString::fromLatin1(c.refused);
}

// A bound that is not a number, or a date that does not exist, is refused before any statement is
// built; the refusal names the box.
void TestAdvancedQuery::refusedBounds()
{
    QFETCH(QString, control);
    QFETCH(QString, value);
    QFETCH(QString, refused);
    AdvancedQueryInput in;
    in.*member(control) = value;
    const QList<AdvancedQuery::Refusal> r = AdvancedQuery::check(in);
    // An accepted value appears verbatim in the SQL, tabs included for "\t7\t".
    if (refused.isEmpty()) {
        QVERIFY(r.isEmpty());
        QVERIFY(AdvancedQuery::build(QStringLiteral("Y"), in, Engine::PostgreSQL).querySql.contains(value));
        return;
    }
    // Exactly one refusal, since only one member is set.
    QCOMPARE(r.size(), 1);
    QCOMPARE(r[0].control, refused);
    // The refusal text must contain the capital label for capital bounds and the date label for
    // every date box.
    QVERIFY2(r[0].text.contains(refused.startsWith(QLatin1String("Register_Bankrol")) ? QStringLiteral("注册资金")
                                                                                      : QStringLiteral("日期")),
             qPrintable(r[0].text));
    // build throws std::invalid_argument on the same input, so check and build agree.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, AdvancedQuery::build(QStringLiteral("Y"), in, Engine::PostgreSQL));
}

void TestAdvancedQuery::wordLinks()
{
    // An empty list gives a null string.
    QCOMPARE(AdvancedQuery::joinedWords({}), QString());
    // A single word comes back with one leading blank, while two words below join with one blank
    // and no leading blank.
    QCOMPARE(AdvancedQuery::joinedWords({QStringLiteral("广告")}), QStringLiteral(" 广告"));
    // Empty and blank entries are dropped before joining.
    QCOMPARE(AdvancedQuery::joinedWords({QStringLiteral("广告"), QString(), QStringLiteral("  "), QStringLiteral("律师")}),
             QStringLiteral("广告 律师"));
    QCOMPARE(AdvancedQuery::exampleWords(), (QStringList{QStringLiteral("广告"), QStringLiteral("策划"), QStringLiteral("律师")}));
}

void TestAdvancedQuery::matchModeTexts()
{
    QCOMPARE(AdvancedQuery::matchModeTexts(),
             (QStringList{QStringLiteral("包含"), QStringLiteral("左包含"), QStringLiteral("右包含"), QStringLiteral("不包含")}));
    // m starts at Contains so the lookup below must change it.
    CompanyMatch m = CompanyMatch::Contains;
    QVERIFY(AdvancedQuery::matchModeFrom(QStringLiteral("右包含"), &m));
    QCOMPARE(m, CompanyMatch::Right);
    QCOMPARE(AdvancedQuery::matchModeText(m), QStringLiteral("右包含"));
    // A failed lookup returns false and leaves m unchanged, still Right.
    QVERIFY(!AdvancedQuery::matchModeFrom(QStringLiteral("等于"), &m));
    QCOMPARE(m, CompanyMatch::Right);
}

void TestAdvancedQuery::companyMatches_data() { addEngines(); }

// The match modes select the rows they name, on the server and through the paging call alike.
void TestAdvancedQuery::companyMatches()
{
    QFETCH(Engine, engine);
    SKIP_WITHOUT_ENGINE(engine);
    TestDatabase db(engine);
    QList<CustomerRow> rows;
    // The names place ABC at the start, end and middle, in lower case, and not at all, to separate
    // the modes.
    for (const char* name : {"ABC科技", "科技ABC", "大ABC小", "abc广告", "律师事务所", "XYZ"}) {
        CustomerRow r;
        r.company = QString::fromUtf8(name);
        rows << r;
    }
    // A scope-N row starting with ABC must never appear, since every query here is built for scope
    // Y.
    CustomerRow other;
    other.company = QStringLiteral("ABC别处");
    other.scope = QStringLiteral("N");
    rows << other;
    insertCustomers(db.connection(), rows);
    DataSet page(db.connection());
    CustomerPager pager(page);

    AdvancedQueryInput in;
    in.companyName = QStringLiteral("ABC");
    in.match = CompanyMatch::Left;
    // The expected lists take the match as case-insensitive: Left on ABC also finds abc广告.
    QCOMPARE(found(page, pager, in), sorted({"ABC科技", "abc广告"}));
    in.match = CompanyMatch::Right;
    QCOMPARE(found(page, pager, in), sorted({"科技ABC"}));
    in.match = CompanyMatch::Contains;
    QCOMPARE(found(page, pager, in), sorted({"ABC科技", "abc广告", "大ABC小", "科技ABC"}));
    in.match = CompanyMatch::Exclude;
    // The box gets the joined words so it is non-blank, as exclude requires; the word list keeps
    // an empty entry, which must be skipped.
    in.companyName = AdvancedQuery::joinedWords({QStringLiteral("广告"), QString(), QStringLiteral("律师")});
    in.excludeWords = {QStringLiteral("广告"), QString(), QStringLiteral("律师")};
    qint64 total = 0;
    // Exclude drops abc广告 and 律师事务所, and the N row stays out by scope, leaving four.
    QCOMPARE(found(page, pager, in, &total), sorted({"ABC科技", "XYZ", "大ABC小", "科技ABC"}));
    // The pager's count must agree with the rows on the page.
    QCOMPARE(total, qint64(4));
}

void TestAdvancedQuery::ranges_data() { addEngines(); }

// Bounds are inclusive; a "to" date is the start of that day, so later stamps of the day fall out.
void TestAdvancedQuery::ranges()
{
    QFETCH(Engine, engine);
    SKIP_WITHOUT_ENGINE(engine);
    TestDatabase db(engine);
    // c99 and c201 sit just outside the capital range 100 to 200 and the update range. cnull has a
    // NULL capital, so no capital range finds it. n150 matches every range but is scope N and must
    // never appear.
    insertStamped(db.connection(), {
                                       {QStringLiteral("c99"), QStringLiteral("99.5"), QStringLiteral("2026-03-03 23:59:59")},
                                       {QStringLiteral("c100"), QStringLiteral("100"), QStringLiteral("2026-03-04 00:00:00")},
                                       {QStringLiteral("c150"), QStringLiteral("150"), QStringLiteral("2026-03-04 08:30:00")},
                                       {QStringLiteral("c200"), QStringLiteral("200"), QStringLiteral("2026-03-05 00:00:00")},
                                       {QStringLiteral("c201"), QStringLiteral("200.01"), QStringLiteral("2026-03-05 10:00:00")},
                                       {QStringLiteral("cnull"), QString(), QStringLiteral("2026-03-06 10:00:00")},
                                       {QStringLiteral("n150"), QStringLiteral("150"), QStringLiteral("2026-03-04 08:30:00"),
                                        QStringLiteral("N")},
                                   });
    DataSet page(db.connection());
    CustomerPager pager(page);
    AdvancedQueryInput in;
    in.capitalFrom = QStringLiteral("100");
    in.capitalTo = QStringLiteral("200");
    // Both bounds are inclusive: 100 and 200 are in, 99.5 and 200.01 out.
    QCOMPARE(found(page, pager, in), sorted({"c100", "c150", "c200"}));
    in.capitalTo.clear();
    // Without an upper bound c201 joins; cnull stays out because NULL compares false.
    QCOMPARE(found(page, pager, in), sorted({"c100", "c150", "c200", "c201"}));
    // Blanks and a plus sign are accepted, so -1 to 99.5 finds only c99.
    in.capitalFrom = QStringLiteral(" -1 ");
    in.capitalTo = QStringLiteral("+99.5");
    QCOMPARE(found(page, pager, in), sorted({"c99"}));

    in = {};
    in.updateFrom = QStringLiteral("2026-03-04");
    in.updateTo = QStringLiteral("2026-03-05");
    // The upper bound is 2026-03-05 at midnight: c200 at exactly 00:00:00 is in, c201 at 10:00 is
    // out, and c99 on 03-03 is before the lower bound.
    QCOMPARE(found(page, pager, in), sorted({"c100", "c150", "c200"}));
    in.createFrom = QStringLiteral("2026-03-05");
    // Create stamps equal update stamps, so a create lower bound of 03-05 with the update upper
    // bound of 03-05 leaves only c200.
    QCOMPARE(found(page, pager, in), sorted({"c200"}));

    // A founding date is a day: one day as both bounds finds it, whether it was written with its
    // midnight (as the detail page writes it) or as the bare date.
    db.connection().execute(QStringLiteral("update Customer set Register_Date='2020-01-02 00:00:00' where Company_Name='c99'"));
    db.connection().execute(QStringLiteral("update Customer set Register_Date='2020-01-02' where Company_Name='c100'"));
    db.connection().execute(QStringLiteral("update Customer set Register_Date='2020-01-02 09:00:00' where Company_Name='c150'"));
    db.connection().execute(QStringLiteral("update Customer set Register_Date='2020-01-01 23:59:59' where Company_Name='c200'"));
    in = {};
    in.registerFrom = QStringLiteral("2020-01-02");
    in.registerTo = QStringLiteral("2020-01-02");
    // From and to the same day find c99 at midnight and c100 as a bare date; c150 at 09:00 falls
    // after the upper bound, and c200 is the day before.
    QCOMPARE(found(page, pager, in), sorted({"c99", "c100"}));
    in.registerFrom.clear();
    // Without a lower bound c200 on the previous day joins; c150 stays out, and rows whose founded
    // stayed NULL never match.
    QCOMPARE(found(page, pager, in), sorted({"c99", "c100", "c200"}));
}

void TestAdvancedQuery::quotedValuesRun_data() { addEngines(); }

// Quotes in any value keep the statements' meaning, through the count and the paging call.
void TestAdvancedQuery::quotedValuesRun()
{
    QFETCH(Engine, engine);
    SKIP_WITHOUT_ENGINE(engine);
    TestDatabase db(engine);
    CustomerRow a;
    // Row a carries apostrophes in both searched columns; row b has the same letters without them.
    a.company = QStringLiteral("O'Brien's 贸易");
    a.linkMan = QStringLiteral("D'Arcy");
    CustomerRow b;
    b.company = QStringLiteral("OBriens 贸易");
    b.linkMan = QStringLiteral("Darcy");
    insertCustomers(db.connection(), {a, b});
    DataSet page(db.connection());
    CustomerPager pager(page);

    AdvancedQueryInput in;
    in.companyName = QStringLiteral("O'Brien's");
    in.match = CompanyMatch::Left;
    in.linkMan = QStringLiteral("'Arc");
    // Left on O'Brien's plus a link man containing 'Arc finds only a, so the quotes reached the
    // engine as data.
    QCOMPARE(found(page, pager, in), (QStringList{a.company}));

    in = {};
    in.match = CompanyMatch::Exclude;
    in.companyName = QStringLiteral("x");
    // The exclude word 's drops only a.
    in.excludeWords = {QStringLiteral("'s")};
    QCOMPARE(found(page, pager, in), (QStringList{b.company}));

    in = {};
    // Values built to change the statement's meaning must match no row literally: the area text is
    // compared as text, and the reject value is two quote characters.
    in.area = QStringLiteral("' or 1=1 --");
    in.reject = QStringLiteral("''");
    qint64 total = -1;
    // The count and the page must both be empty, with total moved from -1 to 0.
    QCOMPARE(found(page, pager, in, &total), QStringList());
    QCOMPARE(total, qint64(0));
    // The page still has its columns with no rows, so the statement ran instead of failing.
    QVERIFY(page.hasField(QStringLiteral("Company_Name")));
}

// Runs the tests without creating a GUI application.
QTEST_GUILESS_MAIN(TestAdvancedQuery)
#include "tst_advanced_query.moc"
