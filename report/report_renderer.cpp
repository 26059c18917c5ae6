/*
 * Turns a template and a data set into PreparedReport pages and paints those pages on a device.
 * prepare() first checks every field reference. It then places a copy of the band's objects for
 * each row, with field expressions replaced by expand(), on pages laid out either one row per page
 * or in columns of bands. print() sets the paper on the device and hands each page in range to
 * paintPage(), which converts millimetres to device dots and draws each object through
 * paintObject().
 */
#include "report/report_renderer.h"

#include "platform/data_set.h"
#include "platform/db_error.h"
#include "report/code39_barcode.h"

#include <QDateTime>
#include <QFont>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QRegularExpression>
#include <QTextOption>

namespace {

const QRegularExpression& fieldPattern()
{
    // Matches [name."Column"]: group 1 is the data-set name (no brackets, dots, quotes or spaces),
    // group 2 the column name (no quotes or closing bracket); spaces are allowed around the parts.
    static const QRegularExpression pattern(QStringLiteral(R"re(\[\s*([^\[\]."\s]+)\s*\.\s*"([^"\]]*)"\s*\])re"));
    return pattern;
}

// Checks every field of the template once, before any page is made, so a wrong name fails at once.
void checkFields(const ReportTemplate& report, const DataSet& rows)
{
    for (const ReportObject& o : report.objects) {
        // Only texts and barcodes carry field expressions; lines and frames are skipped.
        if (o.kind != ReportObject::Kind::Text && o.kind != ReportObject::Kind::Barcode)
            continue;
        auto it = fieldPattern().globalMatch(o.text);
        while (it.hasNext()) {
            const auto m = it.next();
            if (m.captured(1) != ReportTemplate::dataSetName())
                throw DbError(QStringLiteral("报表对象 %1 引用的数据集“%2”不存在").arg(o.name, m.captured(1)));
            if (!rows.hasField(m.captured(2)))
                throw DbError(QStringLiteral("报表对象 %1 引用的字段“%2”在数据集 %3 中不存在")
                                  .arg(o.name, m.captured(2), ReportTemplate::dataSetName()));
        }
    }
}

// Places one band's objects at origin, their texts filled from the row.
void placeBand(const ReportTemplate& report, const DataSet& rows, int row, QPointF origin, PreparedPage& page)
{
    for (const ReportObject& o : report.objects) {
        ReportObject placed = o;
        // Objects are stored relative to the band, so moving each copy by origin places it on the
        // page.
        placed.rect.translate(origin);
        if (o.kind == ReportObject::Kind::Text || o.kind == ReportObject::Kind::Barcode)
            placed.text = ReportRenderer::expand(o.text, rows, row);
        page.items.append(placed);
    }
}

void addPageFrame(const ReportTemplate& report, PreparedPage& page)
{
    if (report.page.frame == ReportTemplate::Page::Frame::None)
        return;
    ReportObject frame;
    frame.kind = ReportObject::Kind::Frame;
    frame.name = QStringLiteral("PageFrame");
    // The page frame follows the printable area, the paper less its margins.
    frame.rect = report.printableArea();
    frame.dotted = report.page.frame == ReportTemplate::Page::Frame::Dotted;
    page.items.append(frame);
}

QPen penFor(const ReportObject& o, double dotsPerMm)
{
    // Width in dots, never thinner than one dot; flat caps keep line ends from reaching past their
    // endpoints.
    QPen pen(Qt::black, qMax(1.0, o.lineWidth * dotsPerMm));
    pen.setCapStyle(Qt::FlatCap);
    if (o.dotted)
        pen.setStyle(Qt::DotLine);
    return pen;
}

} // namespace

QString ReportRenderer::expand(const QString& text, const DataSet& rows, int row)
{
    QString result;
    qsizetype from = 0;
    auto it = fieldPattern().globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        // Copies the literal text between the previous match and this one before the field's
        // value.
        result += text.mid(from, m.capturedStart() - from);
        from = m.capturedEnd();
        const int column = rows.fieldIndex(m.captured(2));
        // Repeats the check prepare() makes, since expand() can be called on its own.
        if (m.captured(1) != ReportTemplate::dataSetName() || column < 0)
            throw DbError(QStringLiteral("报表引用的字段“%1”不存在").arg(m.captured(0)));
        const QVariant v = rows.value(row, column);
        if (rows.fieldFamily(column) == FieldFamily::DateTime) {
            const QDateTime moment = v.toDateTime();
            // Dates lose their time part; an invalid date prints as nothing.
            result += moment.isValid() ? moment.toString(QStringLiteral("yyyy-MM-dd")) : QString();
        } else {
            result += DataSet::textOf(rows.fieldFamily(column), v);
        }
    }
    // Appends the text after the last field, or all of it when there is no field.
    result += text.mid(from);
    return result;
}

