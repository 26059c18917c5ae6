/*
 * Wraps a driver query behind a cursor whose shared Impl either streams rows from the query or
 * walks rows copied into memory. Impl records column names and families when it is built.
 * bufferRest copies the current and remaining rows, keeps any read error and drops the query.
 * After that, next() serves rows from memory and throws the kept error once, when they run out. A
 * cursor with no Impl has no columns and no rows.
 */
#include "platform/cursor.h"

#include "platform/cursor_impl.h"
#include "platform/db_error.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <utility>

namespace {

// Maps the driver's reported metatype to a family; any type not listed here, strings included,
// falls back to Text.
FieldFamily familyOfMetaType(int id)
{
    switch (id) {
    case QMetaType::Bool: return FieldFamily::Boolean;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort: return FieldFamily::Integer;
    case QMetaType::Double:
    case QMetaType::Float: return FieldFamily::Number;
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime: return FieldFamily::DateTime;
    case QMetaType::QByteArray: return FieldFamily::Binary;
    default: return FieldFamily::Text;
    }
}

} // namespace

// Prefers the database's own text. When that is empty it falls back to QSqlError::text(), so the
// driver's wording is used.
QString sqlErrorText(const QSqlQuery& q)
{
    const QSqlError e = q.lastError();
    QString text = e.databaseText().trimmed();
    return text.isEmpty() ? e.text().trimmed() : text;
}

Cursor::Impl::Impl(QSqlQuery q) : query(std::move(q))
{
    const QSqlRecord rec = query.record();
    for (int i = 0; i < rec.count(); ++i) {
        names << rec.fieldName(i);
        families << familyOfMetaType(rec.field(i).metaType().id());
    }
}

bool Cursor::Impl::next()
{
    // In buffered mode, current holds the row just taken from rest. Past the end, a kept failure
    // is thrown once; exchange clears it, so a later call simply returns false.
    if (buffered) {
        if (restPos >= rest.size()) {
            current.clear();
            if (!failure.isEmpty())
                throw DbError(std::exchange(failure, QString()), DbError::Operation::Read);
            return false;
        }
        current = std::move(rest[restPos++]);
        return true;
    }
    if (query.next())
        return true;
    // A result whose link was closed meanwhile has simply no more rows.
    if (query.isActive() && query.lastError().isValid())
        throw DbError(sqlErrorText(query), DbError::Operation::Read);
    return false;
}

QVariant Cursor::Impl::value(int column) const { return buffered ? current.value(column) : query.value(column); }

void Cursor::Impl::bufferRest()
{
    if (buffered)
        return;
    const int n = names.size();
    // If the query already sits on a row, that row is copied into current, so value() keeps
    // returning it after the query is dropped.
    if (query.isActive() && query.isValid()) {
        current.resize(n);
        for (int i = 0; i < n; ++i)
            current[i] = query.value(i);
    }
    while (query.isActive() && query.next()) {
        QVector<QVariant> row(n);
        for (int i = 0; i < n; ++i)
            row[i] = query.value(i);
        rest << std::move(row);
    }
    // A read that fails here is reported by this cursor's own next(), after the rows it did read.
    if (query.lastError().isValid())
        failure = sqlErrorText(query);
    // Replacing the query releases the engine's result, so the connection can run another
    // statement.
    query = QSqlQuery();
    buffered = true;
}

Cursor::Cursor() = default;
Cursor::Cursor(std::shared_ptr<Impl> impl) : d(std::move(impl)) {}
Cursor::~Cursor() = default;
Cursor::Cursor(Cursor&& other) noexcept = default;
Cursor& Cursor::operator=(Cursor&& other) noexcept = default;

bool Cursor::next() { return d && d->next(); }

void Cursor::complete()
{
    // Looping on next() lets a read failure at the very end surface as DbError.
    while (next()) {
    }
}
int Cursor::columnCount() const { return d ? d->names.size() : 0; }
QString Cursor::columnName(int column) const { return d ? d->names.value(column) : QString(); }
FieldFamily Cursor::columnFamily(int column) const { return d ? d->families.value(column, FieldFamily::Text) : FieldFamily::Text; }

int Cursor::columnIndex(const QString& name) const
{
    if (!d)
        return -1;
    for (int i = 0; i < d->names.size(); ++i)
        if (d->names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant Cursor::value(int column) const { return d ? d->value(column) : QVariant(); }

QVariant Cursor::value(const QString& column) const
{
    const int i = columnIndex(column);
    if (i < 0)
        throw DbError(QStringLiteral("查询结果中没有字段 %1").arg(column));
    return value(i);
}
