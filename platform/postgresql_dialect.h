#pragma once

#include "platform/sql_dialect.h"

// The shared server: the paging procedure is the server's own function, one result streams at a
// time, timestamps are bound as text cast on the server, dollar-quoted bodies in batches.
class PostgresqlDialect final : public SqlDialect {
public:
    void open(const QString& connectionName, const ConnectionSettings& settings) override;
    QStringList splitBatch(const QString& script) const override;
    TableInfo readTable(Connection& connection, const QString& table) override;
    Cursor page(Connection& connection, const PagingCall& call) override;
    void setStatementTimeout(Connection& connection, int milliseconds) override;
    bool oneResultAtATime() const override { return true; }
    QString parameter(FieldFamily family) const override;
    QString matchesParameter(const QString& column, FieldFamily family) const override;
};
