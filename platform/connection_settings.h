#pragma once

#include <QString>
#include <optional>

enum class Engine { SQLite, PostgreSQL };

struct ConnectionSettings {
    Engine engine = Engine::SQLite;
    QString server;    // PostgreSQL: host, "." for this machine, "host:port" allowed
    QString database;  // SQLite: the database file (relative to baseDir unless absolute); PostgreSQL: the database
    QString user;
    QString password;
    QString baseDir;   // folder that a relative SQLite path is taken from
    // How long a statement waits for another workstation's lock before it fails, and how long one
    // statement may run on the server (PostgreSQL; 0: no limit).
    int lockWaitSeconds = 15;
    int statementSeconds = 300;

    // "sqlite" (also the empty text) or "postgresql", without regard to case; nullopt otherwise.
    static std::optional<Engine> parseEngine(const QString& text);
    QString sqliteFilePath() const;
};
