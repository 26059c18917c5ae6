/*
 * Exercises the MDI main window: its frame and status panels, menu tree and rights, the
 * one-window-per-class rule for children, the exit and switch-user flows, the arrangement
 * commands, the dictionary, contact and help commands, and the wait window. Most tests build an
 * AppFixture, then a MainWindow, and either call startSession or show the window so that its first
 * appearance runs the step given to setLoginStep. loginAs stands in for the dialog with a direct
 * CheckLogin. Modal windows are answered from inside their own loops by zero-delay timers or
 * ScriptedDialogs. flushDeletes runs the deletions that closing leaves pending before QPointers
 * are checked.
 */
#include "app/main_window.h"
#include "app/wait_window.h"
#include "core/shell_commands.h"
#include "core/wait_indicator.h"
#include "customer/customer_aquery_dialog.h"
#include "customer/customer_window.h"
#include "customer/query_log_window.h"
#include "platform/lock_wait.h"
#include "platform/transaction.h"
#include "tests/app/app_fixture.h"
#include "tests/support/scripted_dialogs.h"
#include "widgets/elided_label.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <QTimer>
#include <stdexcept>


// A child that is "editing": it refuses to close and counts the questions.
class RefusingChild : public QWidget {
    Q_OBJECT
public:
    // Counts close requests; each is ignored, so the widget stays open however often it is asked.
    int asked = 0;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        ++asked;
        event->ignore();
    }
};

// A child that closes without objection; it is the base case for the exact-class lookup.
class PlainChild : public QWidget {
    Q_OBJECT
};

// A derived class is a class of its own for the one-window rule.
class DerivedChild : public PlainChild {
    Q_OBJECT
};

