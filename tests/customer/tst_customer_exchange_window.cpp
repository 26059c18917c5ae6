/*
 * Drives CustomerWindow's spreadsheet export and import from start to finish, through its buttons
 * and menu actions, against a real test database for each engine. Fixture owns a temporary home,
 * the database and the DataModule. It installs the data module and a RecordingWait as hooks, and
 * it opens the window. ScriptedDialogs supplies the answers and records each dialog shown. Each
 * test checks the files written under the home's documents folder, the Action_log rows, the
 * Customer counts and the wait indicator's calls. writeSheet builds the import workbooks: a
 * caption row, then one company per row.
 */
#include "core/data_module.h"
#include "core/wait_indicator.h"
#include "customer/customer_export.h"
#include "customer/customer_window.h"
#include "office/workbook_reader.h"
#include "office/workbook_writer.h"
#include "tests/customer/customer_fixture.h"
#include "tests/support/installed.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_database.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

// Records what the window shows on the wait window.
struct RecordingWait : WaitIndicator {
    // Counts showWait calls, so a test can tell how many long operations ran; up tells whether the
    // wait window is on screen right now.
    int shown = 0;
    bool up = false;
    // Every progress line in the order it arrived, used to check that the import limits how often
    // it updates.
    QStringList progress;
    void showWait() override
    {
        ++shown;
        up = true;
    }
    void hideWait() override { up = false; }
    void showProgress(const QString& line) override { progress << line; }
};

struct Fixture {
    // Members are built in declaration order, so db exists before dm reads its folder. conn is
    // taken before release() passes the connection to dm, which lets the tests query through the
    // same connection.
    explicit Fixture(Engine engine) : db(engine), dm(db.folder() + QStringLiteral("/Account.Ini"))
    {
        conn = &db.connection();
        dm.adoptConnection(db.release());
        dm.CurrentUserCode = QStringLiteral("Admin");
        // The exports go to the documents folder of a home of the test's own.
        qputenv("HOME", home.path().toUtf8());
        // With the documents variable cleared and the config home moved inside the temporary home,
        // the documents folder is expected under home/Documents, where exported() looks.
        qunsetenv("XDG_DOCUMENTS_DIR");
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral(".config")).toUtf8());
    }
    // Resetting here makes the window go before any other member is destroyed.
    ~Fixture() { window.reset(); }
    CustomerWindow& open(const QString& flag = QStringLiteral("Y"))
    {
        window = std::make_unique<CustomerWindow>();
        window->setSelfDataFlag(flag);
        window->resize(1000, 700);
        window->show();
        // Lets pending show and layout events run before the test clicks anything.
        QCoreApplication::processEvents();
        return *window;
    }
    // Buttons are found by object name, so renaming one in the window breaks these tests.
    void click(const char* name) { window->findChild<QAbstractButton*>(QLatin1String(name))->click(); }
    QStringList exported() const
    {
        return QDir(home.filePath(QStringLiteral("Documents/Orvane导出"))).entryList(QDir::Files);
    }
    QString exportedPath(const QString& name) const { return home.filePath(QStringLiteral("Documents/Orvane导出/") + name); }
    QStringList history()
    {
        QStringList rows;
        // Each row is joined as user|description|count|condition in id order, so a whole log
        // compares against one list.
        Cursor c = conn->query(QStringLiteral("select UserCode, Action_Des, RecordCount, Translate_Sql from Action_log order by id"));
        while (c.next())
            rows << QStringLiteral("%1|%2|%3|%4").arg(c.value(0).toString(), c.value(1).toString(), c.value(2).toString(), c.value(3).toString());
        return rows;
    }
    // The condition is appended verbatim after "where"; callers pass fixed SQL only.
    qint64 count(const QString& where) { return conn->countRows(QStringLiteral("select * from Customer where ") + where); }

    QTemporaryDir home;
    TestDatabase db;
    DataModule dm;
    Installed<DataModule> installed{setDataModule, &dm};
    Connection* conn = nullptr;
    ScriptedDialogs dialogs;
    RecordingWait wait;
    Installed<WaitIndicator> waitInstalled{setWaitIndicator, &wait};
    std::unique_ptr<CustomerWindow> window;
};

