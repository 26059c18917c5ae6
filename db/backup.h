#pragma once

#include "platform/connection_settings.h"
#include "platform/db_error.h"

#include <QString>

// Copies of the whole register, taken while workstations keep working, and putting one back.
// SQLite: the engine's online backup API, a self-contained file. PostgreSQL: the server's own
// pg_dump in its custom format, restored by pg_restore in one transaction.
namespace Backup {

struct Written {
    QString file;
    qint64 bytes = 0;
    qint64 customers = 0;   // in the copy, at the moment it shows
};

// Writes a consistent copy of the database the settings name to out (replacing a file of that name
// only once the copy is complete and verified). DbError on any failure, with no file left under out.
Written backup(const ConnectionSettings& settings, const QString& out);

// The database holds customers and the caller did not say to replace them.
class Refused : public DbError {
public:
    using DbError::DbError;
};

struct Restored {
    qint64 customersBefore = 0;
    qint64 customersAfter = 0;
};

// Checks the backup in, then puts it in place of the database the settings name. Refused when that
// database holds customers and force is false; DbError when the backup is not a sound copy of an
// Orvane database or the restore fails. Either way the database is left as it was.
Restored restore(const ConnectionSettings& settings, const QString& in, bool force);

// A readable size: "812 字节", "3.4 MB".
QString sizeText(qint64 bytes);

// The PostgreSQL program name (pg_dump, pg_restore) found on this machine: the newest of Debian's
// /usr/lib/postgresql/<version>/bin, else the search path. DbError naming the package when missing.
QString postgresTool(const QString& name);

} // namespace Backup
