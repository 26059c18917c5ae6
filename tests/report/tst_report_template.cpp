/*
 * Tests PageRange parsing and ReportTemplate loading, editing and saving, with no database
 * involved. The shipped envelope and detail templates are read from the source tree and checked
 * for layout and fields. A copy is changed in many properties, saved and reloaded to show that
 * saving and loading agree. Malformed files must each raise DbError naming the file and the cause,
 * while a missing file loads as a blank A4 template.
 */
#include "platform/db_error.h"
#include "report/page_range.h"
#include "report/report_template.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Returns only the path of a shipped template, unlike the renderer tests' helper, which loads it.
QString shipped(const QString& name)
{
    return qEnvironmentVariable("ORVANE_SOURCE_DIR") + QStringLiteral("/report/templates/") + name;
}

// QVERIFY inside a void helper returns from the helper only. A failed open records the failure,
// but the calling test carries on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
} // namespace

class TestReportTemplate : public QObject {
    Q_OBJECT
private slots:
    void pageRanges_data();
    void pageRanges();
    void missingFileIsEmptyReport();
    void envelopeTemplate();
    void detailTemplateCoversDetailPage();
    void changeSaveAndLoadRoundTrips();
    void brokenFilesAreRefused_data();
    void brokenFilesAreRefused();
};

// Rows give the range text, whether it parses, and pages that must or must not fall inside. Pages
// count from 1, so 0 is rejected, and so are reversed ends, non-digits, three ends and empty list
// parts.
void TestReportTemplate::pageRanges_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QList<int>>("inside");
    QTest::addColumn<QList<int>>("outside");
    QTest::newRow("preset") << "1-15" << true << QList<int>{1, 8, 15} << QList<int>{16, 100};
    // The empty text parses and takes in any page, 1000 included.
    QTest::newRow("all") << "" << true << QList<int>{1, 1000} << QList<int>{};
    QTest::newRow("list") << "2, 5-6" << true << QList<int>{2, 5, 6} << QList<int>{1, 3, 7};
    QTest::newRow("zero") << "0-3" << false << QList<int>{} << QList<int>{};
    QTest::newRow("backwards") << "5-2" << false << QList<int>{} << QList<int>{};
    QTest::newRow("words") << "一到五" << false << QList<int>{} << QList<int>{};
    QTest::newRow("three ends") << "1-2-3" << false << QList<int>{} << QList<int>{};
    QTest::newRow("empty part") << "1,,3" << false << QList<int>{} << QList<int>{};
}

void TestReportTemplate::pageRanges()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QList<int>, inside);
    QFETCH(QList<int>, outside);
    // For invalid texts, only the return value matters, because their page lists are empty.
    PageRange range;
    QCOMPARE(PageRange::parse(text, &range), valid);
    for (int page : inside)
        QVERIFY2(range.contains(page), qPrintable(QString::number(page)));
    for (int page : outside)
        QVERIFY2(!range.contains(page), qPrintable(QString::number(page)));
}

void TestReportTemplate::missingFileIsEmptyReport()
{
    QTemporaryDir dir;
    // A file that does not exist loads without throwing. The result is blank, with no file name,
    // no print range and the default A4 portrait size.
    ReportTemplate t = ReportTemplate::loadFromFile(dir.filePath(QStringLiteral("post.fr3")));
    QVERIFY(t.isBlank());
    QVERIFY(t.fileName().isEmpty());
    QVERIFY(t.printRange.isEmpty());
    QCOMPARE(t.paperSize(), QSizeF(210, 297));
}

