#pragma once

#include "report/report_object.h"

#include <QPointF>
#include <QRectF>
#include <QWidget>
#include <optional>

class DesignerModel;

// The template's page drawn at scale, with its band and objects. The mouse selects, moves and
// resizes objects (half-millimetre steps) and places new ones when an insert tool is chosen.
class DesignerCanvas : public QWidget {
    Q_OBJECT
public:
    explicit DesignerCanvas(DesignerModel& model, QWidget* parent = nullptr);

    // Screen pixels per millimetre at 100 %.
    static double pixelsPerMm100();
    void setZoom(double zoom);
    double zoom() const { return m_zoom; }
    double pixelsPerMm() const;

    // The next click in the band places an object of this kind; nullopt is the pointer.
    void setInsertTool(std::optional<ReportObject::Kind> kind);
    std::optional<ReportObject::Kind> insertTool() const { return m_insert; }

    // Where a point of the band (millimetres) is on the widget, and back.
    QPointF toWidget(QPointF bandMm) const;
    QPointF toBand(QPointF widgetPoint) const;

    QSize sizeHint() const override;

signals:
    void insertToolUsed();
    // The mouse's place on the band, in millimetres.
    void pointerMoved(QPointF bandMm);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum class Drag { None, Move, Resize };
    // The grab handles of an object, in band millimetres: eight around a box, two ends of a line.
    QVector<QPointF> handles(const ReportObject& object) const;
    int handleAt(QPointF widgetPoint) const;
    QPointF pageOrigin() const;
    QRectF resized(const ReportObject& object, int handle, QPointF delta) const;

    DesignerModel& m_model;
    double m_zoom = 1.0;
    std::optional<ReportObject::Kind> m_insert;
    Drag m_drag = Drag::None;
    int m_handle = -1;
    QPointF m_pressMm;
    ReportObject m_pressObject;
    int m_gesture = 0;
};
