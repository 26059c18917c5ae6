#include "platform/postgresql_dialect.h"

#include "platform/connection.h"
#include "platform/db_error.h"
#include "platform/lock_wait.h"
#include "platform/statement_impl.h"
#include "platform/sql_text.h"
#include "platform/statement_scanner.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QLocale>
#include <QThread>
#include <QtMath>
#include <QtEndian>
#include <algorithm>
#include <libpq-fe.h>

namespace {

PGconn* pgHandle(const QSqlDatabase& database)
{
    const QVariant v = database.driver()->handle();
    // The driver names the type by libpq's own struct name.
    if (!v.isValid() || (qstrcmp(v.typeName(), "PGconn*") != 0 && qstrcmp(v.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(v.data());
}

// A statement that opens a transaction block: what runs in it waits for the session's whole limit.
bool beginsTransaction(const QString& sql)
{
    static const QRegularExpression begin(QStringLiteral(R"(^\s*(begin|start\s+transaction)\b)"), QRegularExpression::CaseInsensitiveOption);
    return begin.match(sql).hasMatch();
}

} // namespace

namespace {

FieldFamily pgFamily(const QString& dataType, const QString& domain)
{
    if (domain.compare(QLatin1String("bit01"), Qt::CaseInsensitive) == 0 || dataType == QLatin1String("boolean"))
        return FieldFamily::Boolean;
    if (dataType == QLatin1String("smallint") || dataType == QLatin1String("integer") || dataType == QLatin1String("bigint"))
        return FieldFamily::Integer;
    if (dataType.startsWith(QLatin1String("timestamp")) || dataType == QLatin1String("date")
        || dataType.startsWith(QLatin1String("time")))
        return FieldFamily::DateTime;
    if (dataType == QLatin1String("bytea"))
        return FieldFamily::Binary;
    if (dataType == QLatin1String("numeric") || dataType == QLatin1String("real") || dataType == QLatin1String("double precision")
        || dataType == QLatin1String("money"))
        return FieldFamily::Number;
    return FieldFamily::Text;
}

// True when lowering and raising the text cannot change what a pattern matches: no letter with a
// case and no "_" (one character may lower to two).
bool caseless(QStringView pattern)
{
    for (const QChar c : pattern) {
        if (c == QLatin1Char('_'))
            return false;
        if (!c.isLetter())
            continue;
        switch (c.script()) {
        case QChar::Script_Han:
        case QChar::Script_Hiragana:
        case QChar::Script_Katakana:
        case QChar::Script_Hangul:
        case QChar::Script_Bopomofo:
            continue;
        default:
            return false;
        }
    }
    return true;
}

PGconn* postgresHandle(Connection& connection) { return pgHandle(connection.database()); }

} // namespace

void PostgresqlDialect::reset()
{
    m_paging.clear();
    m_changeCounter.reset();
    m_lockWait = LockWaitNow::Session;
    m_lockKey = Statement();
    m_tryKey = Statement();
    m_lockKeys = Statement();
    m_tryKeys = Statement();
    m_pipelined.clear();
    m_growth.clear();
}

void PostgresqlDialect::rowsAdded(Connection& connection, const QString& table, qint64 rows)
{
    if (!SqlText::isIdentifier(table))
        return;
    const QString key = table.toLower();
    try {
        if (!m_growth.contains(key)) {
            // reltuples: the rows the statistics were taken from; -1 when never analyzed.
            Cursor c = connection.queryBound(QStringLiteral("select reltuples from pg_class where oid = to_regclass(?)"), {key});
            Growth g;
            if (c.next())
                g.described = std::max(0.0, c.value(0).toDouble());
            m_growth.insert(key, g);
        }
        Growth& g = m_growth[key];
        g.added += rows;
        if (double(g.added) < std::max(1000.0, g.described))
            return;
        connection.execute(QStringLiteral("analyze ") + table);
        g.described += double(g.added);
        g.added = 0;
    } catch (const DbError&) {
        // The server refreshes them itself in time; the rows are stored either way.
    }
}

// A blocking call of the client library cannot tell a wait while it happens. While a window watches
// (LockWait::observer), a statement outside a transaction runs with a lock wait of a moment; when that
// runs out nothing was done, the wait is told, and the statement runs again for the rest of the limit
// while the window shows the wait. Inside a transaction a failed statement would end the
// transaction, so there statements wait for the session's whole limit (keys, taken by lockKey, are
// tried first without waiting).
bool PostgresqlDialect::run(Connection& connection, const QString& sql, QSqlQuery& q, const std::function<bool(QSqlQuery&)>& exec)
{
    const QSqlDatabase db = connection.database();
    PGconn* conn = pgHandle(db);
    const bool watched = LockWait::observer() && m_lockWaitMs > LockWait::MomentMs && conn && PQtransactionStatus(conn) == PQTRANS_IDLE
                         && !beginsTransaction(sql);
    if (!watched) {
        setLockWait(db, LockWaitNow::Session, 0);
        return exec(q);
    }
    setLockWait(db, LockWaitNow::Moment, LockWait::MomentMs);
    QElapsedTimer clock;
    clock.start();
    if (exec(q))
        return true;
    if (failureOf(q.lastError().nativeErrorCode()) != Failure::Busy)
        return false;
    LockWait::began();
    setLockWait(db, LockWaitNow::Rest, std::max<qint64>(1, m_lockWaitMs - clock.elapsed()));
    return exec(q);
}

void PostgresqlDialect::setLockWait(const QSqlDatabase& db, LockWaitNow wanted, qint64 milliseconds)
{
    if (wanted == m_lockWait && wanted != LockWaitNow::Rest)
        return;
    QSqlQuery set(db);
    // A failure here (a lost link) shows in the statement that follows.
    const bool ok = wanted == LockWaitNow::Session ? set.exec(QStringLiteral("reset lock_timeout"))
                                                   : set.exec(QStringLiteral("set lock_timeout = %1").arg(milliseconds));
    m_lockWait = ok ? wanted : LockWaitNow::Unknown;
}

QString PostgresqlDialect::translate(const QString& sql) const { return likeWithoutEscape(caseInsensitiveLike(sql)); }

QString PostgresqlDialect::caseInsensitiveLike(const QString& sql)
{
    if (!sql.contains(QLatin1String("like"), Qt::CaseInsensitive))
        return sql;
    static const QRegularExpression tail(QStringLiteral(R"(([A-Za-z_][A-Za-z0-9_]*(?:\.[A-Za-z_][A-Za-z0-9_]*)?)\s+((?:not\s+)?)like\s*$)"),
                                         QRegularExpression::CaseInsensitiveOption);
    StatementScanner::Rules rules;
    rules.dollarQuotes = true;
    StatementScanner scanner(sql, rules);
    QString out;
    out.reserve(sql.size() + 16);
    qsizetype copied = 0;   // sql up to here is in out
    qsizetype codeStart = -1, codeLength = 0;
    StatementScanner::Piece piece;
    while (scanner.next(piece)) {
        const QStringView t = scanner.text(piece);
        if (piece.kind == StatementScanner::Kind::Code) {
            codeStart = piece.start;
            codeLength = piece.length;
            continue;
        }
        if (piece.kind == StatementScanner::Kind::Quoted && t.startsWith(QLatin1Char('\'')) && codeStart >= 0
            && codeStart + codeLength == piece.start) {
            const auto m = tail.match(QStringView(sql).mid(codeStart, codeLength));
            if (m.hasMatch()) {
                const qsizetype identEnd = codeStart + m.capturedEnd(1);
                out += QStringView(sql).mid(copied, identEnd - copied);
                out += QLatin1String("::text ");
                out += m.capturedView(2);
                out += caseless(StatementScanner::unquote(t)) ? QLatin1String("like ") : QLatin1String("ilike ");
                copied = piece.start;
            }
        }
        codeStart = -1;
    }
    if (copied == 0)
        return sql;
    out += QStringView(sql).mid(copied);
    return out;
}

void PostgresqlDialect::open(const QString& connectionName, const ConnectionSettings& settings)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    m_lockWaitMs = qMax(0, settings.lockWaitSeconds) * 1000;
    m_lockWait = LockWaitNow::Session;
    QString host = settings.server.trimmed();
    int port = 5432;
    const auto colon = host.lastIndexOf(QLatin1Char(':'));
    if (colon > 0) {
        bool ok = false;
        port = host.mid(colon + 1).toInt(&ok);
        if (!ok)
            throw DbError(QStringLiteral("服务器名称中的端口无效：%1").arg(settings.server));
        host = host.left(colon);
    }
    if (host.isEmpty() || host == QLatin1String("."))
        host = QStringLiteral("localhost");
    db.setHostName(host);
    db.setPort(port);
    db.setDatabaseName(settings.database);
    db.setUserName(settings.user);
    db.setPassword(settings.password);
    // Literals are spliced with doubled quotes, which is safe only while backslashes are ordinary
    // characters; the settings go with the login itself, before the driver looks at them, and win
    // over whatever the database or the role says.
    QStringList options;
    for (const auto& [name, value] : requiredSettings())
        options << QStringLiteral("-c %1=%2").arg(name, QString(value).remove(QLatin1Char(' ')));
    // Waits are bounded: for another workstation's lock, for one statement, and (through TCP
    // keepalives) for a server that stopped answering.
    options << QStringLiteral("-c lock_timeout=%1").arg(qMax(0, settings.lockWaitSeconds) * 1000)
            << QStringLiteral("-c statement_timeout=%1").arg(qMax(0, settings.statementSeconds) * 1000);
    db.setConnectOptions(QStringLiteral("connect_timeout=10;client_encoding=UTF8;keepalives=1;keepalives_idle=30;"
                                        "keepalives_interval=10;keepalives_count=3;options='%1'")
                             .arg(options.join(QLatin1Char(' '))));
    if (!db.open())
        throw DbError(QStringLiteral("无法连接数据库服务器 %1:%2：%3").arg(host).arg(port).arg(db.lastError().text()));
    QStringList wrong;
    {
        QSqlQuery q(db);
        for (const auto& [name, value] : requiredSettings()) {
            if (!q.exec(QStringLiteral("select current_setting('%1')").arg(name)) || !q.next()) {
                wrong << QStringLiteral("%1（无法读取：%2）").arg(name, q.lastError().text());
                continue;
            }
            const QString actual = q.value(0).toString();
            // The driver names the encoding by its old alias.
            const bool same = actual.compare(value, Qt::CaseInsensitive) == 0
                              || (value == QLatin1String("UTF8") && actual.compare(QLatin1String("UNICODE"), Qt::CaseInsensitive) == 0);
            if (!same)
                wrong << QStringLiteral("%1 = %2（应为 %3）").arg(name, actual, value);
        }
    }
    if (!wrong.isEmpty()) {
        db.close();
        throw DbError(QStringLiteral("数据库服务器的会话设置不符合本程序的要求，为安全起见没有连接：\n%1").arg(wrong.join(QLatin1Char('\n'))));
    }
}

QList<QPair<QString, QString>> PostgresqlDialect::requiredSettings()
{
    return {{QStringLiteral("standard_conforming_strings"), QStringLiteral("on")},
            {QStringLiteral("client_encoding"), QStringLiteral("UTF8")},
            {QStringLiteral("DateStyle"), QStringLiteral("ISO, YMD")}};
}

QString PostgresqlDialect::likeWithoutEscape(const QString& sql)
{
    StatementScanner::Rules rules;
    rules.dollarQuotes = true;
    StatementScanner scanner(sql, rules);
    StatementScanner::Piece piece;
    QString out;
    out.reserve(sql.size() + 16);
    // The last word of code read so far, and whether a pattern literal just ended.
    QString lastWord;
    bool afterPattern = false;
    auto isWordChar = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
    auto closePattern = [&](QStringView following) {
        // "escape" written after the pattern keeps the statement's own choice.
        qsizetype i = 0;
        while (i < following.size() && following[i].isSpace())
            ++i;
        qsizetype j = i;
        while (j < following.size() && isWordChar(following[j]))
            ++j;
        if (following.mid(i, j - i).compare(QLatin1String("escape"), Qt::CaseInsensitive) != 0)
            out += QStringLiteral(" escape ''");
        afterPattern = false;
    };
    while (scanner.next(piece)) {
        const QStringView t = scanner.text(piece);
        if (piece.kind == StatementScanner::Kind::Comment) {
            out += t;
            continue;
        }
        if (afterPattern)
            closePattern(piece.kind == StatementScanner::Kind::Code ? t : QStringView());
        if (piece.kind == StatementScanner::Kind::Quoted) {
            out += t;
            const bool pattern = t.startsWith(QLatin1Char('\''))
                                 && (lastWord.compare(QLatin1String("like"), Qt::CaseInsensitive) == 0
                                     || lastWord.compare(QLatin1String("ilike"), Qt::CaseInsensitive) == 0);
            afterPattern = pattern && piece.closed;
            lastWord.clear();
            continue;
        }
        out += t;
        // The last word of this run of code, if the run ends in blanks after it or in the word.
        qsizetype end = t.size();
        while (end > 0 && t[end - 1].isSpace())
            --end;
        qsizetype start = end;
        while (start > 0 && isWordChar(t[start - 1]))
            --start;
        lastWord = t.mid(start, end - start).toString();
    }
    if (afterPattern)
        closePattern(QStringView());
    return out;
}

QStringList PostgresqlDialect::splitBatch(const QString& script) const
{
    StatementScanner::Rules rules;
    rules.dollarQuotes = true;
    return StatementScanner::split(script, rules, false);
}

// The server keeps the limit for the session: every later statement gets the same time.
void PostgresqlDialect::setStatementTimeout(Connection& connection, int milliseconds)
{
    // Without a limit of its own the statement gets the session's, set at login.
    if (milliseconds <= 0)
        connection.execute(QStringLiteral("reset statement_timeout"));
    else
        connection.execute(QStringLiteral("set statement_timeout = %1").arg(milliseconds));
}

TableInfo PostgresqlDialect::readTable(Connection& connection, const QString& table)
{
    TableInfo info;
    Cursor q = connection.select(QStringLiteral("select column_name, data_type, udt_name, coalesce(domain_name, ''), "
                                                "coalesce(column_default, ''), is_identity, table_name "
                                                "from information_schema.columns where table_schema = current_schema() "
                                                "and table_name = lower('%1') order by ordinal_position")
                                     .arg(table));
    while (q.next()) {
        ColumnInfo c;
        c.name = q.value(0).toString();
        c.family = pgFamily(q.value(1).toString(), q.value(3).toString());
        c.serverAssigned = q.value(5).toString() == QLatin1String("YES") || q.value(4).toString().startsWith(QLatin1String("nextval("));
        info.columns << c;
        info.name = q.value(6).toString();
    }
    Cursor k = connection.select(QStringLiteral("select a.attname from pg_index i join pg_attribute a on a.attrelid = i.indrelid "
                                                "and a.attnum = any(i.indkey) where i.indisprimary and i.indrelid = "
                                                "to_regclass(lower('%1')) order by array_position(i.indkey, a.attnum)")
                                     .arg(table));
    while (k.next())
        info.key << k.value(0).toString();
    return info;
}

Cursor PostgresqlDialect::page(Connection& connection, const PagingCall& call)
{
    if (std::optional<Cursor> rows = m_paging.page(connection, call))
        return std::move(*rows);
    // The server owns the procedure; its arguments pass through as written, but for the patterns of
    // the condition, which the procedure runs as a statement of its own.
    QString arguments = call.argumentText;
    const QString condition = likeWithoutEscape(call.condition);
    if (condition != call.condition)
        arguments.replace(QLatin1Char('\'') + SqlText::escape(call.condition) + QLatin1Char('\''),
                          QLatin1Char('\'') + SqlText::escape(condition) + QLatin1Char('\''));
    return connection.select(QStringLiteral("select * from GetPagingData(") + arguments + QLatin1Char(')'));
}

SqlDialect::Failure PostgresqlDialect::failureOf(const QString& nativeCode) const
{
    const QString code = nativeCode.trimmed().toUpper();
    if (code == QLatin1String("55P03"))   // lock_not_available: lock_timeout ran out
        return Failure::Busy;
    if (code == QLatin1String("57014"))   // query_canceled: statement_timeout ran out
        return Failure::TimedOut;
    if (code == QLatin1String("40P01") || code == QLatin1String("40001"))
        return Failure::Deadlock;
    if (code.startsWith(QLatin1String("53")))   // insufficient resources: disk full, out of memory
        return Failure::Full;
    if (code.startsWith(QLatin1String("08")) || code == QLatin1String("57P01") || code == QLatin1String("57P02")
        || code == QLatin1String("57P03"))
        return Failure::LinkLost;
    return Failure::Other;
}

bool PostgresqlDialect::linkLost(Connection& connection)
{
    const QSqlDatabase db = connection.database();
    if (!db.driver()->handle().isValid())
        return false;
    PGconn* conn = pgHandle(db);
    return !conn || PQstatus(conn) == CONNECTION_BAD;
}

bool PostgresqlDialect::transactionOpen(Connection& connection)
{
    PGconn* conn = postgresHandle(connection);
    if (!conn)
        return false;
    const PGTransactionStatusType status = PQtransactionStatus(conn);
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR;
}

void PostgresqlDialect::lockKey(Connection& connection, const QString& key)
{
    // While a window watches, the key is tried without waiting for a moment; if another workstation
    // still holds it the wait is told before the call that waits.
    if (LockWait::observer()) {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            if (m_tryKey.isNull())
                m_tryKey = connection.prepare(QStringLiteral("select 1 where pg_try_advisory_xact_lock(hashtextextended(?, 0))"));
            if (m_tryKey.hasRows({key}))
                return;
            if (clock.elapsed() >= LockWait::MomentMs)
                break;
            QThread::msleep(20);
        }
        LockWait::began();
    }
    // Prepared once: a bulk writer (the import) locks every row it adds.
    if (m_lockKey.isNull())
        m_lockKey = connection.prepare(QStringLiteral("select pg_advisory_xact_lock(hashtextextended(?, 0))"));
    m_lockKey.execute({key});
}

namespace {

// The keys as one text[] literal: each in double quotes, with a double quote or a backslash in it
// escaped by a backslash, so any text (commas, braces, quotes) arrives as it was.
QString textArray(const QStringList& keys)
{
    QString out = QStringLiteral("{");
    for (const QString& key : keys) {
        if (out.size() > 1)
            out += QLatin1Char(',');
        out += QLatin1Char('"');
        for (const QChar c : key) {
            if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
                out += QLatin1Char('\\');
            out += c;
        }
        out += QLatin1Char('"');
    }
    return out + QLatin1Char('}');
}

// The distinct hashes of the bound keys in ascending order; the same hash lockKey takes.
const char* const kOrderedKeys =
    "(select distinct hashtextextended(k, 0) as h from unnest(cast(? as text[])) as k order by h) as keys";

} // namespace

void PostgresqlDialect::lockKeys(Connection& connection, const QStringList& keys)
{
    if (keys.isEmpty())
        return;
    if (m_lockKeys.isNull())
        m_lockKeys = connection.prepare(QStringLiteral("select pg_advisory_xact_lock(h) from ") + QLatin1String(kOrderedKeys));
    m_lockKeys.execute({textArray(keys)});
}

bool PostgresqlDialect::tryLockKeys(Connection& connection, const QStringList& keys)
{
    if (keys.isEmpty())
        return true;
    // A row for every key another transaction holds.
    if (m_tryKeys.isNull())
        m_tryKeys = connection.prepare(QStringLiteral("select h from ") + QLatin1String(kOrderedKeys)
                                       + QStringLiteral(" where not pg_try_advisory_xact_lock(h)"));
    return !m_tryKeys.hasRows({textArray(keys)});
}

namespace {

// The statement with its "?" placeholders numbered as the server wants them ($1, $2 ...); a "?"
// in a quoted text or name, a comment or a dollar-quoted body is left alone.
QByteArray numberedPlaceholders(const QString& sql)
{
    StatementScanner::Rules rules;
    rules.dollarQuotes = true;
    StatementScanner scanner(sql, rules);
    QString out;
    out.reserve(sql.size() + 16);
    int n = 0;
    StatementScanner::Piece piece;
    while (scanner.next(piece)) {
        const QStringView text = scanner.text(piece);
        if (piece.kind != StatementScanner::Kind::Code) {
            out += text;
            continue;
        }
        for (const QChar c : text) {
            if (c == QLatin1Char('?'))
                out += QLatin1Char('$') + QString::number(++n);
            else
                out += c;
        }
    }
    return out.toUtf8();
}

// A bound value as the server reads it in text form, as the driver binds it one statement at a
// time: a null value (a null text, an empty cell, included) is SQL NULL, a double the shortest
// text that reads back as the same number.
std::optional<QByteArray> parameterText(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    switch (v.metaType().id()) {
    case QMetaType::QString:
        if (v.toString().isNull())
            return std::nullopt;
        return v.toString().toUtf8();
    case QMetaType::Bool: return QByteArray(v.toBool() ? "true" : "false");
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (qIsNaN(d))
            return QByteArray("NaN");
        if (qIsInf(d))
            return QByteArray(d > 0 ? "Infinity" : "-Infinity");
        return QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case QMetaType::QByteArray:
        if (v.toByteArray().isNull())
            return std::nullopt;
        return QByteArray("\\x") + v.toByteArray().toHex();
    case QMetaType::QDateTime:
        if (!v.toDateTime().isValid())
            return std::nullopt;
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toUtf8();
    case QMetaType::QDate:
        if (!v.toDate().isValid())
            return std::nullopt;
        return v.toDate().toString(Qt::ISODate).toUtf8();
    default: return v.toString().toUtf8();
    }
}

QString resultError(const PGresult* r, PGconn* conn)
{
    const QString text = QString::fromUtf8(r ? PQresultErrorMessage(r) : PQerrorMessage(conn)).trimmed();
    return text.isEmpty() ? QString::fromUtf8(PQerrorMessage(conn)).trimmed() : text;
}

} // namespace

bool PostgresqlDialect::runTogether(Connection& connection, const std::vector<Pipeline::Queued>& runs,
                                    std::vector<Pipeline::Outcome>& outcomes, RunFailure& failure)
{
    PGconn* conn = postgresHandle(connection);
    if (!conn || PQstatus(conn) != CONNECTION_OK) {
        failure.engineText = QStringLiteral("无法取得 PostgreSQL 连接");
        return false;
    }
    // Each statement prepared once on this link.
    std::vector<const QByteArray*> names;
    names.reserve(runs.size());
    for (const Pipeline::Queued& run : runs) {
        auto it = m_pipelined.constFind(run.statement->text);
        if (it == m_pipelined.constEnd()) {
            const QByteArray name = "orvane_together_" + QByteArray::number(m_pipelined.size() + 1);
            PGresult* r = PQprepare(conn, name.constData(), numberedPlaceholders(run.statement->text).constData(), 0, nullptr);
            const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
            if (!ok) {
                failure.nativeCode = QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE));
                failure.engineText = resultError(r, conn);
            }
            PQclear(r);
            if (!ok)
                return false;
            it = m_pipelined.insert(run.statement->text, name);
        }
        names.push_back(&*it);
    }

    // The driver reads a statement's rows one at a time and may leave the end of a finished
    // statement's answer unread (the connection has no cursor still reading: it settled them).
    while (PGresult* left = PQgetResult(conn))
        PQclear(left);
    if (PQenterPipelineMode(conn) != 1) {
        failure.engineText = resultError(nullptr, conn);
        return false;
    }
    bool sent = true;
    std::vector<std::optional<QByteArray>> texts;
    std::vector<const char*> values;
    for (size_t i = 0; i < runs.size() && sent; ++i) {
        texts.clear();
        values.clear();
        for (const QVariant& v : runs[i].values)
            texts.push_back(parameterText(v));
        for (const std::optional<QByteArray>& t : texts)
            values.push_back(t ? t->constData() : nullptr);
        sent = PQsendQueryPrepared(conn, names[i]->constData(), int(values.size()), values.data(), nullptr, nullptr, 0) == 1;
    }
    if (!sent || PQpipelineSync(conn) != 1) {
        // Nothing more can be read or sent on this link: it is given up and opened anew.
        failure.engineText = resultError(nullptr, conn);
        failure.linkBroken = PQexitPipelineMode(conn) != 1;
        return false;
    }

    // The answers of each run, up to the empty result that ends them (the runs after a failed one
    // report that they were skipped), then the end of the pipeline. A run's rows may come one
    // result each: the driver's choice of reading rows one at a time can stay set on the link.
    bool ok = true;
    bool broken = false;
    for (size_t i = 0; i < runs.size() && !broken; ++i) {
        Pipeline::Outcome o;
        bool answered = false;
        while (PGresult* r = PQgetResult(conn)) {
            answered = true;
            switch (PQresultStatus(r)) {
            case PGRES_COMMAND_OK: o.changed = QByteArray(PQcmdTuples(r)).toInt(); break;
            case PGRES_SINGLE_TUPLE: o.yieldedRow = true; break;
            case PGRES_TUPLES_OK: o.yieldedRow = o.yieldedRow || PQntuples(r) > 0; break;
            case PGRES_PIPELINE_ABORTED: break;
            default:
                if (ok) {
                    ok = false;
                    failure.nativeCode = QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE));
                    failure.engineText = resultError(r, conn);
                }
            }
            PQclear(r);
        }
        if (!answered)
            broken = true;
        else if (ok)
            outcomes.push_back(o);
    }
    if (!broken) {
        PGresult* sync = PQgetResult(conn);
        broken = !sync || PQresultStatus(sync) != PGRES_PIPELINE_SYNC;
        PQclear(sync);
    }
    if (broken || PQexitPipelineMode(conn) != 1) {
        // The answers did not come as they should: the link cannot be trusted any more.
        if (ok)
            failure.engineText = resultError(nullptr, conn);
        failure.linkBroken = true;
        ok = false;
    }
    return ok;
}

