/*
 * Reads and writes report templates as XML and derives page geometry from them. fromXml() walks
 * the stream once: the first element must be the root, page and columns come outside the band, and
 * objects come only inside it. An Attributes reader checks each value's form and range and records
 * the first fault in a shared string, which stops the loop and becomes a DbError naming the origin
 * and line. toXml() writes every field back, saveToFile() commits the bytes through QSaveFile, and
 * paperSize(), printableArea() and columnWidth() turn the page and column settings into
 * millimetres for the renderer.
 */
#include "report/report_template.h"

#include "platform/db_error.h"
#include "report/page_range.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>

namespace {

const QString kRoot = QStringLiteral("orvane-report");

// Ten significant digits in the shortest form: 12.5 stays "12.5" and 1/3 becomes "0.3333333333".
QString number(double v) { return QString::number(v, 'g', 10); }

// Reads the attributes of one element, collecting the first fault.
class Attributes {
public:
    // The attributes are copied at construction; fault points at the caller's string, which must
    // outlive this reader.
    Attributes(const QXmlStreamReader& xml, QString* fault) : m_attrs(xml.attributes()), m_fault(fault) {}

    QString text(const QString& name, const QString& fallback = {}) const
    {
        return m_attrs.hasAttribute(name) ? m_attrs.value(name).toString() : fallback;
    }
    // A missing attribute gives the fallback silently; a non-numeric or out-of-range one records a
    // fault and also gives the fallback, so reading goes on to the end of the element.
    double number(const QString& name, double fallback, double min, double max) const
    {
        if (!m_attrs.hasAttribute(name))
            return fallback;
        bool ok = false;
        const double v = m_attrs.value(name).toDouble(&ok);
        if (!ok || v < min || v > max) {
            fail(QStringLiteral("属性 %1 的值“%2”不在 %3 到 %4 之间").arg(name, m_attrs.value(name).toString()).arg(min).arg(max));
            return fallback;
        }
        return v;
    }
    // Only the exact words true and false are accepted; "1" or "True" is a fault.
    bool flag(const QString& name, bool fallback) const
    {
        if (!m_attrs.hasAttribute(name))
            return fallback;
        const auto v = m_attrs.value(name);
        if (v == QLatin1String("true"))
            return true;
        if (v == QLatin1String("false"))
            return false;
        fail(QStringLiteral("属性 %1 只能是 true 或 false，不能是“%2”").arg(name, v.toString()));
        return fallback;
    }
    void fail(const QString& why) const
    {
        // Keeps only the first fault, so the reported message names the earliest problem.
        if (m_fault->isEmpty())
            *m_fault = why;
    }

private:
    QXmlStreamAttributes m_attrs;
    QString* m_fault;
};

void readPage(const Attributes& a, ReportTemplate::Page& page)
{
    // Sizes must lie between 10 and 2000 mm and default to 210 by 297.
    page.size = {a.number(QStringLiteral("width"), 210, 10, 2000), a.number(QStringLiteral("height"), 297, 10, 2000)};
    const QString orientation = a.text(QStringLiteral("orientation"), QStringLiteral("portrait"));
    if (orientation != QLatin1String("portrait") && orientation != QLatin1String("landscape"))
        a.fail(QStringLiteral("页面方向只能是 portrait 或 landscape，不能是“%1”").arg(orientation));
    // An unknown orientation records a fault and leaves the page portrait.
    page.landscape = orientation == QLatin1String("landscape");
    page.margins = {a.number(QStringLiteral("left"), 10, 0, 500), a.number(QStringLiteral("top"), 10, 0, 500),
                    a.number(QStringLiteral("right"), 10, 0, 500), a.number(QStringLiteral("bottom"), 10, 0, 500)};
    const QString frame = a.text(QStringLiteral("frame"), QStringLiteral("none"));
    if (frame == QLatin1String("solid"))
        page.frame = ReportTemplate::Page::Frame::Solid;
    else if (frame == QLatin1String("dotted"))
        page.frame = ReportTemplate::Page::Frame::Dotted;
    else if (frame == QLatin1String("none"))
        page.frame = ReportTemplate::Page::Frame::None;
    else
        a.fail(QStringLiteral("页面边框只能是 none、solid 或 dotted，不能是“%1”").arg(frame));
}

ReportObject readObject(QXmlStreamReader& xml, ReportObject::Kind kind, QString* fault)
{
    const Attributes a(xml, fault);
    ReportObject o;
    o.kind = kind;
    o.name = a.text(QStringLiteral("name"));
    const bool line = kind == ReportObject::Kind::Line;
    // A line may run left or up, so its width and height may be negative; other objects need sizes
    // of at least 0.
    const double minSize = line ? -2000 : 0;
    o.rect = QRectF(a.number(QStringLiteral("left"), 0, -2000, 2000), a.number(QStringLiteral("top"), 0, -2000, 2000),
                    a.number(QStringLiteral("width"), 0, minSize, 2000), a.number(QStringLiteral("height"), 0, minSize, 2000));
    o.fontFamily = a.text(QStringLiteral("font"), ReportObject::defaultFontFamily());
    o.fontSize = a.number(QStringLiteral("size"), 10, 1, 400);
    o.bold = a.flag(QStringLiteral("bold"), false);
    // alignFromName() leaves o.align at Left when the name is unknown.
    if (!ReportObject::alignFromName(a.text(QStringLiteral("align"), QStringLiteral("left")), &o.align))
        a.fail(QStringLiteral("对齐方式只能是 left、center 或 right，不能是“%1”").arg(a.text(QStringLiteral("align"))));
    o.frame = a.flag(QStringLiteral("frame"), false);
    o.lineWidth = a.number(QStringLiteral("lineWidth"), 0.2, 0, 20);
    const QString style = a.text(QStringLiteral("style"), QStringLiteral("solid"));
    if (style != QLatin1String("solid") && style != QLatin1String("dotted"))
        a.fail(QStringLiteral("线型只能是 solid 或 dotted，不能是“%1”").arg(style));
    o.dotted = style == QLatin1String("dotted");
    o.showText = a.flag(QStringLiteral("showText"), true);
    if (kind == ReportObject::Kind::Barcode) {
        const QString type = a.text(QStringLiteral("type"), QStringLiteral("code39"));
        if (type != QLatin1String("code39"))
            a.fail(QStringLiteral("不支持的条码类型“%1”：只支持 code39").arg(type));
    }
    // Reads the element's text and consumes its end tag; a child element inside an object is an
    // XML error, which fromXml() reports after the loop.
    o.text = xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
    return o;
}

void writeObject(QXmlStreamWriter& xml, const ReportObject& o)
{
    xml.writeStartElement(ReportObject::kindName(o.kind));
    xml.writeAttribute(QStringLiteral("name"), o.name);
    xml.writeAttribute(QStringLiteral("left"), number(o.rect.left()));
    xml.writeAttribute(QStringLiteral("top"), number(o.rect.top()));
    xml.writeAttribute(QStringLiteral("width"), number(o.rect.width()));
    xml.writeAttribute(QStringLiteral("height"), number(o.rect.height()));
    // Every attribute of every kind, so a template reads back exactly as it was written.
    xml.writeAttribute(QStringLiteral("font"), o.fontFamily);
    xml.writeAttribute(QStringLiteral("size"), number(o.fontSize));
    xml.writeAttribute(QStringLiteral("bold"), o.bold ? QStringLiteral("true") : QStringLiteral("false"));
    xml.writeAttribute(QStringLiteral("align"), ReportObject::alignName(o.align));
    xml.writeAttribute(QStringLiteral("frame"), o.frame ? QStringLiteral("true") : QStringLiteral("false"));
    xml.writeAttribute(QStringLiteral("lineWidth"), number(o.lineWidth));
    xml.writeAttribute(QStringLiteral("style"), o.dotted ? QStringLiteral("dotted") : QStringLiteral("solid"));
    xml.writeAttribute(QStringLiteral("showText"), o.showText ? QStringLiteral("true") : QStringLiteral("false"));
    // The type is written only for barcodes, matching readObject(), which checks it only for them.
    if (o.kind == ReportObject::Kind::Barcode)
        xml.writeAttribute(QStringLiteral("type"), QStringLiteral("code39"));
    xml.writeCharacters(o.text);
    xml.writeEndElement();
}

} // namespace

