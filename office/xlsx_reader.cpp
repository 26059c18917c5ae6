/*
 * Reads the first sheet of an .xlsx package by following relationship files from the package root
 * to the workbook part and from there to the first sheet, the shared strings and the styles. The
 * constructor loads the shared strings into one pool and the styles into a per-style date flag,
 * then places a streaming XmlScanner just inside the sheet's data. readRow fills m_cells one row
 * at a time through valueText, and cellText and rowsInUse drive it forward, calling restartSheet
 * to reopen the sheet when they must go back.
 */
#include "office/xlsx_reader.h"

#include "office/cell_text.h"
#include "platform/date_text.h"
#include "platform/db_error.h"

#include <QDir>
#include <algorithm>
#include <charconv>
#include <cstring>

namespace {

using Kind = XmlScanner::Kind;

// Returns fallback unless the whole text is one int; "12x" and "" both give fallback.
int toInt(std::string_view text, int fallback = -1)
{
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() ? value : fallback;
}

QString attr(std::string_view attrs, std::string_view name)
{
    std::string_view raw;
    if (!XmlScanner::attribute(attrs, name, raw))
        return {};
    std::string out;
    XmlScanner::appendDecoded(out, raw);
    return QString::fromUtf8(out.data(), qsizetype(out.size()));
}

// "AB12" -> column 28 and row 12; either is 0 when the reference lacks it.
void splitReference(std::string_view ref, int& column, int& row)
{
    column = 0;
    size_t i = 0;
    for (; i < ref.size() && ((ref[i] >= 'A' && ref[i] <= 'Z') || (ref[i] >= 'a' && ref[i] <= 'z')); ++i)
        column = column * 26 + ((ref[i] | 0x20) - 'a' + 1);
    // A single '$' between column and row, as in "C$20", is skipped; a missing row gives 0 through
    // toInt's fallback.
    if (ref.size() > i && ref[i] == '$')
        ++i;
    row = toInt(ref.substr(i), 0);
}

XmlScanner::Source streamOf(ZipArchive& zip)
{
    // The source holds the archive by reference and reads whatever stream is open on it, so a
    // scanner built on it is used only while its part's stream is open.
    return [&zip](char* buffer, int size) { return zip.readStream(buffer, size); };
}

} // namespace

// readWorkbook must run first: it sets m_sheetPart and the string and style tables that
// restartSheet and valueText rely on.
XlsxReader::XlsxReader(const QString& path) : m_path(path), m_zip(path)
{
    readWorkbook();
    restartSheet();
}

XlsxReader::~XlsxReader() = default;

void XlsxReader::notWorkbook() const
{
    throw DbError(QStringLiteral("文件 %1 不是 Excel 工作簿（xlsx），无法读取").arg(QDir::toNativeSeparators(m_path)));
}

QString XlsxReader::resolve(const QString& base, const QString& target) const
{
    // A leading '/' means a path from the package root; others are relative to base, so base "xl"
    // and target "../docProps/app.xml" give "docProps/app.xml".
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    return QDir::cleanPath(base.isEmpty() ? target : base + QLatin1Char('/') + target);
}

std::vector<XlsxReader::Part> XlsxReader::relationships(const QString& partPath)
{
    const qsizetype slash = partPath.lastIndexOf(QLatin1Char('/'));
    const QString dir = slash < 0 ? QString() : partPath.left(slash);
    const QString file = partPath.mid(slash + 1);
    // "xl/workbook.xml" has its relationships in "xl/_rels/workbook.xml.rels"; the package root's
    // empty path gives "_rels/.rels".
    const QString relsPath = (dir.isEmpty() ? QString() : dir + QLatin1Char('/')) + QStringLiteral("_rels/") + file + QStringLiteral(".rels");
    std::vector<Part> parts;
    if (!m_zip.contains(relsPath))
        return parts;
    const QByteArray xml = m_zip.readAll(relsPath);
    qsizetype offset = 0;
    // The file is already in memory, so the source hands out its next slice and returns 0 once it
    // is used up.
    XmlScanner scanner([&](char* buffer, int size) {
        const int n = int(std::min<qsizetype>(size, xml.size() - offset));
        std::memcpy(buffer, xml.constData() + offset, size_t(n));
        offset += n;
        return n;
    });
    XmlScanner::Token t;
    while (scanner.next(t)) {
        if (t.kind == Kind::Start && t.name == "Relationship") {
            if (attr(t.attrs, "TargetMode").compare(QLatin1String("External"), Qt::CaseInsensitive) == 0)
                continue;
            // Type and Id travel in one string joined by '|', which readWorkbook splits again with
            // section().
            parts.push_back({resolve(dir, attr(t.attrs, "Target")), attr(t.attrs, "Type") + QLatin1Char('|') + attr(t.attrs, "Id")});
        }
    }
    return parts;
}

