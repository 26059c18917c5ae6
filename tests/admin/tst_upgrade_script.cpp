/*
 * Tests UpgradeScript, which splits an upgrade text into statements, runs them one at a time on a
 * connection, and reports how many ran and why it stopped. The text-only checks (batch
 * normalisation and the success message) run without a database. run() is tested on SQLite and
 * PostgreSQL against a fresh TestDatabase with an extra clerk row; the Admin and clerk rows are
 * then read back to see what stayed committed. File decoding is tested on files that python3
 * writes in GBK, UTF-8 and UTF-8 with a byte-order mark. A time-limit case shows that a runaway
 * statement is cut off.
 */
#include "admin/upgrade_script.h"
#include "platform/db_error.h"
#include "tests/support/test_database.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Chinese text appears both in the statement and in a trailing comment, so a wrong decoding
// changes the stored DutyName or breaks the comparison with readFile.
const QString kChinese = QStringLiteral("update Pub_User set DutyName='系统管理员（升级）' where UserCode='Admin';\n-- 注释：结束\n");

// Writes text to path in the encoding through python3, so the bytes come from another program.
void writeWithPython(const QString& path, const QString& text, const QString& encoding)
{
    // python3 decodes its stdin as UTF-8 and re-encodes it in argv[2]; with utf-8-sig it also
    // writes a byte-order mark first.
    QProcess p;
    p.start(QStringLiteral("python3"),
            {QStringLiteral("-c"), QStringLiteral("import sys; open(sys.argv[1], 'wb').write(sys.stdin.buffer.read().decode('utf-8').encode(sys.argv[2]))"),
             path, encoding});
    // QVERIFY and QCOMPARE inside this helper only return from the helper, so the caller has to
    // check QTest::currentTestFailed() itself.
    QVERIFY(p.waitForStarted());
    p.write(text.toUtf8());
    // Closing the write channel gives python the end of its input; without it read() keeps waiting
    // and waitForFinished times out.
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished());
    QCOMPARE(p.exitCode(), 0);
}

QString duty(Connection& c)
{
    Cursor q = c.query(QStringLiteral("select DutyName from Pub_User where UserCode='Admin'"));
    // Gives a null QString when no Admin row exists, which differs from every DutyName the tests
    // expect.
    return q.next() ? q.value(0).toString() : QString();
}

} // namespace

class TestUpgradeScript : public QObject {
    Q_OBJECT
private slots:
    void batchKeepsLineEnds_data();
    void batchKeepsLineEnds();
    void runs_data();
    void runs();
    void filesInEitherEncoding_data();
    void filesInEitherEncoding();
    void timeLimit_data() { addEngines(); }
    void timeLimit();
};

void TestUpgradeScript::batchKeepsLineEnds_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("batch");
    // The batch always ends with one newline, even when the script does not.
    QTest::newRow("lf") << "a\nb" << "a\nb\n";
    // Both CRLF and a lone CR become LF.
    QTest::newRow("crlf and cr") << "a\r\nb\rc\r\n" << "a\nb\nc\n";
    QTest::newRow("blank lines stay") << "a\n\nb\n" << "a\n\nb\n";
    QTest::newRow("one line") << "select 1" << "select 1\n";
}

void TestUpgradeScript::batchKeepsLineEnds()
{
    QFETCH(QString, script);
    QFETCH(QString, batch);
    QCOMPARE(UpgradeScript::batch(script), batch);
    // Checked here because successText is a fixed text and needs no database.
    QCOMPARE(UpgradeScript::successText(), QStringLiteral("成功执行升级语句，不需要再执行此文件的内容\n请关闭本窗口"));
}

