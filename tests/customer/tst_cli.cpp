/*
 * Tests the command-line program end to end by running it as a child process with a 60-second
 * limit, then checking its exit code, standard output lines and error text. Each test writes an
 * ini for a fresh database and passes it with --ini. The exit codes seen here are 0 on success, 1
 * when the database cannot be reached, 2 for bad arguments or an out-of-range page or id, and 3
 * when the user is refused. Output starts with header lines, the SQL renderings appearing only
 * with --show-sql, followed by one tab-separated line per row.
 */
#include "tests/customer/customer_fixture.h"
#include "tests/support/cli_process.h"
#include "tests/support/test_database.h"

#include <QtTest>

namespace {
using Run = CliRun;

// Runs the program path fixed at build time with a timeout of 60,000 ms.
Run cli(const QStringList& args) { return runCli(QStringLiteral(ORVANE_CLI), args, 60000); }
} // namespace

class TestCli : public QObject {
    Q_OBJECT
private slots:
    void queryAndPage_data();
    void queryAndPage();
    void refusals();
    void advancedQuery_data();
    void advancedQuery();
    void advancedRefusals_data();
    void advancedRefusals();
    void history_data();
    void history();
};

void TestCli::queryAndPage_data()
{
    addEngines();
}

void TestCli::queryAndPage()
{
    QFETCH(Engine, engine);
    SKIP_WITHOUT_ENGINE(engine);
    TestDatabase db(engine);
    // The company prefix holds a single quote to check escaping. 150 rows match "'乙" and 30 do
    // not, 180 in all.
    insertNumbered(db.connection(), 150, QStringLiteral("Y"), QStringLiteral("甲'乙公司"));
    insertNumbered(db.connection(), 30, QStringLiteral("Y"), QStringLiteral("丙公司"));
    // A password is set, so runs as Admin must supply it.
    db.connection().execute(QStringLiteral("update Pub_User set UserPassWord='s3cret' where UserCode='Admin'"));
    const QString ini = db.writeIni();

    Run r = cli({QStringLiteral("--ini"), ini, QStringLiteral("query-customers"), QStringLiteral("--scope"), QStringLiteral("Y"),
                 QStringLiteral("--company"), QStringLiteral("'乙"), QStringLiteral("--user"), QStringLiteral("Admin"),
                 QStringLiteral("--password"), QStringLiteral("s3cret"), QStringLiteral("--show-sql")});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // The quote in "'乙" is doubled once in the SQL ('%''乙%') and doubled again in the paging
    // filter, giving four quotes.
    QCOMPARE(r.out.value(0), QStringLiteral("select * from Customer where 1=1 and Self_Data='Y' and Company_Name like '%''乙%' "));
    QCOMPARE(r.out.value(1), QStringLiteral("Self_Data=''Y'' and Company_Name like ''%''''乙%'' "));
    QCOMPARE(r.out.value(2), QStringLiteral("查询内部资料全部条件：公司名称包含：'乙 "));
    QCOMPARE(r.out.value(3), QStringLiteral("查询出总数据条数为:150条"));
    QCOMPARE(r.out.value(4), QStringLiteral("总页数为：2"));
    QCOMPARE(r.out.value(5), QStringLiteral("当前页为：1"));
    // Six header lines plus the 100 rows of page one.
    QCOMPARE(r.out.size(), 6 + 100);
    QVERIFY(r.out.value(6).endsWith(QStringLiteral("\t甲'乙公司1")));

    r = cli({QStringLiteral("--ini"), ini, QStringLiteral("query-customers"), QStringLiteral("--scope"), QStringLiteral("Y"),
             QStringLiteral("--user"), QStringLiteral("Admin"), QStringLiteral("--password"), QStringLiteral("s3cret"),
             QStringLiteral("--page"), QStringLiteral("2")});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // Without --show-sql there are only three header lines. Page two holds the remaining 80 of 180
    // rows, ending with the last "丙公司" row.
    QCOMPARE(r.out.mid(0, 3), (QStringList{QStringLiteral("查询出总数据条数为:180条"), QStringLiteral("总页数为：2"),
                                            QStringLiteral("当前页：2")}));
    QCOMPARE(r.out.size(), 3 + 80);
    QVERIFY(r.out.last().endsWith(QStringLiteral("\t丙公司30")));

    // --timing adds three lines after the usual output, each a name and a number of milliseconds.
    r = cli({QStringLiteral("--ini"), ini, QStringLiteral("query-customers"), QStringLiteral("--scope"), QStringLiteral("Y"),
             QStringLiteral("--user"), QStringLiteral("Admin"), QStringLiteral("--password"), QStringLiteral("s3cret"),
             QStringLiteral("--page"), QStringLiteral("2"), QStringLiteral("--timing")});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(r.out.size(), 3 + 80 + 3);
    // The row lines are unchanged, so the last row stays at index 82, before the three timing
    // lines.
    QVERIFY(r.out[3 + 79].endsWith(QStringLiteral("\t丙公司30")));
    const QStringList names{QStringLiteral("total_ms"), QStringLiteral("page1_ms"), QStringLiteral("page_ms")};
    for (int i = 0; i < 3; ++i) {
        const QStringList parts = r.out[3 + 80 + i].split(QLatin1Char(' '));
        QCOMPARE(parts.size(), 2);
        QCOMPARE(parts[0], names[i]);
        bool ok = false;
        QVERIFY(parts[1].toDouble(&ok) >= 0 && ok);
    }

    r = cli({QStringLiteral("--ini"), ini, QStringLiteral("query-customers"), QStringLiteral("--scope"), QStringLiteral("Y"),
             QStringLiteral("--user"), QStringLiteral("Admin"), QStringLiteral("--password"), QStringLiteral("s3cret"),
             QStringLiteral("--page"), QStringLiteral("3")});
    // Only two pages exist, so page 3 is refused with code 2 and the page count in the message.
    QCOMPARE(r.code, 2);
    QVERIFY(r.err.contains(QStringLiteral("共 2 页")));
}

