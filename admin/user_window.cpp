/*
 * Manages the rows of QryUser, a DataSet on DM_Init's connection, through a list page and a
 * details page, and leaves the rules to UserRules, only reading the controls and showing its
 * verdicts. Text columns reach the controls through the FieldBinding DS_User. The nine rights
 * check boxes are drawn by showRights and written by writeRecord, which writes only the boxes the
 * user clicked. The grid and the data set's current row follow each other, with m_syncingGrid
 * stopping the echo. SetEditMode keeps the rules' mode, the title and the enabled details frame in
 * step.
 */
#include "admin/user_window.h"

#include "core/data_module.h"
#include "platform/data_set.h"
#include "platform/data_set_model.h"
#include "platform/db_error.h"
#include "widgets/date_box.h"
#include "widgets/dialogs.h"
#include "widgets/field_binding.h"
#include "widgets/record_toolbar.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Right-aligned, so each caption sits against the control to its right in the details grid.
QLabel* caption(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// The rights' check boxes: caption and column, first row then second.
const std::pair<const char*, const char*> kRightBoxes[] = {
    {"数据录入", "New"},    {"数据删除", "Del"},    {"数据修改", "Edit"}, {"数据查询", "Query"},       {"查看操作日志", "Action_Log"},
    {"数据导出", "Export"}, {"数据导入", "Import"}, {"数据打印", "Print"}, {"操作托管数据", "Edit_OutData"},
};

} // namespace

