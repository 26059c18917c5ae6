/*
 * Drives AdjustDataLogWindow, ScanBarCodeDialog and ReturnedListImport as a user would, by widget
 * object name, against a fresh database. Fixture hands the test database to a DataModule, installs
 * it and a RecordingWait, and points HOME and the config folder at a temporary directory so
 * exports land where exported() looks. ScriptedDialogs records every dialog and gives the answers
 * queued on it. Tests then click tool buttons, fill editors and compare window state, the dialogs
 * shown and the rows read through conn.
 */
#include "core/data_module.h"
#include "core/wait_indicator.h"
#include "errordata/adjust_data_log_window.h"
#include "errordata/returned_list_import.h"
#include "errordata/scan_bar_code_dialog.h"
#include "office/workbook_reader.h"
#include "platform/data_set.h"
#include "tests/customer/customer_fixture.h"
#include "tests/errordata/errordata_fixture.h"
#include "tests/support/installed.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_database.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Counts showWait calls and tracks whether the indicator is up, so tests can check one showing per
// operation and that it is hidden afterwards, even after an error.
struct RecordingWait : WaitIndicator {
    int shown = 0;
    bool up = false;
    void showWait() override
    {
        ++shown;
        up = true;
    }
    void hideWait() override { up = false; }
};

struct Fixture {
    // Member order matters: home and db are built before dm, which takes its ini path from the
    // database folder.
    explicit Fixture(Engine engine) : db(engine), dm(db.folder() + QStringLiteral("/Account.Ini"))
    {
        // conn is taken before release, so the test can query the connection that dm now holds.
        conn = &db.connection();
        dm.adoptConnection(db.release());
        dm.CurrentUserCode = QStringLiteral("Admin");
        // Exports go under HOME's Documents/Orvane导出, with XDG_DOCUMENTS_DIR unset, and settings
        // go under a temporary .config folder.
        qputenv("HOME", home.path().toUtf8());
        qunsetenv("XDG_DOCUMENTS_DIR");
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral(".config")).toUtf8());
    }
    // The window is destroyed in the destructor body, before any member, so it never outlives dm
    // or the installed indicator.
    ~Fixture() { window.reset(); }
    AdjustDataLogWindow& open()
    {
        // Each call makes a new window; show plus one pass of the event loop lets it settle before
        // the test reads its widgets.
        window = std::make_unique<AdjustDataLogWindow>();
        window->show();
        QCoreApplication::processEvents();
        return *window;
    }
    template <class T = QWidget>
    T* child(const char* name) const { return window->findChild<T*>(QLatin1String(name)); }
    void click(const char* name) { child<QAbstractButton>(name)->click(); }
    // File names in the export folder; the list is empty when nothing was written.
    QStringList exported() const { return QDir(home.filePath(QStringLiteral("Documents/Orvane导出"))).entryList(QDir::Files); }
    int gridRows() const { return child<QTableView>("DBG_Customer")->model()->rowCount(); }
    QStringList names() { return columnOf(*conn, QStringLiteral("select Customer_Name from Adjust_log order by id")); }

    QTemporaryDir home;
    TestDatabase db;
    DataModule dm;
    // Installs dm through setDataModule when the fixture is built, which member order places after
    // dm itself.
    Installed<DataModule> installed{setDataModule, &dm};
    Connection* conn = nullptr;
    ScriptedDialogs dialogs;
    RecordingWait wait;
    Installed<WaitIndicator> waitInstalled{setWaitIndicator, &wait};
    std::unique_ptr<AdjustDataLogWindow> window;
};

// Flags 1, 0 and NULL, for the 末更正 filter and the check box.
const QStringList ThreeRows = {QStringLiteral("甲公司|I1|企业数据|电话错|1"), QStringLiteral("乙公司|I2|个人数据|地址错|0"),
                               QStringLiteral("丙公司|O3|企业数据|邮编错|")};

} // namespace

class TestErrorDataWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(makeLists(m_dir.path()), "the fixtures need Debian's python3 with python3-openpyxl");
    }
    void addSaveAndRefusals_data() { addEngines(); }
    void addSaveAndRefusals();
    void editRenewsDateAndFlag_data() { addEngines(); }
    void editRenewsDateAndFlag();
    void deleteSelectedRows();
    void filterExportImport_data() { addEngines(); }
    void filterExportImport();
    void emptyExportShowsNothing();
    void scanDialog_data() { addEngines(); }
    void scanDialog();
    void returnedListImport();

private:
    QTemporaryDir m_dir;
};

// Adding: caption, details page, the creation date; moving and closing refused; no name, no save.
void TestErrorDataWindow::addSaveAndRefusals()
{
    QFETCH(Engine, engine);
    SKIP_WITHOUT_ENGINE(engine);
    Fixture f(engine);
    insertAdjustRows(*f.conn, ThreeRows);
    AdjustDataLogWindow& w = f.open();
    QCOMPARE(w.windowTitle(), QStringLiteral("更改错误数据"));
    QCOMPARE(f.gridRows(), 3);
    // While browsing, the details frame is disabled until an add or edit starts.
    QVERIFY(!f.child("MainFrame")->isEnabled());

    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    f.click("TB_Add");
    QCOMPARE(w.windowTitle(), QStringLiteral("更改错误数据--增加"));
    QCOMPARE(f.child<QTabWidget>("PageInput")->currentIndex(), 1);
    QVERIFY(f.child("MainFrame")->isEnabled());
    // The new row's Create_Date is set when the add starts, and its date editor stays read-only.
    QVERIFY(w.adjustRows()->value(QStringLiteral("Create_Date")).toDateTime() >= before);
    QVERIFY(!f.child<QWidget>("dtCreateDate")->isEnabled());

    // Every refusal leaves the new row pending.
    f.click("TB_First");
    f.click("TB_Last");
    f.click("TB_Add");
    f.click("SB_Qry");
    f.click("TB_Import");
    f.click("ToolButton1");
    QCOMPARE(f.dialogs.texts(), QStringList(5, QStringLiteral("请先保存当前编辑的信息.")));
    QVERIFY(f.exported().isEmpty());
    // close() returns false, and the new row stays in Insert at recNo 3, after the three rows,
    // counting from 0.
    QVERIFY(!w.close());
    QCOMPARE(f.dialogs.lastText(), QStringLiteral("当前处于编辑状态,请先保存数据."));
    QCOMPARE(w.adjustRows()->state(), DataSet::State::Insert);
    QCOMPARE(w.adjustRows()->recNo(), 3);

    f.dialogs.clear();
    f.click("TB_Save");
    // The first dialog is the message that the name is empty; editMode 1 means the add is still
    // pending.
    QCOMPARE(f.dialogs.shown.value(0).kind, QStringLiteral("message"));
    QCOMPARE(f.dialogs.shown.value(0).text, QStringLiteral("客户名称不能为空"));
    QCOMPARE(w.editMode(), 1);

    f.child<QComboBox>("dbcbx_DataType")->setCurrentText(QStringLiteral("个人数据"));
    f.child<QLineEdit>("edCName")->setText(QStringLiteral("丁'公司"));
    f.child<QPlainTextEdit>("mmNote")->setPlainText(QStringLiteral("身份证错"));
    f.click("TB_Save");
    QCOMPARE(w.editMode(), 0);
    QCOMPARE(w.windowTitle(), QStringLiteral("更改错误数据"));
    QCOMPARE(f.gridRows(), 4);
    // Flag-0 rows are the seeded 乙公司 and the new 丁'公司, so a saved add stores 0.
    QCOMPARE(columnOf(*f.conn, QStringLiteral("select Customer_Name, Data_Type, Note from Adjust_log where Adjust_Flag=0 order by id")),
             (QStringList{"乙公司", "丁'公司"}));

    // Cancel while adding: nothing stored, browsing again.
    f.click("TB_Add");
    f.child<QLineEdit>("edCName")->setText(QStringLiteral("作废"));
    // Cancel discards the pending row, and the grid keeps four.
    f.click("TB_Cancel");
    QCOMPARE(w.editMode(), 0);
    QCOMPARE(f.gridRows(), 4);
    QVERIFY(w.close());
}

