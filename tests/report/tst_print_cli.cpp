/*
 * Runs the orvane-cli executable, whose path comes from the ORVANE_CLI macro, as a child process
 * against a TestDatabase written out as an ini file. Each test then checks the exit code, stdout,
 * stderr and the PDF with pdfinfo and pdftotext through runTool. printsPageOfQuery runs once per
 * engine row from addEngines and checks query paging, page ranges and envelope layout. refusals
 * uses SQLite only and checks the exit codes that are expected: 3 for refused permission or scope,
 * 2 for usage errors and 1 for an unwritable output file. For the permission and usage refusals it
 * also checks that no PDF was left behind.
 */
#include "tests/report/report_fixture.h"
#include "tests/support/test_database.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// code stays -1 when the run timed out, is -2 after a crash, and otherwise holds the CLI's own
// exit code.
struct Run {
    int code = -1;
    QString out;
    QString err;
};

// orvane-cli as a script on a machine without a display runs it.
Run cli(const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With both display variables removed and xcb forced, the child has no display to connect to,
    // so a run can only succeed if it never needs one.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ORVANE_CLI), args);
    Run r;
    // On timeout the child is killed and reaped before the failure is recorded, and r comes back
    // with code -1.
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        QTest::qFail("orvane-cli did not finish within two minutes", __FILE__, __LINE__);
        return r;
    }
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

int pdfPages(const QString& path)
{
    // pdfinfo prints a "Pages:" line. With no match, including the empty string from a failed
    // runTool, the result is -1, which fails any page-count comparison.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(runTool(QStringLiteral("pdfinfo"), {path}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}
} // namespace

class TestPrintCli : public QObject {
    Q_OBJECT
private slots:
    void printsPageOfQuery_data() { addEngines(); }
    void printsPageOfQuery();
    void refusals();
};

void TestPrintCli::printsPageOfQuery()
{
    QFETCH(Engine, engine);
    SKIP_WITHOUT_ENGINE(engine);
    TestDatabase db(engine);
    QList<PrintedCustomer> customers;
    // The count is zero-padded to three digits, so i = 7 gives code I26121314007. Every company
    // name contains the value passed to --company, so all 130 rows match the filter.
    for (int i = 1; i <= 130; ++i)
        customers << PrintedCustomer{QStringLiteral("I26121314%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("长城%1号公司").arg(i),
                                     QStringLiteral("联系人%1").arg(i), QStringLiteral("100000"), QStringLiteral("北京市")};
    insertPrinted(db.connection(), customers);
    const QString ini = db.writeIni();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("detail.pdf"));
    // These arguments are shared by all three runs; each run appends its own template, paging
    // options and output file.
    const QStringList base{QStringLiteral("--ini"), ini, QStringLiteral("print-customers"), QStringLiteral("--scope"),
                           QStringLiteral("Y"), QStringLiteral("--user"), QStringLiteral("Admin"), QStringLiteral("--company"),
                           QStringLiteral("长城")};

    // Page 2 of the query holds customers 101 to 130, one sheet each; a bare name finds the shipped template.
    Run r = cli(base + QStringList{QStringLiteral("--template"), QStringLiteral("customerdetail.fr3"), QStringLiteral("--page"),
                                   QStringLiteral("2"), pdf});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // With 130 matching customers, page 2 holds 30 of them, and the detail template prints one
    // sheet per customer, giving the 30 pages checked here.
    QVERIFY2(r.out.contains(QStringLiteral("30位客户，共 30 页，已打印 30 页")), qPrintable(r.out));
    QCOMPARE(pdfPages(pdf), 30);
    // -l 1 limits extraction to the PDF's first page, which must show customer 101, the first
    // customer on query page 2.
    const QString first = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-l"), QStringLiteral("1"), pdf, QStringLiteral("-")});
    QVERIFY2(first.contains(QStringLiteral("长城101号公司")), qPrintable(first));

    // The preset range of the print commands.
    r = cli(base + QStringList{QStringLiteral("--template"), QStringLiteral("customerdetail.fr3"), QStringLiteral("--range"),
                               QStringLiteral("1-15"), pdf});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // The same output file is rewritten, and only sheets 1 to 15 are kept.
    QCOMPARE(pdfPages(pdf), 15);

    // Envelopes: 14 labels a page, so the 100 customers of page 1 take 8 pages.
    const QString envelopes = dir.filePath(QStringLiteral("post.pdf"));
    // An absolute template path built at runtime from ORVANE_SOURCE_DIR is used here instead of a
    // bare name.
    r = cli(base + QStringList{QStringLiteral("--template"), qEnvironmentVariable("ORVANE_SOURCE_DIR") + QStringLiteral("/report/templates/post.fr3"),
                               envelopes});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(pdfPages(envelopes), 8);
    const QString text = runTool(QStringLiteral("pdftotext"), {envelopes, QStringLiteral("-")});
    // Customer 100 is the last one on query page 1 and must appear; customer 101 belongs to page 2
    // and must not.
    QVERIFY(text.contains(QStringLiteral("联系人100 先生/女士 收")));
    QVERIFY(!text.contains(QStringLiteral("长城101号公司")));
}

