#pragma once

#include <QString>
#include <memory>

// A workbook opened for reading: the rows in use of its first sheet and the text of its cells.
// Opening tells the kind by the file's content (.xlsx, legacy .xls, or comma-separated text in
// UTF-8 or GBK); a file that is not a workbook, is damaged or cannot be read throws DbError with a
// message for the user, and nothing is changed.
//
// Cells are read best in sheet order (row by row, any column order within a row): the .xlsx reader
// streams the sheet and keeps one row at hand, and going back to an earlier row reads the sheet
// again from its start.
class WorkbookReader {
public:
    virtual ~WorkbookReader() = default;

    static std::unique_ptr<WorkbookReader> open(const QString& path);

    // The number of the last row of the first sheet that holds anything (0 for an empty sheet).
    virtual int rowsInUse() = 0;

    // The cell's value as text, row and column counted from 1. Empty cells, and cells beyond the
    // sheet, give the empty text; numbers read as written without trailing zeros; cells with a date
    // format give "YYYY-MM-DD", followed by " hh:mm:ss" when the time is not midnight.
    virtual QString cellText(int row, int column) = 0;
};
