#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

class DataSet;
class WorkbookReader;
class WorkbookWriter;

// The error-data sheet: row 1 holds the four captions, every later row one Adjust_log row (data
// type, customer code, customer name, error text), each value as text. Adjust_Flag, Create_Date
// and id are neither written nor read. No widgets: the window and orvane-cli use it.
class AdjustLogExchange {
public:
    static constexpr int ColumnCount = 4;
    static const QStringList& captions();   // "数据类型" "客户编号" "客户名称" "错误内容"
    static const QStringList& columns();    // Data_Type Customer_Code Customer_Name Note

    // Formats the sheet, writes the captions and every row of rows in the order on show (the
    // current row does not move), and closes the workbook. Returns the rows written.
    static qint64 write(const DataSet& rows, WorkbookWriter& writer, const std::function<void(qint64)>& progress = {});

    // Appends rows 2 to N of the reader's first sheet to target (open on Adjust_log, browsing), one
    // insert each with no test at all: Adjust_Flag 0 and Create_Date now. count grows by one per row
    // stored; a failing row ends the import with DbError naming it, and the rows before it stay.
    static void read(WorkbookReader& reader, DataSet& target, qint64& count, const std::function<void(qint64)>& progress = {});

    // "成功导入数据<n>条"
    static QString countText(qint64 count);
    static QString confirmText();   // "确认导出excel表吗？"
    static QString doneText();      // "数据导出完成!"

    // Where the window puts its workbooks: "Orvane导出" in the user's documents folder (made when missing).
    static QString exportFolder();
    // "错误数据_20261212_093005.xlsx" in folder, never the name of a file already there.
    static QString newFilePath(const QString& folder, const QDateTime& moment = QDateTime::currentDateTime());
    // The open dialog's choices: workbooks and csv first, then all files.
    static QString fileFilter();
};
