#pragma once

#include "core/edit_mode_rules.h"

#include <QWidget>
#include <functional>

class DataSet;
class DataSetModel;
class DateBox;
class FieldBinding;
class QCheckBox;
class QCloseEvent;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QToolButton;
class RecordToolbar;

// The error-data window (TfrmAdjustDataLog): the log of wrong customer data in Adjust_log, with a
// filter, the record toolbar, a details page, and the exchange with workbooks. The main window
// shows it in an MDI child, one at a time.
class AdjustDataLogWindow : public QWidget {
    Q_OBJECT
public:
    explicit AdjustDataLogWindow(QWidget* parent = nullptr);
    ~AdjustDataLogWindow() override;

    int editMode() const { return EditMode.mode(); }
    DataSet* adjustRows() const { return ADOAdjust; }

    // Handlers, named after the controls that trigger them.
    void FormShow();
    void TB_AddClick();
    void TB_EditClick();
    void TB_SaveClick();
    void TB_CancelClick();
    void TB_DeleteClick();
    void TB_FirstClick();
    void TB_PrioClick();
    void TB_NextClick();
    void TB_LastClick();
    void DBG_CustomerDblClick();
    void SB_QryClick();
    void ToolButton1Click();   // "导出"
    void TB_ImportClick();     // "导入"

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildToolBar();
    QWidget* buildListPage();
    QWidget* buildDetailPage();
    void SetEditMode(int mode);
    void ExportToExcel();
    void ImportFromExcel();
    bool refusedWhileEditing();
    void PageInputChanging(int index);
    void showCurrentInGrid(int row);
    void gridCurrentChanged(int row);
    void showAdjustFlag();
    void guarded(const std::function<void()>& work);

    EditModeRules EditMode;
    bool m_shown = false;
    int m_pageIndex = 0;
    bool m_revertingPage = false;
    bool m_syncingGrid = false;

    DataSet* ADOAdjust = nullptr;
    FieldBinding* DataSource1 = nullptr;
    DataSetModel* m_gridModel = nullptr;

    RecordToolbar* m_toolBar = nullptr;
    QToolButton* TB_Import = nullptr;
    QToolButton* ToolButton1 = nullptr;
    QTabWidget* PageInput = nullptr;

    QLineEdit* edQryCName = nullptr;
    QComboBox* cbxDataType = nullptr;
    QComboBox* cbxAdjustFlag = nullptr;
    QPushButton* SB_Qry = nullptr;
    QTableView* DBG_Customer = nullptr;

    QWidget* MainFrame = nullptr;
    QComboBox* dbcbx_DataType = nullptr;
    QLineEdit* edCCode = nullptr;
    QLineEdit* edCName = nullptr;
    QPlainTextEdit* mmNote = nullptr;
    QCheckBox* cbAdjustFlag = nullptr;
    DateBox* dtCreateDate = nullptr;
};
