/*
 * Builds and runs the customer window: a toolbar, a list tab with the quick-query panel, grid and
 * paging bar, and a detail tab whose controls a FieldBinding ties to the page DataSet that the
 * grid model also reads. Queries go through CustomerQuery::build to CustomerPager, which refills
 * that data set; adds and edits go through CustomerRules for defaults and save. While EditMode is
 * editing, tab changes, paging, queries, deletes and record moves are refused with a notice. The
 * grid's current row and the data set's current row follow each other through two handlers that
 * m_syncingGrid keeps from feeding back.
 */
#include "customer/customer_window.h"

#include "core/data_module.h"
#include "core/shell_commands.h"
#include "customer/query_history.h"
#include "platform/data_set.h"
#include "platform/data_set_model.h"
#include "platform/db_error.h"
#include "widgets/date_box.h"
#include "widgets/dialogs.h"
#include "widgets/record_commands.h"
#include "widgets/field_binding.h"
#include "widgets/pick_list_box.h"
#include "widgets/record_toolbar.h"

#include <QAbstractItemView>
#include <algorithm>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The condition 1>1 never holds, so opening this statement yields the Customer columns with no
// rows. It is used at construction and when Add finds the page closed.
const QString kEmptySql = QStringLiteral("select *  from Customer where 1>1");
const QString kDeleteQuestion = QStringLiteral("确实要删除当前数据吗？");

// A right-aligned label, used for every caption beside a control.
QLabel* caption(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

} // namespace

