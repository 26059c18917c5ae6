// orvane-cli export-customers and import-customers, run as a script runs them, checked against the
// workbook written and the rows stored.
#include "customer/customer_export.h"
#include "office/workbook_reader.h"
#include "office/workbook_writer.h"
#include "platform/connection.h"
#include "platform/cursor.h"
#include "tests/customer/customer_fixture.h"
#include "tests/support/cli_process.h"
#include "tests/support/test_database.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

using Run = CliRun;

// Every run starts the ORVANE_CLI binary through runCli and passes 120000 as its limit, so a test
// reads only the exit code and the captured out and err streams.
Run cli(const QStringList& args) { return runCli(QStringLiteral(ORVANE_CLI), args, 120000); }

// "2=甲公司|13=企业数据": one sheet row by column number, under the caption row.
void writeSheet(const QString& path, const QStringList& rows)
{
    // Sheet row 1 gets the captions in export column order, which is the header the importer
    // reads. Data start at row 2, so rows[0] lands on row 2. For example, "2=甲公司|13=企业数据" fills
    // cells (2,2) and (2,13). Only the first '=' splits a cell, so the text may hold more '='
    // signs. A column that is not named stays unwritten: "2=二" leaves the data type empty.
    WorkbookWriter w(path);
    for (int c = 0; c < CustomerExport::ColumnCount; ++c)
        w.setCellText(1, c + 1, CustomerExport::captions()[c]);
    for (int r = 0; r < rows.size(); ++r)
        for (const QString& cell : rows[r].split(QLatin1Char('|'), Qt::SkipEmptyParts))
            w.setCellText(r + 2, cell.section(QLatin1Char('='), 0, 0).toInt(), cell.section(QLatin1Char('='), 1));
    w.close();
}

// Action_log as "user|action|count|description", in id order.
QStringList history(Connection& c)
{
    QStringList rows;
    // Rows are ordered by ID so that the list follows the order of writing.
    Cursor q = c.query(QStringLiteral("select UserCode, Action_Des, RecordCount, Translate_Sql from Action_log order by ID"));
    while (q.next())
        rows << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()}.join(
            QLatin1Char('|'));
    return rows;
}

// Returns the first column of each result row as text, in the order the query gives.
QStringList column(Connection& c, const QString& sql)
{
    QStringList values;
    Cursor q = c.query(sql);
    while (q.next())
        values << q.value(0).toString();
    return values;
}

} // namespace

// Each _data slot adds one row per engine through addEngines, so these tests run once per engine.
// refusals has no _data slot and runs on SQLite only.
class TestCliExchange : public QObject {
    Q_OBJECT
private slots:
    void exportThenImportBack_data() { addEngines(); }
    void exportThenImportBack();
    void importStopsAndFails_data() { addEngines(); }
    void importStopsAndFails();
    void refusals();
};