// Row 1 holds every export caption; each company goes in column 2 and its data type in column 13,
// one row per company from row 2. A name starting with '-' gets an empty data type, which
// importStopsAndFails uses to raise the empty-type warning. For example, {A, B} fill rows 2 and 3.
void writeSheet(const QString& path, const QStringList& companies, const QString& dataType = QStringLiteral("企业数据"))
{
    WorkbookWriter w(path);
    for (int c = 0; c < CustomerExport::ColumnCount; ++c)
        w.setCellText(1, c + 1, CustomerExport::captions()[c]);
    for (int r = 0; r < companies.size(); ++r) {
        w.setCellText(r + 2, 2, companies[r]);
        w.setCellText(r + 2, 13, companies[r].startsWith(QLatin1Char('-')) ? QString() : dataType);
    }
    w.close();
}

} // namespace

class TestCustomerExchangeWindow : public QObject {
    Q_OBJECT
private slots:
    // The data slot fills the engine column, so the test runs once per engine; SKIP_WITHOUT_ENGINE
    // skips any engine that is not available.
    void exportWritesEveryRowOfTheLastQuery_data() { addEngines(); }
    void exportWritesEveryRowOfTheLastQuery();
    void exportCancelledOrEmptyStillLogs();
    void importShowsCounts_data() { addEngines(); }
    void importShowsCounts();
    void importStopsAndFails();
};

void TestCustomerExchangeWindow::exportWritesEveryRowOfTheLastQuery()
{
    QFETCH(Engine, engine);
    SKIP_WITHOUT_ENGINE(engine);
    Fixture f(engine);
    // Adds 250 rows flagged Y and 3 flagged N; the window is opened with Y, so only the 250 are
    // exported and logged.
    insertNumbered(*f.conn, 250);
    insertNumbered(*f.conn, 3, QStringLiteral("N"));
    f.open();
    f.click("SB_Qry");
    // Drops the query's dialogs, so index 0 of shown is the export's question.
    f.dialogs.clear();
    f.dialogs.answerYes();
    f.click("TB_Export");

    const QStringList files = f.exported();
    QCOMPARE(files.size(), 1);
    QVERIFY2(files.first().startsWith(QStringLiteral("内部客户资料_")), qPrintable(files.first()));
    const QString path = f.exportedPath(files.first());
    QCOMPARE(f.dialogs.shown.value(0).kind, QStringLiteral("okcancel"));
    QCOMPARE(f.dialogs.shown.value(0).text, QStringLiteral("确认导出excel表吗？"));
    QCOMPARE(f.dialogs.shown.value(1).kind, QStringLiteral("notice"));
    QCOMPARE(f.dialogs.shown.value(1).text, QStringLiteral("数据导出完成!\n文件保存在：") + QDir::toNativeSeparators(path));
    // No spreadsheet program on the test's platform: the user is told where the file is.
    QCOMPARE(f.dialogs.shown.value(2).kind, QStringLiteral("notice"));
    QVERIFY(f.dialogs.shown.value(2).text.endsWith(QDir::toNativeSeparators(path)));
    QCOMPARE(f.dialogs.count(QStringLiteral("error")), 0);
    QCOMPARE(f.wait.shown, 2);   // the query, the export
    QVERIFY(!f.wait.up);

    auto reader = WorkbookReader::open(path);
    QCOMPARE(reader->rowsInUse(), 251);   // all rows, not the page of 100 on show
    QCOMPARE(reader->cellText(1, 2), QStringLiteral("公司名称"));
    // Row 251 holds the 250th company, because row 1 is the caption row.
    QCOMPARE(reader->cellText(251, 2), QStringLiteral("测试公司250"));
    QCOMPARE(f.history(), QStringList{QStringLiteral("Admin|导出|250|查询内部资料全部条件：")});

    // A second export: a second file and a second history row.
    f.dialogs.answerYes();
    f.click("TB_Export");
    QCOMPARE(f.exported().size(), 2);
    QCOMPARE(f.history().size(), 2);
}

void TestCustomerExchangeWindow::exportCancelledOrEmptyStillLogs()
{
    Fixture f(Engine::SQLite);
    insertNumbered(*f.conn, 7);
    f.open();
    // Before any query: no rows, no question, a history row with no description.
    f.click("TB_Export");
    QVERIFY(f.dialogs.shown.isEmpty());
    QCOMPARE(f.history(), QStringList{QStringLiteral("Admin|导出|0|")});
    // Cancel: nothing written, still logged with the query's total.
    f.click("SB_Qry");
    f.dialogs.clear();
    // No answer is scripted this time, and the test treats the question as cancelled.
    f.click("TB_Export");
    QCOMPARE(f.dialogs.texts(), QStringList{QStringLiteral("确认导出excel表吗？")});
    QVERIFY(f.exported().isEmpty());
    QCOMPARE(f.history().value(1), QStringLiteral("Admin|导出|7|查询内部资料全部条件："));
}

