/*
 * Exercises the administration windows (user manager, dictionary editor, SQL script runner)
 * through their widgets, and the customer and main windows where these windows affect them. Each
 * test builds a WindowFixture on top of AdminFixture, which supplies the database with its
 * connections `conn` and `other`, `dm` and `count`. ScriptedDialogs records every box as a kind
 * and a text and hands out answers queued beforehand. A test clicks child buttons by object name,
 * then checks the title, edit mode, tab page, the boxes shown and the rows in the database. The
 * helpers typeInto and pickUser act on the grid the way a user's keys and clicks would.
 */
#include "admin/dictionary_window.h"
#include "admin/script_window.h"
#include "admin/user_window.h"
#include "app/main_window.h"
#include "customer/customer_window.h"
#include "platform/data_set.h"
#include "platform/db_error.h"
#include "tests/admin/admin_fixture.h"
#include "tests/support/scripted_dialogs.h"
#include "widgets/pick_list_box.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {

// The notice expected whenever a move or a tab switch is refused because a record is still being
// edited.
const QString kSaveFirst = QStringLiteral("请先保存当前编辑的信息.");

// A window of W on a fresh database, with scripted dialogs.
template <class W>
struct WindowFixture : AdminFixture {
    // SQLite and the user Admin are the defaults; both go straight to AdminFixture, so
    // engine-parameterised tests pass their fetched engine here.
    explicit WindowFixture(Engine engine = Engine::SQLite, const QString& user = QStringLiteral("Admin"))
        : AdminFixture(engine, user)
    {
    }
    // Destroys the window first, while the scripted dialogs and the fixture's database are still
    // alive.
    ~WindowFixture() { window.reset(); }
    W& open()
    {
        // A second call replaces the window, destroying the earlier one.
        window = std::make_unique<W>();
        window->resize(800, 560);
        window->show();
        // Lets the events queued by show, such as layout and painting, run before the test
        // inspects the widgets.
        QCoreApplication::processEvents();
        return *window;
    }
    template <class T>
    T* child(const char* name)
    {
        // The `template` keyword is required because the type of window depends on W.
        T* w = window->template findChild<T*>(QLatin1String(name));
        // Records a test failure that names the missing object and returns nullptr.
        if (!w)
            QTest::qFail(qPrintable(QStringLiteral("no child %1").arg(QLatin1String(name))), __FILE__, __LINE__);
        return w;
    }
    void click(const char* name)
    {
        // When the button is missing, the only effect is the failure recorded by child.
        if (auto* b = child<QAbstractButton>(name))
            b->click();
    }
    ScriptedDialogs dialogs;
    std::unique_ptr<W> window;
};

using UserFixture = WindowFixture<UserWindow>;

// The cell editor the grid has open, or nullptr.
QLineEdit* openEditor(QTableView* grid)
{
    // The delegate's line editor lives under the viewport, and only a visible one counts as open.
    for (QLineEdit* e : grid->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible())
            return e;
    return nullptr;
}

// Types text into the grid's cell of the row as a user does: the cell editor opens (or is open
// already after 增加), takes the text, and Enter ends it.
void typeInto(QTableView* grid, int row, const QString& text)
{
    // Column 0 is the only column of the dictionary grids this helper is used on.
    const QModelIndex cell = grid->model()->index(row, 0);
    grid->setCurrentIndex(cell);
    // After TB_Add the editor is already open, so edit is called only when none is.
    if (!openEditor(grid))
        grid->edit(cell);
    QLineEdit* editor = openEditor(grid);
    QVERIFY2(editor, "no cell editor opened");
    editor->setText(text);
    // Return commits the text through the delegate.
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate ends the editing from the event loop.
    QCoreApplication::processEvents();
    // A closed editor shows that the commit happened; if it stays open, the edit was not ended.
    QVERIFY(!openEditor(grid));
}

// Makes the row of the user code current through the grid, as a click would.
void pickUser(UserFixture& f, const QString& code)
{
    // Searches column 0, the login-code column, for an exact match. The first match wins, and
    // setCurrentIndex moves the dataset as a click would.
    QTableView* grid = f.child<QTableView>("DBG_Customer");
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        if (grid->model()->index(row, 0).data().toString() == code) {
            grid->setCurrentIndex(grid->model()->index(row, 0));
            return;
        }
    // Reached only when no row in the grid holds the code.
    QTest::qFail(qPrintable(QStringLiteral("no user %1 in the grid").arg(code)), __FILE__, __LINE__);
}

} // namespace

// Each slot builds its own fixture, and with it a separate window and database. The tests do not
// depend on the order in which they run.
class TestAdminWindows : public QObject {
    Q_OBJECT
private slots:
    void userLayout();
    // The _data slot adds one row per engine through addEngines, so the test runs once per engine.
    // SKIP_WITHOUT_ENGINE skips engines that cannot be reached.
    void userAdminProtection_data() { addEngines(); }
    void userAdminProtection();
    void userSaveChecks_data() { addEngines(); }
    void userSaveChecks();
    void userRefusalsWhileEditing();
    void userDelete_data() { addEngines(); }
    void userDelete();
    void userKeys();
    void rightsTakeEffectAtNextWindow();
    void dictionaryEditing_data() { addEngines(); }
    void dictionaryEditing();
    void dictionaryTyping();
    void plusButtonOpensDictionary();
    void scriptWindow_data() { addEngines(); }
    void scriptWindow();
    void mainMenuOpensTheWindows();
    void screenshots();
};

