#include "core/data_module.h"
#include "customer/customer_window.h"
#include "platform/data_set.h"
#include "report/ui/customer_print_commands.h"
#include "report/ui/report_designer.h"
#include "tests/report/report_fixture.h"
#include "tests/support/installed.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_database.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <functional>

namespace {

QString shipped(const QString& name)
{
    return qEnvironmentVariable("ORVANE_SOURCE_DIR") + QStringLiteral("/report/templates/") + name;
}

// What a modal window showed, read while it was up.
struct Seen {
    QString kind;   // "preview", "designer" or "" when nothing modal came up
    int pages = 0;
    QPrinter::PrintRange range = QPrinter::AllPages;
    QString pageRanges;
    QString printRange;
    QString fileName;
    bool blank = false;
};

// Runs a command that opens a modal window; inspect sees the window (and may act in it), then the
// window is closed as the user would.
Seen runModal(const std::function<void()>& command, const std::function<void(QWidget*)>& inspect = {})
{
    Seen seen;
    auto* poll = new QTimer;
    poll->setInterval(20);
    QElapsedTimer waited;
    waited.start();
    QObject::connect(poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* preview = qobject_cast<QPrintPreviewDialog*>(modal)) {
            poll->stop();
            seen.kind = QStringLiteral("preview");
            seen.pages = preview->findChild<QPrintPreviewWidget*>()->pageCount();
            seen.range = preview->printer()->printRange();
            for (const QPageRanges::Range& r : preview->printer()->pageRanges().toRangeList())
                seen.pageRanges += QStringLiteral("%1-%2").arg(r.from).arg(r.to);
            if (inspect)
                inspect(preview);
            preview->reject();
        } else if (auto* designer = qobject_cast<ReportDesigner*>(modal)) {
            poll->stop();
            seen.kind = QStringLiteral("designer");
            seen.printRange = designer->model().report().printRange;
            seen.fileName = designer->model().fileName();
            seen.blank = designer->model().report().isBlank();
            if (inspect)
                inspect(designer);
            designer->reject();
        } else if (waited.elapsed() > 20000) {
            poll->stop();
        }
    });
    poll->start();
    command();
    delete poll;
    return seen;
}

// Prints from an open preview to a PDF as its print button does after the print dialog.
void printToPdf(QWidget* previewDialog, const QString& path)
{
    auto* preview = static_cast<QPrintPreviewDialog*>(previewDialog);
    preview->printer()->setOutputFormat(QPrinter::PdfFormat);
    preview->printer()->setOutputFileName(path);
    preview->findChild<QPrintPreviewWidget*>()->print();
}

