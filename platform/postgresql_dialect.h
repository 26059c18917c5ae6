#pragma once

#include "platform/key_paging.h"
#include "platform/sql_dialect.h"
#include "platform/statement.h"

#include <QByteArray>
#include <QHash>
#include <optional>

class QSqlDatabase;

// The shared server: one result streams at a time, timestamps are bound as text cast on the server,
// dollar-quoted bodies in batches. Customer pages are read by kept keys while the database carries
// the Customer change counter; without it the server's own paging function answers.
class PostgresqlDialect final : public SqlDialect, private KeyPaging::Engine {
public:
    void open(const QString& connectionName, const ConnectionSettings& settings) override;
    void reset() override;
    QStringList splitBatch(const QString& script) const override;
    // Statements as sent: case-insensitive likes at the least cost, with backslashes literal.
    QString adapt(const QString& statement) const override { return translate(statement); }
    TableInfo readTable(Connection& connection, const QString& table) override;
    Cursor page(Connection& connection, const PagingCall& call) override;
    void setStatementTimeout(Connection& connection, int milliseconds) override;
    bool run(Connection& connection, const QString& sql, QSqlQuery& q, const std::function<bool(QSqlQuery&)>& exec) override;
    qint64 countRows(Connection& connection, const QString& selectSql) override;
    KeyPaging* keyPaging() override { return &m_paging; }
    std::function<void()> interrupter(Connection& connection) override;
    // A transaction-scoped advisory lock on a 64-bit hash of the key.
    void lockKey(Connection& connection, const QString& key) override;
    // The same locks, in the order of their hashes, by one statement.
    void lockKeys(Connection& connection, const QStringList& keys) override;
    bool tryLockKeys(Connection& connection, const QStringList& keys) override;
    bool oneResultAtATime() const override { return true; }
    // In libpq's pipeline mode: every run sent, then the answers read, one round trip in all.
    bool runsTogether() const override { return true; }
    // Analyzes the table each time the rows added since its statistics were read reach their count
    // (at least a thousand): a few times for an import into an empty table, never for a small
    // import into a large one.
    void rowsAdded(Connection& connection, const QString& table, qint64 rows) override;
    bool runTogether(Connection& connection, const std::vector<Pipeline::Queued>& runs, std::vector<Pipeline::Outcome>& outcomes,
                     RunFailure& failure) override;
    Failure failureOf(const QString& nativeCode) const override;
    bool linkLost(Connection& connection) override;
    bool transactionOpen(Connection& connection) override;
    QString parameter(FieldFamily family) const override;
    QString matchesParameter(const QString& column, FieldFamily family) const override;
    QString translate(const QString& sql) const override;

    // "x like 'p'" as the server compares text without regard to case at the least cost:
    // "x::text like 'p'" when p holds no letter that has a case (Chinese, digits), otherwise
    // "x::text ilike 'p'". Both are what the citext comparison means, and a trigram index on
    // x::text serves both; "not like" likewise.
    static QString caseInsensitiveLike(const QString& sql);

private:
    std::optional<quint64> changeStamp(Connection& connection, const QString& table) override;
    void matchingKeys(Connection& connection, const QString& table, const QString& key,
                      const QString& condition, KeyList& keys) override;
    // The server spreads a count over its own workers: keys are read after it, not beside it.
    bool readsKeysBesideCount() const override { return false; }

    // The session's lock wait as last set: its own (from the login), a moment, or the rest of a wait.
    enum class LockWaitNow { Session, Moment, Rest, Unknown };
    void setLockWait(const QSqlDatabase& db, LockWaitNow wanted, qint64 milliseconds);
    LockWaitNow m_lockWait = LockWaitNow::Session;
    qint64 m_lockWaitMs = 0;

    KeyPaging m_paging{*this};
    std::optional<bool> m_changeCounter;   // whether the database has one; asked once per link
    Statement m_lockKey;                   // prepared at its first use: a bulk writer locks every row
    Statement m_tryKey;                    // likewise the try without waiting, while a window watches
    Statement m_lockKeys;                  // and of many keys at once
    Statement m_tryKeys;
    // Statements run together, prepared on the link under names of ours: statement text -> name.
    QHash<QString, QByteArray> m_pipelined;
    struct Growth {
        double described = 0;   // rows the statistics describe
        qint64 added = 0;       // rows added since
    };
    QHash<QString, Growth> m_growth;   // of tables bulk writers added to, by lower-case name

    // Every "like" (and "ilike") whose pattern is a literal gets "escape ''" unless it names an
    // escape already: the server would otherwise take a backslash in the pattern as its escape character.
    static QString likeWithoutEscape(const QString& sql);
    // What the session must hold for spliced literals and dates to mean what the client means; the
    // server's values are checked after opening (name, required value).
    static QList<QPair<QString, QString>> requiredSettings();
};