namespace {

// Runs the deletions and queued closes that closing a child leaves behind.
void flushDeletes()
{
    // Repeated rounds also run events queued while earlier ones were handled. sendPostedEvents
    // with DeferredDelete runs deleteLater deletions that processEvents, called outside a running
    // loop, leaves pending.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Logs in as code with an empty password box, as the dialog would.
MainWindow::LoginStep loginAs(const QString& code, int* runs = nullptr)
{
    // The step ignores the window it is given and checks through DM_Init() with an empty password.
    // When runs is given, it counts how many times a login was attempted.
    return [code, runs](MainWindow&) {
        if (runs)
            ++*runs;
        return DM_Init().CheckLogin(code, QString());
    };
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void frame();
    void longDatabasePathElidedInTheMiddle_data();
    void longDatabasePathElidedInTheMiddle();
    void menuStructure();
    void rights_data();
    void rights();
    void switchUserReadsRightsAgain();
    void customerWindowOpensOnce();
    void closedChildIsGone();
    void showChildFormByExactClass();
    void exitQuestion_data();
    void exitQuestion();
    void refusingChildKeepsMainWindowOpen();
    void switchUserKeepsRefusingChild();
    void switchUserCancelledEndsRun();
    void switchUserWhileEditingCustomer();
    void dictionaryCommands();
    void contactAndHelp();
    void dateBoxesShowIsoDates();
    void windowCommands();
    void waitWindow();
    void waitWindowDuringLockWait_data();
    void waitWindowDuringLockWait();
    void historyAndAdvancedQueryWindows();
};

void TestMainWindow::frame()
{
    AppFixture app(Engine::SQLite);
    MainWindow main;
    QCOMPARE(main.windowTitle(), QStringLiteral("Orvane系统"));
    QVERIFY(main.windowState() & Qt::WindowMaximized);
    QVERIFY(main.mdiArea());
    // Fixed widths of status panels 0 to 3; there is no panel 4.
    const int widths[] = {200, 200, 150, 50};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(main.statusPanel(i)->width(), widths[i]);
    QVERIFY(!main.statusPanel(4));
    // Until a login has read the rights nothing is granted.
    QVERIFY(!main.menuItem(QStringLiteral("MI_UserSetting"))->isEnabled());
    QVERIFY(!main.menuItem(QStringLiteral("N3"))->isVisible());
    QVERIFY(!main.menuItem(QStringLiteral("N23"))->isVisible());
    // The window leaves the maximised state so that its normal size can be compared.
    main.setWindowState(Qt::WindowNoState);
    QCOMPARE(main.size(), QSize(987, 643));
}

void TestMainWindow::longDatabasePathElidedInTheMiddle_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("shortened");
    QTest::newRow("short name") << QStringLiteral("数据库名称：orvane") << false;
    QTest::newRow("long path") << QStringLiteral("数据库名称：/home/clerk/office/customers/2026/shared/backups/orvane-main.db") << true;
}

// The panel keeps both ends of a long path readable, and the tool tip holds it whole.
void TestMainWindow::longDatabasePathElidedInTheMiddle()
{
    QFETCH(QString, text);
    QFETCH(bool, shortened);
    AppFixture app(Engine::SQLite);
    MainWindow main;
    main.show();
    main.setStatusText(1, text);
    auto* panel = qobject_cast<ElidedLabel*>(main.statusPanel(1));
    QVERIFY(panel);
    QCOMPARE(main.statusText(1), text);
    QCOMPARE(panel->toolTip(), text);
    const QString shown = panel->shownText();
    // Whatever the text, what is drawn fits the panel's contents width.
    QVERIFY(panel->fontMetrics().horizontalAdvance(shown) <= panel->contentsRect().width());
    if (!shortened) {
        QCOMPARE(shown, text);
        return;
    }
    // U+2026 is the ellipsis. With both the path's start and its ".db" ending kept, only the
    // middle can have been cut.
    QVERIFY2(shown.contains(QChar(0x2026)), qPrintable(shown));
    QVERIFY2(shown.startsWith(QStringLiteral("数据库名称：/")), qPrintable(shown));
    QVERIFY2(shown.endsWith(QStringLiteral(".db")), qPrintable(shown));
    // The panel keeps its width: a long path does not push the others aside.
    QCOMPARE(panel->width(), 200);
}

void TestMainWindow::menuStructure()
{
    AppFixture app(Engine::SQLite);
    MainWindow main;
    // Menu object name and title, in menu bar order.
    const QList<QPair<QString, QString>> menus = {
        {"N2", "系统设置&S"}, {"N9", "客户资料&C"}, {"V1", "视图&V"},
        {"N28", "错误数据处理"}, {"N23", "查看操作日志"}, {"N8", "关于"},
    };
    // One list per menu, each entry written as objectName=text with "-" for separators; the order
    // must match the menu exactly.
    const QList<QStringList> items = {
        {"MI_UserSetting=用户管理", "N19=修改密码", "N11=切换用户", "N20=执行升级程序语句", "N18=-", "N12=退出系统"},
        {"N1=内部客户资料", "N3=托管客户资料", "N4=-", "N5=职位设置", "N6=行业设置", "N7=行政区域设置", "N22=国家设置",
         "N10=省份设置", "N21=城市设置", "N27=客户来源设置"},
        {"Cascade1=Cascade 层叠", "itle1=Title 排列", "ArrangeIcons1=ArrangeIcons 排列图标", "N13=-",
         "N14=关闭所有窗口", "N15=最小化所有窗口", "N16=最大化所有窗口"},
        {"N17=更改错误数据", "N29=-", "N30=导入退信客户资料", "N31=-", "N32=接硬件采集数据"},
        {"N24=查询日志", "N25=导出日志"},
        {"N33=联系我们", "N34=帮助文件"},
    };
    const QList<QAction*> top = main.menuBar()->actions();
    QCOMPARE(top.size(), menus.size());
    for (int m = 0; m < menus.size(); ++m) {
        QCOMPARE(top[m]->text(), menus[m].second);
        QCOMPARE(top[m]->menu()->objectName(), menus[m].first);
        // menuItem resolves a top-level menu's action by the menu's object name, and each item by
        // its own object name.
        QCOMPARE(main.menuItem(menus[m].first), top[m]);
        QStringList seen;
        for (QAction* a : top[m]->menu()->actions())
            seen << a->objectName() + QLatin1Char('=') + (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(seen, items[m]);
        for (QAction* a : top[m]->menu()->actions())
            QCOMPARE(main.menuItem(a->objectName()), a);
    }
}

void TestMainWindow::rights_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("code");
    // outData and actionLog are the stored right columns passed to addUser. userSetting says
    // whether MI_UserSetting is enabled, and n3 and n23 say whether N3 and N23 are visible.
    QTest::addColumn<QVariant>("outData");
    QTest::addColumn<QVariant>("actionLog");
    QTest::addColumn<bool>("userSetting");
    QTest::addColumn<bool>("n3");
    QTest::addColumn<bool>("n23");
    for (Engine engine : {Engine::SQLite, Engine::PostgreSQL}) {
        const char* e = engine == Engine::SQLite ? "sqlite" : "postgresql";
        // Admin is the seeded row with every right.
        QTest::addRow("%s: Admin", e) << engine << "Admin" << QVariant() << QVariant() << true << true << true;
        QTest::addRow("%s: admin in lower case", e) << engine << "admin" << QVariant(true) << QVariant(true) << false << true << true;
        QTest::addRow("%s: rights never ticked", e) << engine << "U01" << QVariant() << QVariant() << false << false << false;
        QTest::addRow("%s: rights false", e) << engine << "U01" << QVariant(false) << QVariant(false) << false << false << false;
        QTest::addRow("%s: entrusted only", e) << engine << "U01" << QVariant(true) << QVariant(false) << false << true << false;
        QTest::addRow("%s: logs only", e) << engine << "U01" << QVariant() << QVariant(true) << false << false << true;
    }
}

void TestMainWindow::rights()
{
    QFETCH(Engine, engine);
    QFETCH(QString, code);
    QFETCH(QVariant, outData);
    QFETCH(QVariant, actionLog);
    QFETCH(bool, userSetting);
    QFETCH(bool, n3);
    QFETCH(bool, n23);
    SKIP_WITHOUT_ENGINE(engine);
    AppFixture app(engine);
    // A case-insensitive match with "admin" deletes the seeded row first, so the new row is the
    // only one the case-insensitive lookup can find.
    if (code != QLatin1String("Admin")) {
        if (code.compare(QLatin1String("admin"), Qt::CaseInsensitive) == 0)
            app.connection().execute(QStringLiteral("delete from Pub_User where UserCode='Admin'"));
        app.addUser(code, QStringLiteral("某人"), QVariant(), outData, actionLog);
    }
    MainWindow main;
    main.setLoginStep(loginAs(code));
    QVERIFY(main.startSession());
    QCOMPARE(app.dataModule().CurrentUserCode, code);
    QCOMPARE(main.menuItem(QStringLiteral("MI_UserSetting"))->isEnabled(), userSetting);
    // MI_UserSetting is only disabled when the right is missing, while N3 and N23 are hidden
    // instead.
    QVERIFY(main.menuItem(QStringLiteral("MI_UserSetting"))->isVisible());
    QCOMPARE(main.menuItem(QStringLiteral("N3"))->isVisible(), n3);
    QCOMPARE(main.menuItem(QStringLiteral("N23"))->isVisible(), n23);
}

void TestMainWindow::switchUserReadsRightsAgain()
{
    AppFixture app(Engine::SQLite);
    app.addUser(QStringLiteral("U01"), QStringLiteral("某人"), QVariant());
    MainWindow main;
    main.setLoginStep(loginAs(QStringLiteral("Admin")));
    QVERIFY(main.startSession());
    QVERIFY(main.menuItem(QStringLiteral("N3"))->isVisible());
    main.setLoginStep(loginAs(QStringLiteral("U01")));
    // N11Click runs the step set just before and reads the rights again, so nothing granted to
    // Admin may remain for U01.
    main.N11Click();
    QCOMPARE(app.dataModule().CurrentUserCode, QStringLiteral("U01"));
    QVERIFY(!main.menuItem(QStringLiteral("MI_UserSetting"))->isEnabled());
    QVERIFY(!main.menuItem(QStringLiteral("N3"))->isVisible());
    QVERIFY(!main.menuItem(QStringLiteral("N23"))->isVisible());
}

void TestMainWindow::customerWindowOpensOnce()
{
    AppFixture app(Engine::SQLite);
    MainWindow main;
    main.setLoginStep(loginAs(QStringLiteral("Admin")));
    main.setWindowState(Qt::WindowNoState);
    main.resize(1000, 700);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    // The child's size is derived from the frame's outer size, 80 narrower and 100 lower. A
    // 1000x700 frame gives 920x600, placed at x 2.
    const QSize outer = main.frameGeometry().size();

    main.N1Click();
    // The second click reuses the open window instead of adding one.
    main.N1Click();
    QCOMPARE(main.mdiArea()->subWindowList().size(), 1);
    QMdiSubWindow* sub = main.mdiArea()->subWindowList().first();
    auto* customers = qobject_cast<CustomerWindow*>(sub->widget());
    QVERIFY(customers);
    QCOMPARE(customers->selfDataFlag(), QStringLiteral("Y"));
    QCOMPARE(customers->windowTitle(), QStringLiteral("内部客户资料"));
    QCOMPARE(sub->x(), 2);
    QCOMPARE(sub->width(), outer.width() - 80);
    QCOMPARE(sub->height(), outer.height() - 100);
    if (outer == QSize(1000, 700))
        QCOMPARE(sub->size(), QSize(920, 600));

    // N3 reuses the same frame, switching its flag to "N" and renaming both the customer window
    // and the frame.
    main.N3Click();
    QCOMPARE(main.mdiArea()->subWindowList().size(), 1);
    QCOMPARE(main.mdiArea()->subWindowList().first(), sub);
    QCOMPARE(customers->selfDataFlag(), QStringLiteral("N"));
    QCOMPARE(customers->windowTitle(), QStringLiteral("托管客户资料"));
    QCOMPARE(sub->windowTitle(), QStringLiteral("托管客户资料"));
}

void TestMainWindow::closedChildIsGone()
{
    AppFixture app(Engine::SQLite);
    MainWindow main;
    main.show();
    main.setLoginStep(loginAs(QStringLiteral("Admin")));
    QPointer<QMdiSubWindow> first = main.openCustomerWindow(QStringLiteral("Y"));
    QPointer<QWidget> inner = first->widget();
    // Closing the frame queues its deletion together with the customer window; flushDeletes runs
    // it before the QPointers are checked.
    QVERIFY(first->close());
    flushDeletes();
    QVERIFY(!first);
    QVERIFY(!inner);
    QVERIFY(main.mdiArea()->subWindowList().isEmpty());

    // A window that closes itself (its own exit button) takes its frame with it.
    QPointer<QMdiSubWindow> second = main.openCustomerWindow(QStringLiteral("Y"));
    QCOMPARE(main.mdiArea()->subWindowList().size(), 1);
    QPointer<QWidget> secondInner = second->widget();
    // Closing only the inner window must remove its frame too, leaving the list empty, so the
    // later N1Click opens a fresh frame.
    QVERIFY(second->widget()->close());
    flushDeletes();
    QVERIFY(!secondInner);
    QVERIFY(!second);
    QVERIFY(main.mdiArea()->subWindowList().isEmpty());
    main.N1Click();
    QCOMPARE(main.mdiArea()->subWindowList().size(), 1);
}

void TestMainWindow::showChildFormByExactClass()
{
    AppFixture app(Engine::SQLite);
    MainWindow main;
    // The lookup is by exact class: DerivedChild does not match the PlainChild frame although it
    // inherits from it. Later calls return each class's existing frame.
    QMdiSubWindow* plain = main.ShowChildForm<PlainChild>();
    QMdiSubWindow* derived = main.ShowChildForm<DerivedChild>();
    QVERIFY(plain != derived);
    QCOMPARE(main.ShowChildForm<PlainChild>(), plain);
    QCOMPARE(main.ShowChildForm<DerivedChild>(), derived);
    QCOMPARE(main.mdiArea()->subWindowList().size(), 2);
}

void TestMainWindow::exitQuestion_data()
{
    QTest::addColumn<bool>("throughMenu");
    // answers are queued in order for the yes/no questions. questions is how many must be asked,
    // and closed is whether the main window ends hidden.
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<int>("questions");
    QTest::addColumn<bool>("closed");
    // Through 退出系统 a Yes is followed by a second question, and both must be Yes to close; through
    // the close box a single Yes closes. In the first row the Yes then No asks twice, and the
    // window stays open.
    QTest::newRow("退出系统, yes, no") << true << QList<bool>{true, false} << 2 << false;
    QTest::newRow("退出系统, no") << true << QList<bool>{false} << 1 << false;
    QTest::newRow("退出系统, yes, yes") << true << QList<bool>{true, true} << 2 << true;
    QTest::newRow("close box, yes") << false << QList<bool>{true} << 1 << true;
    QTest::newRow("close box, no") << false << QList<bool>{false} << 1 << false;
}

void TestMainWindow::exitQuestion()
{
    QFETCH(bool, throughMenu);
    QFETCH(QList<bool>, answers);
    QFETCH(int, questions);
    QFETCH(bool, closed);
    AppFixture app(Engine::SQLite);
    ScriptedDialogs dialogs;
    for (bool yes : answers)
        yes ? dialogs.answerYes() : dialogs.answerNo();
    MainWindow main;
    main.setLoginStep(loginAs(QStringLiteral("Admin")));
    main.show();
    // Lets the first showing run the login step before a child is opened.
    QTest::qWait(1);
    main.ShowChildForm<PlainChild>();
    if (throughMenu)
        main.menuItem(QStringLiteral("N12"))->trigger();
    else
        main.close();
    QCOMPARE(dialogs.count(QStringLiteral("yesno")), questions);
    for (const auto& shown : dialogs.shown)
        QCOMPARE(shown.text, QStringLiteral("确定退出系统吗？"));
    QCOMPARE(!main.isVisible(), closed);
    // Closing through the exit question does not mark the run as ended.
    QVERIFY(!main.hasRunEnded());
}

void TestMainWindow::refusingChildKeepsMainWindowOpen()
{
    AppFixture app(Engine::SQLite);
    ScriptedDialogs dialogs;
    // Three Yes answers are queued, but the check below shows none is used.
    dialogs.answerYes(3);
    MainWindow main;
    main.setLoginStep(loginAs(QStringLiteral("Admin")));
    main.show();
    main.ShowChildForm<PlainChild>();
    QMdiSubWindow* sub = main.ShowChildForm<RefusingChild>();
    auto* child = static_cast<RefusingChild*>(sub->widget());
    // The close asks the children first. RefusingChild's refusal stops it before the exit
    // question, so both frames remain.
    main.close();
    QVERIFY(main.isVisible());
    QCOMPARE(child->asked, 1);
    QCOMPARE(dialogs.count(QStringLiteral("yesno")), 0);   // the child said no before the question
    QCOMPARE(main.mdiArea()->subWindowList().size(), 2);   // asked, not closed
    QVERIFY(child->isVisible());
}

void TestMainWindow::switchUserKeepsRefusingChild()
{
    AppFixture app(Engine::SQLite);
    ScriptedDialogs dialogs;
    int logins = 0;
    MainWindow main;
    main.setLoginStep(loginAs(QStringLiteral("Admin"), &logins));
    main.show();
    QTest::qWait(1);   // the first appearance logs in
    QCOMPARE(logins, 1);
    QPointer<QMdiSubWindow> plain = main.ShowChildForm<PlainChild>();
    QPointer<QMdiSubWindow> refusing = main.ShowChildForm<RefusingChild>();
    QPointer<QMdiSubWindow> customers = main.openCustomerWindow(QStringLiteral("Y"));

    // Switching user closes every child that agrees, then logs in again. The refusing child keeps
    // its frame as the only one left, and no exit question is asked.
    main.menuItem(QStringLiteral("N11"))->trigger();
    flushDeletes();
    QCOMPARE(logins, 2);
    QVERIFY(!plain);
    QVERIFY(!customers);
    QVERIFY(refusing);
    QCOMPARE(main.mdiArea()->subWindowList(), QList<QMdiSubWindow*>{refusing.data()});
    QVERIFY(main.isVisible());
    QCOMPARE(dialogs.count(QStringLiteral("yesno")), 0);
}

void TestMainWindow::switchUserCancelledEndsRun()
{
    AppFixture app(Engine::SQLite);
    ScriptedDialogs dialogs;
    MainWindow main;
    main.setLoginStep(loginAs(QStringLiteral("Admin")));
    main.show();
    QTest::qWait(1);
    QMdiSubWindow* sub = main.ShowChildForm<RefusingChild>();
    auto* child = static_cast<RefusingChild*>(sub->widget());
    QSignalSpy ended(&main, &MainWindow::runEnded);
    // A step returning false stands for the login being left, which ends the run and hides the
    // main window.
    main.setLoginStep([](MainWindow&) { return false; });
    main.N11Click();
    QCOMPARE(ended.count(), 1);
    QVERIFY(!main.isVisible());
    QCOMPARE(dialogs.count(QStringLiteral("yesno")), 0);
    QCOMPARE(child->asked, 1);   // once by the switch; not again when the run ends
    // The failed login leaves the previous user current.
    QCOMPARE(app.dataModule().CurrentUserCode, QStringLiteral("Admin"));
}

// The real customer window in the middle of adding a record.
void TestMainWindow::switchUserWhileEditingCustomer()
{
    AppFixture app(Engine::SQLite);
    ScriptedDialogs dialogs;
    int logins = 0;
    MainWindow main;
    main.setLoginStep(loginAs(QStringLiteral("Admin"), &logins));
    QVERIFY(main.startSession());
    QPointer<QMdiSubWindow> sub = main.openCustomerWindow(QStringLiteral("Y"));
    auto* customers = static_cast<CustomerWindow*>(sub->widget());
    auto* add = customers->findChild<QAbstractButton*>(QStringLiteral("TB_Add"));
    QVERIFY(add);
    // TB_Add starts adding a record, edit mode 1. While in that mode the customer window refuses
    // to close, so the switch keeps it open and unchanged.
    add->click();
    QCOMPARE(customers->editMode(), 1);

    main.N11Click();
    flushDeletes();
    QCOMPARE(logins, 2);
    QVERIFY(sub);
    QCOMPARE(main.mdiArea()->subWindowList().size(), 1);
    QCOMPARE(customers->editMode(), 1);
    // Leaving the program is refused by the editing window before the question is asked.
    dialogs.clear();
    main.close();
    QVERIFY(sub);
    QCOMPARE(dialogs.count(QStringLiteral("yesno")), 0);
}

void TestMainWindow::dictionaryCommands()
{
    AppFixture app(Engine::SQLite);
    ScriptedDialogs dialogs;
    // No shell command object exists outside a MainWindow's lifetime. Constructing one registers
    // it, and destroying it at the closing brace clears it again.
    QVERIFY(!shellCommands());
    {
        MainWindow main;
        QCOMPARE(shellCommands(), static_cast<ShellCommands*>(&main));
        // Each dictionary table is paired with the menu item that runDictionaryCommand must
        // trigger.
        const QList<QPair<QString, QString>> tables = {{"Position", "N5"}, {"Trade", "N6"}, {"Area", "N7"},
                                                       {"Country", "N22"}, {"Province", "N10"}, {"City", "N21"},
                                                       {"DataSource", "N27"}};
        for (const auto& [table, item] : tables) {
            QSignalSpy triggered(main.menuItem(item), &QAction::triggered);
            // The dictionary editor is modal: close it from inside its loop, noting what it showed.
            QString shownTitle;
            // A zero-delay timer fires inside the modal editor's own loop, because
            // runDictionaryCommand returns only after the editor closes.
            QTimer::singleShot(0, &main, [&] {
                if (QWidget* modal = QApplication::activeModalWidget()) {
                    shownTitle = modal->windowTitle();
                    modal->close();
                }
            });
            shellCommands()->runDictionaryCommand(table);
            QCOMPARE(triggered.count(), 1);
            // The editor's title is 基本资料- followed by the item's text, except for DataSource,
            // whose title uses different wording.
            QCOMPARE(shownTitle, QStringLiteral("基本资料-") + (table == QLatin1String("DataSource") ? QStringLiteral("数据来源设置")
                                                                                                   : main.menuItem(item)->text()));
        }
        QSignalSpy city(main.menuItem(QStringLiteral("N21")), &QAction::triggered);
        // A table with no dictionary item triggers nothing; N21's spy stands as the sample here.
        shellCommands()->runDictionaryCommand(QStringLiteral("Customer"));
        QCOMPARE(city.count(), 0);
    }
    QVERIFY(!shellCommands());
}

void TestMainWindow::contactAndHelp()
{
    AppFixture app(Engine::SQLite);
    QTemporaryDir dir;
    MainWindow main;
    QList<QUrl> opened;
    // The opener records URLs instead of launching anything, and reports success.
    main.setUrlOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    main.menuItem(QStringLiteral("N33"))->trigger();
    QCOMPARE(opened, QList<QUrl>{QUrl(MainWindow::makerUrl())});
    QVERIFY(opened.first().isValid());
    QVERIFY(opened.first().scheme().startsWith(QLatin1String("http")));

    opened.clear();
    const QString help = dir.filePath(QStringLiteral("help.html"));
    main.setHelpFilePath(help);
    main.menuItem(QStringLiteral("N34"))->trigger();
    QVERIFY(opened.isEmpty());   // missing: nothing is shown
    QFile f(help);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("<html></html>");
    f.close();
    main.menuItem(QStringLiteral("N34"))->trigger();
    // Once the file exists, it is opened as a local-file URL.
    QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(help)});
}

