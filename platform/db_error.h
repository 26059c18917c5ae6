#pragma once

#include <QString>
#include <stdexcept>

// Every database, configuration and file failure travels as this one type; its text is what the
// user reads in the application-wide error box (usually the engine's own message).
class DbError : public std::runtime_error {
public:
    // What the failing statement was doing, named in the first line of the error box.
    enum class Operation { None, Query, Save, Delete, Read, Statement };

    explicit DbError(const QString& message, Operation operation = Operation::None);
    QString message() const { return m_message; }
    Operation operation() const { return m_operation; }

    // The operation of a statement by its first word: select → Query, insert/update → Save ...
    static Operation operationOf(const QString& statement);
    // The line that says in Chinese what failed ("保存数据时出错。"); empty for None.
    static QString operationText(Operation operation);
    // What the error box shows: the operation's line, then the engine's own text below it; only
    // the message when no statement failed (our own messages say what went wrong already).
    QString reportText() const;

private:
    QString m_message;
    Operation m_operation;
};
