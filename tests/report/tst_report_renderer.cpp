/*
 * Checks that ReportRenderer::prepare turns the shipped envelope and detail templates, together
 * with a customer DataSet, into prepared pages with the right field text and positions. It also
 * checks that print and paintPage produce output that outside tools can read back. Three tests
 * take an engine column from addEngines and run once per engine; the others use SQLite only. The
 * helpers find drawn items by object name or by where a caption sits, draw one prepared page into
 * an image, and decode barcodes with zbarimg. PDF results are read with pdfinfo, pdffonts and
 * pdftotext through runTool, so those tools must be installed.
 */
#include "core/data_module.h"
#include "platform/data_set.h"
#include "platform/db_error.h"
#include "report/code39_barcode.h"
#include "report/report_renderer.h"
#include "report/report_template.h"
#include "tests/report/report_fixture.h"
#include "tests/support/test_database.h"

#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Builds the path from the source-tree environment variable. If that variable is unset, the path
// starts at the filesystem root, and loadFromFile then treats it as a missing file and returns a
// blank template.
ReportTemplate shipped(const QString& name)
{
    return ReportTemplate::loadFromFile(qEnvironmentVariable("ORVANE_SOURCE_DIR") + QStringLiteral("/report/templates/") + name);
}

// The items of a page with this object name, in the order drawn.
QList<ReportObject> named(const PreparedPage& page, const QString& name)
{
    QList<ReportObject> found;
    // The scan keeps the order of page.items. For templates that draw one object per row, index i
    // therefore lines up with the i-th data row.
    for (const ReportObject& o : page.items)
        if (o.name == name)
            found << o;
    return found;
}

// The text drawn right of a caption on the same line.
QString besideCaption(const PreparedPage& page, const QString& caption)
{
    // If several items carry the caption text, the last one wins. The pointer stays valid because
    // page is const and is not changed during the search.
    const ReportObject* label = nullptr;
    for (const ReportObject& o : page.items)
        if (o.text == caption)
            label = &o;
    // Failures return marker text instead of asserting, so the calling QCOMPARE prints which
    // caption was missing or had nothing next to it.
    if (!label)
        return QStringLiteral("<no caption %1>").arg(caption);
    // A value must share the caption's top edge and start at its right edge, both within 0.01 mm.
    // A value placed with a gap or on another top line is not found. The first match in drawing
    // order is returned.
    for (const ReportObject& o : page.items)
        if (qAbs(o.rect.top() - label->rect.top()) < 0.01 && qAbs(o.rect.left() - label->rect.right()) < 0.01)
            return o.text;
    return QStringLiteral("<nothing beside %1>").arg(caption);
}

// Sizes the image from the paper size in millimetres. At 300 dpi, A4 gives qRound(210 / 25.4 *
// 300) = 2480 by qRound(297 / 25.4 * 300) = 3508 pixels.
QImage pageImage(const PreparedReport& report, int page, int dpi)
{
    QImage image(qRound(report.paperSize.width() / 25.4 * dpi), qRound(report.paperSize.height() / 25.4 * dpi),
                 QImage::Format_RGB32);
    // Sets the metric resolution from the same dpi used for the pixel size: 300 / 0.0254 is about
    // 11811 dots per metre. This keeps the device resolution the painter reports consistent with
    // the image size.
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    QPainter painter(&image);
    ReportRenderer::paintPage(painter, report.pages[page]);
    return image;
}

// Returns the decoded barcode texts, one per output line of zbarimg, sorted so the result does not
// depend on the order codes are found. A failed save returns one marker entry, which cannot equal
// a real code list.
QStringList decoded(const QImage& image, const QString& folder)
{
    const QString path = folder + QStringLiteral("/codes.png");
    if (!image.save(path))
        return {QStringLiteral("<not saved>")};
    // --raw prints only the decoded data, without the symbology prefix, and --quiet drops the
    // summary, so every remaining line is one code.
    QStringList codes = runTool(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), QStringLiteral("--raw"), path})
                            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    codes.sort();
    return codes;
}
} // namespace

// Each _data slot that calls addEngines supplies the engine column read by QFETCH(Engine, engine)
// in the matching test.
class TestReportRenderer : public QObject {
    Q_OBJECT
private slots:
    void envelopes_data() { addEngines(); }
    void envelopes();
    void detailSheets_data() { addEngines(); }
    void detailSheets();
    void rangeOfAHundredSheets_data() { addEngines(); }
    void rangeOfAHundredSheets();
    void wrongFieldsFailBeforeAnyPage_data();
    void wrongFieldsFailBeforeAnyPage();
    void emptyReportPrintsOneBlankPage();
    void barcodesDecode();
    void pdfHoldsRealChineseText();
};

