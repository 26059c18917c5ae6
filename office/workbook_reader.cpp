/*
 * Picks the reader for a path by sniffing its first 4096 bytes, throwing DbError when the file is
 * missing, cannot be opened or is of no known kind.
 */
#include "office/workbook_reader.h"

#include "office/csv_reader.h"
#include "office/xls_reader.h"
#include "office/xlsx_reader.h"
#include "platform/db_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

std::unique_ptr<WorkbookReader> WorkbookReader::open(const QString& path)
{
    const QString shown = QDir::toNativeSeparators(path);
    QFile file(path);
    if (!QFileInfo(path).isFile())
        throw DbError(QStringLiteral("文件 %1 不存在").arg(shown));
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("无法打开文件 %1：%2").arg(shown, file.errorString()));
    const QByteArray head = file.read(4096);
    file.close();

    // The content decides; the name only tells what the user meant the file to be.
    const QString suffix = QFileInfo(path).suffix().toLower();
    // The first signature selects the .xlsx reader and the second the .xls reader, whatever the
    // suffix.
    if (head.startsWith("PK\x03\x04"))
        return std::make_unique<XlsxReader>(path);
    if (head.startsWith(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)))
        return std::make_unique<XlsReader>(path);
    // Text is assumed when the head holds no NUL byte; a file with a workbook suffix but neither
    // signature is rejected rather than read as csv.
    const bool textual = !head.contains('\0');
    const bool workbookName = suffix == QLatin1String("xlsx") || suffix == QLatin1String("xlsm") || suffix == QLatin1String("xls");
    if (textual && !workbookName)
        return std::make_unique<CsvReader>(path);
    throw DbError(QStringLiteral("文件 %1 不是 Excel 工作簿（xlsx、xls）或 csv 文件，或已损坏").arg(shown));
}
