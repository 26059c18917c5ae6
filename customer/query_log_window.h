#pragma once

#include <QDialog>

class DataSet;
class DataSetModel;
class QAction;
class QMenu;
class QPlainTextEdit;
class QTableView;

// The history of saved queries and exports (frmQueryLog): every row of Action_log in a read-only
// grid, the current row's conditions in full below it, and "删除" in the grid's context menu.
// Made once and kept for the run; the main window shows it modally. Every showing rereads the table.
class QueryLogWindow : public QDialog {
    Q_OBJECT
public:
    explicit QueryLogWindow(QWidget* parent = nullptr);

    // Shows the window modally, centred on its owner.
    int showModal();

    // Handlers.
    void FormShow();   // the table read again
    void N1Click();    // "删除": the current row, after asking

    DataSet* queryLog() const { return ADO_QueryLog; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showCurrentInGrid(int row);
    void gridCurrentChanged(int row);
    void showDescription();
    void centreOnOwner();

    DataSet* ADO_QueryLog = nullptr;
    DataSetModel* m_model = nullptr;
    QTableView* DBGrid1 = nullptr;
    QPlainTextEdit* DBMemo1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* N1 = nullptr;
    bool m_syncing = false;
};
