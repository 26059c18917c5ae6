/*
 * Builds a modal dialog around one data set, a toolbar and a one-column grid, and sends every user
 * action through DictionaryRules. A toolbar click first ends any open cell editor, keeping or
 * dropping its text, and then runs the rule inside guarded, which passes failures to
 * reportFailures. The grid and the data set are kept on the same row in both directions:
 * currentChanged and dataReset move the grid's selection, and the grid's row changes move the data
 * set through the rules. m_syncingGrid stops each side from triggering the other again. Cell edits
 * reach the data set only through NameColumnModel::setData, which moves to the edited row and then
 * sets the name.
 */
#include "admin/dictionary_window.h"

#include "core/data_module.h"
#include "platform/data_set.h"
#include "platform/data_set_model.h"
#include "platform/db_error.h"
#include "widgets/dialogs.h"
#include "widgets/record_toolbar.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// DataSource1: the grid's one column "名称", edited in place through the dictionary rules.
class NameColumnModel final : public DataSetModel {
public:
    NameColumnModel(DataSet* master, DictionaryRules& rules, std::function<void(const std::function<void()>&)> guarded,
                    QObject* parent)
        : DataSetModel(master, {{QStringLiteral("Name"), QStringLiteral("名称")}}, parent), m_rules(rules),
          m_guarded(std::move(guarded))
    {
    }
    // Every cell is editable whatever the data set's state, because setName puts a browsed row
    // into edit state when text arrives.
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return DataSetModel::flags(index) | Qt::ItemIsEditable;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // The editor starts from the displayed text, so closing it untouched hands back the same
        // text and setName sees no change.
        if (role == Qt::EditRole)
            return DataSetModel::data(index, Qt::DisplayRole);
        return DataSetModel::data(index, role);
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (!index.isValid() || role != Qt::EditRole)
            return false;
        bool done = false;
        // When the move or the name throws, the failure is reported through the window and done
        // stays false, so the view learns the edit was not taken.
        m_guarded([&] {
            // The editor may belong to a row other than the data set's current one. Moving first
            // settles the pending row before the new name lands on the edited row.
            m_rules.moveTo(index.row());
            m_rules.setName(value.toString());
            done = true;
        });
        return done;
    }

private:
    DictionaryRules& m_rules;
    std::function<void(const std::function<void()>&)> m_guarded;
};

// DBGrid1: a table view whose open cell editor a toolbar command can end first (the toolbar's
// buttons take no focus, so clicking them does not end the editing by itself).
class NameGrid final : public QTableView {
public:
    using QTableView::QTableView;
    void endEditing(bool keep)
    {
        // With no editor open the call does nothing.
        if (state() != QAbstractItemView::EditingState)
            return;
        // Visible direct children of the viewport, other than scroll bars, are treated as the open
        // editors. commitData sends their text through setData before closeEditor removes them.
        for (QWidget* editor : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!editor->isVisible() || editor->inherits("QScrollBar"))
                continue;
            if (keep)
                commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }
};

// The cast holds because DBGrid1 is created as a NameGrid in the constructor.
NameGrid* nameGrid(QTableView* view) { return static_cast<NameGrid*>(view); }

} // namespace

DictionaryWindow::DictionaryWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMaster"));
    setWindowTitle(QStringLiteral("基本资料"));
    setModal(true);
    // The rules keep a reference to this data set, so it must exist before they are made.
    ADOMaster = new DataSet(DM_Init().connection(), this);
    ADOMaster->setObjectName(QStringLiteral("ADOMaster"));
    m_rules = std::make_unique<DictionaryRules>(*ADOMaster);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    m_toolBar = new RecordToolbar(this);
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    using Button = RecordToolbar::Button;
    m_toolBar->onClick(Button::Add, this, &DictionaryWindow::TB_AddClick);
    m_toolBar->onClick(Button::Edit, this, &DictionaryWindow::TB_EditClick);
    m_toolBar->onClick(Button::Delete, this, &DictionaryWindow::TB_DeleteClick);
    m_toolBar->onClick(Button::Save, this, &DictionaryWindow::TB_SaveClick);
    m_toolBar->onClick(Button::Cancel, this, &DictionaryWindow::TB_CancelClick);
    m_toolBar->onClick(Button::First, this, &DictionaryWindow::TB_FirstClick);
    m_toolBar->onClick(Button::Prio, this, &DictionaryWindow::TB_PrioClick);
    m_toolBar->onClick(Button::Next, this, &DictionaryWindow::TB_NextClick);
    m_toolBar->onClick(Button::Last, this, &DictionaryWindow::TB_LastClick);
    layout->addWidget(m_toolBar);

    // The model gets guarded as a callback, so an edit committed from the grid reports failures
    // the same way a toolbar command does.
    auto* model = new NameColumnModel(ADOMaster, *m_rules, [this](const std::function<void()>& work) { guarded(work); }, this);
    model->setObjectName(QStringLiteral("DataSource1"));
    DBGrid1 = new NameGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(model);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // With AnyKeyPressed, typing on a row starts editing it without pressing Edit first.
    DBGrid1->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked
                             | QAbstractItemView::EditKeyPressed);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->verticalHeader()->setDefaultSectionSize(DBGrid1->fontMetrics().height() + 8);
    // The filter gives the grid Insert, Ctrl+Delete and the toolbar's Alt keys.
    DBGrid1->installEventFilter(this);
    layout->addWidget(DBGrid1, 1);
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { gridCurrentChanged(current.isValid() ? current.row() : -1); });
    connect(ADOMaster, &DataSet::currentChanged, this, &DictionaryWindow::showCurrentInGrid);
    // A reset leaves the grid without its current row, so the grid is placed again from recNo.
    connect(ADOMaster, &DataSet::dataReset, this, [this] { showCurrentInGrid(ADOMaster->recNo()); });

    resize(640, 480);
}