int pdfPages(const QString& path)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(runTool(QStringLiteral("pdfinfo"), {path}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// A customer window over a fresh database, its print menu connected as the main window connects it,
// reading the templates from a folder of the test's own.
struct Fixture {
    explicit Fixture(Engine engine) : db(engine), dm(db.folder() + QStringLiteral("/Account.Ini"))
    {
        conn = &db.connection();
        dm.adoptConnection(db.release());
        dm.CurrentUserCode = QStringLiteral("Admin");
        window = std::make_unique<CustomerWindow>();
        printing = new CustomerPrintCommands(window->customerPage(), window.get());
        printing->setTemplateFolder(templates.path());
        QObject::connect(window.get(), &CustomerWindow::printRequested, printing, &CustomerPrintCommands::run);
        window->resize(1000, 700);
        window->show();
        QCoreApplication::processEvents();
    }
    void installTemplates()
    {
        for (const QString& name : {QStringLiteral("post.fr3"), QStringLiteral("customerdetail.fr3")})
            QVERIFY(QFile::copy(shipped(name), templates.filePath(name)));
    }
    void query(const QString& company = {})
    {
        window->findChild<QLineEdit*>(QStringLiteral("edQryCName"))->setText(company);
        window->findChild<QPushButton*>(QStringLiteral("SB_Qry"))->click();
    }
    // Chooses an item of the print menu by its caption.
    std::function<void()> menu(const QString& caption)
    {
        return [this, caption] {
            for (QAction* a : window->findChild<QToolButton*>(QStringLiteral("TB_Print"))->menu()->actions())
                if (a->text() == caption) {
                    a->trigger();
                    return;
                }
            QFAIL(qPrintable(QStringLiteral("no print item %1").arg(caption)));
        };
    }

    TestDatabase db;
    DataModule dm;
    Installed<DataModule> installed{setDataModule, &dm};
    Connection* conn = nullptr;
    ScriptedDialogs dialogs;
    QTemporaryDir templates;
    QTemporaryDir out;
    std::unique_ptr<CustomerWindow> window;
    CustomerPrintCommands* printing = nullptr;
};

QList<PrintedCustomer> numbered(int n, const QString& stem)
{
    QList<PrintedCustomer> rows;
    for (int i = 1; i <= n; ++i)
        rows << PrintedCustomer{QStringLiteral("I26121314%1").arg(i, 3, 10, QLatin1Char('0')), stem + QString::number(i) + QStringLiteral("号公司"),
                                QStringLiteral("联系人%1").arg(i), QStringLiteral("100000"), QStringLiteral("北京市海淀区")};
    return rows;
}

} // namespace

class TestPrintWindows : public QObject {
    Q_OBJECT
private slots:
    void envelopesPrintThePageOnShow_data() { addEngines(); }
    void envelopesPrintThePageOnShow();
    void detailsPrintTheFirstFifteenPages_data() { addEngines(); }
    void detailsPrintTheFirstFifteenPages();
    void designersOpenWithTheirRanges();
    void savedTemplateIsUsedAtOnce();
    void missingTemplates();
    void brokenTemplateIsReported();
};

void TestPrintWindows::envelopesPrintThePageOnShow()
{
    QFETCH(Engine, engine);
    SKIP_WITHOUT_ENGINE(engine);
    Fixture f(engine);
    f.installTemplates();
    insertPrinted(*f.conn, numbered(30, QStringLiteral("甲")));
    f.query();

    const QString pdf = f.out.filePath(QStringLiteral("all.pdf"));
    Seen seen = runModal(f.menu(QStringLiteral("打印信封")), [&](QWidget* w) { printToPdf(w, pdf); });
    QCOMPARE(seen.kind, QStringLiteral("preview"));
    // Fourteen labels a page (two columns of seven): 30 customers on three pages, all in the preview.
    QCOMPARE(seen.pages, 3);
    QCOMPARE(seen.range, QPrinter::PageRange);
    QCOMPARE(seen.pageRanges, QStringLiteral("1-15"));
    QCOMPARE(f.printing->frxPostReport().printRange, QStringLiteral("1-15"));
    QCOMPARE(pdfPages(pdf), 3);
    const QString text = runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    for (int i = 1; i <= 30; ++i)
        QVERIFY2(text.contains(QStringLiteral("甲%1号公司").arg(i)), qPrintable(QString::number(i)));
    QVERIFY(text.contains(QStringLiteral("联系人7 先生/女士 收")));
    QVERIFY(!text.contains(QStringLiteral("aaa")));

    // A new query: the next command prints the new page on show, and nothing of the old one.
    f.query(QStringLiteral("甲2"));
    const QString again = f.out.filePath(QStringLiteral("again.pdf"));
    seen = runModal(f.menu(QStringLiteral("打印信封")), [&](QWidget* w) { printToPdf(w, again); });
    QCOMPARE(seen.pages, 1);
    const QString fewer = runTool(QStringLiteral("pdftotext"), {again, QStringLiteral("-")});
    QVERIFY(fewer.contains(QStringLiteral("甲2号公司")) && fewer.contains(QStringLiteral("甲29号公司")));
    QVERIFY(!fewer.contains(QStringLiteral("甲3号公司")));
    QVERIFY2(f.dialogs.shown.isEmpty(), qPrintable(f.dialogs.texts().join(QLatin1Char('|'))));
}

void TestPrintWindows::detailsPrintTheFirstFifteenPages()
{
    QFETCH(Engine, engine);
    SKIP_WITHOUT_ENGINE(engine);
    Fixture f(engine);
    f.installTemplates();
    insertPrinted(*f.conn, numbered(120, QStringLiteral("第")));
    f.query();
    QCOMPARE(f.window->customerPage()->recordCount(), 100);

    const QString pdf = f.out.filePath(QStringLiteral("detail.pdf"));
    const Seen seen = runModal(f.menu(QStringLiteral("打印客户详细信息")), [&](QWidget* w) { printToPdf(w, pdf); });
    QCOMPARE(seen.kind, QStringLiteral("preview"));
    QCOMPARE(seen.pages, 100);   // the preview shows every sheet of the page on show
    QCOMPARE(seen.pageRanges, QStringLiteral("1-15"));
    QCOMPARE(pdfPages(pdf), 15);  // printing keeps to the preset range
    // The fifteen sheets are those of the first fifteen rows on show, one customer each.
    DataSet* rows = f.window->customerPage();
    const QString text = runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    for (int row = 0; row < 100; ++row) {
        const QString company = rows->value(row, rows->fieldIndex(QStringLiteral("Company_Name"))).toString();
        QVERIFY2(text.contains(company) == (row < 15), qPrintable(company));
    }
}

void TestPrintWindows::designersOpenWithTheirRanges()
{
    Fixture f(Engine::SQLite);
    f.installTemplates();
    // An envelope template with a range of its own.
    ReportTemplate post = ReportTemplate::loadFromFile(f.templates.filePath(QStringLiteral("post.fr3")));
    post.printRange = QStringLiteral("2-3");
    post.saveToFile(post.fileName());
    insertPrinted(*f.conn, threeCustomers());
    f.query();

    QCOMPARE(runModal(f.menu(QStringLiteral("打印信封"))).pageRanges, QStringLiteral("1-15"));
    Seen seen = runModal(f.menu(QStringLiteral("信封页面调整")));
    QCOMPARE(seen.kind, QStringLiteral("designer"));
    QCOMPARE(seen.printRange, QStringLiteral("2-3"));   // not the 1-15 of the print command before
    QCOMPARE(seen.fileName, f.templates.filePath(QStringLiteral("post.fr3")));
    QVERIFY(!seen.blank);

    seen = runModal(f.menu(QStringLiteral("客户详细信息页面调整")));
    QCOMPARE(seen.kind, QStringLiteral("designer"));
    QCOMPARE(seen.printRange, QStringLiteral("1-15"));
    QCOMPARE(seen.fileName, f.templates.filePath(QStringLiteral("customerdetail.fr3")));
    // Closing without a change asks nothing and leaves the file as it was.
    QVERIFY2(f.dialogs.shown.isEmpty(), qPrintable(f.dialogs.texts().join(QLatin1Char('|'))));
    QCOMPARE(ReportTemplate::loadFromFile(f.templates.filePath(QStringLiteral("customerdetail.fr3"))).printRange, QString());
}

void TestPrintWindows::savedTemplateIsUsedAtOnce()
{
    Fixture f(Engine::SQLite);
    f.installTemplates();
    insertPrinted(*f.conn, threeCustomers());
    f.query();
    // In the designer: the linkman's text gets a greeting of its own, saved with the save button.
    runModal(f.menu(QStringLiteral("信封页面调整")), [](QWidget* w) {
        auto* designer = static_cast<ReportDesigner*>(w);
        DesignerModel& m = designer->model();
        for (int i = 0; i < m.report().objects.size(); ++i)
            if (m.report().objects[i].text.contains(QStringLiteral("Main_LinkMan"))) {
                ReportObject o = m.report().objects[i];
                o.text = QStringLiteral("[frxDBDataset1.\"Main_LinkMan\"] 经理 亲启");
                m.setObject(i, o);
            }
        designer->findChild<QAction*>(QStringLiteral("actSave"))->trigger();
    });
    const QString pdf = f.out.filePath(QStringLiteral("post.pdf"));
    runModal(f.menu(QStringLiteral("打印信封")), [&](QWidget* w) { printToPdf(w, pdf); });
    const QString text = runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    QVERIFY2(text.contains(QStringLiteral("张三 经理 亲启")), qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("先生/女士")));
    QVERIFY2(f.dialogs.shown.isEmpty(), qPrintable(f.dialogs.texts().join(QLatin1Char('|'))));
}

