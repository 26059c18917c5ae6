/*
 * Drives the command-line tool against a fixture database for each available engine and checks
 * both its exit status and the rows it leaves behind. users covers adding, editing, listing and
 * deleting accounts and the limits on the built-in Admin; userRefusals is a table of rejected
 * calls that must each leave the two fixture users untouched. runScript runs SQL files, including
 * a GBK-encoded one and one that fails partway; dictionary edits a lookup table as a user holding
 * no rights.
 */
#include "tests/admin/admin_fixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QStringList base(const AdminFixture& f, const QString& command, const QString& user = QStringLiteral("Admin"))
{
    // Every call names the fixture's ini file, the command and the acting user; callers append the
    // command's own arguments.
    return {QStringLiteral("--ini"), f.ini, command, QStringLiteral("--user"), user};
}

} // namespace

class TestAdminCli : public QObject {
    Q_OBJECT
private slots:
    void users_data() { addEngines(); }
    void users();
    void userRefusals_data();
    void userRefusals();
    void runScript_data() { addEngines(); }
    void runScript();
    void dictionary_data() { addEngines(); }
    void dictionary();
};

void TestAdminCli::users()
{
    QFETCH(Engine, engine);
    SKIP_WITHOUT_ENGINE(engine);
    AdminFixture f(engine);

    // The right is granted as "query" yet the check expects the column Query set to 1, while New,
    // never granted, stays null.
    CliRun r = runCli(base(f, QStringLiteral("users"))
                      << QStringLiteral("--add") << QStringLiteral("zhang") << QStringLiteral("--name") << QStringLiteral("张三")
                      << QStringLiteral("--set") << QStringLiteral("tel=010-1234") << QStringLiteral("--set")
                      << QStringLiteral("HireDate=2024-03-01") << QStringLiteral("--grant") << QStringLiteral("query,Export"));
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(f.count(QStringLiteral("select * from Pub_User where UserCode='zhang' and UserName='张三' and Tel='010-1234' "
                                    "and Query=1 and Export=1 and New is null")),
             1);

    // Editing "ZHANG" finds the account added as "zhang", so codes match regardless of case;
    // revoking sets Export to 0 rather than null.
    r = runCli(base(f, QStringLiteral("users")) << QStringLiteral("--edit") << QStringLiteral("ZHANG") << QStringLiteral("--revoke")
                                                << QStringLiteral("Export") << QStringLiteral("--grant") << QStringLiteral("Print"));
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(f.count(QStringLiteral("select * from Pub_User where UserCode='zhang' and Export=0 and Print=1 and Query=1")), 1);

    r = runCli(base(f, QStringLiteral("users")));
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // Listing lines are tab-separated with empty columns kept and the granted rights last; exactly
    // three non-empty lines are expected.
    QVERIFY2(r.out.contains(QStringLiteral("zhang\t张三\t\t010-1234\t\t\t\t\tQuery,Print")), qPrintable(r.out.join(QLatin1Char('\n'))));
    QCOMPARE(r.out.size(), 3);

    // Admin's password may change, its code and name may not; it cannot be deleted.
    r = runCli(base(f, QStringLiteral("users")) << QStringLiteral("--edit") << QStringLiteral("Admin") << QStringLiteral("--set")
                                                << QStringLiteral("UserPassWord=pw"));
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // Once Admin has a password, later calls pass it with --password.
    QStringList withPassword = base(f, QStringLiteral("users")) << QStringLiteral("--password") << QStringLiteral("pw");
    r = runCli(QStringList(withPassword) << QStringLiteral("--edit") << QStringLiteral("Admin") << QStringLiteral("--name")
                                         << QStringLiteral("别名"));
    // Both the rename and the delete of Admin are expected to exit with 3, the same code as a
    // non-Admin caller in userRefusals.
    QCOMPARE(r.code, 3);
    r = runCli(QStringList(withPassword) << QStringLiteral("--delete") << QStringLiteral("Admin"));
    QCOMPARE(r.code, 3);
    QVERIFY(r.err.contains(QStringLiteral("系统内置账号不能删除")));
    // Admin's unchanged name confirms the refused rename wrote nothing.
    QCOMPARE(f.count(QStringLiteral("select * from Pub_User where UserCode='Admin' and UserName='系统管理员'")), 1);

    r = runCli(QStringList(withPassword) << QStringLiteral("--delete") << QStringLiteral("zhang"));
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(f.count(QStringLiteral("select * from Pub_User where UserCode='zhang'")), 0);
}

