/*
 * Starts the main window on a SQLite app fixture holding one customer, logs in as Admin and
 * triggers menu items N17, N30 and N32, checking only that each reaches its window or action.
 * ScriptedDialogs answers the file dialog for N30, and a zero-delay timer does the scanning inside
 * N32's modal dialog.
 */
#include "app/main_window.h"
#include "core/data_module.h"
#include "errordata/adjust_data_log_window.h"
#include "errordata/scan_bar_code_dialog.h"
#include "tests/app/app_fixture.h"
#include "tests/customer/customer_fixture.h"
#include "tests/errordata/errordata_fixture.h"
#include "tests/support/scripted_dialogs.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

// The main window's error-data items reach their windows; what those do is tested with the windows.
class TestErrorDataMenu : public QObject {
    Q_OBJECT
private slots:
    void itemsOpenTheirWindows();
};

void TestErrorDataMenu::itemsOpenTheirWindows()
{
    QTemporaryDir dir;
    // The list import needs returned.xlsx written into dir.
    QVERIFY(makeLists(dir.path()));
    AppFixture app(Engine::SQLite);
    CustomerRow a;
    a.company = QStringLiteral("甲公司");
    a.linkMan = QStringLiteral("张三");
    insertCustomers(app.connection(), {a}, QStringLiteral("MENU"));
    const QString code = columnOf(app.connection(), QStringLiteral("select Code from Customer")).value(0);
    ScriptedDialogs dialogs;
    MainWindow main;
    // Replaces the login dialog with a direct CheckLogin for Admin, so startSession runs without
    // input.
    main.setLoginStep([](MainWindow&) { return DM_Init().CheckLogin(QStringLiteral("Admin"), QString()); });
    QVERIFY(main.startSession());
    main.show();

    // 更改错误数据: one MDI child, brought back by a second click.
    main.menuItem(QStringLiteral("N17"))->trigger();
    // A second trigger must reuse the open window, leaving one MDI child.
    main.menuItem(QStringLiteral("N17"))->trigger();
    QCOMPARE(main.mdiArea()->subWindowList().size(), 1);
    auto* log = qobject_cast<AdjustDataLogWindow*>(main.mdiArea()->subWindowList().first()->widget());
    QVERIFY(log);
    QCOMPARE(log->windowTitle(), QStringLiteral("更改错误数据"));

    // 导入退信客户资料
    dialogs.answerFile(dir.filePath(QStringLiteral("returned.xlsx")));
    main.menuItem(QStringLiteral("N30"))->trigger();
    QCOMPARE(dialogs.lastText(), QStringLiteral("成功为错误数据打上退信标记"));
    QCOMPARE(columnOf(app.connection(), QStringLiteral("select RejectData from Customer")), QStringList{"是"});

    // 接硬件采集数据: the same dialog each time, its log kept between showings.
    QList<ScanBarCodeDialog*> seen;
    // Runs while N32's modal dialog is up; if there is none it returns, so seen stays short and
    // the count check fails.
    auto scanOnce = [&] {
        auto* dialog = qobject_cast<ScanBarCodeDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        seen << dialog;
        auto* input = dialog->findChild<QLineEdit*>(QStringLiteral("Edit1"));
        QTest::keyClicks(input, code);
        QTest::keyClick(input, Qt::Key_Return);
        dialog->close();
    };
    for (int i = 0; i < 2; ++i) {
        // Queued before the trigger, so it fires inside the dialog's modal loop, scans once and
        // closes the dialog.
        QTimer::singleShot(0, this, scanOnce);
        main.menuItem(QStringLiteral("N32"))->trigger();
    }
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen[0], seen[1]);
    // Two scans at two lines each: the second showing kept the first scan's lines.
    QCOMPARE(seen[1]->logLines().size(), 4);
    QVERIFY(!seen[1]->isVisible());
}

QTEST_MAIN(TestErrorDataMenu)
#include "tst_error_data_menu.moc"
