#pragma once

#include "platform/key_paging.h"
#include "platform/sql_dialect.h"

#include <QElapsedTimer>
#include <vector>

// The embedded engine: a database file that is opened, never created; the paging procedure done
// by the client on kept keys; trigger bodies in batches.
struct sqlite3;
class QSqlDatabase;

class SqliteDialect final : public SqlDialect, private KeyPaging::Engine {
public:
    // The engine's own handle of an open SQLite connection; nullptr for any other link.
    static sqlite3* nativeHandle(Connection& connection);
    static sqlite3* nativeHandle(const QSqlDatabase& database);

    SqliteDialect();
    ~SqliteDialect() override;

    void open(const QString& connectionName, const ConnectionSettings& settings) override;
    void reset() override;
    QStringList splitBatch(const QString& script) const override;
    TableInfo readTable(Connection& connection, const QString& table) override;
    // The file has one writer at a time: a writing transaction takes that lock when it begins, so
    // it holds every key at once.
    void beginWriting(Connection& connection) override;
    void lockKey(Connection&, const QString&) override {}
    void lockKeys(Connection&, const QStringList&) override {}
    bool tryLockKeys(Connection&, const QStringList&) override { return true; }
    bool locksEachKey() const override { return false; }
    bool transactionOpen(Connection& connection) override;
    Cursor page(Connection& connection, const PagingCall& call) override;
    qint64 countRows(Connection& connection, const QString& selectSql) override;
    KeyPaging* keyPaging() override { return &m_paging; }
    std::function<void()> interrupter(Connection& connection) override;
    void setStatementTimeout(Connection& connection, int milliseconds) override;
    bool oneResultAtATime() const override { return false; }
    Failure failureOf(const QString& nativeCode) const override;
    QString matchesParameter(const QString& column, FieldFamily family) const override;

    // Two spellings of one condition share one entry of kept keys (KeyPaging::normaliseCondition).
    static QString normaliseCondition(const QString& condition) { return KeyPaging::normaliseCondition(condition); }

private:
    std::optional<quint64> changeStamp(Connection& connection, const QString& table) override;
    void matchingKeys(Connection& connection, const QString& table, const QString& key,
                      const QString& condition, KeyList& keys) override;
    // The engine runs in this process: a second link reads keys on a core of its own.
    bool readsKeysBesideCount() const override { return true; }

    KeyPaging m_paging{*this};
    // Where the key-collecting aggregate puts the keys of the statement running now.
    KeyList* m_collected = nullptr;   // the list orvane_keys appends to while it runs
    static int busyWait(void* self, int count);
    qint64 m_busyLimitMs = 0;   // how long a statement waits for another connection's lock
    QElapsedTimer m_busyClock;  // since the engine first found the lock taken
    qint64 m_deadline = 0;   // msecs since the epoch at which a running statement is abandoned
};