UserWindow::UserWindow(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmUser"));
    // The data set gets its statement and fixed field list here but is not opened;
    // UserRules::open() opens it from FormShow on first show.
    QryUser = new DataSet(DM_Init().connection(), this);
    QryUser->setObjectName(QStringLiteral("QryUser"));
    QryUser->setSql(UserRules::selectSql());
    QryUser->setFieldList(UserRules::fieldList());
    // Must exist before the SetEditMode(0) at the end of the constructor, which goes through
    // m_rules; that call also needs edUCode, edUName and MainFrame, so it has to stay after the
    // pages are built.
    m_rules = std::make_unique<UserRules>(*QryUser, DM_Init());
    DS_User = new FieldBinding(QryUser, this);
    DS_User->setObjectName(QStringLiteral("DS_User"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    buildToolBar();
    layout->addWidget(ToolBar2);

    PageInput = new QTabWidget(this);
    PageInput->setObjectName(QStringLiteral("PageInput"));
    PageInput->addTab(buildListPage(), QStringLiteral("用户列表"));
    PageInput->addTab(buildDetailPage(), QStringLiteral("详细信息"));
    layout->addWidget(PageInput, 1);
    connect(PageInput, &QTabWidget::currentChanged, this, &UserWindow::PageInputChanging);

    // The rights boxes are not bound through DS_User, so every reset, removal or move of the
    // current row redraws them by hand.
    connect(QryUser, &DataSet::dataReset, this, [this] { showRights(); });
    connect(QryUser, &DataSet::rowRemoved, this, [this] { showRights(); });
    connect(QryUser, &DataSet::currentChanged, this, [this](int row) {
        showRights();
        showCurrentInGrid(row);
    });
    // Only a change to the current row matters, since the boxes show nothing else; while
    // writeRecord runs, showRights ignores these calls.
    connect(QryUser, &DataSet::rowChanged, this, [this](int row) {
        if (row == QryUser->recNo())
            showRights();
    });
    // Installed on the whole application, so Alt letters and Enter reach eventFilter whichever
    // child of this window has the focus.
    qApp->installEventFilter(this);

    // Starts in browse mode: mode 0 disables MainFrame, so the details cannot be typed into before
    // Add or Edit.
    SetEditMode(0);
    resize(760, 560);
}

UserWindow::~UserWindow() { qApp->removeEventFilter(this); }

void UserWindow::buildToolBar()
{
    ToolBar2 = new RecordToolbar(this);
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    using Button = RecordToolbar::Button;
    ToolBar2->onClick(Button::Add, this, &UserWindow::TB_AddClick);
    ToolBar2->onClick(Button::Edit, this, &UserWindow::TB_EditClick);
    ToolBar2->onClick(Button::Delete, this, &UserWindow::TB_DeleteClick);
    ToolBar2->onClick(Button::Save, this, &UserWindow::TB_SaveClick);
    ToolBar2->onClick(Button::Cancel, this, &UserWindow::TB_CancelClick);
    ToolBar2->onClick(Button::First, this, &UserWindow::TB_FirstClick);
    ToolBar2->onClick(Button::Prio, this, &UserWindow::TB_PrioClick);
    ToolBar2->onClick(Button::Next, this, &UserWindow::TB_NextClick);
    ToolBar2->onClick(Button::Last, this, &UserWindow::TB_LastClick);
}

QWidget* UserWindow::buildListPage()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(2, 2, 2, 2);
    // Only these eight columns appear in the list; the password, the other details and the rights
    // show only on the details page.
    m_gridModel = new DataSetModel(QryUser,
                                   {{QStringLiteral("UserCode"), QStringLiteral("登陆帐号")},
                                    {QStringLiteral("UserName"), QStringLiteral("姓名")},
                                    {QStringLiteral("DutyName"), QStringLiteral("职务")},
                                    {QStringLiteral("Tel"), QStringLiteral("电话")},
                                    {QStringLiteral("Fax"), QStringLiteral("传真")},
                                    {QStringLiteral("Email"), QStringLiteral("邮箱")},
                                    {QStringLiteral("MobileNo"), QStringLiteral("手机")},
                                    {QStringLiteral("Sex"), QStringLiteral("性别")}},
                                   this);
    DBG_Customer = new QTableView(page);
    DBG_Customer->setObjectName(QStringLiteral("DBG_Customer"));
    DBG_Customer->setModel(m_gridModel);
    DBG_Customer->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBG_Customer->setSelectionMode(QAbstractItemView::SingleSelection);
    // The list is read-only; changes go only through the details page and the toolbar.
    DBG_Customer->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBG_Customer->setSortingEnabled(true);
    DBG_Customer->horizontalHeader()->setSortIndicatorShown(true);
    DBG_Customer->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    DBG_Customer->horizontalHeader()->setStretchLastSection(true);
    DBG_Customer->verticalHeader()->setDefaultSectionSize(DBG_Customer->fontMetrics().height() + 6);
    DBG_Customer->setAlternatingRowColors(true);
    // An invalid index becomes -1, which gridCurrentChanged ignores.
    connect(DBG_Customer->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { gridCurrentChanged(current.isValid() ? current.row() : -1); });
    connect(DBG_Customer, &QTableView::doubleClicked, this, &UserWindow::DBG_CustomerDblClick);
    v->addWidget(DBG_Customer);
    return page;
}

QWidget* UserWindow::buildDetailPage()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    MainFrame = new QWidget(page);
    MainFrame->setObjectName(QStringLiteral("MainFrame"));
    auto* g = new QGridLayout(MainFrame);
    g->setContentsMargins(10, 10, 10, 10);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(6);

    QList<QWidget*> order;
    // Each control is appended to order as it is created, and that order later becomes the tab
    // order; creation follows the grid read row by row, left to right.
    auto line = [&](const char* name, const QString& field) {
        auto* e = new QLineEdit(MainFrame);
        e->setObjectName(QLatin1String(name));
        DS_User->bind(e, field);
        order << e;
        return e;
    };
    // Tab leaves the box instead of inserting a tab character, so tabbing through the details
    // never gets stuck in a multi-line box.
    auto memo = [&](const char* name, const QString& field) {
        auto* m = new QPlainTextEdit(MainFrame);
        m->setObjectName(QLatin1String(name));
        m->setTabChangesFocus(true);
        DS_User->bind(m, field);
        order << m;
        return m;
    };

    edUCode = line("edUCode", QStringLiteral("UserCode"));
    edUName = line("edUName", QStringLiteral("UserName"));
    QLineEdit* edDuty = line("edDuty", QStringLiteral("DutyName"));
    auto* dtComeDate = new DateBox(MainFrame);
    dtComeDate->setObjectName(QStringLiteral("dtComeDate"));
    DS_User->bind(dtComeDate, QStringLiteral("HireDate"));
    order << dtComeDate;
    QLineEdit* edSFAddress = line("edSFAddress", QStringLiteral("SFAddress"));
    QLineEdit* edPass = line("edPass", QStringLiteral("UserPassWord"));
    edPass->setEchoMode(QLineEdit::Password);
    QLineEdit* edTel = line("edTel", QStringLiteral("Tel"));
    QLineEdit* edMobile = line("edMobile", QStringLiteral("MobileNo"));
    QLineEdit* edMail = line("edMail", QStringLiteral("Email"));
    edAddress = memo("edAddress", QStringLiteral("LiveAddress"));
    // The address box is one line edit high with no scroll bar; Enter in it is taken by
    // eventFilter to move on, so it gets no new lines from Enter.
    edAddress->setFixedHeight(edMail->sizeHint().height());
    edAddress->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QLineEdit* edSFNo = line("edSFNo", QStringLiteral("SFNo"));
    QLineEdit* edJG = line("edJG", QStringLiteral("JG"));
    edJG->setMaximumWidth(110);
    QLineEdit* edSex = line("edSex", QStringLiteral("Sex"));
    edSex->setMaximumWidth(60);
    QLineEdit* edSchool = line("edSchool", QStringLiteral("School"));
    QLineEdit* edXL = line("edXL", QStringLiteral("XL"));
    Memo = memo("Memo", QStringLiteral("JobProfile"));
    Memo->setTabChangesFocus(true);

    // Two columns of label/control pairs; the native place and sex share a row.
    g->addWidget(caption(QStringLiteral("登陆帐号："), MainFrame), 0, 0);
    g->addWidget(edUCode, 0, 1);
    g->addWidget(caption(QStringLiteral("姓       名："), MainFrame), 0, 2);
    g->addWidget(edUName, 0, 3);
    g->addWidget(caption(QStringLiteral("职        务："), MainFrame), 1, 0);
    g->addWidget(edDuty, 1, 1);
    g->addWidget(caption(QStringLiteral("入职日期："), MainFrame), 1, 2);
    g->addWidget(dtComeDate, 1, 3);
    g->addWidget(caption(QStringLiteral("证件地址："), MainFrame), 2, 0);
    g->addWidget(edSFAddress, 2, 1);
    g->addWidget(caption(QStringLiteral("用户密码："), MainFrame), 2, 2);
    g->addWidget(edPass, 2, 3);
    g->addWidget(caption(QStringLiteral("联系电话："), MainFrame), 3, 0);
    g->addWidget(edTel, 3, 1);
    g->addWidget(caption(QStringLiteral("联系手机："), MainFrame), 3, 2);
    g->addWidget(edMobile, 3, 3);
    g->addWidget(caption(QStringLiteral("邮箱地址："), MainFrame), 4, 0);
    g->addWidget(edMail, 4, 1);
    g->addWidget(caption(QStringLiteral("居住地址："), MainFrame), 4, 2);
    g->addWidget(edAddress, 4, 3);
    g->addWidget(caption(QStringLiteral("身份证号："), MainFrame), 5, 0);
    g->addWidget(edSFNo, 5, 1);
    {
        auto* both = new QHBoxLayout;
        both->setSpacing(6);
        both->addWidget(edJG);
        both->addWidget(caption(QStringLiteral("性别："), MainFrame));
        both->addWidget(edSex);
        both->addStretch(1);
        g->addWidget(caption(QStringLiteral("籍        贯："), MainFrame), 5, 2);
        g->addLayout(both, 5, 3);
    }
    g->addWidget(caption(QStringLiteral("毕业院校："), MainFrame), 6, 0);
    g->addWidget(edSchool, 6, 1);
    g->addWidget(caption(QStringLiteral("学        历："), MainFrame), 6, 2);
    g->addWidget(edXL, 6, 3);
    auto* memoLabel = caption(QStringLiteral("工作简历："), MainFrame);
    // Top-aligned because the work history box beside it is tall.
    memoLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
    g->addWidget(memoLabel, 7, 0);
    g->addWidget(Memo, 7, 1, 1, 3);
    // Row 7 takes all spare height, so the work history grows with the window.
    g->setRowStretch(7, 1);

    auto* rightsLabel = caption(QStringLiteral("相关权限："), MainFrame);
    rightsLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
    g->addWidget(rightsLabel, 8, 0);
    auto* rights = new QGridLayout;
    rights->setHorizontalSpacing(16);
    int index = 0;
    // Five boxes go in row 0 and the rest in row 1; for example index 7 ("Print") lands in row 1,
    // column 7 - 5 = 2. m_rights keys each box by its column name.
    for (const auto& [text, column] : kRightBoxes) {
        auto* box = new QCheckBox(QString::fromUtf8(text), MainFrame);
        box->setObjectName(QStringLiteral("chk") + QLatin1String(column));
        m_rights.insert(QLatin1String(column), box);
        // clicked fires only for the user's own clicks, never for setChecked, so showRights can
        // set the boxes without marking them touched.
        connect(box, &QCheckBox::clicked, this, [this, box] { m_rightTouched[box] = true; });
        rights->addWidget(box, index < 5 ? 0 : 1, index < 5 ? index : index - 5);
        order << box;
        ++index;
    }
    // The empty column 5 takes the spare width, keeping the boxes packed to the left.
    rights->setColumnStretch(5, 1);
    g->addLayout(rights, 8, 1, 1, 3);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);

    // Chains the collected controls so Tab walks them in creation order, the rights boxes last.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    v->addWidget(MainFrame, 1);
    auto* status = new QStatusBar(page);
    status->setObjectName(QStringLiteral("StatusBar1"));
    status->setSizeGripEnabled(false);
    v->addWidget(status);
    return page;
}