void TestUpgradeScript::runs_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("done");
    QTest::addColumn<QString>("duty");       // Admin's DutyName afterwards
    QTest::addColumn<QString>("clerkName");  // clerk's UserName afterwards
    for (Engine e : {Engine::SQLite, Engine::PostgreSQL}) {
        const QString en = e == Engine::SQLite ? QStringLiteral("sqlite ") : QStringLiteral("postgresql ");
        // done counts the statements that ran; after a failure it stays at the count reached
        // before that statement.
        QTest::newRow(qPrintable(en + "two update lines"))
            << e << "update Pub_User set DutyName='甲' where UserCode='Admin';\nupdate Pub_User set UserName='乙' where UserCode='clerk';\n"
            << true << 2 << "甲" << "乙";
        // The trailing "-- 完" holds no statement, so done is 2; the comment after the first
        // semicolon does not swallow the next line.
        QTest::newRow(qPrintable(en + "comment ends at its line"))
            << e << "update Pub_User set DutyName='甲' where UserCode='Admin'; -- 第一行\r\nupdate Pub_User set UserName='乙' where UserCode='clerk';\r\n-- 完"
            << true << 2 << "甲" << "乙";
        // The "--" inside quotes stays as data, and a last statement with no semicolon still runs;
        // clerk keeps 职员 from the insert in runs().
        QTest::newRow(qPrintable(en + "statement over several lines"))
            << e << "update Pub_User\n   set DutyName = '多行 -- 不是注释'\n where UserCode = 'Admin'" << true << 1 << "多行 -- 不是注释" << "职员";
        // Execution stops at the failing statement. The first update stays because nothing rolls
        // back the whole script, and the third statement never runs, so done is 1.
        QTest::newRow(qPrintable(en + "second statement fails"))
            << e << "update Pub_User set DutyName='甲' where UserCode='Admin';\nupdate NoSuchTable set x=1;\nupdate Pub_User set UserName='乙' where UserCode='clerk';"
            << false << 1 << "甲" << "职员";
        // Comments alone give zero statements and still count as ok, so both rows keep their
        // starting values.
        QTest::newRow(qPrintable(en + "comments only")) << e << "-- 空\n/* 也空 */\n" << true << 0 << "系统管理员" << "职员";
        // A script's own transaction: committed it stays; failing inside it or left open it is rolled
        // back, with what ran before its begin kept, and the connection is not left inside it.
        QTest::newRow(qPrintable(en + "own transaction committed"))
            << e << "begin;\nupdate Pub_User set DutyName='甲' where UserCode='Admin';\ncommit;" << true << 3 << "甲" << "职员";
        // Three statements run before the failure. The clerk update before begin is kept, while
        // Admin's update inside the transaction is undone.
        QTest::newRow(qPrintable(en + "failure inside own transaction"))
            << e << "update Pub_User set UserName='乙' where UserCode='clerk';\nbegin;\nupdate Pub_User set DutyName='甲' where UserCode='Admin';\nupdate NoSuchTable set x=1;"
            << false << 3 << "系统管理员" << "乙";
        // A begin with no commit counts as a failure: done is 2 and Admin's update is undone.
        QTest::newRow(qPrintable(en + "own transaction left open"))
            << e << "begin;\nupdate Pub_User set DutyName='甲' where UserCode='Admin';" << false << 2 << "系统管理员" << "职员";
    }
}

void TestUpgradeScript::runs()
{
    QFETCH(Engine, engine);
    QFETCH(QString, script);
    QFETCH(bool, ok);
    QFETCH(int, done);
    QFETCH(QString, duty);
    QFETCH(QString, clerkName);
    SKIP_WITHOUT_ENGINE(engine);
    TestDatabase db(engine);
    Connection& c = db.connection();
    // Adds the second row that the clerkName column and the final count of 2 depend on.
    c.execute(QStringLiteral("insert into Pub_User (UserCode, UserName) values ('clerk', '职员')"));
    const UpgradeScript::Result r = UpgradeScript::run(c, script);
    // QVERIFY2 prints the error text when ok differs from the expected value.
    QVERIFY2(r.ok == ok, qPrintable(r.error));
    QCOMPARE(r.statementsDone, done);
    // error is empty exactly when the run succeeded.
    QCOMPARE(r.error.isEmpty(), ok);
    // The rollback note is expected in two cases. If the script opens with begin, it is expected
    // exactly when the run failed; otherwise it is expected exactly when a later line starts with
    // begin. Tracing the rows: "failure inside own transaction" contains "\nbegin;", so the note
    // is expected. "own transaction committed" starts with begin and succeeds, so there is no
    // note. The plain failures have no begin at all, so there is no note either.
    QCOMPARE(r.error.contains(QStringLiteral("已回滚")), script.startsWith(QLatin1String("begin;")) ? !ok : script.contains(QLatin1String("\nbegin;")));
    QCOMPARE(::duty(c), duty);
    Cursor q = c.query(QStringLiteral("select UserName from Pub_User where UserCode='clerk'"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), clerkName);
    // The connection works on without a limit afterwards.
    QCOMPARE(c.countRows(QStringLiteral("select * from Pub_User")), 2);
}

