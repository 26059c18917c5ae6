/*
 * A thin move-only handle: each run checks that it holds an Impl, then passes the Impl and the
 * values to the owning connection's runPrepared.
 */
#include "platform/statement.h"

#include "platform/connection.h"
#include "platform/db_error.h"
#include "platform/statement_impl.h"

Statement::Statement() = default;
Statement::~Statement() = default;
Statement::Statement(Statement&& other) noexcept = default;
Statement& Statement::operator=(Statement&& other) noexcept = default;
Statement::Statement(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}

QString Statement::sql() const { return d ? d->sql : QString(); }

int Statement::execute(const QVariantList& values)
{
    // A default-constructed or moved-from statement has no Impl.
    if (!d)
        throw DbError(QStringLiteral("语句没有准备好"));
    return d->connection->runPrepared(*d, values, nullptr);
}

bool Statement::hasRows(const QVariantList& values)
{
    if (!d)
        throw DbError(QStringLiteral("语句没有准备好"));
    bool found = false;
    // Only the found pointer differs from execute, and the returned count is dropped.
    d->connection->runPrepared(*d, values, &found);
    return found;
}
