#pragma once

#include <QString>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A forward scanner over the XML of a sheet part, much faster than a general parser: it yields
// start tags (with their raw attributes), end tags and text, reading its source in chunks. Names lose
// their namespace prefix. Comments, processing instructions and declarations are skipped; CDATA
// comes as text. It checks no well-formedness beyond what it needs to find the tokens.
class XmlScanner {
public:
    // Fills up to size bytes; returns 0 at the end of the source.
    using Source = std::function<int(char* buffer, int size)>;

    enum class Kind { Start, End, Text };
    struct Token {
        Kind kind = Kind::Text;
        std::string_view name;    // Start, End
        std::string_view attrs;   // Start: what stands between the name and the end of the tag
        bool empty = false;       // Start: <name/>
        std::string_view text;    // Text: raw, entities not yet replaced
        bool cdata = false;
    };

    explicit XmlScanner(Source source);

    // The next token, valid until the following call; false at the end of the source.
    bool next(Token& token);

    // The raw value of an attribute (local name, prefix ignored), or false when absent.
    static bool attribute(std::string_view attrs, std::string_view name, std::string_view& value);
    // Appends text with the XML entities replaced.
    static void appendDecoded(std::string& out, std::string_view raw);
    // UTF-8 text to a QString, with Office's _xHHHH_ escapes replaced.
    static QString toText(const std::string& utf8);

private:
    bool fill();   // reads more after the unread part; false when nothing more came
    size_t find(char c, size_t from);   // position of c at or after from, reading more when needed; npos at the end
    size_t findSeq(std::string_view seq, size_t from);

    Source m_source;
    std::vector<char> m_buf;
    size_t m_pos = 0;
    size_t m_len = 0;
    bool m_eof = false;
};
