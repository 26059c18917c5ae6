#pragma once

#include "office/workbook_reader.h"

#include <QString>
#include <QStringList>
#include <vector>

// Comma-separated text as spreadsheet programs save it: UTF-8 (with or without a byte-order mark) or
// GBK, fields in double quotes where they hold commas, quotes or line breaks. A file whose first
// line holds tabs and no commas is read as tab-separated.
class CsvReader : public WorkbookReader {
public:
    explicit CsvReader(const QString& path);   // throws DbError

    int rowsInUse() override;
    QString cellText(int row, int column) override;

    static std::vector<QStringList> parse(const QString& text);

private:
    std::vector<QStringList> m_rows;
};