ReportTemplate ReportTemplate::loadFromFile(const QString& path)
{
    QFile file(path);
    // An empty path or a missing file gives an empty template rather than an error; a file that
    // cannot be opened throws.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return {};
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("无法读取报表模板“%1”：%2").arg(QDir::toNativeSeparators(path), file.errorString()));
    ReportTemplate t = fromXml(file.readAll(), QDir::toNativeSeparators(path));
    // Set after fromXml(), whose template carries no file name.
    t.m_fileName = path;
    return t;
}

ReportTemplate ReportTemplate::fromXml(const QByteArray& bytes, const QString& origin)
{
    ReportTemplate t;
    QString fault;
    QXmlStreamReader xml(bytes);
    bool root = false;
    bool inBand = false;
    // The loop stops at the first fault; fault is shared with every Attributes reader made inside
    // it.
    while (fault.isEmpty() && !xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) {
            // Closing the band lets page and columns follow again; objects after it count as
            // unknown elements.
            if (xml.isEndElement() && xml.name() == QLatin1String("band"))
                inBand = false;
            continue;
        }
        const QString name = xml.name().toString();
        const Attributes a(xml, &fault);
        ReportObject::Kind kind;
        // The first start element must be the root; anything else fails at once.
        if (!root) {
            if (name != kRoot) {
                fault = QStringLiteral("不是报表模板");
                break;
            }
            root = true;
            // The range text is kept as written and only checked here; an empty one means every
            // page.
            t.printRange = a.text(QStringLiteral("printRange"));
            PageRange range;
            if (!PageRange::parse(t.printRange, &range))
                a.fail(QStringLiteral("打印页码范围“%1”不对").arg(t.printRange));
        } else if (name == QLatin1String("page") && !inBand) {
            // A repeated page, columns or band element overwrites the earlier values, while the
            // objects of every band are appended.
            readPage(a, t.page);
        } else if (name == QLatin1String("columns") && !inBand) {
            // A fractional count is truncated: 2.7 becomes 2.
            t.columns.count = static_cast<int>(a.number(QStringLiteral("count"), 1, 1, 20));
            t.columns.width = a.number(QStringLiteral("width"), 0, 0, 2000);
            t.columns.gap = a.number(QStringLiteral("gap"), 0, 0, 2000);
        } else if (name == QLatin1String("band") && !inBand) {
            const QString dataSet = a.text(QStringLiteral("dataset"), dataSetName());
            if (dataSet != dataSetName())
                a.fail(QStringLiteral("数据集“%1”不存在，只能是 %2").arg(dataSet, dataSetName()));
            t.band.height = a.number(QStringLiteral("height"), 30, 1, 2000);
            t.band.pagePerRow = a.flag(QStringLiteral("pagePerRow"), false);
            inBand = true;
        } else if (inBand && ReportObject::kindFromName(name, &kind)) {
            // kindFromName() fills kind only when the name matches, which is the condition tested
            // just before this call.
            t.objects.append(readObject(xml, kind, &fault));
        } else {
            fault = QStringLiteral("不认识的元素 <%1>").arg(name);
        }
    }
    // The stream's own errors, such as bad syntax or an element inside an object, count only if no
    // fault came first.
    if (fault.isEmpty() && xml.hasError())
        fault = xml.errorString();
    if (fault.isEmpty() && !root)
        fault = QStringLiteral("不是报表模板");
    if (!fault.isEmpty())
        throw DbError(QStringLiteral("报表模板“%1”格式不对（第 %2 行）：%3").arg(origin).arg(xml.lineNumber()).arg(fault));
    return t;
}

