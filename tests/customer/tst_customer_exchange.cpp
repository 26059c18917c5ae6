/*
 * Exercises CustomerExport and CustomerImport in process on each engine, through a DataModule that
 * owns the test database's connection. An export writes the rows of a CustomerQuery SQL to a
 * workbook, and those cells are compared with the text DataSet gives for the same rows. The
 * workbook is then read back by CustomerImport::run into a scope. Counts records imported and
 * skipped rows, the return value says whether an empty data type stopped the run, and a DbError
 * reports a failing row. Further tests cover the repeat rules, rows kept across committed
 * transactions, unique code generation and the fixed texts and file names.
 */
#include "core/data_module.h"
#include "customer/customer_export.h"
#include "customer/customer_import.h"
#include "customer/customer_query.h"
#include "office/workbook_reader.h"
#include "office/workbook_writer.h"
#include "platform/data_set.h"
#include "platform/db_error.h"
#include "platform/sql_text.h"
#include "tests/customer/customer_fixture.h"
#include "tests/support/installed.h"
#include "tests/support/test_database.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A data module on a fresh database of the engine.
struct Fixture {
    // The members are built in declaration order, so db exists before dm reads its folder, and dm
    // exists before installed passes &dm to setDataModule.
    explicit Fixture(Engine engine) : db(engine), dm(db.folder() + QStringLiteral("/Account.Ini"))
    {
        // conn is read before release() hands the database's connection to dm. Queries in the
        // tests then use the connection dm works with.
        conn = &db.connection();
        dm.adoptConnection(db.release());
        dm.CurrentUserCode = QStringLiteral("Admin");
    }
    QString file(const QString& name) const { return dir.filePath(name); }
    // Counts Customer rows matching the given where clause, for example count("Self_Data='N'").
    qint64 count(const QString& where) { return conn->countRows(QStringLiteral("select * from Customer where ") + where); }

    TestDatabase db;
    DataModule dm;
    Installed<DataModule> installed{setDataModule, &dm};
    Connection* conn = nullptr;
    QTemporaryDir dir;
};

// Customers with every exported column in use, of both data types; every fifth has no fax.
void insertFullRows(Connection& c, int n, const QString& scope)
{
    QStringList batch;
    for (int i = 1; i <= n; ++i) {
        // Every third row is a person and the rest are firms. Every fifth row has a NULL fax,
        // every seventh a NULL capital and every fourth a NULL register date. Even rows get a born
        // date with a time and odd rows a date only. For example, i=5 has no fax and a capital of
        // 5000.5.
        const bool person = i % 3 == 0;
        const QString fax = i % 5 == 0 ? QStringLiteral("NULL") : QStringLiteral("'0755-%1'").arg(80000000 + i);
        batch << QStringLiteral(
                     "insert into Customer (Code, Self_Data, Data_Type, Company_Name, Address, Main_LinkMan, Position_Name, Tel, Fax, "
                     "Post_Code, Http, Email, Register_Bankrol, Register_Date, Trade, Area, Data_Source, Company_Property, ID_Card, "
                     "Job_Desc, Sex, Born_Date, City, Trustee, Car_Code, Car_Name, Car_Made_From, RejectData, Create_Date, Update_Date) "
                     "values ('R%1', '%2', '%3', '深圳%1号''公司', '南山路%1号', '联系人%1', '经理', '1380013%4', %5, '518000', "
                     "'http://e%1.cn', 'a%1@e.cn', %6, %7, '制造业', '南山区', '展会', '私营', '44030019800101%4', '工程师', '男', "
                     "%8, '深圳', '王托管', '粤B%4', '比亚迪', '比亚迪汽车', '否', '2026-01-02 03:04:05', '2026-01-02 03:04:05')")
                     .arg(i)
                     .arg(scope, person ? QStringLiteral("个人数据") : QStringLiteral("企业数据"))
                     .arg(i, 4, 10, QLatin1Char('0'))
                     .arg(fax, i % 7 == 0 ? QStringLiteral("NULL") : QString::number(i * 1000 + 0.5, 'f', 1),
                          i % 4 == 0 ? QStringLiteral("NULL") : QStringLiteral("'2010-03-%1'").arg(1 + i % 28, 2, 10, QLatin1Char('0')),
                          i % 2 == 0 ? QStringLiteral("'1980-05-06 07:08:09'") : QStringLiteral("'1981-01-01'"));
        // Statements are sent 100 at a time, joined by ";\n". The remainder is sent after the
        // loop.
        if (batch.size() == 100) {
            c.execute(batch.join(QStringLiteral(";\n")));
            batch.clear();
        }
    }
    if (!batch.isEmpty())
        c.execute(batch.join(QStringLiteral(";\n")));
}

