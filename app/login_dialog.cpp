/*
 * Builds and runs the login dialog. On its first show it fills the user-code box from Pub_User
 * through a DataSet. On OK, or Enter in the password field, it checks the pair through DM_Init and
 * records the outcome in LoginOK. It then either accepts, or clears the password for another try.
 * Enter in the user box only moves focus to the password. Status-bar texts go to the main window
 * when one was given. The badge picture is painted in code at double resolution.
 */
#include "app/login_dialog.h"

#include "app/main_window.h"
#include "core/data_module.h"
#include "widgets/dialogs.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Only key presses of Return or the keypad Enter count; every other event type is rejected before
// the cast to QKeyEvent.
bool isEnter(QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

// Without an explicit parent the dialog is owned by the main window, which may itself be null. The
// flags keep a title and close button on a frame that Windows treats as fixed size.
LoginDialog::LoginDialog(MainWindow* mainWindow, QWidget* parent)
    : QDialog(parent ? parent : mainWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                                | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_mainWindow(mainWindow)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Tamsor-Orvane"));

    // The table is read through the data module's shared connection. The field list must be set
    // before the first open in FormShow.
    TbUser = new DataSet(DM_Init().connection(), this);
    TbUser->setObjectName(QStringLiteral("TbUser"));
    TbUser->setTableName(QStringLiteral("Pub_User"));
    TbUser->setFieldList(userFieldList());

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    panel->setAutoFillBackground(true);
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    panel->setPalette(white);

    Image1 = new QLabel(panel);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(picture());

    auto* userLabel = new QLabel(QStringLiteral("用户账号："), panel);
    userLabel->setObjectName(QStringLiteral("Label1"));
    auto* passLabel = new QLabel(QStringLiteral("用户密码："), panel);
    passLabel->setObjectName(QStringLiteral("Label2"));

    CbUserCode = new QComboBox(panel);
    CbUserCode->setObjectName(QStringLiteral("CbUserCode"));
    CbUserCode->setEditable(true);
    // Typed codes are never added to the list, so the list holds exactly the codes read from
    // Pub_User.
    CbUserCode->setInsertPolicy(QComboBox::NoInsert);
    CbUserCode->setMinimumWidth(180);
    userLabel->setBuddy(CbUserCode);

    EdPassWord = new QLineEdit(panel);
    EdPassWord->setObjectName(QStringLiteral("EdPassWord"));
    EdPassWord->setEchoMode(QLineEdit::Password);
    passLabel->setBuddy(EdPassWord);

    auto* fields = new QGridLayout;
    fields->setVerticalSpacing(14);
    fields->addWidget(userLabel, 0, 0);
    fields->addWidget(CbUserCode, 0, 1);
    fields->addWidget(passLabel, 1, 0);
    fields->addWidget(EdPassWord, 1, 1);

    auto* panelLayout = new QHBoxLayout(panel);
    panelLayout->setContentsMargins(12, 12, 18, 12);
    panelLayout->setSpacing(18);
    panelLayout->addWidget(Image1);
    panelLayout->addLayout(fields, 1);

    SBOk = new QToolButton(this);
    SBOk->setObjectName(QStringLiteral("SBOk"));
    SBOk->setText(QStringLiteral("登录"));
    SBOk->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    SBCancel = new QToolButton(this);
    SBCancel->setObjectName(QStringLiteral("SBCancel"));
    SBCancel->setText(QStringLiteral("取消"));
    SBCancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    // Both buttons get the same flat look, with the text beside the icon and a common minimum
    // width.
    for (QToolButton* b : {SBOk, SBCancel}) {
        b->setAutoRaise(true);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setMinimumWidth(80);
    }
    connect(SBOk, &QToolButton::clicked, this, &LoginDialog::SBOkClick);
    connect(SBCancel, &QToolButton::clicked, this, &LoginDialog::SBCancelClick);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(SBOk);
    buttons->addWidget(SBCancel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(panel);
    layout->addLayout(buttons);
    // The dialog takes its layout's size hint as a fixed size, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // An editable combo box passes typed keys to its inner line edit, so both must be watched for
    // Enter to be seen.
    CbUserCode->installEventFilter(this);
    if (CbUserCode->lineEdit())
        CbUserCode->lineEdit()->installEventFilter(this);
    EdPassWord->installEventFilter(this);
    // Asks for focus before the first show, so the user code is where typing starts.
    CbUserCode->setFocus();
}

LoginDialog::~LoginDialog() = default;

// Each entry pairs a Pub_User column with the value family the DataSet reads it as: text,
// date-time, boolean, integer or binary.
QList<FieldDecl> LoginDialog::userFieldList()
{
    using F = FieldFamily;
    return {
        {QStringLiteral("UserCode"), F::Text},        {QStringLiteral("UserName"), F::Text},
        {QStringLiteral("DutyName"), F::Text},        {QStringLiteral("Email"), F::Text},
        {QStringLiteral("Fax"), F::Text},             {QStringLiteral("Tel"), F::Text},
        {QStringLiteral("MobileNo"), F::Text},        {QStringLiteral("UserPassWord"), F::Text},
        {QStringLiteral("Sex"), F::Text},             {QStringLiteral("HireDate"), F::DateTime},
        {QStringLiteral("JG"), F::Text},              {QStringLiteral("XL"), F::Text},
        {QStringLiteral("School"), F::Text},          {QStringLiteral("SFNo"), F::Text},
        {QStringLiteral("LiveAddress"), F::Text},     {QStringLiteral("SFAddress"), F::Text},
        {QStringLiteral("JobProfile"), F::Text},      {QStringLiteral("EngUserName"), F::Text},
        {QStringLiteral("FjPath"), F::Text},          {QStringLiteral("ModifyDate"), F::DateTime},
        {QStringLiteral("AllowUsed"), F::Boolean},    {QStringLiteral("LoginIP"), F::Text},
        {QStringLiteral("Age"), F::Integer},          {QStringLiteral("Photo"), F::Binary},
        {QStringLiteral("UseAccount"), F::Text},      {QStringLiteral("RolePriv"), F::Integer},
        {QStringLiteral("CustPriv"), F::Boolean},     {QStringLiteral("BasePriv"), F::Boolean},
        {QStringLiteral("Priv"), F::Integer},         {QStringLiteral("ImagePath"), F::Text},
        {QStringLiteral("CustExport"), F::Boolean},   {QStringLiteral("CustPrint"), F::Boolean},
        {QStringLiteral("LXJLExport"), F::Boolean},   {QStringLiteral("BackRestoreDBBase"), F::Boolean},
        {QStringLiteral("ExportToEmail"), F::Boolean}, {QStringLiteral("NeedAudit"), F::Boolean},
        {QStringLiteral("AuditCode"), F::Text},       {QStringLiteral("AuditName"), F::Text},
    };
}

// Our own artwork: a badge with a person and a key, drawn so that no image file has to ship.
QPixmap LoginDialog::picture()
{
    // Drawn at twice the logical size and tagged with ratio 2. The pixmap holds 192×224 device
    // pixels, yet painting and layout still use 96×112 units, so it stays sharp on high-density
    // screens.
    const qreal ratio = 2.0;
    QPixmap pm(QSize(96, 112) * ratio);
    pm.setDevicePixelRatio(ratio);
    // A transparent fill leaves the rounded corners see-through against the white panel.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);

    // A vertical gradient over the full logical height, from the lighter blue at the top to the
    // darker one at the bottom.
    QLinearGradient bg(0, 0, 0, 112);
    bg.setColorAt(0, QColor(0x3d, 0x7e, 0xc9));
    bg.setColorAt(1, QColor(0x1c, 0x4a, 0x8a));
    p.setPen(Qt::NoPen);
    p.setBrush(bg);
    p.drawRoundedRect(QRectF(2, 2, 92, 108), 12, 12);

    p.setBrush(QColor(255, 255, 255, 235));
    // Head and shoulders share one near-opaque white brush. The body is a closed cubic curve from
    // (14,88) to (70,88) that bulges upward.
    p.drawEllipse(QPointF(42, 36), 15, 15);
    QPainterPath body;
    body.moveTo(14, 88);
    body.cubicTo(14, 60, 70, 60, 70, 88);
    body.closeSubpath();
    p.drawPath(body);

    // The key is drawn as outlines only: a 5-unit round-capped pen with no brush. The ring sits at
    // (70,66), with a shaft and two teeth below it.
    QPen keyPen(QColor(0xf2, 0xb6, 0x32), 5, Qt::SolidLine, Qt::RoundCap);
    p.setPen(keyPen);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(70, 66), 8, 8);
    p.drawLine(QPointF(70, 74), QPointF(70, 98));
    p.drawLine(QPointF(70, 90), QPointF(78, 90));
    p.drawLine(QPointF(70, 97), QPointF(76, 97));
    return pm;
}

// Recentres on the current screen at every show. With an available area of 1920×1040 the centre is
// (959,519), so a 400×200 dialog moves to (759,419).
void LoginDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (QScreen* s = screen())
        move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    // The user list is read only on the first show, not again when the dialog reappears.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void LoginDialog::FormShow()
{
    // Opens the table only when needed, then rewinds so the list always starts at the first row.
    if (!TbUser->isOpen())
        TbUser->open();
    TbUser->first();
    CbUserCode->clear();
    while (!TbUser->eof()) {
        // Codes are trimmed, so padded values from fixed-width columns appear without trailing
        // blanks.
        CbUserCode->addItem(TbUser->asString(QStringLiteral("UserCode")).trimmed());
        TbUser->next();
    }
    // Clears the edit text after filling, so no user is preselected and the box starts empty.
    CbUserCode->setEditText(QString());
}

// Panels are written whether or not the check succeeds. On failure, panel 2 shows whatever name
// DM_Init left in userName.
bool LoginDialog::CheckLogin(const QString& userCode, const QString& password)
{
    QString userName;
    const bool ok = DM_Init().CheckLogin(userCode, password, &userName);
    if (m_mainWindow)
        m_mainWindow->setStatusText(2, QStringLiteral("当前用户：") + userName);
    ShowConnectionInfo();
    return ok;
}

void LoginDialog::ShowConnectionInfo()
{
    if (!m_mainWindow)
        return;
    // A server name of "." is shown as this machine; any other value is shown as read from the
    // configuration.
    const QString server = DM_Init().ReadConfigValue(QStringLiteral("ServerName"));
    m_mainWindow->setStatusText(0, server == QLatin1String(".") ? QStringLiteral("服务器名称：本机")
                                                                 : QStringLiteral("服务器名称：") + server);
    m_mainWindow->setStatusText(1, QStringLiteral("数据库名称：") + DM_Init().ReadConfigValue(QStringLiteral("DataBase")));
}

// Success sets LoginOK before accept(), so the caller's loginOK() is already true when exec()
// returns.
void LoginDialog::SBOkClick()
{
    if (CheckLogin(CbUserCode->currentText(), EdPassWord->text())) {
        LoginOK = true;
        accept();
        return;
    }
    // After a wrong password the field is cleared and refocused, and LoginOK goes back to false,
    // so a later cancel still reports failure.
    dialogs().notice(this, QStringLiteral("密码输入不正确"));
    EdPassWord->clear();
    LoginOK = false;
    EdPassWord->setFocus();
}

void LoginDialog::SBCancelClick() { reject(); }

// Enter is consumed in both watched places, so it never reaches QDialog's default-button handling.
// Other events follow the normal path.
bool LoginDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (isEnter(event)) {
        if (watched == EdPassWord) {
            SBOkClick();
            return true;
        }
        // The CbUserCode check is needed because events can arrive while the inner line edit
        // exists but the combo pointer is being compared.
        if (watched == CbUserCode || (CbUserCode && watched == CbUserCode->lineEdit())) {
            EdPassWord->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
