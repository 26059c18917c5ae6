#pragma once

class Connection;

// A transaction on the shared connection, rolled back unless committed. Bulk writers (the customer
// import) commit in batches so that thousands of rows do not each wait for the disk.
class Transaction {
public:
    explicit Transaction(Connection& connection);   // DbError when the engine refuses to begin
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();     // DbError when the commit fails; the transaction is over either way
    void rollback();
    bool active() const { return m_active; }

private:
    Connection& m_conn;
    bool m_active = false;
};