void TestCli::refusals()
{
    TestDatabase db(Engine::SQLite);
    // viewer lacks the Query right. inside has it and passes below without --password.
    db.connection().execute(QStringLiteral("insert into Pub_User (UserCode, UserName, Query) values ('viewer', '查询员', 0)"));
    db.connection().execute(QStringLiteral("insert into Pub_User (UserCode, UserName, Query) values ('inside', '内部', 1)"));
    const QString ini = db.writeIni();
    const QStringList base{QStringLiteral("--ini"), ini, QStringLiteral("query-customers"), QStringLiteral("--scope")};

    Run r = cli(base + QStringList{QStringLiteral("Y"), QStringLiteral("--user"), QStringLiteral("viewer")});
    // Refused rights give code 3 and nothing on standard output.
    QCOMPARE(r.code, 3);
    QVERIFY2(r.err.contains(QStringLiteral("没有数据查询权限")), qPrintable(r.err));
    QVERIFY(r.out.isEmpty());

    r = cli(base + QStringList{QStringLiteral("Y"), QStringLiteral("--user"), QStringLiteral("inside"), QStringLiteral("--password"),
                               QStringLiteral("wrong")});
    QCOMPARE(r.code, 3);
    QVERIFY(r.err.contains(QStringLiteral("密码输入不正确")));

    // The "N" scope is refused for inside, though "Y" is allowed.
    r = cli(base + QStringList{QStringLiteral("N"), QStringLiteral("--user"), QStringLiteral("inside")});
    QCOMPARE(r.code, 3);
    QVERIFY(r.err.contains(QStringLiteral("托管")));
    r = cli(base + QStringList{QStringLiteral("Y"), QStringLiteral("--user"), QStringLiteral("inside")});
    QCOMPARE(r.code, 0);
    // No customers were inserted, so the total is 0.
    QCOMPARE(r.out.value(0), QStringLiteral("查询出总数据条数为:0条"));

    // Scope letters are case-sensitive, so "y" is a usage error with code 2.
    r = cli(base + QStringList{QStringLiteral("y"), QStringLiteral("--user"), QStringLiteral("inside")});
    QCOMPARE(r.code, 2);
    // An ini that does not exist ends in the connection error and code 1.
    r = cli({QStringLiteral("--ini"), db.folder() + QStringLiteral("/missing.ini"), QStringLiteral("query-customers"),
             QStringLiteral("--scope"), QStringLiteral("Y"), QStringLiteral("--user"), QStringLiteral("Admin")});
    QCOMPARE(r.code, 1);
    QVERIFY(r.err.contains(QStringLiteral("数据库连接不上")));
}

void TestCli::advancedQuery_data() { addEngines(); }

