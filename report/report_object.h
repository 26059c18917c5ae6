#pragma once

#include <QRectF>
#include <QString>
#include <Qt>

// One object of a report band, placed in millimetres from the band's top-left corner.
struct ReportObject {
    enum class Kind { Text, Line, Frame, Barcode };
    enum class Align { Left, Center, Right };

    // The font that every new text uses; the set-up installs it, and PDFs embed it.
    static QString defaultFontFamily();
    // "text", "line", "frame", "barcode": the element names of the template file.
    static QString kindName(Kind kind);
    static bool kindFromName(const QString& name, Kind* kind);
    static QString alignName(Align align);
    static bool alignFromName(const QString& name, Align* align);

    Kind kind = Kind::Text;
    QString name;
    // A line runs from the top-left corner to the bottom-right one (either size may be 0 or negative).
    QRectF rect;
    // Text: fixed text with [frxDBDataset1."Column"] fields. Barcode: the fields and text to encode.
    QString text;
    QString fontFamily = defaultFontFamily();
    double fontSize = 10;       // points
    bool bold = false;
    Align align = Align::Left;
    bool frame = false;         // a text's frame around its box
    double lineWidth = 0.2;     // millimetres, for lines, frames and text frames
    bool dotted = false;        // lines and frames
    bool showText = true;       // a barcode's text line under the bars

    bool operator==(const ReportObject&) const = default;
};