void TestAdminWindows::userLayout()
{
    UserFixture f;
    UserWindow& w = f.open();
    // On failure, the texts of any unexpected boxes appear joined by '|' in the message.
    QVERIFY2(f.dialogs.shown.isEmpty(), qPrintable(f.dialogs.texts().join(QLatin1Char('|'))));
    QCOMPARE(w.windowTitle(), QStringLiteral("用户管理"));
    QTabWidget* pages = f.child<QTabWidget>("PageInput");
    QCOMPARE(pages->tabText(0), QStringLiteral("用户列表"));
    QCOMPARE(pages->tabText(1), QStringLiteral("详细信息"));
    QCOMPARE(pages->currentIndex(), 0);
    QTableView* grid = f.child<QTableView>("DBG_Customer");
    QStringList headers;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        headers << grid->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(headers, (QStringList{"登陆帐号", "姓名", "职务", "电话", "传真", "邮箱", "手机", "性别"}));
    // The fixture's database starts with two users, Admin and clerk.
    QCOMPARE(grid->model()->rowCount(), 2);
    QVERIFY(grid->isSortingEnabled());

    // The '&' in each text marks the mnemonic letter that is part of the expected caption.
    const QList<std::pair<const char*, QString>> buttons{
        {"TB_Add", "增加&A"}, {"TB_Edit", "修改&E"}, {"TB_Delete", "删除&D"}, {"TB_Save", "保存&S"}, {"TB_Cancel", "取消&C"},
        {"TB_First", "最前"}, {"TB_Prio", "向前"},   {"TB_Next", "向后"},     {"TB_Last", "最后"},     {"TB_Exit", "退出&X"}};
    for (const auto& [name, text] : buttons)
        QCOMPARE(f.child<QToolButton>(name)->text(), text);

    // In browse mode the detail frame is disabled, so the details are read-only.
    QVERIFY(!f.child<QWidget>("MainFrame")->isEnabled());
    QCOMPARE(f.child<QLineEdit>("edPass")->echoMode(), QLineEdit::Password);
    // Tab order through the details, then the nine rights in their two rows.
    const QStringList order{"edUCode", "edUName", "edDuty",   "dtComeDate", "edSFAddress", "edPass",    "edTel",
                            "edMobile", "edMail", "edAddress", "edSFNo",    "edJG",        "edSex",     "edSchool",
                            "edXL",    "Memo",    "chkNew",   "chkDel",     "chkEdit",     "chkQuery",  "chkAction_Log",
                            "chkExport", "chkImport", "chkPrint", "chkEdit_OutData"};
    // For each pair in the list, follows the focus chain from the earlier widget. It skips widgets
    // that cannot take focus and widgets inside the earlier one (for example, the inner editor of
    // a date field). The next stop must be the later widget.
    QWidget* previous = nullptr;
    for (const QString& name : order) {
        QWidget* current = w.findChild<QWidget*>(name);
        QVERIFY2(current, qPrintable(name));
        if (previous) {
            QWidget* next = previous->nextInFocusChain();
            while (next && next != current && (next->focusPolicy() == Qt::NoFocus || previous->isAncestorOf(next)))
                next = next->nextInFocusChain();
            QVERIFY2(next == current, qPrintable(previous->objectName() + " -> " + name));
        }
        previous = current;
    }
    QCOMPARE(f.child<QCheckBox>("chkEdit_OutData")->text(), QStringLiteral("操作托管数据"));
    QCOMPARE(f.child<QCheckBox>("chkAction_Log")->text(), QStringLiteral("查看操作日志"));
}

void TestAdminWindows::userAdminProtection()
{
    QFETCH(Engine, engine);
    SKIP_WITHOUT_ENGINE(engine);
    UserFixture f(engine);
    UserWindow& w = f.open();
    // Admin's code and name are locked only while editing Admin; the rest of this test checks that
    // editing clerk and adding a user both lift the lock.
    pickUser(f, QStringLiteral("Admin"));
    f.click("TB_Edit");
    QCOMPARE(w.windowTitle(), QStringLiteral("用户管理--修改"));
    QCOMPARE(f.child<QTabWidget>("PageInput")->currentIndex(), 1);
    QVERIFY(!f.child<QLineEdit>("edUCode")->isEnabled());
    QVERIFY(!f.child<QLineEdit>("edUName")->isEnabled());
    // Admin's other columns stay editable: a new password and a right taken away.
    f.child<QLineEdit>("edPass")->setText(QStringLiteral("geheim"));
    // The click clears a right that was set, so Import is stored as 0 while the untouched Export
    // stays 1.
    f.child<QCheckBox>("chkImport")->click();
    f.click("TB_Save");
    QVERIFY2(f.dialogs.shown.isEmpty(), qPrintable(f.dialogs.texts().join(QLatin1Char('|'))));
    QCOMPARE(w.windowTitle(), QStringLiteral("用户管理"));
    // Saving returns the title to browse mode, and exactly one row matches the new password
    // together with both rights.
    QCOMPARE(f.count(QStringLiteral("select * from Pub_User where UserCode='Admin' and UserPassWord='geheim' and Import=0 and Export=1")), 1);

    f.child<QTabWidget>("PageInput")->setCurrentIndex(0);
    pickUser(f, QStringLiteral("clerk"));
    f.click("TB_Edit");
    QVERIFY(f.child<QLineEdit>("edUCode")->isEnabled());
    QVERIFY(f.child<QLineEdit>("edUName")->isEnabled());
    // Cancelling, then editing Admin again and cancelling, shows that the lock does not persist
    // into the following add.
    f.click("TB_Cancel");
    f.child<QTabWidget>("PageInput")->setCurrentIndex(0);
    pickUser(f, QStringLiteral("Admin"));
    f.click("TB_Edit");
    f.click("TB_Cancel");
    f.click("TB_Add");
    QCOMPARE(w.windowTitle(), QStringLiteral("用户管理--增加"));
    QVERIFY(f.child<QLineEdit>("edUCode")->isEnabled());
    QVERIFY(f.child<QLineEdit>("edUName")->isEnabled());
    f.click("TB_Cancel");
    QVERIFY(f.dialogs.shown.isEmpty());
}