CustomerWindow::CustomerWindow(QWidget* parent) : QWidget(parent)
{
    Connection& conn = DM_Init().connection();
    // The page data set must exist first, because the pager, the rules' connection and the binding
    // below all refer to it.
    ADOCustomerPage = new DataSet(conn, this);
    ADOCustomerPage->setObjectName(QStringLiteral("ADOCustomerPage"));
    // The statement is only set here; the data set is first opened by FormShow.
    ADOCustomerPage->setSql(kEmptySql);
    m_pager = std::make_unique<CustomerPager>(*ADOCustomerPage);
    m_rules = std::make_unique<CustomerRules>(conn);
    // The binding must exist before buildDetailPage, which binds every detail control through it.
    DS_Customer = new FieldBinding(ADOCustomerPage, this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    // The pager must exist before buildListPage, which reads its initial paging labels.
    buildToolBar();
    layout->addWidget(m_toolBar);

    PageInput = new QTabWidget(this);
    PageInput->setObjectName(QStringLiteral("PageInput"));
    PageInput->addTab(buildListPage(), QStringLiteral("客户列表"));
    PageInput->addTab(buildDetailPage(), QStringLiteral("详细资料"));
    layout->addWidget(PageInput, 1);
    // Every tab change is checked here, and reverted while a record is being edited.
    connect(PageInput, &QTabWidget::currentChanged, this, &CustomerWindow::PageInputChanging);

    // When the data set's current row moves, for example after a record move, the grid's selection
    // follows.
    connect(ADOCustomerPage, &DataSet::currentChanged, this, &CustomerWindow::showCurrentInGrid);
    // The filter sits on the whole application, so key presses in any child widget pass through
    // eventFilter first.
    qApp->installEventFilter(this);

    // This needs MainFrame from buildDetailPage. It disables the detail controls and sets a first
    // title; FormShow sets mode 0 again once the flag is known.
    SetEditMode(0);
    resize(900, 600);
}

CustomerWindow::~CustomerWindow()
{
    // The application-wide filter must go before the window does, or eventFilter would be called
    // on a destroyed object.
    qApp->removeEventFilter(this);
}

// Only stores the flag. The title changes at the next SetEditMode, and the import menu reads the
// flag each time it opens.
void CustomerWindow::setSelfDataFlag(const QString& flag) { SelfDataFlag = flag; }

void CustomerWindow::setSaveQueryEnabled(bool enabled) { btSaveQuery->setEnabled(enabled); }

// ---------------------------------------------------------------- layout

void CustomerWindow::buildToolBar()
{
    m_toolBar = new RecordToolbar(this);
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    using Button = RecordToolbar::Button;
    // The standard buttons are kept under their own names, so ApplyUserRights and the handlers can
    // reach them.
    TB_Add = m_toolBar->button(Button::Add);
    TB_Edit = m_toolBar->button(Button::Edit);
    TB_Delete = m_toolBar->button(Button::Delete);
    TB_Save = m_toolBar->button(Button::Save);
    TB_Cancel = m_toolBar->button(Button::Cancel);
    TB_First = m_toolBar->button(Button::First);
    TB_Prio = m_toolBar->button(Button::Prio);
    TB_Next = m_toolBar->button(Button::Next);
    TB_Last = m_toolBar->button(Button::Last);
    TB_Exit = m_toolBar->button(Button::Exit);
    m_toolBar->onClick(Button::Add, this, &CustomerWindow::TB_AddClick);
    m_toolBar->onClick(Button::Edit, this, &CustomerWindow::TB_EditClick);
    m_toolBar->onClick(Button::Delete, this, &CustomerWindow::TB_DeleteClick);
    m_toolBar->onClick(Button::Save, this, &CustomerWindow::TB_SaveClick);
    m_toolBar->onClick(Button::Cancel, this, &CustomerWindow::TB_CancelClick);
    m_toolBar->onClick(Button::First, this, &CustomerWindow::TB_FirstClick);
    m_toolBar->onClick(Button::Prio, this, &CustomerWindow::TB_PrioClick);
    m_toolBar->onClick(Button::Next, this, &CustomerWindow::TB_NextClick);
    m_toolBar->onClick(Button::Last, this, &CustomerWindow::TB_LastClick);

    // The Import button acts only through its menu of two scopes.
    TB_Import = m_toolBar->addButton(QStringLiteral("TB_Import"), QStringLiteral("导入"));
    PopupMenu1 = new QMenu(TB_Import);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    MIInner = PopupMenu1->addAction(QStringLiteral("内部客户资料"));
    MIInner->setObjectName(QStringLiteral("MIInner"));
    PopupMenu1->addSeparator();
    MIOut = PopupMenu1->addAction(QStringLiteral("托管客户资料"));
    MIOut->setObjectName(QStringLiteral("MIOut"));
    PopupMenu1->addSeparator();
    TB_Import->setMenu(PopupMenu1);
    // With InstantPopup a click opens the menu at once; the button has no action of its own.
    TB_Import->setPopupMode(QToolButton::InstantPopup);
    // The items are enabled each time the menu opens, so they follow the current SelfDataFlag.
    connect(PopupMenu1, &QMenu::aboutToShow, this, &CustomerWindow::PopupMenu1Popup);
    connect(MIInner, &QAction::triggered, this, &CustomerWindow::MIInnerClick);
    connect(MIOut, &QAction::triggered, this, &CustomerWindow::MIOutClick);

    TB_Export = m_toolBar->addButton(QStringLiteral("TB_Export"), QStringLiteral("导出"));
    connect(TB_Export, &QToolButton::clicked, this, &CustomerWindow::TB_ExportClick);

    TB_Print = m_toolBar->addButton(QStringLiteral("TB_Print"), QStringLiteral("打印"));
    PopupMenu2 = new QMenu(TB_Print);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    // The envelope items, a separator, the detail items; printRequested numbers them 0 to 3.
    const struct {
        const char* name;
        QString caption;
    } printItems[] = {{"N2", QStringLiteral("打印信封")},
                      {"N1", QStringLiteral("信封页面调整")},
                      {"N3", QString()},
                      {"N4", QStringLiteral("打印客户详细信息")},
                      {"N5", QStringLiteral("客户详细信息页面调整")}};
    // The counter advances only for captioned entries, so N2, N1, N4 and N5 emit 0, 1, 2 and 3,
    // and the separator takes no number.
    int item = 0;
    for (const auto& p : printItems) {
        // addSeparator also returns an action, so the separator gets its object name like the
        // other items.
        QAction* a = p.caption.isEmpty() ? PopupMenu2->addSeparator() : PopupMenu2->addAction(p.caption);
        a->setObjectName(QLatin1String(p.name));
        if (!p.caption.isEmpty())
            connect(a, &QAction::triggered, this, [this, i = item++] { emit printRequested(i); });
    }
    TB_Print->setMenu(PopupMenu2);
    TB_Print->setPopupMode(QToolButton::InstantPopup);
    // Print starts hidden; ApplyUserRights shows it when the user holds the Print right.
    m_toolBar->setButtonVisible(TB_Print, false);
}

QWidget* CustomerWindow::buildListPage()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(4, 4, 4, 4);

    auto* panel = new QWidget(page);
    panel->setObjectName(QStringLiteral("QueryPanel"));
    auto* g = new QGridLayout(panel);
    g->setContentsMargins(0, 0, 0, 0);
    edQryCName = new QLineEdit(panel);
    edQryCName->setObjectName(QStringLiteral("edQryCName"));
    QryCLinkMan = new QLineEdit(panel);
    QryCLinkMan->setObjectName(QStringLiteral("QryCLinkMan"));
    cbxDataType = new QComboBox(panel);
    cbxDataType->setObjectName(QStringLiteral("cbxDataType"));
    // The box is editable with NoInsert, so a typed value that is not in the list reaches the
    // query through currentText without being added to the list.
    cbxDataType->setEditable(true);
    cbxDataType->setInsertPolicy(QComboBox::NoInsert);
    // An empty first item means no condition, since append skips empty values.
    cbxDataType->addItems({QString(), QStringLiteral("企业数据"), QStringLiteral("个人数据")});
    cbx_Area = new PickListBox(panel);
    cbx_Area->setObjectName(QStringLiteral("cbx_Area"));
    cbx_Area->setTable(QStringLiteral("Area"));
    // A refill asks the server for the table's names. It returns false, leaving the items
    // unchanged, when the query fails.
    cbx_Area->setRefill([this](PickListBox* b) { return FillPickList(b, b->table()); });
    cbxLevel = new QComboBox(panel);
    cbxLevel->setObjectName(QStringLiteral("cbxLevel"));
    cbxLevel->setEditable(true);
    cbxLevel->setInsertPolicy(QComboBox::NoInsert);
    cbxLevel->addItems({QString(), QStringLiteral("VIP"), QStringLiteral("普通"), QStringLiteral("白金"), QStringLiteral("钻石")});
    cbxSource = new PickListBox(panel);
    cbxSource->setObjectName(QStringLiteral("cbxSource"));
    cbxSource->setTable(QStringLiteral("DataSource"));
    // These fixed items fill the box until its first refill replaces them with the DataSource
    // table.
    cbxSource->addItems({QString(), QStringLiteral("网上"), QStringLiteral("展会"), QStringLiteral("人工"), QStringLiteral("报刊")});
    cbxSource->setRefill([this](PickListBox* b) { return FillPickList(b, b->table()); });
    cbxReject = new QComboBox(panel);
    cbxReject->setObjectName(QStringLiteral("cbxReject"));
    cbxReject->addItems({QString(), QStringLiteral("是"), QStringLiteral("否")});
    // Index 0 is the empty item, so a fresh panel filters on nothing.
    for (QComboBox* b : {cbxDataType, cbxLevel, static_cast<QComboBox*>(cbx_Area), static_cast<QComboBox*>(cbxSource)})
        b->setCurrentIndex(0);

    SB_Qry = new QPushButton(QStringLiteral("查   询"), panel);
    SB_Qry->setObjectName(QStringLiteral("SB_Qry"));
    SB_AQry = new QPushButton(QStringLiteral("高级查询"), panel);
    SB_AQry->setObjectName(QStringLiteral("SB_AQry"));
    btSaveQuery = new QPushButton(QStringLiteral("保存查询条件"), panel);
    btSaveQuery->setObjectName(QStringLiteral("btSaveQuery"));
    // The button stays disabled until ShowQueryTotals enables it after a query.
    btSaveQuery->setEnabled(false);
    connect(SB_Qry, &QPushButton::clicked, this, &CustomerWindow::SB_QryClick);
    // The advanced query is refused while editing; otherwise the window only emits the request and
    // does not run a query itself.
    connect(SB_AQry, &QPushButton::clicked, this, [this] {
        if (refusedWhileEditing())
            return;
        emit advancedQueryRequested();
    });
    connect(btSaveQuery, &QPushButton::clicked, this, &CustomerWindow::btSaveQueryClick);

    g->addWidget(caption(QStringLiteral("公司名称："), panel), 0, 0);
    g->addWidget(edQryCName, 0, 1);
    g->addWidget(caption(QStringLiteral("联系人："), panel), 0, 2);
    g->addWidget(QryCLinkMan, 0, 3);
    g->addWidget(caption(QStringLiteral("数据类型："), panel), 0, 4);
    g->addWidget(cbxDataType, 0, 5);
    g->addWidget(caption(QStringLiteral("行政区域："), panel), 0, 6);
    g->addWidget(cbx_Area, 0, 7);
    g->addWidget(caption(QStringLiteral("客户等级："), panel), 1, 0);
    g->addWidget(cbxLevel, 1, 1);
    g->addWidget(caption(QStringLiteral("客户来源："), panel), 1, 2);
    g->addWidget(cbxSource, 1, 3);
    g->addWidget(caption(QStringLiteral("退信数据："), panel), 1, 4);
    g->addWidget(cbxReject, 1, 5);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(SB_Qry);
    buttons->addWidget(SB_AQry);
    buttons->addWidget(btSaveQuery);
    g->addLayout(buttons, 1, 6, 1, 2);
    // Only the editor columns stretch; the caption columns keep their width.
    for (int c : {1, 3, 5, 7})
        g->setColumnStretch(c, 1);
    v->addWidget(panel);

    // The grid shows eight fields of the page data set, in this order.
    m_gridModel = new DataSetModel(ADOCustomerPage,
                                   {{QStringLiteral("Code"), QStringLiteral("客户编号")},
                                    {QStringLiteral("Data_Type"), QStringLiteral("数据类型")},
                                    {QStringLiteral("Company_Name"), QStringLiteral("公司名称")},
                                    {QStringLiteral("Main_LinkMan"), QStringLiteral("主联系人")},
                                    {QStringLiteral("Address"), QStringLiteral("地址")},
                                    {QStringLiteral("Tel"), QStringLiteral("电话")},
                                    {QStringLiteral("Area"), QStringLiteral("行政区域")},
                                    {QStringLiteral("Data_Source"), QStringLiteral("客户来源")}},
                                   this);
    DBG_Customer = new QTableView(page);
    DBG_Customer->setObjectName(QStringLiteral("DBG_Customer"));
    DBG_Customer->setModel(m_gridModel);
    DBG_Customer->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBG_Customer->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The grid is read-only; records change only through the detail tab.
    DBG_Customer->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBG_Customer->setSortingEnabled(true);
    DBG_Customer->horizontalHeader()->setSortIndicatorShown(true);
    // An index of -1 shows no column as sorted, so the rows stay in the order the page arrived in.
    DBG_Customer->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    DBG_Customer->horizontalHeader()->setStretchLastSection(true);
    // The row height follows the font, with 6 pixels added for the cell's padding.
    DBG_Customer->verticalHeader()->setDefaultSectionSize(DBG_Customer->fontMetrics().height() + 6);
    DBG_Customer->setAlternatingRowColors(true);
    // These widths cover the first seven columns; the eighth, 客户来源, takes the remaining space
    // through setStretchLastSection.
    int widths[] = {130, 80, 220, 90, 240, 110, 90};
    // 客户编号 shows a whole code of 16 characters, the longest the code rule makes, beside the
    // cell's margins; the widest digit stands for every character.
    widths[0] = qMax(widths[0], DBG_Customer->fontMetrics().horizontalAdvance(QStringLiteral("O") + QString(15, QLatin1Char('0'))) + 20);
    for (int i = 0; i < 7; ++i)
        DBG_Customer->setColumnWidth(i, widths[i]);
    // An invalid current index is passed on as row -1, which gridCurrentChanged ignores.
    connect(DBG_Customer->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { gridCurrentChanged(current.isValid() ? current.row() : -1); });
    // A double-click opens the detail tab; PageInputChanging reverts the change while a record is
    // being edited.
    connect(DBG_Customer, &QTableView::doubleClicked, this, [this] { PageInput->setCurrentIndex(1); });

    GridMenu = new QMenu(DBG_Customer);
    GridMenu->setObjectName(QStringLiteral("GridMenu"));
    GridSelectAll = GridMenu->addAction(QStringLiteral("全选"));
    GridSelectAll->setObjectName(QStringLiteral("GridSelectAll"));
    GridDelete = GridMenu->addAction(QStringLiteral("删除"));
    GridDelete->setObjectName(QStringLiteral("GridDelete"));
    connect(GridSelectAll, &QAction::triggered, this, &CustomerWindow::Button1Click);
    connect(GridDelete, &QAction::triggered, this, &CustomerWindow::TB_DeleteClick);
    // Both menu items act on the whole selection: select-all, and the same delete as the toolbar.
    DBG_Customer->setContextMenuPolicy(Qt::CustomContextMenu);
    // The request's position is in viewport coordinates, so the menu maps it from the viewport,
    // not from the view.
    connect(DBG_Customer, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { GridMenu->popup(DBG_Customer->viewport()->mapToGlobal(pos)); });
    v->addWidget(DBG_Customer, 1);

    auto* bar = new QHBoxLayout;
    Edit1 = new QLineEdit(page);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // This box only displays the total label set by ShowQueryTotals.
    Edit1->setReadOnly(true);
    Edit1->setMinimumWidth(220);
    Button1 = new QPushButton(QStringLiteral("全选"), page);
    Button1->setObjectName(QStringLiteral("Button1"));
    connect(Button1, &QPushButton::clicked, this, &CustomerWindow::Button1Click);
    // Each paging button starts disabled and is enabled by ShowQueryTotals after a query.
    auto pageButton = [&](QPushButton*& b, const char* name, const QString& text, void (CustomerWindow::*handler)()) {
        b = new QPushButton(text, page);
        b->setObjectName(QLatin1String(name));
        b->setEnabled(false);
        connect(b, &QPushButton::clicked, this, handler);
    };
    pageButton(BtnFirst, "BtnFirst", QStringLiteral("首页"), &CustomerWindow::BtnFirstClick);
    pageButton(BtnPri, "BtnPri", QStringLiteral("上一页"), &CustomerWindow::BtnPriClick);
    pageButton(BtnNext, "BtnNext", QStringLiteral("下一页"), &CustomerWindow::BtnNextClick);
    pageButton(BtnLast, "BtnLast", QStringLiteral("尾页"), &CustomerWindow::BtnLastClick);
    // The labels start with the pager's texts from before any query.
    LbCurrentPage = new QLabel(m_pager->currentPageLabel(), page);
    LbCurrentPage->setObjectName(QStringLiteral("LbCurrentPage"));
    LbCurrentPage->setMinimumWidth(110);
    LbTotalPage = new QLabel(m_pager->totalPageLabel(), page);
    LbTotalPage->setObjectName(QStringLiteral("LbTotalPage"));
    LbTotalPage->setMinimumWidth(110);
    bar->addWidget(Edit1);
    bar->addWidget(Button1);
    bar->addStretch(1);
    bar->addWidget(BtnFirst);
    bar->addWidget(BtnPri);
    bar->addWidget(BtnNext);
    bar->addWidget(BtnLast);
    bar->addSpacing(12);
    bar->addWidget(LbCurrentPage);
    bar->addWidget(LbTotalPage);
    v->addLayout(bar);
    return page;
}

