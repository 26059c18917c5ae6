/*
 * Runs the customer window's four print-menu commands. Each command reloads its template from disk
 * and may replace the print range with the preset. It then either renders the template over the
 * rows on show and previews it, or opens the designer with the data set's column names. The
 * template stays in m_report between commands. showReport and designReport run only after load
 * returned true. Template and render errors are shown in a dialog instead of propagating to the
 * caller.
 */
#include "report/ui/customer_print_commands.h"

#include "platform/data_set.h"
#include "platform/db_error.h"
#include "report/report_renderer.h"
#include "report/template_files.h"
#include "report/ui/report_designer.h"
#include "report/ui/report_preview.h"
#include "widgets/dialogs.h"

#include <QDir>
#include <QWidget>

namespace {
// The range the print commands and the detail designer preset.
const QString kPresetRange = QStringLiteral("1-15");
} // namespace

CustomerPrintCommands::CustomerPrintCommands(DataSet* rows, QWidget* window)
    : QObject(window), frxDBDataset1(rows), m_window(window)
{
    setObjectName(QStringLiteral("frxPostReport"));
}

QString CustomerPrintCommands::templatePath(const QString& fileName) const
{
    // An explicitly set folder is joined as is, without checking that the file exists there; only
    // the default searches the standard folders.
    return m_folder.isEmpty() ? TemplateFiles::locate(fileName) : QDir(m_folder).filePath(fileName);
}

void CustomerPrintCommands::run(int item)
{
    switch (item) {
    case PrintEnvelopes:
        N2Click();
        break;
    case DesignEnvelopes:
        N1Click();
        break;
    case PrintDetails:
        N4Click();
        break;
    case DesignDetails:
        N5Click();
        break;
    default:
        break;
    }
}

void CustomerPrintCommands::N2Click()
{
    if (!load(TemplateFiles::envelopeName()))
        return;
    setPresetRange();
    showReport();
}

void CustomerPrintCommands::N1Click()
{
    // The envelope designer keeps the range stored in the template.
    if (load(TemplateFiles::envelopeName()))
        designReport();
}

void CustomerPrintCommands::N4Click()
{
    if (!load(TemplateFiles::detailName()))
        return;
    setPresetRange();
    showReport();
}

void CustomerPrintCommands::N5Click()
{
    if (!load(TemplateFiles::detailName()))
        return;
    setPresetRange();
    designReport();
}

bool CustomerPrintCommands::load(const QString& fileName)
{
    // Reset first so that when loading throws, frxPostReport holds the empty report rather than
    // the previous template.
    m_report = ReportTemplate();
    try {
        m_report = ReportTemplate::loadFromFile(templatePath(fileName));
        return true;
    } catch (const DbError& e) {
        dialogs().error(m_window, e.reportText());
        return false;
    }
}

void CustomerPrintCommands::setPresetRange() { m_report.printRange = kPresetRange; }

void CustomerPrintCommands::showReport()
{
    PreparedReport prepared;
    try {
        // A page not yet queried has no rows: the report's blank page shows.
        prepared = ReportRenderer::prepare(m_report, *frxDBDataset1);
    } catch (const DbError& e) {
        dialogs().error(m_window, e.reportText());
        return;
    }
    ReportPreview::show(prepared, m_window);
}

void CustomerPrintCommands::designReport()
{
    QStringList fields;
    // The rows' column names become the designer's insert-field list; with no columns the list is
    // empty and inserting is disabled there.
    for (int i = 0; i < frxDBDataset1->fieldCount(); ++i)
            fields << frxDBDataset1->fieldName(i);
    ReportDesigner designer(m_report, fields, m_window);
    designer.exec();
}