// The advanced form builds the dialog's triple from its options and runs it through the paging call.
void TestCli::advancedQuery()
{
    QFETCH(Engine, engine);
    SKIP_WITHOUT_ENGINE(engine);
    TestDatabase db(engine);
    QList<CustomerRow> rows;
    // O'Neil广告 checks quoting, and only ABC科技 gets a capital of 100.
    for (const char* name : {"ABC广告", "ABC律师所", "ABC科技", "科技ABC", "O'Neil广告"}) {
        CustomerRow r;
        r.company = QString::fromUtf8(name);
        rows << r;
    }
    insertCustomers(db.connection(), rows);
    db.connection().execute(QStringLiteral("update Customer set Register_Bankrol=100 where Company_Name='ABC科技'"));
    const QStringList base{QStringLiteral("--ini"), db.writeIni(), QStringLiteral("query-customers"), QStringLiteral("--user"),
                           QStringLiteral("Admin"), QStringLiteral("--scope"), QStringLiteral("Y"), QStringLiteral("--advanced"),
                           QStringLiteral("--show-sql")};

    // The blank word adds no condition. The other two remove the 广告 and 律师 rows, leaving ABC科技 and
    // 科技ABC.
    Run r = cli(base + QStringList{"--company-mode", "exclude", "--exclude-word", "广告", "--exclude-word", " ",
                                   "--exclude-word", "律师"});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(r.out.value(0), QStringLiteral("select * from Customer where 1=1 and Self_Data='Y'  and Company_Name not like "
                                            "'%广告%'  and Company_Name not like '%律师%' "));
    QCOMPARE(r.out.value(1), QStringLiteral(" Self_Data=''Y'' and Company_Name not like ''%广告%'' and Company_Name not like "
                                            "''%律师%'' "));
    QCOMPARE(r.out.value(2), QStringLiteral("查询内部资料全部条件：公司名称不包含->广告;  公司名称不包含->律师;  "));
    QCOMPARE(r.out.value(3), QStringLiteral("查询出总数据条数为:2条"));

    // Left mode gives 'ABC%', and the padded upper bound passes through with its blanks. Only
    // ABC科技 has a capital within 100..100.
    r = cli(base + QStringList{"--company", "ABC", "--company-mode", "left", "--capital-from", "100", "--capital-to", " 100 "});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(r.out.value(0), QStringLiteral("select * from Customer where 1=1 and Self_Data='Y' and Company_Name like 'ABC%' "
                                            "and Register_Bankrol >= 100 and Register_Bankrol <=  100  "));
    QCOMPARE(r.out.value(3), QStringLiteral("查询出总数据条数为:1条"));
    // Index 6 is the first row after the six header lines.
    QVERIFY(r.out.value(6).endsWith(QStringLiteral("\tABC科技")));

    // Right mode needs names ending in "O'Neil". O'Neil广告 does not end that way, so the count is 0
    // though the quote is accepted.
    r = cli(base + QStringList{"--company", "O'Neil", "--company-mode", "right"});
    QCOMPARE(r.out.value(3), QStringLiteral("查询出总数据条数为:0条"));
    r = cli(base + QStringList{"--company", "'Neil", "--update-from", "2026-01-02", "--update-to", "2026-01-02"});
    QCOMPARE(r.out.value(3), QStringLiteral("查询出总数据条数为:0条"));   // stamped 03:04:05 that day
    // Moving the upper bound to the next day takes in the row stamped on the 2nd.
    r = cli(base + QStringList{"--company", "'Neil", "--update-from", "2026-01-02", "--update-to", "2026-01-03"});
    QCOMPARE(r.out.value(3), QStringLiteral("查询出总数据条数为:1条"));
    QVERIFY(r.out.value(6).endsWith(QStringLiteral("\tO'Neil广告")));
}

void TestCli::advancedRefusals_data()
{
    // Each row's args extend a fixed quick-form command, and its message is a fragment the error
    // must contain.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("capital that is SQL") << QStringList{"--advanced", "--capital-from", "1 or 1=1"}
                                         << "--capital-from 必须是数字";
    QTest::newRow("capital with a unit") << QStringList{"--advanced", "--capital-to", "100万"} << "--capital-to 必须是数字";
    QTest::newRow("date that does not exist") << QStringList{"--advanced", "--register-to", "2026-02-30"}
                                              << "--register-to 必须是存在的日期";
    QTest::newRow("date in another form") << QStringList{"--advanced", "--create-from", "2026/01/05"}
                                          << "--create-from 必须是存在的日期";
    QTest::newRow("date with a quote") << QStringList{"--advanced", "--update-to", "2026-01-05'"} << "--update-to";
    QTest::newRow("unknown match mode") << QStringList{"--advanced", "--company-mode", "equal"} << "--company-mode 只能是";
    QTest::newRow("words without exclude") << QStringList{"--advanced", "--exclude-word", "广告"}
                                           << "--exclude-word 只用于";
    QTest::newRow("company with exclude") << QStringList{"--advanced", "--company-mode", "exclude", "--company", "x"}
                                          << "--company-mode exclude 时不用 --company";
    // The quick form names every advanced-only option it was given in one message.
    QTest::newRow("advanced option in the quick form") << QStringList{"--tel", "8888", "--car-name", "奥迪"}
                                                       << "--tel、--car-name 只用于高级查询";
    QTest::newRow("mode in the quick form") << QStringList{"--company-mode", "left"} << "--company-mode 只用于高级查询";
}

