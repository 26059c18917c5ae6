/*
 * Helpers shared by the report tests. They build customer rows, insert them through a Connection
 * as one batched SQL string, and reopen the Customer table sorted by ID. They also run external
 * command-line tools and hand back their standard output. Tests call insertPrinted before anything
 * that reads the rows, such as openCustomers or a command-line run. When runTool cannot start or
 * finish a tool, it marks the current test failed and returns an empty string, so callers still
 * get a value to parse.
 */
#pragma once

#include "platform/connection.h"
#include "platform/data_set.h"
#include "platform/sql_text.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTest>

// One customer with the columns the shipped templates print.
struct PrintedCustomer {
    QString code;
    QString company;
    QString linkMan;
    QString postCode;
    QString address;
    // A default-constructed customer gets this fixed timestamp; assigning a null QString instead
    // makes insertPrinted write SQL NULL for Create_Date.
    QString createDate = QStringLiteral("2026-01-02 03:04:05");
};

inline QList<PrintedCustomer> threeCustomers()
{
    // The apostrophe in the second company name passes through SqlText::escape in insertPrinted.
    // The third row's trailing QString() replaces the default timestamp, so its Create_Date is
    // inserted as NULL.
    return {{QStringLiteral("I2612131415123"), QStringLiteral("北京长城电子有限公司"), QStringLiteral("张三"),
             QStringLiteral("100083"), QStringLiteral("北京市海淀区学院路38号")},
            {QStringLiteral("I2612131415124"), QStringLiteral("上海'浦江贸易公司"), QStringLiteral("李四"), QStringLiteral("200120"),
             // Long enough to wrap inside the address box.
             QStringLiteral("上海市浦东新区世纪大道一千二百三十四号国际金融中心大厦东塔第五十六层五六零八室")},
            {QStringLiteral("I2612131415125"), QStringLiteral("广州南方食品厂"), QStringLiteral("王五"), QStringLiteral("510000"),
             QStringLiteral("广州市天河区体育西路1号"), QString()}};
}

inline void insertPrinted(Connection& c, const QList<PrintedCustomer>& rows)
{
    // A null QString becomes the bare word NULL; every other value, including an empty but
    // non-null string, becomes a quoted literal escaped by SqlText::escape.
    auto lit = [](const QString& v) { return v.isNull() ? QStringLiteral("NULL") : QLatin1Char('\'') + SqlText::escape(v) + QLatin1Char('\''); };
    QStringList batch;
    for (const PrintedCustomer& r : rows)
        batch << QStringLiteral("insert into Customer (Code, Self_Data, Data_Type, Company_Name, Main_LinkMan, Post_Code, Address, "
                                "RejectData, Create_Date) values (%1,'Y','企业数据',%2,%3,%4,%5,'否',%6)")
                     .arg(lit(r.code), lit(r.company), lit(r.linkMan), lit(r.postCode), lit(r.address), lit(r.createDate));
    // All inserts go to the connection in a single execute call, joined by ";\n", so the
    // connection receives one multi-statement string.
    c.execute(batch.join(QStringLiteral(";\n")));
}

inline void openCustomers(DataSet& rows)
{
    rows.setSql(QStringLiteral("select * from Customer order by ID"));
    rows.open();
}

// A program of the set-up (poppler, zbar); fails the test when it is missing or fails.
inline QString runTool(const QString& program, const QStringList& args)
{
    // findExecutable searches PATH and returns an empty string when the tool is absent; that case
    // fails the test before any process is started.
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty()) {
        QTest::qFail(qPrintable(program + QStringLiteral(" is not installed")), __FILE__, __LINE__);
        return {};
    }
    QProcess p;
    p.start(path, args);
    // Both a timeout after 60 seconds and a crash count as not finishing. A normal exit with a
    // nonzero code passes this check, and its output is still returned.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit) {
        QTest::qFail(qPrintable(program + QStringLiteral(" did not finish")), __FILE__, __LINE__);
        return {};
    }
    // Only standard output is read, decoded as UTF-8; standard error is discarded.
    return QString::fromUtf8(p.readAllStandardOutput());
}
