#include "platform/connection.h"

#include "platform/cursor_impl.h"
#include "platform/db_error.h"
#include "platform/paging_call.h"
#include "platform/sql_dialect.h"
#include "platform/sql_text.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

Connection::Connection(ConnectionSettings settings)
    : m_settings(std::move(settings)),
      m_dialect(SqlDialect::create(m_settings.engine)),
      m_name(QStringLiteral("orvane-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

Connection::~Connection()
{
    close();
    QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase Connection::link() const { return QSqlDatabase::database(m_name, false); }

QSqlDatabase Connection::database()
{
    settleStreaming();
    return link();
}

bool Connection::isOpen() const { return QSqlDatabase::contains(m_name) && link().isOpen(); }

void Connection::requireOpen() const
{
    if (!isOpen())
        throw DbError(QStringLiteral("数据库没有连接"));
}

void Connection::close()
{
    m_streaming.reset();
    m_dialect->reset();
    m_tables.clear();
    if (QSqlDatabase::contains(m_name)) {
        QSqlDatabase db = link();
        db.close();
    }
}

void Connection::open()
{
    close();
    m_dialect->open(m_name, m_settings);
}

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

int Connection::execute(const QString& sql)
{
    requireOpen();
    if (PagingCall::parse(sql)) {
        query(sql);
        return 0;
    }
    int affected = 0;
    for (const QString& statement : m_dialect->splitBatch(sql))
        affected = run(statement).numRowsAffected();
    return affected;
}

Cursor Connection::select(const QString& sql) { return track(run(sql)); }

QSqlQuery Connection::run(const QString& sql)
{
    requireOpen();
    settleStreaming();
    QSqlQuery q(link());
    q.setForwardOnly(true);
    if (!q.exec(m_dialect->translate(sql)))
        throw DbError(sqlErrorText(q));
    return q;
}

Cursor Connection::query(const QString& sql)
{
    requireOpen();
    if (const auto call = PagingCall::parse(sql))
        return m_dialect->page(*this, *call);
    return select(sql);
}

Cursor Connection::queryBound(const QString& sql, const QVariantList& values) { return track(runBound(sql, values)); }

int Connection::executeBound(const QString& sql, const QVariantList& values) { return runBound(sql, values).numRowsAffected(); }

QSqlQuery Connection::runBound(const QString& sql, const QVariantList& values)
{
    requireOpen();
    settleStreaming();
    QSqlQuery q(link());
    q.setForwardOnly(true);
    if (!q.prepare(m_dialect->translate(sql)))
        throw DbError(sqlErrorText(q));
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        throw DbError(sqlErrorText(q));
    return q;
}

bool Connection::hasRows(const QString& selectSql)
{
    Cursor c = query(selectSql);
    return c.next();
}

qint64 Connection::countRows(const QString& selectSql)
{
    requireOpen();
    return m_dialect->countRows(*this, selectSql);
}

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
