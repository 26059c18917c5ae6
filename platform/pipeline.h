#pragma once

#include "platform/db_error.h"
#include "platform/statement.h"

#include <QVariantList>
#include <optional>
#include <vector>

class Connection;

// Runs of prepared statements handed to the engine together and answered together, in the order
// they were added, as if each had run alone: a bulk writer (the customer import) does not wait for
// a round trip to the server per statement. The engine runs them one after another; a run sees
// what the runs before it changed. On the embedded engine they simply run in turn. Only inside a
// Transaction, which keeps or drops their changes as a whole.
class Pipeline {
public:
    explicit Pipeline(Connection& connection) : m_conn(connection) {}
    // Whether the engine takes the runs in one exchange; otherwise they run in turn, no faster than
    // one by one.
    static bool runsTogether(Connection& connection);

    // Queues one run of statement with values; nothing runs yet. The statement must outlive run().
    void add(Statement& statement, QVariantList values);
    qsizetype size() const { return qsizetype(m_runs.size()); }

    struct Outcome {
        int changed = 0;          // rows the run changed; 0 for a run that yields rows
        bool yieldedRow = false;  // whether it yielded a row
    };
    struct Result {
        std::vector<Outcome> outcomes;   // of the runs that completed, in order
        std::optional<DbError> failure;  // the run after the last outcome failed; none after it ran
    };
    // Runs what was queued and empties the queue. A failure is explained as Connection explains a
    // failing statement; on a server a failed run spoils the open transaction as any failed
    // statement does.
    Result run();

    struct Queued {
        Statement::Impl* statement = nullptr;
        QVariantList values;
    };

private:
    Connection& m_conn;
    std::vector<Queued> m_runs;
};
