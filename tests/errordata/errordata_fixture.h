#pragma once

#include "platform/connection.h"
#include "platform/cursor.h"
#include "platform/sql_text.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>

// Rows of Adjust_log written by statement: "name|code|type|note|flag", flag 1, 0 or empty for NULL.
inline void insertAdjustRows(Connection& c, const QStringList& rows)
{
    for (const QString& row : rows) {
        const QStringList f = row.split(QLatin1Char('|'));
        auto lit = [](const QString& v) { return QLatin1Char('\'') + SqlText::escape(v) + QLatin1Char('\''); };
        c.execute(QStringLiteral("insert into Adjust_log (Customer_Name, Customer_Code, Data_Type, Note, Adjust_Flag, Create_Date) "
                                 "values (%1, %2, %3, %4, %5, '2026-01-02 03:04:05')")
                      .arg(lit(f.value(0)), lit(f.value(1)), lit(f.value(2)), lit(f.value(3)),
                           f.value(4).isEmpty() ? QStringLiteral("NULL") : f.value(4)));
    }
}

// The values of one column of a statement's rows, in order.
inline QStringList columnOf(Connection& c, const QString& sql, int column = 0)
{
    QStringList values;
    Cursor rows = c.query(sql);
    while (rows.next())
        values << rows.value(column).toString();
    return values;
}

// Runs make_lists.py into folder (the workbooks that openpyxl writes); false with a warning when it fails.
inline bool makeLists(const QString& folder)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("/usr/bin/python3"),
            {qEnvironmentVariable("ORVANE_SOURCE_DIR") + QStringLiteral("/tests/errordata/make_lists.py"), folder});
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning().noquote() << "make_lists.py failed:" << QString::fromUtf8(p.readAll());
        return false;
    }
    return true;
}

// LibreOffice saves the workbook in the format given ("xls:MS Excel 97", "csv:Text - txt - csv (StarCalc):44,34,76")
// into folder/lo; false with a warning when it fails.
inline bool convertWithLibreOffice(const QString& folder, const QString& file, const QString& format)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("soffice"), {QStringLiteral("-env:UserInstallation=file://") + folder + QStringLiteral("/lo-profile"),
                                        QStringLiteral("--headless"), QStringLiteral("--convert-to"), format,
                                        QStringLiteral("--outdir"), folder + QStringLiteral("/lo"), folder + QLatin1Char('/') + file});
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning().noquote() << "soffice failed:" << QString::fromUtf8(p.readAll());
        return false;
    }
    return true;
}
