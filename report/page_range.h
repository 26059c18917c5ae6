#pragma once

#include <QList>
#include <QPair>
#include <QString>

// A print page range as the user writes it: "1-15", "3", "1-3,7,9-12". The empty text is every page.
class PageRange {
public:
    PageRange() = default;
    // False (and the range unchanged) for text that is no range: "0", "5-2", "a".
    static bool parse(const QString& text, PageRange* range);

    bool isAll() const { return m_spans.isEmpty(); }
    bool contains(int page) const;            // 1-based
    QString text() const;
    // The spans, first and last page each, in the order written.
    const QList<QPair<int, int>>& spans() const { return m_spans; }

private:
    QList<QPair<int, int>> m_spans;
};
