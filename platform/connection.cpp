/*
 * Owns one named Qt link and the engine's dialect. Every statement passes through runChecked: a
 * lost link is reopened, any cursor still streaming is settled, the dialect runs the statement and
 * the failure is classified. A read outside a transaction that loses the link is retried once on a
 * fresh link; every other failure throws DbError. m_lost, m_openings, m_transactions and
 * m_streaming are shared by all paths, and table descriptions are cached under their lower-case
 * name.
 */
#include "platform/connection.h"

#include "platform/cursor_impl.h"
#include "platform/db_error.h"
#include "platform/lock_wait.h"
#include "platform/paging_call.h"
#include "platform/sql_dialect.h"
#include "platform/sql_text.h"
#include "platform/statement_impl.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

// A random UUID makes the connection name unique per instance, so two Connections never share Qt's
// named link.
Connection::Connection(ConnectionSettings settings)
    : m_settings(std::move(settings)),
      m_dialect(SqlDialect::create(m_settings.engine)),
      m_name(QStringLiteral("orvane-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

// Closes the link first, then removes its registration from Qt.
Connection::~Connection()
{
    close();
    QSqlDatabase::removeDatabase(m_name);
}

// Passing false fetches the link without opening it.
QSqlDatabase Connection::link() const { return QSqlDatabase::database(m_name, false); }

QSqlDatabase Connection::database()
{
    settleStreaming();
    return link();
}

// The contains check avoids asking Qt for a name that was never added.
bool Connection::isOpen() const { return QSqlDatabase::contains(m_name) && link().isOpen(); }

namespace {

const QString kLinkLost = QStringLiteral("与数据库服务器的连接已断开（服务器可能重新启动过，或网络中断）。");
// A statement that was not done because the link broke under it.
const QString kLinkLostUndone = kLinkLost + QStringLiteral("本次操作没有完成，未保存的内容仍然保留；下次操作时程序会重新连接。\n");

// A statement that only reads, safe to run once more.
bool onlyReads(const QString& sql)
{
    static const QRegularExpression read(QStringLiteral(R"(^\s*(select|with|show|pragma|exec\s+GetPagingData)\b)"),
                                         QRegularExpression::CaseInsensitiveOption);
    return read.match(sql).hasMatch();
}

} // namespace

// A lost link passes this check, because reconnectIfLost reopens it first.
void Connection::requireOpen() const
{
    if (!isOpen() && !m_lost)
        throw DbError(QStringLiteral("数据库没有连接"));
}

// Inside a transaction the work done on the broken link is gone, so it throws rather than
// reopening. Otherwise it drops the streaming cursor, resets the dialect and reopens under the
// same name. m_openings grows so that statements prepared earlier get prepared again. If reopening
// fails, m_lost stays true and the next statement tries again.
void Connection::reconnectIfLost()
{
    if (!m_lost)
        return;
    if (inTransaction())
        throw DbError(kLinkLost + QStringLiteral("\n进行中的操作已经中断，没有保存；请重新操作。"));
    // The same database again: what was learnt of its tables still holds.
    m_streaming.reset();
    m_dialect->reset();
    if (QSqlDatabase::contains(m_name)) {
        QSqlDatabase db = link();
        db.close();
    }
    try {
        m_dialect->open(m_name, m_settings);
        ++m_openings;
        m_lost = false;
    } catch (const DbError& e) {
        throw DbError(kLinkLost + QStringLiteral("重新连接没有成功，请确认服务器已经启动、网络通畅后再试。\n") + e.message());
    }
}

void Connection::fail(const QSqlQuery& q, const QString& sql)
{
    throw explained(q.lastError().nativeErrorCode(), sqlErrorText(q), sql);
}

// The dialect maps the native code to a kind of failure. A busy database quotes lockWaitSeconds, a
// time-out quotes statementSeconds, and a lost link or any other failure keeps the engine's text
// alone.
DbError Connection::explained(const QString& nativeCode, const QString& engineText, const QString& sql) const
{
    const DbError::Operation operation = DbError::operationOf(sql);
    const int wait = m_settings.lockWaitSeconds;
    switch (m_dialect->failureOf(nativeCode)) {
    case SqlDialect::Failure::Busy:
        return DbError(QStringLiteral("数据库正忙：另一个工作站正在修改这些数据，等待 %1 秒后仍未轮到本次操作，本次操作没有完成。"
                                      "请稍后再试；如果一直如此，请让其他工作站完成或取消正在进行的操作。\n%2")
                           .arg(wait)
                           .arg(engineText), operation);
    case SqlDialect::Failure::TimedOut:
        return DbError(QStringLiteral("数据库正忙：本次操作超过 %1 秒仍未完成，已被取消。请缩小查询范围或稍后再试。\n%2")
                           .arg(m_settings.statementSeconds)
                           .arg(engineText), operation);
    case SqlDialect::Failure::Deadlock:
        return DbError(QStringLiteral("数据库正忙：本次操作与另一个工作站的操作互相等待，已被取消，没有完成。请再试一次。\n%1").arg(engineText), operation);
    case SqlDialect::Failure::Full:
        return DbError(QStringLiteral("数据库的磁盘空间已满（或数据库已达到大小上限），本次操作没有完成。请释放磁盘空间后再试。\n%1")
                           .arg(engineText), operation);
    case SqlDialect::Failure::LinkLost:
    case SqlDialect::Failure::Other: break;
    }
    return DbError(engineText, operation);
}

// With one run after another, outcomes holds only the runs that succeeded before the first
// failure. With runs together, the failing statement is taken as runs[outcomes.size()], capped at
// the last run. For example, with three runs and two outcomes the message names runs[2].
Pipeline::Result Connection::runTogether(std::vector<Pipeline::Queued>& runs)
{
    Pipeline::Result result;
    result.outcomes.reserve(runs.size());
    if (!inTransaction()) {
        // Outside a transaction a server would keep all of them or none, the embedded engine each
        // one that ran: inside one, every engine keeps what the transaction keeps.
        result.failure = DbError(QStringLiteral("成批执行的语句只能在事务中运行"));
        return result;
    }
    if (!m_dialect->runsTogether()) {
        for (Pipeline::Queued& r : runs) {
            Pipeline::Outcome o;
            try {
                o.changed = runPrepared(*r.statement, r.values, &o.yieldedRow);
            } catch (const DbError& e) {
                result.failure = e;
                break;
            }
            result.outcomes.push_back(o);
        }
        return result;
    }
    // Checked only on this path; on the run-in-turn path an empty list simply skips the loop.
    if (runs.empty())
        return result;
    try {
        reconnectIfLost();
        requireOpen();
    } catch (const DbError& e) {
        result.failure = e;
        return result;
    }
    settleStreaming();
    SqlDialect::RunFailure failure;
    if (m_dialect->runTogether(*this, runs, result.outcomes, failure))
        return result;
    const QString sql = runs[std::min(result.outcomes.size(), runs.size() - 1)].statement->sql;
    // No retry here, because runs only happen inside a transaction; the link is marked lost for
    // the next statement.
    if (failure.linkBroken || m_dialect->linkLost(*this) || m_dialect->failureOf(failure.nativeCode) == SqlDialect::Failure::LinkLost) {
        m_lost = true;
        result.failure = DbError(kLinkLostUndone + failure.engineText, DbError::operationOf(sql));
    } else {
        result.failure = explained(failure.nativeCode, failure.engineText, sql);
    }
    return result;
}

template <typename Exec>
QSqlQuery Connection::runChecked(const QString& sql, Exec exec)
{
    reconnectIfLost();
    requireOpen();
    settleStreaming();
    QSqlQuery q(link());
    q.setForwardOnly(true);
    // A wait for another workstation told while the statement ran is over when it returns.
    struct EndWait {
        ~EndWait() { LockWait::ended(); }
    } endWait;
    if (m_dialect->run(*this, sql, q, exec))
        return q;
    // A failure with the link still up is thrown at once, explained.
    if (!m_dialect->linkLost(*this) && m_dialect->failureOf(q.lastError().nativeErrorCode()) != SqlDialect::Failure::LinkLost)
        fail(q, sql);
    m_lost = true;
    const QString engineText = sqlErrorText(q);
    // A write, or anything inside a transaction, may have been partly done, so it is reported
    // rather than run again.
    if (inTransaction() || !onlyReads(sql))
        throw DbError(kLinkLostUndone + engineText,
                      DbError::operationOf(sql));
    // A read is simply asked again of a fresh link.
    reconnectIfLost();
    QSqlQuery again(link());
    again.setForwardOnly(true);
    if (!exec(again))
        fail(again, sql);
    return again;
}

// Clears all per-link state, including the table cache. m_lost is cleared, so requireOpen then
// throws for the closed link.
void Connection::close()
{
    m_streaming.reset();
    m_transactions = 0;
    m_lost = false;
    m_dialect->reset();
    m_tables.clear();
    if (QSqlDatabase::contains(m_name)) {
        QSqlDatabase db = link();
        db.close();
    }
}

// Calls close first, so a repeated open starts from a clean state.
void Connection::open()
{
    close();
    m_dialect->open(m_name, m_settings);
    ++m_openings;
}

// Applies only to engines that stream one result at a time. The cursor still reading buffers its
// remaining rows so the link is free. The pointer is weak, so a cursor already destroyed costs
// nothing.
void Connection::settleStreaming()
{
    if (!m_dialect->oneResultAtATime())
        return;
    if (auto streaming = m_streaming.lock(); streaming && streaming->streaming())
        streaming->bufferRest();
    m_streaming.reset();
}

Cursor Connection::track(QSqlQuery&& q)
{
    auto impl = std::make_shared<Cursor::Impl>(std::move(q));
    if (m_dialect->oneResultAtATime())
        m_streaming = impl;
    return Cursor(std::move(impl));
}

// A paging call runs as a query and returns 0. A batch is split by the dialect, and each statement
// is run and read to its end. For a batch of two statements, the second one's count is returned.
int Connection::execute(const QString& sql)
{
    requireOpen();
    if (PagingCall::parse(sql)) {
        query(sql);
        return 0;
    }
    int affected = 0;
    for (const QString& statement : m_dialect->splitBatch(sql)) {
        QSqlQuery q = run(statement);
        affected = q.numRowsAffected();
        complete(q);
    }
    return affected;
}

Cursor Connection::select(const QString& sql) { return track(run(sql)); }

// The adapted text is executed, while the original sql is used for messages and for the read
// check.
QSqlQuery Connection::run(const QString& sql)
{
    const QString text = m_dialect->adapt(sql);
    return runChecked(sql, [&](QSqlQuery& q) { return q.exec(text); });
}

Cursor Connection::query(const QString& sql)
{
    requireOpen();
    if (const auto call = PagingCall::parse(sql))
        return m_dialect->page(*this, *call);
    return select(sql);
}

Cursor Connection::queryBound(const QString& sql, const QVariantList& values) { return track(runBound(sql, values)); }

int Connection::executeBound(const QString& sql, const QVariantList& values)
{
    QSqlQuery q = runBound(sql, values);
    const int affected = q.numRowsAffected();
    complete(q);
    return affected;
}

void Connection::complete(QSqlQuery& q)
{
    // A statement that yields rows is finished (and, outside a transaction, committed) only when
    // its last row has been read.
    if (!q.isSelect())
        return;
    Cursor c = track(std::move(q));
    c.complete();
}

QSqlQuery Connection::runBound(const QString& sql, const QVariantList& values)
{
    const QString text = m_dialect->adapt(sql);
    return runChecked(sql, [&](QSqlQuery& q) {
        if (!q.prepare(text))
            return false;
        for (const QVariant& v : values)
            q.addBindValue(v);
        return q.exec();
    });
}

Statement Connection::prepare(const QString& sql)
{
    auto s = std::make_unique<Statement::Impl>();
    s->connection = this;
    s->sql = sql;
    s->text = m_dialect->adapt(sql);
    return Statement(std::move(s));
}

// The lambda may run twice when a read is retried. On the second attempt s.query has already been
// taken, so it prepares a fresh statement. A kept statement is reused only when s.link matches the
// current opening.
int Connection::runPrepared(Statement::Impl& s, const QVariantList& values, bool* yieldedRow)
{
    QSqlQuery q = runChecked(s.sql, [&](QSqlQuery& fresh) {
        // The statement prepared at an earlier run is taken when its link is still the open one;
        // otherwise (the first run, after a failed run or a new link) it is prepared here.
        std::optional<QSqlQuery> kept = std::exchange(s.query, std::nullopt);
        if (kept && s.link == m_openings)
            fresh = std::move(*kept);
        else if (!fresh.prepare(s.text))
            return false;
        // Values are bound by position, starting at 0.
        for (qsizetype i = 0; i < values.size(); ++i)
            fresh.bindValue(int(i), values[i]);
        return fresh.exec();
    });
    // A statement that yields rows changes none as far as its callers know (the embedded engine
    // would tell the count of an earlier statement).
    const int affected = q.isSelect() ? 0 : q.numRowsAffected();
    // The first next call decides yieldedRow; the rest are drained so the statement completes. An
    // error found while draining is thrown.
    bool found = false;
    if (q.isSelect()) {
        found = q.next();
        while (q.next()) {
        }
        if (q.isActive() && q.lastError().isValid())
            fail(q, s.sql);
    }
    if (yieldedRow)
        *yieldedRow = found;
    // Let go of the result (on SQLite the statement is reset, so it holds no lock), keep the statement.
    q.finish();
    s.query.emplace(std::move(q));
    s.link = m_openings;
    return affected;
}

bool Connection::hasRows(const QString& selectSql)
{
    // Only the first row is read.
    Cursor c = query(selectSql);
    return c.next();
}

qint64 Connection::countRows(const QString& selectSql)
{
    requireOpen();
    return m_dialect->countRows(*this, selectSql);
}

// Runs only for a positive row count on an open link outside a transaction.
void Connection::rowsAdded(const QString& table, qint64 rows)
{
    if (rows > 0 && isOpen() && !inTransaction())
        m_dialect->rowsAdded(*this, table, rows);
}

// The cache key is the lower-case name, so "Orders" and "orders" share one entry. The name is
// checked as an identifier before it reaches the catalog. A table with no columns counts as
// missing, and a failure is never cached.
const TableInfo& Connection::tableInfo(const QString& table)
{
    const QString lookup = table.toLower();
    if (auto it = m_tables.constFind(lookup); it != m_tables.constEnd())
        return *it;
    if (!SqlText::isIdentifier(table))
        throw DbError(QStringLiteral("表名无效：%1").arg(table));
    TableInfo info = m_dialect->readTable(*this, table);
    if (info.columns.isEmpty())
        throw DbError(QStringLiteral("数据表不存在：%1").arg(table));
    return *m_tables.insert(lookup, info);
}
