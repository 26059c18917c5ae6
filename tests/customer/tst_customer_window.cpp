/*
 * Drives CustomerWindow through its widgets, found by object name, on a fresh test database:
 * captions and layout, add/edit/cancel modes, save checks, deletion, user rights, quick query and
 * paging, pick lists, keyboard use and focus. Each test builds a Fixture, which opens the
 * database, adds two users with limited rights, hands the connection to a DataModule set up for
 * the run and holds a ScriptedDialogs that records each dialog and takes yes/no answers set ahead
 * of the click. Tests then click buttons or set text and compare widget state, the dialog texts
 * and rows counted straight from the Customer table through the connection the fixture kept.
 */
#include "core/data_module.h"
#include "core/shell_commands.h"
#include "customer/customer_window.h"
#include "db/schema.h"
#include "platform/data_set.h"
#include "platform/date_text.h"
#include "tests/customer/customer_fixture.h"
#include "tests/support/installed.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_database.h"
#include "widgets/date_box.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

namespace {

// Text of the notice the window shows when the user tries to leave an unsaved new record, by tab,
// by toolbar navigation or by deleting; several tests compare the whole dialog list against it.
const QString kSaveFirst = QStringLiteral("请先保存当前编辑的信息.");

// Shell replacement that records each dictionary table it is asked to open, then calls onRun if
// set, so a test can act as the opened dictionary would, for example by inserting a row.
struct RecordingShell : ShellCommands {
    QStringList ran;
    std::function<void(const QString&)> onRun;
    void runDictionaryCommand(const QString& table) override
    {
        ran << table;
        if (onRun)
            onRun(table);
    }
};

// A customer window on a fresh database, logged in as the given user, with scripted dialogs.
struct Fixture {
    // SQLite with the Admin user is the default; other engines come from the data-driven tests and
    // other users from the rights tests.
    explicit Fixture(Engine engine = Engine::SQLite, const QString& user = QStringLiteral("Admin"))
        : db(engine), dm(db.folder() + QStringLiteral("/Account.Ini"))
    {
        // Only the code and name are given, so this user keeps whatever the Pub_User columns
        // default to; the rights test expects it to hold no right.
        db.connection().execute(
            QStringLiteral("insert into Pub_User (UserCode, UserName) values ('nobody', '无权限')"));
        // This user may only query and print, so only the print button and the query button are
        // expected to show for it.
        db.connection().execute(QStringLiteral(
            "insert into Pub_User (UserCode, UserName, New, Edit, Del, Query, Export, Import, Print) "
            "values ('printer', '打印员', 0, 0, 0, 1, 0, 0, 1)"));
        // The pointer is taken before the connection is released to the data module, so tests can
        // still run SQL on it directly.
        conn = &db.connection();
        dm.adoptConnection(db.release());
        dm.CurrentUserCode = user;
    }
    // Destroys the window in the destructor body, before any member, so it goes while the data
    // module, its installation and the dialogs are still there.
    ~Fixture() { window.reset(); }
    // The flag is the Self_Data scope: "Y" gives the 内部 caption and codes, "N" the 托管 ones.
    CustomerWindow& open(const QString& flag = QStringLiteral("Y"))
    {
        window = std::make_unique<CustomerWindow>();
        window->setSelfDataFlag(flag);
        window->resize(1000, 700);
        window->show();
        // The toolbar lays its buttons out (and shows them) from the event loop.
        QCoreApplication::processEvents();
        return *window;
    }
    // A missing control fails the test and hands out a stand-in, so the rest of the test runs on.
    template <class T>
    T* child(const char* name)
    {
        // Widgets and actions alike are found by object name anywhere under the window.
        if (T* w = window->findChild<T*>(QLatin1String(name)))
            return w;
        // qFail marks the test failed but returns only from this helper, so something must still
        // be returned for the caller to use.
        QTest::qFail(qPrintable(QStringLiteral("no child %1").arg(QLatin1String(name))), __FILE__, __LINE__);
        // The object is owned by the fixture, so the returned pointer stays valid until the
        // fixture is destroyed.
        auto standIn = std::make_unique<T>();
        T* w = standIn.get();
        standIns.push_back(std::move(standIn));
        return w;
    }
    // Clicks through QAbstractButton, so tool buttons and push buttons go through the same path as
    // a mouse click, including disabled or hidden ones doing nothing.
    void click(const char* button)
    {
        if (auto* b = window->findChild<QAbstractButton*>(QLatin1String(button)))
            b->click();
        else
            QTest::qFail(qPrintable(QStringLiteral("no button %1").arg(QLatin1String(button))), __FILE__, __LINE__);
    }
    QTabWidget* pages() { return child<QTabWidget>("PageInput"); }
    QTableView* grid() { return child<QTableView>("DBG_Customer"); }
    // The default "1=1" counts every customer; a caller passes a SQL condition such as
    // Company_Name='x' to count only matching rows.
    qint64 count(const QString& where = QStringLiteral("1=1"))
    {
        return conn->countRows(QStringLiteral("select * from Customer where ") + where);
    }
    // Clears first, so afterwards exactly the listed rows are selected; Rows widens each selected
    // index to its whole row, which is what the window's delete reads.
    void selectRows(const QList<int>& rows)
    {
        QTableView* g = grid();
        g->clearSelection();
        for (int r : rows)
            g->selectionModel()->select(g->model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    TestDatabase db;
    DataModule dm;
    // Declared after dm, so it is built after the data module exists and destroyed before it.
    Installed<DataModule> installed{setDataModule, &dm};
    Connection* conn = nullptr;
    ScriptedDialogs dialogs;
    std::unique_ptr<CustomerWindow> window;
    // Objects handed out by child() when a control is missing.
    std::vector<std::unique_ptr<QObject>> standIns;
};

} // namespace

class TestCustomerWindow : public QObject {
    Q_OBJECT
private slots:
    void layoutAndCaptions();
    void importMenuFollowsScope();
    void refusalsWhileEditing();
    void addAndSave_data();
    void addAndSave();
    void saveRefusals();
    void badDateKeepsRecordPending();
    void editSkipsDuplicateTest();
    void deleteSelectedRows();
    void rightsHideButtonsButGridMenuDeletes();
    void quickQueryAndPaging();
    void pickListsRefillAndPlusButtons();
    void navigationMovesWithinPage();
    void keyboard();
    void focusStaysUsableAfterModeChanges_data();
    void focusStaysUsableAfterModeChanges();
    void enterInQuickQueryBoxRunsQuery_data();
    void enterInQuickQueryBoxRunsQuery();
    void gridShowsWholeCodesAndKeepsWidths();
    void exitClosesTheMdiChild();
    void screenshots();
};

// Runs on an empty table as Admin, who holds every right, so every toolbar button must be visible.
void TestCustomerWindow::layoutAndCaptions()
{
    Fixture f;
    CustomerWindow& w = f.open();
    // Opening must show no dialog; on failure the message lists the texts that were shown.
    QVERIFY2(f.dialogs.shown.isEmpty(), qPrintable(f.dialogs.texts().join(QLatin1Char('|'))));
    QCOMPARE(w.windowTitle(), QStringLiteral("内部客户资料"));
    // The & marks the Alt letter for each command; the keyboard tests depend on A, E, S, C and X.
    const QList<std::pair<const char*, QString>> buttons{
        {"TB_Add", "增加&A"},  {"TB_Edit", "修改&E"}, {"TB_Delete", "删除&D"}, {"TB_Save", "保存&S"},
        {"TB_Cancel", "取消&C"}, {"TB_First", "最前"}, {"TB_Prio", "向前"},     {"TB_Next", "向后"},
        {"TB_Last", "最后"},   {"TB_Import", "导入"}, {"TB_Export", "导出"},   {"TB_Print", "打印"},
        {"TB_Exit", "退出&X"}};
    for (const auto& [name, text] : buttons) {
        QCOMPARE(f.child<QToolButton>(name)->text(), text);
        QVERIFY2(f.child<QToolButton>(name)->isVisible(), name);   // Admin holds every right
    }
    QCOMPARE(f.child<QToolButton>("TB_First")->toolTip(), QStringLiteral("第一张单"));
    QCOMPARE(f.child<QToolButton>("TB_Prio")->toolTip(), QStringLiteral("前一张单"));
    QCOMPARE(f.child<QToolButton>("TB_Next")->toolTip(), QStringLiteral("后一张单"));
    QCOMPARE(f.child<QToolButton>("TB_Last")->toolTip(), QStringLiteral("第末张单"));
    QStringList printItems;
    // Menu items are compared by object name together with their text, so separators appear as
    // "-".
    QCOMPARE(f.child<QToolButton>("TB_Print")->menu()->objectName(), QStringLiteral("PopupMenu2"));
    for (QAction* a : f.child<QToolButton>("TB_Print")->menu()->actions())
        printItems << a->objectName() + QLatin1Char(' ') + (a->isSeparator() ? QStringLiteral("-") : a->text());
    QCOMPARE(printItems, (QStringList{"N2 打印信封", "N1 信封页面调整", "N3 -", "N4 打印客户详细信息", "N5 客户详细信息页面调整"}));

    QCOMPARE(f.pages()->count(), 2);
    QCOMPARE(f.pages()->tabText(0), QStringLiteral("客户列表"));
    QCOMPARE(f.pages()->tabText(1), QStringLiteral("详细资料"));
    QCOMPARE(f.pages()->currentIndex(), 0);
    QStringList headers;
    for (int c = 0; c < f.grid()->model()->columnCount(); ++c)
        headers << f.grid()->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(headers, (QStringList{"客户编号", "数据类型", "公司名称", "主联系人", "地址", "电话", "行政区域", "客户来源"}));
    QCOMPARE(f.grid()->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(f.grid()->selectionMode(), QAbstractItemView::ExtendedSelection);

    QCOMPARE(f.child<QPushButton>("SB_Qry")->text(), QStringLiteral("查   询"));
    QVERIFY(f.child<QPushButton>("SB_Qry")->isEnabled());
    // With no query run yet, saving the query and the paging buttons have nothing to act on and
    // stay disabled.
    QVERIFY(!f.child<QPushButton>("btSaveQuery")->isEnabled());
    for (const char* b : {"BtnFirst", "BtnPri", "BtnNext", "BtnLast"})
        QVERIFY(!f.child<QPushButton>(b)->isEnabled());
    QCOMPARE(f.child<QLabel>("LbCurrentPage")->text(), QStringLiteral("当前页："));
    QCOMPARE(f.child<QLabel>("LbTotalPage")->text(), QStringLiteral("总页数："));
    QVERIFY(f.child<QLineEdit>("Edit1")->text().isEmpty());
    QVERIFY(f.child<QLineEdit>("Edit1")->isReadOnly());
    QStringList reject;
    for (int i = 0; i < f.child<QComboBox>("cbxReject")->count(); ++i)
        reject << f.child<QComboBox>("cbxReject")->itemText(i);
    QCOMPARE(reject, (QStringList{"", "是", "否"}));
    // Five items are filled in before any drop-down; pickListsRefillAndPlusButtons checks that the
    // first drop-down replaces them.
    QCOMPARE(f.child<QComboBox>("cbxSource")->count(), 5);   // the built-in items before the first drop-down

    // Browse mode: the detail panel is read-only; code and dates are never editable.
    QVERIFY(!f.child<QWidget>("MainFrame")->isEnabled());
    // Adding is what enables the detail frame, so the per-control checks after it see the edit
    // state, not the browse state.
    f.click("TB_Add");
    QVERIFY(f.child<QWidget>("MainFrame")->isEnabled());
    QVERIFY(!f.child<QLineEdit>("edCode")->isEnabled());
    QVERIFY(!f.child<DateBox>("dtUpdate_Date")->isEnabled());
    QVERIFY(!f.child<DateBox>("dtCreate_Date")->isEnabled());
    QVERIFY(f.child<DateBox>("dtBorn_Date")->isEnabled());
    QCOMPARE(f.child<QToolButton>("btAddPosition")->toolTip(), QStringLiteral("点击增加"));
}

// The import menu's actions are enabled when it is about to show, so the signal is emitted by hand
// instead of opening a real popup.
void TestCustomerWindow::importMenuFollowsScope()
{
    Fixture f;
    CustomerWindow& w = f.open();
    QMenu* menu = f.child<QToolButton>("TB_Import")->menu();
    auto* inner = f.child<QAction>("MIInner");
    auto* out = f.child<QAction>("MIOut");
    QCOMPARE(inner->text(), QStringLiteral("内部客户资料"));
    QCOMPARE(out->text(), QStringLiteral("托管客户资料"));
    // Scope "Y" allows importing only inner customers, scope "N" only managed ones.
    emit menu->aboutToShow();
    QVERIFY(inner->isEnabled());
    QVERIFY(!out->isEnabled());
    w.setSelfDataFlag(QStringLiteral("N"));
    emit menu->aboutToShow();
    QVERIFY(!inner->isEnabled());
    QVERIFY(out->isEnabled());
    QSignalSpy spy(&w, &CustomerWindow::importRequested);
    // Triggering the enabled action emits importRequested with the current scope flag as its only
    // argument.
    out->trigger();
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("N"));
}

void TestCustomerWindow::refusalsWhileEditing()
{
    Fixture f;
    // Three numbered customers, shown by the query, so the page has rows before adding.
    insertNumbered(*f.conn, 3);
    CustomerWindow& w = f.open();
    f.click("SB_Qry");
    f.click("TB_Add");
    QCOMPARE(w.editMode(), 1);
    QCOMPARE(w.windowTitle(), QStringLiteral("内部客户资料--增加"));
    QCOMPARE(f.pages()->currentIndex(), 1);
    QVERIFY(f.dialogs.shown.isEmpty());
    // The new record is appended to the page: three loaded rows plus one pending gives four.
    QCOMPARE(w.customerPage()->recordCount(), 4);

    // Adding or editing again does nothing and says nothing.
    f.click("TB_Add");
    f.click("TB_Edit");
    QCOMPARE(w.editMode(), 1);
    QCOMPARE(w.customerPage()->recordCount(), 4);
    QVERIFY(f.dialogs.shown.isEmpty());

    // Going back to the list tab is refused with the save-first notice and the detail tab is kept.
    f.pages()->setCurrentIndex(0);
    QCOMPARE(f.pages()->currentIndex(), 1);
    QCOMPARE(f.dialogs.lastText(), kSaveFirst);
    // Each of the four navigation buttons refuses with exactly one notice, so the dialog list is
    // cleared before each.
    for (const char* nav : {"TB_First", "TB_Prio", "TB_Next", "TB_Last"}) {
        f.dialogs.clear();
        f.click(nav);
        QCOMPARE(f.dialogs.texts(), QStringList{kSaveFirst});
        QCOMPARE(f.dialogs.shown.first().kind, QStringLiteral("notice"));
    }
    // recNo counts from zero, so 3 is the appended record: the refused moves did not leave it.
    QCOMPARE(w.customerPage()->recNo(), 3);
    QVERIFY(w.customerPage()->isEditing());

    // Deleting would move off the new record and post it unchecked.
    f.dialogs.clear();
    // A row is selected so the refusal comes from the pending record, not from an empty selection.
    f.selectRows({0});
    f.click("TB_Delete");
    QCOMPARE(f.dialogs.texts(), QStringList{kSaveFirst});
    QCOMPARE(f.count(), qint64(3));

    f.dialogs.clear();
    // close() returns false while a record is pending, and the window asks for the data to be
    // saved.
    QVERIFY(!w.close());
    QVERIFY(w.isVisible());
    QCOMPARE(f.dialogs.texts(), QStringList{QStringLiteral("当前处于编辑状态,请先保存数据.")});

    // Cancel drops the pending record from the page and writes nothing, after which switching tabs
    // is allowed again.
    f.click("TB_Cancel");
    QCOMPARE(w.editMode(), 0);
    QCOMPARE(w.windowTitle(), QStringLiteral("内部客户资料"));
    QCOMPARE(w.customerPage()->recordCount(), 3);
    QCOMPARE(f.count(), qint64(3));
    f.dialogs.clear();
    f.pages()->setCurrentIndex(0);
    QCOMPARE(f.pages()->currentIndex(), 0);
    QVERIFY(f.dialogs.shown.isEmpty());

    // Save with nothing pending does nothing.
    f.click("TB_Save");
    QVERIFY(f.dialogs.shown.isEmpty());
    // Edit on an empty page does nothing.
    QuickQueryInput none;
    none.companyName = QStringLiteral("没有这家");
    // A company name no row has leaves the page empty, so Edit has no record to work on.
    w.runQuery(CustomerQuery::build(QStringLiteral("Y"), none), true);
    QCOMPARE(w.customerPage()->recordCount(), 0);
    f.click("TB_Edit");
    QCOMPARE(w.editMode(), 0);
    QVERIFY(w.close());
}

// One data row per database engine, each run below on its own fresh database.
void TestCustomerWindow::addAndSave_data() { addEngines(); }

void TestCustomerWindow::addAndSave()
{
    QFETCH(Engine, engine);
    // Skips the row when that engine is not available where the test runs.
    SKIP_WITHOUT_ENGINE(engine);
    Fixture f(engine);
    CustomerWindow& w = f.open(QStringLiteral("N"));
    // One second back allows for times stored to whole seconds, so a creation time rounded down
    // still counts as after this point.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    f.click("TB_Add");
    QCOMPARE(w.windowTitle(), QStringLiteral("托管客户资料--增加"));
    // In scope "N" new codes start with 'O', and the returned-mail box defaults to "否".
    QVERIFY(f.child<QLineEdit>("edCode")->text().startsWith(QLatin1Char('O')));
    QCOMPARE(f.child<QComboBox>("cbRejectData")->currentText(), QStringLiteral("否"));
    QVERIFY(!f.child<DateBox>("dtCreate_Date")->text().isEmpty());
    f.child<QComboBox>("cbData_Type")->setCurrentText(QStringLiteral("企业数据"));
    f.child<QLineEdit>("edCompany_Name")->setText(QStringLiteral("新星贸易"));
    f.child<QLineEdit>("edAddress")->setText(QStringLiteral("人民路 8 号"));
    f.child<QLineEdit>("edRegister_Bankrol")->setText(QStringLiteral("500000"));
    f.child<DateBox>("dtRegister_Date")->setText(QStringLiteral("2001-02-03"));
    f.child<QComboBox>("cbCustomer_Level")->setCurrentText(QStringLiteral("白金"));
    // Text that is in no dictionary is kept as typed and saved as it stands.
    f.child<QComboBox>("cbArea")->setEditText(QStringLiteral("不在字典里"));
    f.click("TB_Save");
    QVERIFY2(f.dialogs.shown.isEmpty(), qPrintable(f.dialogs.texts().join(QLatin1Char('|'))));
    QCOMPARE(w.editMode(), 0);
    QCOMPARE(w.windowTitle(), QStringLiteral("托管客户资料"));
    // After saving, the window returns to browse mode but stays on the detail page.
    QCOMPARE(f.pages()->currentIndex(), 1);   // the detail page stays on show

    DataSet* page = w.customerPage();
    const qlonglong id = page->asInt(QStringLiteral("ID"));
    QVERIFY(id > 0);
    // Reads the saved row back by its new ID, so every column is checked as stored, not as the
    // window shows it.
    Cursor q = f.conn->query(QStringLiteral(
        "select Code, Self_Data, Data_Type, Company_Name, Address, Register_Bankrol, Register_Date, Customer_Level, Area, "
        "RejectData, Create_Date, Update_Date from Customer where ID=%1").arg(id));
    QVERIFY(q.next());
    QVERIFY(q.value(0).toString().startsWith(QLatin1Char('O')));
    QCOMPARE(q.value(0).toString(), f.child<QLineEdit>("edCode")->text());
    QCOMPARE(q.value(1).toString(), QStringLiteral("N"));
    QCOMPARE(q.value(2).toString(), QStringLiteral("企业数据"));
    QCOMPARE(q.value(3).toString(), QStringLiteral("新星贸易"));
    QCOMPARE(q.value(4).toString(), QStringLiteral("人民路 8 号"));
    QCOMPARE(q.value(5).toDouble(), 500000.0);
    QCOMPARE(DateText::fromVariant(q.value(6)).date(), QDate(2001, 2, 3));
    QCOMPARE(q.value(7).toString(), QStringLiteral("白金"));
    QCOMPARE(q.value(8).toString(), QStringLiteral("不在字典里"));
    QCOMPARE(q.value(9).toString(), QStringLiteral("否"));
    const QDateTime created = DateText::fromVariant(q.value(10));
    // The creation time lies within a second of the save, and on insert the update time equals it.
    QVERIFY(created >= before && created <= QDateTime::currentDateTime().addSecs(1));
    QCOMPARE(DateText::fromVariant(q.value(11)), created);
    QCOMPARE(f.count(), qint64(1));
}

// The save checks run in a fixed order: data type first, then a duplicate company name in the same
// scope, then company name and main contact both empty; each refusal keeps the record pending.
void TestCustomerWindow::saveRefusals()
{
    Fixture f;
    CustomerRow firm;
    firm.company = QStringLiteral("大华科技");
    insertCustomers(*f.conn, {firm});
    CustomerWindow& w = f.open();
    f.click("TB_Add");
    f.child<QLineEdit>("edCompany_Name")->setText(QStringLiteral("大华科技"));
    f.click("TB_Save");
    // Data type is still empty, so this check fires although the name is also a duplicate.
    QCOMPARE(f.dialogs.texts(), QStringList{QStringLiteral("数据类型不能为空")});
    QCOMPARE(f.dialogs.shown.last().kind, QStringLiteral("notice"));
    QCOMPARE(w.editMode(), 1);

    f.dialogs.clear();
    f.child<QComboBox>("cbData_Type")->setCurrentText(QStringLiteral("企业数据"));
    f.click("TB_Save");
    QCOMPARE(f.dialogs.texts(), QStringList{QStringLiteral("已经有此客户名称的信息,不能重名")});
    // The duplicate refusal uses the message kind, while the empty data type uses the notice kind.
    QCOMPARE(f.dialogs.shown.last().kind, QStringLiteral("message"));
    QCOMPARE(w.editMode(), 1);
    QVERIFY(w.customerPage()->isEditing());

    f.dialogs.clear();
    f.child<QLineEdit>("edCompany_Name")->clear();
    f.click("TB_Save");
    QCOMPARE(f.dialogs.texts(), QStringList{QStringLiteral("公司名称和主要联系人不能同时为空")});
    QCOMPARE(w.editMode(), 1);

    // The same name in the other scope is no duplicate.
    f.dialogs.clear();
    // Cancelling before changing scope, so the next add starts a fresh record in scope "N".
    f.click("TB_Cancel");
    w.setSelfDataFlag(QStringLiteral("N"));
    f.click("TB_Add");
    f.child<QComboBox>("cbData_Type")->setCurrentText(QStringLiteral("企业数据"));
    f.child<QLineEdit>("edCompany_Name")->setText(QStringLiteral("大华科技"));
    f.click("TB_Save");
    QVERIFY(f.dialogs.shown.isEmpty());
    // The same name is saved again in scope "N": two rows in total, one of them in the other
    // scope.
    QCOMPARE(f.count(QStringLiteral("Company_Name='大华科技'")), qint64(2));
    QCOMPARE(f.count(QStringLiteral("Self_Data='N'")), qint64(1));
}

void TestCustomerWindow::badDateKeepsRecordPending()
{
    Fixture f;
    CustomerWindow& w = f.open();
    f.click("TB_Add");
    f.child<QComboBox>("cbData_Type")->setCurrentText(QStringLiteral("个人数据"));
    f.child<QLineEdit>("edMain_LinkMan")->setText(QStringLiteral("赵六"));
    // Month 13 and day 45 give no valid date; the save reports an error naming the Born_Date field
    // and writes nothing.
    f.child<DateBox>("dtBorn_Date")->setText(QStringLiteral("1990-13-45"));
    f.click("TB_Save");
    QCOMPARE(f.dialogs.count(QStringLiteral("error")), 1);
    QVERIFY(f.dialogs.lastText().contains(QStringLiteral("Born_Date")));
    QCOMPARE(w.editMode(), 1);
    QCOMPARE(f.count(), qint64(0));
    // The refusal leaves the other controls as typed, so correcting the date and saving again is
    // enough.
    QCOMPARE(f.child<QLineEdit>("edMain_LinkMan")->text(), QStringLiteral("赵六"));   // nothing typed is lost

    f.dialogs.clear();
    f.child<DateBox>("dtBorn_Date")->setText(QStringLiteral("1990-12-05"));
    f.click("TB_Save");
    QVERIFY(f.dialogs.shown.isEmpty());
    QCOMPARE(w.editMode(), 0);
    Cursor q = f.conn->query(QStringLiteral("select Main_LinkMan, Born_Date from Customer"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("赵六"));
    QCOMPARE(DateText::fromVariant(q.value(1)).date(), QDate(1990, 12, 5));
}

// Editing runs no duplicate-name check: renaming a record to another record's name saves without a
// question.
void TestCustomerWindow::editSkipsDuplicateTest()
{
    Fixture f;
    insertNumbered(*f.conn, 3);
    CustomerWindow& w = f.open();
    f.click("SB_Qry");
    // recNo is zero-based, so this is the second row, named 测试公司2 by insertNumbered.
    w.customerPage()->setRecNo(1);
    const QDateTime stamped = w.customerPage()->value(QStringLiteral("Update_Date")).toDateTime();
    f.click("TB_Edit");
    QCOMPARE(w.editMode(), 2);
    QCOMPARE(w.windowTitle(), QStringLiteral("内部客户资料--修改"));
    QCOMPARE(f.pages()->currentIndex(), 1);
    QCOMPARE(f.child<QLineEdit>("edCompany_Name")->text(), QStringLiteral("测试公司2"));
    f.child<QLineEdit>("edCompany_Name")->setText(QStringLiteral("测试公司1"));   // another record's name
    f.click("TB_Save");
    QVERIFY(f.dialogs.shown.isEmpty());
    QCOMPARE(w.editMode(), 0);
    QCOMPARE(f.count(QStringLiteral("Company_Name='测试公司1'")), qint64(2));
    // The row just saved is the renamed one, found by its unchanged main contact.
    Cursor q = f.conn->query(QStringLiteral("select Update_Date, Main_LinkMan, Create_Date from Customer where Company_Name='测试公司1' "
                                               "and Main_LinkMan='联系人2'"));
    QVERIFY(q.next());
    // Saving an edit moves the update time past the value it had before.
    QVERIFY(DateText::fromVariant(q.value(0)) > stamped);
    // Untouched controls are not written: the creation time keeps its seconds.
    QCOMPARE(DateText::fromVariant(q.value(2)), QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
    // The totals stay as the query left them.
    QCOMPARE(f.child<QLineEdit>("Edit1")->text(), QStringLiteral("查询出总数据条数为:3条"));
}

void TestCustomerWindow::deleteSelectedRows()
{
    Fixture f;
    insertNumbered(*f.conn, 6);
    CustomerWindow& w = f.open();
    f.click("SB_Qry");
    QCOMPARE(w.customerPage()->recordCount(), 6);

    // With no row selected, delete asks nothing and removes nothing.
    f.grid()->clearSelection();
    f.click("TB_Delete");
    QVERIFY(f.dialogs.shown.isEmpty());   // nothing selected: no question

    // Row numbers are zero-based and given out of order: rows 4, 1 and 3 hold companies 5, 2 and
    // 4.
    f.selectRows({4, 1, 3});
    // A "no" answer cancels the deletion after one yes/no question.
    f.dialogs.answerNo();
    f.click("TB_Delete");
    QCOMPARE(f.dialogs.count(QStringLiteral("yesno")), 1);
    QCOMPARE(f.count(), qint64(6));

    f.dialogs.clear();
    f.selectRows({4, 1, 3});
    f.dialogs.answerYes();
    f.click("TB_Delete");
    QCOMPARE(f.dialogs.texts(), QStringList{QStringLiteral("确实要删除当前数据吗？")});
    QCOMPARE(f.count(), qint64(3));
    QStringList left;
    Cursor q = f.conn->query(QStringLiteral("select Company_Name from Customer order by ID"));
    while (q.next())
        left << q.value(0).toString();
    // Companies 2, 4 and 5 are gone, leaving 1, 3 and 6 in ID order.
    QCOMPARE(left, (QStringList{"测试公司1", "测试公司3", "测试公司6"}));
    QCOMPARE(w.customerPage()->recordCount(), 3);
    // Deleting does not rerun the count, so the total still shows six.
    QCOMPARE(f.child<QLineEdit>("Edit1")->text(), QStringLiteral("查询出总数据条数为:6条"));

    // "全选" selects the page; sorted rows are deleted as shown.
    f.grid()->sortByColumn(2, Qt::DescendingOrder);
    f.click("Button1");
    QCOMPARE(f.grid()->selectionModel()->selectedRows().size(), 3);
    f.dialogs.answerYes();
    f.click("TB_Delete");
    QCOMPARE(f.count(), qint64(0));
}

void TestCustomerWindow::rightsHideButtonsButGridMenuDeletes()
{
    // The user with no rights sees only the buttons that need none: save, cancel, navigation and
    // exit.
    Fixture f(Engine::SQLite, QStringLiteral("nobody"));
    insertNumbered(*f.conn, 4);
    CustomerWindow& w = f.open();
    for (const char* b : {"TB_Add", "TB_Edit", "TB_Delete", "TB_Import", "TB_Export", "TB_Print"})
        QVERIFY2(!f.child<QToolButton>(b)->isVisible(), b);
    for (const char* b : {"TB_Save", "TB_Cancel", "TB_First", "TB_Next", "TB_Exit"})
        QVERIFY2(f.child<QToolButton>(b)->isVisible(), b);
    QVERIFY(!f.child<QPushButton>("SB_Qry")->isEnabled());
    QVERIFY(!f.child<QPushButton>("SB_AQry")->isEnabled());

    // The grid's menu is no right of its own.
    w.runQuery(CustomerQuery::build(QStringLiteral("Y"), {}), true);
    f.selectRows({0, 2});
    f.dialogs.answerYes();
    // The grid's context-menu delete still asks once and removes rows 0 and 2 of four, leaving
    // two.
    f.child<QAction>("GridDelete")->trigger();
    QCOMPARE(f.dialogs.count(QStringLiteral("yesno")), 1);
    QCOMPARE(f.count(), qint64(2));
    f.child<QAction>("GridSelectAll")->trigger();
    QCOMPARE(f.grid()->selectionModel()->selectedRows().size(), 2);

    // A second fixture for the print-only user is built while the first is still alive.
    Fixture g(Engine::SQLite, QStringLiteral("printer"));
    g.open();
    QVERIFY(g.child<QToolButton>("TB_Print")->isVisible());
    QVERIFY(!g.child<QToolButton>("TB_Add")->isVisible());
    QVERIFY(g.child<QPushButton>("SB_Qry")->isEnabled());
}

void TestCustomerWindow::quickQueryAndPaging()
{
    Fixture f;
    // 250 rows match 甲 and 20 match 乙, so the filter on 甲 gives 250 rows in pages of 100: three
    // pages, the last holding 50.
    insertNumbered(*f.conn, 250, QStringLiteral("Y"), QStringLiteral("甲公司"));
    insertNumbered(*f.conn, 20, QStringLiteral("Y"), QStringLiteral("乙公司"));
    CustomerWindow& w = f.open();
    f.child<QLineEdit>("edQryCName")->setText(QStringLiteral("甲"));
    f.click("SB_Qry");
    QCOMPARE(f.child<QLineEdit>("Edit1")->text(), QStringLiteral("查询出总数据条数为:250条"));
    QCOMPARE(f.child<QLabel>("LbTotalPage")->text(), QStringLiteral("总页数为：3"));
    QCOMPARE(f.child<QLabel>("LbCurrentPage")->text(), QStringLiteral("当前页为：1"));
    QVERIFY(f.child<QPushButton>("btSaveQuery")->isEnabled());
    for (const char* b : {"BtnFirst", "BtnPri", "BtnNext", "BtnLast"})
        QVERIFY(f.child<QPushButton>(b)->isEnabled());
    // The query's SQL is kept for paging, and the count uses the same SQL.
    QCOMPARE(w.pager().filter().querySql,
             QStringLiteral("select * from Customer where 1=1 and Self_Data='Y' and Company_Name like '%甲%' "));
    QCOMPARE(w.pager().total().querySql, w.pager().filter().querySql);
    QCOMPARE(f.grid()->model()->rowCount(), 100);

    // The boxes changed, the paging still follows the last query.
    f.child<QLineEdit>("edQryCName")->setText(QStringLiteral("乙"));
    f.click("BtnNext");
    QCOMPARE(f.child<QLabel>("LbCurrentPage")->text(), QStringLiteral("当前页：2"));
    QCOMPARE(w.customerPage()->recordCount(), 100);
    QVERIFY(w.customerPage()->asString(QStringLiteral("Company_Name")).startsWith(QStringLiteral("甲公司")));
    f.click("BtnLast");
    QCOMPARE(f.child<QLabel>("LbCurrentPage")->text(), QStringLiteral("当前页：3"));
    QCOMPARE(w.customerPage()->recordCount(), 50);
    // Next on the last page and previous on the first page leave the page number unchanged.
    f.click("BtnNext");   // at the bound: nothing
    QCOMPARE(w.pager().currentPage(), 3);
    f.click("BtnFirst");
    QCOMPARE(f.child<QLabel>("LbCurrentPage")->text(), QStringLiteral("当前页：1"));
    f.click("BtnPri");
    QCOMPARE(w.pager().currentPage(), 1);
    QVERIFY(f.dialogs.shown.isEmpty());

    // A new query takes the boxes as they are now; 0 rows give one page.
    f.child<QLineEdit>("edQryCName")->setText(QStringLiteral("丙"));
    f.click("SB_Qry");
    QCOMPARE(f.child<QLineEdit>("Edit1")->text(), QStringLiteral("查询出总数据条数为:0条"));
    QCOMPARE(f.child<QLabel>("LbTotalPage")->text(), QStringLiteral("总页数为：1"));
    QCOMPARE(f.grid()->model()->rowCount(), 0);
    f.click("BtnNext");
    f.click("BtnLast");
    QCOMPARE(f.child<QLabel>("LbCurrentPage")->text(), QStringLiteral("当前页为：1"));

    // A failing count is reported, and the window stays usable.
    f.conn->execute(QStringLiteral("alter table Customer rename to Customer_gone"));
    f.click("SB_Qry");
    QCOMPARE(f.dialogs.count(QStringLiteral("error")), 1);
    f.conn->execute(QStringLiteral("alter table Customer_gone rename to Customer"));
    f.child<QLineEdit>("edQryCName")->clear();
    f.click("SB_Qry");
    QCOMPARE(f.child<QLineEdit>("Edit1")->text(), QStringLiteral("查询出总数据条数为:270条"));
}

void TestCustomerWindow::pickListsRefillAndPlusButtons()
{
    Fixture f;
    // Installs the recording shell so the "+" buttons reach it and no real dictionary command
    // runs.
    RecordingShell shell;
    Installed<ShellCommands> installed(setShellCommands, &shell);
    CustomerWindow& w = f.open();
    f.click("TB_Add");
    auto* box = f.child<QComboBox>("cbPosition_Name");
    box->setEditText(QStringLiteral("我打的字"));
    // Opening the drop-down refills the list from the Position table: one empty item first, then
    // one item per row.
    box->showPopup();
    box->hidePopup();
    QCOMPARE(box->itemText(0), QString());
    QCOMPARE(box->count(), 1 + int(f.conn->countRows(QStringLiteral("select name from Position "))));
    QCOMPARE(box->currentText(), QStringLiteral("我打的字"));   // a refill keeps what was typed

    // "+" runs the main window's dictionary command; the new name is listed at the next drop-down.
    shell.onRun = [&](const QString& table) {
        // Inserts the name with spaces around it; after the next refill it is found without them,
        // so the refill trims names.
        f.conn->execute(QStringLiteral("insert into %1 (Name) values ('  新职位  ')").arg(table));
    };
    f.click("btAddPosition");
    QCOMPARE(shell.ran, QStringList{QStringLiteral("Position")});
    // The list is not refilled when the command returns, only at the next drop-down.
    QCOMPARE(box->findText(QStringLiteral("新职位")), -1);
    box->showPopup();
    box->hidePopup();
    // Greater than zero because index 0 is the empty item.
    QVERIFY(box->findText(QStringLiteral("新职位")) > 0);

    const QList<std::pair<const char*, QString>> plus{{"btAddTrade", "Trade"},       {"btAddArea", "Area"},
                                                      {"btAddProvince", "Province"}, {"btAddDataSource", "DataSource"},
                                                      {"btAddCountry", "Country"},   {"btAddCity", "City"}};
    shell.onRun = nullptr;
    // Each remaining "+" button opens the dictionary of its own table, in the order listed.
    for (const auto& [button, table] : plus) {
        f.click(button);
        QCOMPARE(shell.ran.last(), table);
    }

    // The query panel's source list leaves its built-in items at the first drop-down.
    auto* source = f.child<QComboBox>("cbxSource");
    // Cancel leaves edit mode before the query panel's list is opened.
    f.click("TB_Cancel");
    source->showPopup();
    source->hidePopup();
    QCOMPARE(source->count(), 1 + int(f.conn->countRows(QStringLiteral("select name from DataSource "))));
    Q_UNUSED(w);
}

// Toolbar navigation moves within the loaded page, and the grid's current row follows the record.
void TestCustomerWindow::navigationMovesWithinPage()
{
    Fixture f;
    insertNumbered(*f.conn, 5);
    CustomerWindow& w = f.open();
    f.click("SB_Qry");
    DataSet* page = w.customerPage();
    f.click("TB_Last");
    QCOMPARE(page->recNo(), 4);
    QCOMPARE(f.grid()->currentIndex().row(), 4);
    f.click("TB_Prio");
    QCOMPARE(page->recNo(), 3);
    f.click("TB_First");
    QCOMPARE(page->recNo(), 0);
    f.click("TB_Next");
    QCOMPARE(page->recNo(), 1);
    // A click in the grid moves the current record; the detail page shows it.
    f.grid()->setCurrentIndex(f.grid()->model()->index(3, 2));
    QCOMPARE(page->recNo(), 3);
    QCOMPARE(f.child<QLineEdit>("edCompany_Name")->text(), QStringLiteral("测试公司4"));
    QVERIFY(f.dialogs.shown.isEmpty());
}

// Needs an active window so key events reach the toolbar's Alt shortcuts.
void TestCustomerWindow::keyboard()
{
    Fixture f;
    CustomerWindow& w = f.open();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // Alt with the underlined letter presses the toolbar button.
    QTest::keyClick(f.grid(), Qt::Key_A, Qt::AltModifier);
    QCOMPARE(w.editMode(), 1);
    auto* company = f.child<QLineEdit>("edCompany_Name");
    company->setFocus();
    QTest::keyClicks(company, QStringLiteral("ab"));
    // Return keeps the text and moves the focus to the next detail box.
    QTest::keyClick(company, Qt::Key_Return);
    QCOMPARE(company->text(), QStringLiteral("ab"));
    QCOMPARE(QApplication::focusWidget(), f.child<QLineEdit>("edMain_LinkMan"));
    f.child<QComboBox>("cbData_Type")->setCurrentText(QStringLiteral("企业数据"));
    // Alt+S is sent to whatever has the focus, as a user would press it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
    QVERIFY2(f.dialogs.shown.isEmpty(), qPrintable(f.dialogs.texts().join(QLatin1Char('|'))));
    QCOMPARE(w.editMode(), 0);
    QCOMPARE(f.count(QStringLiteral("Company_Name='ab'")), qint64(1));
}

namespace {

// A key as the user types it: to the focused control, or to the active window when none has focus.
void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // QVERIFY fails the test but returns only from this helper.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    QVERIFY(target);
    QTest::keyClick(target, Qt::Key(key), modifiers);
}

} // namespace

// In the frame, as users meet it: a command that locks the box holding the focus must leave the
// focus inside the window, or the next Alt letter goes to the frame and does nothing.
void TestCustomerWindow::focusStaysUsableAfterModeChanges_data()
{
    // The key code is stored as int and cast back in press().
    QTest::addColumn<int>("endKey");   // the Alt letter that ends adding: 保存 or 取消
    QTest::addColumn<qint64>("saved");
    QTest::newRow("save from a detail box") << int(Qt::Key_S) << qint64(1);
    QTest::newRow("cancel from a detail box") << int(Qt::Key_C) << qint64(0);
}

void TestCustomerWindow::focusStaysUsableAfterModeChanges()
{
    QFETCH(int, endKey);
    QFETCH(qint64, saved);
    Fixture f;
    // Declared after the fixture, so the area, and with it the window it owns, is destroyed while
    // the fixture's data module still exists.
    QMdiArea area;
    area.resize(1100, 760);
    auto* w = new CustomerWindow;
    w->setSelfDataFlag(QStringLiteral("Y"));
    QMdiSubWindow* sub = area.addSubWindow(w);
    area.show();
    sub->showMaximized();
    area.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&area));
    QCoreApplication::processEvents();
    f.window.reset();

