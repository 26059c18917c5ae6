#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

class Connection;
class WorkbookWriter;

// The customer sheet: row 1 holds the 26 captions, every later row one customer, each value as
// text. The export writes it, the import reads it. No widgets: the window and orvane-cli use it.
class CustomerExport {
public:
    static constexpr int ColumnCount = 26;
    static const QStringList& captions();   // "客户编号" ... "制造商名"
    static const QStringList& columns();    // Code ... Car_Made_From

    explicit CustomerExport(Connection& connection);

    // The most rows one sheet takes below its caption row; a larger query is refused before any row is written.
    static qint64 maxRows();
    // "要导出的数据有 n 条，超过了一张工作表能容纳的 1048575 条。请缩小查询范围后再导出。"
    static QString tooManyRowsText(qint64 total);

    // Formats the sheet, writes the captions and then every row of querySql (a complete SELECT of
    // Customer, streamed: rows are not held), and closes the workbook. Returns the rows written.
    // progress is called after each row with the rows written so far.
    qint64 write(const QString& querySql, WorkbookWriter& writer, const std::function<void(qint64)>& progress = {});

    // Where the window puts its workbooks: "Orvane导出" in the user's documents folder (made when missing).
    static QString exportFolder();
    // "内部客户资料_20261212_093005.xlsx" (托管客户资料 for scope N) in folder, never the name of a file already there.
    static QString newFilePath(const QString& folder, const QString& selfDataFlag, const QDateTime& moment = QDateTime::currentDateTime());

    // The question before an export, its completion notice and the history row's action.
    static QString confirmText();      // "确认导出excel表吗？"
    static QString doneText();         // "数据导出完成!"

private:
    Connection& m_conn;
};