qint64 PostgresqlDialect::countRows(Connection& connection, const QString& selectSql)
{
    // A plain "select * from Customer where C" is counted while the keys of C are kept for its pages.
    if (const std::optional<qint64> n = m_paging.count(connection, selectSql))
        return *n;
    return SqlDialect::countRows(connection, selectSql);
}

std::optional<quint64> PostgresqlDialect::changeStamp(Connection& connection, const QString& table)
{
    // Only Customer carries a counter: a statement-level trigger adds one in every transaction that
    // writes to it, so the counter moves exactly when the committed rows may have.
    if (table.compare(QLatin1String("customer"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    if (!m_changeCounter) {
        Cursor c = connection.select(QStringLiteral(
            "select to_regclass('orvane_change') is not null and to_regprocedure('orvane_keys(integer)') is not null"));
        m_changeCounter = c.next() && c.value(0).toBool();
    }
    if (!*m_changeCounter)
        return std::nullopt;
    Cursor c = connection.select(QStringLiteral("select Customer_Changes from Orvane_Change"));
    if (!c.next())
        return std::nullopt;
    return c.value(0).toULongLong();
}

std::function<void()> PostgresqlDialect::interrupter(Connection& connection)
{
    PGconn* pg = postgresHandle(connection);
    if (!pg)
        return {};
    // The server is asked on a connection of its own to cancel what the link runs.
    const std::shared_ptr<PGcancel> cancel(PQgetCancel(pg), PQfreeCancel);
    if (!cancel)
        return {};
    return [cancel] {
        char why[256];
        PQcancel(cancel.get(), why, int(sizeof why));
    };
}

void PostgresqlDialect::matchingKeys(Connection& connection, const QString& table, const QString& key,
                                     const QString& condition, KeyList& keys)
{
    // One value holding every key, in binary: a few bytes a row instead of a result row each. The
    // schema's orvane_keys is array_agg that the server may split over parallel workers, as it
    // does for count(*).
    PGconn* pg = postgresHandle(connection);
    if (!pg)
        throw DbError(QStringLiteral("无法取得 PostgreSQL 连接"));
    const QByteArray sql =
        translate(QStringLiteral("select orvane_keys(%1) from %2 where %3\n").arg(key, table, condition)).toUtf8();
    PGresult* r = PQexecParams(pg, sql.constData(), 0, nullptr, nullptr, nullptr, nullptr, 1);
    const std::unique_ptr<PGresult, void (*)(PGresult*)> result(r, PQclear);
    if (PQresultStatus(r) != PGRES_TUPLES_OK)
        throw DbError(QString::fromUtf8(PQresultErrorMessage(r)).trimmed());
    if (PQntuples(r) != 1 || PQgetisnull(r, 0, 0))
        return;   // no matching row
    // Array wire format: dimensions, null flag, element type, per dimension its length and lower
    // bound, then per element its length and value.
    const auto* p = reinterpret_cast<const uchar*>(PQgetvalue(r, 0, 0));
    const int size = PQgetlength(r, 0, 0);
    auto word = [&](int at) { return qFromBigEndian<qint32>(p + at); };
    if (size < 20 || word(0) != 1)
        throw DbError(QStringLiteral("服务器返回的键列表无法读取"));
    const int count = word(12);
    keys.reserve(size_t(count));
    int at = 20;
    for (int i = 0; i < count; ++i) {
        if (at + 4 > size)
            throw DbError(QStringLiteral("服务器返回的键列表不完整"));
        const int len = word(at);
        at += 4;
        if (len == 4)
            keys.append(qFromBigEndian<qint32>(p + at));
        else if (len == 8)
            keys.append(qFromBigEndian<qint64>(p + at));
        else
            throw DbError(QStringLiteral("服务器返回的键不是整数"));
        at += len;
    }
}

QString PostgresqlDialect::parameter(FieldFamily family) const
{
    return family == FieldFamily::DateTime ? QStringLiteral("cast(? as timestamp)") : QStringLiteral("?");
}

QString PostgresqlDialect::matchesParameter(const QString& column, FieldFamily family) const
{
    // A numeric is compared as the double it was read as.
    if (family == FieldFamily::DateTime)
        return column + QStringLiteral(" = cast(? as timestamp)");
    if (family == FieldFamily::Number)
        return QStringLiteral("cast(") + column + QStringLiteral(" as double precision) = ?");
    return column + QStringLiteral(" = ?");
}
