#include "platform/sqlite_dialect.h"

#include "platform/connection.h"
#include "platform/db_error.h"
#include "platform/lock_wait.h"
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
#include <QThread>
#include <algorithm>
#include <sqlite3.h>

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

// orvane_keys(K): an aggregate that appends every K it sees to the dialect's collected keys and
// yields their number. Keys leave the engine in one step of one statement, as cheaply as count(*)
// reads them, instead of one step per row.
void collectKeyStep(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (KeyList* keys = *static_cast<KeyList**>(sqlite3_user_data(ctx)))
        keys->append(sqlite3_value_int64(argv[0]));
}

void collectKeyFinal(sqlite3_context* ctx)
{
    const KeyList* keys = *static_cast<KeyList**>(sqlite3_user_data(ctx));
    sqlite3_result_int64(ctx, keys ? keys->size() : 0);
}

} // namespace

sqlite3* SqliteDialect::nativeHandle(Connection& connection) { return nativeHandle(connection.database()); }

sqlite3* SqliteDialect::nativeHandle(const QSqlDatabase& database)
{
    const QVariant v = database.driver()->handle();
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
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(qMax(0, settings.lockWaitSeconds) * 1000));
    if (!db.open())
        throw DbError(QStringLiteral("数据库打开失败：%1").arg(db.lastError().text()));
    m_busyLimitMs = qMax(0, settings.lockWaitSeconds) * 1000;
    if (sqlite3* h = nativeHandle(db))
        sqlite3_busy_handler(h, &SqliteDialect::busyWait, this);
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
    // A page cache of 512 KB instead of 2 MB: pages come back from the system's file cache at little
    // cost, and a long read (an export of a million customers) then holds that much less memory.
    probe.exec(QStringLiteral("pragma cache_size = -512"));
    const QVariant handle = db.driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0) {
        sqlite3* h = *static_cast<sqlite3* const*>(handle.data());
        sqlite3_create_function_v2(h, "orvane_keys", 1, SQLITE_UTF8, &m_collected, nullptr, collectKeyStep, collectKeyFinal,
                                   nullptr);
    }
}

void SqliteDialect::reset() { m_paging.clear(); }

// Instead of the engine's plain busy time-out: the same limit, waited in short steps, and a wait
// longer than a moment is told so that the window shows it.
int SqliteDialect::busyWait(void* self, int count)
{
    auto* dialect = static_cast<SqliteDialect*>(self);
    if (count == 0)
        dialect->m_busyClock.start();
    const qint64 waited = dialect->m_busyClock.elapsed();
    if (waited >= dialect->m_busyLimitMs) {
        LockWait::ended();
        return 0;
    }
    if (waited >= LockWait::MomentMs) {
        LockWait::began();
        LockWait::goesOn();
    }
    QThread::msleep(static_cast<unsigned long>(std::min<qint64>(count < 10 ? 2 : 20, dialect->m_busyLimitMs - waited)));
    return 1;
}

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

bool SqliteDialect::transactionOpen(Connection& connection)
{
    sqlite3* h = nativeHandle(connection);
    return h && sqlite3_get_autocommit(h) == 0;
}

SqlDialect::Failure SqliteDialect::failureOf(const QString& nativeCode) const
{
    bool ok = false;
    const int code = nativeCode.toInt(&ok) & 0xff;   // the primary code of an extended one
    if (!ok)
        return Failure::Other;
    switch (code) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return Failure::Busy;
    case SQLITE_FULL: return Failure::Full;
    default: return Failure::Other;
    }
}

void SqliteDialect::beginWriting(Connection& connection) { connection.execute(QStringLiteral("begin immediate")); }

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
    // A plain "select * from T where C" is counted while the keys of C are kept for its pages.
    if (const std::optional<qint64> n = m_paging.count(connection, selectSql))
        return *n;
    return SqlDialect::countRows(connection, selectSql);
}

std::optional<quint64> SqliteDialect::changeStamp(Connection& connection, const QString&)
{
    // Commits of other links move data_version; this link's own changes move its change count.
    sqlite3* h = nativeHandle(connection);
    Cursor q = connection.select(QStringLiteral("pragma data_version"));
    const quint64 other = q.next() ? q.value(0).toULongLong() : 0;
    const quint64 own = h ? static_cast<quint64>(sqlite3_total_changes64(h)) : 0;
    return (other << 40) ^ own;
}

void SqliteDialect::matchingKeys(Connection& connection, const QString& table, const QString& key,
                                 const QString& condition, KeyList& keys)
{
    sqlite3* h = nativeHandle(connection);
    if (!h)
        throw DbError(QStringLiteral("无法取得 SQLite 连接"));
    const QByteArray sql = QStringLiteral("select orvane_keys(%1) from %2 where %3\n").arg(key, table, condition).toUtf8();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(h, sql.constData(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK)
        throw DbError(sqliteMessage(h));
    m_collected = &keys;
    const int rc = sqlite3_step(stmt);
    m_collected = nullptr;
    sqlite3_finalize(stmt);
    if (rc != SQLITE_ROW)
        throw DbError(sqliteMessage(h));
}

std::function<void()> SqliteDialect::interrupter(Connection& connection)
{
    sqlite3* h = nativeHandle(connection);
    if (!h)
        return {};
    return [h] { sqlite3_interrupt(h); };
}

Cursor SqliteDialect::page(Connection& connection, const PagingCall& call)
{
    if (std::optional<Cursor> rows = m_paging.page(connection, call))
        return std::move(*rows);
    // Another link kept changing the table: the plain statement, at whatever cost.
    return connection.select(call.plainStatement());
}
