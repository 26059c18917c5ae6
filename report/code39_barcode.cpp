/*
 * Encodes a text as Code 39 through zint once, at construction, and keeps either the reason it
 * failed or the bars as fractions of the symbol's full width. paint() reads only that stored
 * state, so one symbol can be drawn into boxes of any size: it scales each bar to the box and,
 * when asked, keeps a line under the bars for the text.
 */
#include "report/code39_barcode.h"

#include <QFontMetricsF>
#include <QPainter>
#include <memory>
#include <zint.h>

namespace {
// Ten narrow modules of quiet zone at each end, as scanners need.
constexpr int kQuietModules = 10;
} // namespace

Code39Barcode::Code39Barcode(const QString& data) : m_data(data)
{
    if (data.isEmpty()) {
        m_error = QStringLiteral("条码内容为空");
        return;
    }
    // The unique_ptr frees the zint symbol on every return below, the error ones included.
    std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> symbol(ZBarcode_Create(), &ZBarcode_Delete);
    if (!symbol) {
        m_error = QStringLiteral("内存不足，无法生成条码");
        return;
    }
    symbol->symbology = BARCODE_CODE39;
    // zint's own human-readable text is off because paint() draws the data itself, in the caller's
    // font.
    symbol->show_hrt = 0;
    symbol->whitespace_width = kQuietModules;
    const QByteArray bytes = data.toUtf8();
    const int rc = ZBarcode_Encode_and_Buffer_Vector(symbol.get(), reinterpret_cast<const unsigned char*>(bytes.constData()),
                                                     static_cast<int>(bytes.size()), 0);
    // Return codes below ZINT_ERROR are warnings and still give bars; errtxt supplies zint's
    // reason for the message.
    if (rc >= ZINT_ERROR || !symbol->vector || symbol->vector->width <= 0) {
        m_error = QStringLiteral("无法生成 Code 39 条码“%1”：%2").arg(data, QString::fromUtf8(symbol->errtxt));
        return;
    }
    // Dividing by the vector's full width, which includes both quiet zones, puts each bar's x and
    // width in 0..1, so paint() can stretch them to any box.
    const double width = symbol->vector->width;
    for (const zint_vector_rect* r = symbol->vector->rectangles; r; r = r->next)
        m_bars.append({r->x / width, r->width / width});
}

void Code39Barcode::paint(QPainter& painter, const QRectF& box, bool showText, const QFont& font) const
{
    // save() and restore() bracket the clip, font, pen and brush, so the caller's painter comes
    // back unchanged, on the error path too.
    painter.save();
    painter.setClipRect(box);
    painter.setFont(font);
    if (!isValid()) {
        painter.setPen(Qt::red);
        painter.drawText(box, Qt::AlignCenter | Qt::TextWordWrap, m_error);
        painter.restore();
        return;
    }
    // The text line's height comes off the bars' box; qMax keeps a box shorter than the text from
    // getting a negative bar height.
    const double textHeight = showText ? QFontMetricsF(font, painter.device()).height() : 0;
    const QRectF barsBox(box.left(), box.top(), box.width(), qMax(0.0, box.height() - textHeight));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (const auto& [x, w] : m_bars)
        painter.drawRect(QRectF(barsBox.left() + x * barsBox.width(), barsBox.top(), w * barsBox.width(), barsBox.height()));
    if (showText) {
        painter.setPen(Qt::black);
        painter.drawText(QRectF(box.left(), barsBox.bottom(), box.width(), textHeight), Qt::AlignHCenter | Qt::AlignTop,
                         m_data);
    }
    painter.restore();
}
