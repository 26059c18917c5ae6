#pragma once

#include "platform/catalog.h"

#include <QString>
#include <QVariant>
#include <memory>

// The rows of one statement, read forward once. A cursor stays readable whatever runs on the
// connection after it: where the engine streams one result at a time, the connection reads the
// rest of this one into memory before it runs the next statement.
class Cursor {
public:
    Cursor();   // no rows
    ~Cursor();
    Cursor(Cursor&& other) noexcept;
    Cursor& operator=(Cursor&& other) noexcept;
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    // Moves to the next row; false past the last one. DbError when the engine fails while reading.
    bool next();
    // Reads past the remaining rows to the statement's end, where the engine finishes its work (on
    // SQLite an "insert ... returning" commits only then); DbError when that fails.
    void complete();

    int columnCount() const;
    QString columnName(int column) const;
    int columnIndex(const QString& name) const;     // without regard to case; -1 when missing
    // The family of a column as the engine's driver reports the result's type.
    FieldFamily columnFamily(int column) const;

    // Values of the current row, as the engine's driver gives them.
    QVariant value(int column) const;
    QVariant value(const QString& column) const;   // DbError for an unknown column

    struct Impl;

private:
    friend class Connection;
    explicit Cursor(std::shared_ptr<Impl> impl);
    std::shared_ptr<Impl> d;
};
