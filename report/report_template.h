#pragma once

#include "report/report_object.h"

#include <QByteArray>
#include <QMarginsF>
#include <QSizeF>
#include <QString>
#include <QVector>

// A report template: one page layout, its columns, and a data band repeated once per row of the data
// set "frxDBDataset1" (or one page per row), holding the objects. Stored as XML in our own format.
class ReportTemplate {
public:
    struct Page {
        QSizeF size{210, 297};               // millimetres, as in portrait
        bool landscape = false;
        QMarginsF margins{10, 10, 10, 10};
        enum class Frame { None, Solid, Dotted } frame = Frame::None;   // around the printable area
        bool operator==(const Page&) const = default;
    };
    struct Columns {
        int count = 1;
        double width = 0;   // millimetres; 0 shares the printable width
        double gap = 0;
        bool operator==(const Columns&) const = default;
    };
    struct Band {
        double height = 30;        // millimetres
        bool pagePerRow = false;   // a page for every row, for sheets
        bool operator==(const Band&) const = default;
    };

    // The name by which templates reach the rows.
    static QString dataSetName() { return QStringLiteral("frxDBDataset1"); }

    // Reads a template. A missing file gives the empty report, with no file name, and raises nothing;
    // a file that cannot be read or is no template raises DbError.
    static ReportTemplate loadFromFile(const QString& path);
    static ReportTemplate fromXml(const QByteArray& xml, const QString& origin);
    QByteArray toXml() const;
    // Writes the template and remembers the file; DbError when it cannot be written.
    void saveToFile(const QString& path);

    // Where the template was read from or last saved to; empty for a new report.
    QString fileName() const { return m_fileName; }
    // No objects: an empty report prints one blank page.
    bool isBlank() const { return objects.isEmpty(); }
    // The page's size as printed, landscape applied.
    QSizeF paperSize() const;
    // The printable area (inside the margins), in millimetres from the paper's corner.
    QRectF printableArea() const;
    // A column's width, the shared width when none is set.
    double columnWidth() const;
    // A name not yet used by an object: "Memo3", "Line2", ...
    QString freeName(ReportObject::Kind kind) const;

    Page page;
    Columns columns;
    Band band;
    QVector<ReportObject> objects;
    QString printRange;   // as written, "1-15"; empty for every page

    bool operator==(const ReportTemplate& other) const
    {
        return page == other.page && columns == other.columns && band == other.band && objects == other.objects
               && printRange == other.printRange;
    }

private:
    QString m_fileName;
};