    // Adding starts with the focus in a query box; Alt+A must still reach the window.
    w->findChild<QLineEdit*>(QStringLiteral("edQryCName"))->setFocus();
    press(Qt::Key_A, Qt::AltModifier);
    QCOMPARE(w->editMode(), 1);
    w->findChild<QComboBox*>(QStringLiteral("cbData_Type"))->setCurrentText(QStringLiteral("企业数据"));
    auto* company = w->findChild<QLineEdit*>(QStringLiteral("edCompany_Name"));
    company->setFocus();
    company->insert(QStringLiteral("键盘公司"));
    // Ends adding from inside a detail box, which the end of adding makes read-only again.
    press(endKey, Qt::AltModifier);
    QCOMPARE(w->editMode(), 0);
    QCOMPARE(f.count(QStringLiteral("Company_Name='键盘公司'")), saved);
    // Lets any queued focus change happen before checking that the focus stayed inside the window.
    QCoreApplication::processEvents();
    QVERIFY2(QApplication::focusWidget() && w->isAncestorOf(QApplication::focusWidget()),
             QApplication::focusWidget() ? qPrintable(QApplication::focusWidget()->objectName()) : "no focus");

    // The very next Alt letter works, without the mouse.
    if (saved) {
        press(Qt::Key_E, Qt::AltModifier);
        QCOMPARE(w->editMode(), 2);
    } else {
        press(Qt::Key_A, Qt::AltModifier);
        QCOMPARE(w->editMode(), 1);
    }
    press(Qt::Key_C, Qt::AltModifier);
    QCOMPARE(w->editMode(), 0);
    QCoreApplication::processEvents();
    press(Qt::Key_A, Qt::AltModifier);
    QCOMPARE(w->editMode(), 1);
    // Ends in browse mode, so no pending record is left when the window is destroyed.
    w->TB_CancelClick();
    QVERIFY2(f.dialogs.shown.isEmpty(), qPrintable(f.dialogs.texts().join(QLatin1Char('|'))));
}

void TestCustomerWindow::enterInQuickQueryBoxRunsQuery_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("totalAfterDelete");
    // Five rows are loaded, three 甲 and two 乙; the last column is the total after the 乙 rows are
    // deleted, so boxes that filter on 甲 keep 3 while empty filters drop from 5 to 3.
    QTest::newRow("company name") << "edQryCName" << QStringLiteral("甲") << 3 << 3;
    QTest::newRow("link man, nothing typed") << "QryCLinkMan" << QString() << 5 << 3;
    QTest::newRow("editable data type box") << "cbxDataType" << QStringLiteral("个人数据") << 0 << 0;
    QTest::newRow("returned-mail box") << "cbxReject" << QString() << 5 << 3;
}

