/*
 * Draws the template's paper, printable area, repeating data band and objects at the current zoom,
 * and turns left-button gestures into model edits. Band coordinates are millimetres from the
 * printable area's top-left corner; toWidget and toBand convert them using a fixed 24-pixel grey
 * border. A press stores the start point and a copy of the object. Each later move recomputes the
 * object from that copy, so snapping never accumulates. Every move of one press carries the same
 * merge key. The model's change signals resize and repaint the widget.
 */
#include "report/ui/designer_canvas.h"

#include "report/designer_model.h"
#include "report/report_renderer.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {
constexpr double kBorderPx = 24;    // grey around the paper
constexpr double kHandlePx = 7;
constexpr double kStepMm = 0.5;     // moves and sizes snap to this

// Rounds to the nearest half millimetre: 12.26 gives round(24.52)=25, so 12.5; 12.24 gives
// round(24.48)=24, so 12.0.
double snap(double mm) { return std::round(mm / kStepMm) * kStepMm; }

// Fields print as the rows' values; the designer shows the expressions, and barcodes of fields as a
// sample symbol with the expression under it.
ReportObject shownInDesigner(const ReportObject& o)
{
    ReportObject shown = o;
    // Only barcodes whose text holds a '[' field reference get the sample value; literal barcode
    // text and every other kind are drawn unchanged.
    if (o.kind == ReportObject::Kind::Barcode && o.text.contains(QLatin1Char('[')))
        shown.text = QStringLiteral("CODE39");
    return shown;
}
} // namespace

DesignerCanvas::DesignerCanvas(DesignerModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("DesignerCanvas"));
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A model change can alter paper size or orientation, so geometry and widget size are
    // recomputed before repainting; selection changes only repaint.
    connect(&m_model, &DesignerModel::changed, this, [this] {
        updateGeometry();
        resize(sizeHint());
        update();
    });
    connect(&m_model, &DesignerModel::selectionChanged, this, qOverload<>(&QWidget::update));
    resize(sizeHint());
}

// 96 pixels per inch over 25.4 millimetres per inch, about 3.78 pixels per millimetre; the
// screen's real resolution is not consulted.
double DesignerCanvas::pixelsPerMm100() { return 96 / 25.4; }

double DesignerCanvas::pixelsPerMm() const { return pixelsPerMm100() * m_zoom; }

void DesignerCanvas::setZoom(double zoom)
{
    // Zoom is clamped to 25%–400%, so a request of 10 becomes 4.0.
    m_zoom = qBound(0.25, zoom, 4.0);
    updateGeometry();
    resize(sizeHint());
    update();
}

void DesignerCanvas::setInsertTool(std::optional<ReportObject::Kind> kind)
{
    m_insert = kind;
    setCursor(kind ? Qt::CrossCursor : Qt::ArrowCursor);
}

QSize DesignerCanvas::sizeHint() const
{
    const QSizeF paper = m_model.report().paperSize() * pixelsPerMm();
    // Paper plus the border on both sides, rounded up: A4 portrait at 100% is 793.7+48, so 842
    // pixels wide and 1171 high.
    return QSize(qCeil(paper.width() + 2 * kBorderPx), qCeil(paper.height() + 2 * kBorderPx));
}

QPointF DesignerCanvas::pageOrigin() const { return {kBorderPx, kBorderPx}; }

QPointF DesignerCanvas::toWidget(QPointF bandMm) const
{
    // The printable area's corner is offset from the paper by the margins: with 10 mm margins at
    // 100%, band point (0,0) lands at 24+37.8, about 61.8 pixels.
    return pageOrigin() + (m_model.report().printableArea().topLeft() + bandMm) * pixelsPerMm();
}

QPointF DesignerCanvas::toBand(QPointF widgetPoint) const
{
    return (widgetPoint - pageOrigin()) / pixelsPerMm() - m_model.report().printableArea().topLeft();
}

QVector<QPointF> DesignerCanvas::handles(const ReportObject& o) const
{
    // A line keeps its start in topLeft and its extent as signed width and height, so the second
    // handle is the far end and may lie above or left of the start.
    if (o.kind == ReportObject::Kind::Line)
        return {o.rect.topLeft(), o.rect.topLeft() + QPointF(o.rect.width(), o.rect.height())};
    const QRectF r = o.rect;
    const double cx = r.center().x();
    const double cy = r.center().y();
    // Clockwise from the top-left corner.
    return {r.topLeft(), {cx, r.top()}, r.topRight(), {r.right(), cy}, r.bottomRight(), {cx, r.bottom()}, r.bottomLeft(),
            {r.left(), cy}};
}

