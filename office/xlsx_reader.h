#pragma once

#include "office/workbook_reader.h"
#include "office/xml_scanner.h"
#include "office/zip_archive.h"

#include <QString>
#include <memory>
#include <string>
#include <vector>

// The first sheet of an .xlsx workbook (Office Open XML, as Excel, LibreOffice and the writing
// libraries make it), streamed: shared strings and cell formats are read when the file opens, the
// sheet's rows as cells are asked for.
class XlsxReader : public WorkbookReader {
public:
    explicit XlsxReader(const QString& path);   // throws DbError
    ~XlsxReader() override;

    int rowsInUse() override;
    QString cellText(int row, int column) override;

private:
    struct Part {
        QString path;
        QString type;
    };
    QString resolve(const QString& base, const QString& target) const;
    std::vector<Part> relationships(const QString& partPath);
    void readWorkbook();
    void readSharedStrings(const QString& part);
    void readStyles(const QString& part);
    void restartSheet();
    bool readRow();   // the next row with its cells into m_rowNumber/m_cells; false at the end
    QString valueText(std::string_view type, int style, const std::string& value) const;
    [[noreturn]] void notWorkbook() const;

    QString m_path;
    ZipArchive m_zip;
    QString m_sheetPart;
    bool m_date1904 = false;

    // Shared strings, one buffer with their ends.
    QString m_stringPool;
    std::vector<qsizetype> m_stringEnds;
    // Per cell format: 0 no date, 1 date (and time), 2 time only.
    std::vector<unsigned char> m_dateStyles;

    std::unique_ptr<XmlScanner> m_scanner;
    int m_dimensionLastRow = -1;   // from <dimension>, when it names a range
    int m_rowsInUse = -1;
    bool m_sheetEnded = false;
    int m_rowNumber = 0;           // the row in m_cells; 0 before the first
    int m_previousRow = 0;         // the row read before it: rows between the two are empty
    std::vector<QString> m_cells;
    std::string m_value;           // scratch
};
