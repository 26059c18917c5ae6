#pragma once

#include "platform/catalog.h"
#include "platform/connection_settings.h"
#include "platform/cursor.h"
#include "platform/paging_call.h"
#include "platform/pipeline.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Connection;
class KeyPaging;
class QSqlQuery;

// What one database engine does its own way, behind one interface: opening the link, splitting a
// batch into statements, reading the catalog, the paging procedure, counting, and how values are
// bound and compared. The connection owns one dialect object, so the layers above never ask which
// engine they run on (only the schema in db/, whose scripts and bulk loading are per engine).
class SqlDialect {
public:
    virtual ~SqlDialect() = default;
    static std::unique_ptr<SqlDialect> create(Engine engine);

    // Adds and opens the Qt SQL link named connectionName; DbError says what is wrong.
    virtual void open(const QString& connectionName, const ConnectionSettings& settings) = 0;
    // Forgets what was learnt of the open database (the link closes).
    virtual void reset() {}

    // Runs one statement: exec runs it on q. An engine that cannot tell a wait for another
    // workstation while it happens runs the statement under a short lock wait first, tells the wait
    // (LockWait) when that runs out, and runs it once more for the rest of the limit.
    virtual bool run(Connection& connection, const QString& sql, QSqlQuery& q, const std::function<bool(QSqlQuery&)>& exec)
    {
        (void)connection;
        (void)sql;
        return exec(q);
    }

    // The statements of a script, in order.
    virtual QStringList splitBatch(const QString& script) const = 0;
    // The text of one statement as the engine is to run it, so that it means what it says on every
    // engine (a backslash in a "like" pattern is an ordinary character).
    virtual QString adapt(const QString& statement) const { return statement; }
    // Columns, their families, the key and which values the server assigns; DbError when missing.
    virtual TableInfo readTable(Connection& connection, const QString& table) = 0;
    // The rows of one paging call.
    virtual Cursor page(Connection& connection, const PagingCall& call) = 0;
    // The number of rows a SELECT yields, counted by the server.
    virtual qint64 countRows(Connection& connection, const QString& selectSql);
    // Where the engine pages by kept keys, what keeps them (a second link reads keys through it).
    virtual KeyPaging* keyPaging() { return nullptr; }
    // A call that abandons the statement running on the open link, safe from any other thread for
    // as long as the link stays open; empty where the engine has none.
    virtual std::function<void()> interrupter(Connection& connection)
    {
        (void)connection;
        return {};
    }

    // Abandons a statement of the connection that is still running milliseconds after this call, with
    // DbError; 0 puts back the connection's own limit. What finished before stays done.
    virtual void setStatementTimeout(Connection& connection, int milliseconds) = 0;
    // Begins a transaction that waits for other writers at its start (Transaction::Mode::Writing).
    virtual void beginWriting(Connection& connection);
    // Holds key until the transaction ends; another transaction taking the same key waits.
    virtual void lockKey(Connection& connection, const QString& key) = 0;
    // Holds all keys until the transaction ends, taken in one fixed order whoever asks, so that two
    // transactions taking overlapping sets never wait for each other in a circle.
    virtual void lockKeys(Connection& connection, const QStringList& keys) = 0;
    // Takes all keys without waiting and tells whether it could; some may be held when it could not.
    virtual bool tryLockKeys(Connection& connection, const QStringList& keys) = 0;
    // False where a writing transaction holds the whole database, so that keys need no lock of their own.
    virtual bool locksEachKey() const { return true; }

    // A bulk writer stored rows in table (committed). An engine whose planner goes by statistics
    // refreshes them when the table has grown well past what they describe, so that its statements
    // keep using the right index (a table imported into from empty would otherwise be read whole
    // for every row's duplicate test until the server's own refresh comes round).
    virtual void rowsAdded(Connection& connection, const QString& table, qint64 rows)
    {
        (void)connection;
        (void)table;
        (void)rows;
    }

    // Runs of prepared statements handed over together (Pipeline). An engine that cannot leaves
    // them to the connection, which runs them in turn.
    virtual bool runsTogether() const { return false; }
    struct RunFailure {
        QString nativeCode;
        QString engineText;
        bool linkBroken = false;   // the link is unusable: the connection opens it anew
    };
    // Runs them in order, appending the outcome of each run that completed; false, with failure
    // told, when one failed (the runs after it did not run).
    virtual bool runTogether(Connection& connection, const std::vector<Pipeline::Queued>& runs,
                             std::vector<Pipeline::Outcome>& outcomes, RunFailure& failure)
    {
        (void)connection;
        (void)runs;
        (void)outcomes;
        (void)failure;
        return false;
    }

    // What kind of failure the engine's error code names.
    enum class Failure { Other, Busy, TimedOut, Deadlock, Full, LinkLost };
    virtual Failure failureOf(const QString& nativeCode) const = 0;
    // True when the link to the server is gone (the server restarted, the network dropped).
    virtual bool linkLost(Connection&) { return false; }
    // True when the engine holds a transaction open on the link, whoever began it (a script's own
    // "begin" included).
    virtual bool transactionOpen(Connection& connection) = 0;

    // Statement text as this engine runs it best with the same meaning (the text itself by default).
    virtual QString translate(const QString& sql) const { return sql; }

    // True when a result must be read to its end before the link runs another statement.
    virtual bool oneResultAtATime() const = 0;
    // The placeholder of a bound value for a column of the family.
    virtual QString parameter(FieldFamily family) const;
    // A test that a column still holds the value bound to its placeholder, compared as the engine
    // stores values of the family.
    virtual QString matchesParameter(const QString& column, FieldFamily family) const;

    // The value bound for a field's typed value: booleans as 1 or 0, date-times as their storage
    // text, NULL as a NULL of the family's kind so that the driver binds the right type.
    static QVariant bindValue(FieldFamily family, const QVariant& typed);
    // A value read from the engine converted to the field's family. Text that stands for a boolean
    // follows BoolText.
    static QVariant typedValue(FieldFamily family, const QVariant& raw);
};

// The one rule for text that stands for a boolean: "1", "true", "t", "yes" and "是" are true;
// "0", "false", "f", "no" and "否" are false (letters without regard to case, blanks trimmed).
namespace BoolText {
std::optional<bool> parse(const QString& text);
}
