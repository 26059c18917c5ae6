#pragma once

#include "admin/dictionary_rules.h"

#include <QDialog>
#include <functional>
#include <memory>

class DataSet;
class QTableView;
class RecordToolbar;

// The dictionary editor (TfrmMaster): one modal window kept for the whole run, opened on one of
// the seven dictionaries at a time, with a one-column grid "名称" that edits in place.
class DictionaryWindow : public QDialog {
    Q_OBJECT
public:
    explicit DictionaryWindow(QWidget* parent = nullptr);
    ~DictionaryWindow() override;

    // Sets the caption, reopens ADOMaster on the table (a row left pending is lost); DbError when the
    // table does not exist (the editor is then not shown).
    void openTable(const QString& table, const QString& caption);
    // openTable, then shows the editor modally; returns when it is closed.
    void showDictionary(const QString& table, const QString& caption);

    DataSet* master() const { return ADOMaster; }
    DictionaryRules& rules() { return *m_rules; }
    QTableView* grid() const { return DBGrid1; }

    void TB_AddClick();
    void TB_EditClick();
    void TB_DeleteClick();
    void TB_SaveClick();
    void TB_CancelClick();
    void TB_FirstClick();
    void TB_PrioClick();
    void TB_NextClick();
    void TB_LastClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void guarded(const std::function<void()>& work);
    void showCurrentInGrid(int row);
    void gridCurrentChanged(int row);
    void editCurrentCell();
    // Ends a cell editor that is open, keeping what was typed or not.
    void endEditing(bool keep);

    DataSet* ADOMaster = nullptr;
    std::unique_ptr<DictionaryRules> m_rules;
    RecordToolbar* m_toolBar = nullptr;
    QTableView* DBGrid1 = nullptr;
    bool m_syncingGrid = false;
};