void TestPrintWindows::missingTemplates()
{
    Fixture f(Engine::SQLite);   // no templates in the folder
    insertPrinted(*f.conn, threeCustomers());
    f.query();
    // Printing shows the empty report's one blank page, with no message of the window's own.
    Seen seen = runModal(f.menu(QStringLiteral("打印信封")));
    QCOMPARE(seen.kind, QStringLiteral("preview"));
    QCOMPARE(seen.pages, 1);
    QVERIFY(f.printing->frxPostReport().isBlank());
    QVERIFY2(f.dialogs.shown.isEmpty(), qPrintable(f.dialogs.texts().join(QLatin1Char('|'))));

    // The designer opens on an empty report with no file name; saving asks for one.
    const QString chosen = f.out.filePath(QStringLiteral("mine"));
    f.dialogs.answerYes();
    f.dialogs.answerFile(chosen);
    seen = runModal(f.menu(QStringLiteral("信封页面调整")), [](QWidget* w) {
        static_cast<ReportDesigner*>(w)->model().addObject(ReportObject::Kind::Text, QPointF(5, 5));
    });
    QCOMPARE(seen.kind, QStringLiteral("designer"));
    QVERIFY(seen.blank);
    QVERIFY(seen.fileName.isEmpty());
    QCOMPARE(f.dialogs.count(QStringLiteral("yesno")), 1);
    QCOMPARE(f.dialogs.count(QStringLiteral("save")), 1);
    const ReportTemplate saved = ReportTemplate::loadFromFile(chosen + QStringLiteral(".fr3"));
    QCOMPARE(saved.objects.size(), 1);
    // Only where the user said: the missing template stays missing.
    QVERIFY(!QFileInfo::exists(f.templates.filePath(QStringLiteral("post.fr3"))));
}