// Editing renews the creation date; the check box writes the flag only when it was changed.
void TestErrorDataWindow::editRenewsDateAndFlag()
{
    QFETCH(Engine, engine);
    SKIP_WITHOUT_ENGINE(engine);
    Fixture f(engine);
    insertAdjustRows(*f.conn, ThreeRows);
    AdjustDataLogWindow& w = f.open();
    auto* flag = f.child<QCheckBox>("cbAdjustFlag");
    // The first row, 甲公司 with flag 1, is current when the window opens.
    QVERIFY(flag->isChecked());   // 甲公司 is corrected

    w.adjustRows()->last();   // 丙公司, flag NULL
    QVERIFY(!flag->isChecked());
    const QDateTime began = QDateTime::currentDateTime().addSecs(-1);
    f.click("TB_Edit");
    QCOMPARE(w.windowTitle(), QStringLiteral("更改错误数据--修改"));
    f.child<QLineEdit>("edCCode")->setText(QStringLiteral("O33"));
    f.click("TB_Save");
    DataSet check(*f.conn);
    check.setSql(QStringLiteral("select * from Adjust_log where Customer_Name='丙公司'"));
    check.open();
    QCOMPARE(check.asString(QStringLiteral("Customer_Code")), QStringLiteral("O33"));
    QVERIFY(check.value(QStringLiteral("Create_Date")).toDateTime() >= began);
    // The flag stays NULL because the check box was not touched during that edit.
    QVERIFY(check.isNull(QStringLiteral("Adjust_Flag")));   // untouched, still neither

    f.click("TB_Edit");
    // Changing the box does write 1 on save.
    flag->setChecked(true);
    f.click("TB_Save");
    QCOMPARE(columnOf(*f.conn, QStringLiteral("select Customer_Name from Adjust_log where Adjust_Flag=1 order by id")),
             (QStringList{"甲公司", "丙公司"}));
    // Moving shows each row's flag.
    f.click("TB_First");
    // The second row, 乙公司 with 0, shows unchecked.
    f.click("TB_Next");
    QVERIFY(!flag->isChecked());
}

