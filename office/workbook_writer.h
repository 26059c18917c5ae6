#pragma once

#include <QString>
#include <memory>

// A new .xlsx workbook with one sheet, written straight to its file with a flat memory footprint:
// rows are written in ascending order (within a row, columns in any order), and a row once left
// cannot be written again. Every value is written as text. Failures throw DbError with a message
// for the user; a workbook that was not closed successfully leaves no file behind.
class WorkbookWriter {
public:
    // The largest row number a sheet can hold.
    static constexpr int MaxRows = 1048576;
    static constexpr int MaxColumns = 16384;

    explicit WorkbookWriter(const QString& path);
    ~WorkbookWriter();
    WorkbookWriter(const WorkbookWriter&) = delete;
    WorkbookWriter& operator=(const WorkbookWriter&) = delete;

    // The look of an exported sheet, for every cell of it: row height 15, "Courier New" 9 in black,
    // centred both ways. Call before the first cell is written.
    void applyExportFormat();

    // Row and column counted from 1. Empty text leaves the cell empty.
    void setCellText(int row, int column, const QString& text);

    // Finishes the file. Until then the file is incomplete.
    void close();

    QString path() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
