/*
 * Reads the whole file, decodes it and splits it into rows of fields once, in the constructor;
 * rowsInUse and cellText then only look into the stored rows.
 */
#include "office/csv_reader.h"

#include "platform/db_error.h"
#include "platform/text_codec.h"

#include <QDir>
#include <QFile>

CsvReader::CsvReader(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("无法打开文件 %1：%2").arg(QDir::toNativeSeparators(path), file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw DbError(QStringLiteral("无法读取文件 %1：%2").arg(QDir::toNativeSeparators(path), file.errorString()));
    QString text;
    try {
        text = TextCodec::decodeGuess(bytes);
    } catch (const DbError&) {
        throw DbError(QStringLiteral("文件 %1 既不是 UTF-8 也不是 GBK 文本，无法作为 csv 读取").arg(QDir::toNativeSeparators(path)));
    }
    m_rows = parse(text);
}

std::vector<QStringList> CsvReader::parse(const QString& text)
{
    const qsizetype firstBreak = text.indexOf(QLatin1Char('\n'));
    const QStringView firstLine = QStringView(text).left(firstBreak < 0 ? text.size() : firstBreak);
    // The first line alone picks the separator: tabs and no commas mean tab-separated, anything
    // else, an empty first line included, means commas.
    const QChar separator = firstLine.contains(QLatin1Char('\t')) && !firstLine.contains(QLatin1Char(',')) ? QLatin1Char('\t') : QLatin1Char(',');

    std::vector<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    bool rowStarted = false;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // Inside quotes a doubled quote stands for one quote, and separators and line
                // breaks stay part of the field.
                if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        // A quote opens a quoted field only at the start of a field; anywhere else it is kept as
        // an ordinary character.
        if (c == QLatin1Char('"') && field.isEmpty()) {
            quoted = true;
            rowStarted = true;
        } else if (c == separator) {
            row << field;
            field.clear();
            rowStarted = true;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // CRLF counts as one break and a lone CR as a break too, so a,"b,c" then CRLF then d
            // gives the rows ["a", "b,c"] and ["d"].
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            row << field;
            field.clear();
            rows.push_back(row);
            row.clear();
            rowStarted = false;
        } else {
            field += c;
            rowStarted = true;
        }
    }
    // A last line without a break is still kept, but text that ends in a break adds no empty row
    // after it.
    if (rowStarted || !field.isEmpty()) {
        row << field;
        rows.push_back(row);
    }
    return rows;
}

int CsvReader::rowsInUse()
{
    // Counts up to the last row with any non-empty field, so blank trailing lines do not count.
    for (size_t r = m_rows.size(); r > 0; --r)
        for (const QString& cell : m_rows[r - 1])
            if (!cell.isEmpty())
                return int(r);
    return 0;
}

QString CsvReader::cellText(int row, int column)
{
    if (row < 1 || column < 1 || size_t(row) > m_rows.size())
        return {};
    const QStringList& cells = m_rows[size_t(row - 1)];
    // Rows shorter than the column asked for read as if padded with empty cells.
    return column <= cells.size() ? cells.at(column - 1) : QString();
}
