#pragma once

#include "report/prepared_report.h"

class QPrinter;
class QWidget;

// Shows prepared pages in Qt's print preview, from which the user prints or saves a PDF. The preview
// shows every page; the print dialog opens with the report's print range, and printing prints the
// pages the printer was told.
namespace ReportPreview {

// Modal; returns when the preview is closed.
void show(const PreparedReport& report, QWidget* parent);
// Sets the printer's paper and its page range from the report.
void setUpPrinter(QPrinter& printer, const PreparedReport& report);
// Draws the pages a print request asks for: all of them for the preview itself, otherwise the
// printer's page range. Returns the pages drawn; a printer that cannot be written is reported.
int paint(QPrinter& printer, const PreparedReport& report, QWidget* parent);

} // namespace ReportPreview
