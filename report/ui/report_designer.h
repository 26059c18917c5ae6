#pragma once

#include "report/designer_model.h"

#include <QDialog>
#include <QStringList>
#include <functional>

class DesignerCanvas;
class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QTabWidget;

// The report designer: the template's page at scale on the left, the selected object's and the
// page's settings on the right. Saving writes the template back to the file it came from, or asks
// for a file name when it came from none. Shown modally; the caller waits until it is closed.
class ReportDesigner : public QDialog {
    Q_OBJECT
public:
    // fields: the columns of the data set, offered for inserting into texts and barcodes.
    explicit ReportDesigner(const ReportTemplate& report, const QStringList& fields = {}, QWidget* parent = nullptr);
    ~ReportDesigner() override;

    DesignerModel& model() { return m_model; }
    DesignerCanvas* canvas() const { return m_canvas; }

    // Saves to the template's file, asking for one when there is none. False when nothing was saved.
    bool save();
    bool saveAs();

    void done(int result) override;

private:
    void buildToolBar(class QToolBar* bar);
    QWidget* buildObjectPanel();
    QWidget* buildPagePanel();
    void refresh();
    void refreshObject();
    void refreshPage();
    void editObject(const std::function<void(ReportObject&)>& change, const QString& mergeKey = {});
    void pageEdited();
    void insertField();
    void updateTitle();

    DesignerModel m_model;
    QStringList m_fields;
    DesignerCanvas* m_canvas = nullptr;
    bool m_refreshing = false;

    QAction* m_save = nullptr;
    QAction* m_undo = nullptr;
    QAction* m_delete = nullptr;
    QList<QAction*> m_tools;
    QComboBox* m_zoom = nullptr;
    QLabel* m_position = nullptr;
    QTabWidget* m_tabs = nullptr;

    // The selected object.
    QWidget* m_objectPanel = nullptr;
    QLabel* m_kind = nullptr;
    QLineEdit* m_name = nullptr;
    QDoubleSpinBox* m_left = nullptr;
    QDoubleSpinBox* m_top = nullptr;
    QDoubleSpinBox* m_width = nullptr;
    QDoubleSpinBox* m_height = nullptr;
    QPlainTextEdit* m_text = nullptr;
    QComboBox* m_field = nullptr;
    QFontComboBox* m_font = nullptr;
    QDoubleSpinBox* m_fontSize = nullptr;
    QCheckBox* m_bold = nullptr;
    QComboBox* m_align = nullptr;
    QCheckBox* m_frame = nullptr;
    QDoubleSpinBox* m_lineWidth = nullptr;
    QCheckBox* m_dotted = nullptr;
    QCheckBox* m_showText = nullptr;

    // The page, columns, band and print range.
    QDoubleSpinBox* m_pageWidth = nullptr;
    QDoubleSpinBox* m_pageHeight = nullptr;
    QComboBox* m_orientation = nullptr;
    QDoubleSpinBox* m_marginLeft = nullptr;
    QDoubleSpinBox* m_marginTop = nullptr;
    QDoubleSpinBox* m_marginRight = nullptr;
    QDoubleSpinBox* m_marginBottom = nullptr;
    QComboBox* m_pageFrame = nullptr;
    QSpinBox* m_columnCount = nullptr;
    QDoubleSpinBox* m_columnWidth = nullptr;
    QDoubleSpinBox* m_columnGap = nullptr;
    QDoubleSpinBox* m_bandHeight = nullptr;
    QCheckBox* m_pagePerRow = nullptr;
    QLineEdit* m_printRange = nullptr;
};
