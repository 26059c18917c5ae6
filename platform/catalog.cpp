/*
 * Provides display names for field families and a case-insensitive column lookup on a table
 * description.
 */
#include "platform/catalog.h"

QString familyName(FieldFamily family)
{
    switch (family) {
    case FieldFamily::Text: return QStringLiteral("文本");
    case FieldFamily::Integer: return QStringLiteral("整数");
    case FieldFamily::Number: return QStringLiteral("数值");
    case FieldFamily::DateTime: return QStringLiteral("日期时间");
    case FieldFamily::Boolean: return QStringLiteral("逻辑");
    case FieldFamily::Binary: return QStringLiteral("二进制");
    }
    // This point is reached only for a value outside the enumeration.
    return {};
}

// A linear scan in column order; the first match wins.
int TableInfo::indexOf(const QString& column) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(column, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}