// Every detail editor is parented to MainFrame, so SetEditMode enables or disables all of them at
// once.
QLineEdit* CustomerWindow::lineFor(const QString& field)
{
    auto* e = new QLineEdit(MainFrame);
    e->setObjectName(QStringLiteral("ed") + field);
    DS_Customer->bind(e, field);
    return e;
}

QComboBox* CustomerWindow::fixedList(const QString& field, const QStringList& items)
{
    auto* b = new QComboBox(MainFrame);
    b->setObjectName(QStringLiteral("cb") + field);
    b->addItems(items);
    DS_Customer->bind(b, field);
    return b;
}

// A bound pick list with a "+" button beside it. The button opens the dictionary command of the
// same table when a shell is present, and any failure is reported through guarded.
QWidget* CustomerWindow::pickList(const QString& field, const QString& table, PickListBox** out)
{
    auto* holder = new QWidget(MainFrame);
    auto* h = new QHBoxLayout(holder);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(1);
    auto* box = new PickListBox(holder);
    box->setObjectName(QStringLiteral("cb") + field);
    box->setTable(table);
    box->setRefill([this](PickListBox* b) { return FillPickList(b, b->table()); });
    DS_Customer->bind(box, field);
    auto* plus = new QToolButton(holder);
    plus->setObjectName(QStringLiteral("btAdd") + table);
    plus->setText(QStringLiteral("+"));
    plus->setToolTip(QStringLiteral("点击增加"));
    // NoFocus keeps the "+" button out of the Tab order and out of the Enter-to-next-field chain
    // in eventFilter.
    plus->setFocusPolicy(Qt::NoFocus);
    connect(plus, &QToolButton::clicked, this, [this, table] {
        if (ShellCommands* shell = shellCommands())
            guarded([&] { shell->runDictionaryCommand(table); });
    });
    h->addWidget(box, 1);
    h->addWidget(plus);
    // out lets a caller keep the box; every call in this file passes none.
    if (out)
        *out = box;
    return holder;
}