void TestAdminWindows::userSaveChecks()
{
    QFETCH(Engine, engine);
    SKIP_WITHOUT_ENGINE(engine);
    UserFixture f(engine);
    UserWindow& w = f.open();
    // Save in browse mode only sets browse mode.
    f.click("TB_Save");
    QCOMPARE(w.windowTitle(), QStringLiteral("用户管理"));
    QVERIFY(f.dialogs.shown.isEmpty());

    f.click("TB_Add");
    f.click("TB_Save");
    // The empty code is the first check, and focus goes back to the code field.
    QCOMPARE(f.dialogs.texts(), QStringList{QStringLiteral("编号不能为空")});
    QCOMPARE(QApplication::focusWidget(), f.child<QWidget>("edUCode"));
    f.child<QLineEdit>("edUCode")->setText(QStringLiteral("clerk"));
    f.click("TB_Save");
    QCOMPARE(f.dialogs.lastText(), QStringLiteral("姓名不能为空"));
    f.child<QLineEdit>("edUName")->setText(QStringLiteral("重复"));
    f.click("TB_Save");
    // The duplicate code clerk is caught by an existence test while adding. The mode stays 1, the
    // add mode, so the record can be corrected.
    QCOMPARE(f.dialogs.lastText(), QStringLiteral("编号已经存在"));
    QCOMPARE(w.editMode(), 1);
    // All three refusals came as notices, one per save.
    QCOMPARE(f.dialogs.count(QStringLiteral("notice")), 3);

    f.child<QLineEdit>("edUCode")->setText(QStringLiteral("li"));
    f.child<QLineEdit>("edDuty")->setText(QStringLiteral("会计"));
    f.child<QCheckBox>("chkQuery")->click();
    f.click("TB_Save");
    QCOMPARE(w.editMode(), 0);
    QCOMPARE(f.child<QTabWidget>("PageInput")->currentIndex(), 1);
    // On insert, only the ticked right is written as 1; the unticked rights are stored as null,
    // not 0.
    QCOMPARE(f.count(QStringLiteral("select * from Pub_User where UserCode='li' and UserName='重复' and DutyName='会计' "
                                    "and Query=1 and New is null and Del is null and Export is null")),
             1);

    // Editing and changing the code makes no existence test: the database's refusal reaches the
    // error box and the row stays pending.
    f.click("TB_Edit");
    // Changing the code while editing goes to the database unchecked, where it clashes with clerk.
    f.child<QLineEdit>("edUCode")->setText(QStringLiteral("clerk"));
    f.dialogs.clear();
    f.click("TB_Save");
    QCOMPARE(f.dialogs.count(QStringLiteral("error")), 1);
    QCOMPARE(f.dialogs.count(QStringLiteral("notice")), 0);
    // The mode stays 2, the edit mode, so the row is still pending.
    QCOMPARE(w.editMode(), 2);
    f.click("TB_Cancel");
    // The cancel keeps the stored row li unchanged.
    QCOMPARE(f.count(QStringLiteral("select * from Pub_User where UserCode='li'")), 1);
}

void TestAdminWindows::userRefusalsWhileEditing()
{
    UserFixture f;
    UserWindow& w = f.open();
    pickUser(f, QStringLiteral("Admin"));
    f.click("TB_Edit");
    // Each of the four move buttons refuses separately, with exactly one notice.
    for (const char* b : {"TB_First", "TB_Prio", "TB_Next", "TB_Last"}) {
        f.dialogs.clear();
        f.click(b);
        QCOMPARE(f.dialogs.texts(), QStringList{kSaveFirst});
    }
    f.dialogs.clear();
    f.child<QTabWidget>("PageInput")->setCurrentIndex(0);
    // The switch to the list page is undone, and the details page stays current.
    QCOMPARE(f.child<QTabWidget>("PageInput")->currentIndex(), 1);
    QCOMPARE(f.dialogs.texts(), QStringList{kSaveFirst});
    // TB_Add and TB_Edit do nothing and say nothing.
    f.dialogs.clear();
    f.click("TB_Add");
    f.click("TB_Edit");
    QVERIFY(f.dialogs.shown.isEmpty());
    QCOMPARE(w.editMode(), 2);
    // Closing is refused while editing and gives its own notice.
    QVERIFY(!w.close());
    QCOMPARE(f.dialogs.lastText(), QStringLiteral("当前处于编辑状态,请先保存数据."));
    f.click("TB_Cancel");
    f.click("TB_Last");
    // After the cancel, moves work again; TB_Last lands on recNo 1 of the two users.
    QCOMPARE(w.users()->recNo(), 1);
    QVERIFY(w.close());
}

