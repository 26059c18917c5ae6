/*
 * Moves Adjust_log rows between a DataSet and the first sheet of a workbook, and supplies the
 * texts, file filter and file names the window uses around that exchange. The static captions()
 * and columns() lists are read in parallel by index, so caption c heads the sheet column that
 * holds field columns()[c]. Sheet rows and columns are 1-based, with the captions in row 1 and
 * data from row 2. Both write() and read() report progress through an optional callback and signal
 * trouble with DbError.
 */
#include "errordata/adjust_log_exchange.h"

#include "office/workbook_reader.h"
#include "office/workbook_writer.h"
#include "platform/data_set.h"
#include "platform/db_error.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <array>

const QStringList& AdjustLogExchange::captions()
{
    static const QStringList list{QStringLiteral("数据类型"), QStringLiteral("客户编号"), QStringLiteral("客户名称"),
                                  QStringLiteral("错误内容")};
    return list;
}

const QStringList& AdjustLogExchange::columns()
{
    static const QStringList list{QStringLiteral("Data_Type"), QStringLiteral("Customer_Code"), QStringLiteral("Customer_Name"),
                                  QStringLiteral("Note")};
    return list;
}

QString AdjustLogExchange::countText(qint64 count) { return QStringLiteral("成功导入数据") + QString::number(count) + QStringLiteral("条"); }
QString AdjustLogExchange::confirmText() { return QStringLiteral("确认导出excel表吗？"); }
QString AdjustLogExchange::doneText() { return QStringLiteral("数据导出完成!"); }

QString AdjustLogExchange::fileFilter()
{
    return QStringLiteral("电子表格 (*.xlsx *.xls *.csv);;Excel 工作簿 (*.xlsx);;Excel 97-2003 工作簿 (*.xls);;CSV 文件 (*.csv);;所有文件 (*)");
}

qint64 AdjustLogExchange::write(const DataSet& rows, WorkbookWriter& writer, const std::function<void(qint64)>& progress)
{
    // Every field index is resolved before anything is written, so a missing field stops the
    // export with an untouched workbook.
    std::array<int, ColumnCount> at{};
    for (int c = 0; c < ColumnCount; ++c) {
        at[size_t(c)] = rows.fieldIndex(columns()[c]);
        if (at[size_t(c)] < 0)
            throw DbError(QStringLiteral("数据中没有字段 %1，无法导出").arg(columns()[c]));
    }
    const qint64 total = rows.recordCount();
    // One sheet row goes to the captions, so only MaxRows - 1 data rows fit.
    if (total > WorkbookWriter::MaxRows - 1)
        throw DbError(QStringLiteral("要导出的数据有 %1 条，超过了一张工作表能容纳的 %2 条。").arg(total).arg(WorkbookWriter::MaxRows - 1));

    writer.applyExportFormat();
    for (int c = 0; c < ColumnCount; ++c)
        writer.setCellText(1, c + 1, captions()[c]);
    // Data row r lands in sheet row r + 2; with three rows, sheet rows 2 to 4 are filled and
    // progress reports 1, 2, 3.
    for (int r = 0; r < total; ++r) {
        for (int c = 0; c < ColumnCount; ++c)
            writer.setCellText(r + 2, c + 1, rows.displayText(r, at[size_t(c)]));
        if (progress)
            progress(r + 1);
    }
    writer.close();
    return total;
}

void AdjustLogExchange::read(WorkbookReader& reader, DataSet& target, qint64& count, const std::function<void(qint64)>& progress)
{
    // A sheet holding only the caption row, or nothing, makes the loop run zero times and appends
    // nothing.
    const int lastRow = reader.rowsInUse();
    for (int r = 2; r <= lastRow; ++r) {
        try {
            target.append();
            for (int c = 0; c < ColumnCount; ++c)
                target.setAsString(columns()[c], reader.cellText(r, c + 1));
            target.setValue(QStringLiteral("Adjust_Flag"), false);
            target.setValue(QStringLiteral("Create_Date"), QDateTime::currentDateTime());
            target.post();
        } catch (const DbError& e) {
            // The failed row is dropped so that target is not left in Insert state; rows already
            // posted stay.
            if (target.isEditing())
                target.cancel();
            throw DbError(QStringLiteral("第 %1 行没有导入：%2").arg(r).arg(e.message()));
        }
        // count grows only after post() succeeds, so it counts the rows actually stored.
        ++count;
        // Sheet row r is data row r - 1, so row 2 reports 1.
        if (progress)
            progress(r - 1);
    }
}

QString AdjustLogExchange::exportFolder()
{
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // An empty documents location falls back to the home folder.
    if (documents.isEmpty())
        documents = QDir::homePath();
    const QString folder = QDir(documents).filePath(QStringLiteral("Orvane导出"));
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        throw DbError(QStringLiteral("无法建立导出文件夹 %1").arg(QDir::toNativeSeparators(folder)));
    return folder;
}

QString AdjustLogExchange::newFilePath(const QString& folder, const QDateTime& moment)
{
    const QString base = QStringLiteral("错误数据_") + moment.toString(QStringLiteral("yyyyMMdd_HHmmss"));
    QString path = QDir(folder).filePath(base + QStringLiteral(".xlsx"));
    // When the plain name is taken, the suffixes _2, _3 and so on are tried until the first free
    // one.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QDir(folder).filePath(QStringLiteral("%1_%2.xlsx").arg(base).arg(n));
    return path;
}
