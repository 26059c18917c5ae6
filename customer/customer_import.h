#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class DataModule;
class WorkbookReader;

// Reads customers from a workbook laid out as the customer sheet (rows 2 to N of the first sheet)
// and inserts each one into a scope with a new code, skipping rows that repeat a stored customer
// (CustomerRules::CustomerExists, row by row). No widgets: the window and orvane-cli use it.
//
// Rows are written in transactions of a few thousand rows (a second's rows at most), so a long
// import does not wait for the disk row by row; every row counted as imported is stored when the
// import ends, by success or by error.
class CustomerImport {
public:
    struct Counts {
        qint64 imported = 0;
        qint64 skipped = 0;
    };

    explicit CustomerImport(DataModule& dataModule);

    // Imports into scope "Y" or "N". Counts grow as rows are taken. Returns true when the import
    // stopped at a row whose data type is empty (that row and the rows after it stay out). A cell
    // that its column cannot take, or a database failure, ends the import with DbError; counts then
    // hold what was reached and the rows counted as imported are stored.
    // progress is called after each sheet row with the number of sheet rows done.
    bool run(WorkbookReader& reader, const QString& scope, Counts& counts, const std::function<void(qint64)>& progress = {});

    // "成功导入数据<n>条", a carriage return, "因重复没有导入的有:<m>条".
    static QString countsText(const Counts& counts);
    static QString emptyDataTypeText();   // "检查到 数据类型 为空，将不被导入"
    // The open dialog's choices: workbooks and csv first, then all files.
    static QString fileFilter();

    // Rows read ahead and locked together. Where each row's insert lock is held until its
    // transaction ends, a transaction takes no more than one batch, so the server's lock table
    // takes the locks of a few importers at once.
    static constexpr int BatchRows = 1000;
    // Rows per transaction at most (they are kept to be written again should it fail); a
    // transaction also ends after a second.
    static constexpr int TransactionRows = 5000;

private:
    DataModule& m_dm;
};
