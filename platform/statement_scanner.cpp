/*
 * Splits SQL text into code, quoted and comment pieces under a Rules set, one piece per call to
 * next, which advances m_pos. next picks the kind from the character at m_pos, and quotedEnd and
 * dollarTagLength find where a quoted run ends. startsSpecial repeats the same opening tests so
 * that a code piece stops just before the next piece of another kind. split and unquote are static
 * helpers over these pieces.
 */
#include "platform/statement_scanner.h"

#include <QRegularExpression>

StatementScanner::StatementScanner(QStringView text, Rules rules) : m_text(text), m_rules(std::move(rules)) {}

qsizetype StatementScanner::dollarTagLength(qsizetype at) const
{
    // $$ or $name$ with name a plain identifier.
    if (!m_rules.dollarQuotes || at >= m_text.size() || m_text[at] != QLatin1Char('$'))
        return 0;
    auto word = [](QChar c, bool first) {
        return c.unicode() < 128 && (c.isLetter() || c == QLatin1Char('_') || (!first && c.isDigit()));
    };
    // Example: at "$fn$ x $fn$" the name runs to index 3, giving a tag of length 4; "$$" gives 2,
    // and "$1" gives 0.
    qsizetype i = at + 1;
    if (i < m_text.size() && word(m_text[i], true)) {
        while (i < m_text.size() && word(m_text[i], false))
            ++i;
    }
    return i < m_text.size() && m_text[i] == QLatin1Char('$') ? i + 1 - at : 0;
}

bool StatementScanner::startsSpecial(qsizetype at) const
{
    const QChar c = m_text[at];
    if (m_rules.quotes.contains(c))
        return true;
    if (m_rules.comments && at + 1 < m_text.size()
        && ((c == QLatin1Char('-') && m_text[at + 1] == QLatin1Char('-')) || (c == QLatin1Char('/') && m_text[at + 1] == QLatin1Char('*'))))
        return true;
    return dollarTagLength(at) > 0;
}

// A doubled quote stays inside the run: for 'it''s' from 0, the pair at 3 and 4 is skipped and the
// quote at 6 gives end 7. An unclosed run reaches the end of the text with closed false.
qsizetype StatementScanner::quotedEnd(qsizetype from, bool* closed) const
{
    const QChar q = m_text[from];
    qsizetype i = from + 1;
    while (i < m_text.size()) {
        if (m_text[i] == q) {
            if (i + 1 < m_text.size() && m_text[i + 1] == q) {
                i += 2;
                continue;
            }
            *closed = true;
            return i + 1;
        }
        ++i;
    }
    *closed = false;
    return i;
}

bool StatementScanner::next(Piece& piece)
{
    const qsizetype n = m_text.size();
    if (m_pos >= n)
        return false;
    piece = Piece{};
    piece.start = m_pos;
    const QChar c = m_text[m_pos];
    if (m_rules.quotes.contains(c)) {
        piece.kind = Kind::Quoted;
        m_pos = quotedEnd(m_pos, &piece.closed);
    } else if (m_rules.comments && c == QLatin1Char('-') && m_pos + 1 < n && m_text[m_pos + 1] == QLatin1Char('-')) {
        piece.kind = Kind::Comment;
        // The newline is left out, so it starts the following code piece and a line comment never
        // swallows the next line.
        const qsizetype end = m_text.indexOf(QLatin1Char('\n'), m_pos);
        m_pos = end < 0 ? n : end;
    } else if (m_rules.comments && c == QLatin1Char('/') && m_pos + 1 < n && m_text[m_pos + 1] == QLatin1Char('*')) {
        piece.kind = Kind::Comment;
        const qsizetype end = m_text.indexOf(QLatin1String("*/"), m_pos + 2);
        piece.closed = end >= 0;
        m_pos = end < 0 ? n : end + 2;
    } else if (const qsizetype tag = dollarTagLength(m_pos); tag > 0) {
        piece.kind = Kind::Quoted;
        const QStringView t = m_text.mid(m_pos, tag);
        // The run ends after the next copy of the same tag text, so both tags belong to the piece;
        // without a second tag it runs to the end of the text.
        const qsizetype end = m_text.indexOf(t, m_pos + tag);
        piece.closed = end >= 0;
        m_pos = end < 0 ? n : end + tag;
    } else {
        piece.kind = Kind::Code;
        ++m_pos;
        while (m_pos < n && !startsSpecial(m_pos))
            ++m_pos;
    }
    piece.length = m_pos - piece.start;
    return true;
}

QStringList StatementScanner::split(const QString& script, const Rules& rules, bool triggerBodies)
{
    static const QRegularExpression trigger(QStringLiteral(R"(^\s*create\s+(temp\s+|temporary\s+)?trigger\b)"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression endRe(QStringLiteral(R"(\bend\s*$)"), QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    QString cur;
    auto flush = [&] {
        const QString s = cur.trimmed();
        // Trimming drops blank statements, so ";;" yields none.
        if (!s.isEmpty())
            out << s;
        cur.clear();
    };
    StatementScanner scanner(script, rules);
    Piece piece;
    while (scanner.next(piece)) {
        const QStringView t = scanner.text(piece);
        if (piece.kind != Kind::Code) {
            cur += t;
            continue;
        }
        for (const QChar c : t) {
            if (c != QLatin1Char(';')) {
                cur += c;
                continue;
            }
            // Example: in "create trigger t after insert on a begin update b set x = 1; end;" the
            // first semicolon is kept because the text so far has no trailing END, and the second
            // semicolon ends the statement.
            if (triggerBodies && trigger.match(cur).hasMatch() && !endRe.match(cur).hasMatch())
                cur += c;
            else
                flush();
        }
    }
    flush();
    return out;
}

QString StatementScanner::unquote(QStringView quoted)
{
    if (quoted.isEmpty())
        return {};
    const QChar q = quoted.front();
    QStringView inner = quoted.mid(1);
    // An unclosed run has no closing quote to drop: "'abc" gives abc, while "'it''s'" gives it's.
    if (inner.size() > 0 && inner.back() == q)
        inner.chop(1);
    QString out;
    out.reserve(inner.size());
    for (qsizetype i = 0; i < inner.size(); ++i) {
        out += inner[i];
        if (inner[i] == q && i + 1 < inner.size() && inner[i + 1] == q)
            ++i;
    }
    return out;
}
