/*
 * A modal dialog for editing a template, with a toolbar, a scrolling DesignerCanvas, and object
 * and page property tabs, all working on a DesignerModel started from the given template. Controls
 * write into the model through editObject or pageEdited. The model's changed and selectionChanged
 * signals call refresh, which writes the model back into every control with m_refreshing set so
 * those writes are not taken as new edits. Saving goes through the model. Closing with unsaved
 * changes asks to save first, and a failed or cancelled save keeps the dialog open.
 */
#include "report/ui/report_designer.h"

#include "platform/db_error.h"
#include "report/ui/designer_canvas.h"
#include "widgets/dialogs.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
const QString kTitle = QStringLiteral("报表设计");
const QString kFilter = QStringLiteral("报表模板 (*.fr3)");

// Millimetre spin boxes use two decimals and half-millimetre arrow steps, the same step the canvas
// snaps to.
QDoubleSpinBox* millimetres(QWidget* parent, const char* name, double min, double max)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setRange(min, max);
    box->setDecimals(2);
    box->setSingleStep(0.5);
    box->setSuffix(QStringLiteral(" 毫米"));
    // One change per finished entry, not one per keystroke.
    box->setKeyboardTracking(false);
    return box;
}

// Caption for the object panel's kind label; the empty string is returned only for a value outside
// the enum.
QString kindCaption(ReportObject::Kind kind)
{
    switch (kind) {
    case ReportObject::Kind::Text:
        return QStringLiteral("文本");
    case ReportObject::Kind::Line:
        return QStringLiteral("线条");
    case ReportObject::Kind::Frame:
        return QStringLiteral("矩形框");
    case ReportObject::Kind::Barcode:
        return QStringLiteral("Code 39 条码");
    }
    return {};
}
} // namespace

