#pragma once

#include "report/report_template.h"

#include <QObject>
#include <QString>

class DataSet;
class QWidget;

// The four commands of the customer window's print menu, over the page of customers on show
// (frxDBDataset1). Each loads its template afresh, so a template saved in the designer is used by
// the next command; the last loaded template stays in frxPostReport until then.
class CustomerPrintCommands : public QObject {
    Q_OBJECT
public:
    // The menu's items in order: "打印信封", "信封页面调整", "打印客户详细信息", "客户详细信息页面调整".
    enum Item { PrintEnvelopes = 0, DesignEnvelopes = 1, PrintDetails = 2, DesignDetails = 3 };

    // window: the customer window, parent of the preview and the designer; rows: its page on show
    // (not owned, never null).
    CustomerPrintCommands(DataSet* rows, QWidget* window);

    // Where the templates are read; empty (the default) is the program's folder.
    void setTemplateFolder(const QString& folder) { m_folder = folder; }
    QString templatePath(const QString& fileName) const;
    const ReportTemplate& frxPostReport() const { return m_report; }

    void run(int item);
    void N2Click();   // "打印信封"
    void N1Click();   // "信封页面调整"
    void N4Click();   // "打印客户详细信息"
    void N5Click();   // "客户详细信息页面调整"

private:
    // Loads a template, replacing everything of the last one; a missing file is the empty report.
    bool load(const QString& fileName);
    void setPresetRange();
    void showReport();
    void designReport();

    DataSet* frxDBDataset1;
    QWidget* m_window;
    QString m_folder;
    ReportTemplate m_report;
};