void TestReportRenderer::envelopes()
{
    QFETCH(Engine, engine);
    SKIP_WITHOUT_ENGINE(engine);
    TestDatabase db(engine);
    const QList<PrintedCustomer> customers = threeCustomers();
    insertPrinted(db.connection(), customers);
    DataSet rows(db.connection());
    openCustomers(rows);
    // Moving the current row to 1 before preparing lets the check below show that prepare reads
    // every row and still leaves the cursor where it was.
    rows.setRecNo(1);

    const PreparedReport report = ReportRenderer::prepare(shipped(QStringLiteral("post.fr3")), rows);
    QCOMPARE(report.pages.size(), 1);
    QCOMPARE(report.paperSize, QSizeF(210, 297));
    QCOMPARE(rows.recNo(), 1);   // the grid's current row stays where it was
    const PreparedPage& page = report.pages[0];
    QCOMPARE(named(page, QStringLiteral("PageFrame")).size(), 1);
    // The frame fills the area inside the 10 mm margins: 210 - 2 × 10 = 190 wide and 297 - 2 × 10
    // = 277 high.
    QCOMPARE(named(page, QStringLiteral("PageFrame")).first().rect, QRectF(10, 10, 190, 277));

    const QList<ReportObject> postCodes = named(page, QStringLiteral("Memo1"));
    const QList<ReportObject> addresses = named(page, QStringLiteral("Memo2"));
    const QList<ReportObject> companies = named(page, QStringLiteral("Memo3"));
    const QList<ReportObject> linkMen = named(page, QStringLiteral("Memo4"));
    const QList<ReportObject> codes = named(page, QStringLiteral("BarCode1"));
    QCOMPARE(companies.size(), 3);
    // The expected company position is margin 10 plus 5 in x, and 10 + i × 39 + 19.5 in y. The
    // third label is therefore at y = 107.5, and all three stay in the left column.
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(postCodes[i].text, customers[i].postCode);
        QCOMPARE(addresses[i].text, customers[i].address);
        QCOMPARE(companies[i].text, customers[i].company);
        // The linkman text is the stored name followed by the greeting the template appends.
        QCOMPARE(linkMen[i].text, customers[i].linkMan + QStringLiteral(" 先生/女士 收"));
        QCOMPARE(codes[i].text, customers[i].code);
        // Labels fill the first column from the top, one band height apart.
        QCOMPARE(companies[i].rect.topLeft(), QPointF(10 + 5, 10 + i * 39 + 19.5));
    }
}

void TestReportRenderer::detailSheets()
{
    QFETCH(Engine, engine);
    SKIP_WITHOUT_ENGINE(engine);
    TestDatabase db(engine);
    const QList<PrintedCustomer> customers = threeCustomers();
    insertPrinted(db.connection(), customers);
    DataSet rows(db.connection());
    openCustomers(rows);

    // The detail template prints one page per row, so three customers give three pages in row
    // order.
    const PreparedReport report = ReportRenderer::prepare(shipped(QStringLiteral("customerdetail.fr3")), rows);
    QCOMPARE(report.pages.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const PreparedPage& page = report.pages[i];
        // Values are found by caption rather than object name. This needs each value laid out
        // flush against the right edge of its caption.
        QCOMPARE(besideCaption(page, QStringLiteral("公司名称：")), customers[i].company);
        QCOMPARE(besideCaption(page, QStringLiteral("客户编号：")), customers[i].code);
        QCOMPARE(besideCaption(page, QStringLiteral("邮政编码：")), customers[i].postCode);
        QCOMPARE(besideCaption(page, QStringLiteral("客户地址：")), customers[i].address);
        // These fixed texts are what the template shows for the stored values of all three fixture
        // customers. An empty birth date prints as empty text.
        QCOMPARE(besideCaption(page, QStringLiteral("数据类型：")), QStringLiteral("企业数据"));
        QCOMPARE(besideCaption(page, QStringLiteral("是否退信数据：")), QStringLiteral("否"));
        QCOMPARE(besideCaption(page, QStringLiteral("出生日期：")), QString());
    }
    // Dates print as YYYY-MM-DD, without the time of day; a missing date prints nothing.
    QCOMPARE(besideCaption(report.pages[0], QStringLiteral("创建日期：")), QStringLiteral("2026-01-02"));
    QCOMPARE(besideCaption(report.pages[2], QStringLiteral("创建日期：")), QString());
}

