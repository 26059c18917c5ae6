/*
 * Tests ChangePasswordDialog against a real DataModule from AppFixture, on SQLite and PostgreSQL.
 * The dialog's SQL builders are checked as exact text. The widget tests find the boxes by object
 * name, fill them, click 确定, and read back several results: the messages captured by
 * ScriptedDialogs, the boxes' text and focus, the stored password, and whether CheckLogin accepts
 * the old or the new password. CurrentUserCode is set before each dialog is built, and only that
 * user's row is expected to change. HostileText rows push unusual input through every path,
 * including a PostgreSQL database with backslash escapes on.
 */
#include "app/change_password_dialog.h"
#include "tests/app/app_fixture.h"
#include "tests/support/hostile_text.h"
#include "tests/support/scripted_dialogs.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>


namespace {

// The dialog as the main window opens it for the logged-in user, with its boxes at hand.
struct Dialog {
    ChangePasswordDialog dialog;
    QLineEdit* user;
    QLineEdit* oldPass;
    QLineEdit* newPass;
    QLineEdit* confirm;
    QPushButton* ok;

    // The children are looked up by object name; a renamed widget gives a null pointer.
    Dialog()
        : user(dialog.findChild<QLineEdit*>(QStringLiteral("edUser"))),
          oldPass(dialog.findChild<QLineEdit*>(QStringLiteral("Ed_OldPass"))),
          newPass(dialog.findChild<QLineEdit*>(QStringLiteral("Ed_NewPass"))),
          confirm(dialog.findChild<QLineEdit*>(QStringLiteral("Ed_NewPass_Cfm"))),
          ok(dialog.findChild<QPushButton*>(QStringLiteral("BitBtn1")))
    {
        // Shown and activated so that focus checks and qWaitForWindowActive work.
        dialog.show();
        dialog.activateWindow();
    }
    // Sets the text directly, so no key events fire.
    void fill(const QString& o, const QString& n, const QString& c)
    {
        oldPass->setText(o);
        newPass->setText(n);
        confirm->setText(c);
    }
};

// Adds one row per engine; the engine is the only column.
void addEngineRows(const char* name)
{
    QTest::addRow("sqlite: %s", name) << Engine::SQLite;
    QTest::addRow("postgresql: %s", name) << Engine::PostgreSQL;
}

} // namespace

// Lets HostileText::Server be a data column.
Q_DECLARE_METATYPE(HostileText::Server)

class TestChangePassword : public QObject {
    Q_OBJECT

private slots:
    void statements_data();
    void statements();
    void dialogLayout();
    void emptyNewPasswordTwice_data();
    void emptyNewPasswordTwice();
    void newPasswordsDifferInCase_data();
    void newPasswordsDifferInCase();
    void wrongOldPassword_data();
    void wrongOldPassword();
    void secondOkAfterSuccessRefused_data();
    void secondOkAfterSuccessRefused();
    void userWithoutPasswordSetsOne_data();
    void userWithoutPasswordSetsOne();
    void onlyOwnRowChanges();
    void hostilePasswords_data();
    void hostilePasswords();
    void enterMovesOn();
};

void TestChangePassword::statements_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("oldPass");
    QTest::addColumn<QString>("newPass");
    QTest::addColumn<QString>("select");
    QTest::addColumn<QString>("update");
    // Compared character for character, so the spacing, including no blank before "where" and a
    // trailing blank, is part of the expected text.
    QTest::newRow("plain") << "U01" << "old" << "new"
                           << "select * from Pub_User where  UserCode='U01' and UserPassWord='old' "
                           << "update Pub_User set UserPassWord = 'new'where UserCode='U01' and UserPassWord='old' ";
    // An empty old password matches both NULL and ''.
    QTest::newRow("empty old") << "U01" << "" << "new"
                               << "select * from Pub_User where  UserCode='U01' and (UserPassWord is null or UserPassWord='') "
                               << "update Pub_User set UserPassWord = 'new'where UserCode='U01' and (UserPassWord is null or UserPassWord='') ";
    QTest::newRow("empty new") << "U01" << "old" << ""
                               << "select * from Pub_User where  UserCode='U01' and UserPassWord='old' "
                               << "update Pub_User set UserPassWord = ''where UserCode='U01' and UserPassWord='old' ";
    // Quotes in the code and in both passwords appear doubled inside the literals.
    QTest::newRow("quotes") << "O'B" << "a'b" << "c'd"
                            << "select * from Pub_User where  UserCode='O''B' and UserPassWord='a''b' "
                            << "update Pub_User set UserPassWord = 'c''d'where UserCode='O''B' and UserPassWord='a''b' ";
}