// FormShow, every toolbar action except Delete and the grid's row change run their work through
// reportFailures with this window.
void UserWindow::guarded(const std::function<void()>& work) { reportFailures(this, work); }

void UserWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the first show runs FormShow; showing the window again does not reopen or reset
    // anything.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

// Page 0 is chosen while the constructor's browse mode still holds, so PageInputChanging lets the
// switch through; the bound controls, the rights and the grid selection are then drawn from the
// opened data.
void UserWindow::FormShow()
{
    guarded([this] {
        m_rules->open();
        PageInput->setCurrentIndex(0);
        SetEditMode(0);
        DS_User->refresh();
        showRights();
        showCurrentInGrid(QryUser->recNo());
    });
}

// Mode 1 re-enables the code and name boxes, which editing "Admin" may have disabled; mode 2
// leaves them to TB_EditClick, and mode 0 disables the whole frame.
void UserWindow::SetEditMode(int mode)
{
    m_rules->setMode(mode);
    setWindowTitle(UserRules::caption(mode));
    if (mode == 1) {
        edUCode->setEnabled(true);
        edUName->setEnabled(true);
    }
    MainFrame->setEnabled(mode > 0);
}

void UserWindow::showRights()
{
    if (m_writingRights)
        return;
    // With no open data or no current row every box is shown unchecked.
    const bool hasRow = QryUser->isOpen() && QryUser->recNo() >= 0;
    for (auto it = m_rights.constBegin(); it != m_rights.constEnd(); ++it) {
        it.value()->setChecked(hasRow && QryUser->asBool(it.key()));
        // Redrawing forgets earlier clicks, so after a cancel or a move only new clicks are
        // written.
        m_rightTouched[it.value()] = false;
    }
}

