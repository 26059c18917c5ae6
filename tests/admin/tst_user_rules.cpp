/*
 * Tests UserRules, the logic behind user maintenance over a DataSet of Pub_User. It covers a mode
 * (0 browse, 1 adding, 2 editing), verdicts for saving and deleting, and record navigation. Each
 * test builds an AdminFixture for one engine, whose table starts with an Admin row and a clerk
 * row, and wraps it in Users, which opens the rules and can move to a row by its code. Calls
 * follow the order a screen uses: position, add or edit, set the fields, checkSave, then post or
 * cancel. Results are read through the data set, the fixture's connection and the second
 * connection f.other.
 */
#include "admin/user_rules.h"
#include "platform/data_set.h"
#include "platform/db_error.h"
#include "tests/admin/admin_fixture.h"

#include <QtTest>

using Verdict = UserRules::SaveVerdict;
// Lets the verdict enum be a QTest data column and a QFETCH target.
Q_DECLARE_METATYPE(UserRules::SaveVerdict)

namespace {

struct Users {
    // rules.open() runs here, so every test starts with the set loaded and in mode 0.
    explicit Users(AdminFixture& f) : ds(*f.conn), rules(ds, f.dm) { rules.open(); }
    // Scans the loaded rows in order, comparing the displayed UserCode exactly; when no row
    // matches, it returns false and leaves the current row where it was.
    bool go(const QString& code)
    {
        for (int row = 0; row < ds.recordCount(); ++row)
            if (ds.displayText(row, ds.fieldIndex(QStringLiteral("UserCode"))) == code) {
                ds.setRecNo(row);
                return true;
            }
        return false;
    }
    // ds is declared before rules, so it is built first; rules is constructed from it.
    DataSet ds;
    UserRules rules;
};

} // namespace

class TestUserRules : public QObject {
    Q_OBJECT
private slots:
    void builtInIsExactlyAdmin_data();
    void builtInIsExactlyAdmin();
    void openReadsEveryColumn_data() { addEngines(); }
    void openReadsEveryColumn();
    void adminCodeAndNameLocked_data() { addEngines(); }
    void adminCodeAndNameLocked();
    void saveChecksInOrder_data();
    void saveChecksInOrder();
    void editSkipsExistingCodeTest_data() { addEngines(); }
    void editSkipsExistingCodeTest();
    void newUserWithoutTicksHasNoRights_data() { addEngines(); }
    void newUserWithoutTicksHasNoRights();
    void deleteRules_data() { addEngines(); }
    void deleteRules();
    void deleteFailureCancelsAndKeepsMode_data() { addEngines(); }
    void deleteFailureCancelsAndKeepsMode();
    void modesAndRefusals_data() { addEngines(); }
    void modesAndRefusals();
};

void TestUserRules::builtInIsExactlyAdmin_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("builtIn");
    // Only the exact, case-sensitive "Admin" is built in; there is no trimming, so "Admin " does
    // not count.
    QTest::newRow("Admin") << "Admin" << true;
    QTest::newRow("admin") << "admin" << false;
    QTest::newRow("ADMIN") << "ADMIN" << false;
    QTest::newRow("trailing blank") << "Admin " << false;
    QTest::newRow("empty") << "" << false;
}

void TestUserRules::builtInIsExactlyAdmin()
{
    QFETCH(QString, code);
    QFETCH(bool, builtIn);
    QCOMPARE(UserRules::isBuiltIn(code), builtIn);
    // The message is trimmed of leading blanks and of the trailing blank and newline, and then "
    // ;删除数据失败..." is appended.
    QCOMPARE(UserRules::deleteFailureText(QStringLiteral("  约束冲突 \n")), QStringLiteral("约束冲突  ;删除数据失败..."));
}

void TestUserRules::openReadsEveryColumn()
{
    QFETCH(Engine, engine);
    SKIP_WITHOUT_ENGINE(engine);
    AdminFixture f(engine);
    Users u(f);
    // The set reads every column, so its field count must match fieldList() and every right column
    // must be present.
    QCOMPARE(u.ds.sql(), QStringLiteral("select * from Pub_User"));
    // The two rows are Admin and clerk from the fixture.
    QCOMPARE(u.ds.recordCount(), 2);
    QCOMPARE(u.ds.fieldCount(), UserRules::fieldList().size());
    for (const QString& right : UserRules::rightColumns())
        QVERIFY2(u.ds.hasField(right), qPrintable(right));
    // Opening leaves browse mode 0; caption gives the window title for each mode number.
    QCOMPARE(u.rules.mode(), 0);
    QCOMPARE(UserRules::caption(0), QStringLiteral("用户管理"));
    QCOMPARE(UserRules::caption(1), QStringLiteral("用户管理--增加"));
    QCOMPARE(UserRules::caption(2), QStringLiteral("用户管理--修改"));
}

