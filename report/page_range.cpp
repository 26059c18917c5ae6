/*
 * Parses a comma-separated list of page numbers and dashed spans into first/last pairs, tests a
 * page against them and writes them back as text; no spans means every page.
 */
#include "report/page_range.h"

#include <QStringList>

bool PageRange::parse(const QString& text, PageRange* range)
{
    // Spans collect in a local range, so *range is written only once the whole text has parsed.
    PageRange parsed;
    const QString trimmed = text.trimmed();
    if (!trimmed.isEmpty()) {
        for (const QString& part : trimmed.split(QLatin1Char(','))) {
            // Each comma part is one number or two joined by a dash: "1-2-3" has three ends and
            // fails, and "-3", "5-" or an empty part between commas has an empty end that fails
            // toInt().
            const QStringList ends = part.split(QLatin1Char('-'));
            if (ends.size() > 2)
                return false;
            bool okFirst = false;
            bool okLast = false;
            const int first = ends[0].trimmed().toInt(&okFirst);
            const int last = ends.size() == 2 ? ends[1].trimmed().toInt(&okLast) : first;
            if (ends.size() == 1)
                okLast = okFirst;
            if (!okFirst || !okLast || first < 1 || last < first)
                return false;
            // Overlapping or unordered spans are kept as written; contains() checks each of them.
            parsed.m_spans.append({first, last});
        }
    }
    *range = parsed;
    return true;
}

bool PageRange::contains(int page) const
{
    if (isAll())
        return true;
    for (const auto& [first, last] : m_spans)
        if (page >= first && page <= last)
            return true;
    return false;
}

QString PageRange::text() const
{
    QStringList parts;
    for (const auto& [first, last] : m_spans)
        parts << (first == last ? QString::number(first) : QStringLiteral("%1-%2").arg(first).arg(last));
    // Spaces are dropped: " 1 - 3 ,7" comes back as "1-3,7".
    return parts.join(QLatin1Char(','));
}
