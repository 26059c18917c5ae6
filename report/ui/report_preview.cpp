/*
 * Sets a printer up from a prepared report and draws the report through it, both for Qt's print
 * preview and for a print run started from that preview. show configures a high-resolution printer
 * with setUpPrinter, opens the preview, and the preview's paintRequested signal calls paint
 * whenever it needs pages. paint tells the preview's picture rendering apart from a real print and
 * passes a page range only to the latter.
 */
#include "report/ui/report_preview.h"

#include "platform/db_error.h"
#include "report/report_renderer.h"
#include "widgets/dialogs.h"

#include <QPageRanges>
#include <QPaintEngine>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace ReportPreview {

void setUpPrinter(QPrinter& printer, const PreparedReport& report)
{
    // paperSize holds the dimensions as laid out, so a landscape report's size is swapped back to
    // portrait and the orientation goes into the layout instead; e.g. 297×210 landscape becomes a
    // 210×297 page turned landscape.
    const QSizeF portrait = report.landscape ? report.paperSize.transposed() : report.paperSize;
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch),
                                      report.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF()));
    if (report.printRange.isAll()) {
        printer.setPrintRange(QPrinter::AllPages);
        // Clears any range left on the printer so an all-pages report prints every page.
        printer.setPageRanges({});
        return;
    }
    QPageRanges ranges;
    for (const auto& [first, last] : report.printRange.spans())
        ranges.addRange(first, last);
    printer.setPageRanges(ranges);
    printer.setPrintRange(QPrinter::PageRange);
}

int paint(QPrinter& printer, const PreparedReport& report, QWidget* parent)
{
    // While the preview collects its pages the printer paints into pictures; only a real print run
    // (printer or PDF) keeps to the range chosen in the print dialog.
    const bool previewing = printer.paintEngine() && printer.paintEngine()->type() == QPaintEngine::Picture;
    PageRange range;
    // The printer's ranges are written back as "from-to" spans joined by commas and read in again
    // with PageRange::parse; without a chosen range, range stays default-constructed.
    if (!previewing && printer.printRange() == QPrinter::PageRange && !printer.pageRanges().isEmpty()) {
        QStringList spans;
        for (const QPageRanges::Range& r : printer.pageRanges().toRangeList())
            spans << QStringLiteral("%1-%2").arg(r.from).arg(r.to);
        PageRange::parse(spans.join(QLatin1Char(',')), &range);
    }
    try {
        return ReportRenderer::print(printer, report, range);
    } catch (const DbError& e) {
        dialogs().error(parent, e.reportText());
        return 0;
    }
}

void show(const PreparedReport& report, QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer, report);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setObjectName(QStringLiteral("ReportPreview"));
    preview.setWindowTitle(QStringLiteral("打印预览"));
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&report, &preview](QPrinter* p) { paint(*p, report, &preview); });
    preview.resize(1100, 820);
    preview.exec();
}

} // namespace ReportPreview