// One question for all selected rows; No keeps them.
void TestErrorDataWindow::deleteSelectedRows()
{
    Fixture f(Engine::SQLite);
    insertAdjustRows(*f.conn, ThreeRows);
    f.open();
    auto* grid = f.child<QTableView>("DBG_Customer");
    // Selects the first and third rows.
    grid->selectionModel()->select(grid->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    grid->selectionModel()->select(grid->model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // No keeps all three rows; Yes then deletes both selected rows after a single question.
    f.dialogs.answerNo();
    f.click("TB_Delete");
    QCOMPARE(f.names().size(), 3);
    f.dialogs.answerYes();
    f.click("TB_Delete");
    QCOMPARE(f.dialogs.texts(), QStringList(2, QStringLiteral("确实要删除当前数据吗？")));
    QCOMPARE(f.names(), QStringList{"乙公司"});
    QCOMPARE(f.gridRows(), 1);
}

// The filter picks the rows on show; the export writes only those; the import adds its rows to the
// rows on show whatever the filter.
void TestErrorDataWindow::filterExportImport()
{
    QFETCH(Engine, engine);
    SKIP_WITHOUT_ENGINE(engine);
    Fixture f(engine);
    insertAdjustRows(*f.conn, ThreeRows);
    f.open();
    // 末更正 shows only 乙公司; 丙公司, with a NULL flag, is left out.
    f.child<QComboBox>("cbxAdjustFlag")->setCurrentText(QStringLiteral("末更正"));
    f.click("SB_Qry");
    QCOMPARE(f.gridRows(), 1);
    // Empty flag text drops that condition, and 企业数据 then gives 甲公司 and 丙公司.
    f.child<QComboBox>("cbxAdjustFlag")->setCurrentText(QString());
    f.child<QComboBox>("cbxDataType")->setCurrentText(QStringLiteral("企业数据"));
    f.click("SB_Qry");
    QCOMPARE(f.gridRows(), 2);

    // Yes answers the confirmation; the file name starts with 错误数据_.
    f.dialogs.answerYes();
    f.click("ToolButton1");
    const QStringList files = f.exported();
    QCOMPARE(files.size(), 1);
    QVERIFY2(files.first().startsWith(QStringLiteral("错误数据_")), qPrintable(files.first()));
    QCOMPARE(f.dialogs.shown.value(0).text, QStringLiteral("确认导出excel表吗？"));
    QVERIFY(f.dialogs.shown.value(1).text.startsWith(QStringLiteral("数据导出完成!")));
    // The wait indicator showed once and is down again.
    QCOMPARE(f.wait.shown, 1);
    QVERIFY(!f.wait.up);
    auto reader = WorkbookReader::open(f.home.filePath(QStringLiteral("Documents/Orvane导出/") + files.first()));
    // A caption row plus the two filtered rows; 丙公司 is in row 3, column 3.
    QCOMPARE(reader->rowsInUse(), 3);
    QCOMPARE(reader->cellText(3, 3), QStringLiteral("丙公司"));

    // Cancel at the question: no second file.
    f.click("ToolButton1");
    QCOMPARE(f.exported().size(), 1);

    f.dialogs.clear();
    f.dialogs.answerFile(m_dir.filePath(QStringLiteral("errors.xlsx")));
    f.click("TB_Import");
    // The first entry, with empty text, is the file dialog; the count message follows.
    QCOMPARE(f.dialogs.texts(), (QStringList{QString(), QStringLiteral("成功导入数据2条")}));
    QCOMPARE(f.dialogs.shown.value(1).kind, QStringLiteral("message"));
    // Two shown rows plus two imported; the table now holds five.
    QCOMPARE(f.gridRows(), 4);
    QVERIFY(!f.wait.up);
    QCOMPARE(f.names().size(), 5);

    // A file that is no workbook: the error only, no count.
    f.dialogs.clear();
    // The test expects one error dialog, no count message and the indicator hidden.
    f.dialogs.answerFile(m_dir.filePath(QStringLiteral("make_lists_missing.xlsx")));
    f.click("TB_Import");
    QCOMPARE(f.dialogs.count(QStringLiteral("error")), 1);
    QCOMPARE(f.dialogs.count(QStringLiteral("message")), 0);
    QVERIFY(!f.wait.up);
}

void TestErrorDataWindow::emptyExportShowsNothing()
{
    Fixture f(Engine::SQLite);
    f.open();
    f.click("ToolButton1");
    // With no rows, no question is asked, no file is written and no indicator is shown.
    QVERIFY(f.dialogs.shown.isEmpty());
    QVERIFY(f.exported().isEmpty());
    QVERIFY(!f.wait.up);
}

// A scanner types the code and Enter: one customer marked per scan, two log lines each.
void TestErrorDataWindow::scanDialog()
{
    QFETCH(Engine, engine);
    SKIP_WITHOUT_ENGINE(engine);
    Fixture f(engine);
    CustomerRow a;
    a.company = QStringLiteral("甲公司");
    a.linkMan = QStringLiteral("张三");
    insertCustomers(*f.conn, {a}, QStringLiteral("SCAN"));
    const QString code = columnOf(*f.conn, QStringLiteral("select Code from Customer")).value(0);

    ScanBarCodeDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("扫描枪采集退信记录"));
    auto* input = dialog.findChild<QLineEdit*>(QStringLiteral("Edit1"));
    // The input has focus when shown, so a scanner can type straight into it.
    QCOMPARE(QApplication::focusWidget(), input);

    for (int scan = 0; scan < 2; ++scan) {
        QTest::keyClicks(input, code);
        QTest::keyClick(input, Qt::Key_Return);
        QVERIFY(dialog.isVisible());
        // After a successful scan the dialog stays open and the input is cleared for the next
        // code.
        QCOMPARE(dialog.inputText(), QString());
    }
    const QString line = QStringLiteral("客户编号：%1  联系人：张三").arg(code);
    QCOMPARE(dialog.logLines(), (QStringList{line, QStringLiteral("更新成功"), line, QStringLiteral("更新成功")}));
    QCOMPARE(columnOf(*f.conn, QStringLiteral("select RejectData from Customer")), QStringList{"是"});
    QVERIFY(f.dialogs.shown.isEmpty());

    QTest::keyClicks(input, QStringLiteral("NO'BODY"));
    // Enter works like Return; an unknown code gives one message, keeps the text and adds no log
    // line.
    QTest::keyClick(input, Qt::Key_Enter);
    QCOMPARE(f.dialogs.texts(), QStringList{QStringLiteral("查不到此客户资料")});
    QCOMPARE(dialog.inputText(), QStringLiteral("NO'BODY"));
    QCOMPARE(dialog.logLines().size(), 4);

    input->clear();
    // Empty input is refused with a message.
    QTest::keyClick(input, Qt::Key_Return);
    QCOMPARE(f.dialogs.lastText(), QStringLiteral("输入框内容不能为空"));

    // Closing hides it; the log is there when it shows again, until "清空显示".
    dialog.close();
    dialog.show();
    QCOMPARE(dialog.logLines().size(), 4);
    dialog.findChild<QAbstractButton*>(QStringLiteral("Button1"))->click();
    QVERIFY(dialog.logLines().isEmpty());
}

// The list import's message follows the loop; a file that does not open gives the error alone.
void TestErrorDataWindow::returnedListImport()
{
    Fixture f(Engine::SQLite);
    CustomerRow a;
    a.company = QStringLiteral("甲公司");
    CustomerRow b = a;
    b.scope = QStringLiteral("N");
    insertCustomers(*f.conn, {a, b});
    QWidget parent;
    f.dialogs.answerFile(m_dir.filePath(QStringLiteral("returned.xlsx")));
    ReturnedListImport::run(&parent);
    // The empty first text is the file dialog; both 甲公司 customers are marked.
    QCOMPARE(f.dialogs.texts(), (QStringList{QString(), QStringLiteral("成功为错误数据打上退信标记")}));
    QCOMPARE(f.dialogs.shown.value(1).kind, QStringLiteral("message"));
    QCOMPARE(f.conn->countRows(QStringLiteral("select * from Customer where RejectData='是'")), qint64(2));
    QCOMPARE(f.wait.shown, 1);
    QVERIFY(!f.wait.up);

    // An update the database refuses: the message first, then the error.
    f.conn->execute(QStringLiteral("create trigger refuse before update on Customer begin select raise(abort, '不许改'); end"));
    f.dialogs.clear();
    f.dialogs.answerFile(m_dir.filePath(QStringLiteral("returned.xlsx")));
    ReturnedListImport::run(&parent);
    QCOMPARE(f.dialogs.shown.value(1).text, QStringLiteral("成功为错误数据打上退信标记"));
    QCOMPARE(f.dialogs.shown.value(2).kind, QStringLiteral("error"));

    f.dialogs.clear();
    // A missing file gives one error and no success message.
    f.dialogs.answerFile(m_dir.filePath(QStringLiteral("no_such_list.xlsx")));
    ReturnedListImport::run(&parent);
    QCOMPARE(f.dialogs.count(QStringLiteral("message")), 0);
    QCOMPARE(f.dialogs.count(QStringLiteral("error")), 1);
    QVERIFY(!f.wait.up);

    // Cancel in the open dialog: nothing else.
    f.dialogs.clear();
    // With no file queued, the open dialog is the only one shown.
    ReturnedListImport::run(&parent);
    QCOMPARE(f.dialogs.shown.size(), 1);
}

QTEST_MAIN(TestErrorDataWindow)
#include "tst_error_data_window.moc"