ReportDesigner::ReportDesigner(const ReportTemplate& report, const QStringList& fields, QWidget* parent)
    : QDialog(parent), m_model(report), m_fields(fields)
{
    setObjectName(QStringLiteral("ReportDesigner"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(true);

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("DesignerToolBar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    v->addWidget(bar);

    auto* split = new QSplitter(this);
    // Created without a parent; QScrollArea::setWidget reparents the canvas and owns it from then
    // on.
    m_canvas = new DesignerCanvas(m_model);
    auto* scroll = new QScrollArea(split);
    scroll->setObjectName(QStringLiteral("DesignerScroll"));
    scroll->setWidget(m_canvas);
    scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll->setBackgroundRole(QPalette::Dark);
    split->addWidget(scroll);
    m_tabs = new QTabWidget(split);
    m_tabs->setObjectName(QStringLiteral("DesignerTabs"));
    m_tabs->addTab(buildObjectPanel(), QStringLiteral("对象"));
    m_tabs->addTab(buildPagePanel(), QStringLiteral("页面"));
    split->addWidget(m_tabs);
    split->setStretchFactor(0, 1);
    // Initial widths of canvas and tabs; stretch factor 1 gives any extra width to the canvas when
    // the dialog grows.
    split->setSizes({900, 340});
    v->addWidget(split, 1);

    m_position = new QLabel(this);
    m_position->setObjectName(QStringLiteral("DesignerPosition"));
    m_position->setContentsMargins(6, 2, 6, 2);
    v->addWidget(m_position);

    // Built after the canvas exists because the delete action is added to the canvas and the tool
    // actions call into it.
    buildToolBar(bar);
    connect(&m_model, &DesignerModel::changed, this, &ReportDesigner::refresh);
    connect(&m_model, &DesignerModel::selectionChanged, this, &ReportDesigner::refresh);
    connect(m_canvas, &DesignerCanvas::pointerMoved, this, [this](QPointF mm) {
        m_position->setText(QStringLiteral("数据带内位置：%1, %2 毫米").arg(mm.x(), 0, 'f', 1).arg(mm.y(), 0, 'f', 1));
    });
    // After a placement, the first tool action, the pointer, is checked again so the toolbar
    // matches the canvas.
    connect(m_canvas, &DesignerCanvas::insertToolUsed, this, [this] { m_tools.first()->setChecked(true); });
    resize(1280, 860);
    // First fill of every control from the model.
    refresh();
}

ReportDesigner::~ReportDesigner() = default;

void ReportDesigner::buildToolBar(QToolBar* bar)
{
    m_save = bar->addAction(QStringLiteral("保存"), this, [this] { save(); });
    m_save->setObjectName(QStringLiteral("actSave"));
    m_save->setShortcut(QKeySequence::Save);
    QAction* saveAsAction = bar->addAction(QStringLiteral("另存为..."), this, [this] { saveAs(); });
    saveAsAction->setObjectName(QStringLiteral("actSaveAs"));
    bar->addSeparator();
    // Undo goes straight to the model; refresh keeps its enabled state in step with canUndo.
    m_undo = bar->addAction(QStringLiteral("撤销"), &m_model, &DesignerModel::undo);
    m_undo->setObjectName(QStringLiteral("actUndo"));
    m_undo->setShortcut(QKeySequence::Undo);
    m_delete = bar->addAction(QStringLiteral("删除"), this, [this] { m_model.removeObject(m_model.selected()); });
    m_delete->setObjectName(QStringLiteral("actDelete"));
    m_delete->setShortcut(QKeySequence::Delete);
    m_delete->setShortcutContext(Qt::WidgetShortcut);
    // Delete removes an object while the page has the focus; in the panel's fields it edits text.
    m_canvas->addAction(m_delete);
    bar->addSeparator();

    auto* group = new QActionGroup(this);
    // Index 0 is the pointer with nullopt, meaning no insert tool; the names array below must
    // match this list in length and order.
    const QList<QPair<QString, std::optional<ReportObject::Kind>>> tools{
        {QStringLiteral("选择"), std::nullopt},
        {QStringLiteral("文本"), ReportObject::Kind::Text},
        {QStringLiteral("线条"), ReportObject::Kind::Line},
        {QStringLiteral("矩形框"), ReportObject::Kind::Frame},
        {QStringLiteral("条码"), ReportObject::Kind::Barcode}};
    const char* names[] = {"actPointer", "actAddText", "actAddLine", "actAddFrame", "actAddBarcode"};
    for (int i = 0; i < tools.size(); ++i) {
        QAction* a = bar->addAction(tools[i].first);
        a->setObjectName(QLatin1String(names[i]));
        a->setCheckable(true);
        a->setToolTip(i == 0 ? QStringLiteral("选择、移动和改变对象大小")
                             : QStringLiteral("在数据带中单击放置一个%1").arg(tools[i].first));
        // The group is exclusive, so checking one tool unchecks the others.
        group->addAction(a);
        const auto kind = tools[i].second;
        // Each action captures its own kind; triggering it only sets the canvas tool, which the
        // canvas clears again after one placement.
        connect(a, &QAction::triggered, this, [this, kind] { m_canvas->setInsertTool(kind); });
        m_tools << a;
    }
    m_tools.first()->setChecked(true);
    bar->addSeparator();

    bar->addWidget(new QLabel(QStringLiteral(" 缩放 "), bar));
    m_zoom = new QComboBox(bar);
    m_zoom->setObjectName(QStringLiteral("cbxZoom"));
    for (int percent : {50, 75, 100, 125, 150, 200})
        m_zoom->addItem(QStringLiteral("%1%").arg(percent), percent / 100.0);
    // Index 2 is 100%, the canvas's starting zoom; it is set before the connect so no setZoom call
    // happens at start.
    m_zoom->setCurrentIndex(2);
    // Item data holds the factor: the "150%" item stores 1.5.
    connect(m_zoom, &QComboBox::currentIndexChanged, this, [this] { m_canvas->setZoom(m_zoom->currentData().toDouble()); });
    bar->addWidget(m_zoom);

    auto* spacer = new QWidget(bar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(spacer);
    // reject goes through done(), so closing here also triggers the save prompt.
    QAction* close = bar->addAction(QStringLiteral("关闭"), this, &QDialog::reject);
    close->setObjectName(QStringLiteral("actClose"));
}

QWidget* ReportDesigner::buildObjectPanel()
{
    m_objectPanel = new QWidget;
    auto* form = new QFormLayout(m_objectPanel);
    m_kind = new QLabel(m_objectPanel);
    m_kind->setObjectName(QStringLiteral("lblKind"));
    form->addRow(QStringLiteral("类型："), m_kind);
    m_name = new QLineEdit(m_objectPanel);
    m_name->setObjectName(QStringLiteral("edName"));
    form->addRow(QStringLiteral("名称："), m_name);
    // Position and size allow negative values here; refreshObject narrows the width and height
    // minimums for anything but lines.
    m_left = millimetres(m_objectPanel, "spLeft", -2000, 2000);
    m_top = millimetres(m_objectPanel, "spTop", -2000, 2000);
    m_width = millimetres(m_objectPanel, "spWidth", -2000, 2000);
    m_height = millimetres(m_objectPanel, "spHeight", -2000, 2000);
    form->addRow(QStringLiteral("左边距："), m_left);
    form->addRow(QStringLiteral("上边距："), m_top);
    form->addRow(QStringLiteral("宽度："), m_width);
    form->addRow(QStringLiteral("高度："), m_height);

    m_text = new QPlainTextEdit(m_objectPanel);
    m_text->setObjectName(QStringLiteral("edText"));
    m_text->setTabChangesFocus(true);
    m_text->setMinimumHeight(70);
    form->addRow(QStringLiteral("内容："), m_text);
    auto* fieldRow = new QHBoxLayout;
    m_field = new QComboBox(m_objectPanel);
    m_field->setObjectName(QStringLiteral("cbxField"));
    // Field names come from the rows' columns; when there are none the insert button below is
    // disabled.
    m_field->addItems(m_fields);
    auto* insert = new QPushButton(QStringLiteral("插入字段"), m_objectPanel);
    insert->setObjectName(QStringLiteral("btnInsertField"));
    insert->setEnabled(!m_fields.isEmpty());
    fieldRow->addWidget(m_field, 1);
    fieldRow->addWidget(insert);
    form->addRow(QStringLiteral("字段："), fieldRow);
    connect(insert, &QPushButton::clicked, this, &ReportDesigner::insertField);

    m_font = new QFontComboBox(m_objectPanel);
    m_font->setObjectName(QStringLiteral("cbxFont"));
    form->addRow(QStringLiteral("字体："), m_font);
    m_fontSize = new QDoubleSpinBox(m_objectPanel);
    m_fontSize->setObjectName(QStringLiteral("spFontSize"));
    m_fontSize->setRange(1, 400);
    m_fontSize->setDecimals(1);
    m_fontSize->setSuffix(QStringLiteral(" 磅"));
    m_fontSize->setKeyboardTracking(false);
    form->addRow(QStringLiteral("字号："), m_fontSize);
    m_bold = new QCheckBox(QStringLiteral("粗体"), m_objectPanel);
    m_bold->setObjectName(QStringLiteral("chkBold"));
    form->addRow(QString(), m_bold);
    m_align = new QComboBox(m_objectPanel);
    m_align->setObjectName(QStringLiteral("cbxAlign"));
    m_align->addItems({QStringLiteral("左对齐"), QStringLiteral("居中"), QStringLiteral("右对齐")});
    form->addRow(QStringLiteral("对齐："), m_align);
    m_frame = new QCheckBox(QStringLiteral("文本加边框"), m_objectPanel);
    m_frame->setObjectName(QStringLiteral("chkFrame"));
    form->addRow(QString(), m_frame);
    m_lineWidth = millimetres(m_objectPanel, "spLineWidth", 0, 20);
    m_lineWidth->setSingleStep(0.1);
    form->addRow(QStringLiteral("线宽："), m_lineWidth);
    m_dotted = new QCheckBox(QStringLiteral("虚线"), m_objectPanel);
    m_dotted->setObjectName(QStringLiteral("chkDotted"));
    form->addRow(QString(), m_dotted);
    m_showText = new QCheckBox(QStringLiteral("条码下显示文字"), m_objectPanel);
    m_showText->setObjectName(QStringLiteral("chkShowText"));
    form->addRow(QString(), m_showText);

    // Each control changes only its own property of the selected object.
    connect(m_name, &QLineEdit::editingFinished, this, [this] {
        const QString name = m_name->text().trimmed();
        // A blank name is not applied, so this field never gives an object an empty name.
        if (!name.isEmpty())
            editObject([name](ReportObject& o) { o.name = name; });
    });
    // These handlers also fire for setValue calls made during refresh; editObject drops those
    // while m_refreshing is set.
    connect(m_left, &QDoubleSpinBox::valueChanged, this, [this](double v) { editObject([v](ReportObject& o) { o.rect.moveLeft(v); }); });
    connect(m_top, &QDoubleSpinBox::valueChanged, this, [this](double v) { editObject([v](ReportObject& o) { o.rect.moveTop(v); }); });
    // setWidth keeps the left edge and moves the right; for a line it sets the signed extent.
    connect(m_width, &QDoubleSpinBox::valueChanged, this, [this](double v) { editObject([v](ReportObject& o) { o.rect.setWidth(v); }); });
    connect(m_height, &QDoubleSpinBox::valueChanged, this, [this](double v) { editObject([v](ReportObject& o) { o.rect.setHeight(v); }); });
    // Typing in one text undoes as one step.
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_text->toPlainText();
        // The key includes the selected index, so keystrokes in one object's text share a key
        // while another object's text starts a new one.
        editObject([text](ReportObject& o) { o.text = text; }, QStringLiteral("text %1").arg(m_model.selected()));
    });
    connect(m_font, &QFontComboBox::currentFontChanged, this,
            [this](const QFont& f) { editObject([family = f.family()](ReportObject& o) { o.fontFamily = family; }); });
    connect(m_fontSize, &QDoubleSpinBox::valueChanged, this, [this](double v) { editObject([v](ReportObject& o) { o.fontSize = v; }); });
    connect(m_bold, &QCheckBox::toggled, this, [this](bool on) { editObject([on](ReportObject& o) { o.bold = on; }); });
    connect(m_align, &QComboBox::currentIndexChanged, this, [this](int i) {
        // Combo position maps to the Align enum in order; qBound turns an index of -1, no current
        // item, into 0.
        editObject([i](ReportObject& o) { o.align = static_cast<ReportObject::Align>(qBound(0, i, 2)); });
    });
    connect(m_frame, &QCheckBox::toggled, this, [this](bool on) { editObject([on](ReportObject& o) { o.frame = on; }); });
    connect(m_lineWidth, &QDoubleSpinBox::valueChanged, this, [this](double v) { editObject([v](ReportObject& o) { o.lineWidth = v; }); });
    connect(m_dotted, &QCheckBox::toggled, this, [this](bool on) { editObject([on](ReportObject& o) { o.dotted = on; }); });
    connect(m_showText, &QCheckBox::toggled, this, [this](bool on) { editObject([on](ReportObject& o) { o.showText = on; }); });

    auto* outer = new QScrollArea;
    outer->setWidget(m_objectPanel);
    outer->setWidgetResizable(true);
    outer->setFrameShape(QFrame::NoFrame);
    return outer;
}

QWidget* ReportDesigner::buildPagePanel()
{
    auto* panel = new QWidget;
    auto* v = new QVBoxLayout(panel);

    auto* page = new QGroupBox(QStringLiteral("纸张"), panel);
    auto* pf = new QFormLayout(page);
    m_pageWidth = millimetres(page, "spPageWidth", 10, 2000);
    m_pageHeight = millimetres(page, "spPageHeight", 10, 2000);
    pf->addRow(QStringLiteral("宽度："), m_pageWidth);
    pf->addRow(QStringLiteral("高度："), m_pageHeight);
    m_orientation = new QComboBox(page);
    m_orientation->setObjectName(QStringLiteral("cbxOrientation"));
    m_orientation->addItems({QStringLiteral("纵向"), QStringLiteral("横向")});
    pf->addRow(QStringLiteral("方向："), m_orientation);
    m_marginLeft = millimetres(page, "spMarginLeft", 0, 500);
    m_marginTop = millimetres(page, "spMarginTop", 0, 500);
    m_marginRight = millimetres(page, "spMarginRight", 0, 500);
    m_marginBottom = millimetres(page, "spMarginBottom", 0, 500);
    pf->addRow(QStringLiteral("左页边距："), m_marginLeft);
    pf->addRow(QStringLiteral("上页边距："), m_marginTop);
    pf->addRow(QStringLiteral("右页边距："), m_marginRight);
    pf->addRow(QStringLiteral("下页边距："), m_marginBottom);
    m_pageFrame = new QComboBox(page);
    m_pageFrame->setObjectName(QStringLiteral("cbxPageFrame"));
    m_pageFrame->addItems({QStringLiteral("无"), QStringLiteral("实线"), QStringLiteral("虚线")});
    pf->addRow(QStringLiteral("页面边框："), m_pageFrame);
    v->addWidget(page);

    auto* band = new QGroupBox(QStringLiteral("分栏和数据带"), panel);
    auto* bf = new QFormLayout(band);
    m_columnCount = new QSpinBox(band);
    m_columnCount->setObjectName(QStringLiteral("spColumnCount"));
    m_columnCount->setRange(1, 20);
    m_columnCount->setKeyboardTracking(false);
    bf->addRow(QStringLiteral("栏数："), m_columnCount);
    m_columnWidth = millimetres(band, "spColumnWidth", 0, 2000);
    m_columnWidth->setSpecialValueText(QStringLiteral("平分页面"));
    bf->addRow(QStringLiteral("栏宽："), m_columnWidth);
    m_columnGap = millimetres(band, "spColumnGap", 0, 2000);
    bf->addRow(QStringLiteral("栏间距："), m_columnGap);
    m_bandHeight = millimetres(band, "spBandHeight", 1, 2000);
    bf->addRow(QStringLiteral("数据带高度："), m_bandHeight);
    m_pagePerRow = new QCheckBox(QStringLiteral("每条记录一页"), band);
    m_pagePerRow->setObjectName(QStringLiteral("chkPagePerRow"));
    bf->addRow(QString(), m_pagePerRow);
    v->addWidget(band);

    auto* print = new QGroupBox(QStringLiteral("打印"), panel);
    auto* rf = new QFormLayout(print);
    m_printRange = new QLineEdit(print);
    m_printRange->setObjectName(QStringLiteral("edPrintRange"));
    m_printRange->setPlaceholderText(QStringLiteral("全部页，或如 1-15"));
    rf->addRow(QStringLiteral("打印页码范围："), m_printRange);
    v->addWidget(print);
    v->addStretch(1);

    // Every page, column and band control funnels into pageEdited, which rebuilds all three
    // settings from the controls together.
    for (QDoubleSpinBox* box : {m_pageWidth, m_pageHeight, m_marginLeft, m_marginTop, m_marginRight, m_marginBottom,
                                m_columnWidth, m_columnGap, m_bandHeight})
        connect(box, &QDoubleSpinBox::valueChanged, this, &ReportDesigner::pageEdited);
    connect(m_columnCount, &QSpinBox::valueChanged, this, &ReportDesigner::pageEdited);
    connect(m_orientation, &QComboBox::currentIndexChanged, this, &ReportDesigner::pageEdited);
    connect(m_pageFrame, &QComboBox::currentIndexChanged, this, &ReportDesigner::pageEdited);
    connect(m_pagePerRow, &QCheckBox::toggled, this, &ReportDesigner::pageEdited);
    connect(m_printRange, &QLineEdit::editingFinished, this, [this] {
        // Text set by refresh, or unchanged text after trimming, is not sent to the model.
        if (m_refreshing || m_printRange->text().trimmed() == m_model.report().printRange)
            return;
        // A range the model rejects is put back to the stored value in the field, and the rejected
        // text is quoted in the notice.
        if (!m_model.setPrintRange(m_printRange->text())) {
            const QString wrong = m_printRange->text();
            m_printRange->setText(m_model.report().printRange);
            dialogs().notice(this, QStringLiteral("打印页码范围“%1”不对，应写成如 1-15 或 1,3,5-7，不写为全部页。").arg(wrong));
        }
    });
    return panel;
}

void ReportDesigner::refresh()
{
    // The flag brackets both refreshes so the valueChanged and toggled signals raised by setValue
    // and setChecked are ignored by editObject and pageEdited.
    m_refreshing = true;
    refreshObject();
    refreshPage();
    m_refreshing = false;
    m_undo->setEnabled(m_model.canUndo());
    m_delete->setEnabled(m_model.selected() >= 0);
    updateTitle();
}

void ReportDesigner::refreshObject()
{
    const ReportObject* o = m_model.selectedObject();
    // With no selection the whole panel is disabled and only the kind label, name and text change;
    // the other controls keep their last values.
    m_objectPanel->setEnabled(o != nullptr);
    if (!o) {
        m_kind->setText(QStringLiteral("（未选择对象：在页面上单击一个对象）"));
        m_name->clear();
        m_text->clear();
        return;
    }
    using Kind = ReportObject::Kind;
    const bool hasText = o->kind == Kind::Text || o->kind == Kind::Barcode;
    m_kind->setText(kindCaption(o->kind));
    // Same-name writes are skipped so the cursor in the field is not moved.
    if (m_name->text() != o->name)
        m_name->setText(o->name);
    m_left->setValue(o->rect.left());
    m_top->setValue(o->rect.top());
    // Only a line may run backwards.
    m_width->setMinimum(o->kind == Kind::Line ? -2000 : 0);
    m_height->setMinimum(o->kind == Kind::Line ? -2000 : 0);
    // Minimums are set before the values, so a line's width of -30 is not clamped to 0 by the
    // previous object's minimum.
    m_width->setValue(o->rect.width());
    m_height->setValue(o->rect.height());
    // Replacing the text while the user types in it would move the cursor.
    if (m_text->toPlainText() != o->text)
        m_text->setPlainText(o->text);
    m_text->setEnabled(hasText);
    m_field->setEnabled(hasText);
    // A font built from the family alone; any currentFontChanged it causes is ignored because
    // refresh is running.
    m_font->setCurrentFont(QFont(o->fontFamily));
    m_fontSize->setValue(o->fontSize);
    m_bold->setChecked(o->bold);
    m_align->setCurrentIndex(static_cast<int>(o->align));
    m_frame->setChecked(o->frame);
    m_lineWidth->setValue(o->lineWidth);
    m_dotted->setChecked(o->dotted);
    m_showText->setChecked(o->showText);
    // Enabling follows the kind: font controls for text and barcodes, alignment and text frame for
    // text only, line width for all but barcodes, dotted for lines and frames, and the caption
    // option for barcodes.
    for (QWidget* w : std::initializer_list<QWidget*>{m_font, m_fontSize, m_bold})
        w->setEnabled(hasText);
    m_align->setEnabled(o->kind == Kind::Text);
    m_frame->setEnabled(o->kind == Kind::Text);
    m_lineWidth->setEnabled(o->kind != Kind::Barcode);
    m_dotted->setEnabled(o->kind == Kind::Line || o->kind == Kind::Frame);
    m_showText->setEnabled(o->kind == Kind::Barcode);
}

void ReportDesigner::refreshPage()
{
    const ReportTemplate& t = m_model.report();
    m_pageWidth->setValue(t.page.size.width());
    m_pageHeight->setValue(t.page.size.height());
    m_orientation->setCurrentIndex(t.page.landscape ? 1 : 0);
    m_marginLeft->setValue(t.page.margins.left());
    m_marginTop->setValue(t.page.margins.top());
    m_marginRight->setValue(t.page.margins.right());
    m_marginBottom->setValue(t.page.margins.bottom());
    m_pageFrame->setCurrentIndex(static_cast<int>(t.page.frame));
    m_columnCount->setValue(t.columns.count);
    m_columnWidth->setValue(t.columns.width);
    m_columnGap->setValue(t.columns.gap);
    m_bandHeight->setValue(t.band.height);
    m_pagePerRow->setChecked(t.band.pagePerRow);
    m_printRange->setText(t.printRange);
}

void ReportDesigner::editObject(const std::function<void(ReportObject&)>& change, const QString& mergeKey)
{
    const ReportObject* current = m_model.selectedObject();
    // Edits are dropped while the controls are being filled and when nothing is selected.
    if (m_refreshing || !current)
        return;
    // The selected object is copied, changed and set back whole, so each control alters only its
    // own property.
    ReportObject o = *current;
    change(o);
    m_model.setObject(m_model.selected(), o, mergeKey);
}

void ReportDesigner::pageEdited()
{
    if (m_refreshing)
        return;
    ReportTemplate::Page page = m_model.report().page;
    page.size = QSizeF(m_pageWidth->value(), m_pageHeight->value());
    page.landscape = m_orientation->currentIndex() == 1;
    page.margins = QMarginsF(m_marginLeft->value(), m_marginTop->value(), m_marginRight->value(), m_marginBottom->value());
    // qMax turns an index of -1, no current item, into 0, which is Frame::None.
    page.frame = static_cast<ReportTemplate::Page::Frame>(qMax(0, m_pageFrame->currentIndex()));
    // Page, columns and band are all set on every edit, even when only one control changed.
    m_model.setPage(page);
    // Brace order follows the structs: Columns is count, width, gap; Band below is height,
    // pagePerRow.
    m_model.setColumns({m_columnCount->value(), m_columnWidth->value(), m_columnGap->value()});
    m_model.setBand({m_bandHeight->value(), m_pagePerRow->isChecked()});
}

void ReportDesigner::insertField()
{
    // Nothing is inserted when no field is chosen, when no object is selected, or when the
    // selected kind has no text, such as lines and frames.
    if (m_field->currentText().isEmpty() || !m_text->isEnabled())
        return;
    m_text->setFocus();
    // For a field Name this inserts [frxDBDataset1."Name"] at the cursor; the textChanged it
    // raises reaches the model through editObject, as typing does.
    m_text->insertPlainText(QStringLiteral("[%1.\"%2\"]").arg(ReportTemplate::dataSetName(), m_field->currentText()));
}

void ReportDesigner::updateTitle()
{
    // The title shows the native path, or a placeholder for a new report, and a trailing asterisk
    // while there are unsaved changes.
    const QString file = m_model.fileName().isEmpty() ? QStringLiteral("未命名") : QDir::toNativeSeparators(m_model.fileName());
    setWindowTitle(QStringLiteral("%1 - %2%3").arg(kTitle, file, m_model.isModified() ? QStringLiteral(" *") : QString()));
}

bool ReportDesigner::save()
{
    // A report that was never saved has no file name, so the user is asked for one.
    if (m_model.fileName().isEmpty())
        return saveAs();
    try {
        m_model.save(m_model.fileName());
        return true;
    } catch (const DbError& e) {
        dialogs().error(this, e.reportText());
        return false;
    }
}

bool ReportDesigner::saveAs()
{
    // A new report is offered as report.fr3; otherwise the current path is suggested.
    const QString suggested = m_model.fileName().isEmpty() ? QStringLiteral("report.fr3") : m_model.fileName();
    QString path = dialogs().saveFile(this, QStringLiteral("保存报表模板"), suggested, kFilter);
    // An empty path means the dialog was cancelled; returning false keeps done() from closing.
    if (path.isEmpty())
        return false;
    // A name without a suffix gets .fr3, so "post" becomes "post.fr3"; any other suffix is kept as
    // typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".fr3");
    try {
        m_model.save(path);
        return true;
    } catch (const DbError& e) {
        dialogs().error(this, e.reportText());
        return false;
    }
}

void ReportDesigner::done(int result)
{
    // Leaving with changes asks whether to keep them; a save that fails or is cancelled stays here.
    if (m_model.isModified()) {
        // Answering no closes without saving; answering yes closes only when save returns true.
        if (dialogs().askYesNo(this, QStringLiteral("报表模板已修改，是否保存？")) && !save())
            return;
    }
    QDialog::done(result);
}
