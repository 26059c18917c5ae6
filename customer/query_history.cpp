/*
 * Builds and runs the SQL that writes, lists and deletes rows of Action_log over one Connection
 * held by reference, so an instance must not outlive that connection. The static writer makes a
 * temporary instance on the data module's connection and takes user, description and count from
 * the module and the pager. The instance writer stamps the time and hands the text built by
 * writeActionLogSql to execute. Reading maps each row into an Entry, and deletion goes by id.
 */
#include "customer/query_history.h"

#include "core/data_module.h"
#include "customer/customer_pager.h"
#include "platform/connection.h"
#include "platform/cursor.h"
#include "platform/date_text.h"
#include "platform/sql_text.h"

QString QueryHistory::queryAction() { return QStringLiteral("查询"); }
QString QueryHistory::exportAction() { return QStringLiteral("导出"); }
QString QueryHistory::tableName() { return QStringLiteral("Action_log"); }

QueryHistory::QueryHistory(Connection& connection) : m_conn(connection) {}

QString QueryHistory::actionDateTimeText(const QDateTime& moment)
{
    // Whole seconds: a moment a few milliseconds after midnight still counts as midnight.
    QDateTime seconds = moment;
    // setTime with a QTime of hour, minute and second only drops the milliseconds: 12:30:45.678
    // becomes 12:30:45.000 before DateText formats it.
    seconds.setTime(QTime(moment.time().hour(), moment.time().minute(), moment.time().second()));
    return DateText::fromDateTime(seconds);
}

QString QueryHistory::writeActionLogSql(const QString& userCode, const QString& dateTimeText, const QString& description,
                                        qint64 recordCount, const QString& action)
{
    // The description goes into Translate_Sql and the action into Action_Des, and the count is
    // written as quoted text like every other value.
    return QStringLiteral("insert into Action_log(UserCode,Action_DateTime,Translate_Sql,RecordCount,Action_Des) values('")
           + SqlText::escape(userCode) + QStringLiteral("','") + SqlText::escape(dateTimeText) + QStringLiteral("','")
           + SqlText::escape(description) + QStringLiteral("','") + QString::number(recordCount) + QStringLiteral("','")
           + SqlText::escape(action) + QStringLiteral("' ) ");
}

void QueryHistory::WriteActionLog(const QString& action, const QString& userCode, const QString& description,
                                  qint64 recordCount, const QDateTime& moment)
{
    m_conn.execute(writeActionLogSql(userCode, actionDateTimeText(moment), description, recordCount, action));
}

void QueryHistory::WriteActionLog(DataModule& dataModule, const CustomerPager& lastQuery, const QString& action)
{
    // A temporary instance on the data module's connection; moment takes its default, the current
    // local time.
    QueryHistory(dataModule.connection())
        .WriteActionLog(action, dataModule.CurrentUserCode, lastQuery.filter().queryDescription,
                        lastQuery.total().recordCount);
}

QList<QueryHistory::Entry> QueryHistory::entries()
{
    QList<Entry> rows;
    Cursor c = m_conn.query(QStringLiteral(
        "select id, UserCode, Action_Des, Action_DateTime, RecordCount, Translate_Sql from Action_log order by id"));
    while (c.next()) {
        Entry e;
        e.id = c.value(0).toLongLong();
        e.userCode = c.value(1).toString();
        e.action = c.value(2).toString();
        // Action_Des is read into action and Translate_Sql into description, matching how
        // writeActionLogSql stores them.
        e.dateTime = DateText::fromDateTime(DateText::fromVariant(c.value(3)));
        if (e.dateTime.isEmpty())
            e.dateTime = c.value(3).toString();   // text the server kept as written
        e.recordCount = c.value(4).toLongLong();
        e.description = c.value(5).toString();
        rows << e;
    }
    return rows;
}

bool QueryHistory::remove(qint64 id)
{
    // True only when execute reports more than zero rows; an unknown id gives false, not an error.
    return m_conn.execute(QStringLiteral("delete from Action_log where id=") + QString::number(id)) > 0;
}