void TestCustomerWindow::enterInQuickQueryBoxRunsQuery()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(int, total);
    QFETCH(int, totalAfterDelete);
    const auto totalText = [](int n) { return QStringLiteral("查询出总数据条数为:%1条").arg(n); };
    Fixture f;
    insertNumbered(*f.conn, 3, QStringLiteral("Y"), QStringLiteral("甲公司"));
    insertNumbered(*f.conn, 2, QStringLiteral("Y"), QStringLiteral("乙公司"));
    CustomerWindow& w = f.open();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    auto* target = w.findChild<QWidget*>(box);
    QVERIFY(target);
    target->setFocus();
    // Chinese is typed through an input method, which QTest cannot drive: the text goes in directly.
    if (auto* edit = qobject_cast<QLineEdit*>(target))
        edit->insert(typed);
    else if (auto* combo = qobject_cast<QComboBox*>(target); combo->isEditable())
        combo->lineEdit()->insert(typed);
    // Enter in any quick-query box runs the query.
    press(Qt::Key_Return);
    QCOMPARE(f.child<QLineEdit>("Edit1")->text(), totalText(total));
    QCOMPARE(w.editMode(), 0);
    // The keypad's Enter too, and each Enter runs the query anew.
    f.conn->execute(QStringLiteral("delete from Customer where Company_Name like '乙%'"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(f.child<QLineEdit>("Edit1")->text(), totalText(totalAfterDelete));
    QVERIFY(f.dialogs.shown.isEmpty());
}

// 客户编号 holds the longest code whole; a width the user set survives the next queries of the run.
void TestCustomerWindow::gridShowsWholeCodesAndKeepsWidths()
{
    Fixture f;
    // A single row with a long code, inserted by SQL so the code is exactly the given text.
    f.conn->execute(QStringLiteral(
        "insert into Customer (Code, Self_Data, Data_Type, Company_Name, RejectData) "
        "values ('O121123143552123', 'Y', '企业数据', '长编号公司', '否')"));
    CustomerWindow& w = f.open();
    f.click("SB_Qry");
    QTableView* grid = f.grid();
    QCOMPARE(grid->model()->rowCount(), 1);
    const QString code = grid->model()->index(0, 0).data().toString();
    QCOMPARE(code, QStringLiteral("O121123143552123"));
    QStyleOptionViewItem option;
    option.initFrom(grid);
    // Twice the focus-frame margin plus one pixel per side is the text margin the style adds
    // around a cell, so the column must exceed the code's text width by at least that much.
    const int margins = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, &option, grid) + 1);
    QVERIFY2(grid->columnWidth(0) >= grid->fontMetrics().horizontalAdvance(code) + margins,
             qPrintable(QStringLiteral("%1 < %2").arg(grid->columnWidth(0)).arg(grid->fontMetrics().horizontalAdvance(code))));
    // Interactive mode lets the user drag the column width, which the next part depends on.
    QVERIFY(grid->horizontalHeader()->sectionResizeMode(0) == QHeaderView::Interactive);

    // Setting the sections by hand stands for the user dragging the column edges.
    grid->horizontalHeader()->resizeSection(2, 333);
    grid->horizontalHeader()->resizeSection(0, 211);
    // One query that finds the row and one that finds nothing; both must leave the widths as set.
    for (const QString& name : {QStringLiteral("长编号"), QStringLiteral("没有")}) {
        f.child<QLineEdit>("edQryCName")->setText(name);
        f.click("SB_Qry");
        QCOMPARE(grid->columnWidth(2), 333);
        QCOMPARE(grid->columnWidth(0), 211);
    }
    w.close();
}