// The 26 exported columns of every row of a query, as the program shows them.
QList<QStringList> storedRows(Connection& c, const QString& sql)
{
    // Each cell is read with DataSet::asString in CustomerExport::columns() order. These are the
    // program's text forms, so a sheet row can be compared whole with a stored row.
    DataSet ds(c);
    ds.setSql(sql);
    ds.open();
    QList<QStringList> rows;
    for (ds.first(); !ds.eof(); ds.next()) {
        QStringList row;
        for (const QString& column : CustomerExport::columns())
            row << ds.asString(column);
        rows << row;
    }
    return rows;
}

// Reads rows from..to inclusive, each with ColumnCount cells from column 1.
QList<QStringList> sheetRows(WorkbookReader& reader, int from, int to)
{
    QList<QStringList> rows;
    for (int r = from; r <= to; ++r) {
        QStringList row;
        for (int c = 1; c <= CustomerExport::ColumnCount; ++c)
            row << reader.cellText(r, c);
        rows << row;
    }
    return rows;
}

// "2=甲公司|13=企业数据": a sheet row by column number.
void writeSheet(const QString& path, const QStringList& rows)
{
    // Caption row first, then rows[0] on sheet row 2. Each "col=text" cell is split at the first
    // '=' only, and columns not named stay empty.
    WorkbookWriter w(path);
    for (int c = 0; c < CustomerExport::ColumnCount; ++c)
        w.setCellText(1, c + 1, CustomerExport::captions()[c]);
    for (int r = 0; r < rows.size(); ++r)
        for (const QString& cell : rows[r].split(QLatin1Char('|'), Qt::SkipEmptyParts))
            w.setCellText(r + 2, cell.section(QLatin1Char('='), 0, 0).toInt(), cell.section(QLatin1Char('='), 1));
    w.close();
}

} // namespace

// QtTest pairs each _data slot with its test by name, so the order of the declarations here does
// not matter.
class TestCustomerExchange : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data() { addEngines(); }
    void roundTrip();
    void importRules_data();
    void importRules();
    void failureKeepsCountedRowsAcrossBatches_data();
    void storedCodesAreSteppedPast_data() { addEngines(); }
    void storedCodesAreSteppedPast();
    void failureKeepsCountedRowsAcrossBatches();
    void texts();
};