void TestMainWindow::dateBoxesShowIsoDates()
{
    AppFixture app(Engine::SQLite);
    MainWindow main;
    // plain gets no format and chosen gets one. With a MainWindow in existence, a date box without
    // a format shows ISO dates, while an explicit format is kept.
    QDateEdit plain(QDate(2026, 3, 5));
    QDateEdit chosen(QDate(2026, 3, 5));
    chosen.setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    plain.show();
    chosen.show();
    QCOMPARE(plain.displayFormat(), QStringLiteral("yyyy-MM-dd"));
    QCOMPARE(plain.text(), QStringLiteral("2026-03-05"));
    QCOMPARE(chosen.displayFormat(), QStringLiteral("dd.MM.yyyy"));
}

void TestMainWindow::windowCommands()
{
    AppFixture app(Engine::SQLite);
    MainWindow main;
    main.setLoginStep(loginAs(QStringLiteral("Admin")));
    main.setWindowState(Qt::WindowNoState);
    main.resize(900, 600);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QMdiSubWindow* a = main.ShowChildForm<PlainChild>();
    QMdiSubWindow* b = main.ShowChildForm<DerivedChild>();

    // itle1 tiles the two children: each spans the viewport's width, and they stack from the top
    // with no gap or overlap.
    main.menuItem(QStringLiteral("itle1"))->trigger();
    const QRect area = main.mdiArea()->viewport()->rect();
    QCOMPARE(a->width(), area.width());
    QCOMPARE(b->width(), area.width());
    QCOMPARE(a->y(), 0);
    QCOMPARE(b->y(), a->height());
    QCOMPARE(a->height() + b->height(), area.height());

    main.menuItem(QStringLiteral("N15"))->trigger();
    QVERIFY(a->isMinimized() && b->isMinimized());
    main.menuItem(QStringLiteral("ArrangeIcons1"))->trigger();
    // Minimised children arranged as icons sit on the viewport's bottom edge, side by side from
    // the left.
    QCOMPARE(a->geometry().bottom(), area.bottom());
    QCOMPARE(b->geometry().bottom(), area.bottom());
    QCOMPARE(a->x(), 0);
    QCOMPARE(b->x(), a->width());
    main.menuItem(QStringLiteral("N16"))->trigger();
    // As in every MDI frame one child shows maximised; the next one activated is maximised too.
    QVERIFY(b->isMaximized());
    main.mdiArea()->setActiveSubWindow(a);
    QVERIFY(a->isMaximized());
    // N14 closes all children; both agree, so the list is empty once deletions have run.
    main.menuItem(QStringLiteral("N14"))->trigger();
    flushDeletes();
    QVERIFY(main.mdiArea()->subWindowList().isEmpty());
    // Nothing open: the commands do nothing.
    for (const char* item : {"Cascade1", "itle1", "ArrangeIcons1", "N14", "N15", "N16"})
        main.menuItem(QString::fromLatin1(item))->trigger();
}

