/*
 * Runs the command-line program as a child process against a fresh database for each engine, and
 * checks its output lines, error text and exit codes. The commands covered mark returned mail from
 * a list workbook, mark customers by code, export filtered error rows to a workbook and import
 * such workbooks. Fixture gives Admin a password, writes the ini file and puts that login in front
 * of each command. Each test therefore inserts its rows, runs the command and reads the database
 * back. The list workbooks come from makeLists in initTestCase, which must succeed before any test
 * slot can open them.
 */
#include "office/workbook_reader.h"
#include "tests/customer/customer_fixture.h"
#include "tests/errordata/errordata_fixture.h"
#include "tests/support/cli_process.h"
#include "tests/support/test_database.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Run = CliRun;

// Every invocation passes the same 60000 limit to runCli, whatever the command.
Run cli(const QStringList& args) { return runCli(QStringLiteral(ORVANE_CLI), args, 60000); }

// A database whose Admin has a password, and the command line's login for it.
struct Fixture {
    // The password is set before the ini is written, so the login that run adds matches the stored
    // user from the first command on.
    explicit Fixture(Engine engine) : db(engine)
    {
        db.connection().execute(QStringLiteral("update Pub_User set UserPassWord='pw' where UserCode='Admin'"));
        ini = db.writeIni();
    }
    Run run(const QStringList& command)
    {
        // Login options come first and the command follows them; refusals builds its own argument
        // lists to leave the login out or change it.
        return cli(QStringList{QStringLiteral("--ini"), ini, QStringLiteral("--user"), QStringLiteral("Admin"),
                               QStringLiteral("--password"), QStringLiteral("pw")}
                   + command);
    }
    TestDatabase db;
    QString ini;
};

} // namespace

class TestErrorDataCli : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void markReturned_data() { addEngines(); }
    void markReturned();
    void scanReturned_data() { addEngines(); }
    void scanReturned();
    void exportAndImportErrors_data() { addEngines(); }
    void exportAndImportErrors();
    void refusals();

private:
    QTemporaryDir m_dir;
    QString file(const QString& name) const { return m_dir.filePath(name); }
};

void TestErrorDataCli::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The list and error workbooks the tests open are written here into m_dir, which every slot
    // and data row shares.
    QVERIFY2(makeLists(m_dir.path()), "the fixtures need Debian's python3 with python3-openpyxl");
}

void TestErrorDataCli::markReturned()
{
    QFETCH(Engine, engine);
    SKIP_WITHOUT_ENGINE(engine);
    Fixture f(engine);
    CustomerRow a;
    a.company = QStringLiteral("甲公司");
    // b copies a's company and differs only in scope, so one name on the list reaches two
    // customers.
    CustomerRow b = a;
    b.scope = QStringLiteral("N");
    CustomerRow nameless;
    nameless.company = QStringLiteral("");
    insertCustomers(f.db.connection(), {a, b, nameless});

    Run r = f.run({QStringLiteral("mark-returned"), file(QStringLiteral("returned.xlsx"))});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // The summary counts two marked customers, three list rows acted on and one list row skipped
    // for an empty company name; the query then shows both the N and the Y customer marked.
    QCOMPARE(r.out, (QStringList{QStringLiteral("成功为错误数据打上退信标记"),
                                 QStringLiteral("共标记客户 2 个（名单中 3 行执行了标记，1 行公司名称为空未处理）")}));
    QCOMPARE(columnOf(f.db.connection(), QStringLiteral("select Self_Data from Customer where RejectData='是' order by Self_Data")),
             (QStringList{"N", "Y"}));

    // A list holding only its caption still succeeds; only the first output line is checked.
    r = f.run({QStringLiteral("mark-returned"), file(QStringLiteral("caption_only.xlsx"))});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out.value(0), QStringLiteral("成功为错误数据打上退信标记"));

    // A file that is no workbook: the error alone, nothing marked.
    QFile junk(file(QStringLiteral("junk.xlsx")));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("PK\x03\x04 not really");
    junk.close();
    // An unreadable workbook exits 1 with nothing on standard output, so no success line comes
    // before the error.
    r = f.run({QStringLiteral("mark-returned"), junk.fileName()});
    QCOMPARE(r.code, 1);
    QVERIFY(r.out.isEmpty());
    QVERIFY(!r.err.isEmpty());
}

