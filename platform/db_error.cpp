/*
 * Builds the single error type that carries a user-facing message and a coarse operation kind.
 * Statements are classified by their leading keyword, and the report puts a fixed line for that
 * kind above the message.
 */
#include "platform/db_error.h"

#include <QRegularExpression>

DbError::DbError(const QString& message, Operation operation)
    : std::runtime_error(message.toStdString()), m_message(message), m_operation(operation)
{
}

DbError::Operation DbError::operationOf(const QString& statement)
{
    // The first word after any leading blanks, comments and opening brackets.
    static const QRegularExpression firstWord(QStringLiteral(R"(^(?:\s|--[^\n]*\n|/\*.*?\*/|\()*([A-Za-z]+))"),
                                              QRegularExpression::DotMatchesEverythingOption);
    const QString word = firstWord.match(statement).captured(1).toLower();
    if (word == QLatin1String("select") || word == QLatin1String("with") || word == QLatin1String("exec"))
        return Operation::Query;
    if (word == QLatin1String("insert") || word == QLatin1String("update") || word == QLatin1String("replace"))
        return Operation::Save;
    if (word == QLatin1String("delete"))
        return Operation::Delete;
    // Any other first word, such as create or drop, counts as a generic statement.
    return Operation::Statement;
}

QString DbError::operationText(Operation operation)
{
    switch (operation) {
    case Operation::None: return {};
    case Operation::Query: return QStringLiteral("查询数据时出错。");
    case Operation::Save: return QStringLiteral("保存数据时出错。");
    case Operation::Delete: return QStringLiteral("删除数据时出错。");
    case Operation::Read: return QStringLiteral("读取查询结果时出错。");
    case Operation::Statement: return QStringLiteral("执行数据库语句时出错。");
    }
    // Reached only for a value outside the enumerators, since every named one returns above.
    return {};
}

QString DbError::reportText() const
{
    const QString first = operationText(m_operation);
    return first.isEmpty() ? m_message : first + QLatin1Char('\n') + m_message;
}
