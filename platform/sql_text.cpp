/*
 * Doubles single quotes for values placed between quotes in statement text, undoes that doubling,
 * and checks the plain names spliced in unquoted.
 */
#include "platform/sql_text.h"

#include <QRegularExpression>

namespace SqlText {

QString escape(const QString& value)
{
    QString out = value;
    out.replace(QLatin1Char('\''), QStringLiteral("''"));
    return out;
}

// Each pass doubles again: O'Brien becomes O''Brien, then O''''Brien.
QString escapeTwice(const QString& value) { return escape(escape(value)); }

QString unescape(const QString& text)
{
    QString out = text;
    out.replace(QStringLiteral("''"), QStringLiteral("'"));
    return out;
}

bool isIdentifier(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

} // namespace SqlText
