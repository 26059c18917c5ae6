/*
 * Checks the error-data rules at the statement and database level, with no windows: the exact text
 * the adjust-log filter builds, which rows it selects on SQLite and PostgreSQL, the dates and flag
 * set when adding and editing, the workbook export and import round trip, and returned-mail
 * marking from a list file and from scanned codes. Each data-driven test builds a fresh
 * TestDatabase, seeds Adjust_log through insertAdjustRows or Customer through insertCustomers,
 * runs the code under test and reads the result back with columnOf or a DataSet. initTestCase must
 * run first, because it writes the workbook fixtures that later tests open by path.
 */
#include "errordata/adjust_log_exchange.h"
#include "errordata/adjust_log_rules.h"
#include "errordata/returned_mail.h"
#include "office/workbook_reader.h"
#include "office/workbook_writer.h"
#include "platform/data_set.h"
#include "platform/db_error.h"
#include "tests/customer/customer_fixture.h"
#include "tests/errordata/errordata_fixture.h"
#include "tests/support/hostile_text.h"
#include "tests/support/test_database.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Five log rows: flags 1, 0 and NULL, a name with a percent sign and one with a quote.
const QStringList LogRows = {
    QStringLiteral("甲公司|I1|企业数据|电话错|1"),
    QStringLiteral("乙公司|I2|个人数据|地址错|0"),
    QStringLiteral("丙公司|O3|企业数据|邮编错|"),
    QStringLiteral("五折50%公司|O4|企业数据|名称错|0"),
    QStringLiteral("O'Neil|I5|个人数据|拼写错|1"),
};

// Appends "order by id" and keeps column 1, which these tests compare against Adjust_log's
// Customer_Name, so sql must be a bare select, such as filterSql's output, with no ordering of its
// own.
QStringList namesOf(Connection& c, const QString& sql) { return columnOf(c, sql + QStringLiteral(" order by id"), 1); }

// Lists customers whose RejectData is '是' as Company_Name/Self_Data, sorted by both, so
// comparisons do not depend on insertion order; a company marked for both Self_Data values gives
// two entries, such as "甲公司/N" and "甲公司/Y".
QStringList rejected(Connection& c)
{
    return columnOf(c, QStringLiteral("select Company_Name || '/' || Self_Data from Customer where RejectData='是' order by Company_Name, Self_Data"));
}

} // namespace

// Lets QTest keep a HostileText::Server in a data column and hand it back through QFETCH.
Q_DECLARE_METATYPE(HostileText::Server)

class TestErrorData : public QObject {
    Q_OBJECT
private slots:
    // Typed text reaches the filter and the returned-mail statements only as the text it is.
    void hostileText_data()
    {
        // One row per server and per hostile input, named "server: input", so every input is tried
        // on every server entry.
        QTest::addColumn<HostileText::Server>("server");
        QTest::addColumn<QString>("typed");
        for (const auto& [serverName, server] : HostileText::servers())
            for (const auto& [inputName, typed] : HostileText::inputs())
                QTest::addRow("%s: %s", serverName, inputName) << server << typed;
    }
    void hostileText()
    {
        QFETCH(HostileText::Server, server);
        QFETCH(QString, typed);
        SKIP_WITHOUT_ENGINE(server.engine);
        TestDatabase db(server.engine);
        const QStringList names = HostileText::storedNames();
        QStringList logRows;
        QList<CustomerRow> customers;
        for (const QString& name : names) {
            // Codes come from the list's size before the append, so the first name gets E0 and the
            // second E1; every row has type 企业数据 and flag 0.
            logRows << name + QStringLiteral("|E%1|企业数据|旧|0").arg(logRows.size());
            CustomerRow r;
            r.company = name;
            customers << r;
        }
        insertAdjustRows(db.connection(), logRows);
        insertCustomers(db.connection(), customers);
        // Connects the way the server entry says; failures are reported through QTest, so the
        // check below returns before the pointer is used.
        std::unique_ptr<Connection> conn = HostileText::connect(db, server);
        if (QTest::currentTestFailed())
            return;
        Connection& c = *conn;

        AdjustLogRules::Filter byName;
        byName.customerName = typed;
        // The name filter wraps the typed text in % for like, so the row count must equal
        // countMatching of "%typed%": its own % and _ still act as patterns, while a quote must
        // not end the literal.
        QCOMPARE(qint64(columnOf(c, AdjustLogRules::filterSql(byName)).size()), HostileText::countMatching("%" + typed + "%"));
        AdjustLogRules::Filter byType;
        byType.dataType = typed;
        // The type filter compares with equality, and the test expects no seeded row to match the
        // typed text.
        QVERIFY(columnOf(c, AdjustLogRules::filterSql(byType)).isEmpty());

        // listUpdateSql marks by exact company name, so one customer changes when the typed text
        // is a stored name and none otherwise.
        const int named = names.contains(typed) ? 1 : 0;
        QCOMPARE(c.execute(ReturnedMail::listUpdateSql(typed)), named);
        QCOMPARE(c.countRows("select * from Customer where RejectData = '是'"), qint64(named));
        // Looking the typed text up as a code finds nothing, and the code update then touches no
        // row.
        QVERIFY(!ReturnedMail(c).lookup(typed));
        QCOMPARE(c.execute(ReturnedMail::codeUpdateSql(typed)), 0);
        // No statement above added or deleted a customer.
        QCOMPARE(c.countRows("select * from Customer"), qint64(names.size()));
    }