void XlsxReader::readWorkbook()
{
    QString workbookPart;
    // The last relationship whose type ends in "/officeDocument" wins; without one,
    // "xl/workbook.xml" is tried.
    for (const Part& p : relationships(QString()))
        if (p.type.section(QLatin1Char('|'), 0, 0).endsWith(QLatin1String("/officeDocument")))
            workbookPart = p.path;
    if (workbookPart.isEmpty() && m_zip.contains(QStringLiteral("xl/workbook.xml")))
        workbookPart = QStringLiteral("xl/workbook.xml");
    if (workbookPart.isEmpty() || !m_zip.contains(workbookPart))
        notWorkbook();

    const std::vector<Part> parts = relationships(workbookPart);
    QString firstSheetId;
    {
        m_zip.openStream(workbookPart);
        XmlScanner scanner(streamOf(m_zip));
        XmlScanner::Token t;
        while (scanner.next(t)) {
            if (t.kind != Kind::Start)
                continue;
            if (t.name == "workbookPr") {
                const QString v = attr(t.attrs, "date1904");
                m_date1904 = v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
            } else if (t.name == "sheet" && firstSheetId.isEmpty()) {
                firstSheetId = attr(t.attrs, "id");
            }
        }
        m_zip.closeStream();
    }
    QString sharedStrings, styles;
    for (const Part& p : parts) {
        const QString type = p.type.section(QLatin1Char('|'), 0, 0);
        const QString id = p.type.section(QLatin1Char('|'), 1);
        // The sheet's relationship is checked first, so it is never also taken as the shared
        // strings or styles part.
        if (!firstSheetId.isEmpty() && id == firstSheetId)
            m_sheetPart = p.path;
        else if (type.endsWith(QLatin1String("/sharedStrings")))
            sharedStrings = p.path;
        else if (type.endsWith(QLatin1String("/styles")))
            styles = p.path;
    }
    if (m_sheetPart.isEmpty() || !m_zip.contains(m_sheetPart))
        notWorkbook();
    // Both parts are optional: without them string indexes give empty text and no cell is treated
    // as a date.
    if (!sharedStrings.isEmpty() && m_zip.contains(sharedStrings))
        readSharedStrings(sharedStrings);
    if (!styles.isEmpty() && m_zip.contains(styles))
        readStyles(styles);
}

// Joins every item into m_stringPool and records where each ends, so with ends [2, 5] over "abcde"
// item 1 is "cde"; an item without text still records an end, keeping indexes aligned.
void XlsxReader::readSharedStrings(const QString& part)
{
    m_zip.openStream(part);
    XmlScanner scanner(streamOf(m_zip));
    XmlScanner::Token t;
    std::string text;
    bool inItem = false, inText = false;
    int phonetic = 0;
    while (scanner.next(t)) {
        if (t.kind == Kind::Start) {
            if (t.name == "si") {
                inItem = true;
                text.clear();
            } else if (t.name == "rPh") {
                phonetic += t.empty ? 0 : 1;
            } else if (t.name == "t") {
                // Text comes only from a non-empty t inside an item and outside phonetic runs,
                // whose nesting is counted; the runs of one item are joined in order.
                inText = !t.empty && inItem && phonetic == 0;
            }
        } else if (t.kind == Kind::End) {
            if (t.name == "si") {
                inItem = false;
                m_stringPool += XmlScanner::toText(text);
                m_stringEnds.push_back(m_stringPool.size());
            } else if (t.name == "rPh") {
                phonetic = std::max(0, phonetic - 1);
            } else if (t.name == "t") {
                inText = false;
            }
        } else if (inText) {
            if (t.cdata)
                text.append(t.text);
            else
                XmlScanner::appendDecoded(text, t.text);
        }
    }
    m_zip.closeStream();
}