void TestUpgradeScript::filesInEitherEncoding_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::newRow("gbk") << "gbk";
    QTest::newRow("utf-8") << "utf-8";
    QTest::newRow("utf-8 with byte-order mark") << "utf-8-sig";
}

void TestUpgradeScript::filesInEitherEncoding()
{
    QFETCH(QString, encoding);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("upgrade.sql"));
    writeWithPython(path, kChinese, encoding);
    // A failed QVERIFY in writeWithPython only left the helper, so the test stops here rather than
    // reading a file that may be missing.
    if (QTest::currentTestFailed())
        return;
    // Every encoding has to decode back to the same QString, with any byte-order mark removed.
    QCOMPARE(UpgradeScript::readFile(path), kChinese);
    TestDatabase db(Engine::SQLite);
    // The file is read again for run, so the decoded text itself, not kChinese, reaches the
    // database.
    QVERIFY(UpgradeScript::run(db.connection(), UpgradeScript::readFile(path)).ok);
    QCOMPARE(duty(db.connection()), QStringLiteral("系统管理员（升级）"));
    // A missing file raises DbError instead of giving empty text.
    QVERIFY_THROWS_EXCEPTION(DbError, UpgradeScript::readFile(dir.filePath(QStringLiteral("missing.sql"))));
}

void TestUpgradeScript::timeLimit()
{
    QFETCH(Engine, engine);
    SKIP_WITHOUT_ENGINE(engine);
    TestDatabase db(engine);
    Connection& c = db.connection();
    // A statement that never ends by itself on the embedded engine; a long sleep on the server.
    const QString endless = engine == Engine::SQLite
        ? QStringLiteral("with recursive n(x) as (select 1 union all select x + 1 from n) select count(*) from n;")
        : QStringLiteral("select pg_sleep(600);");
    // The last argument, 1, is the limit passed to run. The three statements let the result show
    // where execution stopped.
    const UpgradeScript::Result r =
        UpgradeScript::run(c, QStringLiteral("update Pub_User set DutyName='先' where UserCode='Admin';\n") + endless
                                  + QStringLiteral("\nupdate Pub_User set DutyName='后' where UserCode='Admin';"),
                           1);
    QVERIFY(!r.ok);
    // Only the first update is counted; neither the statement that was cut off nor the one after
    // it is done.
    QCOMPARE(r.statementsDone, 1);
    QVERIFY(!r.error.isEmpty());
    // The update before the cut-off stays committed, and '后' never ran.
    QCOMPARE(duty(c), QStringLiteral("先"));
    // The limit is lifted afterwards: a statement of two seconds runs to its end.
    const QString twoSeconds = engine == Engine::SQLite
        ? QStringLiteral("with recursive n(x) as (select 1 union all select x + 1 from n where x < 3000000) select count(*) from n")
        : QStringLiteral("select pg_sleep(2)");
    c.execute(twoSeconds);
}

// No widgets are used, so no GUI application object is needed.
QTEST_GUILESS_MAIN(TestUpgradeScript)
#include "tst_upgrade_script.moc"