// 250 rows exported in full, imported back into the same scope (all repeats) and into the other one.
void TestCustomerExchange::roundTrip()
{
    QFETCH(Engine, engine);
    SKIP_WITHOUT_ENGINE(engine);
    Fixture f(engine);
    insertFullRows(*f.conn, 250, QStringLiteral("Y"));
    insertNumbered(*f.conn, 5, QStringLiteral("N"), QStringLiteral("别的公司"));
    // No conditions, so the query returns all 250 rows of scope Y and none of the 5 in N.
    const FilterTriple query = CustomerQuery::build(QStringLiteral("Y"), {});
    const QString path = f.file(QStringLiteral("out.xlsx"));
    qint64 progressed = 0;
    {
        // The writer lives in its own block, so it is gone before the file is opened for reading.
        WorkbookWriter writer(path);
        // write returns the number of rows written. The callback keeps the last progress value,
        // which must reach 250.
        QCOMPARE(CustomerExport(*f.conn).write(query.querySql, writer, [&](qint64 n) { progressed = n; }), 250);
    }
    QCOMPARE(progressed, 250);

    const QList<QStringList> stored = storedRows(*f.conn, query.querySql);
    QCOMPARE(stored.size(), 250);
    {
        auto reader = WorkbookReader::open(path);
        QCOMPARE(reader->rowsInUse(), 251);
        QCOMPARE(sheetRows(*reader, 1, 1).first(), CustomerExport::captions());
        const QList<QStringList> sheet = sheetRows(*reader, 2, 251);
        // Equal lists show that the export keeps query order and the program's text form in every
        // cell.
        QCOMPARE(sheet, stored);
        // Spot checks of the text forms: an empty fax leaves its cell empty, dates without midnight's time.
        QCOMPARE(sheet[4][6], QString());
        QCOMPARE(sheet[4][7], QStringLiteral("518000"));
        // Row i=1 has a capital of 1*1000 + 0.5, written with one decimal.
        QCOMPARE(sheet[0][10], QStringLiteral("1000.5"));
        QCOMPARE(sheet[0][11], QStringLiteral("2010-03-02"));
        QCOMPARE(sheet[0][20], QStringLiteral("1981-01-01"));
        QCOMPARE(sheet[1][20], QStringLiteral("1980-05-06 07:08:09"));
        QCOMPARE(sheet[0][1], QStringLiteral("深圳1号'公司"));
    }

    CustomerImport import(f.dm);
    {
        auto reader = WorkbookReader::open(path);
        CustomerImport::Counts counts;
        // run returns false because nothing stopped the import. All 250 rows repeat in their own
        // scope.
        QVERIFY(!import.run(*reader, QStringLiteral("Y"), counts));
        QCOMPARE(counts.imported, 0);
        QCOMPARE(counts.skipped, 250);
    }
    {
        auto reader = WorkbookReader::open(path);
        CustomerImport::Counts counts;
        // Into N all 250 are new, since the 5 N rows have another company.
        QVERIFY(!import.run(*reader, QStringLiteral("N"), counts));
        QCOMPARE(counts.imported, 250);
        QCOMPARE(counts.skipped, 0);
    }
    QCOMPARE(f.count(QStringLiteral("Self_Data='N' and Code like 'O%' and RejectData='否'")), 250);
    QCOMPARE(f.count(QStringLiteral("Self_Data='N' and Code not like 'O%'")), 5);
    // Each imported row gets a Create_Date, and its Update_Date equals it.
    QCOMPARE(f.count(QStringLiteral("Self_Data='N' and Code like 'O%' and Create_Date is not null and Update_Date = Create_Date")), 250);
    // Every column but the code arrived as it was exported.
    QList<QStringList> imported = storedRows(*f.conn, QStringLiteral("select * from Customer where Self_Data='N' and Code like 'O%' order by ID"));
    QList<QStringList> expected = stored;
    // The code is dropped from both sides, because imported rows get new O codes.
    for (QStringList& row : imported)
        row.removeFirst();
    for (QStringList& row : expected)
        row.removeFirst();
    QCOMPARE(imported, expected);
}