DateBox* CustomerWindow::dateFor(const QString& field)
{
    auto* d = new DateBox(MainFrame);
    d->setObjectName(QStringLiteral("dt") + field);
    DS_Customer->bind(d, field);
    return d;
}

QPlainTextEdit* CustomerWindow::memoFor(const QString& field)
{
    auto* m = new QPlainTextEdit(MainFrame);
    m->setObjectName(QStringLiteral("mm") + field);
    m->setTabChangesFocus(true);
    // The memo is three text lines high, plus 12 pixels for the frame and margins.
    m->setFixedHeight(m->fontMetrics().height() * 3 + 12);
    DS_Customer->bind(m, field);
    return m;
}

QWidget* CustomerWindow::buildDetailPage()
{
    // The detail form scrolls when the window is smaller than the form.
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    MainFrame = new QWidget;
    MainFrame->setObjectName(QStringLiteral("MainFrame"));
    scroll->setWidget(MainFrame);
    auto* outer = new QVBoxLayout(MainFrame);
    outer->setContentsMargins(6, 6, 6, 6);

    auto* g = new QGridLayout;
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(4);
    int row = 0;
    int col = 0;
    // Three label/control pairs per row, in the order of the record.
    auto put = [&](const QString& label, QWidget* w, int span = 1) {
        if (col + span > 3) {
            ++row;
            col = 0;
        }
        g->addWidget(caption(label, MainFrame), row, col * 2);
        g->addWidget(w, row, col * 2 + 1, 1, span * 2 - 1);
        col += span;
    };
    // A wide entry always starts on a fresh row, takes grid columns 1 to 5, and leaves the next
    // entry on the following row.
    auto wide = [&](const QString& label, QWidget* w) {
        if (col != 0) {
            ++row;
            col = 0;
        }
        auto* l = caption(label, MainFrame);
        l->setAlignment(Qt::AlignRight | Qt::AlignTop);
        g->addWidget(l, row, 0);
        g->addWidget(w, row, 1, 1, 5);
        ++row;
    };

    cbDataType = fixedList(QStringLiteral("Data_Type"), {QString(), QStringLiteral("企业数据"), QStringLiteral("个人数据")});
    put(QStringLiteral("数据类型："), cbDataType);
    QLineEdit* code = lineFor(QStringLiteral("Code"));
    // The code comes from applyNewRecordDefaults, so users never edit it.
    code->setEnabled(false);
    put(QStringLiteral("客户编号："), code);
    edCompanyName = lineFor(QStringLiteral("Company_Name"));
    put(QStringLiteral("公司名称："), edCompanyName);
    edMainLinkMan = lineFor(QStringLiteral("Main_LinkMan"));
    put(QStringLiteral("主联系人："), edMainLinkMan);
    put(QStringLiteral("职位名称："), pickList(QStringLiteral("Position_Name"), QStringLiteral("Position")));
    {
        // The area code and the number share one cell. setParent moves them from MainFrame into
        // the holder, and they stay bound.
        auto* tel = new QWidget(MainFrame);
        auto* h = new QHBoxLayout(tel);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(2);
        QLineEdit* areaCode = lineFor(QStringLiteral("Tel_Area_Code"));
        areaCode->setParent(tel);
        areaCode->setMaximumWidth(60);
        QLineEdit* number = lineFor(QStringLiteral("Tel"));
        number->setParent(tel);
        h->addWidget(areaCode);
        h->addWidget(number, 1);
        put(QStringLiteral("区号/电话："), tel);
    }
    put(QStringLiteral("联系传真："), lineFor(QStringLiteral("Fax")));
    put(QStringLiteral("邮政编码："), lineFor(QStringLiteral("Post_Code")));
    edAddress = lineFor(QStringLiteral("Address"));
    put(QStringLiteral("客户地址："), edAddress);
    put(QStringLiteral("电子信箱："), lineFor(QStringLiteral("Email")));
    put(QStringLiteral("公司主页："), lineFor(QStringLiteral("Http")));
    put(QStringLiteral("注册资金："), lineFor(QStringLiteral("Register_Bankrol")));
    put(QStringLiteral("成立日期："), dateFor(QStringLiteral("Register_Date")));
    put(QStringLiteral("公司人数："), lineFor(QStringLiteral("Employee_Count")));
    put(QStringLiteral("客户来源："), pickList(QStringLiteral("Data_Source"), QStringLiteral("DataSource")));
    put(QStringLiteral("行政区域："), pickList(QStringLiteral("Area"), QStringLiteral("Area")));
    put(QStringLiteral("所属省份："), pickList(QStringLiteral("Province"), QStringLiteral("Province")));
    put(QStringLiteral("经济性质："), fixedList(QStringLiteral("Company_Property"),
                                              {QString(), QStringLiteral("内资"), QStringLiteral("外资"), QStringLiteral("其它")}));
    put(QStringLiteral("客户等级："),
        fixedList(QStringLiteral("Customer_Level"),
                  {QString(), QStringLiteral("VIP"), QStringLiteral("普通"), QStringLiteral("白金"), QStringLiteral("钻石")}));
    DateBox* updated = dateFor(QStringLiteral("Update_Date"));
    // Update and creation dates are set by CustomerRules, not typed in.
    updated->setEnabled(false);
    put(QStringLiteral("更新日期："), updated);
    DateBox* created = dateFor(QStringLiteral("Create_Date"));
    created->setEnabled(false);
    put(QStringLiteral("创建日期："), created);
    put(QStringLiteral("所属行业："), pickList(QStringLiteral("Trade"), QStringLiteral("Trade")));
    put(QStringLiteral("年销售额："), lineFor(QStringLiteral("YearSaleMoney")));
    put(QStringLiteral("企业性质："), lineFor(QStringLiteral("Enterprise_Property")));
    put(QStringLiteral("托管人："), lineFor(QStringLiteral("Trustee")));
    {
        // Built by hand instead of through put, because both the label and the box are drawn in
        // red; the wrapping is the same as put with span 1.
        auto* reject = new QComboBox(MainFrame);
        reject->setObjectName(QStringLiteral("cbRejectData"));
        reject->setEditable(true);
        reject->setInsertPolicy(QComboBox::NoInsert);
        // 否 comes first, matching the default that applyNewRecordDefaults writes.
        reject->addItems({QStringLiteral("否"), QStringLiteral("是")});
        reject->setStyleSheet(QStringLiteral("color: red;"));
        DS_Customer->bind(reject, QStringLiteral("RejectData"));
        if (col + 1 > 3) {
            ++row;
            col = 0;
        }
        auto* l = caption(QStringLiteral("是否退信数据："), MainFrame);
        l->setStyleSheet(QStringLiteral("color: red;"));
        g->addWidget(l, row, col * 2);
        g->addWidget(reject, row, col * 2 + 1);
        ++col;
    }
    wide(QStringLiteral("其他联系人："), memoFor(QStringLiteral("Other_LinkMans")));
    wide(QStringLiteral("主营业务："), memoFor(QStringLiteral("Main_Trade")));
    wide(QStringLiteral("备注内容："), memoFor(QStringLiteral("Remark")));
    for (int c : {1, 3, 5})
        g->setColumnStretch(c, 1);
    outer->addLayout(g);

    auto* personal = new QGroupBox(QStringLiteral("个人详细信息"), MainFrame);
    personal->setObjectName(QStringLiteral("GroupPersonal"));
    auto* p = new QGridLayout(personal);
    p->setHorizontalSpacing(6);
    p->setVerticalSpacing(4);
    int prow = 0;
    int pcol = 0;
    // This places pairs like put, three per row without spans, and moves each control from
    // MainFrame into the group box.
    auto pput = [&](const QString& label, QWidget* w) {
        if (pcol == 3) {
            ++prow;
            pcol = 0;
        }
        w->setParent(personal);
        p->addWidget(caption(label, personal), prow, pcol * 2);
        p->addWidget(w, prow, pcol * 2 + 1);
        ++pcol;
    };
    pput(QStringLiteral("身份证号："), lineFor(QStringLiteral("ID_Card")));
    pput(QStringLiteral("职业名称："), lineFor(QStringLiteral("Job_Desc")));
    pput(QStringLiteral("收入情况："), lineFor(QStringLiteral("In_Come")));
    pput(QStringLiteral("性别："), fixedList(QStringLiteral("Sex"), {QString(), QStringLiteral("男"), QStringLiteral("女")}));
    pput(QStringLiteral("出生日期："), dateFor(QStringLiteral("Born_Date")));
    pput(QStringLiteral("金额："), lineFor(QStringLiteral("Money")));
    pput(QStringLiteral("个人爱好："), lineFor(QStringLiteral("Live_Like")));
    pput(QStringLiteral("套餐："), lineFor(QStringLiteral("Food_Set")));
    pput(QStringLiteral("车牌号码："), lineFor(QStringLiteral("Car_Code")));
    pput(QStringLiteral("车辆品牌："), lineFor(QStringLiteral("Car_Name")));
    pput(QStringLiteral("制造商名："), lineFor(QStringLiteral("Car_Made_From")));
    pput(QStringLiteral("购车日期："), dateFor(QStringLiteral("Buy_Car_Date")));
    pput(QStringLiteral("住房面积："), lineFor(QStringLiteral("House_Area")));
    pput(QStringLiteral("投保单位："), lineFor(QStringLiteral("Insure")));
    pput(QStringLiteral("国籍："), pickList(QStringLiteral("Country"), QStringLiteral("Country")));
    pput(QStringLiteral("城市："), pickList(QStringLiteral("City"), QStringLiteral("City")));
    {
        // The memo always starts its own row. Example: the 16 pairs above end on row 5 at slot 1,
        // so the memo goes on row 6.
        ++prow;
        auto* l = caption(QStringLiteral("消费特征："), personal);
        l->setAlignment(Qt::AlignRight | Qt::AlignTop);
        QPlainTextEdit* m = memoFor(QStringLiteral("Comsum_Character"));
        m->setParent(personal);
        p->addWidget(l, prow, 0);
        p->addWidget(m, prow, 1, 1, 5);
    }
    for (int c : {1, 3, 5})
        p->setColumnStretch(c, 1);
    outer->addWidget(personal);
    outer->addStretch(1);

    return scroll;
}

