/*
 * dialogs() returns the Dialogs installed by setDialogs, or a static QtDialogs when none is
 * installed. reportFailures runs a piece of work and sends anything it throws to the error method
 * of whichever implementation is current. Each QtDialogs method opens a modal message box or file
 * dialog and turns the button pressed into the return value.
 */
#include "widgets/dialogs.h"

#include "platform/db_error.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {
// Lives for the whole process, so dialogs() has a fallback from the start.
QtDialogs g_qtDialogs;
Dialogs* g_dialogs = nullptr;

const QString kCaption = QStringLiteral("提示");

// The application's title. Not Qt's application display name: Qt would append that to every
// window title.
QString appTitle() { return QStringLiteral("Orvane"); }
} // namespace

Dialogs& dialogs() { return g_dialogs ? *g_dialogs : g_qtDialogs; }

bool reportFailures(QWidget* parent, const std::function<void()>& work)
{
    try {
        work();
        return true;
    } catch (const DbError& e) {
        dialogs().error(parent, e.reportText());
    } catch (const std::exception& e) {
        dialogs().error(parent, QString::fromLocal8Bit(e.what()));
    }
    return false;
}

Dialogs* setDialogs(Dialogs* d)
{
    // Returning the old one lets a caller put it back afterwards.
    Dialogs* old = g_dialogs;
    g_dialogs = d;
    return old;
}

void QtDialogs::notice(QWidget* parent, const QString& text)
{
    QMessageBox::information(parent, kCaption, text, QMessageBox::Ok);
}

void QtDialogs::message(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, appTitle(), text, QMessageBox::Ok, parent);
    box.exec();
}

bool QtDialogs::askYesNo(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Question, kCaption, text, QMessageBox::Yes | QMessageBox::No, parent);
    // The buttons are only relabelled; the result still compares the standard button, so the
    // labels do not affect it.
    box.button(QMessageBox::Yes)->setText(QStringLiteral("是(&Y)"));
    box.button(QMessageBox::No)->setText(QStringLiteral("否(&N)"));
    return box.exec() == QMessageBox::Yes;
}

bool QtDialogs::askOkCancel(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Question, kCaption, text, QMessageBox::Ok | QMessageBox::Cancel, parent);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
    return box.exec() == QMessageBox::Ok;
}

void QtDialogs::error(QWidget* parent, const QString& text)
{
    QMessageBox::critical(parent, appTitle(), text, QMessageBox::Ok);
}

QString QtDialogs::openFile(QWidget* parent, const QString& caption, const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, caption, QString(), filter);
}

QString QtDialogs::saveFile(QWidget* parent, const QString& caption, const QString& suggested, const QString& filter)
{
    return QFileDialog::getSaveFileName(parent, caption, suggested, filter);
}