void TestCustomerWindow::exitClosesTheMdiChild()
{
    Fixture f;
    QMdiArea area;
    area.resize(1000, 700);
    auto* w = new CustomerWindow;
    // Both the window and its sub-window delete themselves on close, so their deletion shows that
    // Exit closed the frame.
    w->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow* sub = area.addSubWindow(w);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    area.show();
    sub->show();
    QCoreApplication::processEvents();
    // The guarded pointer becomes null once the sub-window is deleted.
    QPointer<QMdiSubWindow> alive(sub);
    w->TB_AddClick();
    QCOMPARE(sub->windowTitle(), QStringLiteral("内部客户资料--增加"));   // the child's caption is the frame's
    w->findChild<QToolButton*>(QStringLiteral("TB_Exit"))->click();
    QCoreApplication::processEvents();
    // Exit while adding is refused with the edit-state message and the sub-window is kept.
    QVERIFY(alive);
    QCOMPARE(f.dialogs.texts(), QStringList{QStringLiteral("当前处于编辑状态,请先保存数据.")});
    w->TB_CancelClick();
    w->findChild<QToolButton*>(QStringLiteral("TB_Exit"))->click();
    // Deletion on close is deferred, so the check retries until the event loop has deleted the
    // sub-window.
    QTRY_VERIFY(!alive);
}