// ---------------------------------------------------------------- behaviour

void CustomerWindow::guarded(const std::function<void()>& work) { reportFailures(this, work); }

void CustomerWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // FormShow runs only on the first show. Showing the window again after hiding it keeps the
    // page, the mode and the rights as they were.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void CustomerWindow::FormShow()
{
    guarded([this] {
        // On the first show this opens the empty statement, so the grid gets its columns before
        // any query.
        if (!ADOCustomerPage->isOpen())
            ADOCustomerPage->open();
        PageInput->setCurrentIndex(0);
        SetEditMode(0);
        ApplyUserRights();
    });
}

void CustomerWindow::SetEditMode(int mode)
{
    EditMode.setMode(mode);
    setWindowTitle(CustomerRules::editModeCaption(SelfDataFlag, EditMode.mode()));
    // The detail controls accept input only in an editing mode.
    MainFrame->setEnabled(EditMode.isEditing());
}

void CustomerWindow::ApplyUserRights()
{
    const CustomerRules::Rights r = CustomerRules::readRights(DM_Init());
    m_toolBar->setButtonVisible(TB_Add, r.add);
    m_toolBar->setButtonVisible(TB_Edit, r.edit);
    m_toolBar->setButtonVisible(TB_Delete, r.remove);
    m_toolBar->setButtonVisible(TB_Import, r.import);
    m_toolBar->setButtonVisible(TB_Export, r.exportData);
    m_toolBar->setButtonVisible(TB_Print, r.print);
    // Query rights disable these two buttons rather than hide them.
    SB_Qry->setEnabled(r.query);
    SB_AQry->setEnabled(r.query);
}