void TestCustomerExchange::importRules_data()
{
    QTest::addColumn<Engine>("engine");
    // Each stored entry is split at '|' into scope, data type, company, linkman and address for
    // insertCustomers.
    QTest::addColumn<QStringList>("stored");   // scope|data type|company|linkman|address
    QTest::addColumn<QString>("scope");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<qint64>("imported");
    QTest::addColumn<qint64>("skipped");
    QTest::addColumn<bool>("stopped");
    QTest::addColumn<QString>("error");        // part of the error's text; empty: no error
    QTest::addColumn<QStringList>("companies"); // of the scope after the import, in ID order

    const QString firm = QStringLiteral("13=企业数据");
    const QString person = QStringLiteral("13=个人数据");
    for (Engine engine : {Engine::SQLite, Engine::PostgreSQL}) {
        const char* e = engine == Engine::SQLite ? "sqlite" : "postgresql";
        auto row = [&](const char* name) -> QTestData& { return QTest::addRow("%s: %s", e, name) << engine; };
        row("only the caption row") << QStringList() << "Y" << QStringList() << qint64(0) << qint64(0) << false << QString()
                                    << QStringList();
        // Two firms with the same company and no linkman: the second one repeats.
        row("a company twice without linkman") << QStringList() << "Y" << QStringList{"2=甲公司|" + firm, "2=甲公司|" + firm}
                                               << qint64(1) << qint64(1) << false << QString() << QStringList{"甲公司"};
        // A firm repeats on company plus linkman. The new linkman is imported and the stored one
        // is skipped, so the company appears twice.
        row("same company, other linkman") << QStringList{"Y|企业数据|甲公司|张三|"} << "Y"
                                           << QStringList{"2=甲公司|4=李四|" + firm, "2=甲公司|4=张三|" + firm} << qint64(1)
                                           << qint64(1) << false << QString() << QStringList{"甲公司", "甲公司"};
        // A person repeats on linkman plus address, whatever the company. Only the row with the
        // other address is imported.
        row("a person repeats by linkman and address") << QStringList{"Y|个人数据|原公司|张三|北京路1号"} << "Y"
                                                       << QStringList{"2=别的公司|3=北京路1号|4=张三|" + person,
                                                                      "2=原公司|3=北京路2号|4=张三|" + person}
                                                       << qint64(1) << qint64(1) << false << QString()
                                                       << QStringList{"原公司", "原公司"};
        row("the other scope's company does not count") << QStringList{"N|企业数据|乙公司||"} << "Y" << QStringList{"2=乙公司|" + firm}
                                                        << qint64(1) << qint64(0) << false << QString() << QStringList{"乙公司"};
        // A data type other than the two named is never checked for repeats, so both rows are
        // imported.
        row("another data type is never a repeat") << QStringList() << "N" << QStringList{"2=丙|13=其它", "2=丙|13=其它"} << qint64(2)
                                                   << qint64(0) << false << QString() << QStringList{"丙", "丙"};
        // Same run as the command-line test: 1 imported, 1 repeat, then a stop before 三.
        row("an empty data type stops") << QStringList() << "Y"
                                        << QStringList{"2=一|" + firm, "2=一|" + firm, "2=二", "2=三|" + firm} << qint64(1)
                                        << qint64(1) << true << QString() << QStringList{"一"};
        row("a date that is no date stops with an error")
            << QStringList() << "Y" << QStringList{"2=一|" + firm, "2=二|12=明年|" + firm, "2=三|" + firm} << qint64(1) << qint64(0)
            << false << QStringLiteral("明年") << QStringList{"一"};
        // The failing row is sheet row 3 (rows[1]), and the error text names it.
        row("a capital that is no number stops with an error")
            << QStringList() << "N" << QStringList{"2=一|11=1000|" + firm, "2=二|11=很多|" + firm} << qint64(1) << qint64(0) << false
            << QStringLiteral("第 3 行") << QStringList{"一"};
        // The stored company makes the first row a repeat before its bad date is read, so no error
        // is raised.
        row("a repeated row is skipped whatever its cells hold")
            << QStringList{"Y|企业数据|甲公司||"} << "Y" << QStringList{"2=甲公司|12=明年|" + firm, "2=乙|" + firm} << qint64(1)
            << qint64(1) << false << QString() << QStringList{"甲公司", "乙"};
        // The plain O'Brien repeats the stored one. The first O''Brien is new and stored with both
        // quotes. The identical row after it repeats that one.
        row("quotes in the values") << QStringList{"Y|企业数据|O'Brien|||"} << "Y"
                                    << QStringList{"2=O'Brien|" + firm, "2=O''Brien|3=a'b|4=c'd|" + firm, "2=O''Brien|3=a'b|4=c'd|" + firm}
                                    << qint64(1) << qint64(2) << false << QString() << QStringList{"O'Brien", "O''Brien"};
    }
}

void TestCustomerExchange::importRules()
{
    QFETCH(Engine, engine);
    QFETCH(QStringList, stored);
    QFETCH(QString, scope);
    QFETCH(QStringList, rows);
    QFETCH(qint64, imported);
    QFETCH(qint64, skipped);
    QFETCH(bool, stopped);
    QFETCH(QString, error);
    QFETCH(QStringList, companies);
    SKIP_WITHOUT_ENGINE(engine);
    Fixture f(engine);
    QList<CustomerRow> pre;
    for (const QString& s : stored) {
        const QStringList p = s.split(QLatin1Char('|'));
        CustomerRow r;
        r.scope = p[0];
        r.dataType = p[1];
        r.company = p[2];
        r.linkMan = p[3];
        r.address = p[4];
        pre << r;
    }
    insertCustomers(*f.conn, pre);
    const QString path = f.file(QStringLiteral("in.xlsx"));
    writeSheet(path, rows);

    auto reader = WorkbookReader::open(path);
    CustomerImport::Counts counts;
    bool stop = false;
    QString failure;
    // A DbError is caught so that the counts and the stored rows can be checked after a failure.
    // An empty expected error demands no failure at all.
    try {
        stop = CustomerImport(f.dm).run(*reader, scope, counts);
    } catch (const DbError& e) {
        failure = e.message();
    }
    QVERIFY2(error.isEmpty() ? failure.isEmpty() : failure.contains(error), qPrintable(failure));
    QCOMPARE(counts.imported, imported);
    QCOMPARE(counts.skipped, skipped);
    QCOMPARE(stop, stopped);

    QStringList after;
    Cursor c = f.conn->query(QStringLiteral("select Company_Name from Customer where Self_Data='%1' order by ID").arg(scope));
    while (c.next())
        after << c.value(0).toString();
    QCOMPARE(after, companies);
    // Rows imported into Y get codes starting with I, and rows imported into N codes starting with
    // O. The count of such rows with RejectData '否' must equal the imported count.
    const QString prefix = scope == QLatin1String("Y") ? QStringLiteral("I") : QStringLiteral("O");
    QCOMPARE(f.count(QStringLiteral("Self_Data='%1' and Code like '%2%' and RejectData='否'").arg(scope, prefix)),
             imported);
}

