#pragma once

#include "office/workbook_reader.h"

#include <QString>

// The first sheet of a legacy .xls workbook (BIFF), read with freexl.
class XlsReader : public WorkbookReader {
public:
    explicit XlsReader(const QString& path);   // throws DbError
    ~XlsReader() override;

    int rowsInUse() override;
    QString cellText(int row, int column) override;

private:
    QString m_path;
    const void* m_handle = nullptr;
    unsigned int m_rows = 0;
    unsigned short m_columns = 0;
};
