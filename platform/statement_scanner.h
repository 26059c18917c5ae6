#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// Walks SQL text piece by piece and tells code apart from quoted text and comments, so that a
// semicolon, comma or blank inside a literal is never taken for syntax. Batch splitting, the paging
// call's arguments and the paging cache's condition key all read text through it.
class StatementScanner {
public:
    struct Rules {
        QString quotes = QStringLiteral("'\"");  // characters that open a quoted run; doubled inside, they stand for themselves
        bool comments = true;                    // "--" to the end of the line, "/* ... */"
        bool dollarQuotes = false;               // $tag$ ... $tag$ (PostgreSQL function bodies)
    };
    enum class Kind { Code, Quoted, Comment };
    struct Piece {
        Kind kind = Kind::Code;
        qsizetype start = 0;
        qsizetype length = 0;
        bool closed = true;    // a quoted run or comment that the text does end
    };

    StatementScanner(QStringView text, Rules rules);

    // The next piece; false at the end of the text. Code pieces are runs of plain text between the others.
    bool next(Piece& piece);
    QStringView text(const Piece& piece) const { return m_text.mid(piece.start, piece.length); }

    // The statements of a script, split at semicolons in code. triggerBodies: a CREATE TRIGGER
    // statement keeps its semicolons up to its END (SQLite trigger bodies).
    static QStringList split(const QString& script, const Rules& rules, bool triggerBodies);
    // The text of a quoted run without its quotes, doubled quotes made single.
    static QString unquote(QStringView quoted);

private:
    qsizetype quotedEnd(qsizetype from, bool* closed) const;
    qsizetype dollarTagLength(qsizetype at) const;
    bool startsSpecial(qsizetype at) const;

    QStringView m_text;
    Rules m_rules;
    qsizetype m_pos = 0;
};
