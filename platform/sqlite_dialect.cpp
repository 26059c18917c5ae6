#include "platform/sqlite_dialect.h"

#include "platform/connection.h"
#include "platform/db_error.h"
#include "platform/sql_text.h"
#include "platform/statement_scanner.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <sqlite3.h>

// Page boundaries of one paging condition: the key of the first row of every page, so that any
// page is one short range scan instead of an OFFSET over all rows before it.
struct SqliteDialect::PagingIndex {
    QString table;
    QString key;
    bool descending = false;
    int pageSize = 100;
    QString condition;     // normalised
    quint64 stamp = 0;     // the database's change stamp when it was built
    qint64 total = 0;
    std::vector<qint64> firstKeys;
};

namespace {

QString sqliteMessage(sqlite3* h) { return QString::fromUtf8(sqlite3_errmsg(h)); }

FieldFamily sqliteFamily(const QString& declared)
{
    const QString t = declared.toUpper();
    if (t.contains(QLatin1String("BOOL")) || t == QLatin1String("BIT"))
        return FieldFamily::Boolean;
    if (t.contains(QLatin1String("INT")))
        return FieldFamily::Integer;
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) || t.contains(QLatin1String("TEXT")))
        return FieldFamily::Text;
    if (t.contains(QLatin1String("DATE")) || t.contains(QLatin1String("TIME")))
        return FieldFamily::DateTime;
    if (t.contains(QLatin1String("BLOB")) || t.isEmpty())
        return FieldFamily::Binary;
    return FieldFamily::Number;
}

} // namespace

sqlite3* SqliteDialect::nativeHandle(Connection& connection)
{
    const QVariant v = connection.database().driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(v.data());
}

SqliteDialect::SqliteDialect() = default;
SqliteDialect::~SqliteDialect() = default;

void SqliteDialect::open(const QString& connectionName, const ConnectionSettings& settings)
{
    const QString path = settings.sqliteFilePath();
    if (path.isEmpty())
        throw DbError(QStringLiteral("Account.Ini 中没有指定数据库文件 (DataBase)。"));
    const QFileInfo info(path);
    if (!info.exists())
        throw DbError(QStringLiteral("数据库文件不存在：%1").arg(QDir::toNativeSeparators(path)));
    if (!info.isFile() || !info.isReadable())
        throw DbError(QStringLiteral("数据库文件无法读取：%1").arg(QDir::toNativeSeparators(path)));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=30000"));
    if (!db.open())
        throw DbError(QStringLiteral("数据库打开失败：%1").arg(db.lastError().text()));
    // SQLite reads the header only on the first statement: a file that is not a database fails here,
    // before anything could be written to it.
    QSqlQuery probe(db);
    if (!probe.exec(QStringLiteral("select count(*) from sqlite_master"))) {
        const QString why = probe.lastError().databaseText();
        probe = QSqlQuery();
        db.close();
        throw DbError(QStringLiteral("%1 不是可用的数据库文件：%2").arg(QDir::toNativeSeparators(path), why));
    }
    probe.exec(QStringLiteral("pragma foreign_keys = on"));
}

void SqliteDialect::reset() { m_paging.clear(); }

void SqliteDialect::setStatementTimeout(Connection& connection, int milliseconds)
{
    sqlite3* handle = nativeHandle(connection);
    if (!handle)
        throw DbError(QStringLiteral("数据库没有连接"));
    if (milliseconds <= 0) {
        sqlite3_progress_handler(handle, 0, nullptr, nullptr);
        return;
    }
    m_deadline = QDateTime::currentMSecsSinceEpoch() + milliseconds;
    // The engine asks every few thousand steps; a non-zero answer interrupts the statement.
    sqlite3_progress_handler(
        handle, 4000,
        [](void* self) -> int { return QDateTime::currentMSecsSinceEpoch() >= static_cast<SqliteDialect*>(self)->m_deadline ? 1 : 0; },
        this);
}

QStringList SqliteDialect::splitBatch(const QString& script) const
{
    return StatementScanner::split(script, StatementScanner::Rules{}, true);
}