    void initTestCase();
    void filterStatement_data();
    void filterStatement();
    void filterRows_data();
    void filterRows();
    // Data functions that only need an engine column call addEngines, giving one row per engine.
    void addAndEditSetDates_data() { addEngines(); }
    void addAndEditSetDates();
    void importSheet_data() { addEngines(); }
    void importSheet();
    void exportAfterFilterReadsBack_data() { addEngines(); }
    void exportAfterFilterReadsBack();
    void returnedList_data();
    void returnedList();
    void returnedListStopsAtFailingRow();
    void scanCodes_data() { addEngines(); }
    void scanCodes();

private:
    // Holds the workbooks written in initTestCase for the whole run; file() builds paths inside
    // it, e.g. file("errors.xlsx").
    QTemporaryDir m_dir;
    QString file(const QString& name) const { return m_dir.filePath(name); }
};

void TestErrorData::initTestCase()
{
    // Every later test reads files from this folder, so a failure here stops the case early:
    // make_lists.py writes the .xlsx fixtures, and the conversion puts lo/returned.xls beside them
    // for returnedList.
    QVERIFY(m_dir.isValid());
    QVERIFY2(makeLists(m_dir.path()), "the fixtures need Debian's python3 with python3-openpyxl");
    QVERIFY2(convertWithLibreOffice(m_dir.path(), QStringLiteral("returned.xlsx"), QStringLiteral("xls:MS Excel 97")),
             "LibreOffice (libreoffice-calc-nogui) converts the fixtures");
}

void TestErrorData::filterStatement_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("dataType");
    QTest::addColumn<QString>("flag");
    QTest::addColumn<QString>("sql");
    // The expected strings copy filterSql's spacing exactly, doubled spaces included, so any
    // change in whitespace fails these rows even when the SQL means the same.
    const QString base = QStringLiteral("select * from Adjust_log where 1=1  ");
    QTest::newRow("every box empty") << "" << "" << "" << base;
    QTest::newRow("name") << "甲公司" << "" << "" << base + "and customer_name like '%甲公司%'  ";
    QTest::newRow("name with a quote") << "O'Neil" << "" << "" << base + "and customer_name like '%O''Neil%'  ";
    // % and _ are not escaped and stay patterns; only quotes are doubled, as the row before shows.
    QTest::newRow("name with patterns kept") << "50%_" << "" << "" << base + "and customer_name like '%50%_%'  ";
    QTest::newRow("data type") << "" << "企业数据" << "" << base + " and data_type ='企业数据' ";
    QTest::newRow("typed data type with a quote") << "" << "个'人" << "" << base + " and data_type ='个''人' ";
    // Only the texts 已更正 and 末更正 add a flag clause, testing 1 and 0; any other text, such as 未更正,
    // leaves the statement as base.
    QTest::newRow("corrected") << "" << "" << "已更正" << base + " and  Adjust_Flag =1 ";
    QTest::newRow("not corrected") << "" << "" << "末更正" << base + " and Adjust_Flag =0 ";
    QTest::newRow("other flag text adds nothing") << "" << "" << "未更正" << base;
    // With all three set, the clauses follow in name, type, flag order, each keeping its own
    // surrounding spaces.
    QTest::newRow("all three") << "公司" << "个人数据" << "末更正"
                               << base + "and customer_name like '%公司%'   and data_type ='个人数据'  and Adjust_Flag =0 ";
}

