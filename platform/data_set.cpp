/*
 * Loads every row of a statement into memory at open(), then lets callers browse, sort, edit,
 * insert and delete rows, writing each change to the base table. open() finds the base table,
 * reads its catalog entry before running the query, and stores each row as typed values followed
 * by the raw value of each base-table date-time column. post() hands the pending row to postInsert
 * or postEdit. postEdit and remove locate the row with whereForRow, so no affected row means a
 * conflict. m_lastPost keeps the last posted row, as it was pending, for repostPending.
 */
#include "platform/data_set.h"

#include "platform/connection.h"
#include "platform/date_text.h"
#include "platform/db_error.h"
#include "platform/paging_call.h"
#include "platform/sql_dialect.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

// Captures the first identifier after the earliest FROM in a statement starting with SELECT.
// "select a from t join u" gives t, but "select (select 1 from u) from t" gives u. No match gives
// empty text, which leaves the set read-only.
QString baseTableOf(const QString& sql)
{
    static const QRegularExpression from(QStringLiteral(R"(^\s*select\b.*?\bfrom\s+([A-Za-z_][A-Za-z0-9_]*))"),
                                         QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const auto m = from.match(sql);
    return m.hasMatch() ? m.captured(1) : QString();
}

// A row keeps, after the fields' values, each date-time column's value exactly as the engine stored
// and returned it: the engine may hold a date in another spelling than ours (a row written by hand or
// by another program), and the conflict check must compare what is held. The slot of field f, or -1.
template <typename Fields>
int storedSlot(const Fields& fields, int f)
{
    if (fields[f].family != FieldFamily::DateTime || fields[f].tableColumn < 0)
        return -1;
    // Slots start after the fields. With fields (id, d1 DateTime, name, d2 DateTime) both in the
    // table, d1's slot is 4 and d2's is 5.
    int slot = fields.size();
    for (int i = 0; i < f; ++i)
        if (fields[i].family == FieldFamily::DateTime && fields[i].tableColumn >= 0)
            ++slot;
    return slot;
}

template <typename Fields>
int rowWidth(const Fields& fields)
{
    // Counts the same columns as storedSlot, so in that example a row is 6 wide.
    int width = fields.size();
    for (const auto& field : fields)
        if (field.family == FieldFamily::DateTime && field.tableColumn >= 0)
            ++width;
    return width;
}

// The one message thrown by both postEdit and remove when their statement affects no row.
const QString kConflict = QStringLiteral("该记录已被其他用户修改或删除，本次更改没有保存。请重新查询后再试。");

} // namespace

DataSet::DataSet(Connection& connection, QObject* parent) : QObject(parent), m_conn(connection) {}
DataSet::~DataSet() = default;

// setSql and setTableName exclude each other: whichever was set last decides what open() runs.
void DataSet::setSql(const QString& sql)
{
    m_sql = sql;
    m_tableName.clear();
}

void DataSet::setTableName(const QString& table)
{
    m_tableName = table;
    m_sql.clear();
}

void DataSet::requireOpen() const
{
    if (m_state == State::Inactive)
        throw DbError(QStringLiteral("数据集没有打开"));
}

void DataSet::setState(State s)
{
    if (m_state == s)
        return;
    m_state = s;
    emit stateChanged(s);
}