void TestReportRenderer::rangeOfAHundredSheets()
{
    QFETCH(Engine, engine);
    SKIP_WITHOUT_ENGINE(engine);
    TestDatabase db(engine);
    QList<PrintedCustomer> customers;
    // Each code is a fixed prefix plus the index padded to three digits, so i = 7 ends in 007 and
    // all hundred codes are distinct.
    for (int i = 1; i <= 100; ++i)
        customers << PrintedCustomer{QStringLiteral("I26121314%1").arg(i, 3, 10, QLatin1Char('0')),
                                     QStringLiteral("第%1号公司").arg(i), QStringLiteral("联系人"), QStringLiteral("100000"),
                                     QStringLiteral("地址")};
    insertPrinted(db.connection(), customers);
    DataSet rows(db.connection());
    openCustomers(rows);
    ReportTemplate detail = shipped(QStringLiteral("customerdetail.fr3"));
    // The range set on the template reaches report.printRange, but prepare still builds all pages:
    // 100 pages for 100 rows.
    detail.printRange = QStringLiteral("1-15");
    const PreparedReport report = ReportRenderer::prepare(detail, rows);
    QCOMPARE(report.pages.size(), 100);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("detail.pdf"));
    {
        // The enclosing block destroys the writer, which finishes the PDF file before pdfinfo and
        // pdftotext open it.
        QPdfWriter pdf(path);
        // print returns the number of pages it wrote. With range 1-15, that is the first fifteen
        // of the 100 prepared pages.
        QCOMPARE(ReportRenderer::print(pdf, report, report.printRange), 15);
    }
    QVERIFY(runTool(QStringLiteral("pdfinfo"), {path}).contains(QRegularExpression(QStringLiteral("Pages:\\s+15\\n"))));
    // Page 15 must hold the fifteenth company, and the whole-text check below must not find the
    // sixteenth. Together these show the range selects pages by position.
    const QString last = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QStringLiteral("15"), QStringLiteral("-l"),
                                                               QStringLiteral("15"), path, QStringLiteral("-")});
    QVERIFY2(last.contains(QStringLiteral("第15号公司")), qPrintable(last));
    const QString all = runTool(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    QVERIFY(!all.contains(QStringLiteral("第16号公司")));
}

// Each row gives a field reference that cannot resolve, either an unknown column or a data set
// other than frxDBDataset1, plus the name the error must mention.
void TestReportRenderer::wrongFieldsFailBeforeAnyPage_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("named");
    QTest::newRow("unknown column") << "[frxDBDataset1.\"Fax_Number\"]" << "Fax_Number";
    QTest::newRow("unknown data set") << "[frxDBDataset2.\"Code\"]" << "frxDBDataset2";
}

void TestReportRenderer::wrongFieldsFailBeforeAnyPage()
{
    QFETCH(QString, text);
    QFETCH(QString, named);
    TestDatabase db(Engine::SQLite);
    insertPrinted(db.connection(), threeCustomers());
    DataSet rows(db.connection());
    openCustomers(rows);
    // The one-object template is built in memory, so any failure comes from the field reference
    // alone.
    ReportTemplate t;
    ReportObject o;
    o.name = QStringLiteral("Memo9");
    o.rect = QRectF(0, 0, 20, 5);
    o.text = QStringLiteral("传真：") + text;
    t.objects << o;
    // prepare must throw DbError, naming both the bad reference and the object Memo9, instead of
    // returning pages.
    try {
        ReportRenderer::prepare(t, rows);
        QFAIL("a field that does not exist was printed");
    } catch (const DbError& e) {
        QVERIFY2(e.message().contains(named) && e.message().contains(QStringLiteral("Memo9")), qPrintable(e.message()));
    }
    // Text that only looks like a field stays as it is.
    t.objects[0].text = QStringLiteral("[备注] \"Code\" [frxDBDataset1.Code]");
    // A bracket without the data set prefix, a quoted name outside brackets and an unquoted column
    // all pass through unchanged.
    QCOMPARE(ReportRenderer::prepare(t, rows).pages[0].items[0].text, t.objects[0].text);
}

void TestReportRenderer::emptyReportPrintsOneBlankPage()
{
    TestDatabase db(Engine::SQLite);
    insertPrinted(db.connection(), threeCustomers());
    DataSet rows(db.connection());
    openCustomers(rows);
    // none.fr3 does not exist in the database folder, so loadFromFile gives a blank template.
    // prepare still returns one page, and that page has no items.
    const PreparedReport report = ReportRenderer::prepare(ReportTemplate::loadFromFile(db.folder() + QStringLiteral("/none.fr3")), rows);
    QCOMPARE(report.pages.size(), 1);
    QVERIFY(report.pages[0].items.isEmpty());
}