void TestCustomerExchangeWindow::importShowsCounts()
{
    QFETCH(Engine, engine);
    SKIP_WITHOUT_ENGINE(engine);
    Fixture f(engine);
    insertNumbered(*f.conn, 2, QStringLiteral("N"));   // 测试公司1, 测试公司2 with linkmen
    CustomerWindow& w = f.open(QStringLiteral("N"));
    f.click("SB_Qry");
    // Only the 2 rows flagged N are counted, because the window was opened with N.
    QCOMPARE(w.pager().total().recordCount, 2);
    const QString path = f.home.filePath(QStringLiteral("客户.xlsx"));
    QStringList companies;
    // 1200 new names plus a repeat of the first, so one row is a duplicate within the sheet
    // itself: 1200 imported, 1 skipped.
    for (int i = 1; i <= 1200; ++i)
        companies << QStringLiteral("新公司%1").arg(i);
    companies << QStringLiteral("新公司1");
    writeSheet(path, companies);

    f.dialogs.clear();
    f.dialogs.answerFile(path);
    w.findChild<QAction*>(QStringLiteral("MIOut"))->trigger();
    // The first entry is the file prompt, whose text is empty.
    QCOMPARE(f.dialogs.texts(), (QStringList{QString(), QStringLiteral("成功导入数据1200条\r因重复没有导入的有:1条")}));
    QCOMPARE(f.count(QStringLiteral("Self_Data='N' and Code like 'O%'")), 1200);
    // 2 existing rows plus 1200 imported gives 1202.
    QCOMPARE(w.pager().total().recordCount, 1202);   // the last query's total grows by the rows added
    QVERIFY(!f.wait.up);
    // Progress lines come a few times a second at most, never per row.
    QVERIFY2(f.wait.progress.size() < 40, qPrintable(f.wait.progress.join(u',')));
    for (const QString& line : f.wait.progress)
        QVERIFY(line.startsWith(QStringLiteral("已导入 ")));

    // Cancel in the open dialog: nothing at all.
    f.dialogs.clear();
    // No file is scripted, so the open dialog is refused and nothing else is shown.
    w.findChild<QAction*>(QStringLiteral("MIOut"))->trigger();
    QCOMPARE(f.dialogs.shown.size(), 1);
    QCOMPARE(f.dialogs.shown.first().kind, QStringLiteral("open"));
}

void TestCustomerExchangeWindow::importStopsAndFails()
{
    Fixture f(Engine::SQLite);
    CustomerWindow& w = f.open();
    const QString path = f.home.filePath(QStringLiteral("stop.xlsx"));
    // The middle row has no data type. The warning stops the import there, so only the first row
    // is stored: one imported, and the table holds 1 row.
    writeSheet(path, {QStringLiteral("甲"), QStringLiteral("-空类型"), QStringLiteral("乙")});
    f.dialogs.answerFile(path);
    w.findChild<QAction*>(QStringLiteral("MIInner"))->trigger();
    QCOMPARE(f.dialogs.texts().mid(1), (QStringList{QStringLiteral("检查到 数据类型 为空，将不被导入"),
                                                    QStringLiteral("成功导入数据1条\r因重复没有导入的有:0条")}));
    // mid(1) above skips the file prompt; the warning is a message dialog.
    QCOMPARE(f.dialogs.shown.value(1).kind, QStringLiteral("message"));
    QCOMPARE(f.count(QStringLiteral("1=1")), 1);

    // A file that is no workbook: the error, and no counts.
    const QString text = f.home.filePath(QStringLiteral("notes.xlsx"));
    QFile file(text);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a workbook\n");
    file.close();
    f.dialogs.clear();
    f.dialogs.answerFile(text);
    w.findChild<QAction*>(QStringLiteral("MIInner"))->trigger();
    QCOMPARE(f.dialogs.shown.size(), 2);
    QCOMPARE(f.dialogs.shown.value(1).kind, QStringLiteral("error"));
    QVERIFY(f.dialogs.shown.value(1).text.contains(QStringLiteral("notes.xlsx")));
    // The wait window is hidden again even when the import fails.
    QVERIFY(!f.wait.up);
}

QTEST_MAIN(TestCustomerExchangeWindow)
#include "tst_customer_exchange_window.moc"