PreparedReport ReportRenderer::prepare(const ReportTemplate& report, const DataSet& rows)
{
    PreparedReport prepared;
    prepared.paperSize = report.paperSize();
    prepared.landscape = report.page.landscape;
    // If the stored range does not parse, parse() leaves printRange at its default, every page.
    PageRange::parse(report.printRange, &prepared.printRange);
    // Runs before any page is built, so a bad field fails without a partial report.
    checkFields(report, rows);

    const QRectF area = report.printableArea();
    // A closed data set counts as no rows.
    const int rowCount = rows.isOpen() ? rows.recordCount() : 0;
    // A blank template or no rows still gives one page, carrying only the page frame, if any.
    if (report.isBlank() || rowCount == 0) {
        // Nothing to repeat: one page with what the page itself carries.
        prepared.pages.append(PreparedPage());
        addPageFrame(report, prepared.pages.last());
        return prepared;
    }
    // One page per row, with the band at the printable area's top-left corner.
    if (report.band.pagePerRow) {
        for (int row = 0; row < rowCount; ++row) {
            prepared.pages.append(PreparedPage());
            addPageFrame(report, prepared.pages.last());
            placeBand(report, rows, row, area.topLeft(), prepared.pages.last());
        }
        return prepared;
    }

    // Bands fill a column from the top down, then the next column, then the next page. A band
    // taller than the page still gets a column of its own.
    const int columns = qMax(1, report.columns.count);
    // Example: a 190 mm printable width, 2 columns, a 10 mm gap and no fixed width give
    // columnWidth() = (190-10)/2 = 90, so the second column starts 100 mm to the right.
    const double columnStep = report.columnWidth() + report.columns.gap;
    const double height = report.band.height;
    int column = 0;
    double y = area.top();
    prepared.pages.append(PreparedPage());
    addPageFrame(report, prepared.pages.last());
    for (int row = 0; row < rowCount; ++row) {
        // A band moves on only when it does not fit and is not first in its column. With top 10,
        // bottom 287 and height 30, bands start at 10, 40, ... 250, and the tenth (280+30 > 287)
        // starts the next column. The 1e-6 lets a band that ends exactly at the bottom stay
        // despite rounding.
        if (y > area.top() && y + height > area.bottom() + 1e-6) {
            y = area.top();
            if (++column == columns) {
                column = 0;
                prepared.pages.append(PreparedPage());
                addPageFrame(report, prepared.pages.last());
            }
        }
        placeBand(report, rows, row, QPointF(area.left() + column * columnStep, y), prepared.pages.last());
        y += height;
    }
    return prepared;
}

int ReportRenderer::print(QPagedPaintDevice& device, const PreparedReport& report, const PageRange& range)
{
    // PreparedReport keeps the paper as printed, turned for landscape. QPageSize wants the
    // portrait size, so it is turned back, and FuzzyMatch lets a near size snap to a standard one.
    const QSizeF portrait = report.landscape ? report.paperSize.transposed() : report.paperSize;
    device.setPageLayout(QPageLayout(QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch),
                                     report.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF()));
    QPainter painter;
    int printed = 0;
    for (int i = 0; i < report.pages.size(); ++i) {
        if (!range.contains(i + 1))
            continue;
        // The painter begins only at the first page in range, so an empty range opens nothing and
        // returns 0; each later page needs newPage() first.
        if (printed == 0) {
            if (!painter.begin(&device))
                throw DbError(QStringLiteral("无法开始打印：打印机或文件不可用"));
        } else if (!device.newPage()) {
            throw DbError(QStringLiteral("打印第 %1 页时出错").arg(i + 1));
        }
        paintPage(painter, report.pages[i]);
        ++printed;
    }
    if (printed > 0 && !painter.end())
        throw DbError(QStringLiteral("打印未能完成"));
    return printed;
}

void ReportRenderer::paintPage(QPainter& painter, const PreparedPage& page)
{
    // For example, 300 dpi gives about 11.81 dots per millimetre.
    const double dotsPerMm = painter.device()->logicalDpiX() / 25.4;
    for (const ReportObject& o : page.items)
        paintObject(painter, o, dotsPerMm);
}

void ReportRenderer::paintObject(QPainter& painter, const ReportObject& o, double dotsPerMm)
{
    const QRectF box(o.rect.left() * dotsPerMm, o.rect.top() * dotsPerMm, o.rect.width() * dotsPerMm,
                     o.rect.height() * dotsPerMm);
    // When dotsPerMm equals logicalDpiY/25.4, the point size stays o.fontSize; on a 96 dpi device
    // drawn at twice that scale, 10 points become 20.
    QFont font(o.fontFamily);
    font.setBold(o.bold);
    // Points follow the device's dots per inch; a painter scaled for the designer scales them too.
    font.setPointSizeF(o.fontSize * dotsPerMm * 25.4 / painter.device()->logicalDpiY());
    painter.save();
    switch (o.kind) {
    case ReportObject::Kind::Text: {
        painter.setFont(font);
        painter.setPen(Qt::black);
        const double pad = 0.5 * dotsPerMm;
        // The text is clipped to its box plus one dot on each side.
        painter.setClipRect(box.adjusted(-1, -1, 1, 1), Qt::IntersectClip);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        option.setAlignment(o.align == ReportObject::Align::Center  ? Qt::AlignHCenter
                            : o.align == ReportObject::Align::Right ? Qt::AlignRight
                                                                    : Qt::AlignLeft);
        // The text sits half a millimetre inside the box on every side.
        painter.drawText(box.adjusted(pad, pad, -pad, -pad), o.text, option);
        if (o.frame) {
            painter.setPen(penFor(o, dotsPerMm));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(box);
        }
        break;
    }
    case ReportObject::Kind::Line:
        painter.setPen(penFor(o, dotsPerMm));
        // A line runs from the box's top-left corner by its width and height, so negative sizes
        // make it point up or left.
        painter.drawLine(box.topLeft(), box.topLeft() + QPointF(box.width(), box.height()));
        break;
    case ReportObject::Kind::Frame:
        painter.setPen(penFor(o, dotsPerMm));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(box);
        break;
    case ReportObject::Kind::Barcode:
        // The barcode is encoded anew on each paint, from the already expanded text, in the
        // object's font.
        Code39Barcode(o.text).paint(painter, box, o.showText, font);
        break;
    }
    // Restores the clip, pen, brush and font for the next object.
    painter.restore();
}
