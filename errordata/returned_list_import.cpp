#include "errordata/returned_list_import.h"

#include "core/data_module.h"
#include "core/wait_indicator.h"
#include "errordata/adjust_log_exchange.h"
#include "errordata/returned_mail.h"
#include "office/workbook_reader.h"
#include "platform/db_error.h"
#include "widgets/dialogs.h"

// Lets the user pick a returned-mail list and marks the customers it names, showing a wait
// indicator with progress. Once the file is open, the done message appears whether the loop
// finishes or fails, and any failure is then reported as an error.
void ReturnedListImport::run(QWidget* parent)
{
    const QString path = dialogs().openFile(parent, QString(), AdjustLogExchange::fileFilter());
    // A cancelled file dialog ends here with no message.
    if (path.isEmpty())
        return;
    bool started = false;   // the list opened: from here on the message follows on every way out
    try {
        {
            WaitScope wait;
            auto reader = WorkbookReader::open(path);
            // Set only after open() returns, so a file that cannot be opened shows the error
            // alone.
            started = true;
            ReturnedMail::ListCounts counts;
            WaitProgress progress(QStringLiteral("已处理 %1 行"));
            ReturnedMail(DM_Init().connection()).markFromList(*reader, counts, [&](qint64 rows) { progress.step(rows); });
        }
        dialogs().message(parent, ReturnedMail::listDoneText());
    } catch (const DbError& e) {
        if (started)
            dialogs().message(parent, ReturnedMail::listDoneText());
        dialogs().error(parent, e.reportText());
    }
}