// The main window logged in as Admin, shown at a known place and size (the wait window centres on it).
static bool showLoggedIn(MainWindow& main)
{
    main.setLoginStep(loginAs(QStringLiteral("Admin")));
    main.setWindowState(Qt::WindowNoState);
    // A fixed geometry gives the wait window's centring check a known frame.
    main.setGeometry(100, 80, 900, 600);
    main.show();
    return QTest::qWaitForWindowExposed(&main);
}

void TestMainWindow::waitWindow()
{
    AppFixture app(Engine::SQLite);
    MainWindow main;
    QVERIFY(showLoggedIn(main));
    WaitWindow wait(&main);
    // The wait window has a fixed 407x60 size, no frame and stays on top. Its label sits at 96,24
    // in a bold 15-pixel font and must fit within the width.
    QCOMPARE(wait.size(), QSize(407, 60));
    QVERIFY(wait.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(wait.windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(wait.label()->text(), QStringLiteral("正在处理数据请稍等........"));
    QCOMPARE(wait.label()->pos(), QPoint(96, 24));
    QCOMPARE(wait.label()->font().pixelSize(), 15);
    QVERIFY(wait.label()->font().bold());
    QVERIFY(wait.label()->width() + 96 <= 407);

    // Installed makes the wait window the indicator for this scope. withWait shows it around the
    // work and hides it again even when the work throws.
    Installed<WaitIndicator> installed(setWaitIndicator, &wait);
    bool visibleDuring = false;
    try {
        withWait([&] {
            visibleDuring = wait.isVisible();
            throw std::runtime_error("stop");
        });
    } catch (const std::runtime_error&) {
    }
    QVERIFY(visibleDuring);
    QVERIFY(!wait.isVisible());   // hidden also when the work stopped on an error
    wait.showWait();
    // When shown, it is centred on the main window to within a pixel.
    QVERIFY(qAbs(wait.frameGeometry().center().x() - main.frameGeometry().center().x()) <= 1);
    QVERIFY(qAbs(wait.frameGeometry().center().y() - main.frameGeometry().center().y()) <= 1);
    wait.hideWait();
    QVERIFY(!wait.isVisible());
}

void TestMainWindow::waitWindowDuringLockWait_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addRow("sqlite") << Engine::SQLite;
    QTest::addRow("postgresql") << Engine::PostgreSQL;
}

// Another workstation holds the row being saved: after a moment the wait window shows, saying what
// the program waits for, above a main window that takes no input; it goes again when the save went
// through, with its own text back.
void TestMainWindow::waitWindowDuringLockWait()
{
    QFETCH(Engine, engine);
    SKIP_WITHOUT_ENGINE(engine);
    AppFixture app(engine);
    app.addUser(QStringLiteral("U01"), QStringLiteral("张三"), QStringLiteral("pw"));
    MainWindow main;
    QVERIFY(showLoggedIn(main));
    WaitWindow wait(&main);
    Installed<LockWaitObserver> installed(LockWait::setObserver, &wait);

    // A second connection holds a write transaction with a pending update on U01, so the bound
    // update below must wait for that lock.
    Connection other(app.connection().settings());
    other.open();
    auto holding = std::make_unique<Transaction>(other, Transaction::Mode::Writing);
    other.execute(QStringLiteral("update Pub_User set UserName = '李四' where UserCode = 'U01'"));

    // Runs among the events the window handles while the save waits.
    bool shown = false;
    QString text;
    bool modal = false;
    bool centred = false;
    // The queued call can run only while executeBound waits and processes events. It records the
    // wait window's state, then ends the holding transaction, which lets the waiting update
    // finish.
    QMetaObject::invokeMethod(
        &main,
        [&] {
            shown = wait.isVisible();
            text = wait.label()->text();
            modal = QApplication::activeModalWidget() == &wait;
            const QRect label = wait.label()->geometry();
            // The label lies inside the window, and its left and right margins differ by at most 2
            // pixels.
            centred = wait.rect().contains(label) && qAbs(label.left() - (wait.width() - 1 - label.right())) <= 2;
            holding.reset();
        },
        Qt::QueuedConnection);
    app.connection().executeBound(QStringLiteral("update Pub_User set UserName = ? where UserCode = 'U01'"), {QStringLiteral("王五")});
    // holding is null only if the queued call ran, which proves that events were handled during
    // the wait.
    QVERIFY(!holding);
    QVERIFY(shown);
    QCOMPARE(text, QStringLiteral("数据库正忙，正在等待其他工作站完成操作…"));
    QVERIFY(modal);
    QVERIFY2(centred, "the busy text is not centred in the wait window");
    QVERIFY(!wait.isVisible());
    QCOMPARE(wait.label()->text(), WaitWindow::waitText());
    // After the wait, the label's normal text and its x of 96 are back.
    QCOMPARE(wait.label()->x(), 96);
    QVERIFY(app.connection().hasRows(QStringLiteral("select * from Pub_User where UserName = '王五'")));

    // Under a long operation's wait window the text changes for the wait and comes back after it.
    wait.showWait();
    holding = std::make_unique<Transaction>(other, Transaction::Mode::Writing);
    other.execute(QStringLiteral("update Pub_User set UserName = '李四' where UserCode = 'U01'"));
    QMetaObject::invokeMethod(
        &main,
        [&] {
            text = wait.label()->text();
            holding.reset();
        },
        Qt::QueuedConnection);
    app.connection().executeBound(QStringLiteral("update Pub_User set UserName = ? where UserCode = 'U01'"), {QStringLiteral("赵六")});
    QCOMPARE(text, LockWait::text());
    QVERIFY(wait.isVisible());
    QCOMPARE(wait.label()->text(), WaitWindow::waitText());
    wait.hideWait();
}

namespace {

// Counts the wait window's showings and remembers whether it is up.
struct RecordingWait final : WaitIndicator {
    // shown counts showWait calls, and up is whether the last call was a show.
    int shown = 0;
    bool up = false;
    void showWait() override
    {
        ++shown;
        up = true;
    }
    void hideWait() override { up = false; }
};

} // namespace

// Both log items show the one history window modally; the customer window's "高级查询" shows the
// one advanced query dialog, whose "查询" runs under the wait window.
void TestMainWindow::historyAndAdvancedQueryWindows()
{
    AppFixture app(Engine::SQLite);
    ScriptedDialogs dialogs;
    MainWindow main;
    main.setLoginStep(loginAs(QStringLiteral("Admin")));
    main.setWindowState(Qt::WindowNoState);
    main.setGeometry(100, 80, 1100, 760);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));

    QList<QWidget*> modals;
    // Schedules work on whatever modal is active at the next loop turn. The modal is recorded even
    // when null, so the count shows each trigger reached one.
    auto closeModal = [&](const std::function<void(QWidget*)>& work) {
        QTimer::singleShot(0, &main, [&, work] {
            QWidget* m = QApplication::activeModalWidget();
            modals << m;
            if (m)
                work(m);
        });
    };
    // N24 and N25 must show the same QueryLogWindow, each time closed by reject.
    for (const char* item : {"N24", "N25"}) {
        closeModal([](QWidget* m) { static_cast<QDialog*>(m)->reject(); });
        main.menuItem(QLatin1String(item))->trigger();
    }
    QCOMPARE(modals.size(), 2);
    QVERIFY(qobject_cast<QueryLogWindow*>(modals[0]));
    QCOMPARE(modals[0], modals[1]);
    QCOMPARE(modals[0]->windowTitle(), QStringLiteral("查询历史条件日志"));
    QCOMPARE(modals[0], main.queryLogWindow());

    // Two own-data rows with different company names, so a query on 甲 finds exactly one.
    app.connection().execute(QStringLiteral(
        "insert into Customer (Code, Self_Data, Data_Type, Company_Name) values ('T1','Y','企业数据','甲'),('T2','Y','企业数据','乙')"));
    main.N1Click();
    auto* customers = qobject_cast<CustomerWindow*>(main.mdiArea()->subWindowList().first()->widget());
    QVERIFY(customers);
    auto* open = customers->findChild<QPushButton*>(QStringLiteral("SB_AQry"));
    modals.clear();
    // The first opening fills Company_Name with 甲 and leaves through Button2. The second opening
    // reads the field back, showing the dialog kept it, and presses Button1, which runs the query.
    closeModal([](QWidget* m) {
        m->findChild<QLineEdit*>(QStringLiteral("Company_Name"))->setText(QStringLiteral("甲"));
        m->findChild<QPushButton*>(QStringLiteral("Button2"))->click();
    });
    open->click();
    RecordingWait wait;
    // The recording indicator is installed only for the second opening, where the query runs.
    Installed<WaitIndicator> installed(setWaitIndicator, &wait);
    QString kept;
    closeModal([&](QWidget* m) {
        kept = m->findChild<QLineEdit*>(QStringLiteral("Company_Name"))->text();
        m->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
    });
    open->click();
    QCOMPARE(modals.size(), 2);
    QVERIFY(qobject_cast<CustomerAQueryDialog*>(modals[0]));
    QCOMPARE(modals[0], modals[1]);
    QCOMPARE(modals[0], main.advancedQueryDialog());
    QCOMPARE(kept, QStringLiteral("甲"));
    QVERIFY(wait.shown >= 1);
    QVERIFY(!wait.up);
    // Edit1 reports the single matching row.
    QCOMPARE(customers->findChild<QLineEdit*>(QStringLiteral("Edit1"))->text(), QStringLiteral("查询出总数据条数为:1条"));
    QVERIFY(dialogs.shown.isEmpty());
}

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
