/*
 * Wraps a freexl handle on the first worksheet: the constructor opens it, selects the sheet and
 * stores its size, cellText turns each freexl cell value into text, and the destructor closes the
 * handle.
 */
#include "office/xls_reader.h"

#include "office/cell_text.h"
#include "platform/db_error.h"

#include <QDir>
#include <QFile>
#include <freexl.h>

XlsReader::XlsReader(const QString& path) : m_path(path)
{
    const int rc = freexl_open(QFile::encodeName(path).constData(), &m_handle);
    // Closes any handle freexl handed back before throwing, so a failed constructor, whose
    // destructor never runs, does not leave it open.
    auto fail = [&](const QString& why) {
        if (m_handle)
            freexl_close(m_handle);
        m_handle = nullptr;
        throw DbError(QStringLiteral("无法读取 Excel 工作簿 %1：%2").arg(QDir::toNativeSeparators(path), why));
    };
    if (rc == FREEXL_FILE_NOT_FOUND)
        fail(QStringLiteral("文件不存在或无法读取"));
    if (rc != FREEXL_OK)
        fail(QStringLiteral("文件不是有效的 xls 工作簿，或已损坏、已加密（错误 %1）").arg(rc));
    if (freexl_select_active_worksheet(m_handle, 0) != FREEXL_OK)
        fail(QStringLiteral("工作簿中没有工作表"));
    if (freexl_worksheet_dimensions(m_handle, &m_rows, &m_columns) != FREEXL_OK)
        fail(QStringLiteral("无法读取工作表的大小"));
}

XlsReader::~XlsReader()
{
    if (m_handle)
        freexl_close(m_handle);
}

// Walks back from the last row freexl reports, reading every column of each row until one cell
// gives text; a sheet of empty rows gives 0.
int XlsReader::rowsInUse()
{
    // freexl counts rows up to the last one it holds; trailing rows with nothing in them do not count.
    for (unsigned int r = m_rows; r > 0; --r)
        for (unsigned short c = 0; c < m_columns; ++c)
            if (!cellText(int(r), c + 1).isEmpty())
                return int(r);
    return 0;
}

QString XlsReader::cellText(int row, int column)
{
    // Rows and columns outside the stored size give empty text without asking freexl.
    if (row < 1 || column < 1 || unsigned(row) > m_rows || column > m_columns)
        return {};
    FreeXL_CellValue value{};
    // A failing read is an error, not an empty cell.
    if (freexl_get_cell_value(m_handle, unsigned(row - 1), static_cast<unsigned short>(column - 1), &value) != FREEXL_OK)
        throw DbError(QStringLiteral("无法读取 Excel 工作簿 %1 的单元格(%2, %3)").arg(QDir::toNativeSeparators(m_path)).arg(row).arg(column));
    switch (value.type) {
    case FREEXL_CELL_INT:
        return QString::number(value.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return CellText::fromNumber(value.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_TIME:
        // Text, date and time cells come back as the text freexl already produced; a missing
        // string gives empty text.
        return value.value.text_value ? QString::fromUtf8(value.value.text_value) : QString();
    case FREEXL_CELL_DATETIME: {
        // "YYYY-MM-DD HH:MM:SS": midnight shows as the date alone.
        QString text = value.value.text_value ? QString::fromUtf8(value.value.text_value) : QString();
        if (text.endsWith(QLatin1String(" 00:00:00")))
            text.chop(9);
        return text;
    }
    default:
        return {};
    }
}
