#include "platform/postgresql_dialect.h"

#include "platform/connection.h"
#include "platform/db_error.h"
#include "platform/statement_scanner.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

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

} // namespace

void PostgresqlDialect::open(const QString& connectionName, const ConnectionSettings& settings)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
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
    db.setConnectOptions(QStringLiteral("connect_timeout=10"));
    if (!db.open())
        throw DbError(QStringLiteral("无法连接数据库服务器 %1:%2：%3").arg(host).arg(port).arg(db.lastError().text()));
    QSqlQuery q(db);
    q.exec(QStringLiteral("set client_encoding to 'UTF8'"));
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
    connection.execute(QStringLiteral("set statement_timeout = %1").arg(qMax(0, milliseconds)));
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
    // The server owns the procedure; its arguments pass through as written.
    return connection.select(QStringLiteral("select * from GetPagingData(") + call.argumentText + QLatin1Char(')'));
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
