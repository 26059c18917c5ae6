/*
 * Turns exceptions that escape event handling into an error dialog, so the program keeps running.
 * notify wraps Qt's delivery of every event and picks the text by exception kind. The dialog sits
 * over the active modal widget, or else over the active window.
 */
#include "app/error_handler.h"

#include "platform/db_error.h"
#include "widgets/dialogs.h"

#include <QWidget>
#include <exception>

namespace {

QWidget* errorParent()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

void showError(const QString& text)
{
    // A second failure while reporting the first must not take the program down.
    try {
        dialogs().error(errorParent(), text);
    } catch (...) {
    }
}

} // namespace

ErrorHandler::ErrorHandler(int& argc, char** argv) : QApplication(argc, argv) {}

QString ErrorHandler::unknownErrorText() { return QStringLiteral("发生未知错误，当前操作已停止。"); }

bool ErrorHandler::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const DbError& e) {
        showError(e.reportText());
    } catch (const std::exception& e) {
        const QString text = QString::fromLocal8Bit(e.what());
        showError(text.isEmpty() ? unknownErrorText() : text);
    } catch (...) {
        showError(unknownErrorText());
    }
    // Reached only after an exception was reported; the event then counts as not handled.
    return false;
}