void UserWindow::writeRecord()
{
    // Each written value announces a changed row, which would show the row's rights again and forget
    // which boxes were clicked: the boxes stay as they are until all is written.
    struct Guard {
        bool& flag;
        explicit Guard(bool& f) : flag(f) { flag = true; }
        ~Guard() { flag = false; }
    } guard(m_writingRights);
    // The bound controls are written first and the rights after; the guard keeps showRights quiet
    // through both, because each written value announces a changed row.
    DS_User->writeBack();
    // An untouched box writes nothing, so on a new row its column stays NULL, and on an edited row
    // it keeps the stored value; a box clicked twice is still written with its final state.
    for (auto it = m_rights.constBegin(); it != m_rights.constEnd(); ++it)
        if (m_rightTouched.value(it.value()))
            QryUser->setValue(it.key(), it.value()->isChecked());
}

void UserWindow::TB_AddClick()
{
    // Refused before the page switch, so nothing moves while adding or editing.
    if (!m_rules->editMode().canBeginEdit())
        return;
    guarded([this] {
        // The details page is chosen before the mode becomes 1; done afterwards, PageInputChanging
        // would refuse it and switch back.
        PageInput->setCurrentIndex(1);
        m_rules->add();
        SetEditMode(1);
        edUCode->setFocus();
    });
}