bool CustomerWindow::FillPickList(PickListBox* box, const QString& table)
{
    bool ok = false;
    guarded([&] {
        box->setItems(m_rules->pickListItems(table));
        // ok is set only after setItems returns, so a failed query leaves it false and the items
        // untouched.
        ok = true;
    });
    return ok;
}

// Returns true after showing the refusal, so callers simply return.
bool CustomerWindow::refusedWhileEditing()
{
    const QString refusal = EditMode.navigationRefusal();
    if (refusal.isEmpty())
        return false;
    dialogs().notice(this, refusal);
    return true;
}

void CustomerWindow::PageInputChanging(int index)
{
    // The setCurrentIndex below raises currentChanged again; this flag makes that second call do
    // nothing.
    if (m_revertingPage)
        return;
    // currentChanged fires after the tab has already changed, so a refused change is undone by
    // switching back to the last accepted tab.
    if (EditMode.isEditing() && index != m_pageIndex) {
        m_revertingPage = true;
        PageInput->setCurrentIndex(m_pageIndex);
        m_revertingPage = false;
        refusedWhileEditing();
        return;
    }
    // m_pageIndex holds the last accepted tab, which a refused change switches back to.
    m_pageIndex = index;
}

void CustomerWindow::PopupMenu1Popup()
{
    const bool internal = SelfDataFlag == QLatin1String("Y");
    MIInner->setEnabled(internal);
    // Each scope enables only its own import. A flag other than Y or N leaves both items disabled.
    MIOut->setEnabled(!internal && SelfDataFlag == QLatin1String("N"));
}

