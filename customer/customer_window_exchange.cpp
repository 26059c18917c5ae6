// The customer window's export to and import from workbook files. Kept apart from the window's
// other handlers; the rules themselves are in CustomerExport and CustomerImport.
#include "customer/customer_window.h"

#include "core/data_module.h"
#include "core/wait_indicator.h"
#include "customer/customer_export.h"
#include "customer/customer_import.h"
#include "customer/query_history.h"
#include "office/workbook_reader.h"
#include "office/workbook_writer.h"
#include "platform/db_error.h"
#include "widgets/dialogs.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>

void CustomerWindow::TB_ExportClick()
{
    emit exportRequested();
    guarded([this] {
        ExportToExcel();
        // Every click that ends without an error is logged, also after Cancel or with no rows.
        QueryHistory::WriteActionLog(DM_Init(), *m_pager, QueryHistory::exportAction());
    });
}

void CustomerWindow::ExportToExcel()
{
    const QueryTotal& last = m_pager->total();
    if (last.recordCount == 0)
        return;
    if (!dialogs().askOkCancel(this, CustomerExport::confirmText()))
        return;
    if (last.recordCount > CustomerExport::maxRows())
        throw DbError(CustomerExport::tooManyRowsText(last.recordCount));
    const QString path = CustomerExport::newFilePath(CustomerExport::exportFolder(), SelfDataFlag);
    {
        WaitScope wait;
        WaitProgress progress(QStringLiteral("已导出 %1 条"));
        WorkbookWriter writer(path);
        CustomerExport(DM_Init().connection()).write(last.querySql, writer, [&](qint64 rows) { progress.step(rows); });
    }
    const QString shown = QDir::toNativeSeparators(path);
    dialogs().notice(this, CustomerExport::doneText() + QStringLiteral("\n文件保存在：") + shown);
    // The desktop's spreadsheet program opens it, as the workbook was left open for the user before.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        dialogs().notice(this, QStringLiteral("没有找到可以打开表格文件的程序，请自行打开导出的文件：\n") + shown);
}

void CustomerWindow::MIInnerClick()
{
    emit importRequested(QStringLiteral("Y"));
    ImportFromExcel(QStringLiteral("Y"));
}

void CustomerWindow::MIOutClick()
{
    emit importRequested(QStringLiteral("N"));
    ImportFromExcel(QStringLiteral("N"));
}

void CustomerWindow::ImportFromExcel(const QString& scope)
{
    const QString path = dialogs().openFile(this, QString(), CustomerImport::fileFilter());
    if (path.isEmpty())
        return;
    CustomerImport::Counts counts;
    bool started = false;   // the workbook opened: from here on the counts are shown on every way out
    guarded([&] {
        try {
            bool stoppedAtEmptyType = false;
            {
                WaitScope wait;
                auto reader = WorkbookReader::open(path);
                started = true;
                WaitProgress progress(QStringLiteral("已导入 %1 行"));
                stoppedAtEmptyType = CustomerImport(DM_Init()).run(*reader, scope, counts, [&](qint64 rows) { progress.step(rows); });
            }
            if (stoppedAtEmptyType)
                dialogs().message(this, CustomerImport::emptyDataTypeText());
        } catch (...) {
            m_pager->addImportedRows(counts.imported);
            if (started)
                dialogs().message(this, CustomerImport::countsText(counts));
            throw;
        }
        m_pager->addImportedRows(counts.imported);
        dialogs().message(this, CustomerImport::countsText(counts));
    });
}