void UserWindow::TB_EditClick()
{
    // Edit needs an open, non-empty data set as well as browse mode.
    if (!m_rules->editMode().canBeginEdit() || !QryUser->isOpen() || QryUser->isEmpty())
        return;
    guarded([this] {
        PageInput->setCurrentIndex(1);
        m_rules->edit();
        SetEditMode(2);
        // False only for "Admin" under the rules, whose code and name boxes stay disabled for the
        // whole edit.
        const bool free = m_rules->codeAndNameEditable();
        edUCode->setEnabled(free);
        edUName->setEnabled(free);
    });
}

void UserWindow::TB_SaveClick()
{
    guarded([this] {
        // The checks read the boxes' texts, not the row, because nothing has been written into the
        // row yet.
        const UserRules::SaveVerdict verdict = m_rules->checkSave(edUCode->text(), edUName->text());
        switch (verdict) {
        // The rules have already set browse mode; this brings the title and frame in line with it.
        case UserRules::SaveVerdict::NotPending: SetEditMode(0); return;
        case UserRules::SaveVerdict::NoCode:
        case UserRules::SaveVerdict::CodeExists:
            dialogs().notice(this, UserRules::verdictText(verdict));
            edUCode->setFocus();
            return;
        case UserRules::SaveVerdict::NoName:
            dialogs().notice(this, UserRules::verdictText(verdict));
            edUName->setFocus();
            return;
        case UserRules::SaveVerdict::Save: break;
        }
        // Reached only when every check passed, so a refusal leaves the pending row untouched and
        // the mode unchanged.
        writeRecord();
        m_rules->post();
        SetEditMode(0);
    });
}

void UserWindow::TB_CancelClick()
{
    guarded([this] {
        // After dropping the pending values the controls and boxes are redrawn from the row they
        // return to.
        m_rules->cancel();
        DS_User->refresh();
        showRights();
        SetEditMode(0);
    });
}

void UserWindow::TB_DeleteClick()
{
    // Not run through guarded: remove() reports its own failure as text for the error box.
    switch (m_rules->checkDelete()) {
    case UserRules::DeleteVerdict::Nothing: return;
    case UserRules::DeleteVerdict::BuiltIn: dialogs().error(this, UserRules::builtInRefusal()); return;
    case UserRules::DeleteVerdict::Ask: break;
    }
    if (!dialogs().askYesNo(this, UserRules::deleteQuestion()))
        return;
    // Saved before remove(), which sets browse mode only on success, so a failure can restore the
    // window to the same mode.
    const int mode = m_rules->mode();
    const QString failure = m_rules->remove();
    if (!failure.isEmpty()) {
        dialogs().error(this, failure);
        // The rules cancelled what was pending, so the controls and boxes are redrawn from the row
        // as stored.
        DS_User->refresh();
        showRights();
        SetEditMode(mode);
        return;
    }
    SetEditMode(0);
}

