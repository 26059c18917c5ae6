/*
 * A forward-only XML tokenizer over a byte buffer that is refilled from the Source callback. m_pos
 * marks the first unread byte and m_len the end of the valid data. fill moves the unread tail to
 * the front before it appends, so every position is kept relative to m_pos across a fill, and the
 * views that next hands out point into the buffer. next dispatches on the bytes at m_pos to yield
 * text, start tags or end tags, and skips comments and declarations. The static helpers attribute,
 * appendDecoded and toText then work on those raw views.
 */
#include "office/xml_scanner.h"

#include <algorithm>
#include <cstring>

namespace {

// The starting buffer size. fill doubles the buffer when less than half a chunk is free, so a
// token longer than the buffer makes it grow. For example, with 256 KiB allocated and 200 KiB
// unread after compaction, only 56 KiB is free, which is under 128 KiB, so the buffer becomes 512
// KiB.
constexpr size_t Chunk = 256 * 1024;

// Only the four XML whitespace characters count as space.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Drops everything up to and including the first colon, so "x:row" gives "row"; a name without a
// colon comes back unchanged.
std::string_view localName(std::string_view name)
{
    const size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Returns -1 for any character that is not a hex digit.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Encodes cp as one to four UTF-8 bytes, chosen by its range. For example, U+00E9 falls in the
// two-byte case: 0xC0|(0xE9>>6) gives 0xC3, and 0x80|(0xE9&0x3F) gives 0xA9.
void appendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

} // namespace

// The buffer starts at one Chunk; m_pos and m_len start at zero, so the first next call fills it.
XmlScanner::XmlScanner(Source source) : m_source(std::move(source)), m_buf(Chunk) {}

// Once the source has ended, fill keeps returning false. Compaction shifts every byte left by
// m_pos, so a position or view taken before the call is stale afterwards; callers store an offset
// from m_pos and rebuild their position after fill returns.
bool XmlScanner::fill()
{
    if (m_eof)
        return false;
    if (m_pos > 0) {
        std::memmove(m_buf.data(), m_buf.data() + m_pos, m_len - m_pos);
        m_len -= m_pos;
        m_pos = 0;
    }
    if (m_buf.size() - m_len < Chunk / 2)
        m_buf.resize(m_buf.size() * 2);
    // A count of zero or less from the source marks the end for good.
    const int n = m_source(m_buf.data() + m_len, int(m_buf.size() - m_len));
    if (n <= 0) {
        m_eof = true;
        return false;
    }
    m_len += size_t(n);
    return true;
}

// Looks for c with memchr over the buffered bytes. When c is not there, it notes how far past
// m_pos it has already searched, so after a fill it looks only at the new bytes. For example, with
// m_pos=100, m_len=300 and from=150, the offset is 200; after compaction m_pos=0 and the search
// resumes at 200.
size_t XmlScanner::find(char c, size_t from)
{
    for (;;) {
        if (from < m_len) {
            if (const void* hit = std::memchr(m_buf.data() + from, c, m_len - from))
                return size_t(static_cast<const char*>(hit) - m_buf.data());
        }
        const size_t offset = std::max(from, m_len) - m_pos;
        if (!fill())
            return std::string_view::npos;
        from = m_pos + offset;
    }
}

// Resumes seq.size() bytes before the old end of the data, so a match split across two reads is
// still found. For example, with m_pos=0 and m_len=1000, a search for "-->" resumes at 997, so
// "--" at 998 followed by ">" in the new bytes matches. When the unread part is shorter than seq,
// the search restarts at m_pos.
size_t XmlScanner::findSeq(std::string_view seq, size_t from)
{
    for (;;) {
        const std::string_view view(m_buf.data(), m_len);
        const size_t hit = view.find(seq, from);
        if (hit != std::string_view::npos)
            return hit;
        const size_t offset = (m_len > m_pos + seq.size() ? m_len - seq.size() : m_pos) - m_pos;
        if (!fill())
            return std::string_view::npos;
        from = m_pos + offset;
    }
}

// The loop only repeats to skip comments and declarations; every other path returns one token. The
// text view is built from m_pos after find returns, because a fill inside find resets m_pos.
bool XmlScanner::next(Token& token)
{
    for (;;) {
        if (m_pos >= m_len && !fill())
            return false;
        if (m_buf[m_pos] != '<') {
            const size_t lt = find('<', m_pos);
            const size_t end = lt == std::string_view::npos ? m_len : lt;
            token.kind = Kind::Text;
            token.cdata = false;
            token.text = std::string_view(m_buf.data() + m_pos, end - m_pos);
            m_pos = end;
            return true;
        }
        // Make sure the first characters of the markup are at hand.
        while (m_len - m_pos < 9 && fill()) {
        }
        // Nine bytes is the length of "<![CDATA[", the longest prefix tested here. Near the end of
        // the source, head may be shorter.
        const std::string_view head(m_buf.data() + m_pos, m_len - m_pos);
        // A comment that is never closed consumes the rest of the source.
        if (head.starts_with("<!--")) {
            const size_t end = findSeq("-->", m_pos + 4);
            m_pos = end == std::string_view::npos ? m_len : end + 3;
            continue;
        }
        // The CDATA body comes as text with cdata set and no entity decoding. An unclosed section
        // runs to the end of the data.
        if (head.starts_with("<![CDATA[")) {
            const size_t start = m_pos + 9;
            const size_t end = findSeq("]]>", start);
            const size_t stop = end == std::string_view::npos ? m_len : end;
            token.kind = Kind::Text;
            token.cdata = true;
            token.text = std::string_view(m_buf.data() + start, stop - start);
            m_pos = end == std::string_view::npos ? m_len : end + 3;
            return true;
        }
        // The end of the tag, skipping '>' inside quoted attribute values.
        size_t i = m_pos + 1;
        char quote = 0;
        for (;;) {
            if (i >= m_len) {
                const size_t offset = i - m_pos;
                if (!fill())
                    return false;   // a tag cut off at the end of the source
                i = m_pos + offset;
                continue;
            }
            const char c = m_buf[i];
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                break;
            }
            ++i;
        }
        const size_t tagEnd = i;   // at '>'
        // The base pointer is taken only after the scan loop, since a fill inside the loop may
        // reallocate or shift the buffer.
        const char* base = m_buf.data();
        const char first = base[m_pos + 1];
        // Processing instructions, the XML declaration and other "<!" markup produce no token.
        if (first == '?' || first == '!') {
            m_pos = tagEnd + 1;
            continue;
        }
        // The end-tag name runs from after "</" up to whitespace or '>'.
        if (first == '/') {
            size_t n = m_pos + 2;
            size_t e = n;
            while (e < tagEnd && !isSpace(base[e]))
                ++e;
            token.kind = Kind::End;
            token.name = localName(std::string_view(base + n, e - n));
            m_pos = tagEnd + 1;
            return true;
        }
        // The name stops at whitespace or '/'. For `<c r="A1" t="s"/>` this gives name "c", empty
        // set to true, and attrs ` r="A1" t="s"` with the trailing '/' excluded.
        size_t e = m_pos + 1;
        while (e < tagEnd && !isSpace(base[e]) && base[e] != '/')
            ++e;
        token.kind = Kind::Start;
        token.name = localName(std::string_view(base + m_pos + 1, e - m_pos - 1));
        token.empty = base[tagEnd - 1] == '/';
        const size_t attrsEnd = token.empty ? tagEnd - 1 : tagEnd;
        token.attrs = attrsEnd > e ? std::string_view(base + e, attrsEnd - e) : std::string_view();
        m_pos = tagEnd + 1;
        return true;
    }
}