void DataSet::open()
{
    // Opening a set that is already open does nothing; close() first to run the statement again.
    if (isOpen())
        return;
    QString sql = m_sql;
    if (!m_tableName.isEmpty())
        sql = QStringLiteral("select * from ") + m_tableName;
    if (sql.trimmed().isEmpty())
        throw DbError(QStringLiteral("数据集没有指定语句"));

    // The base table comes from the table name, else from a paging call's table, else from the
    // first FROM; a statement none of these fit stays read-only.
    QString base;
    if (!m_tableName.isEmpty())
        base = m_tableName;
    else if (const auto call = PagingCall::parse(sql))
        base = call->table;
    else
        base = baseTableOf(sql);

    // The catalog is read first: on PostgreSQL a second statement would end the streaming result.
    const TableInfo* info = nullptr;
    if (!base.isEmpty()) {
        try {
            info = &m_conn.tableInfo(base);
        } catch (const DbError&) {
            info = nullptr;   // a view or a derived result: read-only
        }
    }
    Cursor q = m_conn.query(sql);
    // m_baseTable takes the catalog's spelling of the name. It stays empty, making every write
    // throw, when no table was found.
    m_baseTable = info ? info->name : QString();

    QVector<Field> fields;
    for (int i = 0; i < q.columnCount(); ++i) {
        Field f;
        f.name = q.columnName(i);
        f.tableColumn = info ? info->indexOf(f.name) : -1;
        // A column of the base table takes the catalog's family in place of the driver's report;
        // other result columns use what the driver reports.
        f.family = f.tableColumn >= 0 ? info->columns[f.tableColumn].family : q.columnFamily(i);
        fields << f;
    }
    const int width = rowWidth(fields);
    QVector<Row> rows;
    while (q.next()) {
        Row r(width);
        for (int i = 0; i < fields.size(); ++i) {
            const QVariant raw = q.value(i);
            // The typed value goes at the field's index, and the driver's untouched value goes
            // into the date-time slot, so a later WHERE compares what the engine holds.
            r[i] = SqlDialect::typedValue(fields[i].family, raw);
            if (const int slot = storedSlot(fields, i); slot >= 0)
                r[slot] = raw;
        }
        rows << std::move(r);
    }

    m_fields = std::move(fields);
    m_rows = std::move(rows);
    // A declared field that is missing or of another family leaves no fields or rows. The state is
    // still Inactive, since setState runs only afterwards.
    try {
        checkFieldList();
    } catch (...) {
        m_fields.clear();
        m_rows.clear();
        throw;
    }
    // A fresh open starts on the first row with bof set; an empty result has current -1 and eof
    // set.
    m_current = m_rows.isEmpty() ? -1 : 0;
    m_lastPost = Posted{};
    m_bof = true;
    m_eof = m_rows.isEmpty();
    setState(State::Browse);
    emit dataReset();
    emit currentChanged(m_current);
}

void DataSet::checkFieldList() const
{
    // Declarations are matched by name without regard to case, and the first mismatch throws.
    for (const FieldDecl& d : m_fieldList) {
        const int i = fieldIndex(d.name);
        if (i < 0)
            throw DbError(QStringLiteral("打开数据集失败：%1 中没有字段 %2").arg(m_baseTable.isEmpty() ? m_sql : m_baseTable, d.name));
        if (m_fields[i].family != d.family)
            throw DbError(QStringLiteral("打开数据集失败：字段 %1 的类型应为%2，实际为%3")
                              .arg(d.name, familyName(d.family), familyName(m_fields[i].family)));
    }
}

void DataSet::close()
{
    if (!isOpen())
        return;
    if (m_state == State::Insert && m_current >= 0)
        m_rows.remove(m_current);
    m_rows.clear();
    m_fields.clear();
    m_original.clear();
    m_lastPost = Posted{};
    m_current = -1;
    m_bof = m_eof = true;
    setState(State::Inactive);
    emit dataReset();
    emit currentChanged(-1);
}

QString DataSet::fieldName(int index) const { return m_fields.value(index).name; }
FieldFamily DataSet::fieldFamily(int index) const { return m_fields.value(index).family; }

int DataSet::fieldIndex(const QString& name) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int DataSet::requireField(const QString& name) const
{
    requireOpen();
    const int i = fieldIndex(name);
    if (i < 0)
        throw DbError(QStringLiteral("数据集中没有字段 %1").arg(name));
    return i;
}

const DataSet::Row* DataSet::currentRow() const
{
    // Null when there are no rows, or when the index is negative or past the end.
    if (m_current < 0 || m_current >= m_rows.size())
        return nullptr;
    return &m_rows[m_current];
}

void DataSet::setRecNo(int row)
{
    requireOpen();
    if (m_rows.isEmpty())
        return;
    // With 5 rows, setRecNo(9) goes to row 4 and setRecNo(-3) to row 0. A pending row is posted
    // before moving; if post throws, the current row stays where it was.
    row = std::clamp(row, 0, static_cast<int>(m_rows.size()) - 1);
    if (row == m_current)
        return;
    if (isEditing())
        post();
    m_current = row;
    emit currentChanged(m_current);
}

void DataSet::first()
{
    requireOpen();
    setRecNo(0);
    // The flags are set here because setRecNo returns early when already on row 0.
    m_bof = true;
    m_eof = m_rows.isEmpty();
}

