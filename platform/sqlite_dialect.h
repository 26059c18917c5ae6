#pragma once

#include "platform/sql_dialect.h"

#include <memory>
#include <vector>

// The embedded engine: a database file that is opened, never created; the paging procedure done
// by the client with a cache of page boundaries; trigger bodies in batches.
struct sqlite3;

class SqliteDialect final : public SqlDialect {
public:
    // The engine's own handle of an open SQLite connection; nullptr for any other link.
    static sqlite3* nativeHandle(Connection& connection);

    SqliteDialect();
    ~SqliteDialect() override;

    void open(const QString& connectionName, const ConnectionSettings& settings) override;
    void reset() override;
    QStringList splitBatch(const QString& script) const override;
    TableInfo readTable(Connection& connection, const QString& table) override;
    Cursor page(Connection& connection, const PagingCall& call) override;
    qint64 countRows(Connection& connection, const QString& selectSql) override;
    void setStatementTimeout(Connection& connection, int milliseconds) override;
    bool oneResultAtATime() const override { return false; }
    QString matchesParameter(const QString& column, FieldFamily family) const override;

    // Whitespace outside quotes collapsed to one blank, letters outside quotes lowered, a leading
    // "1=1 and" dropped: two spellings of one condition share one cache entry.
    static QString normaliseCondition(const QString& condition);

private:
    struct PagingIndex;
    const PagingIndex& pagingIndex(Connection& connection, const QString& table, const QString& key, bool descending,
                                   int pageSize, const QString& condition);
    quint64 changeStamp(Connection& connection);

    std::vector<std::unique_ptr<PagingIndex>> m_paging;
    qint64 m_deadline = 0;   // msecs since the epoch at which a running statement is abandoned
};
