#pragma once

#include <QRectF>
#include <QString>
#include <QVector>

class QPainter;
class QFont;

// A Code 39 symbol encoded by zint: its bars as fractions of the symbol's width, quiet zones included.
class Code39Barcode {
public:
    explicit Code39Barcode(const QString& data);

    bool isValid() const { return m_error.isEmpty(); }
    // Why the data cannot be encoded (Code 39 knows 0-9, A-Z, space and - . $ / + %).
    QString errorText() const { return m_error; }
    QString data() const { return m_data; }
    // Bars with x and width in 0..1 of the symbol's width, including the quiet zones at both ends.
    const QVector<QPair<double, double>>& bars() const { return m_bars; }

    // Draws the bars over box (the text line under them when showText), or the reason it cannot.
    void paint(QPainter& painter, const QRectF& box, bool showText, const QFont& font) const;

private:
    QString m_data;
    QString m_error;
    QVector<QPair<double, double>> m_bars;
};