void TestAdminWindows::userDelete()
{
    QFETCH(Engine, engine);
    SKIP_WITHOUT_ENGINE(engine);
    UserFixture f(engine);
    UserWindow& w = f.open();
    // Admin: refused before any question, under the error box.
    pickUser(f, QStringLiteral("Admin"));
    // Deleting the Admin record is refused before any question.
    f.click("TB_Delete");
    QCOMPARE(f.dialogs.texts(), QStringList{QStringLiteral("系统内置账号不能删除")});
    QCOMPARE(f.dialogs.shown.first().kind, QStringLiteral("error"));
    QCOMPARE(f.dialogs.shown.first().text, QStringLiteral("系统内置账号不能删除"));
    QCOMPARE(f.count(QStringLiteral("select * from Pub_User")), 2);

    // No keeps the user; Yes deletes it.
    f.dialogs.clear();
    pickUser(f, QStringLiteral("clerk"));
    // Queues a No for the next question, so the delete is abandoned.
    f.dialogs.answerNo();
    f.click("TB_Delete");
    QCOMPARE(f.dialogs.shown.first().kind, QStringLiteral("yesno"));
    QCOMPARE(f.dialogs.shown.first().text, QStringLiteral("确实要删除当前数据吗？"));
    QCOMPARE(f.count(QStringLiteral("select * from Pub_User")), 2);

    // While adding, the new row is dropped after the question.
    f.click("TB_Add");
    f.child<QLineEdit>("edUCode")->setText(QStringLiteral("tmp"));
    // While adding, a Yes discards the unsaved row without a database write and returns to browse
    // mode.
    f.dialogs.answerYes();
    f.click("TB_Delete");
    QCOMPARE(w.editMode(), 0);
    QCOMPARE(w.windowTitle(), QStringLiteral("用户管理"));
    // The dataset and the table both still hold the two original users.
    QCOMPARE(w.users()->recordCount(), 2);
    QCOMPARE(f.count(QStringLiteral("select * from Pub_User")), 2);

    // A failing deletion: another workstation removed the row first.
    f.child<QTabWidget>("PageInput")->setCurrentIndex(0);
    pickUser(f, QStringLiteral("clerk"));
    // The second connection deletes clerk, so the window's delete finds no row.
    f.other->execute(QStringLiteral("delete from Pub_User where UserCode='clerk'"));
    f.dialogs.clear();
    f.dialogs.answerYes();
    f.click("TB_Delete");
    // Two boxes were shown: the question, then the error.
    QCOMPARE(f.dialogs.shown.size(), 2);
    QCOMPARE(f.dialogs.shown.last().kind, QStringLiteral("error"));
    // The error text is the database's message followed by a fixed suffix.
    QVERIFY2(f.dialogs.lastText().endsWith(QStringLiteral("  ;删除数据失败...")), qPrintable(f.dialogs.lastText()));

    pickUser(f, QStringLiteral("Admin"));
    // After the failure the dataset still moves and reads fields.
    QCOMPARE(w.users()->asString(QStringLiteral("UserCode")), QStringLiteral("Admin"));
}

void TestAdminWindows::userKeys()
{
    UserFixture f;
    UserWindow& w = f.open();
    w.activateWindow();
    f.click("TB_Add");
    auto* code = f.child<QLineEdit>("edUCode");
    code->setFocus();
    // Return in a single-line field moves focus to the next field.
    QTest::keyClick(code, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), f.child<QWidget>("edUName"));
    auto* address = f.child<QPlainTextEdit>("edAddress");
    address->setFocus();
    QTest::keyClicks(address, QStringLiteral("Beijing"));
    // Keypad Enter in the address box also moves focus, without adding a line break.
    QTest::keyClick(address, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(QApplication::focusWidget(), f.child<QWidget>("edSFNo"));
    QCOMPARE(address->toPlainText(), QStringLiteral("Beijing"));
    auto* memo = f.child<QPlainTextEdit>("Memo");
    memo->setFocus();
    QTest::keyClicks(memo, QStringLiteral("one"));
    // In Memo, Return stays a line break and focus remains in the box.
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, QStringLiteral("two"));
    QCOMPARE(QApplication::focusWidget(), memo);
    QCOMPARE(memo->toPlainText(), QStringLiteral("one\ntwo"));
    f.click("TB_Cancel");

    // Double-clicking shows the details read-only; on an empty grid it does nothing.
    f.child<QTabWidget>("PageInput")->setCurrentIndex(0);
    // Calls the double-click slot directly: the details page opens with the frame still disabled.
    w.DBG_CustomerDblClick();
    QCOMPARE(f.child<QTabWidget>("PageInput")->currentIndex(), 1);
    QVERIFY(!f.child<QWidget>("MainFrame")->isEnabled());
    f.child<QTabWidget>("PageInput")->setCurrentIndex(0);
    // With the dataset closed, the slot leaves the list page current.
    w.users()->close();
    w.DBG_CustomerDblClick();
    QCOMPARE(f.child<QTabWidget>("PageInput")->currentIndex(), 0);
}