void TestAdminCli::userRefusals_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    // Each row gives the acting user, the arguments, the expected exit code and text the error
    // output must contain; the rows expect 3 for a non-Admin caller, 2 for malformed arguments and
    // 1 where well-formed arguments clash with the data.
    QTest::newRow("not Admin") << "clerk" << QStringList{} << 3 << "只有 Admin";
    QTest::newRow("empty code") << "Admin" << QStringList{"--add", "", "--name", "x"} << 2 << "编号不能为空";
    QTest::newRow("empty name") << "Admin" << QStringList{"--add", "neu"} << 2 << "姓名不能为空";
    // "CLERK" collides with the existing clerk, again matching codes regardless of case.
    QTest::newRow("existing code") << "Admin" << QStringList{"--add", "CLERK", "--name", "x"} << 1 << "编号已经存在";
    QTest::newRow("unknown right") << "Admin" << QStringList{"--add", "neu", "--name", "x", "--grant", "Fly"} << 2 << "没有这个权限";
    QTest::newRow("unknown column") << "Admin" << QStringList{"--edit", "clerk", "--set", "Photo=1"} << 2 << "--set";
    QTest::newRow("two actions") << "Admin" << QStringList{"--edit", "clerk", "--delete", "clerk"} << 2 << "只能选一个";
    QTest::newRow("missing user") << "Admin" << QStringList{"--delete", "nobody"} << 1 << "没有帐号";
    QTest::newRow("bad date") << "Admin" << QStringList{"--edit", "clerk", "--set", "HireDate=2024-02-30"} << 1 << "";
}

void TestAdminCli::userRefusals()
{
    QFETCH(QString, user);
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, message);
    // Runs on SQLite only, with no engine column and no skip.
    AdminFixture f(Engine::SQLite);
    const CliRun r = runCli(base(f, QStringLiteral("users"), user) + args);
    QCOMPARE(r.code, code);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    // Still two rows and a null HireDate for clerk show each refused call changed nothing,
    // including the impossible date 2024-02-30.
    QCOMPARE(f.count(QStringLiteral("select * from Pub_User")), 2);
    QCOMPARE(f.count(QStringLiteral("select * from Pub_User where UserCode='clerk' and HireDate is null")), 1);
}

void TestAdminCli::runScript()
{
    QFETCH(Engine, engine);
    SKIP_WITHOUT_ENGINE(engine);
    AdminFixture f(engine);
    QTemporaryDir dir;
    // GBK bytes written by python3, with a comment at the end of the first line.
    const QString path = dir.filePath(QStringLiteral("upgrade.sql"));
    // python3 writes the script so the file holds GBK bytes with CRLF line ends and a trailing
    // comment after the first statement; the test fails if python3 cannot run it.
    QProcess py;
    py.start(QStringLiteral("python3"), {QStringLiteral("-c"), QStringLiteral(
        "import sys; open(sys.argv[1], 'wb').write(\"update Pub_User set DutyName='升级' where UserCode='Admin'; -- 说明\\r\\n"
        "update Pub_User set UserName='新名' where UserCode='clerk';\\r\\n\".encode('gbk'))"), path});
    QVERIFY(py.waitForFinished());
    QCOMPARE(py.exitCode(), 0);

    CliRun r = runCli(base(f, QStringLiteral("run-script")) << path);
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // Success is expected to print exactly these two lines.
    QCOMPARE(r.out, (QStringList{QStringLiteral("成功执行升级语句，不需要再执行此文件的内容"), QStringLiteral("请关闭本窗口")}));
    QCOMPARE(f.count(QStringLiteral("select * from Pub_User where (UserCode='Admin' and DutyName='升级') or (UserCode='clerk' and UserName='新名')")), 2);

    const QString failing = dir.filePath(QStringLiteral("failing.sql"));
    QFile file(failing);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The first statement succeeds and the second names a missing table: the tool exits with 1,
    // prints a fixed first line and the database error second, and the first update is expected to
    // stay in the database.
    file.write("update Pub_User set DutyName='first' where UserCode='Admin';\nselect * from NoSuchTable;\n");
    file.close();
    r = runCli(base(f, QStringLiteral("run-script")) << failing);
    QCOMPARE(r.code, 1);
    QCOMPARE(r.out.value(0), QStringLiteral("执行SQL异常"));
    QVERIFY2(r.out.value(1).contains(QStringLiteral("NoSuchTable"), Qt::CaseInsensitive), qPrintable(r.out.join(QLatin1Char('|'))));
    QCOMPARE(f.count(QStringLiteral("select * from Pub_User where UserCode='Admin' and DutyName='first'")), 1);

    // A missing file also exits with 1, and an unknown user exits with 3.
    r = runCli(base(f, QStringLiteral("run-script")) << dir.filePath(QStringLiteral("missing.sql")));
    QCOMPARE(r.code, 1);
    r = runCli(base(f, QStringLiteral("run-script"), QStringLiteral("nobody")) << path);
    QCOMPARE(r.code, 3);
}

