/*
 * Drives the whole start-up path through runApplication with an Account.Ini path, then checks its
 * exit code, the dialogs it raised and the windows left behind. ScriptedDialogs records each
 * message or yes/no dialog the run shows and can answer them. Poller steps into the run's own
 * event loops to click through the login dialog or to close the main window. Failure rows expect
 * exit code 1 after exactly one message and no visible MainWindow. A cancelled or finished session
 * expects 0 and no wait indicator left installed.
 */
#include "app/login_dialog.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "core/wait_indicator.h"
#include "db/schema_check.h"
#include "tests/app/app_fixture.h"
#include "tests/support/scripted_dialogs.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

namespace {

// Calls step every few milliseconds from inside whatever loop runs, until it returns true.
class Poller {
public:
    // The timer fires only while an event loop runs, so step is first called inside
    // runApplication, including inside a modal dialog's loop. For that reason the Poller must be
    // constructed before the run starts.
    explicit Poller(std::function<bool()> step)
    {
        m_timer.setInterval(10);
        // The connection's context is m_timer itself, so the connection ends when the Poller is
        // destroyed and step cannot run after that. Once step returns true, the timer stops and
        // step is not called again.
        QObject::connect(&m_timer, &QTimer::timeout, [this, step] {
            if (step())
                m_timer.stop();
        });
        m_timer.start();
    }

private:
    QTimer m_timer;
};

// Returns the first visible top-level MainWindow, or nullptr; a hidden or closed main window
// counts as none.
MainWindow* visibleMainWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* main = qobject_cast<MainWindow*>(w); main && main->isVisible())
            return main;
    }
    return nullptr;
}

} // namespace

class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void unreachableDatabase_data();
    void unreachableDatabase();
    void unpreparedDatabase_data();
    void unpreparedDatabase();
    void loginCancelledEndsRun();
    void loginThenExit();
};

void TestStartup::unreachableDatabase_data()
{
    QTest::addColumn<QString>("iniText");   // empty: no Account.Ini at all
    QTest::newRow("no Account.Ini") << QString();
    QTest::newRow("database file missing") << QStringLiteral("[Pellacor]\nEngine=sqlite\nDataBase=missing.db\n");
    QTest::newRow("unknown engine") << QStringLiteral("[Pellacor]\nEngine=oracle\nServerName=.\nDataBase=x\n");
}

void TestStartup::unreachableDatabase()
{
    QFETCH(QString, iniText);
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("Account.Ini"));
    // For the first row nothing is written, so the run gets the path of a file that does not
    // exist.
    if (!iniText.isEmpty()) {
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(iniText.toUtf8());
    }
    ScriptedDialogs shown;
    // Each row must fail with code 1 after exactly one message. That message has two lines: the
    // fixed sentence first, then a second line that is not blank.
    QCOMPARE(runApplication(ini), 1);
    QCOMPARE(shown.shown.size(), 1);
    QCOMPARE(shown.shown.first().kind, QStringLiteral("message"));
    const QStringList lines = shown.lastText().split(QLatin1Char('\n'));
    QCOMPARE(lines.first(), QStringLiteral("数据库连接不上，请查看INI文件或网络."));
    QCOMPARE(lines.size(), 2);
    QVERIFY(!lines.last().trimmed().isEmpty());
    QVERIFY(!visibleMainWindow());
    // Nothing was created that a later run could trip over, and no missing file was made.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("missing.db"))));
}

void TestStartup::unpreparedDatabase_data()
{
    QTest::addColumn<QString>("change");   // what is done to a prepared database; empty for a zero-byte file
    QTest::addColumn<QString>("message");
    QTest::newRow("zero-byte file") << QString() << QStringLiteral("数据库尚未初始化，请先运行 orvane-db init");
    QTest::newRow("newer schema") << QStringLiteral("update Orvane_Schema set Version = 9")
                                  << QStringLiteral("数据库结构的版本是 9，比本程序所知的版本 %1 新").arg(SchemaCheck::currentVersion());
    QTest::newRow("table missing") << QStringLiteral("drop table Adjust_log") << QStringLiteral("缺少：Adjust_log 表");
}

// A database the program cannot work on is named before any window opens, and nothing is written to it.
void TestStartup::unpreparedDatabase()
{
    QFETCH(QString, change);
    QFETCH(QString, message);
    // With an empty change the second argument is false, and the test then expects a zero-byte
    // file. Otherwise each row alters one database that could be used before the change.
    TestDatabase db(Engine::SQLite, !change.isEmpty());
    if (!change.isEmpty())
        db.connection().execute(change);
    // The test's own connection is closed before the run, so the program opens the file by itself.
    db.connection().close();
    ScriptedDialogs shown;
    QCOMPARE(runApplication(db.writeIni()), 1);
    QCOMPARE(shown.shown.size(), 1);
    QCOMPARE(shown.shown.first().kind, QStringLiteral("message"));
    QVERIFY2(shown.lastText().contains(message), qPrintable(shown.lastText()));
    QVERIFY(!visibleMainWindow());
    // A file that was zero bytes must still be zero bytes, so the run did not initialise it.
    if (change.isEmpty())
        QCOMPARE(QFileInfo(db.settings().sqliteFilePath()).size(), 0);
}

void TestStartup::loginCancelledEndsRun()
{
    TestDatabase db(Engine::SQLite);
    const QString ini = db.writeIni();
    ScriptedDialogs shown;
    // Clicks Cancel as soon as the login dialog is the active modal widget, then stops polling.
    Poller cancel([] {
        auto* login = qobject_cast<LoginDialog*>(QApplication::activeModalWidget());
        if (!login)
            return false;
        login->findChild<QToolButton*>(QStringLiteral("SBCancel"))->click();
        return true;
    });
    // Cancelling the login ends the run with code 0, asks no yes/no question and opens no main
    // window.
    QCOMPARE(runApplication(ini), 0);
    QCOMPARE(shown.count(QStringLiteral("yesno")), 0);
    QVERIFY(!visibleMainWindow());
    QVERIFY(!waitIndicator());
}

void TestStartup::loginThenExit()
{
    TestDatabase db(Engine::SQLite);
    const QString ini = db.writeIni();
    ScriptedDialogs shown;
    shown.answerYes();
    bool loggedIn = false;
    bool waitInstalled = false;
    QString user;
    // Works in two phases. The first tick that finds the login dialog enters Admin, presses OK and
    // returns false to keep polling. Later ticks wait for a visible main window with no modal
    // dialog over it, record the wait indicator and status field 2, then close the window.
    Poller drive([&] {
        if (!loggedIn) {
            auto* login = qobject_cast<LoginDialog*>(QApplication::activeModalWidget());
            if (!login)
                return false;
            login->findChild<QComboBox*>(QStringLiteral("CbUserCode"))->setEditText(QStringLiteral("Admin"));
            login->findChild<QToolButton*>(QStringLiteral("SBOk"))->click();
            loggedIn = true;
            return false;
        }
        MainWindow* main = visibleMainWindow();
        if (!main || QApplication::activeModalWidget())
            return false;
        waitInstalled = waitIndicator() != nullptr;
        user = main->statusText(2);
        main->close();
        return true;
    });
    QCOMPARE(runApplication(ini), 0);
    QVERIFY(loggedIn);
    QVERIFY(waitInstalled);
    QCOMPARE(user, QStringLiteral("当前用户：系统管理员"));
    // Closing asks exactly one yes/no question, which answerYes answers with yes, and no other
    // dialog appears.
    QCOMPARE(shown.texts(), QStringList{QStringLiteral("确定退出系统吗？")});
    QVERIFY(!waitIndicator());
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
