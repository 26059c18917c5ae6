/*
 * Window for keeping a log of customer data errors and whether each one has been corrected. A list
 * tab with a filter panel and grid, and a detail tab with bound editors, both work on one DataSet,
 * ADOAdjust. Toolbar buttons add, edit, save, cancel, delete, move between rows, and import or
 * export workbooks. While a row is being added or edited, EditMode makes page changes, navigation,
 * filtering, import, export, delete and close refuse with a notice. The grid's current row and the
 * dataset's current row are kept in step by two handlers guarded by m_syncingGrid. An
 * application-wide event filter routes Alt letters to toolbar buttons.
 */
#include "errordata/adjust_data_log_window.h"

#include "core/data_module.h"
#include "core/wait_indicator.h"
#include "errordata/adjust_log_exchange.h"
#include "errordata/adjust_log_rules.h"
#include "office/workbook_reader.h"
#include "office/workbook_writer.h"
#include "platform/data_set.h"
#include "platform/data_set_model.h"
#include "platform/db_error.h"
#include "widgets/date_box.h"
#include "widgets/dialogs.h"
#include "widgets/record_commands.h"
#include "widgets/field_binding.h"
#include "widgets/record_toolbar.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Right-aligned label used for every field caption on both pages.
QLabel* caption(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// Editable, but typed text is never added to the list. The first item is selected initially, and
// currentText, typed or picked, goes into the filter.
QComboBox* typedList(const char* name, const QStringList& items, QWidget* parent)
{
    auto* b = new QComboBox(parent);
    b->setObjectName(QLatin1String(name));
    b->setEditable(true);
    b->setInsertPolicy(QComboBox::NoInsert);
    b->addItems(items);
    b->setCurrentIndex(0);
    return b;
}

} // namespace

