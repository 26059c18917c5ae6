#pragma once

#include "admin/user_rules.h"

#include <QHash>
#include <QWidget>
#include <functional>
#include <memory>

class DataSet;
class DataSetModel;
class DateBox;
class FieldBinding;
class QCheckBox;
class QCloseEvent;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QTableView;
class QToolButton;
class RecordToolbar;

// User management (TfrmUser), an MDI child that only Admin reaches: the user list and the details
// of the current user with the nine rights. The window is freed when it closes, so each opening
// reads Pub_User afresh.
class UserWindow : public QWidget {
    Q_OBJECT
public:
    explicit UserWindow(QWidget* parent = nullptr);
    ~UserWindow() override;

    int editMode() const { return m_rules->mode(); }
    DataSet* users() const { return QryUser; }

    void FormShow();
    void TB_AddClick();
    void TB_EditClick();
    void TB_DeleteClick();
    void TB_SaveClick();
    void TB_CancelClick();
    void TB_FirstClick() { GotoRecord('F'); }
    void TB_PrioClick() { GotoRecord('P'); }
    void TB_NextClick() { GotoRecord('N'); }
    void TB_LastClick() { GotoRecord('L'); }
    void DBG_CustomerDblClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildToolBar();
    QWidget* buildListPage();
    QWidget* buildDetailPage();
    void SetEditMode(int mode);
    void GotoRecord(char where);
    void PageInputChanging(int index);
    // The rights' check boxes show the current row; a box the user never clicked is not written.
    void showRights();
    // The controls and the clicked rights into the pending row.
    void writeRecord();
    void showCurrentInGrid(int row);
    void gridCurrentChanged(int row);
    void guarded(const std::function<void()>& work);

    DataSet* QryUser = nullptr;
    std::unique_ptr<UserRules> m_rules;
    FieldBinding* DS_User = nullptr;
    DataSetModel* m_gridModel = nullptr;
    bool m_shown = false;
    int m_pageIndex = 0;
    bool m_revertingPage = false;
    bool m_syncingGrid = false;
    bool m_writingRights = false;

    RecordToolbar* ToolBar2 = nullptr;
    QTabWidget* PageInput = nullptr;
    QTableView* DBG_Customer = nullptr;
    QWidget* MainFrame = nullptr;
    QLineEdit* edUCode = nullptr;
    QLineEdit* edUName = nullptr;
    QPlainTextEdit* edAddress = nullptr;
    QPlainTextEdit* Memo = nullptr;
    QHash<QString, QCheckBox*> m_rights;   // by column
    QHash<QCheckBox*, bool> m_rightTouched;
};