void TestErrorDataCli::scanReturned()
{
    QFETCH(Engine, engine);
    SKIP_WITHOUT_ENGINE(engine);
    Fixture f(engine);
    CustomerRow a;
    a.company = QStringLiteral("甲公司");
    a.linkMan = QStringLiteral("张三");
    insertCustomers(f.db.connection(), {a}, QStringLiteral("CLI"));
    const QString code = columnOf(f.db.connection(), QStringLiteral("select Code from Customer")).value(0);

    // The known code appears twice around an unknown one. Each known code prints its customer line
    // and an update line, and the unknown code goes to standard error. The run exits 1 even though
    // the other codes were handled.
    Run r = f.run({QStringLiteral("scan-returned"), code, QStringLiteral("NOBODY"), code});
    QCOMPARE(r.code, 1);
    const QString line = QStringLiteral("客户编号：%1  联系人：张三").arg(code);
    QCOMPARE(r.out, (QStringList{line, QStringLiteral("更新成功"), line, QStringLiteral("更新成功")}));
    QCOMPARE(r.err.trimmed(), QStringLiteral("查不到此客户资料：NOBODY"));
    // Marking the same customer twice still leaves a single row carrying the marked value.
    QCOMPARE(columnOf(f.db.connection(), QStringLiteral("select RejectData from Customer")), QStringList{"是"});

    r = f.run({QStringLiteral("scan-returned"), code});
    QCOMPARE(r.code, 0);
    // With no code at all the command exits 2.
    r = f.run({QStringLiteral("scan-returned")});
    QCOMPARE(r.code, 2);
}

// The filter picks the rows, the workbook holds them and import-errors reads them into another database.
void TestErrorDataCli::exportAndImportErrors()
{
    QFETCH(Engine, engine);
    SKIP_WITHOUT_ENGINE(engine);
    Fixture f(engine);
    // Each text holds pipe-separated fields for insertAdjustRows; 乙'公司 is the only name containing
    // a quote.
    insertAdjustRows(f.db.connection(), {QStringLiteral("甲公司|I1|企业数据|电话错|1"), QStringLiteral("乙'公司|I2|个人数据|地址错|0"),
                                         QStringLiteral("丙公司|O3|企业数据|邮编错|"), QStringLiteral("丁公司|O4|企业数据|名称错|0")});
    // The engine number in the file name keeps each data row's output apart in the shared
    // directory.
    const QString out = file(QStringLiteral("errors_%1.xlsx").arg(int(engine)));
    Run r = f.run({QStringLiteral("export-errors"), QStringLiteral("--flag"), QStringLiteral("末更正"), QStringLiteral("--name"),
                   QStringLiteral("'"), out});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(r.out.value(0), QStringLiteral("数据导出完成!"));
    auto reader = WorkbookReader::open(out);
    // The quote filter leaves only 乙'公司, so the sheet holds the header row and one data row, with
    // the name in column 3.
    QCOMPARE(reader->rowsInUse(), 2);
    QCOMPARE(reader->cellText(2, 3), QStringLiteral("乙'公司"));

    // Nothing matches: no file.
    const QString none = file(QStringLiteral("none_%1.xlsx").arg(int(engine)));
    r = f.run({QStringLiteral("export-errors"), QStringLiteral("--data-type"), QStringLiteral("无此类型"), none});
    QCOMPARE(r.code, 0);
    // An export that matches no rows writes no file, yet still exits 0.
    QVERIFY(!QFile::exists(none));

    // g is a second, empty database, so both imports start with no Adjust_log rows.
    Fixture g(engine);
    r = g.run({QStringLiteral("import-errors"), file(QStringLiteral("errors.xlsx"))});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(r.out, QStringList{QStringLiteral("成功导入数据2条")});
    r = g.run({QStringLiteral("import-errors"), out});
    QCOMPARE(r.out, QStringList{QStringLiteral("成功导入数据1条")});
    // In id order, the two rows from errors.xlsx come first and the row from the export follows;
    // all three are stored with Adjust_Flag 0.
    QCOMPARE(columnOf(g.db.connection(), QStringLiteral("select Customer_Name, Adjust_Flag from Adjust_log order by id")),
             (QStringList{"甲'公司", "李四", "乙'公司"}));
    QCOMPARE(g.db.connection().countRows(QStringLiteral("select * from Adjust_log where Adjust_Flag=0")), qint64(3));
}

void TestErrorDataCli::refusals()
{
    Fixture f(Engine::SQLite);
    // Only 末更正 is accepted as a flag value; 未更正 exits 2, and the message contains the accepted
    // spelling.
    Run r = f.run({QStringLiteral("export-errors"), QStringLiteral("--flag"), QStringLiteral("未更正"), file(QStringLiteral("x.xlsx"))});
    QCOMPARE(r.code, 2);
    QVERIFY2(r.err.contains(QStringLiteral("末更正")), qPrintable(r.err));
    r = cli({QStringLiteral("--ini"), f.ini, QStringLiteral("--user"), QStringLiteral("Admin"), QStringLiteral("--password"),
             QStringLiteral("wrong"), QStringLiteral("mark-returned"), file(QStringLiteral("returned.xlsx"))});
    // A wrong password exits 3, which tells it apart from the 2 given for a rejected argument.
    QCOMPARE(r.code, 3);
    r = cli({QStringLiteral("--ini"), f.ini, QStringLiteral("import-errors"), file(QStringLiteral("errors.xlsx"))});
    // Without --user and --password the import exits 2 and writes no rows.
    QCOMPARE(r.code, 2);
    QCOMPARE(f.db.connection().countRows(QStringLiteral("select * from Adjust_log")), qint64(0));
}

QTEST_GUILESS_MAIN(TestErrorDataCli)
#include "tst_errordata_cli.moc"