void DataSet::last()
{
    requireOpen();
    // On an empty set setRecNo returns at once, leaving both eof and bof true.
    setRecNo(m_rows.size() - 1);
    m_eof = true;
    m_bof = m_rows.isEmpty();
}

void DataSet::next()
{
    requireOpen();
    // On the last row next() stays put but still posts a pending row and sets eof, so a loop on
    // eof() ends.
    if (m_current + 1 >= m_rows.size()) {
        if (isEditing())
            post();
        m_eof = true;
        return;
    }
    setRecNo(m_current + 1);
    m_bof = false;
    m_eof = false;
}

void DataSet::prior()
{
    requireOpen();
    // The mirror of next(): on the first row it posts, stays put and sets bof.
    if (m_current <= 0) {
        if (isEditing())
            post();
        m_bof = true;
        return;
    }
    setRecNo(m_current - 1);
    m_bof = false;
    m_eof = false;
}

QVariant DataSet::value(const QString& field) const
{
    const int i = requireField(field);
    const Row* r = currentRow();
    // An open set with no current row gives an invalid QVariant; only a closed set or an unknown
    // field throws.
    return r ? (*r)[i] : QVariant();
}

QVariant DataSet::value(int row, int column) const
{
    // Views may ask for any cell: an index out of range gives an invalid QVariant, not an error.
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_fields.size())
        return {};
    return m_rows[row][column];
}

QString DataSet::textOf(FieldFamily family, const QVariant& v)
{
    // NULL and invalid values show as empty text whatever the family.
    if (!v.isValid() || v.isNull())
        return {};
    switch (family) {
    case FieldFamily::DateTime: return DateText::fromDateTime(v.toDateTime());
    case FieldFamily::Boolean: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldFamily::Number: {
        bool ok = false;
        const double d = v.toDouble(&ok);
        // With 15 significant digits, 0.1 + 0.2 shows as 0.3, not 0.30000000000000004.
        return ok ? QString::number(d, 'g', 15) : v.toString();
    }
    // Binary bytes are shown by reading them as UTF-8.
    case FieldFamily::Binary: return QString::fromUtf8(v.toByteArray());
    default: return v.toString();
    }
}

QString DataSet::displayText(int row, int column) const
{
    if (column < 0 || column >= m_fields.size())
        return {};
    return textOf(m_fields[column].family, value(row, column));
}

QString DataSet::asString(const QString& field) const
{
    const int i = requireField(field);
    return textOf(m_fields[i].family, value(field));
}

bool DataSet::asBool(const QString& field) const
{
    return SqlDialect::typedValue(FieldFamily::Boolean, value(field)).toBool();
}

qlonglong DataSet::asInt(const QString& field) const { return value(field).toLongLong(); }
bool DataSet::isNull(const QString& field) const { return value(field).isNull(); }

void DataSet::setValue(const QString& field, const QVariant& v)
{
    const int i = requireField(field);
    if (!isEditing())
        throw DbError(QStringLiteral("数据集不在编辑状态，不能修改字段 %1").arg(m_fields[i].name));
    // The value is converted with typedValue for the field's family before it goes into the
    // pending row, as open() stores read values.
    m_rows[m_current][i] = SqlDialect::typedValue(m_fields[i].family, v);
    emit rowChanged(m_current);
}

void DataSet::setAsString(const QString& field, const QString& text)
{
    const int i = requireField(field);
    setValue(field, valueOfText(m_fields[i].family, text, m_fields[i].name));
}

QVariant DataSet::valueOfText(FieldFamily fam, const QString& text, const QString& fieldName)
{
    // Text and binary fields keep the text as typed, spaces and empty text included. Every other
    // family trims first and maps empty text to NULL.
    if (fam == FieldFamily::Text || fam == FieldFamily::Binary)
        return text;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QVariant();
    switch (fam) {
    case FieldFamily::Integer: {
        bool ok = false;
        // After trimming, " 42 " gives 42, while "4.2" throws for an Integer field.
        const qlonglong n = t.toLongLong(&ok);
        if (!ok)
            throw DbError(QStringLiteral("“%1”不是有效的整数（字段 %2）").arg(text, fieldName));
        return n;
    }
    case FieldFamily::Number: {
        bool ok = false;
        const double d = t.toDouble(&ok);
        if (!ok)
            throw DbError(QStringLiteral("“%1”不是有效的数值（字段 %2）").arg(text, fieldName));
        return d;
    }
    case FieldFamily::DateTime: {
        const QDateTime dt = DateText::parse(t);
        if (!dt.isValid())
            throw DbError(QStringLiteral("“%1”不是有效的日期，请按 YYYY-MM-DD 输入（字段 %2）").arg(text, fieldName));
        return dt;
    }
    case FieldFamily::Boolean: {
        const std::optional<bool> b = BoolText::parse(t);
        if (!b)
            throw DbError(QStringLiteral("“%1”不是有效的逻辑值（字段 %2）").arg(text, fieldName));
        return *b;
    }
    default: break;
    }
    return text;
}

