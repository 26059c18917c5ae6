#pragma once

#include "platform/connection_settings.h"

#include <QList>
#include <QPair>
#include <QString>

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

} // namespace HostileText