void TestReportTemplate::envelopeTemplate()
{
    const ReportTemplate t = ReportTemplate::loadFromFile(shipped(QStringLiteral("post.fr3")));
    QCOMPARE(t.paperSize(), QSizeF(210, 297));
    QCOMPARE(t.page.margins, QMarginsF(10, 10, 10, 10));
    // Two columns share the 190 mm between the 10 mm margins, so each column is 95 mm wide.
    QCOMPARE(t.columns.count, 2);
    QCOMPARE(t.columnWidth(), 95.0);
    // The band height only has to be within 2 mm of 39.
    QVERIFY(qAbs(t.band.height - 39) < 2);
    QVERIFY(!t.band.pagePerRow);

    QStringList texts;
    for (const ReportObject& o : t.objects)
        if (o.kind == ReportObject::Kind::Text)
            texts << o.text;
    // Top to bottom: postcode, address, company, linkman with the greeting (and nothing before it).
    QCOMPARE(texts, (QStringList{QStringLiteral("[frxDBDataset1.\"Post_Code\"]"), QStringLiteral("[frxDBDataset1.\"Address\"]"),
                                  QStringLiteral("[frxDBDataset1.\"Company_Name\"]"),
                                  QStringLiteral("[frxDBDataset1.\"Main_LinkMan\"] 先生/女士 收")}));
    // The first barcode object must take its content from Code, hide its text and end within the
    // band height.
    const auto barcode = std::find_if(t.objects.begin(), t.objects.end(),
                                      [](const ReportObject& o) { return o.kind == ReportObject::Kind::Barcode; });
    QVERIFY(barcode != t.objects.end());
    QCOMPARE(barcode->text, QStringLiteral("[frxDBDataset1.\"Code\"]"));
    QVERIFY(!barcode->showText);
    QVERIFY(barcode->rect.bottom() <= t.band.height);

    // The label's right and bottom edges carry a line.
    bool right = false;
    bool bottom = false;
    // The right edge is a vertical line at x = 95 spanning the band. The bottom edge is a 95 mm
    // horizontal line at y = band height. Exact == on doubles means the file must store these
    // values exactly.
    for (const ReportObject& o : t.objects) {
        if (o.kind != ReportObject::Kind::Line)
            continue;
        right = right || (o.rect.width() == 0 && o.rect.left() == 95 && o.rect.height() == t.band.height);
        bottom = bottom || (o.rect.height() == 0 && o.rect.top() == t.band.height && o.rect.width() == 95);
    }
    QVERIFY(right);
    QVERIFY(bottom);
}

void TestReportTemplate::detailTemplateCoversDetailPage()
{
    const ReportTemplate t = ReportTemplate::loadFromFile(shipped(QStringLiteral("customerdetail.fr3")));
    QVERIFY(t.band.pagePerRow);
    // Joining all texts lets a field count as present whichever object holds it.
    QString all;
    for (const ReportObject& o : t.objects) {
        all += o.text;
        // Each rect is normalized, so lines with a negative size are handled, then shrunk by 0.01
        // mm per side so objects lying on the edge pass. It must then fit inside the printable
        // area.
        QVERIFY2(QRectF(QPointF(0, 0), t.printableArea().size()).contains(o.rect.normalized().adjusted(0.01, 0.01, -0.01, -0.01)),
                 qPrintable(o.name));
    }
    // Every field of the customer window's detail page, under its caption.
    const QStringList fields{"Data_Type", "Code", "Company_Name", "Main_LinkMan", "Position_Name", "Tel_Area_Code", "Tel",
                             "Fax", "Post_Code", "Address", "Email", "Http", "Register_Bankrol", "Register_Date",
                             "Employee_Count", "Data_Source", "Area", "Province", "Company_Property", "Customer_Level",
                             "Update_Date", "Create_Date", "Trade", "YearSaleMoney", "Enterprise_Property", "Trustee",
                             "RejectData", "Other_LinkMans", "Main_Trade", "Remark", "ID_Card", "Job_Desc", "In_Come", "Sex",
                             "Born_Date", "Money", "Live_Like", "Food_Set", "Car_Code", "Car_Name", "Car_Made_From",
                             "Buy_Car_Date", "House_Area", "Insure", "Country", "City", "Comsum_Character"};
    // Each field must appear as a quoted reference to frxDBDataset1. The captions are checked as
    // UTF-8 literals below.
    for (const QString& field : fields)
        QVERIFY2(all.contains(QStringLiteral("[frxDBDataset1.\"%1\"]").arg(field)), qPrintable(field));
    for (const char* caption : {"公司名称：", "客户地址：", "是否退信数据：", "消费特征：", "购车日期："})
        QVERIFY2(all.contains(QString::fromUtf8(caption)), caption);
}

