/*
 * Lets the logged-in user change their own password in Pub_User. The OK button first checks the
 * old password by selecting the row that matches the current user code and the typed old password,
 * then checks that the two new entries agree, and then runs an update carrying the same code and
 * old-password condition. Both statements are built as text with values passed through
 * SqlText::escape. Enter moves between the three boxes through eventFilter, and the dialog stays
 * open after a success until Cancel closes it.
 */
#include "app/change_password_dialog.h"

#include "core/data_module.h"
#include "platform/sql_text.h"
#include "widgets/dialogs.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {
// The size of Pub_User.UserPassWord; a longer password would be cut or refused by the server.
constexpr int kPasswordLength = 10;
} // namespace

ChangePasswordDialog::ChangePasswordDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmChangePassWord"));
    setWindowTitle(QStringLiteral("修改密码"));

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);

    edUser = new QLineEdit(panel);
    edUser->setObjectName(QStringLiteral("edUser"));
    // The user box only shows who is logged in: it takes no focus and is painted with the window
    // colour so it reads as fixed.
    edUser->setReadOnly(true);
    edUser->setFocusPolicy(Qt::NoFocus);
    QPalette grey = edUser->palette();
    grey.setColor(QPalette::Base, grey.color(QPalette::Window));
    edUser->setPalette(grey);

    Ed_OldPass = new QLineEdit(panel);
    Ed_OldPass->setObjectName(QStringLiteral("Ed_OldPass"));
    Ed_NewPass = new QLineEdit(panel);
    Ed_NewPass->setObjectName(QStringLiteral("Ed_NewPass"));
    // The old-password box has no limit; only the two new boxes are held to the column's size.
    Ed_NewPass->setMaxLength(kPasswordLength);
    Ed_NewPass_Cfm = new QLineEdit(panel);
    Ed_NewPass_Cfm->setObjectName(QStringLiteral("Ed_NewPass_Cfm"));
    Ed_NewPass_Cfm->setMaxLength(kPasswordLength);

    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(16, 14, 16, 14);
    grid->setVerticalSpacing(10);
    // Both new-password rows share a caption; the labels are named Label1 to Label4 in row order.
    const QList<QPair<QString, QLineEdit*>> rows = {
        {QStringLiteral("当前用户："), edUser},
        {QStringLiteral("原 密 码："), Ed_OldPass},
        {QStringLiteral("新 密 码："), Ed_NewPass},
        {QStringLiteral("新 密 码："), Ed_NewPass_Cfm},
    };
    for (int i = 0; i < rows.size(); ++i) {
        auto* label = new QLabel(rows[i].first, panel);
        label->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        // Each label is the buddy of its box, so the label's shortcut moves focus there.
        label->setBuddy(rows[i].second);
        rows[i].second->setMinimumWidth(170);
        grid->addWidget(label, i, 0);
        grid->addWidget(rows[i].second, i, 1);
    }

    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("确定"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("取消"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    connect(BitBtn1, &QPushButton::clicked, this, &ChangePasswordDialog::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &ChangePasswordDialog::BitBtn2Click);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(Ed_OldPass, Ed_NewPass);
    setTabOrder(Ed_NewPass, Ed_NewPass_Cfm);
    setTabOrder(Ed_NewPass_Cfm, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);
    // Only these three boxes are filtered, so eventFilter's Enter handling never applies elsewhere
    // in the dialog.
    for (QLineEdit* e : {Ed_OldPass, Ed_NewPass, Ed_NewPass_Cfm})
        e->installEventFilter(this);
    Ed_OldPass->setFocus();
}

ChangePasswordDialog::~ChangePasswordDialog() = default;

// A user who never had a password holds NULL; an empty box must find that row as it finds ''.
QString ChangePasswordDialog::oldPasswordCondition(const QString& oldPassword)
{
    // The text begins by closing the user code's quote. For user abc with an empty box, selectSql
    // gives "... UserCode='abc' and (UserPassWord is null or UserPassWord='') ".
    if (oldPassword.isEmpty())
        return QStringLiteral("' and (UserPassWord is null or UserPassWord='') ");
    return QStringLiteral("' and UserPassWord='") + SqlText::escape(oldPassword) + QStringLiteral("' ");
}

QString ChangePasswordDialog::selectSql(const QString& userCode, const QString& oldPassword)
{
    return QStringLiteral("select * from Pub_User where  UserCode='") + SqlText::escape(userCode)
           + oldPasswordCondition(oldPassword);
}

// The update repeats the old-password condition, so it changes only the row whose password still
// matches what was typed.
QString ChangePasswordDialog::updateSql(const QString& userCode, const QString& newPassword, const QString& oldPassword)
{
    return QStringLiteral("update Pub_User set UserPassWord = '") + SqlText::escape(newPassword)
           + QStringLiteral("'where UserCode='") + SqlText::escape(userCode) + oldPasswordCondition(oldPassword);
}

void ChangePasswordDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

// Filled on first show from the code of the logged-in user.
void ChangePasswordDialog::FormShow() { edUser->setText(DM_Init().CurrentUserCode); }

void ChangePasswordDialog::BitBtn1Click()
{
    Connection& conn = DM_Init().connection();
    const QString userCode = DM_Init().CurrentUserCode;
    // Only whether the row exists counts; no result stays open while the messages are up.
    if (!conn.hasRows(selectSql(userCode, Ed_OldPass->text()))) {
        dialogs().message(this, QStringLiteral("输入的原密码不正确"));
        Ed_NewPass_Cfm->clear();
        Ed_NewPass->clear();
        Ed_OldPass->clear();
        Ed_OldPass->setFocus();
        return;
    }
    if (Ed_NewPass->text() != Ed_NewPass_Cfm->text()) {
        dialogs().message(this, QStringLiteral("输入的新密码两次不一样"));
        Ed_NewPass_Cfm->clear();
        Ed_NewPass->clear();
        Ed_NewPass_Cfm->setFocus();
        return;
    }
    // Uses the typed old password again, so the update matches the same row the select found.
    conn.execute(updateSql(userCode, Ed_NewPass->text(), Ed_OldPass->text()));
    dialogs().message(this, QStringLiteral("修改密码成功"));
}

void ChangePasswordDialog::BitBtn2Click() { reject(); }

bool ChangePasswordDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == Ed_OldPass)
                Ed_NewPass->setFocus(Qt::TabFocusReason);
            else if (watched == Ed_NewPass)
                Ed_NewPass_Cfm->setFocus(Qt::TabFocusReason);
            else if (watched == Ed_NewPass_Cfm)
                BitBtn1->setFocus(Qt::TabFocusReason);
            // Enter is consumed in every filtered box, including the last, where focus goes to the
            // OK button instead of pressing it.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