void TestCustomerExchange::failureKeepsCountedRowsAcrossBatches_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<bool>("refusedByDatabase");   // otherwise a cell its column cannot take
    for (Engine engine : {Engine::SQLite, Engine::PostgreSQL}) {
        const char* e = engine == Engine::SQLite ? "sqlite" : "postgresql";
        QTest::addRow("%s: a cell", e) << engine << false;
        QTest::addRow("%s: the database refuses a row", e) << engine << true;
    }
}

// A failure after several committed batches keeps every counted row, also those of the batch the
// failure spoilt (on PostgreSQL a failed statement ends its transaction), whether the row's cell
// did not convert or the database refused the row among rows sent together.
void TestCustomerExchange::failureKeepsCountedRowsAcrossBatches()
{
    QFETCH(Engine, engine);
    QFETCH(bool, refusedByDatabase);
    SKIP_WITHOUT_ENGINE(engine);
    Fixture f(engine);
    // The SQLite trigger aborts, and the PostgreSQL function raises, with 不收坏行 for the company 坏行.
    // This makes the database itself refuse that one row.
    if (refusedByDatabase && engine == Engine::SQLite) {
        f.conn->execute(QStringLiteral("create trigger Refuse_Bad before insert on Customer when new.Company_Name = '坏行' "
                                       "begin select raise(abort, '不收坏行'); end"));
    } else if (refusedByDatabase) {
        f.conn->execute(QStringLiteral("create function refuse_bad() returns trigger language plpgsql as $$ begin "
                                       "if new.Company_Name = '坏行' then raise exception '不收坏行'; end if; return new; end $$"));
        f.conn->execute(QStringLiteral("create trigger Refuse_Bad before insert on Customer for each row execute function refuse_bad()"));
    }
    // More good rows than TransactionRows, so the failing row comes after at least TransactionRows
    // good rows have gone in.
    const int good = CustomerImport::TransactionRows + 120;
    QStringList rows;
    for (int i = 1; i <= good; ++i)
        rows << QStringLiteral("2=公司%1|13=企业数据|21=1990-01-02").arg(i);
    // The bad row either has an impossible date in cell 21 or meets the trigger. 后面 follows it and
    // must never be stored.
    rows << (refusedByDatabase ? QStringLiteral("2=坏行|13=企业数据") : QStringLiteral("2=坏行|13=企业数据|21=1990-13-45"))
         << QStringLiteral("2=后面|13=企业数据");
    const QString path = f.file(QStringLiteral("many.xlsx"));
    writeSheet(path, rows);
    auto reader = WorkbookReader::open(path);
    CustomerImport::Counts counts;
    QString failure;
    try {
        CustomerImport(f.dm).run(*reader, QStringLiteral("Y"), counts);
    } catch (const DbError& e) {
        failure = e.message();
    }
    // The bad row is rows[good], and with the caption row first it sits on sheet row good + 2.
    QVERIFY2(failure.contains(QStringLiteral("第 %1 行").arg(good + 2)), qPrintable(failure));
    if (refusedByDatabase)
        QVERIFY2(failure.contains(QStringLiteral("不收坏行")), qPrintable(failure));
    // Every good row is both counted and stored, including the last one, 公司<good>, from the
    // transaction the failure spoilt.
    QCOMPARE(counts.imported, good);
    QCOMPARE(f.count(QStringLiteral("1=1")), good);
    QCOMPARE(f.count(QStringLiteral("Company_Name='公司%1'").arg(good)), 1);
    // The codes are all different.
    QCOMPARE(f.conn->countRows(QStringLiteral("select distinct Code from Customer")), good);
    // An import into an empty table had the server's statistics refreshed on the way, so that the
    // duplicate test keeps to its index.
    if (engine == Engine::PostgreSQL)
        QVERIFY(f.conn->hasRows(QStringLiteral("select 1 from pg_stat_user_tables where relname = 'customer' and last_analyze is not null")));
}

