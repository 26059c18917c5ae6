#include "platform/transaction.h"

#include "platform/connection.h"
#include "platform/db_error.h"
#include "platform/lock_wait.h"
#include "platform/sql_dialect.h"

#include <QElapsedTimer>
#include <QThread>


Transaction::Transaction(Connection& connection, Mode mode) : m_conn(connection), m_mode(mode)
{
    try {
        if (mode == Mode::Writing)
            m_conn.dialect().beginWriting(m_conn);
        else
            m_conn.execute(QStringLiteral("begin"));
    } catch (const DbError& e) {
        throw DbError(QStringLiteral("无法开始事务：%1").arg(e.message()));
    }
    m_active = true;
    m_conn.transactionBegun();
}

Transaction::~Transaction()
{
    if (m_active)
        rollback();
}

void Transaction::lock(const QString& key)
{
    if (!m_active || m_mode != Mode::Writing)
        throw DbError(QStringLiteral("只有写入事务可以加锁"));
    m_conn.dialect().lockKey(m_conn, key);
}

void Transaction::lockAll(const QStringList& keys)
{
    if (!m_active || m_mode != Mode::Writing)
        throw DbError(QStringLiteral("只有写入事务可以加锁"));
    SqlDialect& dialect = m_conn.dialect();
    if (LockWait::observer()) {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            if (dialect.tryLockKeys(m_conn, keys))
                return;
            beginAgain();
            if (clock.elapsed() >= LockWait::MomentMs)
                break;
            QThread::msleep(20);
        }
        LockWait::began();
    }
    dialect.lockKeys(m_conn, keys);
}

bool Transaction::locksEachKey() const { return m_conn.dialect().locksEachKey(); }

void Transaction::beginAgain()
{
    try {
        m_conn.execute(QStringLiteral("rollback"));
        m_conn.dialect().beginWriting(m_conn);
    } catch (const DbError& e) {
        m_active = false;
        m_conn.transactionEnded();
        throw DbError(QStringLiteral("无法开始事务：%1").arg(e.message()));
    }
}

void Transaction::commit()
{
    if (!m_active)
        return;
    m_active = false;
    // Through the connection, so that a busy database or a lost link is explained; the transaction
    // counts as open until its end is known, so a lost link is never silently replaced under it.
    try {
        m_conn.execute(QStringLiteral("commit"));
    } catch (const DbError& e) {
        try {
            m_conn.execute(QStringLiteral("rollback"));
        } catch (const DbError&) {
            // The link is gone: the server has rolled it back itself.
        }
        m_conn.transactionEnded();
        throw DbError(QStringLiteral("提交事务失败，本次更改没有保存：%1").arg(e.message()));
    }
    m_conn.transactionEnded();
}

void Transaction::rollback()
{
    if (!m_active)
        return;
    m_active = false;
    try {
        m_conn.execute(QStringLiteral("rollback"));
    } catch (const DbError&) {
        // Nothing of the transaction is kept either way.
    }
    m_conn.transactionEnded();
}