// Builds m_dateStyles, indexed like a cell's s attribute: 0 for no date, 1 for a date, 2 for a
// time without a date.
void XlsxReader::readStyles(const QString& part)
{
    const QByteArray xml = m_zip.readAll(part);
    qsizetype offset = 0;
    XmlScanner scanner([&](char* buffer, int size) {
        const int n = int(std::min<qsizetype>(size, xml.size() - offset));
        std::memcpy(buffer, xml.constData() + offset, size_t(n));
        offset += n;
        return n;
    });
    std::vector<std::pair<int, QString>> custom;
    std::vector<int> xfFormats;
    bool inCellXfs = false;
    XmlScanner::Token t;
    while (scanner.next(t)) {
        if (t.kind == Kind::Start) {
            // Custom formats are collected by id; only xf entries inside a non-empty cellXfs count
            // as cell styles, in their order.
            if (t.name == "numFmt")
                custom.emplace_back(attr(t.attrs, "numFmtId").toInt(), attr(t.attrs, "formatCode"));
            else if (t.name == "cellXfs")
                inCellXfs = !t.empty;
            else if (t.name == "xf" && inCellXfs)
                xfFormats.push_back(attr(t.attrs, "numFmtId").toInt());
        } else if (t.kind == Kind::End && t.name == "cellXfs") {
            inCellXfs = false;
        }
    }
    m_dateStyles.assign(xfFormats.size(), 0);
    for (size_t i = 0; i < xfFormats.size(); ++i) {
        const int id = xfFormats[i];
        bool timeOnly = false;
        bool date = false;
        // A custom format with the same id overrides the built-in meaning of that id.
        const auto own = std::find_if(custom.begin(), custom.end(), [id](const auto& f) { return f.first == id; });
        if (own != custom.end())
            date = CellText::isDateFormat(own->second, &timeOnly);
        else
            date = CellText::isBuiltInDateFormat(id, &timeOnly);
        m_dateStyles[i] = date ? (timeOnly ? 2 : 1) : 0;
    }
}

void XlsxReader::restartSheet()
{
    m_scanner.reset();
    m_zip.openStream(m_sheetPart);
    m_scanner = std::make_unique<XmlScanner>(streamOf(m_zip));
    m_rowNumber = 0;
    m_previousRow = 0;
    m_cells.clear();
    m_sheetEnded = false;
    // Up to the rows: the dimension, when the writer gave one.
    XmlScanner::Token t;
    bool sawWorksheet = false;
    while (m_scanner->next(t)) {
        if (t.kind != Kind::Start)
            continue;
        if (t.name == "worksheet")
            sawWorksheet = true;
        // Only the first pass takes the dimension, so restarts keep it; "A1:C20" gives 20, and a
        // lone "A1" leaves it unset.
        if (t.name == "dimension" && m_dimensionLastRow < 0) {
            const QString ref = attr(t.attrs, "ref");
            const qsizetype colon = ref.indexOf(QLatin1Char(':'));
            if (colon > 0) {
                const QByteArray last = ref.mid(colon + 1).toLatin1();
                int column = 0, row = 0;
                splitReference(std::string_view(last.constData(), size_t(last.size())), column, row);
                if (row > 0)
                    m_dimensionLastRow = row;
            }
        }
        // Stops just inside sheetData so readRow sees the first row next; a self-closing sheetData
        // means an empty sheet.
        if (t.name == "sheetData") {
            m_sheetEnded = t.empty;
            if (!sawWorksheet)
                notWorkbook();
            return;
        }
    }
    if (!sawWorksheet)
        notWorkbook();
    m_sheetEnded = true;
}

bool XlsxReader::readRow()
{
    if (m_sheetEnded)
        return false;
    XmlScanner::Token t;
    for (;;) {
        // The end of the stream or of sheetData ends the sheet until the next restartSheet.
        if (!m_scanner->next(t)) {
            m_sheetEnded = true;
            return false;
        }
        if (t.kind == Kind::Start && t.name == "row")
            break;
        if (t.kind == Kind::End && t.name == "sheetData") {
            m_sheetEnded = true;
            return false;
        }
    }
    std::string_view raw;
    // m_previousRow keeps the number of the row before this one, which cellText uses to tell
    // whether a request goes back.
    m_previousRow = m_rowNumber;
    // A missing or unreadable r makes the row follow the previous one.
    m_rowNumber = XmlScanner::attribute(t.attrs, "r", raw) ? toInt(raw, m_rowNumber + 1) : m_rowNumber + 1;
    // Cells are emptied but the vector keeps its size, so columns absent from this row read as
    // empty.
    for (QString& cell : m_cells)
        cell.clear();
    if (t.empty)
        return true;
    int column = 0;
    while (m_scanner->next(t)) {
        if (t.kind == Kind::End && t.name == "row")
            return true;
        if (t.kind != Kind::Start || t.name != "c")
            continue;
        int ownRow = 0;
        if (XmlScanner::attribute(t.attrs, "r", raw)) {
            int c = 0;
            splitReference(raw, c, ownRow);
            // A cell whose reference lacks a column, or that has no reference, takes the column
            // after the previous cell.
            column = c > 0 ? c : column + 1;
        } else {
            ++column;
        }
        std::string_view typeRaw;
        const std::string type = XmlScanner::attribute(t.attrs, "t", typeRaw) ? std::string(typeRaw) : std::string();
        // A self-closing cell has no value but has still advanced the column count.
        const int style = XmlScanner::attribute(t.attrs, "s", raw) ? toInt(raw, 0) : 0;
        if (t.empty)
            continue;
        m_value.clear();
        bool inValue = false, inText = false, inInline = false;
        int phonetic = 0;
        // Collects the text of v, or of an inline string's t elements outside phonetic runs, until
        // the cell closes.
        while (m_scanner->next(t)) {
            if (t.kind == Kind::Start) {
                if (t.empty)
                    continue;
                if (t.name == "v")
                    inValue = true;
                else if (t.name == "is")
                    inInline = true;
                else if (t.name == "rPh")
                    ++phonetic;
                else if (t.name == "t")
                    inText = inInline && phonetic == 0;
            } else if (t.kind == Kind::End) {
                if (t.name == "c")
                    break;
                if (t.name == "v")
                    inValue = false;
                else if (t.name == "t")
                    inText = false;
                else if (t.name == "rPh")
                    phonetic = std::max(0, phonetic - 1);
                else if (t.name == "is")
                    inInline = false;
            } else if (inValue || inText) {
                if (t.cdata)
                    m_value.append(t.text);
                else
                    XmlScanner::appendDecoded(m_value, t.text);
            }
        }
        // Columns outside 1..16384 are dropped; m_cells only grows, to the widest column seen.
        if (column < 1 || column > 16384)
            continue;
        if (size_t(column) > m_cells.size())
            m_cells.resize(size_t(column));
        m_cells[size_t(column - 1)] = valueText(type, style, m_value);
    }
    // The stream ran out inside a row: what was read still counts, and the sheet is over.
    m_sheetEnded = true;
    return true;
}