void TestErrorData::filterStatement()
{
    QFETCH(QString, name);
    QFETCH(QString, dataType);
    QFETCH(QString, flag);
    QFETCH(QString, sql);
    // The braces fill Filter in the order name, dataType, flag.
    QCOMPARE(AdjustLogRules::filterSql({name, dataType, flag}), sql);
}

void TestErrorData::filterRows_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("dataType");
    QTest::addColumn<QString>("flag");
    QTest::addColumn<QStringList>("expected");
    // All five names in id order, which is the order insertAdjustRows wrote LogRows.
    const QStringList all{"甲公司", "乙公司", "丙公司", "五折50%公司", "O'Neil"};
    for (Engine engine : {Engine::SQLite, Engine::PostgreSQL}) {
        const char* e = engine == Engine::SQLite ? "sqlite: " : "postgresql: ";
        // Returns a pointer to the new test row after its engine column, so each line below can
        // keep streaming; the engine prefix keeps row names unique. The rows check that % and _
        // act as patterns, that case is ignored for O'Neil, and that 末更正 leaves out 丙公司's NULL
        // flag.
        auto row = [&](const char* name) { return &(QTest::newRow(qPrintable(QString::fromLatin1(e) + QString::fromUtf8(name))) << engine); };
        *row("all") << "" << "" << "" << all;
        *row("part of a name") << "公司" << "" << "" << QStringList{"甲公司", "乙公司", "丙公司", "五折50%公司"};
        *row("percent acts as a pattern") << "%" << "" << "" << all;
        *row("underscore acts as a pattern") << "乙_司" << "" << "" << QStringList{"乙公司"};
        *row("quote in the name") << "O'N" << "" << "" << QStringList{"O'Neil"};
        *row("letter case ignored") << "o'neil" << "" << "" << QStringList{"O'Neil"};
        *row("corrected") << "" << "" << "已更正" << QStringList{"甲公司", "O'Neil"};
        *row("not corrected leaves NULL out") << "" << "" << "末更正" << QStringList{"乙公司", "五折50%公司"};
        *row("other flag text lists all") << "" << "" << "全部" << all;
        *row("type and flag") << "" << "企业数据" << "末更正" << QStringList{"五折50%公司"};
        *row("all three") << "公司" << "企业数据" << "已更正" << QStringList{"甲公司"};
    }
}

void TestErrorData::filterRows()
{
    QFETCH(Engine, engine);
    QFETCH(QString, name);
    QFETCH(QString, dataType);
    QFETCH(QString, flag);
    QFETCH(QStringList, expected);
    // Skips the row when that engine's database is not available.
    SKIP_WITHOUT_ENGINE(engine);
    TestDatabase db(engine);
    insertAdjustRows(db.connection(), LogRows);
    // Ordered by id and reading column 1, so the list holds names in insertion order.
    QCOMPARE(columnOf(db.connection(), AdjustLogRules::filterSql({name, dataType, flag}) + QStringLiteral(" order by id"), 1),
             expected);
}

// A new row is created now and not corrected; editing renews the creation date.
void TestErrorData::addAndEditSetDates()
{
    QFETCH(Engine, engine);
    SKIP_WITHOUT_ENGINE(engine);
    TestDatabase db(engine);
    // One existing row with flag 1 gives the edit step something to change.
    insertAdjustRows(db.connection(), {LogRows[0]});
    DataSet rows(db.connection());
    rows.setSql(AdjustLogRules::initialSql());
    rows.open();

    const QDateTime added(QDate(2026, 3, 4), QTime(5, 6, 7));
    // beginAdd takes the time as an argument, so the new row's Create_Date is predictable here.
    AdjustLogRules::beginAdd(rows, added);
    rows.setAsString(QStringLiteral("Customer_Name"), QStringLiteral("新公司"));
    rows.post();
    const QDateTime edited(QDate(2026, 5, 6), QTime(7, 8, 9));
    // first() goes back to the seeded 甲公司 row, which the checks below read first in id order.
    rows.first();
    AdjustLogRules::beginEdit(rows, edited);
    rows.setAsString(QStringLiteral("Note"), QStringLiteral("改过"));
    rows.post();

    // Only column 0 is compared: both rows exist, with the new one after the seeded one.
    QCOMPARE(columnOf(db.connection(), QStringLiteral("select Customer_Name, Note, Adjust_Flag from Adjust_log order by id")),
             (QStringList{"甲公司", "新公司"}));
    DataSet check(db.connection());
    check.setSql(QStringLiteral("select * from Adjust_log order by id"));
    check.open();
    // The edit replaced the seeded Create_Date with the time given to beginEdit.
    QCOMPARE(check.asString(QStringLiteral("Create_Date")), QStringLiteral("2026-05-06 07:08:09"));
    QCOMPARE(check.asString(QStringLiteral("Note")), QStringLiteral("改过"));
    // The edit kept the seeded flag 1, read as True; the added row reads False, so beginAdd stored
    // 0.
    QCOMPARE(check.asString(QStringLiteral("Adjust_Flag")), QStringLiteral("True"));
    check.next();
    QCOMPARE(check.asString(QStringLiteral("Create_Date")), QStringLiteral("2026-03-04 05:06:07"));
    QCOMPARE(check.asString(QStringLiteral("Adjust_Flag")), QStringLiteral("False"));
}

