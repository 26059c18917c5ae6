/*
 * Recognises the client's GetPagingData call and splits its argument text into table, key, page
 * size, page, order, columns and condition, then turns a parsed call back into one plain select
 * with limit and offset.
 */
#include "platform/paging_call.h"

#include "platform/db_error.h"
#include "platform/statement_scanner.h"

#include <QRegularExpression>
#include <QStringList>

QString PagingCall::whereOf(const QString& condition)
{
    return condition.trimmed().isEmpty() ? QStringLiteral("1=1") : condition;
}

QString PagingCall::columnList() const { return columns.trimmed().isEmpty() ? QStringLiteral("*") : columns; }

QString PagingCall::plainStatement() const
{
    // Any order other than DESC sorts ascending, and the offset is multiplied in 64 bits: page 3
    // of 100 gives limit 100 offset 200.
    return QStringLiteral("select %1 from %2 where %3\n order by %4 %5 limit %6 offset %7")
        .arg(columnList(), table, whereOf(condition), key,
             order == QLatin1String("DESC") ? QStringLiteral("desc") : QStringLiteral("asc"))
        .arg(pageSize)
        .arg(qint64(page - 1) * pageSize);
}

std::optional<PagingCall> PagingCall::parse(const QString& sql)
{
    static const QRegularExpression head(QStringLiteral(R"(^\s*exec(?:ute)?\s+GetPagingData\s+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const auto m = head.match(sql);
    if (!m.hasMatch())
        return std::nullopt;
    PagingCall call;
    // Kept as written, so that the arguments can be handed on to the server unchanged.
    call.argumentText = sql.mid(m.capturedEnd()).trimmed();

    // Arguments: quoted strings (quotes doubled inside) or bare numbers, separated by commas.
    QStringList args;
    QString arg;
    bool quoted = false;   // the argument came as a quoted string; only blanks may follow it
    StatementScanner::Rules rules;
    rules.quotes = QStringLiteral("'");
    rules.comments = false;
    StatementScanner scanner(call.argumentText, rules);
    StatementScanner::Piece piece;
    while (scanner.next(piece)) {
        const QStringView t = scanner.text(piece);
        if (piece.kind == StatementScanner::Kind::Quoted) {
            if (!piece.closed)
                throw DbError(QStringLiteral("GetPagingData 的参数缺少结束引号"));
            // A quoted string may only start an argument: text before it, or a second quoted
            // string, makes the call malformed.
            if (quoted || !arg.trimmed().isEmpty())
                throw DbError(QStringLiteral("GetPagingData 的参数格式不正确"));
            arg = StatementScanner::unquote(t);
            quoted = true;
            continue;
        }
        for (const QChar c : t) {
            if (c == QLatin1Char(',')) {
                // A quoted argument keeps its inner blanks; a bare one is trimmed, so ' 100 '
                // reads as 100.
                args << (quoted ? arg : arg.trimmed());
                arg.clear();
                quoted = false;
            } else if (quoted) {
                if (!c.isSpace())
                    throw DbError(QStringLiteral("GetPagingData 的参数格式不正确"));
            } else {
                arg += c;
            }
        }
    }
    // The last argument has no comma after it; an empty bare tail is dropped, but '' still counts
    // as an empty argument.
    if (quoted || !arg.trimmed().isEmpty())
        args << (quoted ? arg : arg.trimmed());

    // Only the first seven arguments are read; any after them are ignored.
    if (args.size() < 7)
        throw DbError(QStringLiteral("GetPagingData 需要 8 个参数"));
    bool okSize = false, okPage = false;
    call.table = args[0];
    call.key = args[1];
    call.pageSize = args[2].toInt(&okSize);
    call.page = args[3].toInt(&okPage);
    call.order = args[4].trimmed().toUpper();
    call.columns = args[5];
    call.condition = args[6];
    if (!okSize || !okPage || call.pageSize <= 0)
        throw DbError(QStringLiteral("GetPagingData 的页大小或页号不是整数"));
    if (call.order.isEmpty())
        call.order = QStringLiteral("ASC");
    return call;
}
