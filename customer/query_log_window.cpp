/*
 * A modal dialog that lists Action_log through a DataSet on the data module's connection, shown by
 * a DataSetModel in a read-only table, with the current row's Translate_Sql text in a memo
 * beneath. The grid's current row and the DataSet's record number are kept in step both ways. The
 * grid's currentRowChanged moves the record, the DataSet's currentChanged moves the grid, and
 * m_syncing stops each change from echoing back. Each show event closes and reopens the DataSet,
 * and the context menu's one action deletes the current record after a yes/no question.
 */
#include "customer/query_log_window.h"

#include "core/data_module.h"
#include "customer/query_history.h"
#include "platform/data_set.h"
#include "platform/data_set_model.h"
#include "platform/db_error.h"
#include "widgets/dialogs.h"

#include <QAction>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>
#include <functional>
#include <stdexcept>

namespace {

const QString kDeleteQuestion = QStringLiteral("确实要删除当前数据吗？");

} // namespace

QueryLogWindow::QueryLogWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmQueryLog"));
    setWindowTitle(QStringLiteral("查询历史条件日志"));
    setModal(true);

    ADO_QueryLog = new DataSet(DM_Init().connection(), this);
    ADO_QueryLog->setObjectName(QStringLiteral("ADO_QueryLog"));
    ADO_QueryLog->setTableName(QueryHistory::tableName());

    // Five columns are shown in this order, each with its heading; the column indices used for the
    // widths below follow it.
    m_model = new DataSetModel(ADO_QueryLog,
                               {{QStringLiteral("UserCode"), QStringLiteral("用户编号")},
                                {QStringLiteral("Action_Des"), QStringLiteral("操作类型")},
                                {QStringLiteral("Action_DateTime"), QStringLiteral("操作时间")},
                                {QStringLiteral("RecordCount"), QStringLiteral("记录数")},
                                {QStringLiteral("Translate_Sql"), QStringLiteral("过滤条件")}},
                               this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(m_model);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setAlternatingRowColors(true);
    DBGrid1->verticalHeader()->setDefaultSectionSize(DBGrid1->fontMetrics().height() + 6);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    // Widths for the first four columns only; the fifth, the conditions, stretches to fill the
    // rest.
    const int widths[] = {80, 70, 150, 70};
    for (int i = 0; i < 4; ++i)
        DBGrid1->setColumnWidth(i, widths[i]);
    // An invalid index arrives as -1, which gridCurrentChanged ignores.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { gridCurrentChanged(current.isValid() ? current.row() : -1); });

    PopupMenu1 = new QMenu(DBGrid1);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N1 = PopupMenu1->addAction(QStringLiteral("删除"));
    N1->setObjectName(QStringLiteral("N1"));
    connect(N1, &QAction::triggered, this, &QueryLogWindow::N1Click);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position comes in the viewport's coordinates, so it is mapped from the viewport to open
    // the menu under the cursor.
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(pos)); });
    layout->addWidget(DBGrid1, 3);

    DBMemo1 = new QPlainTextEdit(this);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->setReadOnly(true);
    DBMemo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    DBMemo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    DBMemo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(DBMemo1, 1);

    // Record moves in the DataSet select the matching grid row and refresh the memo; a reset or a
    // removed row only refreshes the memo.
    connect(ADO_QueryLog, &DataSet::currentChanged, this, [this](int row) {
        showCurrentInGrid(row);
        showDescription();
    });
    connect(ADO_QueryLog, &DataSet::dataReset, this, &QueryLogWindow::showDescription);
    connect(ADO_QueryLog, &DataSet::rowRemoved, this, &QueryLogWindow::showDescription);

    resize(760, 480);
}

int QueryLogWindow::showModal()
{
    centreOnOwner();
    return exec();
}

void QueryLogWindow::centreOnOwner()
{
    QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    // A hidden or missing owner gives an invalid rectangle, so the dialog centres on its screen or
    // the primary screen instead; with no screen at all it stays where it is.
    QRect area = owner && owner->isVisible() ? owner->frameGeometry() : QRect();
    if (!area.isValid()) {
        const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
        if (!s)
            return;
        area = s->availableGeometry();
    }
    QRect frame = frameGeometry();
    frame.moveCenter(area.center());
    move(frame.topLeft());
}

void QueryLogWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // FormShow runs after the base class on every showing, so the table is reread each time the
    // dialog appears.
    FormShow();
}

void QueryLogWindow::FormShow()
{
    reportFailures(this, [this] {
        // Closing before opening makes the query run again even when the set was already open;
        // failures go to reportFailures instead of leaving the show event.
        ADO_QueryLog->close();
        ADO_QueryLog->open();
    });
    if (ADO_QueryLog->isOpen() && !ADO_QueryLog->isEmpty())
        showCurrentInGrid(ADO_QueryLog->recNo());
    showDescription();
}

void QueryLogWindow::N1Click()
{
    // Nothing to delete when the set is closed, empty or has no current record, and then no
    // question is asked.
    if (!ADO_QueryLog->isOpen() || ADO_QueryLog->isEmpty() || ADO_QueryLog->recNo() < 0)
        return;
    if (!dialogs().askYesNo(this, kDeleteQuestion))
        return;
    reportFailures(this, [this] { ADO_QueryLog->remove(); });
    showDescription();
}

void QueryLogWindow::showCurrentInGrid(int row)
{
    // Out-of-range rows are ignored, as is any call made while a change from the grid is being
    // applied.
    if (m_syncing || row < 0 || row >= m_model->rowCount())
        return;
    const QModelIndex current = DBGrid1->selectionModel()->currentIndex();
    if (current.isValid() && current.row() == row)
        return;
    // setCurrentIndex emits currentRowChanged; with the flag set, gridCurrentChanged returns at
    // once instead of setting the record number back.
    m_syncing = true;
    DBGrid1->selectionModel()->setCurrentIndex(m_model->index(row, 0),
                                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_syncing = false;
}

void QueryLogWindow::gridCurrentChanged(int row)
{
    // m_syncing set here means the change came from showCurrentInGrid, so the DataSet already
    // stands on this row.
    if (m_syncing || row < 0 || !ADO_QueryLog->isOpen())
        return;
    m_syncing = true;
    // setRecNo may emit currentChanged; the flag makes showCurrentInGrid ignore it, and the memo
    // is refreshed below.
    reportFailures(this, [&] { ADO_QueryLog->setRecNo(row); });
    m_syncing = false;
    showDescription();
}

void QueryLogWindow::showDescription()
{
    // With no current record the memo is cleared rather than left showing a deleted row.
    const bool hasRow = ADO_QueryLog->isOpen() && !ADO_QueryLog->isEmpty() && ADO_QueryLog->recNo() >= 0;
    DBMemo1->setPlainText(hasRow ? ADO_QueryLog->asString(QStringLiteral("Translate_Sql")) : QString());
}