void TestPrintCli::refusals()
{
    TestDatabase db(Engine::SQLite);
    insertPrinted(db.connection(), threeCustomers());
    // viewer may query but not print, while printer may do both; the two users separate permission
    // refusals from the other checks.
    db.connection().execute(QStringLiteral("insert into Pub_User (UserCode, UserName, Query, Print) values ('viewer', '查询员', 1, 0)"));
    db.connection().execute(QStringLiteral("insert into Pub_User (UserCode, UserName, Query, Print) values ('printer', '打印员', 1, 1)"));
    const QString ini = db.writeIni();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    // Every call puts --ini, the command and --user first, followed by the per-case arguments.
    auto args = [&](const QString& user, const QStringList& more) {
        return QStringList{QStringLiteral("--ini"), ini, QStringLiteral("print-customers"), QStringLiteral("--user"), user}
               + more;
    };
    const QStringList envelope{QStringLiteral("--template"), QStringLiteral("post.fr3"), QStringLiteral("--scope"), QStringLiteral("Y")};

    Run r = cli(args(QStringLiteral("viewer"), envelope + QStringList{pdf}));
    QCOMPARE(r.code, 3);
    QVERIFY2(r.err.contains(QStringLiteral("没有打印权限")), qPrintable(r.err));
    QVERIFY(!QFileInfo::exists(pdf));

    // Even a user with print permission is refused scope N with exit code 3.
    r = cli(args(QStringLiteral("printer"), {QStringLiteral("--template"), QStringLiteral("post.fr3"), QStringLiteral("--scope"),
                                              QStringLiteral("N"), pdf}));
    QCOMPARE(r.code, 3);
    QVERIFY(r.err.contains(QStringLiteral("托管")));

    // Each case must exit with code 2 and mention its reason in stderr. The cases are: no output
    // file, an extra positional argument, a missing template file, a reversed range, a range past
    // the single envelope page of three customers, and query page 2 when only one page exists.
    const struct {
        QStringList more;
        QString reason;
    } usage[] = {
        {envelope, QStringLiteral("缺少参数")},
        {envelope + QStringList{pdf, QStringLiteral("extra.pdf")}, QStringLiteral("多余的参数")},
        {{QStringLiteral("--template"), dir.filePath(QStringLiteral("none.fr3")), QStringLiteral("--scope"), QStringLiteral("Y"), pdf},
         QStringLiteral("不存在")},
        {envelope + QStringList{QStringLiteral("--range"), QStringLiteral("5-1"), pdf}, QStringLiteral("--range")},
        {envelope + QStringList{QStringLiteral("--range"), QStringLiteral("2-3"), pdf}, QStringLiteral("没有可打印的页")},
        {envelope + QStringList{QStringLiteral("--page"), QStringLiteral("2"), pdf}, QStringLiteral("共 1 页")},
    };
    for (const auto& c : usage) {
        r = cli(args(QStringLiteral("printer"), c.more));
        QVERIFY2(r.code == 2 && r.err.contains(c.reason), qPrintable(c.more.join(QLatin1Char(' ')) + QStringLiteral(": ") + r.err));
        QVERIFY(!QFileInfo::exists(pdf));
    }

    // The three customers fit on one envelope page, so this run succeeds with a one-page PDF.
    r = cli(args(QStringLiteral("printer"), envelope + QStringList{pdf}));
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(pdfPages(pdf), 1);
    // A PDF that cannot be written is an error, not a success.
    r = cli(args(QStringLiteral("printer"), envelope + QStringList{dir.filePath(QStringLiteral("no/such/folder/out.pdf"))}));
    // A path whose folders do not exist must make the CLI exit with code 1 and report in stderr
    // that it cannot write the file.
    QCOMPARE(r.code, 1);
    QVERIFY(r.err.contains(QStringLiteral("无法写入")));
}

QTEST_GUILESS_MAIN(TestPrintCli)
#include "tst_print_cli.moc"