void TestAdminCli::dictionary()
{
    QFETCH(Engine, engine);
    SKIP_WITHOUT_ENGINE(engine);
    AdminFixture f(engine, QStringLiteral("clerk"));
    // Emptying DataSource first makes the counts below depend only on these calls; the first name
    // added contains an apostrophe.
    f.conn->execute(QStringLiteral("delete from DataSource"));
    // Anyone who can log in edits the dictionaries: clerk holds no right.
    CliRun r = runCli(base(f, QStringLiteral("dictionary"), QStringLiteral("clerk")) << QStringLiteral("datasource")
                                                                                   << QStringLiteral("--add") << QStringLiteral("展会'24"));
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // The table is named here in a different case from the call before, and an empty name is
    // accepted.
    r = runCli(base(f, QStringLiteral("dictionary"), QStringLiteral("clerk")) << QStringLiteral("DataSource") << QStringLiteral("--add")
                                                                             << QString());
    QVERIFY2(r.code == 0, qPrintable(r.err));
    r = runCli(base(f, QStringLiteral("dictionary"), QStringLiteral("clerk")) << QStringLiteral("DataSource"));
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // Each line starts with the row's id before a tab, and the first line is expected to be the
    // first row added; the ids feed the edit and delete below.
    QCOMPARE(r.out.size(), 2);
    QVERIFY(r.out.value(0).endsWith(QStringLiteral("\t展会'24")));
    const QString first = r.out.value(0).section(QLatin1Char('\t'), 0, 0);
    const QString second = r.out.value(1).section(QLatin1Char('\t'), 0, 0);

    r = runCli(base(f, QStringLiteral("dictionary"), QStringLiteral("clerk"))
               << QStringLiteral("DataSource") << QStringLiteral("--edit") << first << QStringLiteral("--name") << QStringLiteral("网上"));
    QVERIFY2(r.code == 0, qPrintable(r.err));
    r = runCli(base(f, QStringLiteral("dictionary"), QStringLiteral("clerk")) << QStringLiteral("DataSource") << QStringLiteral("--delete") << second);
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(f.count(QStringLiteral("select * from DataSource")), 1);
    QCOMPARE(f.count(QStringLiteral("select * from DataSource where Name='网上'")), 1);

    // An unknown dictionary, a non-numeric id and an edit without a new name are expected to exit
    // with 2; a well-formed id with no row behind it exits with 1.
    const QList<QPair<QStringList, int>> refusals{
        {{QStringLiteral("Customer")}, 2},
        {{QStringLiteral("DataSource"), QStringLiteral("--delete"), QStringLiteral("x")}, 2},
        {{QStringLiteral("DataSource"), QStringLiteral("--edit"), first}, 2},
        {{QStringLiteral("DataSource"), QStringLiteral("--delete"), QStringLiteral("999999")}, 1},
    };
    for (const auto& [args, code] : refusals) {
        r = runCli(base(f, QStringLiteral("dictionary"), QStringLiteral("clerk")) + args);
        QVERIFY2(r.code == code, qPrintable(args.join(QLatin1Char(' ')) + QStringLiteral(": ") + r.err));
    }
    // Still one row shows none of the refused calls changed the table.
    QCOMPARE(f.count(QStringLiteral("select * from DataSource")), 1);
}

QTEST_GUILESS_MAIN(TestAdminCli)
#include "tst_admin_cli.moc"