// Walks name="value" pairs and compares local names, so "r:id" matches "id". For attrs ` r="A1"
// s="3"` and name "s", the pair r is passed over and value becomes "3", still raw and undecoded. A
// pair without a quoted value ends the search with false.
bool XmlScanner::attribute(std::string_view attrs, std::string_view name, std::string_view& value)
{
    size_t i = 0;
    while (i < attrs.size()) {
        while (i < attrs.size() && isSpace(attrs[i]))
            ++i;
        const size_t nameStart = i;
        while (i < attrs.size() && attrs[i] != '=' && !isSpace(attrs[i]))
            ++i;
        const std::string_view attrName = localName(attrs.substr(nameStart, i - nameStart));
        while (i < attrs.size() && (isSpace(attrs[i]) || attrs[i] == '='))
            ++i;
        if (i >= attrs.size())
            return false;
        const char quote = attrs[i];
        if (quote != '"' && quote != '\'')
            return false;
        const size_t valueStart = ++i;
        while (i < attrs.size() && attrs[i] != quote)
            ++i;
        if (attrName == name) {
            value = attrs.substr(valueStart, i - valueStart);
            return true;
        }
        // Steps past the closing quote.
        ++i;
    }
    return false;
}

// Copies the runs between '&' characters unchanged. It replaces the five named entities, and
// decimal or hex character references encoded as UTF-8. An unknown named reference is copied
// whole. For example, "a&amp;b&#x41;" becomes "a&bA", and "&#233;" becomes the bytes C3 A9.
void XmlScanner::appendDecoded(std::string& out, std::string_view raw)
{
    size_t i = 0;
    while (i < raw.size()) {
        const size_t amp = raw.find('&', i);
        if (amp == std::string_view::npos) {
            out.append(raw.substr(i));
            return;
        }
        out.append(raw.substr(i, amp - i));
        const size_t semi = raw.find(';', amp);
        // A reference must close with ';' within ten characters; otherwise the '&' is kept as a
        // literal and scanning resumes just after it.
        if (semi == std::string_view::npos || semi - amp > 10) {
            out += '&';
            i = amp + 1;
            continue;
        }
        const std::string_view ref = raw.substr(amp + 1, semi - amp - 1);
        if (ref == "lt")
            out += '<';
        else if (ref == "gt")
            out += '>';
        else if (ref == "amp")
            out += '&';
        else if (ref == "quot")
            out += '"';
        else if (ref == "apos")
            out += '\'';
        else if (ref.size() > 1 && ref[0] == '#') {
            char32_t cp = 0;
            const bool hex = ref[1] == 'x' || ref[1] == 'X';
            for (size_t k = hex ? 2 : 1; k < ref.size(); ++k)
                cp = hex ? cp * 16 + char32_t(std::max(0, hexValue(ref[k]))) : cp * 10 + char32_t(ref[k] - '0');
            appendUtf8(out, cp);
        } else {
            out.append(raw.substr(amp, semi - amp + 1));
        }
        i = semi + 1;
    }
}

// Text without the bytes "_x" takes the fast path. Otherwise each _xHHHH_ whose four characters
// parse as hex becomes that UTF-16 unit, and anything else is copied as is. For example,
// "a_x000D_b" yields 'a', a carriage return, then 'b': i += 6 plus the loop's ++i steps over all
// seven characters.
QString XmlScanner::toText(const std::string& utf8)
{
    QString text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    if (utf8.find("_x") == std::string::npos)
        return text;
    // _xHHHH_ stands for a character that XML cannot carry (a carriage return, say).
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('_') && i + 6 < text.size() && text.at(i + 1) == QLatin1Char('x') && text.at(i + 6) == QLatin1Char('_')) {
            bool ok = false;
            const ushort code = text.mid(i + 2, 4).toUShort(&ok, 16);
            if (ok) {
                out += QChar(code);
                i += 6;
                continue;
            }
        }
        out += text.at(i);
    }
    return out;
}