QString SqliteDialect::matchesParameter(const QString& column, FieldFamily family) const
{
    // A date-time typed in by hand may be held without its time.
    if (family == FieldFamily::DateTime)
        return QStringLiteral("julianday(") + column + QStringLiteral(") = julianday(?)");
    return column + QStringLiteral(" = ?");
}

TableInfo SqliteDialect::readTable(Connection& connection, const QString& table)
{
    TableInfo info;
    Cursor q = connection.select(QStringLiteral("select name, type, pk from pragma_table_info('%1')").arg(table));
    QList<QPair<int, QString>> keys;
    while (q.next()) {
        ColumnInfo c;
        c.name = q.value(0).toString();
        c.family = sqliteFamily(q.value(1).toString());
        const int pk = q.value(2).toInt();
        if (pk > 0)
            keys.append({pk, c.name});
        info.columns << c;
    }
    std::sort(keys.begin(), keys.end());
    for (const auto& k : keys)
        info.key << k.second;
    // A lone INTEGER PRIMARY KEY is the rowid: the engine assigns it.
    if (info.key.size() == 1) {
        const int i = info.indexOf(info.key[0]);
        if (info.columns[i].family == FieldFamily::Integer)
            info.columns[i].serverAssigned = true;
    }
    Cursor n = connection.select(
        QStringLiteral("select name from sqlite_master where type in ('table','view') and name = '%1' collate nocase").arg(table));
    info.name = n.next() ? n.value(0).toString() : table;
    return info;
}

