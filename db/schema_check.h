#pragma once

#include "platform/connection.h"

#include <QString>
#include <QStringList>

class DataModule;

// Whether a database is one the programs can work on: prepared, of a schema version they know, with
// every table and column they use, and writable. The program, orvane-cli and orvane-db check all
// ask here, so a newcomer reads the same explanation wherever the database is opened.
namespace SchemaCheck {

// The schema version this build creates and works with. Databases prepared before the version
// marker existed are version 1.
int currentVersion();

struct Report {
    bool initialised = false;   // at least one table of ours
    bool marked = false;        // the version marker is there
    int version = 0;            // the marker's value; 1 without a marker
    QStringList missing;        // "Customer 表", "Customer.Code 列"
    QString readOnly;           // why the database cannot be written, or empty
    QString where;              // which database, in words

    // True when the programs can work on the database (an older version that lacks nothing is fine).
    bool usable() const;
    // A plain explanation in Chinese of what is wrong and what to do; empty when nothing is wrong.
    QString problem() const;
    // One line for orvane-db check: the version and what an older one may do.
    QString versionLine() const;
};

// Reads the catalog of the open database.
Report inspect(Connection& connection);

// The engine's own integrity check. SQLite: pragma integrity_check. PostgreSQL: every row of our
// tables read in full, and the B-tree indexes verified where the amcheck extension is installed.
// Returns the problems found; empty when sound.
QStringList integrityProblems(Connection& connection, QString* method = nullptr);

// The explanation of a failure to open the database the settings name: a read-only SQLite file or
// folder named as such, otherwise the engine's message as it was.
QString openFailure(const ConnectionSettings& settings, const QString& message);

// Opens the data module's connection and checks the database. Returns the text to show when the
// program cannot work on it (the open failure named plainly, a read-only file or folder, a database
// not prepared, a schema the program does not know), or the empty text.
QString openFor(DataModule& module);

// Describes the database the settings name ("SQLite 数据库文件 …", "PostgreSQL 服务器 … 上的数据库 …").
QString describe(const ConnectionSettings& settings);

// Brings a database of an older version up to the current one, each step in one transaction.
// Returns the versions passed through ({} when it was current already); DbError on failure.
QList<int> upgrade(Connection& connection);

} // namespace SchemaCheck