AdjustDataLogWindow::AdjustDataLogWindow(QWidget* parent) : QWidget(parent)
{
    // The dataset gets its initial SQL here but is not opened; FormShow opens it on the first
    // show.
    ADOAdjust = new DataSet(DM_Init().connection(), this);
    ADOAdjust->setObjectName(QStringLiteral("ADOAdjust"));
    ADOAdjust->setSql(AdjustLogRules::initialSql());
    DataSource1 = new FieldBinding(ADOAdjust, this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    buildToolBar();
    layout->addWidget(m_toolBar);

    PageInput = new QTabWidget(this);
    PageInput->setObjectName(QStringLiteral("PageInput"));
    PageInput->addTab(buildListPage(), QStringLiteral("客户列表"));
    PageInput->addTab(buildDetailPage(), QStringLiteral("详细资料"));
    layout->addWidget(PageInput, 1);
    connect(PageInput, &QTabWidget::currentChanged, this, &AdjustDataLogWindow::PageInputChanging);

    connect(ADOAdjust, &DataSet::currentChanged, this, &AdjustDataLogWindow::showCurrentInGrid);
    // The check box is not bound to a field, so it is refreshed on every row move, reload and
    // state change.
    connect(ADOAdjust, &DataSet::currentChanged, this, &AdjustDataLogWindow::showAdjustFlag);
    connect(ADOAdjust, &DataSet::dataReset, this, &AdjustDataLogWindow::showAdjustFlag);
    connect(ADOAdjust, &DataSet::stateChanged, this, &AdjustDataLogWindow::showAdjustFlag);
    // Installed on the application, so key events for any widget pass through eventFilter; the
    // destructor removes it.
    qApp->installEventFilter(this);

    // Needs MainFrame, so it must come after buildDetailPage has run.
    SetEditMode(0);
    resize(860, 560);
}

AdjustDataLogWindow::~AdjustDataLogWindow() { qApp->removeEventFilter(this); }

// ---------------------------------------------------------------- layout

void AdjustDataLogWindow::buildToolBar()
{
    m_toolBar = new RecordToolbar(this);
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    using Button = RecordToolbar::Button;
    m_toolBar->onClick(Button::Add, this, &AdjustDataLogWindow::TB_AddClick);
    m_toolBar->onClick(Button::Edit, this, &AdjustDataLogWindow::TB_EditClick);
    m_toolBar->onClick(Button::Delete, this, &AdjustDataLogWindow::TB_DeleteClick);
    m_toolBar->onClick(Button::Save, this, &AdjustDataLogWindow::TB_SaveClick);
    m_toolBar->onClick(Button::Cancel, this, &AdjustDataLogWindow::TB_CancelClick);
    m_toolBar->onClick(Button::First, this, &AdjustDataLogWindow::TB_FirstClick);
    m_toolBar->onClick(Button::Prio, this, &AdjustDataLogWindow::TB_PrioClick);
    m_toolBar->onClick(Button::Next, this, &AdjustDataLogWindow::TB_NextClick);
    m_toolBar->onClick(Button::Last, this, &AdjustDataLogWindow::TB_LastClick);
    TB_Import = m_toolBar->addButton(QStringLiteral("TB_Import"), QStringLiteral("导入"));
    connect(TB_Import, &QToolButton::clicked, this, &AdjustDataLogWindow::TB_ImportClick);
    ToolButton1 = m_toolBar->addButton(QStringLiteral("ToolButton1"), QStringLiteral("导出"));
    connect(ToolButton1, &QToolButton::clicked, this, &AdjustDataLogWindow::ToolButton1Click);
}

QWidget* AdjustDataLogWindow::buildListPage()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(4, 4, 4, 4);

    auto* panel = new QWidget(page);
    panel->setObjectName(QStringLiteral("QueryPanel"));
    auto* h = new QHBoxLayout(panel);
    h->setContentsMargins(0, 0, 0, 0);
    edQryCName = new QLineEdit(panel);
    edQryCName->setObjectName(QStringLiteral("edQryCName"));
    cbxDataType = typedList("cbxDataType", AdjustLogRules::dataTypeItems(), panel);
    cbxAdjustFlag = typedList("cbxAdjustFlag", AdjustLogRules::adjustFlagItems(), panel);
    SB_Qry = new QPushButton(QStringLiteral("查   询"), panel);
    SB_Qry->setObjectName(QStringLiteral("SB_Qry"));
    connect(SB_Qry, &QPushButton::clicked, this, &AdjustDataLogWindow::SB_QryClick);
    // Enter in a filter box runs the filter.
    connect(edQryCName, &QLineEdit::returnPressed, SB_Qry, &QPushButton::click);
    h->addWidget(caption(QStringLiteral("客户名称："), panel));
    h->addWidget(edQryCName, 2);
    h->addWidget(caption(QStringLiteral("数据类型："), panel));
    h->addWidget(cbxDataType, 1);
    h->addWidget(caption(QStringLiteral("是否已更正："), panel));
    h->addWidget(cbxAdjustFlag, 1);
    h->addWidget(SB_Qry);
    v->addWidget(panel);

    // The fifth column, Adjust_Flag, gets no fixed width below; it takes the stretched last
    // section.
    m_gridModel = new DataSetModel(ADOAdjust,
                                   {{QStringLiteral("Customer_Name"), QStringLiteral("客户名称")},
                                    {QStringLiteral("Data_Type"), QStringLiteral("数据类型")},
                                    {QStringLiteral("Note"), QStringLiteral("数据错误描述")},
                                    {QStringLiteral("Customer_Code"), QStringLiteral("客户编号")},
                                    {QStringLiteral("Adjust_Flag"), QStringLiteral("是否已更改")}},
                                   this);
    DBG_Customer = new QTableView(page);
    DBG_Customer->setObjectName(QStringLiteral("DBG_Customer"));
    DBG_Customer->setModel(m_gridModel);
    DBG_Customer->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBG_Customer->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DBG_Customer->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBG_Customer->setSortingEnabled(true);
    DBG_Customer->horizontalHeader()->setSortIndicatorShown(true);
    // Sorting is enabled, but indicator -1 leaves rows in the dataset's order until a header is
    // clicked.
    DBG_Customer->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    DBG_Customer->horizontalHeader()->setStretchLastSection(true);
    DBG_Customer->verticalHeader()->setDefaultSectionSize(DBG_Customer->fontMetrics().height() + 6);
    DBG_Customer->setAlternatingRowColors(true);
    const int widths[] = {220, 80, 280, 130};
    for (int i = 0; i < 4; ++i)
        DBG_Customer->setColumnWidth(i, widths[i]);
    // A new grid row moves the dataset, through gridCurrentChanged.
    connect(DBG_Customer->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { gridCurrentChanged(current.isValid() ? current.row() : -1); });
    connect(DBG_Customer, &QTableView::doubleClicked, this, &AdjustDataLogWindow::DBG_CustomerDblClick);
    v->addWidget(DBG_Customer, 1);
    return page;
}

