#pragma once

#include "report/prepared_report.h"
#include "report/report_template.h"

class DataSet;
class QPagedPaintDevice;
class QPainter;

// Prepares the pages of a template over every row of a data set, first to last, and draws them.
// The preview, the printer and the PDF writer all draw the same prepared pages.
class ReportRenderer {
public:
    // DbError when the template names a data set or field that does not exist. Rows are read in
    // place: the data set's current row and pending edits stay as they are.
    static PreparedReport prepare(const ReportTemplate& report, const DataSet& rows);
    // The text of a field expression for one row: [frxDBDataset1."Column"] fields are replaced by
    // the row's values (dates as YYYY-MM-DD), everything else is kept.
    static QString expand(const QString& text, const DataSet& rows, int row);

    // Prints the pages within range on a printer or PDF writer, full page, and returns how many.
    // DbError when the device cannot be written.
    static int print(QPagedPaintDevice& device, const PreparedReport& report, const PageRange& range = {});
    // Draws one page; the painter's device units are its logical dots (the paper's corner at 0,0).
    static void paintPage(QPainter& painter, const PreparedPage& page);
    // Draws one object at a scale of dotsPerMm (for the designer).
    static void paintObject(QPainter& painter, const ReportObject& object, double dotsPerMm);
};
