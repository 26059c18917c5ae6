#pragma once

#include "report/page_range.h"
#include "report/report_object.h"

#include <QSizeF>
#include <QVector>

// The pages of a report as they print: every object placed on its page in millimetres from the
// paper's corner, its fields replaced by the row's values.
struct PreparedPage {
    QVector<ReportObject> items;
};

struct PreparedReport {
    QSizeF paperSize{210, 297};   // millimetres, as printed
    bool landscape = false;
    PageRange printRange;          // the pages a print run without a dialog prints
    QVector<PreparedPage> pages;
};