// A sheet openpyxl wrote, rows 1 to 3 in use: two rows go in, not corrected, created now, and join
// the rows on show whatever the filter.
void TestErrorData::importSheet()
{
    QFETCH(Engine, engine);
    SKIP_WITHOUT_ENGINE(engine);
    TestDatabase db(engine);
    insertAdjustRows(db.connection(), {LogRows[0]});
    DataSet rows(db.connection());
    // The filter on 甲 shows only the seeded row before the import.
    rows.setSql(AdjustLogRules::filterSql({QStringLiteral("甲"), {}, {}}));
    rows.open();
    QCOMPARE(rows.recordCount(), 1);

    // One second of slack, so a Create_Date stamped in the same second still compares as not
    // earlier.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    auto reader = WorkbookReader::open(file(QStringLiteral("errors.xlsx")));
    qint64 count = 0;
    // read appends each sheet row to rows and sets count to the number added.
    AdjustLogExchange::read(*reader, rows, count);
    QCOMPARE(count, 2);
    QCOMPARE(AdjustLogExchange::countText(count), QStringLiteral("成功导入数据2条"));
    // Both imported rows join the open set, even though 李四 does not match the 甲 filter.
    QCOMPARE(rows.recordCount(), 3);

    DataSet check(db.connection());
    // Skips the seeded row by its smallest id, leaving only the imported ones.
    check.setSql(QStringLiteral("select * from Adjust_log where id > (select min(id) from Adjust_log) order by id"));
    check.open();
    QCOMPARE(check.recordCount(), 2);
    // Values in columns() order: data type, code, name, note. Blank cells read back as empty
    // strings, and the quote in 甲'公司 is kept.
    const QStringList expected[] = {{"企业数据", "I2612121", "甲'公司", "电话号码错误"}, {"个人数据", "", "李四", ""}};
    for (const QStringList& want : expected) {
        QStringList got;
        for (const QString& column : AdjustLogExchange::columns())
            got << check.asString(column);
        QCOMPARE(got, want);
        QCOMPARE(check.asString(QStringLiteral("Adjust_Flag")), QStringLiteral("False"));
        // Create_Date is stamped at import time rather than taken from the sheet.
        QVERIFY(check.value(QStringLiteral("Create_Date")).toDateTime() >= before);
        check.next();
    }
    // The flag is stored as 0: "末更正" lists the new rows.
    QCOMPARE(namesOf(db.connection(), AdjustLogRules::filterSql({{}, {}, AdjustLogRules::notCorrectedText()})),
             (QStringList{"甲'公司", "李四"}));
}