QWidget* AdjustDataLogWindow::buildDetailPage()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(6, 6, 6, 6);
    MainFrame = new QWidget(page);
    MainFrame->setObjectName(QStringLiteral("MainFrame"));
    auto* g = new QGridLayout(MainFrame);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(6);

    // Not editable, unlike the filter combos, so only listed data types can be stored.
    dbcbx_DataType = new QComboBox(MainFrame);
    dbcbx_DataType->setObjectName(QStringLiteral("dbcbx_DataType"));
    dbcbx_DataType->addItems(AdjustLogRules::dataTypeItems());
    DataSource1->bind(dbcbx_DataType, QStringLiteral("Data_Type"));
    edCCode = new QLineEdit(MainFrame);
    edCCode->setObjectName(QStringLiteral("edCCode"));
    DataSource1->bind(edCCode, QStringLiteral("Customer_Code"));
    edCName = new QLineEdit(MainFrame);
    edCName->setObjectName(QStringLiteral("edCName"));
    DataSource1->bind(edCName, QStringLiteral("Customer_Name"));
    mmNote = new QPlainTextEdit(MainFrame);
    mmNote->setObjectName(QStringLiteral("mmNote"));
    mmNote->setTabChangesFocus(true);
    DataSource1->bind(mmNote, QStringLiteral("Note"));
    // Left unbound: showAdjustFlag fills it, and TB_SaveClick writes it.
    cbAdjustFlag = new QCheckBox(QStringLiteral("数据已更正"), MainFrame);
    cbAdjustFlag->setObjectName(QStringLiteral("cbAdjustFlag"));
    dtCreateDate = new DateBox(MainFrame);
    dtCreateDate->setObjectName(QStringLiteral("dtCreateDate"));
    // Shown only. The create date is never edited in this window.
    dtCreateDate->setReadOnly(true);
    dtCreateDate->setEnabled(false);
    DataSource1->bind(dtCreateDate, QStringLiteral("Create_Date"));

    auto note = [&](const QString& text) {
        auto* l = new QLabel(text, MainFrame);
        l->setStyleSheet(QStringLiteral("color: gray;"));
        return l;
    };
    g->addWidget(caption(QStringLiteral("数据类型："), MainFrame), 0, 0);
    g->addWidget(dbcbx_DataType, 0, 1);
    g->addWidget(caption(QStringLiteral("客户编号："), MainFrame), 1, 0);
    g->addWidget(edCCode, 1, 1);
    g->addWidget(note(QStringLiteral("(可为空)")), 1, 2);
    g->addWidget(caption(QStringLiteral("客户名称："), MainFrame), 2, 0);
    g->addWidget(edCName, 2, 1);
    auto* required = note(QStringLiteral("(不可为空)"));
    required->setStyleSheet(QStringLiteral("color: red;"));
    g->addWidget(required, 2, 2);
    auto* noteCaption = caption(QStringLiteral("错误内容："), MainFrame);
    noteCaption->setAlignment(Qt::AlignRight | Qt::AlignTop);
    g->addWidget(noteCaption, 3, 0);
    // The note spans two columns, and row 3 takes all the spare height.
    g->addWidget(mmNote, 3, 1, 1, 2);
    g->addWidget(cbAdjustFlag, 4, 1);
    g->addWidget(caption(QStringLiteral("创建日期："), MainFrame), 5, 0);
    g->addWidget(dtCreateDate, 5, 1);
    g->setColumnStretch(1, 1);
    g->setColumnMinimumWidth(1, 360);
    g->setRowStretch(3, 1);
    v->addWidget(MainFrame, 1);
    return page;
}