void UserWindow::GotoRecord(char where)
{
    guarded([&] {
        // A refusal, given while adding or editing, keeps the mode; after a move browse mode is
        // set again.
        if (const QString refusal = m_rules->gotoRecord(where); !refusal.isEmpty()) {
            dialogs().notice(this, refusal);
            return;
        }
        SetEditMode(0);
    });
}

void UserWindow::PageInputChanging(int index)
{
    if (m_revertingPage)
        return;
    // currentChanged fires after the tab has already switched, so a refused change is undone by
    // switching back to m_pageIndex; m_revertingPage stops that switch from being checked again.
    if (m_rules->editMode().isEditing() && index != m_pageIndex) {
        m_revertingPage = true;
        PageInput->setCurrentIndex(m_pageIndex);
        m_revertingPage = false;
        dialogs().notice(this, m_rules->editMode().navigationRefusal());
        return;
    }
    // m_pageIndex is the last page allowed, the one a later refusal returns to.
    m_pageIndex = index;
}

void UserWindow::DBG_CustomerDblClick()
{
    // Opens the details only when there is a user to show.
    if (QryUser->isOpen() && !QryUser->isEmpty())
        PageInput->setCurrentIndex(1);
}

void UserWindow::showCurrentInGrid(int row)
{
    // Also stops when the data set's row is outside the grid model, as -1 is for no current row.
    if (m_syncingGrid || row < 0 || row >= m_gridModel->rowCount())
        return;
    const QModelIndex current = DBG_Customer->selectionModel()->currentIndex();
    if (current.isValid() && current.row() == row)
        return;
    // Setting the grid's current index fires currentRowChanged; the flag makes gridCurrentChanged
    // ignore that echo instead of moving the data set again.
    m_syncingGrid = true;
    DBG_Customer->selectionModel()->setCurrentIndex(m_gridModel->index(row, 0),
                                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_syncingGrid = false;
}

void UserWindow::gridCurrentChanged(int row)
{
    // Ignored while the row is being edited, so a click in the list never moves off a pending row.
    if (m_syncingGrid || row < 0 || !QryUser->isOpen() || QryUser->isEditing())
        return;
    m_syncingGrid = true;
    // setRecNo announces currentChanged, whose showCurrentInGrid call returns at once because the
    // flag is still set.
    guarded([&] { QryUser->setRecNo(row); });
    m_syncingGrid = false;
}

void UserWindow::closeEvent(QCloseEvent* event)
{
    // A non-empty refusal keeps the window open and is shown; an empty one lets it close.
    const QString refusal = m_rules->editMode().closeRefusal();
    if (!refusal.isEmpty()) {
        dialogs().notice(this, refusal);
        event->ignore();
        return;
    }
    event->accept();
}

bool UserWindow::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // The filter sees every object in the application, so everything but key presses and shortcut
    // overrides passes straight on.
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    auto* widget = qobject_cast<QWidget*>(watched);

    // The toolbar's Alt letters work while the focus is inside this window.
    if (key->modifiers() == Qt::AltModifier && widget && (widget == this || isAncestorOf(widget))) {
        // Both event types are accepted so Qt delivers the key as a press instead of treating it
        // as some other shortcut; only the press clicks, so one key gives one click.
        if (QToolButton* b = ToolBar2->acceleratorButton(key->key())) {
            if (type == QEvent::KeyPress)
                b->click();
            event->accept();
            return true;
        }
    }

    // edUCodeKeyPress: Enter moves on in every box of the details but the work history.
    if (type == QEvent::KeyPress && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        && (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) && widget
        && MainFrame->isAncestorOf(widget) && widget != Memo && !Memo->isAncestorOf(widget)) {
        // The event is consumed, so Enter never reaches the line edit or adds a line to the
        // address box; Memo and its inner widgets are excluded above.
        focusNextChild();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
