#pragma once

#include "report/report_template.h"

#include <QObject>
#include <QPointF>
#include <QString>
#include <QVector>

// The template a designer edits: its objects, page, columns and band, the selected object, and an
// undo history. Every change goes through here, so the designer window only reads controls and
// mouse gestures and the model can be tested without a window.
class DesignerModel : public QObject {
    Q_OBJECT
public:
    explicit DesignerModel(const ReportTemplate& report = {}, QObject* parent = nullptr);

    const ReportTemplate& report() const { return m_report; }
    // The file the template came from or was last saved to; empty for a new report.
    QString fileName() const { return m_fileName; }
    // True while the template differs from the one last loaded or saved (undoing back to it clears it).
    bool isModified() const { return !(m_report == m_saved); }

    int selected() const { return m_selected; }   // -1: none
    void select(int index);
    const ReportObject* selectedObject() const;
    // The topmost object under a point of the band (millimetres); lines count within tolerance.
    int objectAt(QPointF point, double tolerance) const;

    // Adds an object of a kind with its usual size at a point of the band, selects it, returns its index.
    int addObject(ReportObject::Kind kind, QPointF at);
    void removeObject(int index);
    // Replaces an object (moved, resized or with other properties). Changes that carry the same
    // non-empty merge key one after the other (one mouse drag, typing in one text) undo as one.
    void setObject(int index, const ReportObject& object, const QString& mergeKey = {});
    void setPage(const ReportTemplate::Page& page);
    void setColumns(const ReportTemplate::Columns& columns);
    void setBand(const ReportTemplate::Band& band);
    // False, and nothing changed, for text that is no page range.
    bool setPrintRange(const QString& range);

    bool canUndo() const { return !m_undo.isEmpty(); }
    void undo();

    // Writes the template to a file and takes it as the template's file; DbError when it cannot.
    void save(const QString& path);

signals:
    // The template changed (by an edit or an undo).
    void changed();
    void selectionChanged(int index);

private:
    void remember(const QString& mergeKey);
    void changedTo(int selection);

    ReportTemplate m_report;
    ReportTemplate m_saved;
    QString m_fileName;
    int m_selected = -1;
    struct Step {
        ReportTemplate report;
        int selected;
    };
    QVector<Step> m_undo;
    QString m_lastMergeKey;
};
