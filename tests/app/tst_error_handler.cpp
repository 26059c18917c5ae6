/*
 * Checks that an exception thrown by a command running inside the event loop stops only that
 * command, reaches the user as one error dialog, and leaves the loop running. main builds
 * ErrorHandler as the application object, so all event dispatch in these tests passes through it.
 * ScriptedDialogs records the dialogs instead of opening them.
 */
#include "app/error_handler.h"
#include "platform/db_error.h"
#include "tests/support/scripted_dialogs.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <stdexcept>

namespace {

// Runs a piece of work when it receives its event, as a menu command runs inside the event loop.
class Worker : public QObject {
public:
    std::function<void()> work;
    // Incremented before work runs, so a command that throws still counts.
    int handled = 0;

    bool event(QEvent* e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        ++handled;
        work();
        return true;
    }
};

} // namespace

class TestErrorHandler : public QObject {
    Q_OBJECT

private slots:
    void errorsReachTheUser_data();
    void errorsReachTheUser();
    void buttonCommandFails();
};

void TestErrorHandler::errorsReachTheUser_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("database error") << 0 << QStringLiteral("no such table: Pub_Userx");
    QTest::newRow("standard exception") << 1 << QStringLiteral("bad thing");
    QTest::newRow("anything else") << 2 << ErrorHandler::unknownErrorText();
    // A failed statement: a Chinese line naming what failed, the engine's own text below it.
    QTest::newRow("failed save") << 3 << QStringLiteral("保存数据时出错。\nUNIQUE constraint failed: Customer.Code");
}

void TestErrorHandler::errorsReachTheUser()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    ScriptedDialogs shown;
    Worker worker;
    // Any kind other than 0, 1 and 3 throws an int, which is neither a DbError nor a standard
    // exception.
    worker.work = [kind] {
        if (kind == 0)
            throw DbError(QStringLiteral("no such table: Pub_Userx"));
        if (kind == 1)
            throw std::runtime_error("bad thing");
        if (kind == 3)
            throw DbError(QStringLiteral("UNIQUE constraint failed: Customer.Code"), DbError::operationOf("insert into Customer (Code) values ('I1')"));
        throw 42;
    };
    // Both events are posted before a single processEvents, so the second one runs only if the
    // first throw left the loop going.
    QCoreApplication::postEvent(&worker, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&worker, new QEvent(QEvent::User));
    QCoreApplication::processEvents();
    // Both commands ran, each stopped, and the loop went on after them.
    QCOMPARE(worker.handled, 2);
    QCOMPARE(shown.count(QStringLiteral("error")), 2);
    QCOMPARE(shown.lastText(), text);

    // A command that does not throw adds no dialog, so the error count stays at 2.
    worker.work = [] {};
    QCoreApplication::postEvent(&worker, new QEvent(QEvent::User));
    QCoreApplication::processEvents();
    QCOMPARE(worker.handled, 3);
    QCOMPARE(shown.count(QStringLiteral("error")), 2);
}

void TestErrorHandler::buttonCommandFails()
{
    ScriptedDialogs shown;
    QPushButton button(QStringLiteral("查询"));
    int clicks = 0;
    connect(&button, &QPushButton::clicked, [&] {
        ++clicks;
        throw DbError(QStringLiteral("连接已断开"));
    });
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QTest::mouseClick(&button, Qt::LeftButton);
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(clicks, 2);
    QCOMPARE(shown.texts(), (QStringList{QStringLiteral("连接已断开"), QStringLiteral("连接已断开")}));
    QVERIFY(button.isEnabled());
}

int main(int argc, char** argv)
{
    // qExec is called directly because the application object must be the ErrorHandler, and
    // QTEST_MAIN would not create it.
    ErrorHandler app(argc, argv);
    TestErrorHandler test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_error_handler.moc"
