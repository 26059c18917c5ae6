/*
 * Queues statement runs and hands them to the connection in one call.
 */
#include "platform/pipeline.h"

#include "platform/connection.h"
#include "platform/sql_dialect.h"

bool Pipeline::runsTogether(Connection& connection) { return connection.dialect().runsTogether(); }

void Pipeline::add(Statement& statement, QVariantList values)
{
    if (statement.isNull())
        throw DbError(QStringLiteral("语句没有准备好"));
    m_runs.push_back(Queued{statement.d.get(), std::move(values)});
}

Pipeline::Result Pipeline::run()
{
    // The queue is moved out and cleared before running, so it is empty even when runTogether
    // throws.
    std::vector<Queued> runs = std::move(m_runs);
    m_runs.clear();
    return m_conn.runTogether(runs);
}