// Wrong conditions are refused before anything connects: the database named does not even exist.
void TestCli::advancedRefusals()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    // The ini names an sqlite file that does not exist, so any attempt to connect would print the
    // connection error checked below.
    const QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("Account.Ini"));
    QFile f(ini);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[Pellacor]\nEngine=sqlite\nDataBase=missing.db\n");
    f.close();
    const Run r = cli(QStringList{"--ini", ini, "query-customers", "--scope", "Y", "--user", "Admin"} + args);
    // Code 2, the expected message and no connection error together show the arguments were
    // checked before connecting.
    QCOMPARE(r.code, 2);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QVERIFY(!r.err.contains(QStringLiteral("数据库连接不上")));
    QVERIFY(r.out.isEmpty());
}

void TestCli::history_data() { addEngines(); }

// --save-query keeps each query in the history once; history lists and deletes rows, for users
// who may view the logs.
void TestCli::history()
{
    QFETCH(Engine, engine);
    SKIP_WITHOUT_ENGINE(engine);
    TestDatabase db(engine);
    insertNumbered(db.connection(), 120);
    // clerk may query and save queries but has Action_Log 0, so it cannot view the history.
    db.connection().execute(QStringLiteral("insert into Pub_User (UserCode, UserName, Query, Action_Log) values ('clerk', '职员', 1, 0)"));
    const QString ini = db.writeIni();
    const QStringList login{QStringLiteral("--ini"), ini, QStringLiteral("--user"), QStringLiteral("Admin")};

    Run r = cli(login + QStringList{"query-customers", "--scope", "Y", "--company", "公司1", "--save-query"});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(r.out.last(), QStringLiteral("成功保存上一次的查询条件"));
    r = cli(login + QStringList{"query-customers", "--scope", "Y", "--advanced", "--linkman", "人2", "--save-query"});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    r = cli({"--ini", ini, "--user", "clerk", "query-customers", "--scope", "Y", "--linkman", "x", "--save-query"});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // This run has no --save-query, so the history holds three rows, not four.
    r = cli(login + QStringList{"query-customers", "--scope", "Y"});   // not saved

    r = cli(login + QStringList{"history"});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(r.out.size(), 3);
    QList<QStringList> rows;
    for (const QString& line : r.out)
        rows << line.split(QLatin1Char('\t'));
    // The columns by index are 0 id, 1 user, 2 action, 3 time, 4 row count, then the description.
    // mid(4) takes the count and everything after it.
    QCOMPARE(rows[0].mid(1, 1) + rows[0].mid(2, 1) + rows[0].mid(4), (QStringList{"Admin", "查询", "32", "查询内部资料全部条件：公司名称包含：公司1 "}));
    QCOMPARE(rows[1].mid(1, 1) + rows[1].mid(4), (QStringList{"Admin", "11", "查询内部资料全部条件：主要联系人包含->人2;  "}));
    QCOMPARE(rows[2].mid(1, 1) + rows[2].mid(4), (QStringList{"clerk", "0", "查询内部资料全部条件：主要联系人包含->x  "}));
    // The time column is accepted either as a date-time or as a bare date.
    QVERIFY(QDateTime::fromString(rows[0][3], QStringLiteral("yyyy-MM-dd hh:mm:ss")).isValid()
            || QDate::fromString(rows[0][3], QStringLiteral("yyyy-MM-dd")).isValid());

    // Rows are deleted by the id in column 0. Afterwards the clerk row becomes the second line.
    r = cli(login + QStringList{"history", "--delete", rows[1][0]});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    r = cli(login + QStringList{"history"});
    QCOMPARE(r.out.size(), 2);
    QVERIFY(r.out[1].startsWith(rows[2][0] + QLatin1Char('\t')));
    // Deleting the same id again finds no row with that number and gives code 2.
    r = cli(login + QStringList{"history", "--delete", rows[1][0]});
    QCOMPARE(r.code, 2);
    QVERIFY(r.err.contains(QStringLiteral("没有编号为")));
    // An id that is not a plain number is refused with code 2.
    r = cli(login + QStringList{"history", "--delete", "1;drop table Action_log"});
    QCOMPARE(r.code, 2);

    // clerk lacks the log-viewing right, so the run gives code 3 and no output.
    r = cli({"--ini", ini, "--user", "clerk", "history"});
    QCOMPARE(r.code, 3);
    QVERIFY(r.err.contains(QStringLiteral("没有查看操作日志的权限")));
    QVERIFY(r.out.isEmpty());
}

// The GUI-less main is enough, since these tests only start processes.
QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
