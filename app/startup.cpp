#include "app/startup.h"

#include "app/main_window.h"
#include "app/wait_window.h"
#include "core/data_module.h"
#include "db/schema_check.h"
#include "widgets/dialogs.h"

#include <QApplication>

int runApplication(const QString& iniPath)
{
    DataModule dataModule(iniPath);
    setDataModule(&dataModule);
    // What stops the run is named plainly (which file, which server, a database not prepared or
    // read-only), so the user knows what to fix.
    if (const QString problem = SchemaCheck::openFor(dataModule); !problem.isEmpty()) {
        dialogs().message(nullptr, problem);
        setDataModule(nullptr);
        return 1;
    }

    int status = 0;
    {
        MainWindow mainWindow;
        WaitWindow wait(&mainWindow);
        setWaitIndicator(&wait);
        LockWait::setObserver(&wait);
        QObject::connect(&mainWindow, &MainWindow::runEnded, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        mainWindow.show();
        status = QApplication::exec();
        setWaitIndicator(nullptr);
        LockWait::setObserver(nullptr);
    }
    setDataModule(nullptr);
    return status;
}
