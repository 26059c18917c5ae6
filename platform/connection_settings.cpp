/*
 * Turns engine text into an Engine and resolves the SQLite file path against baseDir.
 */
#include "platform/connection_settings.h"

#include <QDir>

std::optional<Engine> ConnectionSettings::parseEngine(const QString& text)
{
    const QString t = text.trimmed().toLower();
    if (t.isEmpty() || t == QLatin1String("sqlite"))
        return Engine::SQLite;
    if (t == QLatin1String("postgresql") || t == QLatin1String("postgres"))
        return Engine::PostgreSQL;
    return std::nullopt;
}

QString ConnectionSettings::sqliteFilePath() const
{
    if (database.isEmpty())
        return {};
    if (QDir::isAbsolutePath(database))
        return database;
    // A relative name such as "a.db" with an empty baseDir resolves inside the process's current
    // folder.
    return QDir(baseDir.isEmpty() ? QDir::currentPath() : baseDir).filePath(database);
}
