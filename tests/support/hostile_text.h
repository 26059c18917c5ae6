#pragma once

#include "platform/connection.h"
#include "platform/cursor.h"
#include "tests/support/test_database.h"

#include <QList>
#include <QPair>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTest>
#include <memory>

// Text a user may type into any box whose value reaches a statement, each a trap for one way of
// splicing it, and the servers to try it on.
namespace HostileText {

inline QList<QPair<const char*, QString>> inputs()
{
    return {
        {"single quote", QStringLiteral("'")},
        {"quote inside a name", QStringLiteral("O'Brien")},
        {"always-true condition", QStringLiteral("x' or '1'='1")},
        {"statement end and comment", QStringLiteral("';--")},
        {"backslash", QStringLiteral("\\")},
        {"backslash before the quote", QStringLiteral("\\'")},
        {"backslash then percent", QStringLiteral("\\%")},
        {"percent", QStringLiteral("%")},
        {"underscore", QStringLiteral("_")},
        {"ten thousand characters", QString(9999, QLatin1Char('x')) + QLatin1Char('\'')},
        {"invalid UTF-8", QString::fromUtf8("\xff\xfe\xc3(")},
    };
}

struct Server {
    Engine engine;
    bool backslashEscapes;   // standard_conforming_strings=off set on the database
};

// SQLite, PostgreSQL, and PostgreSQL whose database reads backslashes in literals as escapes
// unless the session says otherwise.
inline QList<QPair<const char*, Server>> servers()
{
    return {
        {"sqlite", {Engine::SQLite, false}},
        {"postgresql", {Engine::PostgreSQL, false}},
        {"postgresql, standard_conforming_strings off", {Engine::PostgreSQL, true}},
    };
}

// Names the tests store, each a trap for one way of splicing text.
inline QStringList storedNames()
{
    return {QStringLiteral("O'Brien 贸易"), QStringLiteral("反斜杠\\公司"), QStringLiteral("结尾反斜杠\\"), QStringLiteral("百分之100%"),
            QStringLiteral("下划线_公司"),  QStringLiteral("x' or '1'='1"),  QStringLiteral("普通公司"),     QStringLiteral("';--")};
}

// The server's "like" as the client means it: % any run, _ any one character, everything else
// itself (a backslash too), ASCII letters without regard to case.
inline bool likeMatches(const QString& pattern, const QString& text)
{
    QString re;
    for (const QChar c : pattern) {
        if (c == QLatin1Char('%'))
            re += QStringLiteral(".*");
        else if (c == QLatin1Char('_'))
            re += QLatin1Char('.');
        else
            re += QRegularExpression::escape(QString(c));
    }
    return QRegularExpression(QStringLiteral("\\A") + re + QStringLiteral("\\z"),
                              QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption)
        .match(text)
        .hasMatch();
}

// How many of the stored names the pattern matches.
inline qint64 countMatching(const QString& pattern)
{
    qint64 n = 0;
    for (const QString& name : storedNames())
        n += likeMatches(pattern, name) ? 1 : 0;
    return n;
}

// A second connection to db as a workstation of server opens it; with backslashEscapes the
// database is first told to read backslashes as escapes, which the login must override.
inline std::unique_ptr<Connection> connect(TestDatabase& db, const Server& server)
{
    if (server.backslashEscapes)
        db.connection().execute(QStringLiteral("alter database %1 set standard_conforming_strings = off").arg(db.settings().database));
    std::unique_ptr<Connection> conn = db.openAnother();
    if (server.backslashEscapes) {
        Cursor scs = conn->query(QStringLiteral("show standard_conforming_strings"));
        if (!scs.next() || scs.value(0).toString() != QLatin1String("on"))
            QTest::qFail("the session reads backslashes as escapes", __FILE__, __LINE__);
    }
    return conn;
}

} // namespace HostileText