// Codes of the coming seconds are stored already (an earlier fast import, another workstation):
// imported rows step past them and every one is stored under a code of its own.
void TestCustomerExchange::storedCodesAreSteppedPast()
{
    QFETCH(Engine, engine);
    SKIP_WITHOUT_ENGINE(engine);
    Fixture f(engine);
    const QDateTime now = QDateTime::currentDateTime();
    QSet<QString> taken;
    QStringList batch;
    for (int ms = 0; ms < 10000; ++ms) {
        const QString code = DataModule::formatCustomerCode(QStringLiteral("I"), now.addMSecs(ms));
        if (taken.contains(code))
            continue;
        taken.insert(code);
        // These rows are stored in scope N, so they never match the import into Y, but they still
        // hold the codes.
        batch << QStringLiteral("insert into Customer (Code, Self_Data, Data_Type, Company_Name) values ('%1', 'N', '企业数据', '早存%1')").arg(code);
        if (batch.size() == 500) {
            f.conn->execute(batch.join(QStringLiteral(";\n")));
            batch.clear();
        }
    }
    f.conn->execute(batch.join(QStringLiteral(";\n")));
    const QString path = f.file(QStringLiteral("three.xlsx"));
    writeSheet(path, {QStringLiteral("2=甲|13=企业数据"), QStringLiteral("2=乙|13=企业数据"), QStringLiteral("2=丙|13=企业数据")});
    auto reader = WorkbookReader::open(path);
    CustomerImport::Counts counts;
    QVERIFY(!CustomerImport(f.dm).run(*reader, QStringLiteral("Y"), counts));
    QCOMPARE(counts.imported, 3);
    QCOMPARE(f.count(QStringLiteral("Self_Data='Y'")), 3);
    QCOMPARE(f.count(QStringLiteral("Self_Data='N'")), qint64(taken.size()));
    // Distinct codes equal the stored codes plus 3, so each new code avoided every one taken.
    QCOMPARE(f.conn->countRows(QStringLiteral("select distinct Code from Customer")), qint64(taken.size()) + 3);
}

void TestCustomerExchange::texts()
{
    // The two counts are joined by a carriage return.
    QCOMPARE(CustomerImport::countsText({0, 0}), QStringLiteral("成功导入数据0条\r因重复没有导入的有:0条"));
    QCOMPARE(CustomerImport::countsText({12, 3}), QStringLiteral("成功导入数据12条\r因重复没有导入的有:3条"));
    QCOMPARE(CustomerExport::captions().size(), 26);
    QCOMPARE(CustomerExport::columns().size(), 26);
    QCOMPARE(CustomerExport::captions()[6], QStringLiteral("传真"));
    QCOMPARE(CustomerExport::columns()[6], QStringLiteral("Fax"));
    QCOMPARE(CustomerExport::captions()[25], QStringLiteral("制造商名"));
    QTemporaryDir dir;
    const QDateTime at(QDate(2026, 12, 12), QTime(9, 30, 5));
    // For scope N the name starts with 托管客户资料 followed by the given time. Once a file of that name
    // exists, the same call returns a name ending in _2.
    const QString first = CustomerExport::newFilePath(dir.path(), QStringLiteral("N"), at);
    QVERIFY(first.endsWith(QStringLiteral("/托管客户资料_20261212_093005.xlsx")));
    QFile(first).open(QIODevice::WriteOnly);
    QVERIFY(CustomerExport::newFilePath(dir.path(), QStringLiteral("N"), at).endsWith(QStringLiteral("_093005_2.xlsx")));
}

QTEST_GUILESS_MAIN(TestCustomerExchange)
#include "tst_customer_exchange.moc"