// Every matching row reaches the workbook (not one page), the history row names the user, and the
// sheet goes back in: a repeat in its own scope, new rows in the other.
void TestCliExchange::exportThenImportBack()
{
    QFETCH(Engine, engine);
    SKIP_WITHOUT_ENGINE(engine);
    TestDatabase db(engine);
    Connection& c = db.connection();
    // Of the 180 rows in scope Y, 150 carry the quoted company, so the company filter must pick
    // exactly those 150 and escape the quote. The 5 rows in scope N share the company, so the
    // later import into N finds 5 repeats.
    insertNumbered(c, 150, QStringLiteral("Y"), QStringLiteral("甲'公司"));
    insertNumbered(c, 30, QStringLiteral("Y"), QStringLiteral("乙公司"));
    insertNumbered(c, 5, QStringLiteral("N"), QStringLiteral("甲'公司"));
    // The password is set so that the run without --password would not log in as this user.
    c.execute(QStringLiteral("update Pub_User set UserPassWord='s3cret' where UserCode='Admin'"));
    const QString ini = db.writeIni();
    const QStringList login{QStringLiteral("--ini"), ini, QStringLiteral("--user"), QStringLiteral("Admin"), QStringLiteral("--password"),
                            QStringLiteral("s3cret")};
    // The name holds a space and non-ASCII text. The "old" bytes written just below must be
    // replaced by the workbook, not left in place.
    const QString out = QDir(db.folder()).filePath(QStringLiteral("甲 公司.xlsx"));
    // A file of that name is replaced.
    {
        QFile old(out);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }

    Run r = cli(login + QStringList{"export-customers", "--scope", "Y", "--company", "甲'", out});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // Four stdout lines in order: total found, count exported, done, then the path with native
    // separators.
    QCOMPARE(r.out, (QStringList{QStringLiteral("查询出总数据条数为:150条"), QStringLiteral("已导出 150 条"), QStringLiteral("数据导出完成!"),
                                 QStringLiteral("文件保存在：") + QDir::toNativeSeparators(out)}));
    {
        auto sheet = WorkbookReader::open(out);
        // 151 is the caption row plus the 150 matches, so no page limit cut the export short.
        QCOMPARE(sheet->rowsInUse(), 151);
        for (int col = 1; col <= CustomerExport::ColumnCount; ++col)
            QCOMPARE(sheet->cellText(1, col), CustomerExport::captions()[col - 1]);
        QStringList companies;
        for (int row = 2; row <= 151; ++row) {
            companies << sheet->cellText(row, 2);
            QCOMPARE(sheet->cellText(row, 13), QStringLiteral("企业数据"));
        }
        // The first and last data rows are the numbered companies 1 and 150, so the rows keep
        // their numbered order.
        QCOMPARE(companies.first(), QStringLiteral("甲'公司1"));
        QCOMPARE(companies.last(), QStringLiteral("甲'公司150"));
        QCOMPARE(sheet->cellText(2, 4), QStringLiteral("联系人1"));
        // Cell 7 is empty, yet cell 4 and the cells after 7 still hold their own values.
        QCOMPARE(sheet->cellText(2, 7), QString());   // no fax: an empty cell, the columns after it in place
        QVERIFY(!sheet->cellText(2, 1).isEmpty());
    }
    // The description stores the condition with its quote unescaped and a trailing space. The
    // count is the number exported.
    QCOMPARE(history(c), QStringList{QStringLiteral("Admin|导出|150|查询内部资料全部条件：公司名称包含：甲' ")});

    // The advanced form's conditions.
    const QString advanced = QDir(db.folder()).filePath(QStringLiteral("advanced.xlsx"));
    // Right mode is expected to match 2 rows, which fits a match on the end of the name. 甲'公司13 or
    // 乙公司30 contain 公司3 but do not end with it.
    r = cli(login + QStringList{"export-customers", "--scope", "Y", "--advanced", "--company", "公司3", "--company-mode", "right", advanced});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(r.out.value(1), QStringLiteral("已导出 2 条"));   // 乙公司3 and 甲'公司3
    // 3 is the caption row plus the two matches.
    QCOMPARE(WorkbookReader::open(advanced)->rowsInUse(), 3);

    // No matching row: no file, but the history row all the same, as the window's click writes it.
    const QString none = QDir(db.folder()).filePath(QStringLiteral("none.xlsx"));
    // No match still exits 0 and prints the zero total. It writes no file, but it does add a third
    // history row with count 0.
    r = cli(login + QStringList{"export-customers", "--scope", "Y", "--company", "无此公司", none});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out.value(0), QStringLiteral("查询出总数据条数为:0条"));
    QVERIFY(!QFile::exists(none));
    QCOMPARE(history(c).size(), 3);
    QVERIFY(history(c).last().startsWith(QStringLiteral("Admin|导出|0|")));

    // Back into its own scope every row is a repeat; into the other every row is new, with O codes.
    r = cli(login + QStringList{"import-customers", "--scope", "Y", out});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(r.out, (QStringList{QStringLiteral("成功导入数据0条"), QStringLiteral("因重复没有导入的有:150条")}));
    // Into N, the 5 stored N rows make 5 repeats and the other 145 are new.
    r = cli(login + QStringList{"import-customers", "--scope", "N", out});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(r.out, (QStringList{QStringLiteral("成功导入数据145条"), QStringLiteral("因重复没有导入的有:5条")}));
    QCOMPARE(c.countRows(QStringLiteral("select * from Customer where Self_Data='N' and Code like 'O%' and RejectData='否'")), 145);
    // 150 is the 5 rows stored earlier plus the 145 imported. The doubled quote is SQL escaping.
    QCOMPARE(c.countRows(QStringLiteral("select * from Customer where Self_Data='N' and Company_Name like '甲''公司%'")), 150);
    // Scope Y is untouched: 150 + 30.
    QCOMPARE(c.countRows(QStringLiteral("select * from Customer where Self_Data='Y'")), 180);
    // The import keeps no history row, as in the window.
    QCOMPARE(history(c).size(), 3);
}