DictionaryWindow::~DictionaryWindow() = default;

void DictionaryWindow::guarded(const std::function<void()>& work) { reportFailures(this, work); }

void DictionaryWindow::openTable(const QString& table, const QString& caption)
{
    // An editor still open from the previous table is dropped, not committed, since its row
    // belongs to the table being closed.
    endEditing(false);
    setWindowTitle(caption);
    m_rules->open(table);
    // The grid is placed explicitly after opening instead of waiting for a signal from the data
    // set.
    showCurrentInGrid(ADOMaster->recNo());
}

void DictionaryWindow::showDictionary(const QString& table, const QString& caption)
{
    openTable(table, caption);
    if (parentWidget())
        move(parentWidget()->window()->frameGeometry().center() - rect().center());
    exec();
}

void DictionaryWindow::showCurrentInGrid(int row)
{
    // Does nothing while gridCurrentChanged is moving the data set, and for rows the model lacks,
    // such as -1 on an empty set.
    if (m_syncingGrid || row < 0 || row >= DBGrid1->model()->rowCount())
        return;
    const QModelIndex current = DBGrid1->selectionModel()->currentIndex();
    if (current.isValid() && current.row() == row)
        return;
    // The flag keeps currentRowChanged, fired by setCurrentIndex, from feeding back into
    // gridCurrentChanged.
    m_syncingGrid = true;
    DBGrid1->selectionModel()->setCurrentIndex(DBGrid1->model()->index(row, 0),
                                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    DBGrid1->scrollTo(DBGrid1->model()->index(row, 0));
    m_syncingGrid = false;
}

void DictionaryWindow::gridCurrentChanged(int row)
{
    // Skips moves the window makes itself and clicks on the row that is already current, so
    // clicking the pending row does not settle it.
    if (m_syncingGrid || row < 0 || !ADOMaster->isOpen() || row == ADOMaster->recNo())
        return;
    m_syncingGrid = true;
    // While the move runs, the flag stops the data set's signals from re-selecting the grid. The
    // grid is then aligned once afterwards.
    guarded([&] { m_rules->moveTo(row); });
    m_syncingGrid = false;
    // The move may have dropped a new row or written one: the grid follows the data set.
    showCurrentInGrid(ADOMaster->recNo());
}

void DictionaryWindow::editCurrentCell()
{
    // recNo picks the cell: after add it is the appended row, after edit the current row.
    const QModelIndex cell = DBGrid1->model()->index(ADOMaster->recNo(), 0);
    if (!cell.isValid())
        return;
    DBGrid1->setFocus();
    DBGrid1->setCurrentIndex(cell);
    DBGrid1->edit(cell);
}

void DictionaryWindow::TB_AddClick()
{
    // Text still open in a cell is committed first, so it stays with the row that add or the move
    // leaves.
    endEditing(true);
    guarded([this] {
        if (m_rules->add())
            editCurrentCell();
    });
}

void DictionaryWindow::TB_EditClick()
{
    endEditing(true);
    guarded([this] {
        if (m_rules->edit())
            editCurrentCell();
    });
}

void DictionaryWindow::TB_DeleteClick()
{
    endEditing(true);
    // With no rows there is nothing to ask about or delete.
    if (!m_rules->hasRows())
        return;
    // Only the delete runs inside guarded; the question itself is not part of the failure
    // reporting.
    if (!dialogs().askYesNo(this, DictionaryRules::deleteQuestion()))
        return;
    guarded([this] { m_rules->remove(); });
}

void DictionaryWindow::endEditing(bool keep) { nameGrid(DBGrid1)->endEditing(keep); }

void DictionaryWindow::TB_SaveClick()
{
    // A cell still being typed in is part of the row.
    endEditing(true);
    guarded([this] { m_rules->save(); });
}

void DictionaryWindow::TB_CancelClick()
{
    // The open editor's text is discarded instead of committed, since the pending row is dropped
    // anyway.
    endEditing(false);
    guarded([this] { m_rules->cancel(); });
}

void DictionaryWindow::TB_FirstClick()
{
    endEditing(true);
    guarded([this] { m_rules->first(); });
}

void DictionaryWindow::TB_PrioClick()
{
    endEditing(true);
    guarded([this] { m_rules->prior(); });
}

void DictionaryWindow::TB_NextClick()
{
    endEditing(true);
    guarded([this] { m_rules->next(); });
}

void DictionaryWindow::TB_LastClick()
{
    endEditing(true);
    guarded([this] { m_rules->last(); });
}

bool DictionaryWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The toolbar's Alt letters while the grid has the focus.
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The grid's own keys: Insert adds a row, Ctrl+Delete deletes the current one (after the question).
        if (key->key() == Qt::Key_Insert && key->modifiers() == Qt::NoModifier) {
            TB_AddClick();
            return true;
        }
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::ControlModifier) {
            TB_DeleteClick();
            return true;
        }
        // A key pressed with Alt alone that matches a toolbar button clicks that button and is
        // consumed; any other key passes on to the grid.
        if (key->modifiers() == Qt::AltModifier)
            if (QToolButton* b = m_toolBar->acceleratorButton(key->key())) {
                b->click();
                return true;
            }
    }
    return QDialog::eventFilter(watched, event);
}
