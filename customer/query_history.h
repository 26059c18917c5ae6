#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

class Connection;
class CustomerPager;
class DataModule;

// The history of saved queries and exports (table Action_log): who ran them, when, with which
// conditions (the readable description) and how many rows they found. No widgets: the customer
// window, the export, the history window and orvane-cli write and read it through this class.
class QueryHistory {
public:
    // The action texts stored in Action_Des.
    static QString queryAction();    // "查询": a saved query
    static QString exportAction();   // "导出": an export

    explicit QueryHistory(Connection& connection);

    // Action_DateTime as written: "YYYY-MM-DD hh:mm:ss", or only the date at exactly midnight.
    static QString actionDateTimeText(const QDateTime& moment);

    // The insert of one history row; every value is quoted text, quotes doubled:
    // insert into Action_log(UserCode,Action_DateTime,Translate_Sql,RecordCount,Action_Des)
    //   values('<user>','<date-time>','<description>','<count>','<action>' ) 
    static QString writeActionLogSql(const QString& userCode, const QString& dateTimeText, const QString& description,
                                     qint64 recordCount, const QString& action);

    // Writes one row for the user, stamped with the local time now (or the moment given).
    // DbError when the insert fails.
    void WriteActionLog(const QString& action, const QString& userCode, const QString& description, qint64 recordCount,
                        const QDateTime& moment = QDateTime::currentDateTime());
    // The same for the data module's logged-in user and the last query of a pager: its description and total.
    static void WriteActionLog(DataModule& dataModule, const CustomerPager& lastQuery, const QString& action);

    // The table the history window shows, all rows and columns, in the order the server gives them.
    static QString tableName();   // "Action_log"

    struct Entry {
        qint64 id = 0;
        QString userCode;
        QString action;
        QString dateTime;   // YYYY-MM-DD[ hh:mm:ss]
        qint64 recordCount = 0;
        QString description;
    };
    // Every row, in id order.
    QList<Entry> entries();
    // Deletes the row with this id; false when there was none.
    bool remove(qint64 id);

private:
    Connection& m_conn;
};
