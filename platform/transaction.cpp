#include "platform/transaction.h"

#include "platform/connection.h"
#include "platform/db_error.h"

#include <QSqlDatabase>
#include <QSqlError>

Transaction::Transaction(Connection& connection) : m_conn(connection)
{
    QSqlDatabase db = m_conn.database();
    if (!db.transaction())
        throw DbError(QStringLiteral("无法开始事务：%1").arg(db.lastError().text()));
    m_active = true;
}

Transaction::~Transaction()
{
    if (m_active)
        rollback();
}

void Transaction::commit()
{
    if (!m_active)
        return;
    m_active = false;
    QSqlDatabase db = m_conn.database();
    if (!db.commit()) {
        const QString why = db.lastError().text();
        db.rollback();
        throw DbError(QStringLiteral("提交事务失败：%1").arg(why));
    }
}

void Transaction::rollback()
{
    if (!m_active)
        return;
    m_active = false;
    m_conn.database().rollback();
}