int DesignerCanvas::handleAt(QPointF widgetPoint) const
{
    const ReportObject* o = m_model.selectedObject();
    if (!o)
        return -1;
    const QVector<QPointF> points = handles(*o);
    // Handles are tested in index order and the first within the 7-pixel radius wins.
    for (int i = 0; i < points.size(); ++i)
        if (QLineF(toWidget(points[i]), widgetPoint).length() <= kHandlePx)
            return i;
    return -1;
}

QRectF DesignerCanvas::resized(const ReportObject& o, int handle, QPointF delta) const
{
    QRectF r = o.rect;
    if (o.kind == ReportObject::Kind::Line) {
        // A line keeps its other end where it is.
        if (handle == 0) {
            // Dragging the start handle moves only the start; width and height are recomputed from
            // the fixed end and may become negative.
            const QPointF end = r.topLeft() + QPointF(r.width(), r.height());
            const QPointF start(snap(r.left() + delta.x()), snap(r.top() + delta.y()));
            return QRectF(start.x(), start.y(), end.x() - start.x(), end.y() - start.y());
        }
        return QRectF(r.left(), r.top(), snap(r.width() + delta.x()), snap(r.height() + delta.y()));
    }
    // Indices follow the clockwise order of handles(): corners 0, 2, 4 and 6 move two edges,
    // midpoints 1, 3, 5 and 7 move one.
    const bool left = handle == 0 || handle == 6 || handle == 7;
    const bool right = handle == 2 || handle == 3 || handle == 4;
    const bool top = handle == 0 || handle == 1 || handle == 2;
    const bool bottom = handle == 4 || handle == 5 || handle == 6;
    if (left)
        r.setLeft(qMin(snap(r.left() + delta.x()), r.right() - kStepMm));
    if (right)
        r.setRight(qMax(snap(r.right() + delta.x()), r.left() + kStepMm));
    if (top)
        r.setTop(qMin(snap(r.top() + delta.y()), r.bottom() - kStepMm));
    if (bottom)
        r.setBottom(qMax(snap(r.bottom() + delta.y()), r.top() + kStepMm));
    return r;
}

