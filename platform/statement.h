#pragma once

#include <QString>
#include <QVariantList>
#include <memory>

class Connection;

// One statement with "?" placeholders, prepared once and run many times with new values: the engine
// parses and plans it once, as a bulk writer needs (the customer import runs thousands of rows a
// second through three of them). Made by Connection::prepare. Every run goes through the same
// reporting as Connection::execute (a busy database, a statement timeout, a lost link); a run that
// fails leaves nothing half-read, and the next run prepares the statement again. When the
// connection's link is opened again the statement is prepared again on the new link.
//
// A statement belongs to its connection and must not outlive it.
class Statement {
public:
    Statement();
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool isNull() const { return !d; }
    QString sql() const;

    // Runs it with values bound in order to its placeholders; returns the rows changed (0 for a
    // statement that yields rows). Rows it yields are read to the statement's end before it
    // returns. DbError when it fails.
    int execute(const QVariantList& values);
    // Runs it and tells whether it yielded at least one row (the rest are read and let go).
    bool hasRows(const QVariantList& values);

    struct Impl;

private:
    friend class Connection;
    friend class Pipeline;
    explicit Statement(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};
