#include "errordata/scan_bar_code_dialog.h"

#include "core/data_module.h"
#include "errordata/returned_mail.h"
#include "platform/db_error.h"
#include "widgets/dialogs.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Builds the barcode dialog and reacts to each confirmed code. The event filter turns Enter in
// Edit1 into Button2Click(), which checks the text, looks the customer up through ReturnedMail,
// logs the match, marks it and clears the box. Button1Click() only empties the log. Every path
// that ends in a handler or in showing the dialog gives focus back to Edit1, so the scanner can
// send the next code straight away.
ScanBarCodeDialog::ScanBarCodeDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmScanBarCode"));
    setWindowTitle(QStringLiteral("扫描枪采集退信记录"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* v = new QVBoxLayout(this);
    auto* Label1 = new QLabel(QStringLiteral("请把焦点放到输入框开始扫描（或者手工录入客户编号）"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    v->addWidget(Label1);

    auto* h = new QHBoxLayout;
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Button2 = new QPushButton(QStringLiteral("确认"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    // Enter belongs to the input box; no button of the dialog is pressed by default.
    Button2->setAutoDefault(false);
    auto* Label2 = new QLabel(QStringLiteral("(回车键确认)"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    h->addWidget(Edit1, 1);
    h->addWidget(Button2);
    h->addWidget(Label2);
    v->addLayout(h);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setEnabled(false);
    // Disabled so that nobody types into the log, but as legible as an enabled box.
    QPalette legible = Memo1->palette();
    legible.setColor(QPalette::Disabled, QPalette::Text, legible.color(QPalette::Active, QPalette::Text));
    legible.setColor(QPalette::Disabled, QPalette::Base, legible.color(QPalette::Active, QPalette::Base));
    Memo1->setPalette(legible);
    // No wrapping and fixed scroll bars keep one log entry per line however long it is.
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    v->addWidget(Memo1, 1);

    auto* bottom = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("清空显示"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    bottom->addStretch(1);
    bottom->addWidget(Button1);
    v->addLayout(bottom);

    connect(Button2, &QPushButton::clicked, this, &ScanBarCodeDialog::Button2Click);
    connect(Button1, &QPushButton::clicked, this, &ScanBarCodeDialog::Button1Click);
    // The filter is needed for Enter, which the line edit would otherwise handle itself.
    Edit1->installEventFilter(this);
    resize(520, 380);
}

QString ScanBarCodeDialog::inputText() const { return Edit1->text(); }

QStringList ScanBarCodeDialog::logLines() const
{
    const QString text = Memo1->toPlainText();
    // Splitting an empty text would give one empty line, so an empty log yields an empty list.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

void ScanBarCodeDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Runs on every show, also when the dialog is shown again after being hidden.
    Edit1->setFocus();
}

// Edit1KeyPress: Enter in the input box confirms, as the scanner ends each code with it.
bool ScanBarCodeDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Button2Click();
            // Returning true consumes the key, so Edit1 and the dialog do not also handle this
            // Enter.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ScanBarCodeDialog::addLine(const QString& line)
{
    Memo1->appendPlainText(line);
}

void ScanBarCodeDialog::Button2Click()
{
    const QString code = Edit1->text();
    // Only a wholly empty box is refused; a box of blanks goes on to the lookup.
    if (code.isEmpty()) {
        dialogs().message(this, ReturnedMail::emptyInputText());
        return;
    }
    try {
        ReturnedMail mail(DM_Init().connection());
        const std::optional<ReturnedMail::Found> found = mail.lookup(code);
        if (!found) {
            dialogs().message(this, ReturnedMail::notFoundText());
            // Selecting the unknown code lets the next scan or keystroke replace it.
            Edit1->selectAll();
            return;
        }
        // The match is logged before the update runs, so if mark() throws, the log shows the
        // customer without "更新成功" after it.
        addLine(ReturnedMail::foundLine(*found));
        mail.mark(*found);
        addLine(ReturnedMail::markedLine());
        // The box is cleared only after a successful mark; on a database error the code stays for
        // another try.
        Edit1->clear();
    } catch (const DbError& e) {
        dialogs().error(this, e.reportText());
    }
    // Reached after the error path too, but not after the empty and not-found returns, which leave
    // focus as it was.
    Edit1->setFocus();
}

void ScanBarCodeDialog::Button1Click()
{
    Memo1->clear();
    Edit1->setFocus();
}