void TestReportRenderer::barcodesDecode()
{
    QTemporaryDir dir;
    // DataModule formats a customer code from a prefix and a fixed timestamp, so the symbol
    // carries realistic content.
    const QString code = DataModule::formatCustomerCode(QStringLiteral("I"), QDateTime(QDate(2026, 12, 13), QTime(9, 5, 7, 42)));
    const Code39Barcode barcode(code);
    QVERIFY2(barcode.isValid(), qPrintable(barcode.errorText()));
    // One symbol the size of the envelope's, at print resolution.
    const int dpi = 300;
    // Sizes a 70 × 12 mm image at 300 dpi: qRound(70 / 25.4 × 300) = 827 by qRound(12 / 25.4 ×
    // 300) = 142 pixels.
    QImage image(qRound(70 / 25.4 * dpi), qRound(12 / 25.4 * dpi), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        // The 55 × 5.5 mm symbol becomes about 650 × 65 pixels. Shifting it by 20 pixels leaves
        // white space on every side inside the 827 × 142 image.
        barcode.paint(painter, QRectF(QPointF(0, 0), QSizeF(55, 5.5) / 25.4 * dpi).translated(20, 20), false, QFont());
    }
    QCOMPARE(decoded(image, dir.path()), QStringList{code});

    // Every label of an envelope page, drawn as the printer draws it.
    TestDatabase db(Engine::SQLite);
    insertPrinted(db.connection(), threeCustomers());
    DataSet rows(db.connection());
    openCustomers(rows);
    const PreparedReport report = ReportRenderer::prepare(shipped(QStringLiteral("post.fr3")), rows);
    // expected keeps fixture order while decoded sorts its result. The comparison therefore holds
    // only while threeCustomers lists its codes in ascending order.
    QStringList expected;
    for (const PrintedCustomer& c : threeCustomers())
        expected << c.code;
    QCOMPARE(decoded(pageImage(report, 0, dpi), dir.path()), expected);

    // Chinese characters cannot be encoded, and the error text must quote the rejected input. An
    // empty text is also invalid.
    const Code39Barcode chinese(QStringLiteral("张三"));
    QVERIFY(!chinese.isValid());
    QVERIFY(chinese.errorText().contains(QStringLiteral("张三")));
    QVERIFY(!Code39Barcode(QString()).isValid());
}

void TestReportRenderer::pdfHoldsRealChineseText()
{
    TestDatabase db(Engine::SQLite);
    const QList<PrintedCustomer> customers = threeCustomers();
    insertPrinted(db.connection(), customers);
    DataSet rows(db.connection());
    openCustomers(rows);
    const PreparedReport report = ReportRenderer::prepare(shipped(QStringLiteral("post.fr3")), rows);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("post.pdf"));
    {
        QPdfWriter pdf(path);
        // Without a range argument, print writes the envelope report's single page.
        QCOMPARE(ReportRenderer::print(pdf, report), 1);
    }
    const QString fonts = runTool(QStringLiteral("pdffonts"), {path});
    // The pdffonts row must show the font embedded (first yes), as CID TrueType with Identity-H
    // encoding and with a Unicode map (last yes). The map is what lets pdftotext return the
    // Chinese text below.
    QVERIFY2(fonts.contains(QRegularExpression(QStringLiteral("WenQuanYi\\S*\\s+CID TrueType\\s+Identity-H\\s+yes\\s+\\S+\\s+yes"))),
             qPrintable(fonts));
    // -layout keeps the page's line arrangement, so a wrapped box shows up as separate lines.
    const QString text = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    for (const PrintedCustomer& c : customers) {
        QVERIFY2(text.contains(c.company), qPrintable(text));
        QVERIFY2(text.contains(c.linkMan + QStringLiteral(" 先生/女士 收")), qPrintable(text));
    }
    // The long address wraps inside its box: it comes out whole, but over more than one line.
    const QString longAddress = customers[1].address;
    // Removing all whitespace from a copy rejoins the wrapped lines. This check assumes the
    // address itself contains no whitespace.
    QString joined = text;
    joined.remove(QRegularExpression(QStringLiteral("\\s")));
    QVERIFY(joined.contains(longAddress));
    QVERIFY(!text.contains(longAddress));
}

// QTEST_MAIN creates a GUI application object, which painting, font lookup and QPdfWriter need.
QTEST_MAIN(TestReportRenderer)
#include "tst_report_renderer.moc"
