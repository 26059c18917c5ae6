/*
 * Holds SqlDialect's engine-neutral defaults and the factory that picks a dialect per engine.
 * countRows wraps any SELECT in a count(*) subquery run through the connection. bindValue and
 * typedValue convert values going to and coming from the driver, and boolean text is resolved by
 * BoolText::parse.
 */
#include "platform/sql_dialect.h"

#include "platform/connection.h"
#include "platform/date_text.h"
#include "platform/db_error.h"
#include "platform/postgresql_dialect.h"
#include "platform/sqlite_dialect.h"

std::unique_ptr<SqlDialect> SqlDialect::create(Engine engine)
{
    if (engine == Engine::PostgreSQL)
        return std::make_unique<PostgresqlDialect>();
    // Any engine other than PostgreSQL gets the SQLite dialect.
    return std::make_unique<SqliteDialect>();
}

qint64 SqlDialect::countRows(Connection& connection, const QString& selectSql)
{
    QString inner = selectSql.trimmed();
    // Trailing semicolons would end the statement inside the parentheses, so they are chopped:
    // "select 1;;" becomes "select 1".
    while (inner.endsWith(QLatin1Char(';')))
        inner.chop(1);
    // The newline keeps a trailing line comment in the inner text from swallowing the closing
    // parenthesis, and the alias is needed because PostgreSQL rejects an unnamed subquery in FROM.
    Cursor c = connection.select(QStringLiteral("select count(*) from (") + inner + QStringLiteral("\n) orvane_count"));
    if (!c.next())
        throw DbError(QStringLiteral("无法统计查询结果的行数"));
    return c.value(0).toLongLong();
}

void SqlDialect::beginWriting(Connection& connection) { connection.execute(QStringLiteral("begin")); }

QString SqlDialect::parameter(FieldFamily) const { return QStringLiteral("?"); }

QString SqlDialect::matchesParameter(const QString& column, FieldFamily) const { return column + QStringLiteral(" = ?"); }

QVariant SqlDialect::bindValue(FieldFamily family, const QVariant& typed)
{
    // Booleans share qlonglong with integers because non-null booleans are bound as 1 or 0.
    if (typed.isNull() || !typed.isValid()) {
        switch (family) {
        case FieldFamily::Integer:
        case FieldFamily::Boolean: return QVariant(QMetaType::fromType<qlonglong>());
        case FieldFamily::Number: return QVariant(QMetaType::fromType<double>());
        case FieldFamily::Binary: return QVariant(QMetaType::fromType<QByteArray>());
        default: return QVariant(QMetaType::fromType<QString>());
        }
    }
    switch (family) {
    case FieldFamily::Boolean: return QVariant(typed.toBool() ? 1LL : 0LL);
    case FieldFamily::DateTime: {
        const QDateTime dt = typed.toDateTime();
        // A value that does not convert to a valid date-time is bound as given.
        return dt.isValid() ? QVariant(DateText::storage(dt)) : typed;
    }
    default: return typed;
    }
}

QVariant SqlDialect::typedValue(FieldFamily family, const QVariant& raw)
{
    if (!raw.isValid() || raw.isNull())
        return QVariant();
    switch (family) {
    case FieldFamily::Integer: {
        bool ok = false;
        const qlonglong n = raw.toLongLong(&ok);
        // Text that is not a whole number is returned as read rather than lost.
        return ok ? QVariant(n) : raw;
    }
    case FieldFamily::Number: {
        bool ok = false;
        const double d = raw.toDouble(&ok);
        return ok ? QVariant(d) : raw;
    }
    case FieldFamily::Boolean:
        // Unrecognised text counts as false, so "maybe" yields false.
        if (raw.metaType().id() == QMetaType::QString)
            return QVariant(BoolText::parse(raw.toString()).value_or(false));
        return QVariant(raw.toBool());
    case FieldFamily::DateTime: {
        const QDateTime dt = DateText::fromVariant(raw);
        return dt.isValid() ? QVariant(dt) : raw;
    }
    case FieldFamily::Binary: return QVariant(raw.toByteArray());
    case FieldFamily::Text: return QVariant(raw.toString());
    }
    return raw;
}

std::optional<bool> BoolText::parse(const QString& text)
{
    // " Yes " becomes "yes" and so is true.
    const QString s = text.trimmed().toLower();
    if (s == QLatin1String("1") || s == QLatin1String("true") || s == QLatin1String("t") || s == QLatin1String("yes")
        || s == QStringLiteral("是"))
        return true;
    if (s == QLatin1String("0") || s == QLatin1String("false") || s == QLatin1String("f") || s == QLatin1String("no")
        || s == QStringLiteral("否"))
        return false;
    return std::nullopt;
}