void TestChangePassword::statements()
{
    QFETCH(QString, code);
    QFETCH(QString, oldPass);
    QFETCH(QString, newPass);
    QFETCH(QString, select);
    QFETCH(QString, update);
    QCOMPARE(ChangePasswordDialog::selectSql(code, oldPass), select);
    // updateSql takes the new password before the old one.
    QCOMPARE(ChangePasswordDialog::updateSql(code, newPass, oldPass), update);
}

void TestChangePassword::dialogLayout()
{
    AppFixture app(Engine::SQLite);
    // Set before the dialog is built, so the dialog shows it in the read-only user box.
    app.dataModule().CurrentUserCode = QStringLiteral("Admin");
    Dialog d;
    QCOMPARE(d.dialog.windowTitle(), QStringLiteral("修改密码"));
    QCOMPARE(d.user->text(), QStringLiteral("Admin"));
    QVERIFY(d.user->isReadOnly());
    for (QLineEdit* e : {d.oldPass, d.newPass, d.confirm}) {
        // The password boxes show their text in plain.
        QCOMPARE(e->echoMode(), QLineEdit::Normal);
        QVERIFY(e->text().isEmpty());
    }
    QCOMPARE(d.ok->text(), QStringLiteral("确定"));
    QCOMPARE(d.dialog.findChild<QPushButton*>(QStringLiteral("BitBtn2"))->text(), QStringLiteral("取消"));
}

void TestChangePassword::emptyNewPasswordTwice_data()
{
    QTest::addColumn<Engine>("engine");
    addEngineRows("empty twice");
}

void TestChangePassword::emptyNewPasswordTwice()
{
    QFETCH(Engine, engine);
    SKIP_WITHOUT_ENGINE(engine);
    AppFixture app(engine);
    app.addUser(QStringLiteral("U01"), QStringLiteral("张三"), QStringLiteral("pw1"));
    app.dataModule().CurrentUserCode = QStringLiteral("U01");
    ScriptedDialogs shown;
    Dialog d;
    // An empty new password and an empty confirmation count as equal, so the change goes through.
    d.fill(QStringLiteral("pw1"), QString(), QString());
    d.ok->click();
    QCOMPARE(shown.texts(), QStringList{QStringLiteral("修改密码成功")});
    QCOMPARE(shown.shown.first().kind, QStringLiteral("message"));
    // An empty QString rather than "<null>": the empty password is stored as '' and not as NULL.
    QCOMPARE(app.storedPassword(QStringLiteral("U01")), QString());
    // The dialog stays open after a success.
    QVERIFY(d.dialog.isVisible());
    QCOMPARE(d.oldPass->text(), QStringLiteral("pw1"));   // boxes stay as they were
    // Login now takes the empty password and refuses the old one.
    QVERIFY(app.dataModule().CheckLogin(QStringLiteral("U01"), QString()));
    QVERIFY(!app.dataModule().CheckLogin(QStringLiteral("U01"), QStringLiteral("pw1")));
}

void TestChangePassword::newPasswordsDifferInCase_data()
{
    QTest::addColumn<Engine>("engine");
    addEngineRows("differ in case");
}

void TestChangePassword::newPasswordsDifferInCase()
{
    QFETCH(Engine, engine);
    SKIP_WITHOUT_ENGINE(engine);
    AppFixture app(engine);
    app.addUser(QStringLiteral("U01"), QStringLiteral("张三"), QStringLiteral("pw1"));
    app.dataModule().CurrentUserCode = QStringLiteral("U01");
    ScriptedDialogs shown;
    Dialog d;
    // Waits until the window is active, so that hasFocus gives a meaningful answer.
    QVERIFY(QTest::qWaitForWindowActive(&d.dialog));
    // The two differ only in case, and the comparison is case-sensitive.
    d.fill(QStringLiteral("pw1"), QStringLiteral("secret"), QStringLiteral("Secret"));
    d.ok->click();
    QCOMPARE(shown.texts(), QStringList{QStringLiteral("输入的新密码两次不一样")});
    QCOMPARE(shown.shown.first().kind, QStringLiteral("message"));
    // The old box is kept, both new boxes are cleared, and focus goes to the confirm box.
    QCOMPARE(d.oldPass->text(), QStringLiteral("pw1"));
    QVERIFY(d.newPass->text().isEmpty());
    QVERIFY(d.confirm->text().isEmpty());
    QVERIFY(d.confirm->hasFocus());
    QCOMPARE(app.storedPassword(QStringLiteral("U01")), QStringLiteral("pw1"));
}

void TestChangePassword::wrongOldPassword_data()
{
    QTest::addColumn<Engine>("engine");
    addEngineRows("wrong old");
}