// ---------------------------------------------------------------- behaviour

void AdjustDataLogWindow::guarded(const std::function<void()>& work) { reportFailures(this, work); }

void AdjustDataLogWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // FormShow runs on the first show only, so later shows keep the current page and rows.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void AdjustDataLogWindow::FormShow()
{
    guarded([this] {
        // A failed open is reported through guarded, and the page and mode are still reset
        // afterwards.
        if (!ADOAdjust->isOpen())
            ADOAdjust->open();
    });
    PageInput->setCurrentIndex(0);
    SetEditMode(0);
}

// Mode 0 is viewing, 1 adding and 2 editing, as the callers pass them. The details panel is
// enabled only while editing.
void AdjustDataLogWindow::SetEditMode(int mode)
{
    EditMode.setMode(mode);
    setWindowTitle(AdjustLogRules::caption(EditMode.mode()));
    // The details panel gives up the focus when it is disabled; it stays in the window, where the
    // toolbar's Alt letters work.
    const bool focusInside = MainFrame->isAncestorOf(QApplication::focusWidget());
    MainFrame->setEnabled(EditMode.isEditing());
    if (focusInside && !EditMode.isEditing())
        PageInput->setFocus();
}

void AdjustDataLogWindow::closeEvent(QCloseEvent* event)
{
    const QString refusal = EditMode.closeRefusal();
    if (!refusal.isEmpty()) {
        dialogs().notice(this, refusal);
        event->ignore();
        return;
    }
    event->accept();
}

// Returns true after showing the notice; each caller then stops.
bool AdjustDataLogWindow::refusedWhileEditing()
{
    const QString refusal = EditMode.navigationRefusal();
    if (refusal.isEmpty())
        return false;
    dialogs().notice(this, refusal);
    return true;
}

// The pending row stays on the details page: the list cannot be shown while it is being added or edited.
void AdjustDataLogWindow::PageInputChanging(int index)
{
    // Setting the index back re-emits currentChanged; this flag keeps that second call from doing
    // anything.
    if (m_revertingPage)
        return;
    // m_pageIndex is the last accepted tab. The tab is restored before the notice appears.
    // TB_AddClick and TB_EditClick switch pages before entering edit mode, so their switch is
    // accepted.
    if (EditMode.isEditing() && index != m_pageIndex) {
        m_revertingPage = true;
        PageInput->setCurrentIndex(m_pageIndex);
        m_revertingPage = false;
        refusedWhileEditing();
        return;
    }
    m_pageIndex = index;
}

