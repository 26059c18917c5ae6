/*
 * Reads one value from an INI-style file by section and key, re-reading and decoding the whole
 * file on every call. Section and key names compare case-insensitively. A missing file, a failed
 * decode or an absent key all give an empty string.
 */
#include "platform/ini_file.h"

#include "platform/text_codec.h"

#include <QFile>
#include <QFileInfo>

IniFile::IniFile(QString path) : m_path(std::move(path)) {}

bool IniFile::exists() const { return QFileInfo(m_path).isFile(); }

QString IniFile::value(const QString& section, const QString& key) const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text;
    try {
        // Any exception thrown while decoding is swallowed and treated as no value.
        text = TextCodec::decodeGuess(file.readAll());
    } catch (...) {
        return {};
    }
    bool inSection = false;
    const auto lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            const auto close = line.indexOf(QLatin1Char(']'));
            // Without a closing ']' the rest of the line is taken as the name, so "[Main" still
            // selects Main.
            const QString name = line.mid(1, close < 0 ? -1 : close - 1).trimmed();
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection)
            continue;
        const auto eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        // The first matching key wins, even when a section name repeats later in the file.
        if (line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) != 0)
            continue;
        // Only the text after the first '=' counts, so "a=b=c" read under key a yields "b=c".
        QString v = line.mid(eq + 1).trimmed();
        // The profile functions drop one pair of surrounding quotes.
        if (v.size() >= 2 && ((v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"')))
                              || (v.startsWith(QLatin1Char('\'')) && v.endsWith(QLatin1Char('\'')))))
            v = v.mid(1, v.size() - 2);
        return v;
    }
    return {};
}