void TestUserRules::adminCodeAndNameLocked()
{
    QFETCH(Engine, engine);
    SKIP_WITHOUT_ENGINE(engine);
    AdminFixture f(engine);
    Users u(f);
    QVERIFY(u.go(QStringLiteral("Admin")));
    QVERIFY(u.rules.edit());
    QCOMPARE(u.rules.mode(), 2);
    // Admin's code and name are locked while that row is being edited.
    QVERIFY(!u.rules.codeAndNameEditable());
    // Everything else of Admin may change, its password and rights included.
    u.ds.setAsString(QStringLiteral("UserPassWord"), QStringLiteral("neu"));
    u.ds.setValue(QStringLiteral("Export"), false);
    QCOMPARE(u.rules.checkSave(QStringLiteral("Admin"), QStringLiteral("系统管理员")), Verdict::Save);
    u.rules.post();
    // Export=0 shows that false was written as 0 and that the new password reached the database.
    QCOMPARE(f.count(QStringLiteral("select * from Pub_User where UserCode='Admin' and UserPassWord='neu' and Export=0")), 1);

    QVERIFY(u.go(QStringLiteral("clerk")));
    QVERIFY(u.rules.edit());
    // The lock depends on the row, so clerk's code and name stay editable.
    QVERIFY(u.rules.codeAndNameEditable());
    u.rules.cancel();
    QVERIFY(u.go(QStringLiteral("Admin")));
    QVERIFY(u.rules.add());
    // Adding while positioned on Admin starts a fresh row, so the lock does not apply to it.
    QVERIFY(u.rules.codeAndNameEditable());
}

void TestUserRules::saveChecksInOrder_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<UserRules::SaveVerdict>("verdict");
    // The rows show the order of the checks. An empty code is reported first, then an empty name,
    // then an existing code, compared without regard to case ("CLERK" clashes with clerk). A quote
    // in the code is looked up without error and saves.
    for (Engine e : {Engine::SQLite, Engine::PostgreSQL}) {
        const char* en = e == Engine::SQLite ? "sqlite" : "postgresql";
        // newRow returns a reference; the lambda returns its address because auto return deduction
        // drops the reference.
        auto row = [&](const char* tag) { return &QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(en, tag))); };
        *row("both empty reports the code") << e << "" << "" << Verdict::NoCode;
        *row("empty code") << e << "" << "某人" << Verdict::NoCode;
        *row("empty name") << e << "u1" << "" << Verdict::NoName;
        *row("existing code") << e << "clerk" << "某人" << Verdict::CodeExists;
        *row("existing code other case") << e << "CLERK" << "某人" << Verdict::CodeExists;
        *row("empty name before existing code") << e << "clerk" << "" << Verdict::NoName;
        *row("quote in code") << e << "o'k" << "某人" << Verdict::Save;
        *row("new") << e << "u1" << "某人" << Verdict::Save;
    }
}

void TestUserRules::saveChecksInOrder()
{
    QFETCH(Engine, engine);
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(UserRules::SaveVerdict, verdict);
    SKIP_WITHOUT_ENGINE(engine);
    AdminFixture f(engine);
    Users u(f);
    QVERIFY(u.rules.add());
    // checkSave only judges the given code and name; it writes nothing.
    QCOMPARE(u.rules.checkSave(code, name), verdict);
    if (verdict != Verdict::Save) {
        // A refusal leaves the row pending and the mode as it was.
        QCOMPARE(u.rules.mode(), 1);
        QVERIFY(u.ds.isEditing());
        // Every refusal has a message to show.
        QVERIFY(!UserRules::verdictText(verdict).isEmpty());
        return;
    }
    // On Save, the caller copies the values into the row itself before posting.
    u.ds.setAsString(QStringLiteral("UserCode"), code);
    u.ds.setAsString(QStringLiteral("UserName"), name);
    u.rules.post();
    QCOMPARE(u.rules.mode(), 0);
    // The count is read through f.other, so 3 rows there means post committed rather than only
    // changing this connection's view.
    QCOMPARE(f.other->countRows(QStringLiteral("select * from Pub_User")), 3);
}