void DataSet::append()
{
    requireOpen();
    // A pending row is posted first; if that throws, no row is appended.
    if (isEditing())
        post();
    // The new row is all NULL and wide enough for the date-time slots, so storedSlot indices stay
    // valid for it.
    m_rows.append(Row(rowWidth(m_fields)));
    m_current = m_rows.size() - 1;
    m_eof = m_bof = false;
    setState(State::Insert);
    emit rowInserted(m_current);
    emit currentChanged(m_current);
}

void DataSet::edit()
{
    requireOpen();
    if (isEditing())
        return;
    if (!currentRow())
        throw DbError(QStringLiteral("没有可修改的记录"));
    // The row as read is kept so cancel can restore it and postEdit can tell which fields changed
    // and locate the row.
    m_original = m_rows[m_current];
    setState(State::Edit);
}

void DataSet::cancel()
{
    if (m_state == State::Insert) {
        const int row = m_current;
        m_rows.remove(row);
        m_lastPost = Posted{};
        // After removing the appended row at index 3 from a set left with 3 rows, current becomes
        // 2. An empty set gives -1.
        m_current = std::min(row, static_cast<int>(m_rows.size()) - 1);
        setState(State::Browse);
        emit rowRemoved(row);
        emit currentChanged(m_current);
    } else if (m_state == State::Edit) {
        // Puts back the row as read, raw date-time slots included.
        m_rows[m_current] = m_original;
        m_original.clear();
        setState(State::Browse);
        emit rowChanged(m_current);
    }
}

QVariant DataSet::bindable(int fieldIndex, const QVariant& typed) const
{
    return SqlDialect::bindValue(m_fields[fieldIndex].family, typed);
}

// Builds an AND of conditions over the row as read. Each placeholder's value is appended to binds
// in the same order the placeholder appears.
QString DataSet::whereForRow(const Row& original, QVariantList& binds) const
{
    const TableInfo& info = m_conn.tableInfo(m_baseTable);
    const SqlDialect& dialect = m_conn.dialect();
    QStringList parts;
    auto addMatch = [&](int f) {
        const QString col = info.columns[m_fields[f].tableColumn].name;
        const QVariant v = original[f];
        // NULL is matched with "is null", because "= ?" never matches NULL in SQL.
        if (v.isNull()) {
            parts << col + QStringLiteral(" is null");
            return;
        }
        // Text the engine holds for a date-time is compared as it is held, whatever its spelling:
        // a row written by hand or by another program stays editable.
        const int slot = storedSlot(m_fields, f);
        // A raw stored value that came back as a non-null string is matched with a plain "=".
        // Otherwise the dialect builds the comparison for the family and bindable converts the
        // value.
        if (slot >= 0 && original[slot].metaType().id() == QMetaType::QString && !original[slot].isNull()) {
            parts << col + QStringLiteral(" = ?");
            binds << original[slot];
            return;
        }
        parts << dialect.matchesParameter(col, m_fields[f].family);
        binds << bindable(f, v);
    };
    // The key is used only when every key column is in the result; otherwise every readable column
    // locates the row on its own.
    bool keyed = !info.key.isEmpty();
    for (const QString& k : info.key)
        if (fieldIndex(k) < 0)
            keyed = false;
    // The key finds the row; every other column read must still hold what was read, so a change
    // made meanwhile by another workstation is never overwritten.
    if (keyed)
        for (const QString& k : info.key)
            addMatch(fieldIndex(k));
    for (int f = 0; f < m_fields.size(); ++f) {
        // Computed columns cannot be matched, and binary columns are left out of the comparison.
        if (m_fields[f].tableColumn < 0 || m_fields[f].family == FieldFamily::Binary)
            continue;
        // Key columns were already added above, so they are not matched twice.
        if (keyed && info.key.contains(info.columns[m_fields[f].tableColumn].name, Qt::CaseInsensitive))
            continue;
        addMatch(f);
    }
    // A row with nothing to match on would update or delete every row, so it is refused.
    if (parts.isEmpty())
        throw DbError(QStringLiteral("数据表 %1 没有可用于定位记录的字段").arg(m_baseTable));
    return parts.join(QStringLiteral(" and "));
}