// The export writes the rows on show, after a filter only those, and the import reads them back.
void TestErrorData::exportAfterFilterReadsBack()
{
    QFETCH(Engine, engine);
    SKIP_WITHOUT_ENGINE(engine);
    TestDatabase db(engine);
    insertAdjustRows(db.connection(), LogRows);
    DataSet rows(db.connection());
    // Filtering on 个人数据 leaves I2 and I5 of LogRows.
    rows.setSql(AdjustLogRules::filterSql({{}, QStringLiteral("个人数据"), {}}));
    rows.open();
    // Puts the current row on the second of the two, so the check after writing can see whether it
    // moved.
    rows.last();
    // One file per engine, so each engine row of this test writes its own workbook.
    const QString path = file(QStringLiteral("export_%1.xlsx").arg(int(engine)));
    {
        // The inner block ends the writer before the same path is opened for reading; write
        // returns the number of data rows written.
        WorkbookWriter writer(path);
        QCOMPARE(AdjustLogExchange::write(rows, writer), 2);
    }
    // recNo counts from 0 here, so 1 is still the last of the two rows.
    QCOMPARE(rows.recNo(), 1);   // the current row stayed

    auto reader = WorkbookReader::open(path);
    // A caption row plus the two filtered rows.
    QCOMPARE(reader->rowsInUse(), 3);
    const QList<QStringList> sheet = {{"数据类型", "客户编号", "客户名称", "错误内容"},
                                      {"个人数据", "I2", "乙公司", "地址错"},
                                      {"个人数据", "I5", "O'Neil", "拼写错"}};
    // Rows and columns are 1-based; columns 1 to ColumnCount hold the four headings and their
    // values.
    for (int r = 1; r <= 3; ++r) {
        QStringList got;
        for (int c = 1; c <= AdjustLogExchange::ColumnCount; ++c)
            got << reader->cellText(r, c);
        QCOMPARE(got, sheet[r - 1]);
    }

    // A second, empty database shows that the exported file imports on its own.
    TestDatabase other(engine);
    DataSet target(other.connection());
    target.setSql(AdjustLogRules::initialSql());
    target.open();
    auto again = WorkbookReader::open(path);
    qint64 count = 0;
    AdjustLogExchange::read(*again, target, count);
    QCOMPARE(count, 2);
    // Column 2 of this select is Customer_Name.
    QCOMPARE(columnOf(other.connection(), QStringLiteral("select Data_Type, Customer_Code, Customer_Name, Note from Adjust_log order by id"), 2),
             (QStringList{"乙公司", "O'Neil"}));
}

void TestErrorData::returnedList_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("statements");
    QTest::addColumn<int>("skipped");
    QTest::addColumn<qint64>("customers");
    QTest::addColumn<QStringList>("marked");
    // The customers a full list marks: 甲公司 for both Self_Data values, and the quoted name with N.
    const QStringList full{"乙'公司/N", "甲公司/N", "甲公司/Y"};
    for (Engine engine : {Engine::SQLite, Engine::PostgreSQL}) {
        const QString e = engine == Engine::SQLite ? QStringLiteral("sqlite: ") : QStringLiteral("postgresql: ");
        // Three statements, one skipped row and three customers marked, both from the workbook
        // written directly and from its converted .xls; a list with only the caption row does
        // nothing.
        QTest::newRow(qPrintable(e + "openpyxl list")) << engine << "returned.xlsx" << 3 << 1 << qint64(3) << full;
        QTest::newRow(qPrintable(e + "LibreOffice xls")) << engine << "lo/returned.xls" << 3 << 1 << qint64(3) << full;
        QTest::newRow(qPrintable(e + "caption row only")) << engine << "caption_only.xlsx" << 0 << 0 << qint64(0) << QStringList{};
    }
}

// 甲公司 internal and entrusted are both marked by one row; the row without a name marks nothing
// (not the customers without a company name); other customers stay as they were.
void TestErrorData::returnedList()
{
    QFETCH(Engine, engine);
    QFETCH(QString, list);
    QFETCH(int, statements);
    QFETCH(int, skipped);
    QFETCH(qint64, customers);
    QFETCH(QStringList, marked);
    SKIP_WITHOUT_ENGINE(engine);
    TestDatabase db(engine);
    // The customers are 甲公司 with the default scope and with N, 乙'公司 with N, one with no company
    // name, and 甲公司分部. 甲公司分部 must stay unmarked, so the name match is not a substring match.
    CustomerRow a;
    a.company = QStringLiteral("甲公司");
    CustomerRow b = a;
    b.scope = QStringLiteral("N");
    CustomerRow quoted = b;
    quoted.company = QStringLiteral("乙'公司");
    CustomerRow nameless;
    nameless.company = QStringLiteral("");
    nameless.dataType = QStringLiteral("个人数据");
    CustomerRow other;
    other.company = QStringLiteral("甲公司分部");
    insertCustomers(db.connection(), {a, b, quoted, nameless, other});

    auto reader = WorkbookReader::open(file(list));
    ReturnedMail::ListCounts counts;
    // -1 shows whether the progress callback ran at all.
    qint64 progressed = -1;
    ReturnedMail(db.connection()).markFromList(*reader, counts, [&](qint64 n) { progressed = n; });
    QCOMPARE(counts.statements, statements);
    QCOMPARE(counts.skipped, skipped);
    QCOMPARE(counts.customers, customers);
    QCOMPARE(rejected(db.connection()), marked);
    // The last progress value is rowsInUse less two; for example, 5 rows in use end at 3. With
    // fewer than two rows, the test expects the callback never to run, so -1 stays.
    QCOMPARE(progressed, reader->rowsInUse() >= 2 ? qint64(reader->rowsInUse() - 2) : qint64(-1));
    // Every seeded customer starts at '否', so the unmarked count is five minus the marked ones.
    QCOMPARE(db.connection().countRows(QStringLiteral("select * from Customer where RejectData='否'")), qint64(5 - marked.size()));
}