void TestUserRules::editSkipsExistingCodeTest()
{
    QFETCH(Engine, engine);
    SKIP_WITHOUT_ENGINE(engine);
    AdminFixture f(engine);
    // Inserted before Users is built, so open() loads the row.
    f.conn->execute(QStringLiteral("insert into Pub_User (UserCode, UserName) values ('temp', '临时')"));
    Users u(f);
    QVERIFY(u.go(QStringLiteral("temp")));
    QVERIFY(u.rules.edit());
    // Editing makes no existence test; the database refuses the clash, and the row stays pending.
    QCOMPARE(u.rules.checkSave(QStringLiteral("clerk"), QStringLiteral("临时")), Verdict::Save);
    u.ds.setAsString(QStringLiteral("UserCode"), QStringLiteral("clerk"));
    // The unique clash reported by the database surfaces as DbError from post.
    QVERIFY_THROWS_EXCEPTION(DbError, u.rules.post());
    QCOMPARE(u.rules.mode(), 2);
    QVERIFY(u.ds.isEditing());
    // A code of its own saves.
    u.ds.setAsString(QStringLiteral("UserCode"), QStringLiteral("temp2"));
    // The same pending row posts once its code is free.
    u.rules.post();
    QCOMPARE(f.count(QStringLiteral("select * from Pub_User where UserCode='temp2'")), 1);
    // temp is gone, so the edit updated the row rather than inserting another.
    QCOMPARE(f.count(QStringLiteral("select * from Pub_User where UserCode='temp'")), 0);
}

void TestUserRules::newUserWithoutTicksHasNoRights()
{
    QFETCH(Engine, engine);
    SKIP_WITHOUT_ENGINE(engine);
    AdminFixture f(engine);
    Users u(f);
    QVERIFY(u.rules.add());
    u.ds.setAsString(QStringLiteral("UserCode"), QStringLiteral("fresh"));
    u.ds.setAsString(QStringLiteral("UserName"), QStringLiteral("新人"));
    // Only Export is ticked; the other right fields are never set.
    u.ds.setValue(QStringLiteral("Export"), true);
    QCOMPARE(u.rules.checkSave(QStringLiteral("fresh"), QStringLiteral("新人")), Verdict::Save);
    u.rules.post();
    // Untouched rights stay NULL (not granted); a tick writes 1.
    QCOMPARE(f.count(QStringLiteral("select * from Pub_User where UserCode='fresh' and New is null and Query is null "
                                    "and Action_Log is null and Edit_OutData is null and Export=1")),
             1);
    // With the current user set to fresh, userRights reads fresh's row, and NULL rights come back
    // as false.
    f.dm.CurrentUserCode = QStringLiteral("fresh");
    const QHash<QString, bool> granted = f.dm.userRights(UserRules::rightColumns());
    for (const QString& right : UserRules::rightColumns())
        QCOMPARE(granted.value(right), right == QLatin1String("Export"));
}

void TestUserRules::deleteRules()
{
    QFETCH(Engine, engine);
    SKIP_WITHOUT_ENGINE(engine);
    AdminFixture f(engine);
    Users u(f);
    QVERIFY(u.go(QStringLiteral("Admin")));
    // Admin is refused in browse mode.
    QCOMPARE(u.rules.checkDelete(), UserRules::DeleteVerdict::BuiltIn);
    // Also while Admin is being edited.
    QVERIFY(u.rules.edit());
    QCOMPARE(u.rules.checkDelete(), UserRules::DeleteVerdict::BuiltIn);
    u.rules.cancel();

    QVERIFY(u.go(QStringLiteral("clerk")));
    // Ask means the screen should confirm first; remove returns an empty string on success.
    QCOMPARE(u.rules.checkDelete(), UserRules::DeleteVerdict::Ask);
    QCOMPARE(u.rules.remove(), QString());
    QCOMPARE(f.count(QStringLiteral("select * from Pub_User where UserCode='clerk'")), 0);
    // The set drops the row too, leaving only Admin.
    QCOMPARE(u.ds.recordCount(), 1);

    // While adding, the new row is dropped; nothing is written.
    QVERIFY(u.rules.add());
    u.ds.setAsString(QStringLiteral("UserCode"), QStringLiteral("Admin"));
    // While adding, checkDelete judges the pending code, so a typed Admin gives BuiltIn.
    QCOMPARE(u.rules.checkDelete(), UserRules::DeleteVerdict::BuiltIn);
    u.ds.setAsString(QStringLiteral("UserCode"), QStringLiteral("x"));
    QCOMPARE(u.rules.checkDelete(), UserRules::DeleteVerdict::Ask);
    // Removing an unposted row cancels it: the mode returns to 0 and the table still holds only
    // Admin.
    QCOMPARE(u.rules.remove(), QString());
    QCOMPARE(u.rules.mode(), 0);
    QCOMPARE(u.ds.recordCount(), 1);
    QCOMPARE(f.count(QStringLiteral("select * from Pub_User")), 1);

    // Deleting the only remaining row is refused for Admin; an empty set asks nothing.
    u.ds.close();
    QCOMPARE(u.rules.checkDelete(), UserRules::DeleteVerdict::Nothing);
}

