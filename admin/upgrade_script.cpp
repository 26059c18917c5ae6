#include "admin/upgrade_script.h"

#include "platform/connection.h"
#include "platform/db_error.h"
#include "platform/sql_dialect.h"
#include "platform/statement_scanner.h"
#include "platform/text_codec.h"

#include <QFile>
#include <QRegularExpression>

QString UpgradeScript::readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("无法读取文件 %1：%2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw DbError(QStringLiteral("无法读取文件 %1：%2").arg(path, file.errorString()));
    return TextCodec::decodeGuess(bytes);
}

QString UpgradeScript::batch(const QString& script)
{
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = script.split(lineEnd);
    // A final line end does not start another line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QString out;
    for (const QString& line : lines)
        out += line + QLatin1Char('\n');
    return out;
}

QStringList UpgradeScript::statements(Connection& connection, const QString& script)
{
    QStringList out;
    StatementScanner::Rules rules;
    rules.dollarQuotes = true;
    for (const QString& statement : connection.dialect().splitBatch(batch(script))) {
        // A statement of comments only ("-- the end") is nothing to run.
        StatementScanner scanner(statement, rules);
        StatementScanner::Piece piece;
        bool content = false;
        while (!content && scanner.next(piece))
            content = piece.kind != StatementScanner::Kind::Comment && !scanner.text(piece).trimmed().isEmpty();
        if (content)
            out << statement;
    }
    return out;
}

UpgradeScript::Result UpgradeScript::run(Connection& connection, const QString& script, int timeoutSeconds)
{
    Result result;
    SqlDialect& dialect = connection.dialect();
    try {
        const QStringList list = statements(connection, script);
        for (const QString& statement : list) {
            dialect.setStatementTimeout(connection, timeoutSeconds * 1000);
            connection.execute(statement);
            ++result.statementsDone;
        }
    } catch (const DbError& e) {
        result.ok = false;
        result.error = e.message();
    }
    // A transaction the script began and did not end would keep its locks and take in every later
    // statement of this link (on PostgreSQL, after a failure inside it, every later statement fails).
    // It is rolled back, and the run says that its changes since that begin were not kept.
    if (!connection.inTransaction() && dialect.transactionOpen(connection)) {
        try {
            connection.execute(QStringLiteral("rollback"));
        } catch (const DbError&) {
            // The link is gone with the transaction; the next statement opens a new one.
        }
        if (result.ok) {
            result.ok = false;
            result.error = unfinishedTransactionText();
        } else {
            result.error += QLatin1Char('\n') + rolledBackText();
        }
    }
    try {
        dialect.setStatementTimeout(connection, 0);
    } catch (const DbError& e) {
        if (result.ok) {
            result.ok = false;
            result.error = e.message();
        }
    }
    return result;
}

QString UpgradeScript::successText()
{
    return QStringLiteral("成功执行升级语句，不需要再执行此文件的内容\n请关闭本窗口");
}

QString UpgradeScript::failureText() { return QStringLiteral("执行SQL异常"); }

QString UpgradeScript::unfinishedTransactionText()
{
    return QStringLiteral("脚本开始的事务没有结束（缺少 commit），已回滚：begin 之后的修改没有保存。");
}

QString UpgradeScript::rolledBackText() { return QStringLiteral("脚本开始的事务已回滚：begin 之后的修改没有保存。"); }