QString XlsxReader::valueText(std::string_view type, int style, const std::string& value) const
{
    if (value.empty())
        return {};
    if (type == "s") {
        const int index = toInt(value);
        if (index < 0 || size_t(index) >= m_stringEnds.size())
            return {};
        // Shared string i spans from the end of item i-1 to its own end; an index outside the
        // table gives empty text.
        const qsizetype begin = index == 0 ? 0 : m_stringEnds[size_t(index - 1)];
        return m_stringPool.mid(begin, m_stringEnds[size_t(index)] - begin);
    }
    if (type == "inlineStr" || type == "str" || type == "e")
        return XmlScanner::toText(value);
    if (type == "b")
        return value == "1" || value == "true" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    if (type == "d") {
        const QDateTime moment = DateText::parse(QString::fromLatin1(value.data(), qsizetype(value.size())));
        return moment.isValid() ? DateText::fromDateTime(moment) : QString::fromUtf8(value.data(), qsizetype(value.size()));
    }
    const unsigned char dateStyle = style >= 0 && size_t(style) < m_dateStyles.size() ? m_dateStyles[size_t(style)] : 0;
    if (dateStyle) {
        double serial = 0;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), serial);
        // Only a whole, non-negative number is taken as a serial: flag 1 with "45000.5" gives that
        // day with 12:00:00, flag 2 gives "12:00:00" alone.
        if (ec == std::errc() && end == value.data() + value.size() && serial >= 0)
            return CellText::fromSerial(serial, m_date1904, dateStyle == 2);
    }
    return CellText::fromNumberText(value);
}

int XlsxReader::rowsInUse()
{
    if (m_rowsInUse >= 0)
        return m_rowsInUse;
    // A dimension above 1 is taken as the last row without reading the sheet.
    if (m_dimensionLastRow > 1) {
        m_rowsInUse = m_dimensionLastRow;
        return m_rowsInUse;
    }
    // No dimension, or only "A1" (which some streaming writers leave): count the rows that hold
    // a value, then start the sheet again for the cells.
    restartSheet();
    // The counting pass walks every row, and the second restart leaves the sheet at its start for
    // cellText.
    int last = 0;
    while (readRow()) {
        for (const QString& cell : m_cells)
            if (!cell.isEmpty()) {
                last = m_rowNumber;
                break;
            }
    }
    restartSheet();
    m_rowsInUse = last;
    return m_rowsInUse;
}

QString XlsxReader::cellText(int row, int column)
{
    if (row < 1 || column < 1)
        return {};
    // Asking for the row before the current one, or any earlier row, rereads the sheet from the
    // start.
    if (row <= m_previousRow)
        restartSheet();
    while (m_rowNumber < row) {
        if (!readRow())
            return {};
    }
    // A row the file skips reads as empty: with rows 3 and 7 present and row 7 current, row 5
    // neither restarts nor reads and gives empty text.
    if (m_rowNumber != row || size_t(column) > m_cells.size())
        return {};
    return m_cells[size_t(column - 1)];
}