qint64 SqliteDialect::countRows(Connection& connection, const QString& selectSql)
{
    // A plain "select * from T where C" over a table with an integer key is counted while the paging
    // index of C is built, in the same pass.
    static const QRegularExpression simple(QStringLiteral(R"(^\s*select\s+\*\s+from\s+([A-Za-z_][A-Za-z0-9_]*)\s+where\s+(.*)$)"),
                                           QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const auto m = simple.match(selectSql);
    if (m.hasMatch()) {
        const TableInfo& info = connection.tableInfo(m.captured(1));
        if (info.key.size() == 1 && info.columns[info.indexOf(info.key[0])].family == FieldFamily::Integer) {
            try {
                return pagingIndex(connection, info.name, info.key[0], false, 100, m.captured(2)).total;
            } catch (const DbError&) {
                // Not a bare condition (an ORDER BY, say): count it as a whole below.
            }
        }
    }
    return SqlDialect::countRows(connection, selectSql);
}

QString SqliteDialect::normaliseCondition(const QString& condition)
{
    StatementScanner::Rules rules;
    rules.comments = false;
    StatementScanner scanner(condition, rules);
    QString out;
    out.reserve(condition.size());
    bool space = false;
    StatementScanner::Piece piece;
    while (scanner.next(piece)) {
        const QStringView t = scanner.text(piece);
        if (piece.kind == StatementScanner::Kind::Quoted) {
            if (space && !out.isEmpty())
                out += QLatin1Char(' ');
            space = false;
            out += t;
            continue;
        }
        for (const QChar c : t) {
            if (c.isSpace()) {
                space = true;
                continue;
            }
            if (space && !out.isEmpty())
                out += QLatin1Char(' ');
            space = false;
            out += c.toLower();
        }
    }
    static const QRegularExpression head(QStringLiteral("^1 ?= ?1 and "));
    out.remove(head);
    return out;
}

quint64 SqliteDialect::changeStamp(Connection& connection)
{
    sqlite3* h = nativeHandle(connection);
    Cursor q = connection.select(QStringLiteral("pragma data_version"));
    const quint64 other = q.next() ? q.value(0).toULongLong() : 0;
    const quint64 own = h ? static_cast<quint64>(sqlite3_total_changes64(h)) : 0;
    return (other << 40) ^ own;
}

const SqliteDialect::PagingIndex& SqliteDialect::pagingIndex(Connection& connection, const QString& table, const QString& key,
                                                             bool descending, int pageSize, const QString& condition)
{
    const QString norm = normaliseCondition(condition);
    const quint64 stamp = changeStamp(connection);
    for (auto it = m_paging.begin(); it != m_paging.end(); ++it) {
        PagingIndex& p = **it;
        if (p.table.compare(table, Qt::CaseInsensitive) == 0 && p.key.compare(key, Qt::CaseInsensitive) == 0
            && p.descending == descending && p.pageSize == pageSize && p.condition == norm) {
            if (p.stamp == stamp)
                return p;
            m_paging.erase(it);
            break;
        }
    }
    sqlite3* h = nativeHandle(connection);
    if (!h)
        throw DbError(QStringLiteral("无法取得 SQLite 连接"));
    auto idx = std::make_unique<PagingIndex>();
    idx->table = table;
    idx->key = key;
    idx->descending = descending;
    idx->pageSize = pageSize;
    idx->condition = norm;
    idx->stamp = stamp;
    // No ORDER BY: the engine may then answer from whichever index covers the condition (as it does
    // for count(*)); the keys are put in order here.
    const QByteArray sql = QStringLiteral("select %1 from %2 where %3\n")
                               .arg(key, table, condition.trimmed().isEmpty() ? QStringLiteral("1=1") : condition)
                               .toUtf8();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(h, sql.constData(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK)
        throw DbError(sqliteMessage(h));
    std::vector<qint64> keys;
    bool ordered = true;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const qint64 k = sqlite3_column_int64(stmt, 0);
        if (!keys.empty() && k < keys.back())
            ordered = false;
        keys.push_back(k);
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        throw DbError(sqliteMessage(h));
    if (!ordered)
        std::sort(keys.begin(), keys.end());
    if (descending)
        std::reverse(keys.begin(), keys.end());
    const qint64 n = static_cast<qint64>(keys.size());
    for (qint64 i = 0; i < n; i += pageSize)
        idx->firstKeys.push_back(keys[static_cast<size_t>(i)]);
    idx->total = n;
    // A few recent conditions are enough: paging follows the last query.
    if (m_paging.size() >= 8)
        m_paging.erase(m_paging.begin());
    m_paging.push_back(std::move(idx));
    return *m_paging.back();
}

Cursor SqliteDialect::page(Connection& connection, const PagingCall& call)
{
    if (!SqlText::isIdentifier(call.table) || !SqlText::isIdentifier(call.key))
        throw DbError(QStringLiteral("GetPagingData 的表名或键名无效"));
    if (call.order != QLatin1String("ASC") && call.order != QLatin1String("DESC"))
        throw DbError(QStringLiteral("GetPagingData 的排序只能是 ASC 或 DESC"));
    const bool desc = call.order == QLatin1String("DESC");
    const QString columns = call.columns.trimmed().isEmpty() ? QStringLiteral("*") : call.columns;
    const QString cond = call.condition.trimmed().isEmpty() ? QStringLiteral("1=1") : call.condition;
    const QString dir = desc ? QStringLiteral("desc") : QStringLiteral("asc");
    if (call.page < 1)
        return connection.select(QStringLiteral("select %1 from %2 where 0").arg(columns, call.table));
    if (call.page == 1)
        return connection.select(QStringLiteral("select %1 from %2 where %3\n order by %4 %5 limit %6")
                                     .arg(columns, call.table, cond, call.key, dir)
                                     .arg(call.pageSize));
    const PagingIndex& idx = pagingIndex(connection, call.table, call.key, desc, call.pageSize, call.condition);
    const auto page = static_cast<size_t>(call.page - 1);
    if (page >= idx.firstKeys.size())
        return connection.select(QStringLiteral("select %1 from %2 where 0").arg(columns, call.table));
    return connection.select(QStringLiteral("select %1 from %2 where %3 %4 %5 and (%6\n) order by %3 %7 limit %8")
                                 .arg(columns, call.table, call.key, desc ? QStringLiteral("<=") : QStringLiteral(">="))
                                 .arg(idx.firstKeys[page])
                                 .arg(cond, dir)
                                 .arg(call.pageSize));
}