// An update that the database refuses ends the loop at its row; the rows before it stay marked.
void TestErrorData::returnedListStopsAtFailingRow()
{
    TestDatabase db(Engine::SQLite);
    CustomerRow a;
    a.company = QStringLiteral("甲公司");
    CustomerRow b;
    b.company = QStringLiteral("乙'公司");
    insertCustomers(db.connection(), {a, b});
    // The trigger aborts only updates that would touch 乙'公司, so the loop fails on that list row.
    db.connection().execute(QStringLiteral("create trigger refuse before update on Customer when new.Company_Name = '乙''公司' "
                                           "begin select raise(abort, '不许改'); end"));
    auto reader = WorkbookReader::open(file(QStringLiteral("returned.xlsx")));
    ReturnedMail::ListCounts counts;
    try {
        ReturnedMail(db.connection()).markFromList(*reader, counts);
        QFAIL("the refused update went through");
    } catch (const DbError& e) {
        // The message names the sheet row and the customer, then carries the database's own text.
        QVERIFY2(e.message().startsWith(QStringLiteral("第 4 行（乙'公司）没有标记：")), qPrintable(e.message()));
        QVERIFY2(e.message().contains(QStringLiteral("不许改")), qPrintable(e.message()));
    }
    // The counts stop where the loop stopped: one statement for 甲公司 and one blank row skipped
    // before row 4. The earlier update is kept.
    QCOMPARE(counts.statements, 1);
    QCOMPARE(counts.skipped, 1);
    QCOMPARE(rejected(db.connection()), QStringList{"甲公司/Y"});
}

// Each scan looks the code up and marks that customer; a second scan of the same code does it again;
// a code nobody has finds nothing; quotes stay inside the literal.
void TestErrorData::scanCodes()
{
    QFETCH(Engine, engine);
    SKIP_WITHOUT_ENGINE(engine);
    TestDatabase db(engine);
    CustomerRow a;
    a.company = QStringLiteral("甲公司");
    a.linkMan = QStringLiteral("张三");
    CustomerRow b = a;
    b.linkMan = QStringLiteral("李四");
    // SC prefixes the generated codes; both customers share 甲公司, so only the code tells them
    // apart.
    insertCustomers(db.connection(), {a, b}, QStringLiteral("SC"));
    // The code of the 李四 customer, read back because insertCustomers generates it.
    const QString code = columnOf(db.connection(), QStringLiteral("select Code from Customer where Main_LinkMan='李四'")).value(0);

    // Both statements embed the code as a literal with its quote doubled; the texts are compared
    // exactly, trailing space included.
    QCOMPARE(ReturnedMail::lookupSql(QStringLiteral("I26'1")), QStringLiteral("select code,Main_LinkMan from Customer where Code='I26''1' "));
    QCOMPARE(ReturnedMail::codeUpdateSql(QStringLiteral("I26'1")), QStringLiteral("update Customer set RejectData='是' where code= 'I26''1'"));

    ReturnedMail mail(db.connection());
    // Scanning twice: each lookup finds the row again, and mark repeats the update without error.
    for (int scan = 0; scan < 2; ++scan) {
        const std::optional<ReturnedMail::Found> found = mail.lookup(code);
        QVERIFY(found);
        QCOMPARE(ReturnedMail::foundLine(*found), QStringLiteral("客户编号：%1  联系人：李四").arg(code));
        mail.mark(*found);
    }
    // Only 李四 is marked; 张三 under the same company stays as it was.
    QCOMPARE(columnOf(db.connection(), QStringLiteral("select Main_LinkMan from Customer where RejectData='是'")), QStringList{"李四"});
    QVERIFY(!mail.lookup(QStringLiteral("NOBODY")));
    // A code made of quotes and "or" finds nothing and changes no row.
    QVERIFY(!mail.lookup(QStringLiteral("' or '1'='1")));
    QCOMPARE(db.connection().countRows(QStringLiteral("select * from Customer where RejectData='是'")), qint64(1));
}

QTEST_GUILESS_MAIN(TestErrorData)
#include "tst_error_data.moc"
