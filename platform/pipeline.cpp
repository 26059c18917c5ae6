#include "platform/pipeline.h"

#include "platform/connection.h"

void Pipeline::add(Statement& statement, QVariantList values)
{
    if (statement.isNull())
        throw DbError(QStringLiteral("语句没有准备好"));
    m_runs.push_back(Queued{statement.d.get(), std::move(values)});
}

Pipeline::Result Pipeline::run()
{
    std::vector<Queued> runs = std::move(m_runs);
    m_runs.clear();
    return m_conn.runTogether(runs);
}