void TestAdminWindows::rightsTakeEffectAtNextWindow()
{
    UserFixture f;
    f.open();
    // A new user with no ticked right, then Export ticked for it.
    f.click("TB_Add");
    f.child<QLineEdit>("edUCode")->setText(QStringLiteral("wang"));
    f.child<QLineEdit>("edUName")->setText(QStringLiteral("王五"));
    f.click("TB_Save");
    QVERIFY(f.dialogs.shown.isEmpty());

    // Sets the current user and builds a fresh CustomerWindow, which reads the rights when it is
    // built. Returns the names of the visible action buttons, plus SB_Qry when it is enabled.
    auto customerButtons = [&](const QString& user) {
        f.dm.CurrentUserCode = user;
        CustomerWindow customers;
        customers.show();
        QCoreApplication::processEvents();
        QStringList shown;
        for (const char* name : {"TB_Add", "TB_Edit", "TB_Delete", "TB_Import", "TB_Export", "TB_Print"})
            if (customers.findChild<QToolButton*>(QLatin1String(name))->isVisible())
                shown << QLatin1String(name);
        if (customers.findChild<QAbstractButton*>(QStringLiteral("SB_Qry"))->isEnabled())
            shown << QStringLiteral("SB_Qry");
        return shown;
    };
    // A user with no rights sees none of these buttons, and the query is disabled.
    QCOMPARE(customerButtons(QStringLiteral("wang")), QStringList{});
    {
        MainWindow main;
        // Replaces the login prompt, so startSession logs in as wang without a dialog.
        main.setLoginStep([&](MainWindow&) {
            f.dm.CurrentUserCode = QStringLiteral("wang");
            return true;
        });
        QVERIFY(main.startSession());
        // For a user other than Admin, MI_UserSetting is disabled, and N3 and N23 are hidden.
        QVERIFY(!main.menuItem(QStringLiteral("MI_UserSetting"))->isEnabled());
        QVERIFY(!main.menuItem(QStringLiteral("N3"))->isVisible());
        QVERIFY(!main.menuItem(QStringLiteral("N23"))->isVisible());
    }

    // Back to Admin, so that the user window can edit the rights.
    f.dm.CurrentUserCode = QStringLiteral("Admin");
    f.child<QTabWidget>("PageInput")->setCurrentIndex(0);
    pickUser(f, QStringLiteral("wang"));
    f.click("TB_Edit");
    f.child<QCheckBox>("chkExport")->click();
    f.child<QCheckBox>("chkEdit_OutData")->click();
    f.click("TB_Save");
    // Only Export shows. The already open window is not involved: each call builds a new
    // CustomerWindow.
    QCOMPARE(customerButtons(QStringLiteral("wang")), QStringList{QStringLiteral("TB_Export")});
    MainWindow main;
    main.setLoginStep([&](MainWindow&) {
        f.dm.CurrentUserCode = QStringLiteral("wang");
        return true;
    });
    QVERIFY(main.startSession());
    // The new session shows N3; N23 stays hidden.
    QVERIFY(main.menuItem(QStringLiteral("N3"))->isVisible());
    QVERIFY(!main.menuItem(QStringLiteral("N23"))->isVisible());
}

void TestAdminWindows::dictionaryEditing()
{
    QFETCH(Engine, engine);
    SKIP_WITHOUT_ENGINE(engine);
    WindowFixture<DictionaryWindow> f(engine);
    // Starts Position with a single row.
    f.conn->execute(QStringLiteral("delete from Position"));
    f.conn->execute(QStringLiteral("insert into Position (Name) values ('经理')"));
    DictionaryWindow& w = f.open();
    QCOMPARE(w.windowTitle(), QStringLiteral("基本资料"));
    w.openTable(QStringLiteral("Position"), QStringLiteral("基本资料-职位设置"));
    QCOMPARE(w.windowTitle(), QStringLiteral("基本资料-职位设置"));
    QAbstractItemModel* model = w.grid()->model();
    QCOMPARE(model->columnCount(), 1);
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("名称"));
    QCOMPARE(model->rowCount(), 1);
    // Reads through the second connection, so only committed rows are listed, in insertion order,
    // with NULL shown as <null>.
    auto names = [&] {
        QStringList out;
        Cursor q = f.other->query(QStringLiteral("select Name from Position order by ID"));
        while (q.next())
            out << (q.value(0).isNull() ? QStringLiteral("<null>") : q.value(0).toString());
        return out;
    };

    // Add, type, move to another row: the row is written.
    f.click("TB_Add");
    QVERIFY2(f.dialogs.shown.isEmpty(), qPrintable(f.dialogs.texts().join(QLatin1Char('|'))));
    QCOMPARE(model->rowCount(), 2);
    typeInto(w.grid(), 1, QStringLiteral("主管"));
    // While a row is pending, TB_Add neither adds a row nor shows a box.
    f.click("TB_Add");   // while a row is pending: nothing
    QCOMPARE(model->rowCount(), 2);
    // Moving to another row writes the pending one.
    f.click("TB_First");
    QCOMPARE(names(), (QStringList{"经理", "主管"}));
    // An untouched new row is dropped by a move.
    f.click("TB_Add");
    f.click("TB_Prio");
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(w.master()->recNo(), 1);
    // Typing into a row not being edited starts editing it; the grid's move writes it.
    typeInto(w.grid(), 0, QStringLiteral("总经理"));
    QVERIFY(w.master()->isEditing());
    w.grid()->setCurrentIndex(model->index(1, 0));
    QVERIFY(!w.master()->isEditing());
    QCOMPARE(names(), (QStringList{"总经理", "主管"}));
    // Edit and cancel, save with nothing pending: nothing changes.
    f.click("TB_Edit");
    typeInto(w.grid(), 1, QStringLiteral("不要"));
    f.click("TB_Cancel");
    f.click("TB_Save");
    f.click("TB_Cancel");
    QCOMPARE(model->index(1, 0).data().toString(), QStringLiteral("主管"));
    // A new row saved without a name is stored.
    f.click("TB_Add");
    f.click("TB_Save");
    QCOMPARE(names().size(), 3);
    // The empty name is stored either as NULL or as an empty string, depending on the engine.
    QVERIFY(names().last() == QStringLiteral("<null>") || names().last().isEmpty());
    // Delete asks; No keeps the row.
    f.dialogs.answerNo();
    f.click("TB_Delete");
    // The question is asked once, and the No keeps all three rows.
    QCOMPARE(f.dialogs.texts(), QStringList{QStringLiteral("确定删除吗？")});
    QCOMPARE(names().size(), 3);
    f.dialogs.answerYes();
    f.click("TB_Delete");
    QCOMPARE(names(), (QStringList{"总经理", "主管"}));
    // Closing with a typed, unsaved row and opening again: the row is gone.
    f.click("TB_Add");
    typeInto(w.grid(), 2, QStringLiteral("未保存"));
    // Closing drops the typed row without saving it, so reopening shows only the two stored rows.
    w.close();
    w.openTable(QStringLiteral("Position"), QStringLiteral("基本资料-职位设置"));
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(names(), (QStringList{"总经理", "主管"}));
    // An empty dictionary asks nothing on delete.
    f.conn->execute(QStringLiteral("delete from Trade"));
    w.openTable(QStringLiteral("Trade"), QStringLiteral("基本资料-行业设置"));
    f.dialogs.clear();
    // An empty table is left alone: no question is asked.
    f.click("TB_Delete");
    QVERIFY(f.dialogs.shown.isEmpty());
    // A table that does not exist fails the opening.
    QVERIFY_THROWS_EXCEPTION(DbError, w.openTable(QStringLiteral("NoSuchDictionary"), QStringLiteral("x")));
}

