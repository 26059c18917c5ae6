#pragma once

#include <QString>
#include <QStringList>

class Connection;

// A transaction on the shared connection, rolled back unless committed. Bulk writers (the customer
// import) commit in batches so that thousands of rows do not each wait for the disk.
class Transaction {
public:
    enum class Mode {
        Plain,
        // The transaction will write and may lock(): it waits for other workstations' writers at its
        // start (on SQLite it takes the database's write lock there), so nothing it reads can be
        // changed by them before it commits.
        Writing,
    };

    explicit Transaction(Connection& connection, Mode mode = Mode::Plain);   // DbError when the engine refuses to begin
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Waits until no other workstation's transaction holds the same key, and holds it until this
    // one ends: test-then-insert steps that take the same key cannot interleave. Writing mode only.
    void lock(const QString& key);
    // Takes all keys at once, in an order every workstation follows, so that two bulk writers whose
    // keys overlap never wait for each other in a circle. It must come before anything the
    // transaction writes: while a window watches, a try that finds a key held lets go of what it
    // took by beginning the transaction anew, so nothing is held while it waits.
    void lockAll(const QStringList& keys);
    // False where a writing transaction holds the whole database: keys taken later cannot make two
    // writers wait for each other in a circle, so a bulk writer may go on taking them.
    bool locksEachKey() const;

    void commit();     // DbError when the commit fails; the transaction is over either way
    void rollback();
    bool active() const { return m_active; }

private:
    void beginAgain();

    Connection& m_conn;
    bool m_active = false;
    Mode m_mode;
};