void TestPrintWindows::brokenTemplateIsReported()
{
    Fixture f(Engine::SQLite);
    insertPrinted(*f.conn, threeCustomers());
    f.query();
    // A field that the rows do not have: the error comes while preparing, and no preview opens.
    ReportTemplate t;
    ReportObject o;
    o.name = QStringLiteral("Memo7");
    o.rect = QRectF(0, 0, 30, 6);
    o.text = QStringLiteral("[frxDBDataset1.\"Fax_Number\"]");
    t.objects << o;
    t.saveToFile(f.templates.filePath(QStringLiteral("customerdetail.fr3")));
    QFile bad(f.templates.filePath(QStringLiteral("post.fr3")));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("<TfrxReport/>");
    bad.close();

    QCOMPARE(runModal(f.menu(QStringLiteral("打印客户详细信息"))).kind, QString());
    QCOMPARE(f.dialogs.count(QStringLiteral("error")), 1);
    QVERIFY2(f.dialogs.lastText().contains(QStringLiteral("Fax_Number")), qPrintable(f.dialogs.lastText()));
    // A file that is no template: neither the preview nor the designer opens on it.
    for (const char* item : {"打印信封", "信封页面调整"}) {
        f.dialogs.clear();
        QCOMPARE(runModal(f.menu(QString::fromUtf8(item))).kind, QString());
        QCOMPARE(f.dialogs.count(QStringLiteral("error")), 1);
        QVERIFY2(f.dialogs.lastText().contains(QStringLiteral("post.fr3")), qPrintable(f.dialogs.lastText()));
    }
}

QTEST_MAIN(TestPrintWindows)
#include "tst_print_windows.moc"