void TestAdminWindows::dictionaryTyping()
{
    WindowFixture<DictionaryWindow> f;
    f.conn->execute(QStringLiteral("delete from City"));
    DictionaryWindow& w = f.open();
    w.openTable(QStringLiteral("City"), QStringLiteral("基本资料-城市设置"));
    // 增加 opens the new row's cell for typing; 保存 keeps what was typed.
    f.click("TB_Add");
    // TB_Add leaves the new row's editor open, ready for typing.
    QLineEdit* editor = openEditor(w.grid());
    QVERIFY(editor);
    QTest::keyClicks(editor, QStringLiteral("Hangzhou"));
    // TB_Save commits the editor's text without Enter.
    f.click("TB_Save");
    QCOMPARE(f.count(QStringLiteral("select * from City where Name='Hangzhou'")), 1);
    // A key typed on a stored row starts editing it.
    w.grid()->setCurrentIndex(w.grid()->model()->index(0, 0));
    // A printable key on the grid opens the editor with that character, so the rest typed
    // afterwards appends to it.
    QTest::keyClicks(w.grid(), QStringLiteral("S"));
    editor = openEditor(w.grid());
    QVERIFY(editor);
    QTest::keyClicks(editor, QStringLiteral("uzhou"));
    QCOMPARE(editor->text(), QStringLiteral("Suzhou"));
    f.click("TB_Save");
    QCOMPARE(f.count(QStringLiteral("select * from City where Name='Suzhou'")), 1);
    // Suzhou replaced Hangzhou in the same row, so the table still holds one row.
    QCOMPARE(f.count(QStringLiteral("select * from City")), 1);
    // 取消 drops what is being typed.
    f.click("TB_Add");
    QTest::keyClicks(openEditor(w.grid()), QStringLiteral("Ningbo"));
    // Cancel closes the editor and drops the new row before it reaches the table.
    f.click("TB_Cancel");
    QVERIFY(!openEditor(w.grid()));
    QCOMPARE(w.grid()->model()->rowCount(), 1);
    QCOMPARE(f.count(QStringLiteral("select * from City")), 1);
    // The grid's keys: Insert adds a row ready for typing, Ctrl+Delete deletes after the question.
    QTest::keyClick(w.grid(), Qt::Key_Insert);
    QVERIFY(openEditor(w.grid()));
    QTest::keyClicks(openEditor(w.grid()), QStringLiteral("Wuxi"));
    f.click("TB_Save");
    QCOMPARE(f.count(QStringLiteral("select * from City where Name='Wuxi'")), 1);
    f.dialogs.clear();
    f.dialogs.answerYes();
    // Ctrl+Delete asks the same question as TB_Delete, and the queued Yes deletes Wuxi.
    QTest::keyClick(w.grid(), Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(f.dialogs.texts(), QStringList{QStringLiteral("确定删除吗？")});
    QCOMPARE(f.count(QStringLiteral("select * from City where Name='Wuxi'")), 0);
    QCOMPARE(f.count(QStringLiteral("select * from City")), 1);
}

void TestAdminWindows::plusButtonOpensDictionary()
{
    WindowFixture<CustomerWindow> f;
    // The "+" buttons run commands provided by the main window, so one must exist during the test.
    MainWindow main;   // the shell commands the "+" buttons run
    f.open();
    f.click("TB_Add");
    QString title;
    QString table;
    // The click below blocks in the dictionary's modal loop. This zero timer runs inside that
    // loop, operates on the dialog and closes it, which lets the click return.
    QTimer::singleShot(0, &main, [&] {
        auto* editor = qobject_cast<DictionaryWindow*>(QApplication::activeModalWidget());
        if (!editor)
            return;
        title = editor->windowTitle();
        table = editor->master()->tableName();
        // Adds a row through the rules API, names it and saves it before closing.
        editor->rules().add();
        editor->rules().setName(QStringLiteral("首席顾问"));
        editor->rules().save();
        editor->close();
    });
    f.click("btAddPosition");
    QCOMPARE(title, QStringLiteral("基本资料-职位设置"));
    QCOMPARE(table, QStringLiteral("Position"));
    auto* box = f.child<PickListBox>("cbPosition_Name");
    // Opening the popup reloads the list, so the entry just saved appears.
    box->showPopup();
    QVERIFY(box->findText(QStringLiteral("首席顾问")) >= 0);
    box->hidePopup();

    // The second button only needs its dialog's title checked, so the dialog is closed untouched.
    QTimer::singleShot(0, &main, [&] {
        if (QWidget* editor = QApplication::activeModalWidget()) {
            title = editor->windowTitle();
            editor->close();
        }
    });
    f.click("btAddDataSource");
    QCOMPARE(title, QStringLiteral("基本资料-数据来源设置"));
    f.click("TB_Cancel");
}

void TestAdminWindows::scriptWindow()
{
    QFETCH(Engine, engine);
    SKIP_WITHOUT_ENGINE(engine);
    WindowFixture<ScriptWindow> f(engine);
    ScriptWindow& w = f.open();
    QCOMPARE(w.windowTitle(), QStringLiteral("frmExcuteSQL"));
    QPlainTextEdit* memo = w.script();
    // Empty box: nothing happens.
    f.click("Button1");
    QVERIFY(f.dialogs.shown.isEmpty());

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.sql"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file uses CRLF line ends and ends with a line break.
    file.write("update Pub_User set DutyName='one' where UserCode='Admin'; -- first\r\n"
               "update Pub_User set DutyName='two' where UserCode='clerk';\r\n");
    file.close();
    memo->setPlainText(QStringLiteral("old text"));
    // No file answer is queued, so the open dialog counts as cancelled.
    f.click("Button2");   // cancelled: the box keeps its text
    QCOMPARE(memo->toPlainText(), QStringLiteral("old text"));
    f.dialogs.answerFile(path);
    f.click("Button2");
    // Loading turns CRLF into LF, and the trailing comment is kept.
    QCOMPARE(memo->toPlainText(), QStringLiteral("update Pub_User set DutyName='one' where UserCode='Admin'; -- first\n"
                                                 "update Pub_User set DutyName='two' where UserCode='clerk';\n"));
    f.dialogs.clear();
    f.click("Button1");
    QCOMPARE(f.dialogs.shown.size(), 1);
    QCOMPARE(f.dialogs.shown.first().kind, QStringLiteral("message"));
    // A successful run shows one message and empties the box.
    QCOMPARE(f.dialogs.lastText(), QStringLiteral("成功执行升级语句，不需要再执行此文件的内容\n请关闭本窗口"));
    QVERIFY(memo->toPlainText().isEmpty());
    QCOMPARE(f.count(QStringLiteral("select * from Pub_User where DutyName in ('one', 'two')")), 2);

    // A failure keeps the script; corrected, it runs.
    const QString failing = QStringLiteral("update Pub_User set DutyName='three' where UserCode='Admin';\nupdate Pub_Usr set x=1;");
    // The first statement succeeds; the second names a table that does not exist.
    memo->setPlainText(failing);
    f.dialogs.clear();
    f.click("Button1");
    QCOMPARE(f.dialogs.texts(), QStringList{QStringLiteral("执行SQL异常")});
    QCOMPARE(memo->toPlainText(), failing);
    // The statement that ran before the failure stays applied, and the script is kept in the box
    // for correction.
    QCOMPARE(f.count(QStringLiteral("select * from Pub_User where DutyName='three'")), 1);
    memo->setPlainText(QStringLiteral("update Pub_User set DutyName='four' where UserCode='clerk';"));
    f.click("Button1");
    QVERIFY(memo->toPlainText().isEmpty());
    QCOMPARE(f.count(QStringLiteral("select * from Pub_User where DutyName='four'")), 1);

    // An unreadable file leaves the box as it was.
    memo->setPlainText(QStringLiteral("keep"));
    // The path answers the file dialog, but the file was never created.
    f.dialogs.answerFile(dir.filePath(QStringLiteral("missing.sql")));
    f.click("Button2");
    QCOMPARE(f.dialogs.shown.last().kind, QStringLiteral("error"));
    QCOMPARE(memo->toPlainText(), QStringLiteral("keep"));
}

void TestAdminWindows::mainMenuOpensTheWindows()
{
    AdminFixture f(Engine::SQLite);
    ScriptedDialogs dialogs;
    MainWindow main;
    // The login step accepts without changing the current user, so the session belongs to the
    // fixture's Admin.
    main.setLoginStep([](MainWindow&) { return true; });
    QVERIFY(main.startSession());
    QVERIFY(main.menuItem(QStringLiteral("MI_UserSetting"))->isEnabled());
    main.show();
    QCoreApplication::processEvents();

    // 用户管理: one MDI child, read afresh at each opening.
    main.menuItem(QStringLiteral("MI_UserSetting"))->trigger();
    main.menuItem(QStringLiteral("MI_UserSetting"))->trigger();
    QCOMPARE(main.mdiArea()->subWindowList().size(), 1);
    QMdiSubWindow* sub = main.findChildForm(UserWindow::staticMetaObject);
    QVERIFY(sub);
    auto* users = qobject_cast<UserWindow*>(sub->widget());
    QCOMPARE(users->users()->recordCount(), 2);
    f.other->execute(QStringLiteral("insert into Pub_User (UserCode, UserName) values ('late', '后来')"));
    // An insert from the second connection does not reach the open window's dataset.
    QCOMPARE(users->users()->recordCount(), 2);
    sub->close();
    QCoreApplication::processEvents();
    // Flushes deferred deletes so the closed subwindow is destroyed and leaves the list.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(main.mdiArea()->subWindowList().isEmpty());
    main.menuItem(QStringLiteral("MI_UserSetting"))->trigger();
    sub = main.findChildForm(UserWindow::staticMetaObject);
    QVERIFY(sub);
    // A fresh opening reads the table again, now with three users.
    QCOMPARE(qobject_cast<UserWindow*>(sub->widget())->users()->recordCount(), 3);
    sub->close();

    // 执行升级程序语句: one window for the run, whose unrun script is there at the next opening.
    ScriptWindow* first = nullptr;
    // N20 opens the script window modally, so the timer acts inside its loop and closes it.
    QTimer::singleShot(0, &main, [&] {
        first = qobject_cast<ScriptWindow*>(QApplication::activeModalWidget());
        if (first) {
            QCOMPARE(first->windowTitle(), QStringLiteral("frmExcuteSQL"));
            first->script()->setPlainText(QStringLiteral("select 1;"));
            first->close();
        }
    });
    main.menuItem(QStringLiteral("N20"))->trigger();
    QVERIFY(first);
    QString kept;
    QTimer::singleShot(0, &main, [&] {
        if (auto* again = qobject_cast<ScriptWindow*>(QApplication::activeModalWidget())) {
            // The second opening returns the same window, with its unrun script still in place.
            QCOMPARE(again, first);
            kept = again->script()->toPlainText();
            again->close();
        }
    });
    main.menuItem(QStringLiteral("N20"))->trigger();
    QCOMPARE(kept, QStringLiteral("select 1;"));
    // The notice with this text was not shown by any of the openings.
    QVERIFY(!dialogs.texts().contains(QStringLiteral("此功能尚未提供")));
}

void TestAdminWindows::screenshots()
{
    // Screenshots are taken only when the variable names an output directory; otherwise the test
    // is skipped.
    const QString dir = qEnvironmentVariable("ORVANE_SCREENSHOT_DIR");
    if (dir.isEmpty())
        QSKIP("ORVANE_SCREENSHOT_DIR not set");
    UserFixture f;
    f.conn->execute(QStringLiteral("update Pub_User set Tel='010-88886666', Email='admin@example.com', Sex='男' where UserCode='Admin'"));
    f.conn->execute(QStringLiteral("insert into Pub_User (UserCode, UserName, DutyName, Tel, MobileNo, Sex, Query, Export) "
                                   "values ('li', '李四', '销售', '021-5555', '13800000000', '女', 1, 1)"));
    f.conn->execute(QStringLiteral("update Pub_User set DutyName='职员', HireDate='2023-04-01', JobProfile='2019-2023 某公司\n2023- 本公司' where UserCode='clerk'"));
    UserWindow& w = f.open();
    w.resize(820, 560);
    QTest::qWait(100);
    // grab renders the window as it stands and saves it as a PNG in that directory.
    QVERIFY(w.grab().save(dir + QStringLiteral("/user_list.png")));
    pickUser(f, QStringLiteral("clerk"));
    f.click("TB_Edit");
    QTest::qWait(100);
    QVERIFY(w.grab().save(dir + QStringLiteral("/user_detail_edit.png")));
    f.click("TB_Cancel");
    f.child<QTabWidget>("PageInput")->setCurrentIndex(0);
    pickUser(f, QStringLiteral("Admin"));
    f.click("TB_Edit");
    QTest::qWait(100);
    QVERIFY(w.grab().save(dir + QStringLiteral("/user_detail_admin.png")));
    f.click("TB_Cancel");
    // The user window is destroyed before the customer window is built.
    f.window.reset();

    // The dictionary editor as a "+" button of the customer window opens it, a row being typed.
    CustomerWindow customers;
    customers.resize(1000, 650);
    customers.show();
    MainWindow main;
    QCoreApplication::processEvents();
    customers.findChild<QAbstractButton*>(QStringLiteral("TB_Add"))->click();
    bool grabbed = false;
    // The 200 ms delay gives the modal dictionary time to appear and paint before it is captured.
    QTimer::singleShot(200, &main, [&] {
        auto* editor = qobject_cast<DictionaryWindow*>(QApplication::activeModalWidget());
        if (!editor)
            return;
        editor->findChild<QAbstractButton*>(QStringLiteral("TB_Add"))->click();
        // The text is set only if TB_Add left an editor open.
        if (QLineEdit* cell = openEditor(editor->grid()))
            cell->setText(QStringLiteral("首席顾问"));
        QTest::qWait(100);
        grabbed = editor->grab().save(dir + QStringLiteral("/dictionary_from_plus.png"));
        // Saves and closes, which ends the modal loop so the click below returns.
        editor->findChild<QAbstractButton*>(QStringLiteral("TB_Save"))->click();
        editor->close();
    });
    customers.findChild<QAbstractButton*>(QStringLiteral("btAddPosition"))->click();
    QVERIFY(grabbed);
    customers.findChild<QAbstractButton*>(QStringLiteral("TB_Cancel"))->click();

    ScriptWindow script;
    script.show();
    // Fills the box directly to show a commented script; nothing is run.
    script.script()->setPlainText(QStringLiteral("-- 升级到 2.1：增加客户等级\nupdate Customer set Customer_Level = '普通' where Customer_Level is null; -- 旧数据\n"
                                                 "insert into Position (Name) values ('首席顾问');\n"));
    QTest::qWait(100);
    QVERIFY(script.grab().save(dir + QStringLiteral("/script_window.png")));
}

QTEST_MAIN(TestAdminWindows)
#include "tst_admin_windows.moc"