void TestChangePassword::wrongOldPassword()
{
    QFETCH(Engine, engine);
    SKIP_WITHOUT_ENGINE(engine);
    AppFixture app(engine);
    app.addUser(QStringLiteral("U01"), QStringLiteral("张三"), QStringLiteral("pw1"));
    app.dataModule().CurrentUserCode = QStringLiteral("U01");
    ScriptedDialogs shown;
    Dialog d;
    QVERIFY(QTest::qWaitForWindowActive(&d.dialog));
    // An empty box does not pass for a user who has a password.
    for (const QString& old : {QStringLiteral("pw2"), QString()}) {
        shown.clear();
        d.fill(old, QStringLiteral("neu"), QStringLiteral("neu"));
        // Focus starts on the confirm box, so the move to the old box can be seen.
        d.confirm->setFocus();
        d.ok->click();
        QCOMPARE(shown.texts(), QStringList{QStringLiteral("输入的原密码不正确")});
        // All three boxes are cleared.
        QVERIFY(d.oldPass->text().isEmpty());
        QVERIFY(d.newPass->text().isEmpty());
        QVERIFY(d.confirm->text().isEmpty());
        QVERIFY(d.oldPass->hasFocus());
        QCOMPARE(app.storedPassword(QStringLiteral("U01")), QStringLiteral("pw1"));
    }
}

void TestChangePassword::secondOkAfterSuccessRefused_data()
{
    QTest::addColumn<Engine>("engine");
    addEngineRows("second ok");
}

void TestChangePassword::secondOkAfterSuccessRefused()
{
    QFETCH(Engine, engine);
    SKIP_WITHOUT_ENGINE(engine);
    AppFixture app(engine);
    app.addUser(QStringLiteral("U01"), QStringLiteral("张三"), QStringLiteral("pw1"));
    app.dataModule().CurrentUserCode = QStringLiteral("U01");
    ScriptedDialogs shown;
    Dialog d;
    d.fill(QStringLiteral("pw1"), QStringLiteral("neu"), QStringLiteral("neu"));
    d.ok->click();
    // The boxes still hold pw1, which no longer matches the stored neu, so the second click is
    // refused as a wrong old password.
    d.ok->click();
    QCOMPARE(shown.texts(), (QStringList{QStringLiteral("修改密码成功"), QStringLiteral("输入的原密码不正确")}));
    QCOMPARE(app.storedPassword(QStringLiteral("U01")), QStringLiteral("neu"));
    QVERIFY(app.dataModule().CheckLogin(QStringLiteral("U01"), QStringLiteral("neu")));
}

void TestChangePassword::userWithoutPasswordSetsOne_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QVariant>("stored");
    for (Engine engine : {Engine::SQLite, Engine::PostgreSQL}) {
        const char* e = engine == Engine::SQLite ? "sqlite" : "postgresql";
        // Covers both a NULL and a '' stored password.
        QTest::addRow("%s: null", e) << engine << QVariant();
        QTest::addRow("%s: empty", e) << engine << QVariant(QString(""));
    }
}

// A user who logs in with an empty box can also give themselves a password with an empty old box.
void TestChangePassword::userWithoutPasswordSetsOne()
{
    QFETCH(Engine, engine);
    QFETCH(QVariant, stored);
    SKIP_WITHOUT_ENGINE(engine);
    AppFixture app(engine);
    app.addUser(QStringLiteral("U01"), QStringLiteral("张三"), stored);
    app.dataModule().CurrentUserCode = QStringLiteral("U01");
    // CheckLogin accepts an empty box for either stored form.
    QVERIFY(app.dataModule().CheckLogin(QStringLiteral("U01"), QString()));
    ScriptedDialogs shown;
    Dialog d;
    d.fill(QString(), QStringLiteral("neu"), QStringLiteral("neu"));
    d.ok->click();
    QCOMPARE(shown.texts(), QStringList{QStringLiteral("修改密码成功")});
    QCOMPARE(app.storedPassword(QStringLiteral("U01")), QStringLiteral("neu"));
    QVERIFY(app.dataModule().CheckLogin(QStringLiteral("U01"), QStringLiteral("neu")));
    // After the change, the empty box no longer logs in.
    QVERIFY(!app.dataModule().CheckLogin(QStringLiteral("U01"), QString()));
}

void TestChangePassword::hostilePasswords_data()
{
    QTest::addColumn<HostileText::Server>("server");
    QTest::addColumn<QString>("typed");
    // Adds one row for every pair of server and input.
    for (const auto& [serverName, server] : HostileText::servers())
        for (const auto& [inputName, typed] : HostileText::inputs())
            QTest::addRow("%s: %s", serverName, inputName) << server << typed;
}

