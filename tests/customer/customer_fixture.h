/*
 * Inserts customer rows into a test database as literal insert statements. insertNumbered builds a
 * list of CustomerRow values and passes it to insertCustomers. insertCustomers quotes each field
 * and gives each row a code made from a prefix and a counter shared by every call. It sends the
 * inserts in batches of up to 200 statements joined by semicolons.
 */
#pragma once

#include "platform/connection.h"
#include "platform/sql_text.h"

#include <QString>
#include <QStringList>

// Rows for customer tests, written by statement so that a test controls every value it compares.
struct CustomerRow {
    QString scope = QStringLiteral("Y");
    QString dataType = QStringLiteral("企业数据");
    QString company;
    QString linkMan;
    QString address;
    QString level;
    QString reject = QStringLiteral("否");
};

inline void insertCustomers(Connection& c, const QList<CustomerRow>& rows, const QString& codePrefix = QStringLiteral("T"))
{
    // The counter lives for the whole process, so codes stay distinct across calls: two calls of
    // two rows with prefix T give T1, T2, then T3, T4.
    static int serial = 0;
    auto lit = [](const QString& v) {
        // A null QString, the default for company, link man, address and level, becomes SQL NULL;
        // an empty but non-null string becomes an empty quoted literal.
        return v.isNull() ? QStringLiteral("NULL") : QLatin1Char('\'') + SqlText::escape(v) + QLatin1Char('\'');
    };
    QStringList batch;
    for (const CustomerRow& r : rows) {
        batch << QStringLiteral("insert into Customer (Code, Self_Data, Data_Type, Company_Name, Main_LinkMan, Address, "
                                "Customer_Level, RejectData, Create_Date, Update_Date) values (%1,%2,%3,%4,%5,%6,%7,%8,"
                                "'2026-01-02 03:04:05','2026-01-02 03:04:05')")
                     .arg(lit(codePrefix + QString::number(++serial)), lit(r.scope), lit(r.dataType), lit(r.company),
                          lit(r.linkMan), lit(r.address), lit(r.level), lit(r.reject));
        // Flushes every 200 statements: 450 rows run as 200 and 200 here, then the last 50 after
        // the loop.
        if (batch.size() == 200) {
            c.execute(batch.join(QStringLiteral(";\n")));
            batch.clear();
        }
    }
    // Sends the remainder; an empty row list executes nothing.
    if (!batch.isEmpty())
        c.execute(batch.join(QStringLiteral(";\n")));
}

// n enterprise rows of one scope named "<company><i>".
inline void insertNumbered(Connection& c, int n, const QString& scope = QStringLiteral("Y"),
                           const QString& company = QStringLiteral("测试公司"))
{
    // Names and link men are numbered from 1, so n=3 with the default company gives 测试公司1 to
    // 测试公司3.
    QList<CustomerRow> rows;
    for (int i = 1; i <= n; ++i) {
        CustomerRow r;
        r.scope = scope;
        r.company = company + QString::number(i);
        r.linkMan = QStringLiteral("联系人") + QString::number(i);
        rows << r;
    }
    insertCustomers(c, rows);
}