void DesignerCanvas::paintEvent(QPaintEvent*)
{
    const ReportTemplate& t = m_model.report();
    const double px = pixelsPerMm();
    QPainter p(this);
    p.fillRect(rect(), QColor(0xa0, 0xa4, 0xa8));
    const QRectF paper(pageOrigin(), t.paperSize() * px);
    p.fillRect(paper.translated(3, 3), QColor(0x60, 0x60, 0x60));
    p.fillRect(paper, Qt::white);
    p.setRenderHint(QPainter::Antialiasing);

    // The printable area, and the page frame that prints around it.
    const QRectF area(pageOrigin() + t.printableArea().topLeft() * px, t.printableArea().size() * px);
    p.setPen(QPen(QColor(0xb0, 0xb0, 0xb0), 1, Qt::DashLine));
    p.drawRect(area);

    // The band as it repeats: the first place solid, the other columns' places as outlines.
    const double bandWidth = t.columnWidth();
    const QSizeF bandSize(bandWidth * px, t.band.height * px);
    // With page per row the band is drawn once; a column count below 1 is treated as 1.
    const int columns = t.band.pagePerRow ? 1 : qMax(1, t.columns.count);
    for (int c = 1; c < columns; ++c) {
        // Each further column starts one width plus gap further right: with 60 mm columns and a 5
        // mm gap, column 2 starts 130 mm from the area's left.
        const QRectF ghost(area.topLeft() + QPointF(c * (bandWidth + t.columns.gap) * px, 0), bandSize);
        p.setPen(QPen(QColor(0xc8, 0xd8, 0xf0), 1, Qt::DashLine));
        p.drawRect(ghost);
    }
    const QRectF band(area.topLeft(), bandSize);
    p.fillRect(band, QColor(0xfb, 0xfb, 0xee));
    p.setPen(QPen(QColor(0xe0, 0xa0, 0x40), 1, Qt::DashLine));
    p.drawRect(band);
    QFont small = font();
    small.setPointSizeF(8);
    p.setFont(small);
    p.setPen(QColor(0xc0, 0x80, 0x20));
    p.drawText(QRectF(band.left(), band.bottom() + 1, band.width(), 14), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("数据带：%1%2").arg(ReportTemplate::dataSetName(),
                                                t.band.pagePerRow ? QStringLiteral("（每条记录一页）") : QString()));

    if (t.page.frame != ReportTemplate::Page::Frame::None) {
        // The page frame is drawn through the renderer as a Frame object over the printable area,
        // with the painter moved to the paper corner because the area is measured from there.
        ReportObject frame;
        frame.kind = ReportObject::Kind::Frame;
        frame.rect = t.printableArea();
        frame.dotted = t.page.frame == ReportTemplate::Page::Frame::Dotted;
        p.save();
        p.translate(pageOrigin());
        ReportRenderer::paintObject(p, frame, px);
        p.restore();
    }

    p.save();
    p.translate(band.topLeft());
    for (int i = 0; i < t.objects.size(); ++i) {
        const ReportObject& o = t.objects[i];
        ReportRenderer::paintObject(p, shownInDesigner(o), px);
        // Text and barcode boxes without a frame get a faint outline so they can be found.
        if (o.kind != ReportObject::Kind::Line && !(o.kind == ReportObject::Kind::Text && o.frame)) {
            p.setPen(QPen(QColor(0xc0, 0xc0, 0xc0), 1, Qt::DotLine));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(o.rect.topLeft() * px, o.rect.size() * px));
        }
    }
    p.restore();

    if (const ReportObject* o = m_model.selectedObject()) {
        p.setPen(QPen(QColor(0x20, 0x60, 0xd0), 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        if (o->kind != ReportObject::Kind::Line)
            p.drawRect(QRectF(toWidget(o->rect.topLeft()), o->rect.size() * px));
        p.setPen(QColor(0x20, 0x60, 0xd0));
        p.setBrush(Qt::white);
        for (const QPointF& h : handles(*o))
            p.drawRect(QRectF(toWidget(h) - QPointF(kHandlePx / 2, kHandlePx / 2), QSizeF(kHandlePx, kHandlePx)));
    }
}

void DesignerCanvas::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF at = toBand(event->position());
    // Each press starts a new gesture number, which names the merge key for the moves that follow.
    ++m_gesture;
    if (m_insert) {
        const ReportObject::Kind kind = *m_insert;
        // The insert tool is used once: it is cleared before adding, and insertToolUsed lets the
        // toolbar check its pointer action again.
        setInsertTool(std::nullopt);
        m_model.addObject(kind, QPointF(snap(at.x()), snap(at.y())));
        emit insertToolUsed();
        return;
    }
    m_pressMm = at;
    // Handles of the current selection are tried before hit-testing objects, so a handle can be
    // grabbed even where it lies outside the object's box.
    m_handle = handleAt(event->position());
    if (m_handle >= 0) {
        m_drag = Drag::Resize;
    } else {
        // A 4-pixel tolerance converted to millimetres stays the same on screen at any zoom, about
        // 1.06 mm at 100%.
        m_model.select(m_model.objectAt(at, 4 / pixelsPerMm()));
        m_drag = m_model.selectedObject() ? Drag::Move : Drag::None;
    }
    if (const ReportObject* o = m_model.selectedObject())
        m_pressObject = *o;
}

void DesignerCanvas::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF at = toBand(event->position());
    emit pointerMoved(at);
    // Without a drag only the cursor changes, to the size cursor over a handle, unless an insert
    // tool is active.
    if (m_drag == Drag::None || !(event->buttons() & Qt::LeftButton) || m_model.selected() < 0) {
        if (m_drag == Drag::None && !m_insert) {
            const int handle = handleAt(event->position());
            setCursor(handle < 0 ? Qt::ArrowCursor : Qt::SizeAllCursor);
        }
        return;
    }
    // delta is the total travel since the press, not since the previous move event.
    const QPointF delta = at - m_pressMm;
    ReportObject changed = m_pressObject;
    if (m_drag == Drag::Move)
        changed.rect.moveTopLeft(QPointF(snap(m_pressObject.rect.left() + delta.x()), snap(m_pressObject.rect.top() + delta.y())));
    else
        changed.rect = resized(m_pressObject, m_handle, delta);
    // Every move of one gesture passes the same key "mouse N" to the model.
    m_model.setObject(m_model.selected(), changed, QStringLiteral("mouse %1").arg(m_gesture));
}

void DesignerCanvas::mouseReleaseEvent(QMouseEvent*)
{
    m_drag = Drag::None;
    m_handle = -1;
}