void DataSet::post()
{
    if (!isEditing())
        return;
    // The pending row is captured before the write. It becomes m_lastPost only if the write
    // returns without throwing, so a failed post leaves the row pending and the earlier m_lastPost
    // in place.
    Posted pending{m_current, m_state, m_rows[m_current], m_original};
    if (m_state == State::Insert)
        postInsert();
    else
        postEdit();
    m_lastPost = std::move(pending);
}

void DataSet::repostPending()
{
    if (m_lastPost.row < 0 || m_lastPost.row >= m_rows.size() || isEditing())
        throw DbError(QStringLiteral("没有可恢复的待保存记录"));
    // The row goes back to the values and state it had before the post, with its row as read
    // restored for a second postEdit.
    m_current = m_lastPost.row;
    m_rows[m_current] = m_lastPost.values;
    m_original = m_lastPost.original;
    const State s = m_lastPost.state;
    m_lastPost = Posted{};
    setState(s);
    emit rowChanged(m_current);
    emit currentChanged(m_current);
}

void DataSet::postInsert()
{
    if (m_baseTable.isEmpty())
        throw DbError(QStringLiteral("该数据集是只读的，不能增加记录"));
    const TableInfo& info = m_conn.tableInfo(m_baseTable);
    Row& row = m_rows[m_current];
    QStringList cols, marks;
    QVariantList binds;
    // Only non-NULL table columns are listed, so the server fills its defaults for the rest.
    for (int f = 0; f < m_fields.size(); ++f) {
        if (m_fields[f].tableColumn < 0 || row[f].isNull())
            continue;
        const ColumnInfo& c = info.columns[m_fields[f].tableColumn];
        cols << c.name;
        marks << m_conn.dialect().parameter(c.family);
        binds << bindable(f, row[f]);
    }
    // With no column to list, "default values" inserts a row made only of defaults.
    const QString sql = cols.isEmpty()
                            ? QStringLiteral("insert into %1 default values returning *").arg(info.name)
                            : QStringLiteral("insert into %1 (%2) values (%3) returning *")
                                  .arg(info.name, cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    Cursor q = m_conn.queryBound(sql, binds);
    // The row as the server stored it: its key, defaults and conversions. It is taken only once the
    // statement has completed: until then the engine may still fail to commit it.
    Row stored = row;
    // Returned values are matched to fields by name. A field with no returned column keeps what
    // the user entered.
    if (q.next()) {
        for (int f = 0; f < m_fields.size(); ++f) {
            const int c = q.columnIndex(m_fields[f].name);
            if (c >= 0) {
                stored[f] = SqlDialect::typedValue(m_fields[f].family, q.value(c));
                if (const int slot = storedSlot(m_fields, f); slot >= 0)
                    stored[slot] = q.value(c);
            }
        }
    }
    // If complete() throws, the row keeps the user's values and the state stays Insert.
    q.complete();
    row = std::move(stored);
    setState(State::Browse);
    emit rowChanged(m_current);
}

void DataSet::postEdit()
{
    if (m_baseTable.isEmpty())
        throw DbError(QStringLiteral("该数据集是只读的，不能修改记录"));
    const TableInfo& info = m_conn.tableInfo(m_baseTable);
    Row& row = m_rows[m_current];
    QStringList sets;
    QVariantList binds;
    QList<int> changedSlots;
    for (int f = 0; f < m_fields.size(); ++f) {
        if (m_fields[f].tableColumn < 0)
            continue;
        const QVariant& now = row[f];
        const QVariant& was = m_original[f];
        // A field counts as changed when its nullness differs, or both are non-null and unequal;
        // two NULLs count as equal.
        if (now.isNull() == was.isNull() && (now.isNull() || now == was))
            continue;
        const ColumnInfo& c = info.columns[m_fields[f].tableColumn];
        sets << c.name + QStringLiteral(" = ") + m_conn.dialect().parameter(c.family);
        binds << bindable(f, now);
        changedSlots << storedSlot(m_fields, f);
    }
    // Nothing changed: the row returns to Browse without running a statement.
    if (sets.isEmpty()) {
        m_original.clear();
        setState(State::Browse);
        return;
    }
    QVariantList whereBinds;
    const QString where = whereForRow(m_original, whereBinds);
    // The SET values come first, then the WHERE values, matching the order of the placeholders in
    // the statement.
    const int changed = m_conn.executeBound(QStringLiteral("update %1 set %2 where %3").arg(info.name, sets.join(QLatin1Char(',')), where),
                                            binds + whereBinds);
    // No affected row means the row no longer holds the values it was read with. The set stays in
    // Edit, with the user's values still pending.
    if (changed == 0)
        throw DbError(kConflict);
    // What was written is in our own spelling: compared by value from now on.
    for (int slot : changedSlots)
        if (slot >= 0)
            row[slot] = QVariant();
    m_original.clear();
    setState(State::Browse);
    emit rowChanged(m_current);
}

void DataSet::remove()
{
    requireOpen();
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (!currentRow())
        throw DbError(QStringLiteral("没有可删除的记录"));
    if (m_baseTable.isEmpty())
        throw DbError(QStringLiteral("该数据集是只读的，不能删除记录"));
    // While editing, the row as read locates the row, since the pending values were never written.
    const Row original = m_state == State::Edit ? m_original : m_rows[m_current];
    QVariantList binds;
    const QString where = whereForRow(original, binds);
    // On a conflict nothing is removed from the set and the current row is unchanged.
    if (m_conn.executeBound(QStringLiteral("delete from %1 where %2").arg(m_conn.tableInfo(m_baseTable).name, where), binds) == 0)
        throw DbError(kConflict);
    const int row = m_current;
    m_rows.remove(row);
    m_original.clear();
    m_lastPost = Posted{};
    m_current = std::min(row, static_cast<int>(m_rows.size()) - 1);
    m_eof = m_rows.isEmpty();
    setState(State::Browse);
    emit rowRemoved(row);
    emit currentChanged(m_current);
}

void DataSet::sortBy(int column, Qt::SortOrder order)
{
    requireOpen();
    if (column < 0 || column >= m_fields.size())
        return;
    // A pending row is posted first, so the sort works on written values.
    if (isEditing())
        post();
    const FieldFamily fam = m_fields[column].family;
    auto less = [&](const Row& a, const Row& b) {
        const QVariant& x = a[column];
        const QVariant& y = b[column];
        // NULL sorts before any non-null value, and two NULLs compare equal, which keeps their
        // order under stable_sort.
        if (x.isNull() || y.isNull())
            return x.isNull() && !y.isNull();
        switch (fam) {
        case FieldFamily::Integer: return x.toLongLong() < y.toLongLong();
        case FieldFamily::Number: return x.toDouble() < y.toDouble();
        case FieldFamily::DateTime: return x.toDateTime() < y.toDateTime();
        case FieldFamily::Boolean: return x.toBool() < y.toBool();
        // Text, binary and any other family compare as locale-aware strings.
        default: return QString::localeAwareCompare(x.toString(), y.toString()) < 0;
        }
    };
    // m_lastPost is dropped because its row index no longer points at the same row after
    // reordering.
    m_lastPost = Posted{};
    const Row* cur = currentRow();
    const Row keep = cur ? *cur : Row();
    if (order == Qt::AscendingOrder)
        std::stable_sort(m_rows.begin(), m_rows.end(), less);
    else
        std::stable_sort(m_rows.begin(), m_rows.end(), [&](const Row& a, const Row& b) { return less(b, a); });
    // The current row is found again by equal values. With duplicate rows the first equal one
    // becomes current; an empty set keeps -1.
    if (cur) {
        const auto it = std::find(m_rows.begin(), m_rows.end(), keep);
        m_current = it == m_rows.end() ? 0 : static_cast<int>(it - m_rows.begin());
    }
    emit dataReset();
    emit currentChanged(m_current);
}