QByteArray ReportTemplate::toXml() const
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument();
    xml.writeStartElement(kRoot);
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
    xml.writeAttribute(QStringLiteral("printRange"), printRange);
    // writeEmptyElement() leaves the element open for attributes until the next element starts.
    xml.writeEmptyElement(QStringLiteral("page"));
    xml.writeAttribute(QStringLiteral("width"), number(page.size.width()));
    xml.writeAttribute(QStringLiteral("height"), number(page.size.height()));
    xml.writeAttribute(QStringLiteral("orientation"), page.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    xml.writeAttribute(QStringLiteral("left"), number(page.margins.left()));
    xml.writeAttribute(QStringLiteral("top"), number(page.margins.top()));
    xml.writeAttribute(QStringLiteral("right"), number(page.margins.right()));
    xml.writeAttribute(QStringLiteral("bottom"), number(page.margins.bottom()));
    // Indexed by the Frame value, with the same names readPage() accepts.
    const char* frames[] = {"none", "solid", "dotted"};
    xml.writeAttribute(QStringLiteral("frame"), QLatin1String(frames[static_cast<int>(page.frame)]));
    xml.writeEmptyElement(QStringLiteral("columns"));
    xml.writeAttribute(QStringLiteral("count"), QString::number(columns.count));
    xml.writeAttribute(QStringLiteral("width"), number(columns.width));
    xml.writeAttribute(QStringLiteral("gap"), number(columns.gap));
    xml.writeStartElement(QStringLiteral("band"));
    xml.writeAttribute(QStringLiteral("dataset"), dataSetName());
    xml.writeAttribute(QStringLiteral("height"), number(band.height));
    xml.writeAttribute(QStringLiteral("pagePerRow"), band.pagePerRow ? QStringLiteral("true") : QStringLiteral("false"));
    // Objects are written in list order, which is their drawing order and the order objectAt()
    // searches in reverse.
    for (const ReportObject& o : objects)
        writeObject(xml, o);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

void ReportTemplate::saveToFile(const QString& path)
{
    // Written whole or not at all, so a failed save never leaves half a template behind.
    QSaveFile file(path);
    // Any failing step throws with QSaveFile's error text; m_fileName changes only after a
    // successful commit.
    if (!file.open(QIODevice::WriteOnly) || file.write(toXml()) < 0 || !file.commit())
        throw DbError(QStringLiteral("无法保存报表模板“%1”：%2").arg(QDir::toNativeSeparators(path), file.errorString()));
    m_fileName = path;
}

QSizeF ReportTemplate::paperSize() const { return page.landscape ? page.size.transposed() : page.size; }

QRectF ReportTemplate::printableArea() const
{
    // For example, A4 portrait with 10 mm margins gives the rectangle from (10,10), 190 by 277.
    return QRectF(QPointF(0, 0), paperSize()).marginsRemoved(page.margins);
}

double ReportTemplate::columnWidth() const
{
    // A fixed width wins; otherwise the printable width less the gaps is shared equally, never
    // below 1 mm.
    if (columns.width > 0)
        return columns.width;
    const int count = qMax(1, columns.count);
    return qMax(1.0, (printableArea().width() - columns.gap * (count - 1)) / count);
}

QString ReportTemplate::freeName(ReportObject::Kind kind) const
{
    const char* stems[] = {"Memo", "Line", "Shape", "BarCode"};
    const QString stem = QLatin1String(stems[static_cast<int>(kind)]);
    // Takes the first number not yet in use: with Memo1 and Memo3 present, a new text gets Memo2.
    // The loop ends because the object list is finite.
    for (int i = 1;; ++i) {
        const QString candidate = stem + QString::number(i);
        if (std::none_of(objects.begin(), objects.end(), [&](const ReportObject& o) { return o.name == candidate; }))
            return candidate;
    }
}