// The window's stop at an empty data type and its counts before an error, on the command line.
void TestCliExchange::importStopsAndFails()
{
    QFETCH(Engine, engine);
    SKIP_WITHOUT_ENGINE(engine);
    TestDatabase db(engine);
    const QString ini = db.writeIni();
    const QStringList login{QStringLiteral("--ini"), ini, QStringLiteral("--user"), QStringLiteral("Admin")};
    QDir dir(db.folder());

    const QString stops = dir.filePath(QStringLiteral("stops.xlsx"));
    // 一 is imported and then repeats. 二 has no data type and stops the import, so 三 is never read.
    // Stopping still exits 0 and prints the counts after the message.
    writeSheet(stops, {"2=一|13=企业数据", "2=一|13=企业数据", "2=二", "2=三|13=企业数据"});
    Run r = cli(login + QStringList{"import-customers", "--scope", "Y", stops});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(r.out, (QStringList{QStringLiteral("检查到 数据类型 为空，将不被导入"), QStringLiteral("成功导入数据1条"),
                                 QStringLiteral("因重复没有导入的有:1条")}));

    const QString fails = dir.filePath(QStringLiteral("fails.xlsx"));
    // 五 has 明年 in cell 12 and fails. It is sheet row 3 because rows[1] lands on row 3. The counts
    // before it are still printed and the exit code is 1.
    writeSheet(fails, {"2=四|13=企业数据", "2=五|13=企业数据|12=明年", "2=六|13=企业数据"});
    r = cli(login + QStringList{"import-customers", "--scope", "Y", fails});
    QCOMPARE(r.code, 1);
    QCOMPARE(r.out, (QStringList{QStringLiteral("成功导入数据1条"), QStringLiteral("因重复没有导入的有:0条")}));
    QVERIFY2(r.err.contains(QStringLiteral("第 3 行")) && r.err.contains(QStringLiteral("明年")), qPrintable(r.err));
    // Only 一 and 四 are stored: the failing row is not kept, and 六 after it is never read.
    QCOMPARE(column(db.connection(), QStringLiteral("select Company_Name from Customer order by ID")),
             (QStringList{QStringLiteral("一"), QStringLiteral("四")}));

    // A file that is no workbook: the reason, no counts, nothing stored.
    const QString text = dir.filePath(QStringLiteral("notes.xlsx"));
    {
        QFile f(text);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("just some notes\n");
    }
    // A text file named .xlsx and a missing file both exit 1 with nothing on stdout. err names the
    // file or says 不存在.
    for (const QString& bad : {text, dir.filePath(QStringLiteral("missing.xlsx"))}) {
        r = cli(login + QStringList{"import-customers", "--scope", "Y", bad});
        QCOMPARE(r.code, 1);
        QVERIFY(r.out.isEmpty());
        QVERIFY2(r.err.contains(QFileInfo(bad).fileName()) || r.err.contains(QStringLiteral("不存在")), qPrintable(r.err));
    }
    // Neither bad file added a row; the 2 are those from the two sheets above.
    QCOMPARE(db.connection().countRows(QStringLiteral("select * from Customer")), 2);
}