void TestReportTemplate::changeSaveAndLoadRoundTrips()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("post.fr3"));
    // Only a copy in a temporary folder is edited and saved, so the shipped file is never written.
    QVERIFY(QFile::copy(shipped(QStringLiteral("post.fr3")), path));
    ReportTemplate t = ReportTemplate::loadFromFile(path);
    QCOMPARE(t.fileName(), path);

    t.page.landscape = true;
    t.page.margins = QMarginsF(5, 6, 7, 8.5);
    t.page.frame = ReportTemplate::Page::Frame::Solid;
    t.columns = {3, 60, 2.5};
    t.band = {41.25, false};
    t.printRange = QStringLiteral("2-4,9");
    t.objects[0].rect.translate(1.5, 2.25);
    t.objects[0].fontFamily = QStringLiteral("Noto Sans");
    t.objects[0].bold = false;
    t.objects[0].align = ReportObject::Align::Right;
    t.objects[0].frame = true;
    // The text contains XML-special characters and nested quotes, so saving must escape them for
    // the reloaded template to compare equal.
    t.objects[0].text = QStringLiteral("<邮编> & \"[frxDBDataset1.\"Post_Code\"]\"");
    t.objects.removeAt(1);
    ReportObject code;
    code.kind = ReportObject::Kind::Barcode;
    // freeName gives the next unused number for the kind. After object 1 is removed, that yields
    // BarCode2 and Line3, as checked below, which depends on the names the shipped template
    // already uses.
    code.name = t.freeName(ReportObject::Kind::Barcode);
    code.rect = QRectF(1, 2, 50, 10);
    code.text = QStringLiteral("NO-[frxDBDataset1.\"Code\"]");
    code.showText = true;
    t.objects.append(code);
    ReportObject line;
    line.kind = ReportObject::Kind::Line;
    line.name = t.freeName(ReportObject::Kind::Line);
    // For back == t to hold, the negative width must survive saving and loading without being
    // normalized.
    line.rect = QRectF(90, 0, -30, 20);   // a diagonal drawn right to left
    line.dotted = true;
    line.lineWidth = 0.5;
    t.objects.append(line);
    QCOMPARE(code.name, QStringLiteral("BarCode2"));
    QCOMPARE(line.name, QStringLiteral("Line3"));

    t.saveToFile(path);
    const ReportTemplate back = ReportTemplate::loadFromFile(path);
    // Both operator== and a second toXml must agree, so the round trip neither drops nor reformats
    // anything.
    QVERIFY(back == t);
    QCOMPARE(back.toXml(), t.toXml());
    // Landscape swaps A4 to 297 × 210.
    QCOMPARE(back.paperSize(), QSizeF(297, 210));
}

// Each row holds the file content and the text the error must contain besides the file name. An
// empty reason checks the file name alone.
void TestReportTemplate::brokenFilesAreRefused_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");
    QTest::newRow("not xml") << QByteArray("PK\x03\x04 binary") << QString();
    // Well-formed XML whose root is not orvane-report is refused with the template message.
    QTest::newRow("other xml") << QByteArray("<?xml version=\"1.0\"?><TfrxReport/>") << QStringLiteral("不是报表模板");
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("unknown element") << QByteArray("<orvane-report><band><picture/></band></orvane-report>")
                                     << QStringLiteral("<picture>");
    QTest::newRow("bad number") << QByteArray("<orvane-report><page width=\"abc\"/></orvane-report>") << QStringLiteral("width");
    QTest::newRow("other data set") << QByteArray("<orvane-report><band dataset=\"frxDBDataset2\"/></orvane-report>")
                                    << QStringLiteral("frxDBDataset2");
    // A reversed print range is refused at load time, with the range text quoted. A band height of
    // 0 is also refused.
    QTest::newRow("bad range") << QByteArray("<orvane-report printRange=\"9-1\"/>") << QStringLiteral("9-1");
    QTest::newRow("band of no height") << QByteArray("<orvane-report><band height=\"0\"/></orvane-report>")
                                       << QStringLiteral("height");
}

void TestReportTemplate::brokenFilesAreRefused()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("broken.fr3"));
    writeFile(path, content);
    // loadFromFile must throw. Returning normally, even with a blank template as for a missing
    // file, fails the test.
    try {
        ReportTemplate::loadFromFile(path);
        QFAIL("a broken template was read");
    } catch (const DbError& e) {
        QVERIFY2(e.message().contains(QStringLiteral("broken.fr3")), qPrintable(e.message()));
        QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
    }
}

QTEST_GUILESS_MAIN(TestReportTemplate)
#include "tst_report_template.moc"