void CustomerWindow::showCurrentInGrid(int row)
{
    // A row the grid does not show is ignored, as is any call made while the grid is being moved
    // by gridCurrentChanged.
    if (m_syncingGrid || row < 0 || row >= m_gridModel->rowCount())
        return;
    const QModelIndex current = DBG_Customer->selectionModel()->currentIndex();
    // The selection is left alone when it is already on the row, so a multi-row selection made by
    // the user survives.
    if (current.isValid() && current.row() == row)
        return;
    // Setting the index raises currentRowChanged; the flag stops gridCurrentChanged from moving
    // the data set back.
    m_syncingGrid = true;
    DBG_Customer->selectionModel()->setCurrentIndex(m_gridModel->index(row, 0),
                                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_syncingGrid = false;
}

void CustomerWindow::gridCurrentChanged(int row)
{
    // While the data set is editing, the grid's row is not passed on, so clicking in the grid
    // never moves off the pending record.
    if (m_syncingGrid || row < 0 || !ADOCustomerPage->isOpen() || ADOCustomerPage->isEditing())
        return;
    m_syncingGrid = true;
    guarded([&] { ADOCustomerPage->setRecNo(row); });
    m_syncingGrid = false;
}

void CustomerWindow::TB_AddClick()
{
    if (!EditMode.canBeginEdit())
        return;
    guarded([this] {
        if (!ADOCustomerPage->isOpen()) {
            // A failed query leaves the page closed; a new record still needs the columns.
            ADOCustomerPage->setSql(kEmptySql);
            ADOCustomerPage->open();
        }
        // The tab switches before SetEditMode, while the window is not yet editing, so
        // PageInputChanging lets the switch through.
        PageInput->setCurrentIndex(1);
        SetEditMode(1);
        // The row is appended before the defaults are filled, since they are written into the new
        // pending row.
        ADOCustomerPage->append();
        CustomerRules::applyNewRecordDefaults(*ADOCustomerPage, SelfDataFlag, DM_Init());
        cbDataType->setFocus();
    });
}

void CustomerWindow::TB_EditClick()
{
    // An edit needs an open page with a current record.
    if (!EditMode.canBeginEdit() || !ADOCustomerPage->isOpen() || ADOCustomerPage->isEmpty())
        return;
    guarded([this] {
        PageInput->setCurrentIndex(1);
        SetEditMode(2);
        CustomerRules::beginEdit(*ADOCustomerPage);
    });
}

void CustomerWindow::TB_SaveClick()
{
    guarded([this] {
        // The checks read the controls, not the row: the control values reach the row only in the
        // beforePost callback, after the checks pass.
        CustomerRules::SaveInput in;
        in.editMode = EditMode.mode();
        in.pending = ADOCustomerPage->isEditing();
        in.dataType = cbDataType->currentText();
        in.companyName = edCompanyName->text();
        in.mainLinkMan = edMainLinkMan->text();
        in.address = edAddress->text();
        in.selfDataFlag = SelfDataFlag;
        // Exceptions from save, such as a failed commit, go to guarded and leave the window in its
        // editing mode.
        const CustomerRules::SaveVerdict verdict = m_rules->save(in, *ADOCustomerPage, [this] { DS_Customer->writeBack(); });
        switch (verdict) {
        // Each refusal keeps the editing mode and, for missing input, puts the focus on the field
        // at fault.
        case CustomerRules::SaveVerdict::Duplicate: dialogs().message(this, CustomerRules::verdictText(verdict)); return;
        case CustomerRules::SaveVerdict::NotPending: return;
        case CustomerRules::SaveVerdict::NoDataType:
            dialogs().notice(this, CustomerRules::verdictText(verdict));
            cbDataType->setFocus();
            return;
        case CustomerRules::SaveVerdict::NoName:
            dialogs().notice(this, CustomerRules::verdictText(verdict));
            edCompanyName->setFocus();
            return;
        case CustomerRules::SaveVerdict::Save: break;
        }
        // Only a completed save leaves the editing mode.
        SetEditMode(0);
    });
}

void CustomerWindow::TB_CancelClick()
{
    guarded([this] {
        ADOCustomerPage->cancel();
        // After the data set drops the pending change, the binding reloads the controls from the
        // current row.
        DS_Customer->refresh();
        SetEditMode(0);
    });
}

void CustomerWindow::TB_DeleteClick()
{
    // The rows come last first, so removing one leaves the indices of the rows still to remove
    // unchanged.
    const QList<int> rows = selectedRowsLastFirst(DBG_Customer);
    if (rows.isEmpty() || !ADOCustomerPage->isOpen())
        return;
    // Deleting moves the current row, which would post a pending record past its checks.
    if (refusedWhileEditing() || !dialogs().askYesNo(this, kDeleteQuestion))
        return;
    removeRows(this, *ADOCustomerPage, rows);
}

// The record buttons move within the page on show; the paging buttons fetch other pages.
void CustomerWindow::TB_FirstClick()
{
    if (!refusedWhileEditing())
        moveRecord(this, *ADOCustomerPage, &DataSet::first);
}

void CustomerWindow::TB_PrioClick()
{
    if (!refusedWhileEditing())
        moveRecord(this, *ADOCustomerPage, &DataSet::prior);
}

void CustomerWindow::TB_NextClick()
{
    if (!refusedWhileEditing())
        moveRecord(this, *ADOCustomerPage, &DataSet::next);
}

void CustomerWindow::TB_LastClick()
{
    if (!refusedWhileEditing())
        moveRecord(this, *ADOCustomerPage, &DataSet::last);
}

void CustomerWindow::Button1Click() { DBG_Customer->selectAll(); }

// Empty boxes add no condition. quick is true, so ShowQueryTotals enables the paging buttons.
void CustomerWindow::SB_QryClick()
{
    QuickQueryInput in;
    in.companyName = edQryCName->text();
    in.linkMan = QryCLinkMan->text();
    in.dataType = cbxDataType->currentText();
    in.area = cbx_Area->currentText();
    in.level = cbxLevel->currentText();
    in.source = cbxSource->currentText();
    in.reject = cbxReject->currentText();
    runQuery(CustomerQuery::build(SelfDataFlag, in), true);
}

// The refusal is checked before guarded, so a refused query never touches the pager.
void CustomerWindow::runQuery(const FilterTriple& filter, bool quick)
{
    // A new page would discard the record being added or edited.
    if (refusedWhileEditing())
        return;
    guarded([&] { executeQuery(filter, quick); });
}

// The pager runs the count and page 1 first; the labels and buttons change only if both succeed,
// since a throw skips the two calls below.
void CustomerWindow::executeQuery(const FilterTriple& filter, bool quick)
{
    m_pager->run(filter);
    pageFetched();
    ShowQueryTotals(quick);
}

// Each query is saved at most once: the button stays disabled until the next query, unless the
// insert failed.
void CustomerWindow::btSaveQueryClick()
{
    guarded([this] {
        QueryHistory::WriteActionLog(DM_Init(), *m_pager, QueryHistory::queryAction());
        // The button is disabled only after the log is written, so a failed write leaves it
        // available for another try.
        btSaveQuery->setEnabled(false);
        dialogs().message(this, QStringLiteral("成功保存上一次的查询条件"));
    });
}

// A new page comes in ID order: no column is sorted any more.
void CustomerWindow::pageFetched() { DBG_Customer->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder); }

