#pragma once

#include "platform/catalog.h"
#include "platform/connection_settings.h"
#include "platform/cursor.h"
#include "platform/pipeline.h"
#include "platform/statement.h"

#include <QHash>
#include <QString>
#include <QVariantList>
#include <algorithm>
#include <memory>

class QSqlDatabase;
class QSqlQuery;
class SqlDialect;

// The shared link to the database. Statement text runs as given; what the engines do their own way
// (opening, the paging procedure, batches, the catalog, binding) is the dialect's.
class Connection {
public:
    explicit Connection(ConnectionSettings settings);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens the link; throws DbError saying what is wrong. A missing SQLite file is never created,
    // and a file that is not a database is left untouched.
    void open();
    void close();
    bool isOpen() const;
    Engine engine() const { return m_settings.engine; }
    const ConnectionSettings& settings() const { return m_settings; }
    SqlDialect& dialect() const { return *m_dialect; }
    // The Qt SQL link, for the platform's own classes and the schema's bulk loading; no result is
    // streaming on it any more.
    QSqlDatabase database();

    // Runs one statement or a batch of statements in order. Stops at the first failing statement
    // with DbError; what ran before stays done. Returns the rows changed by the last statement.
    int execute(const QString& sql);
    // Runs a statement that yields rows (a SELECT or the paging call); the cursor stands before its first row.
    Cursor query(const QString& sql);
    // One statement with "?" placeholders, bound in order.
    Cursor queryBound(const QString& sql, const QVariantList& values);
    int executeBound(const QString& sql, const QVariantList& values);
    // One statement with "?" placeholders to be run many times with new values (see Statement).
    // Nothing runs here: the engine prepares it at its first run, which reports what is wrong with it.
    Statement prepare(const QString& sql);
    // Number of rows that a SELECT yields, counted by the server (rows are not fetched).
    qint64 countRows(const QString& selectSql);
    // True when the SELECT yields at least one row.
    bool hasRows(const QString& selectSql);

    // Tells the engine that a bulk writer stored rows in table (see SqlDialect::rowsAdded).
    void rowsAdded(const QString& table, qint64 rows);

    // Catalog knowledge of a table (cached for the life of the connection); throws when it does not exist.
    const TableInfo& tableInfo(const QString& table);

    // Runs a statement exactly as written (no paging call translation), for the dialects.
    Cursor select(const QString& sql);

    // Kept by Transaction: whether a transaction is open on the link.
    void transactionBegun() { ++m_transactions; }
    void transactionEnded() { m_transactions = std::max(0, m_transactions - 1); }
    bool inTransaction() const { return m_transactions > 0; }

private:
    friend class Statement;
    friend class Pipeline;
    QSqlDatabase link() const;
    void requireOpen() const;
    // Where the engine streams one result at a time, the cursor still reading is read to its end.
    void settleStreaming();
    Cursor track(QSqlQuery&& q);
    // One statement on the link, with no other result streaming on it; DbError when it fails.
    QSqlQuery run(const QString& sql);
    QSqlQuery runBound(const QString& sql, const QVariantList& values);
    // Runs a prepared or plain statement once more on a fresh link when the link was lost under a
    // statement that only reads outside a transaction; otherwise throws the failure explained.
    template <typename Exec>
    QSqlQuery runChecked(const QString& sql, Exec exec);
    // Before a statement: a link that was lost is opened again (once per statement).
    void reconnectIfLost();
    [[noreturn]] void fail(const QSqlQuery& q, const QString& sql);
    // The failure of sql explained for the user: a busy database, a time-out, a full disk ...
    DbError explained(const QString& nativeCode, const QString& engineText, const QString& sql) const;
    // Runs queued runs of prepared statements together where the engine can, in turn otherwise.
    Pipeline::Result runTogether(std::vector<Pipeline::Queued>& runs);
    // One run of a prepared statement, what it yields read to its end; the rows changed, and in
    // yieldedRow whether a row came.
    int runPrepared(Statement::Impl& s, const QVariantList& values, bool* yieldedRow);
    // Reads a statement to its end; DbError when the engine fails there.
    void complete(QSqlQuery& q);

    ConnectionSettings m_settings;
    std::unique_ptr<SqlDialect> m_dialect;
    QString m_name;
    QHash<QString, TableInfo> m_tables;
    std::weak_ptr<Cursor::Impl> m_streaming;
    int m_transactions = 0;
    bool m_lost = false;     // the link was found broken and is not yet opened again
    quint64 m_openings = 0;  // times the link was opened: a statement prepared on an earlier one is prepared again
};