void AdjustDataLogWindow::showCurrentInGrid(int row)
{
    // Out-of-range rows are ignored, for example -1 on empty data. Skipping a row that is already
    // current avoids a pointless selection change.
    if (m_syncingGrid || row < 0 || row >= m_gridModel->rowCount())
        return;
    const QModelIndex current = DBG_Customer->selectionModel()->currentIndex();
    if (current.isValid() && current.row() == row)
        return;
    // Stops gridCurrentChanged from moving the dataset back in response.
    m_syncingGrid = true;
    DBG_Customer->selectionModel()->setCurrentIndex(m_gridModel->index(row, 0),
                                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_syncingGrid = false;
}

void AdjustDataLogWindow::gridCurrentChanged(int row)
{
    // While a row is being edited, the grid's current row can change without moving the dataset,
    // so the pending row is never left.
    if (m_syncingGrid || row < 0 || !ADOAdjust->isOpen() || ADOAdjust->isEditing())
        return;
    m_syncingGrid = true;
    guarded([&] { ADOAdjust->setRecNo(row); });
    m_syncingGrid = false;
}

// The check box shows Adjust_Flag of the current row (NULL as not ticked); it is written back only
// when the user changed it.
void AdjustDataLogWindow::showAdjustFlag()
{
    const bool ticked = ADOAdjust->isOpen() && !ADOAdjust->isEmpty() && ADOAdjust->asBool(QStringLiteral("Adjust_Flag"));
    cbAdjustFlag->setChecked(ticked);
}

void AdjustDataLogWindow::TB_AddClick()
{
    if (!EditMode.canBeginEdit())
        return;
    guarded([this] {
        if (!ADOAdjust->isOpen())
            ADOAdjust->open();
        // The page switches before SetEditMode, because PageInputChanging refuses switches once
        // editing.
        PageInput->setCurrentIndex(1);
        SetEditMode(1);
        AdjustLogRules::beginAdd(*ADOAdjust);
        dbcbx_DataType->setFocus();
    });
}

void AdjustDataLogWindow::TB_EditClick()
{
    // Edit needs an open dataset with a current row; otherwise the click does nothing.
    if (!EditMode.canBeginEdit() || !ADOAdjust->isOpen() || ADOAdjust->isEmpty())
        return;
    guarded([this] {
        PageInput->setCurrentIndex(1);
        SetEditMode(2);
        AdjustLogRules::beginEdit(*ADOAdjust);
        dbcbx_DataType->setFocus();
    });
}

void AdjustDataLogWindow::TB_SaveClick()
{
    // The name check runs in any mode, before anything is written.
    if (!AdjustLogRules::nameGiven(edCName->text())) {
        dialogs().message(this, AdjustLogRules::nameRequiredText());
        edCName->setFocus();
        return;
    }
    guarded([this] {
        if (ADOAdjust->isEditing()) {
            const bool ticked = cbAdjustFlag->isChecked();
            // Compared against the stored value before writeBack. Example: stored NULL with the
            // box unticked gives false against false, so nothing is written and NULL stays.
            const bool changed = ticked != ADOAdjust->asBool(QStringLiteral("Adjust_Flag"));
            DataSource1->writeBack();
            if (changed)
                ADOAdjust->setValue(QStringLiteral("Adjust_Flag"), ticked);
            ADOAdjust->post();
        }
        // If post throws, guarded reports it and this line is skipped, so the window stays in edit
        // mode with the row pending.
        SetEditMode(0);
    });
}

void AdjustDataLogWindow::TB_CancelClick()
{
    guarded([this] {
        if (ADOAdjust->isEditing())
            ADOAdjust->cancel();
        // The bound editors and the check box are reloaded from the row as it now stands.
        DataSource1->refresh();
        showAdjustFlag();
        SetEditMode(0);
    });
}

void AdjustDataLogWindow::TB_DeleteClick()
{
    // An empty selection or a closed dataset makes the click do nothing.
    const QList<int> rows = selectedRowsLastFirst(DBG_Customer);
    if (rows.isEmpty() || !ADOAdjust->isOpen())
        return;
    // Moving to a selected row would post the pending one past the name check.
    if (refusedWhileEditing() || !dialogs().askYesNo(this, AdjustLogRules::deleteQuestion()))
        return;
    // removeRows receives the rows in the order selectedRowsLastFirst returns them.
    removeRows(this, *ADOAdjust, rows);
}

void AdjustDataLogWindow::TB_FirstClick()
{
    if (!refusedWhileEditing())
        moveRecord(this, *ADOAdjust, &DataSet::first);
}

void AdjustDataLogWindow::TB_PrioClick()
{
    if (!refusedWhileEditing())
        moveRecord(this, *ADOAdjust, &DataSet::prior);
}

void AdjustDataLogWindow::TB_NextClick()
{
    if (!refusedWhileEditing())
        moveRecord(this, *ADOAdjust, &DataSet::next);
}

void AdjustDataLogWindow::TB_LastClick()
{
    if (!refusedWhileEditing())
        moveRecord(this, *ADOAdjust, &DataSet::last);
}

// While editing, PageInputChanging refuses this switch.
void AdjustDataLogWindow::DBG_CustomerDblClick() { PageInput->setCurrentIndex(1); }

void AdjustDataLogWindow::SB_QryClick()
{
    // Reopening the rows would drop the pending row unsaved.
    if (refusedWhileEditing())
        return;
    // Read before the dataset closes; a combo's text may be typed rather than picked.
    const AdjustLogRules::Filter filter{edQryCName->text(), cbxDataType->currentText(), cbxAdjustFlag->currentText()};
    guarded([&] {
        // If open fails, the dataset stays closed with the new SQL, and the grid is empty until
        // the next successful query.
        ADOAdjust->close();
        ADOAdjust->setSql(AdjustLogRules::filterSql(filter));
        ADOAdjust->open();
    });
    // New rows arrive in the query's order, so the old sort indicator would mislead.
    DBG_Customer->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
}

void AdjustDataLogWindow::ToolButton1Click()
{
    // The pending row would go into the workbook half-typed.
    if (refusedWhileEditing())
        return;
    guarded([this] { ExportToExcel(); });
}

// Does nothing on a closed or empty dataset or when the user cancels. The file name comes from
// newFilePath in the export folder.
void AdjustDataLogWindow::ExportToExcel()
{
    if (!ADOAdjust->isOpen() || ADOAdjust->isEmpty())
        return;
    if (!dialogs().askOkCancel(this, AdjustLogExchange::confirmText()))
        return;
    const QString path = AdjustLogExchange::newFilePath(AdjustLogExchange::exportFolder());
    {
        // The wait cursor, the progress display and the writer are destroyed at the closing brace,
        // before the file is announced or opened.
        WaitScope wait;
        WaitProgress progress(QStringLiteral("已导出 %1 条"));
        WorkbookWriter writer(path);
        AdjustLogExchange::write(*ADOAdjust, writer, [&](qint64 rows) { progress.step(rows); });
    }
    const QString shown = QDir::toNativeSeparators(path);
    dialogs().notice(this, AdjustLogExchange::doneText() + QStringLiteral("\n文件保存在：") + shown);
    // A failed open gives a second notice that names the file again.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        dialogs().notice(this, QStringLiteral("没有找到可以打开表格文件的程序，请自行打开导出的文件：\n") + shown);
}

void AdjustDataLogWindow::TB_ImportClick()
{
    // Appending the new rows would post the pending one past the name check.
    if (refusedWhileEditing())
        return;
    ImportFromExcel();
}

void AdjustDataLogWindow::ImportFromExcel()
{
    const QString path = dialogs().openFile(this, QString(), AdjustLogExchange::fileFilter());
    // An empty path means the file dialog was cancelled.
    if (path.isEmpty())
        return;
    qint64 count = 0;
    // Passed by reference to read, so a failure partway still reports the rows already imported.
    bool started = false;   // the workbook opened: from here on the count is shown on every way out
    guarded([&] {
        try {
            {
                WaitScope wait;
                auto reader = WorkbookReader::open(path);
                started = true;
                if (!ADOAdjust->isOpen())
                    ADOAdjust->open();
                WaitProgress progress(QStringLiteral("已导入 %1 行"));
                AdjustLogExchange::read(*reader, *ADOAdjust, count, [&](qint64 rows) { progress.step(rows); });
            }
        } catch (...) {
            // Before the workbook has opened, nothing was imported, so only the error is shown.
            // After it, the count is shown and then guarded reports the error.
            if (started)
                dialogs().message(this, AdjustLogExchange::countText(count));
            throw;
        }
        dialogs().message(this, AdjustLogExchange::countText(count));
    });
}

// ShortcutOverride is accepted so that the key arrives as a KeyPress rather than firing some
// shortcut. The button is clicked only on KeyPress, so each press clicks it once.
bool AdjustDataLogWindow::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    auto* widget = qobject_cast<QWidget*>(watched);
    // The toolbar's Alt letters work while the focus is inside this window.
    if (key->modifiers() == Qt::AltModifier && widget && (widget == this || isAncestorOf(widget))) {
        if (QToolButton* b = m_toolBar->acceleratorButton(key->key())) {
            if (type == QEvent::KeyPress)
                b->click();
            event->accept();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