void CustomerWindow::ShowQueryTotals(bool quick)
{
    Edit1->setText(m_pager->totalLabel());
    LbTotalPage->setText(m_pager->totalPageLabel());
    LbCurrentPage->setText(m_pager->currentPageLabel());
    // The paging buttons are enabled for a quick query, or for any query over one page; they are
    // not disabled here. Example: an advanced query with 80 rows leaves them in their previous
    // state.
    if (quick || m_pager->total().recordCount > CustomerPager::PageSize)
        for (QPushButton* b : {BtnFirst, BtnPri, BtnNext, BtnLast})
            b->setEnabled(true);
    btSaveQuery->setEnabled(true);
}

// Each paging handler updates the grid's sort indicator and the page label only when the pager
// actually fetched, since the pager returns false at its bound.
void CustomerWindow::BtnFirstClick()
{
    if (refusedWhileEditing())
        return;
    guarded([this] {
        if (m_pager->firstPage()) {
            pageFetched();
            LbCurrentPage->setText(m_pager->currentPageLabel());
        }
    });
}

void CustomerWindow::BtnPriClick()
{
    if (refusedWhileEditing())
        return;
    guarded([this] {
        if (m_pager->priorPage()) {
            pageFetched();
            LbCurrentPage->setText(m_pager->currentPageLabel());
        }
    });
}

void CustomerWindow::BtnNextClick()
{
    if (refusedWhileEditing())
        return;
    guarded([this] {
        if (m_pager->nextPage()) {
            pageFetched();
            LbCurrentPage->setText(m_pager->currentPageLabel());
        }
    });
}

void CustomerWindow::BtnLastClick()
{
    if (refusedWhileEditing())
        return;
    guarded([this] {
        if (m_pager->lastPage()) {
            pageFetched();
            LbCurrentPage->setText(m_pager->currentPageLabel());
        }
    });
}

// A non-empty refusal text keeps the window open.
void CustomerWindow::closeEvent(QCloseEvent* event)
{
    const QString refusal = EditMode.closeRefusal();
    if (!refusal.isEmpty()) {
        dialogs().notice(this, refusal);
        event->ignore();
        return;
    }
    event->accept();
}

bool CustomerWindow::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Alt shortcuts need ShortcutOverride too: accepting it stops other shortcuts from claiming
    // the key before KeyPress arrives.
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    auto* widget = qobject_cast<QWidget*>(watched);

    // The toolbar's Alt letters work while the focus is inside this window.
    if (key->modifiers() == Qt::AltModifier && widget && (widget == this || isAncestorOf(widget))) {
        // Only widgets inside this window count, since the filter sees every widget in the
        // application.
        if (QToolButton* b = m_toolBar->acceleratorButton(key->key())) {
            // The click happens on KeyPress only, so one press clicks once even though both event
            // types are accepted.
            if (type == QEvent::KeyPress)
                b->click();
            event->accept();
            return true;
        }
    }

    // Enter in a quick-query box runs the query, as "查   询" would.
    if (type == QEvent::KeyPress && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && widget
        && SB_Qry->parentWidget()->isAncestorOf(widget)
        && (qobject_cast<QLineEdit*>(widget) || qobject_cast<QComboBox*>(widget))) {
        // The key is consumed even when the button is hidden or disabled, so Enter never reaches
        // the box itself.
        if (SB_Qry->isVisible() && SB_Qry->isEnabled())
            SB_Qry->click();
        return true;
    }

    // In the detail form, Enter in a line or combo box moves to the next field, as Tab does; memos
    // keep Enter for line breaks. Unlike the quick-query check, any modifier, keypad included,
    // skips this branch.
    if (type == QEvent::KeyPress && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        && key->modifiers() == Qt::NoModifier && widget && MainFrame->isAncestorOf(widget)
        && (qobject_cast<QLineEdit*>(widget) || qobject_cast<QComboBox*>(widget))) {
        focusNextChild();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
