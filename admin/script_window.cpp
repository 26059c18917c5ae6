/*
 * Lays out a dialog with two buttons above a text box. One button loads a file's text into the
 * box; the other runs the box's text as an upgrade script through UpgradeScript on the connection
 * from DM_Init. Read failures and run failures are shown in message boxes. Only a successful run
 * clears the box, so a script that failed stays for another try.
 */
#include "admin/script_window.h"

#include "admin/upgrade_script.h"
#include "core/data_module.h"
#include "platform/db_error.h"
#include "widgets/dialogs.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

ScriptWindow::ScriptWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmExcuteSQL"));
    setWindowTitle(QStringLiteral("frmExcuteSQL"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* buttons = new QHBoxLayout(panel);
    buttons->setContentsMargins(8, 6, 8, 6);
    Button2 = new QPushButton(QStringLiteral("选择文件"), panel);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button1 = new QPushButton(QStringLiteral("开始执行"), panel);
    Button1->setObjectName(QStringLiteral("Button1"));
    buttons->addWidget(Button2);
    buttons->addWidget(Button1);
    buttons->addStretch(1);
    layout->addWidget(panel);

    MemoSQL = new QPlainTextEdit(this);
    MemoSQL->setObjectName(QStringLiteral("MemoSQL"));
    // Wrapping is for display only: the batch is made of the script's own lines.
    MemoSQL->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    MemoSQL->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    layout->addWidget(MemoSQL, 1);

    connect(Button2, &QPushButton::clicked, this, &ScriptWindow::Button2Click);
    connect(Button1, &QPushButton::clicked, this, &ScriptWindow::Button1Click);
    resize(640, 460);
}

void ScriptWindow::showModally()
{
    if (parentWidget())
        move(parentWidget()->window()->frameGeometry().center() - rect().center());
    exec();
}

void ScriptWindow::Button2Click()
{
    // An empty path means the file dialog closed without a choice, and the box keeps its text.
    const QString path = dialogs().openFile(this, QString(), QString());
    if (path.isEmpty())
        return;
    try {
        // The loaded text replaces the whole box, even a script not yet run.
        MemoSQL->setPlainText(UpgradeScript::readFile(path));
    } catch (const DbError& e) {
        dialogs().error(this, e.reportText());
    }
}

void ScriptWindow::Button1Click()
{
    const QString text = MemoSQL->toPlainText();
    // An empty box runs nothing and shows no message. A box holding only blanks or comments still
    // goes to run, whose statements step skips them.
    if (text.isEmpty())
        return;
    UpgradeScript::Result result;
    try {
        // A DbError that escapes run is turned into a failed result, so both kinds of failure end
        // in the same message.
        result = UpgradeScript::run(DM_Init().connection(), text);
    } catch (const DbError& e) {
        result.ok = false;
        result.error = e.message();
    }
    if (!result.ok) {
        // The user sees only the fixed failure text; result.error is not displayed here.
        dialogs().message(this, UpgradeScript::failureText());
        return;
    }
    dialogs().message(this, UpgradeScript::successText());
    MemoSQL->clear();
}