// Pictures of both pages with demo customers, for looking at the window: only when
// ORVANE_SCREENSHOT_DIR names a folder (run under xvfb-run with QT_QPA_PLATFORM=xcb).
void TestCustomerWindow::screenshots()
{
    // Without the variable the test is skipped, so normal runs write no files.
    const QString dir = qEnvironmentVariable("ORVANE_SCREENSHOT_DIR");
    if (dir.isEmpty())
        QSKIP("ORVANE_SCREENSHOT_DIR not set");
    Fixture f;
    Schema::DemoOptions demo;
    demo.count = 400;
    // 400 demo customers give more than one page, so the list shot shows the second page.
    Schema::addDemoCustomers(*f.conn, demo);
    CustomerWindow& w = f.open();
    w.resize(1100, 720);
    // Short waits let the window repaint before each grab.
    QTest::qWait(50);
    f.child<QLineEdit>("edQryCName")->setText(QStringLiteral("公司"));
    f.click("SB_Qry");
    f.click("BtnNext");
    f.selectRows({2, 3, 5});
    QTest::qWait(50);
    QVERIFY(w.grab().save(dir + QStringLiteral("/customer_list.png")));
    f.grid()->setCurrentIndex(f.grid()->model()->index(3, 0));
    f.pages()->setCurrentIndex(1);
    QTest::qWait(50);
    QVERIFY(w.grab().save(dir + QStringLiteral("/customer_detail_browse.png")));
    f.click("TB_Edit");
    QTest::qWait(50);
    QVERIFY(w.grab().save(dir + QStringLiteral("/customer_detail_edit.png")));
    f.click("TB_Cancel");
    f.dialogs.clear();
    // A second window as the user with no rights, in scope "N", shows the reduced toolbar.
    Fixture g(Engine::SQLite, QStringLiteral("nobody"));
    CustomerWindow& n = g.open(QStringLiteral("N"));
    n.resize(1100, 400);
    QTest::qWait(50);
    QVERIFY(n.grab().save(dir + QStringLiteral("/customer_no_rights.png")));
}

// Creates the application and runs every private slot as a test.
QTEST_MAIN(TestCustomerWindow)
#include "tst_customer_window.moc"
