/*
 * Turns stored cell values into the text a reader returns: numbers in general-format form, date
 * serials as date and time text, and format codes or built-in format ids judged as date or time
 * formats. fromNumberText passes the double it parses on to fromNumber, and the two format checks
 * set the time-only flag that fromSerial takes.
 */
#include "office/cell_text.h"

#include "platform/date_text.h"

#include <QDateTime>
#include <charconv>
#include <cmath>

namespace CellText {

QString fromNumber(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    // Whole values below 1e15 in size print through qint64, so 13800138000.0 gives "13800138000"
    // with no point or exponent.
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    // Other values get at most 15 significant digits; 'g' drops trailing zeros and uses exponent
    // form for very large or small values, whose 'e' is then upper-cased.
    QString text = QString::number(value, 'g', 15);
    text.replace(QLatin1Char('e'), QLatin1Char('E'));
    return text;
}

QString fromNumberText(std::string_view text)
{
    // A plain integer of up to 15 characters, with an optional leading minus that is not the whole
    // text, is returned exactly as written.
    bool digitsOnly = !text.empty() && text.size() <= 15;
    for (size_t i = 0; digitsOnly && i < text.size(); ++i)
        digitsOnly = (text[i] >= '0' && text[i] <= '9') || (i == 0 && text[i] == '-' && text.size() > 1);
    // A leading zero, as in "007", sends the text through the double path, so it comes out as "7".
    if (digitsOnly && !(text.size() > 1 && text[0] == '0'))
        return QString::fromLatin1(text.data(), qsizetype(text.size()));
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Text that is not one complete number, such as "12abc", comes back unchanged.
    if (ec != std::errc() || end != text.data() + text.size())
        return QString::fromUtf8(text.data(), qsizetype(text.size()));
    return fromNumber(value);
}

QString fromSerial(double serial, bool date1904, bool timeOnly)
{
    double days = std::floor(serial);
    // Round to the second, carrying into the day.
    qint64 seconds = qint64(std::llround((serial - days) * 86400.0));
    // A fraction such as 0.999999 rounds to 86400 seconds, which carries into the next day as
    // 00:00:00.
    if (seconds >= 86400) {
        days += 1;
        seconds -= 86400;
    }
    const QTime time = QTime(0, 0).addSecs(int(seconds));
    if (timeOnly)
        return time.toString(QStringLiteral("hh:mm:ss"));
    // Serials below 60 count from a base one day later than the rest, so 59 and 60 fall on the
    // same day and 61 is the day after; in the 1904 system every serial counts from one base.
    QDate base;
    if (date1904)
        base = QDate(1904, 1, 1);
    else if (days < 60)
        base = QDate(1899, 12, 31);   // the 1900 system counts a 29 February 1900 that never was
    else
        base = QDate(1899, 12, 30);
    return DateText::fromDateTime(QDateTime(base.addDays(qint64(days)), time));
}

bool isBuiltInDateFormat(int id, bool* timeOnly)
{
    // Only these two ranges are time-only; 22 counts as a date but not as time-only.
    const bool time = (id >= 18 && id <= 21) || (id >= 45 && id <= 47);
    if (timeOnly)
        *timeOnly = time;
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

bool isDateFormat(const QString& code, bool* timeOnly)
{
    bool date = false, time = false;
    bool quoted = false;
    // One pass notes y, d and m as date letters and h and s as time letters, stepping over quoted
    // text, escaped characters and bracketed parts.
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (quoted) {
            // Inside quotes only the closing quote matters, so literal text such as "day" adds no
            // date letters.
            quoted = c != QLatin1Char('"');
            continue;
        }
        switch (c.unicode()) {
        case '"':
            quoted = true;
            break;
        case '\\':
        case '_':
        case '*':
            ++i;   // the next character is shown as it stands
            break;
        case '[': {
            // [Red], [$-804] and the like say nothing of dates; [h], [mm], [ss] are elapsed times.
            const qsizetype close = code.indexOf(QLatin1Char(']'), i);
            if (close < 0)
                return false;
            const QString inner = code.mid(i + 1, close - i - 1).toLower();
            if (!inner.isEmpty() && (inner.count(QLatin1Char('h')) == inner.size() || inner.count(QLatin1Char('m')) == inner.size()
                                     || inner.count(QLatin1Char('s')) == inner.size()))
                time = true;
            i = close;
            break;
        }
        case ';':
            i = code.size();   // the first section decides
            break;
        case 'y': case 'Y': case 'd': case 'D':
            date = true;
            break;
        case 'm': case 'M':
            date = true;   // month or minute: either way a date-time format
            break;
        case 'h': case 'H': case 's': case 'S':
            time = true;
            break;
        case 'G': case 'g':
            if (code.mid(i, 7).compare(QLatin1String("general"), Qt::CaseInsensitive) == 0)
                i += 6;
            break;
        default:
            break;
        }
    }
    // "mm:ss" and "h:mm" are times: an m beside h or s is minutes.
    const bool onlyTime = time && !code.contains(QLatin1Char('y'), Qt::CaseInsensitive) && !code.contains(QLatin1Char('d'), Qt::CaseInsensitive);
    // "mm:ss" sets date from its m and time from its s, and with no y or d it is time-only; "0.00"
    // sets neither and gives false.
    if (timeOnly)
        *timeOnly = onlyTime;
    return date || time;
}

} // namespace CellText