void TestUserRules::deleteFailureCancelsAndKeepsMode()
{
    QFETCH(Engine, engine);
    SKIP_WITHOUT_ENGINE(engine);
    AdminFixture f(engine);
    Users u(f);
    QVERIFY(u.go(QStringLiteral("clerk")));
    QVERIFY(u.rules.edit());
    u.ds.setAsString(QStringLiteral("DutyName"), QStringLiteral("改过"));
    // Another workstation deleted the row meanwhile.
    f.other->execute(QStringLiteral("delete from Pub_User where UserCode='clerk'"));
    // No row is found to delete, and remove returns the failure text instead of throwing.
    const QString failure = u.rules.remove();
    QVERIFY2(failure.endsWith(QStringLiteral("  ;删除数据失败...")), qPrintable(failure));
    // The message was trimmed, so it has no leading blank.
    QVERIFY(!failure.startsWith(QLatin1Char(' ')));
    // The mode still reports 2 even though the pending edit was cancelled.
    QCOMPARE(u.rules.mode(), 2);
    QVERIFY(!u.ds.isEditing());
    // The typed DutyName is discarded with the edit.
    QCOMPARE(u.ds.asString(QStringLiteral("DutyName")), QString());
}

void TestUserRules::modesAndRefusals()
{
    QFETCH(Engine, engine);
    SKIP_WITHOUT_ENGINE(engine);
    AdminFixture f(engine);
    Users u(f);
    // Save with nothing pending only sets browse mode.
    u.rules.setMode(2);
    // checkSave answers NotPending and falls back to browse.
    QCOMPARE(u.rules.checkSave(QString(), QString()), Verdict::NotPending);
    QCOMPARE(u.rules.mode(), 0);

    // 'L', 'N', 'F' and 'P' move to the last, next, first and previous row. With two rows, recNo
    // runs from 0 to 1 and stays put at either end; an empty string means the move was allowed.
    QCOMPARE(u.rules.gotoRecord('L'), QString());
    QCOMPARE(u.ds.recNo(), 1);
    QCOMPARE(u.rules.gotoRecord('N'), QString());
    QCOMPARE(u.ds.recNo(), 1);
    QCOMPARE(u.rules.gotoRecord('F'), QString());
    QCOMPARE(u.ds.recNo(), 0);
    QCOMPARE(u.rules.gotoRecord('P'), QString());
    QCOMPARE(u.ds.recNo(), 0);

    QVERIFY(u.rules.edit());
    // While editing, both add and edit are refused and the mode is kept.
    QVERIFY(!u.rules.add());
    QVERIFY(!u.rules.edit());
    QCOMPARE(u.rules.mode(), 2);
    // Moving is refused with a message, and the current row stays where it was.
    QCOMPARE(u.rules.gotoRecord('N'), QStringLiteral("请先保存当前编辑的信息."));
    QCOMPARE(u.ds.recNo(), 0);
    // editMode() gives the refusal text for closing the window.
    QCOMPARE(u.rules.editMode().closeRefusal(), QStringLiteral("当前处于编辑状态,请先保存数据."));
    u.rules.cancel();
    QCOMPARE(u.rules.mode(), 0);
    QVERIFY(!u.ds.isEditing());
}

QTEST_GUILESS_MAIN(TestUserRules)
#include "tst_user_rules.moc"