void TestCliExchange::refusals()
{
    TestDatabase db(Engine::SQLite);
    Connection& c = db.connection();
    // viewer may only query. inside may export and import but lacks Edit_OutData, which the cases
    // expect to refuse scope N.
    c.execute(QStringLiteral("insert into Pub_User (UserCode, UserName, Query, Export, Import, Edit_OutData) values "
                             "('viewer', '查询员', 1, 0, 0, 0), ('inside', '内部', 1, 1, 1, 0)"));
    // Three N rows make a baseline, so the count of 3 below shows that no refused import stored
    // anything.
    insertNumbered(c, 3, QStringLiteral("N"));
    const QString ini = db.writeIni();
    QDir dir(db.folder());
    const QString out = dir.filePath(QStringLiteral("out.xlsx"));
    const QString in = dir.filePath(QStringLiteral("in.xlsx"));
    writeSheet(in, {"2=一|13=企业数据"});
    auto as = [&](const QString& user, const QStringList& args) {
        return cli(QStringList{QStringLiteral("--ini"), ini, QStringLiteral("--user"), user} + args);
    };

    struct Case {
        const char* what;
        QString user;
        QStringList args;
        int code;
        QString reason;
    };
    // A missing right exits 3 and bad or missing arguments exit 2. Each refusal leaves stdout
    // empty. The scope is case-sensitive: "y" is refused.
    const QList<Case> cases{
        {"export without the right", "viewer", {"export-customers", "--scope", "Y", out}, 3, "没有导出权限"},
        {"import without the right", "viewer", {"import-customers", "--scope", "Y", in}, 3, "没有导入权限"},
        {"entrusted export without the right", "inside", {"export-customers", "--scope", "N", out}, 3, "托管"},
        {"entrusted import without the right", "inside", {"import-customers", "--scope", "N", in}, 3, "托管"},
        {"no output named", "inside", {"export-customers", "--scope", "Y"}, 2, "缺少参数"},
        {"no file named", "inside", {"import-customers", "--scope", "Y"}, 2, "缺少参数"},
        {"no scope", "inside", {"import-customers", in}, 2, "--scope"},
        {"a scope that does not exist", "inside", {"export-customers", "--scope", "y", out}, 2, "--scope"},
        {"a folder that does not exist", "inside", {"export-customers", "--scope", "Y", dir.filePath("no/such/out.xlsx")}, 2, "不存在"},
        {"an import option the import does not take", "inside", {"import-customers", "--scope", "Y", "--company", "甲", in}, 2, "company"},
    };
    for (const Case& k : cases) {
        const Run r = as(k.user, k.args);
        QVERIFY2(r.code == k.code, k.what);
        QVERIFY2(r.err.contains(k.reason), qPrintable(QString::fromLatin1(k.what) + QStringLiteral(": ") + r.err));
        QVERIFY2(r.out.isEmpty(), k.what);
    }
    // After every refusal there is no output file, no new customer and no history row.
    QVERIFY(!QFile::exists(out));
    QCOMPARE(c.countRows(QStringLiteral("select * from Customer")), 3);
    QCOMPARE(c.countRows(QStringLiteral("select * from Action_log")), 0);

    // The same user with the rights does both in the internal scope.
    Run r = as(QStringLiteral("inside"), {"import-customers", "--scope", "Y", in});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    r = as(QStringLiteral("inside"), {"export-customers", "--scope", "Y", out});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(WorkbookReader::open(out)->cellText(2, 2), QStringLiteral("一"));
    QCOMPARE(history(c), QStringList{QStringLiteral("inside|导出|1|查询内部资料全部条件：")});
}

QTEST_GUILESS_MAIN(TestCliExchange)
#include "tst_cli_exchange.moc"