// Whatever is typed reaches the statements only as the text it is: as the old password it changes
// nothing unless it is the stored one; as the new password it is stored exactly as the box holds it
// (the box takes at most ten characters), logs in, and is accepted as the old password next time.
void TestChangePassword::hostilePasswords()
{
    QFETCH(HostileText::Server, server);
    QFETCH(QString, typed);
    SKIP_WITHOUT_ENGINE(server.engine);
    AppFixture app(server.engine);
    // With standard_conforming_strings off, backslashes in string literals act as escapes. ALTER
    // DATABASE only affects new sessions, so a second connection is opened and handed to the data
    // module.
    if (server.backslashEscapes) {
        app.connection().execute(
            QStringLiteral("alter database %1 set standard_conforming_strings = off").arg(app.database().settings().database));
        app.dataModule().adoptConnection(app.database().openAnother());
    }
    app.addUser(QStringLiteral("U01"), QStringLiteral("张三"), QStringLiteral("pw1"));
    // U02 shares pw1, so an update reaching past U01's row would show up.
    app.addUser(QStringLiteral("U02"), QStringLiteral("李四"), QStringLiteral("pw1"));
    app.dataModule().CurrentUserCode = QStringLiteral("U01");
    const auto stored = [&](const QString& code) {
        // Uses a bound parameter, so the readback does not depend on the quoting being tested.
        Cursor q = app.connection().queryBound(QStringLiteral("select UserPassWord from Pub_User where UserCode = ?"), {code});
        return q.next() ? q.value(0).toString() : QStringLiteral("<no user>");
    };
    ScriptedDialogs shown;

    {
        // Each dialog lives in its own block and is destroyed before the next one is built.
        Dialog d;
        d.fill(typed, QStringLiteral("neu"), QStringLiteral("neu"));
        d.ok->click();
    }
    QCOMPARE(shown.texts(), QStringList{QStringLiteral("输入的原密码不正确")});
    QCOMPARE(stored(QStringLiteral("U01")), QStringLiteral("pw1"));

    QString held;
    {
        Dialog d;
        d.fill(QStringLiteral("pw1"), typed, typed);
        // held is what the box kept, and held, not typed, is the value expected to be stored.
        held = d.newPass->text();
        QCOMPARE(held, typed.left(10));
        d.ok->click();
    }
    QCOMPARE(shown.texts().last(), QStringLiteral("修改密码成功"));
    QCOMPARE(stored(QStringLiteral("U01")), held);
    QCOMPARE(stored(QStringLiteral("U02")), QStringLiteral("pw1"));
    QVERIFY(app.dataModule().CheckLogin(QStringLiteral("U01"), held));
    QVERIFY(!app.dataModule().CheckLogin(QStringLiteral("U01"), QStringLiteral("pw1")));

    {
        Dialog d;
        // The stored text has to pass as the old password.
        d.fill(held, QStringLiteral("pw2"), QStringLiteral("pw2"));
        d.ok->click();
    }
    QCOMPARE(shown.texts().last(), QStringLiteral("修改密码成功"));
    QCOMPARE(stored(QStringLiteral("U01")), QStringLiteral("pw2"));
}

void TestChangePassword::onlyOwnRowChanges()
{
    AppFixture app(Engine::SQLite);
    // Both users start with NULL passwords.
    app.addUser(QStringLiteral("U01"), QStringLiteral("张三"), QVariant());
    app.addUser(QStringLiteral("U02"), QStringLiteral("李四"), QVariant());
    app.dataModule().CurrentUserCode = QStringLiteral("U01");
    ScriptedDialogs shown;
    Dialog d;
    d.fill(QString(), QStringLiteral("neu"), QStringLiteral("neu"));
    d.ok->click();
    QCOMPARE(app.storedPassword(QStringLiteral("U01")), QStringLiteral("neu"));
    QCOMPARE(app.storedPassword(QStringLiteral("U02")), QStringLiteral("<null>"));
    // Admin, from the schema, keeps its NULL password too.
    QCOMPARE(app.storedPassword(QStringLiteral("Admin")), QStringLiteral("<null>"));
}

void TestChangePassword::enterMovesOn()
{
    AppFixture app(Engine::SQLite);
    app.dataModule().CurrentUserCode = QStringLiteral("Admin");
    ScriptedDialogs shown;
    Dialog d;
    QVERIFY(QTest::qWaitForWindowActive(&d.dialog));
    QVERIFY(d.oldPass->hasFocus());
    // Return and Enter both move focus to the next box.
    QTest::keyClick(d.oldPass, Qt::Key_Return);
    QVERIFY(d.newPass->hasFocus());
    QTest::keyClick(d.newPass, Qt::Key_Enter);
    QVERIFY(d.confirm->hasFocus());
    QTest::keyClick(d.confirm, Qt::Key_Return);
    // From the confirm box, focus lands on 确定.
    QVERIFY(d.ok->hasFocus());
    QVERIFY(shown.shown.isEmpty());   // Enter in the boxes never runs 确定 by itself
    QVERIFY(d.dialog.isVisible());
}

// QTEST_MAIN creates a QApplication, which the widgets need.
QTEST_MAIN(TestChangePassword)
#include "tst_change_password.moc"
