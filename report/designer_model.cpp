/*
 * Keeps the edited template, the selected index and an undo history of whole-template snapshots.
 * Every edit first calls remember(), which stores the template and selection as they were before
 * the edit. It then changes m_report and calls changedTo(), which clamps the selection, emits
 * changed() and, if the selection moved, selectionChanged(). Edits in a row with the same
 * non-empty merge key share one snapshot, and m_saved is the copy isModified() compares against.
 */
#include "report/designer_model.h"

#include "report/page_range.h"

#include <QLineF>
#include <cmath>

namespace {
// The history kept for undo; older steps are dropped.
constexpr int kUndoDepth = 200;

// Default sizes in millimetres for a new object; a line's zero height makes it horizontal.
QSizeF usualSize(ReportObject::Kind kind)
{
    switch (kind) {
    case ReportObject::Kind::Text:
        return {40, 6};
    case ReportObject::Kind::Line:
        return {40, 0};
    case ReportObject::Kind::Frame:
        return {40, 20};
    case ReportObject::Kind::Barcode:
        return {50, 10};
    }
    return {40, 6};
}

// t is the projection of p onto ab, clamped to the segment: a=(0,0), b=(10,0), p=(15,3) gives
// t=1.5, clamped to 1, so the distance is from (10,0), about 5.83. A zero-length segment measures
// from a.
double distanceToSegment(QPointF p, QPointF a, QPointF b)
{
    const QPointF ab = b - a;
    const double length2 = QPointF::dotProduct(ab, ab);
    const double t = length2 <= 0 ? 0 : qBound(0.0, QPointF::dotProduct(p - a, ab) / length2, 1.0);
    return QLineF(p, a + t * ab).length();
}
} // namespace

DesignerModel::DesignerModel(const ReportTemplate& report, QObject* parent)
    : QObject(parent), m_report(report), m_saved(report), m_fileName(report.fileName())
{
}

void DesignerModel::select(int index)
{
    // Any out-of-range index becomes -1, no selection.
    if (index < -1 || index >= m_report.objects.size())
        index = -1;
    if (index == m_selected)
        return;
    m_selected = index;
    // Clearing the merge key makes the next edit open a new undo step, even if it carries the same
    // key as the one before.
    m_lastMergeKey.clear();
    emit selectionChanged(index);
}

const ReportObject* DesignerModel::selectedObject() const
{
    return m_selected >= 0 ? &m_report.objects[m_selected] : nullptr;
}

int DesignerModel::objectAt(QPointF point, double tolerance) const
{
    // Walks from the last object down, since later objects are drawn over earlier ones and the
    // topmost should win.
    for (int i = m_report.objects.size() - 1; i >= 0; --i) {
        const ReportObject& o = m_report.objects[i];
        // A line is hit within tolerance of its segment; other kinds within their normalized box
        // grown by half the tolerance on each side.
        if (o.kind == ReportObject::Kind::Line) {
            if (distanceToSegment(point, o.rect.topLeft(), o.rect.topLeft() + QPointF(o.rect.width(), o.rect.height())) <= tolerance)
                return i;
        } else if (o.rect.normalized().adjusted(-tolerance / 2, -tolerance / 2, tolerance / 2, tolerance / 2).contains(point)) {
            return i;
        }
    }
    return -1;
}

int DesignerModel::addObject(ReportObject::Kind kind, QPointF at)
{
    // The snapshot is taken before the template changes, so undo returns to the state before this
    // object existed.
    remember({});
    ReportObject o;
    o.kind = kind;
    o.name = m_report.freeName(kind);
    o.rect = QRectF(at, usualSize(kind));
    switch (kind) {
    case ReportObject::Kind::Text:
        o.text = QStringLiteral("文本");
        break;
    case ReportObject::Kind::Barcode:
        o.text = QStringLiteral("[%1.\"Code\"]").arg(ReportTemplate::dataSetName());
        o.showText = false;
        break;
    default:
        break;
    }
    m_report.objects.append(o);
    // changedTo() selects the new object, so m_selected is its index when returned.
    changedTo(m_report.objects.size() - 1);
    return m_selected;
}

void DesignerModel::removeObject(int index)
{
    if (index < 0 || index >= m_report.objects.size())
        return;
    remember({});
    m_report.objects.removeAt(index);
    changedTo(-1);
}

void DesignerModel::setObject(int index, const ReportObject& object, const QString& mergeKey)
{
    // An unchanged object adds no undo step and emits nothing.
    if (index < 0 || index >= m_report.objects.size() || m_report.objects[index] == object)
        return;
    remember(mergeKey);
    m_report.objects[index] = object;
    changedTo(m_selected);
}

void DesignerModel::setPage(const ReportTemplate::Page& page)
{
    if (m_report.page == page)
        return;
    remember({});
    m_report.page = page;
    changedTo(m_selected);
}

void DesignerModel::setColumns(const ReportTemplate::Columns& columns)
{
    if (m_report.columns == columns)
        return;
    remember({});
    m_report.columns = columns;
    changedTo(m_selected);
}

void DesignerModel::setBand(const ReportTemplate::Band& band)
{
    if (m_report.band == band)
        return;
    remember({});
    m_report.band = band;
    changedTo(m_selected);
}

bool DesignerModel::setPrintRange(const QString& range)
{
    PageRange parsed;
    if (!PageRange::parse(range, &parsed))
        return false;
    // The trimmed text is stored as the user wrote it, not rewritten by PageRange.
    const QString text = range.trimmed();
    if (text != m_report.printRange) {
        remember({});
        m_report.printRange = text;
        changedTo(m_selected);
    }
    return true;
}

void DesignerModel::undo()
{
    if (m_undo.isEmpty())
        return;
    // Restores both the template and the selection of that step, and removes the step from the
    // history.
    const Step step = m_undo.takeLast();
    m_report = step.report;
    m_lastMergeKey.clear();
    changedTo(step.selected);
}

void DesignerModel::save(const QString& path)
{
    // saveToFile() throws DbError before the fields below change, so a failed save leaves the file
    // name and the modified state as they were.
    m_report.saveToFile(path);
    m_fileName = path;
    m_saved = m_report;
    // The undo history stays: an undo after saving makes the template differ from the file again.
    emit changed();
}

void DesignerModel::remember(const QString& mergeKey)
{
    // Example: a drag that calls setObject() ten times with the key "move" stores one snapshot,
    // taken before the first move, so one undo returns to before the drag.
    const bool merge = !mergeKey.isEmpty() && mergeKey == m_lastMergeKey && !m_undo.isEmpty();
    m_lastMergeKey = mergeKey;
    if (merge)
        return;
    m_undo.append({m_report, m_selected});
    // The history holds at most kUndoDepth steps; the oldest is dropped.
    if (m_undo.size() > kUndoDepth)
        m_undo.removeFirst();
}

void DesignerModel::changedTo(int selection)
{
    // A selection past the end, as after undoing an addObject(), becomes -1.
    if (selection >= m_report.objects.size())
        selection = -1;
    const bool selectionMoved = selection != m_selected;
    m_selected = selection;
    // changed() is emitted on every call, selectionChanged() only when the index really moved.
    emit changed();
    if (selectionMoved)
        emit selectionChanged(selection);
}
