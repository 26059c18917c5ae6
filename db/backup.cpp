/*
 * Backs up and restores the program's database, choosing by engine: SQLite through its online
 * backup API, PostgreSQL through pg_dump and pg_restore run as child processes. A new file is
 * first written under a hidden name beside its target by SideFile, checked, and only then renamed
 * over the target; a failure before that leaves the old file and deletes the partial one. A
 * restore counts the customers already present and throws Backup::Refused when there are any
 * unless force is given. Before replacing anything it checks that the backup holds this program's
 * tables. Results carry the file, its size and customer counts.
 */
#include "db/backup.h"

#include "db/schema.h"
#include "db/schema_check.h"
#include "platform/connection.h"
#include "platform/sqlite_dialect.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace {

// Absolute path with the platform's separators, for messages.
QString shown(const QString& path) { return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()); }

// ---------------------------------------------------------------- files

// A file beside target that is removed unless kept: copies are made under a name of their own
// and renamed into place only when complete.
class SideFile {
public:
    // Example: target /data/a.db with tag "backup" gives a name like /data/.a.db.backup-Xy12ab.
    // Staying in the target's own folder keeps the later rename on one file system.
    SideFile(const QString& target, const char* tag)
        : m_file(QFileInfo(target).absolutePath() + QStringLiteral("/.") + QFileInfo(target).fileName() + QLatin1Char('.')
                 + QLatin1String(tag) + QStringLiteral("-XXXXXX"))
    {
        if (!m_file.open())
            throw DbError(QStringLiteral("无法在 %1 中建立临时文件：%2").arg(shown(QFileInfo(target).absolutePath()), m_file.errorString()));
        m_path = m_file.fileName();
        // The file is closed but stays reserved: QTemporaryFile still deletes it when the SideFile
        // is destroyed, unless moveTo has turned that off.
        m_file.close();
    }
    ~SideFile()
    {
        // SQLite may have left a journal, WAL or shared-memory file beside the copy; these go with
        // an abandoned copy.
        if (!m_kept) {
            QFile::remove(m_path + QStringLiteral("-journal"));
            QFile::remove(m_path + QStringLiteral("-wal"));
            QFile::remove(m_path + QStringLiteral("-shm"));
        }
    }
    SideFile(const SideFile&) = delete;
    SideFile& operator=(const SideFile&) = delete;
    const QString& path() const { return m_path; }

    // Flushes the copy to the disk and gives it the name target, replacing a file of that name in one step.
    void moveTo(const QString& target)
    {
        syncFile(m_path);
        // On POSIX, rename replaces an existing target in one step, so readers see either the old
        // file or the complete new one.
        if (std::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(target).constData()) != 0)
            throw DbError(QStringLiteral("无法把 %1 改名为 %2：%3").arg(shown(m_path), shown(target), QString::fromLocal8Bit(strerror(errno))));
        // Marked kept only after the rename succeeded; a throw above leaves autoRemove on and the
        // copy is deleted.
        m_kept = true;
        m_file.setAutoRemove(false);
        // The folder is flushed as well, since the new directory entry is what makes the rename
        // last.
        syncFile(QFileInfo(target).absolutePath());
    }

private:
    static void syncFile(const QString& path)
    {
        QFile f(path);
        // QFile cannot open a directory, so the descriptor comes from open(2); failures to open or
        // flush are not reported.
        if (QFileInfo(path).isDir()) {
            // A directory is opened read-only just to flush the new name to the disk.
            const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
            if (fd >= 0) {
                ::fsync(fd);
                ::close(fd);
            }
            return;
        }
        if (f.open(QIODevice::ReadWrite))
            ::fsync(f.handle());
    }

    QTemporaryFile m_file;
    QString m_path;
    bool m_kept = false;
};

void requireWritableFolderFor(const QString& out)
{
    const QFileInfo info(out);
    // Whitespace only counts as no file given. The checks cover the folder's existence and that
    // out is not itself a folder.
    if (out.trimmed().isEmpty())
        throw DbError(QStringLiteral("没有指定备份文件。"));
    if (!QFileInfo(info.absolutePath()).isDir())
        throw DbError(QStringLiteral("备份文件所在的文件夹不存在：%1").arg(QDir::toNativeSeparators(info.absolutePath())));
    if (info.isDir())
        throw DbError(QStringLiteral("%1 是一个文件夹，请指定备份文件的名称。").arg(shown(out)));
}

// ---------------------------------------------------------------- SQLite

class SqliteHandle {
public:
    SqliteHandle(const QString& path, int flags)
    {
        // A failed open can still return a handle that needs closing; a null handle means SQLite
        // could not allocate one.
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_h, flags, nullptr) != SQLITE_OK) {
            const QString why = m_h ? QString::fromUtf8(sqlite3_errmsg(m_h)) : QStringLiteral("out of memory");
            sqlite3_close(m_h);
            m_h = nullptr;
            throw DbError(QStringLiteral("无法打开 %1：%2").arg(shown(path), why));
        }
        // Waits up to 30 s for another connection's lock before a statement reports busy.
        sqlite3_busy_timeout(m_h, 30000);
    }
    ~SqliteHandle() { close(); }
    SqliteHandle(const SqliteHandle&) = delete;
    SqliteHandle& operator=(const SqliteHandle&) = delete;
    sqlite3* get() const { return m_h; }
    QString message() const { return QString::fromUtf8(sqlite3_errmsg(m_h)); }
    void close()
    {
        // close_v2 defers the real close until unfinished statements and backups on the handle are
        // done.
        if (m_h)
            sqlite3_close_v2(m_h);
        m_h = nullptr;
    }
    void exec(const char* sql, const QString& what) const
    {
        if (sqlite3_exec(m_h, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw DbError(QStringLiteral("%1：%2").arg(what, message()));
    }
    // The first column of each row of sql, as text.
    QStringList column(const char* sql) const
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(m_h, sql, -1, &st, nullptr) != SQLITE_OK)
            throw DbError(message());
        QStringList out;
        int rc;
        // A NULL value gives an empty string.
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        // Any code other than DONE after the last row is an error, raised after the statement is
        // finalised.
        if (rc != SQLITE_DONE)
            throw DbError(message());
        return out;
    }

private:
    sqlite3* m_h = nullptr;
};

// Copies every page of source into destination with the online backup API. When the source is in
// WAL mode the copy is one step inside one read transaction: writers go on meanwhile and the copy
// shows one moment. Otherwise it goes in slices, with the write lock free between them; when other
// writers keep restarting it, the rest is copied in one step (writers then wait for it).
void copyPages(sqlite3* destination, sqlite3* source, bool wal, const QString& what)
{
    sqlite3_backup* b = sqlite3_backup_init(destination, "main", source, "main");
    if (!b)
        throw DbError(QStringLiteral("%1：%2").arg(what, QString::fromUtf8(sqlite3_errmsg(destination))));
    // -1 copies all remaining pages in one step; 1024 is the number of pages per step otherwise.
    int slice = wal ? -1 : 1024;
    int restarts = 0;
    int waited = 0;
    int lastRemaining = -1;
    int rc;
    while (true) {
        rc = sqlite3_backup_step(b, slice);
        if (rc == SQLITE_DONE)
            break;
        if (rc == SQLITE_OK) {
            const int remaining = sqlite3_backup_remaining(b);
            // When another connection writes the source, the backup restarts and remaining grows:
            // 5000, then 3976, then 6000 counts one restart. On the third restart the rest goes in
            // one step.
            if (lastRemaining >= 0 && remaining > lastRemaining && ++restarts >= 3)
                slice = -1;
            lastRemaining = remaining;
            // A 1 ms pause between slices lets other writers take the lock.
            sqlite3_sleep(1);
            continue;
        }
        // Busy or locked is retried every 20 ms for up to 30000 ms, at most 1500 waits; any other
        // result ends the loop.
        if ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && waited < 30000) {
            sqlite3_sleep(20);
            waited += 20;
            continue;
        }
        break;
    }
    // Finish runs on every path to release the backup object; its own result is not used.
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE) {
        // The destination's message is used when it holds an error, otherwise the text of the
        // step's result code.
        const int code = sqlite3_errcode(destination);
        throw DbError(QStringLiteral("%1：%2").arg(what, QString::fromUtf8(code != SQLITE_OK ? sqlite3_errmsg(destination)
                                                                                          : sqlite3_errstr(rc))));
    }
}

qint64 customerCount(const SqliteHandle& h)
{
    const QStringList n = h.column("select count(*) from Customer");
    // No row gives 0.
    return n.isEmpty() ? 0 : n.first().toLongLong();
}

Backup::Written backupSqlite(Connection& connection, const QString& out)
{
    const QString database = connection.settings().sqliteFilePath();
    // The database itself is refused by absolute path, and when out exists also by canonical path,
    // which resolves links to it.
    if (QFileInfo(out).absoluteFilePath() == QFileInfo(database).absoluteFilePath()
        || (QFileInfo::exists(out) && QFileInfo(out).canonicalFilePath() == QFileInfo(database).canonicalFilePath()))
        throw DbError(QStringLiteral("备份文件不能是数据库文件本身：%1").arg(shown(out)));
    // Pages are read through the connection already open rather than a second handle on the file.
    sqlite3* source = SqliteDialect::nativeHandle(connection);
    if (!source)
        throw DbError(QStringLiteral("无法取得 SQLite 数据库连接"));
    Cursor mode = connection.query(QStringLiteral("pragma journal_mode"));
    // Anything other than "wal", or no row at all, means copying in slices.
    const bool wal = mode.next() && mode.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;

    SideFile copy(out, "backup");
    {
        // Opened without SQLITE_OPEN_CREATE: the empty file SideFile reserved already exists.
        SqliteHandle destination(copy.path(), SQLITE_OPEN_READWRITE);
        copyPages(destination.get(), source, wal, QStringLiteral("备份失败"));
        // One self-contained file: no journal beside it.
        destination.exec("pragma journal_mode = delete", QStringLiteral("备份失败"));
        // A sound file yields exactly one row, "ok"; anything else is the list of problems.
        const QStringList check = destination.column("pragma integrity_check");
        if (check != QStringList{QStringLiteral("ok")})
            throw DbError(QStringLiteral("备份的副本没有通过完整性检查：%1").arg(check.join(QLatin1Char('\n'))));
        Backup::Written w;
        w.customers = customerCount(destination);
        // Closed before the rename so no handle refers to the copy under its old name.
        destination.close();
        copy.moveTo(out);
        w.file = shown(out);
        // Size read from the renamed file.
        w.bytes = QFileInfo(out).size();
        return w;
    }
}

// The backup file in, copied beside the database and checked: a sound SQLite file holding the
// tables of a version this program knows, with its page size made that of target (the backup API
// cannot change the page size of a database in WAL mode).
void prepareSqliteRestore(const QString& in, const QString& copyPath, int targetPageSize, qint64* customers)
{
    {
        // A plain byte copy, so the backup file itself is never opened by SQLite nor changed by
        // the page-size step below.
        QFile source(in);
        QFile copy(copyPath);
        if (!source.open(QIODevice::ReadOnly))
            throw DbError(QStringLiteral("无法读取备份文件 %1：%2").arg(shown(in), source.errorString()));
        if (!copy.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw DbError(QStringLiteral("无法写入临时文件 %1：%2").arg(shown(copyPath), copy.errorString()));
        QByteArray chunk;
        // Read in 1 MiB chunks; an empty chunk means end of file or a read error, told apart by
        // error() after the loop.
        while (!(chunk = source.read(1 << 20)).isEmpty()) {
            if (copy.write(chunk) != chunk.size())
                throw DbError(QStringLiteral("无法写入临时文件 %1：%2").arg(shown(copyPath), copy.errorString()));
        }
        if (source.error() != QFile::NoError)
            throw DbError(QStringLiteral("无法读取备份文件 %1：%2").arg(shown(in), source.errorString()));
    }
    const QString notBackup = QStringLiteral("%1 不是可用的 Orvane 备份：").arg(shown(in));
    {
        SqliteHandle h(copyPath, SQLITE_OPEN_READWRITE);
        QStringList check;
        try {
            // A file that is not SQLite at all fails here; its message gets the notBackup prefix.
            check = h.column("pragma integrity_check");
        } catch (const DbError& e) {
            throw DbError(notBackup + e.message());
        }
        // At most the first five problems are quoted.
        if (check != QStringList{QStringLiteral("ok")})
            throw DbError(notBackup + QStringLiteral("完整性检查发现问题：") + check.mid(0, 5).join(QLatin1Char('\n')));
        const int pageSize = h.column("pragma page_size").value(0).toInt();
        // Example: a backup of 4096-byte pages restored into a database of 8192-byte pages is
        // vacuumed to 8192. A targetPageSize of 0 skips this.
        if (targetPageSize > 0 && pageSize != targetPageSize) {
            // page_size cannot change in WAL mode and only takes effect through vacuum, hence this
            // order.
            h.exec("pragma journal_mode = delete", notBackup);
            h.exec(QByteArray("pragma page_size = " + QByteArray::number(targetPageSize)).constData(), notBackup);
            h.exec("vacuum", notBackup);
        }
    }
    // The copy is opened as an ordinary SQLite connection of the program so SchemaCheck inspects
    // it like a live database.
    ConnectionSettings s;
    s.engine = Engine::SQLite;
    s.database = copyPath;
    Connection c(s);
    c.open();
    const SchemaCheck::Report report = SchemaCheck::inspect(c);
    if (!report.initialised)
        throw DbError(notBackup + QStringLiteral("其中没有 Orvane 的数据表。"));
    if (!report.missing.isEmpty())
        throw DbError(notBackup + QStringLiteral("缺少 ") + report.missing.join(QStringLiteral("、")));
    // An older schema version is accepted; only one newer than this program knows is refused. The
    // customer count then goes back through customers.
    if (report.version > SchemaCheck::currentVersion())
        throw DbError(notBackup + report.problem());
    *customers = c.countRows(QStringLiteral("select * from Customer"));
}

Backup::Restored restoreSqlite(const ConnectionSettings& settings, const QString& in, bool force)
{
    const QString target = settings.sqliteFilePath();
    if (target.isEmpty())
        throw DbError(QStringLiteral("Account.Ini 中没有指定数据库文件 (DataBase)。"));
    // Only absolute paths are compared here.
    if (QFileInfo(in).absoluteFilePath() == QFileInfo(target).absoluteFilePath())
        throw DbError(QStringLiteral("备份文件不能是数据库文件本身：%1").arg(shown(in)));
    Backup::Restored r;
    std::unique_ptr<Connection> live;
    int pageSize = 0;
    if (QFileInfo::exists(target)) {
        live = std::make_unique<Connection>(settings);
        live->open();
        // Customers are counted only when the schema and a customer table exist; otherwise
        // customersBefore keeps its default.
        if (Schema::isPresent(*live) && live->hasRows(QStringLiteral("select name from sqlite_master where type = 'table' and lower(name) = 'customer'")))
            r.customersBefore = live->countRows(QStringLiteral("select * from Customer"));
        // An empty database is replaced without force.
        if (r.customersBefore > 0 && !force)
            throw Backup::Refused(QStringLiteral("%1 中已有 %2 个客户，没有做任何改动。恢复会用备份替换全部数据；确实要这样做，请加上 --force。")
                                      .arg(SchemaCheck::describe(settings))
                                      .arg(r.customersBefore));
        Cursor p = live->query(QStringLiteral("pragma page_size"));
        // The live page size; prepareSqliteRestore converts the copy to it so the page copy can
        // proceed.
        pageSize = p.next() ? p.value(0).toInt() : 0;
    } else if (!QFileInfo(QFileInfo(target).absolutePath()).isDir()) {
        throw DbError(QStringLiteral("数据库文件所在的文件夹不存在：%1").arg(QDir::toNativeSeparators(QFileInfo(target).absolutePath())));
    }

    SideFile copy(target, "restore");
    // 0 when there is no live database, so the copy keeps its own page size.
    prepareSqliteRestore(in, copy.path(), live ? pageSize : 0, &r.customersAfter);
    if (!live) {
        // No database yet: the checked copy becomes it, in WAL mode as orvane-db init makes it.
        {
            SqliteHandle h(copy.path(), SQLITE_OPEN_READWRITE);
            // Scoped so the handle is closed before the rename.
            h.exec("pragma journal_mode = wal", QStringLiteral("恢复失败"));
        }
        // Owner read and write, group and others read only.
        QFile::setPermissions(copy.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        copy.moveTo(target);
        return r;
    }
    // A database in use: its pages are replaced inside one write transaction of the engine, so other
    // workstations see either the old register or the restored one, and a failure rolls back. (Renaming
    // a file over a database in WAL mode would let its journal be replayed onto the new file.)
    sqlite3* destination = SqliteDialect::nativeHandle(*live);
    // Declared after copy, so this handle closes before SideFile deletes the copy on return.
    SqliteHandle source(copy.path(), SQLITE_OPEN_READONLY);
    // wal is passed as true so all pages go in one step, inside the single write transaction
    // described above.
    copyPages(destination, source.get(), true, QStringLiteral("恢复失败，数据库保持原样"));
    return r;
}

// ---------------------------------------------------------------- PostgreSQL

QString conninfoValue(const QString& value)
{
    QString v = value;
    // Backslashes are doubled before quotes are escaped; the other order would double the
    // backslash added to each quote. Example: O'Neil becomes 'O\'Neil'.
    v.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    v.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

// The connection string of the tools, as the program connects: "." is this machine, "host:port"
// allowed. The password travels in the environment, never on the command line.
QString conninfo(const ConnectionSettings& s)
{
    QString host = s.server.trimmed();
    QString port = QStringLiteral("5432");
    const auto colon = host.lastIndexOf(QLatin1Char(':'));
    // Split at the last colon: "db1:5433" gives host db1 and port 5433. A colon at position 0 is
    // not split.
    if (colon > 0) {
        port = host.mid(colon + 1);
        host = host.left(colon);
    }
    // Empty or "." means this machine.
    if (host.isEmpty() || host == QLatin1String("."))
        host = QStringLiteral("localhost");
    return QStringLiteral("host=%1 port=%2 user=%3 dbname=%4 connect_timeout=10")
        .arg(conninfoValue(host), conninfoValue(port), conninfoValue(s.user), conninfoValue(s.database));
}

struct ToolRun {
    int status = -1;
    QString out;
    QString err;
};

ToolRun runTool(const QString& program, const QStringList& arguments, const ConnectionSettings& s)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // An empty password sets no PGPASSWORD, leaving any already in the environment.
    if (!s.password.isEmpty())
        env.insert(QStringLiteral("PGPASSWORD"), s.password);
    // Output is asked for in UTF-8 to match the decoding below.
    env.insert(QStringLiteral("PGCLIENTENCODING"), QStringLiteral("UTF8"));
    // Messages of the tools in the user's language where the system has them.
    p.setProcessEnvironment(env);
    // Standard input is empty, so a tool that would prompt cannot wait for input.
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(program, arguments);
    ToolRun r;
    // 10 s to start; no limit on the run itself.
    if (!p.waitForStarted(10000))
        throw DbError(QStringLiteral("无法启动 %1：%2").arg(program, p.errorString()));
    p.waitForFinished(-1);
    // A crash reports -1, the same as a status never set.
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError()).trimmed();
    return r;
}

// The last lines of a tool's complaint: the first error is what counts, the rest repeats it.
QString toolMessage(const ToolRun& r)
{
    // The first six non-empty lines of standard error are kept; with none, the exit status is
    // named instead.
    QStringList lines = r.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.size() > 6)
        lines = lines.mid(0, 6);
    return lines.isEmpty() ? QStringLiteral("退出状态 %1").arg(r.status) : lines.join(QLatin1Char('\n'));
}

// Which tables of ours a custom-format archive holds, from its table of contents.
void checkArchive(const QString& in, const ConnectionSettings& s, const QString& notBackup)
{
    const ToolRun list = runTool(Backup::postgresTool(QStringLiteral("pg_restore")), {QStringLiteral("--list"), in}, s);
    if (list.status != 0)
        throw DbError(notBackup + toolMessage(list));
    for (const char* table : {"customer", "pub_user"}) {
        // Matches a table-of-contents line such as "TABLE public customer owner",
        // case-insensitively.
        const QRegularExpression entry(QStringLiteral("\\bTABLE \\S+ %1 ").arg(QLatin1String(table)),
                                       QRegularExpression::CaseInsensitiveOption);
        if (!entry.match(list.out).hasMatch())
            throw DbError(notBackup + QStringLiteral("其中没有 Orvane 的 %1 表。").arg(QLatin1String(table)));
    }
}

Backup::Written backupPostgres(Connection& connection, const QString& out)
{
    const ConnectionSettings& s = connection.settings();
    const QString pgDump = Backup::postgresTool(QStringLiteral("pg_dump"));
    SideFile copy(out, "backup");
    // The dump and the count read one snapshot, so the count printed is the one in the file.
    connection.execute(QStringLiteral("begin transaction isolation level repeatable read, read only"));
    Backup::Written w;
    try {
        // The transaction above is repeatable read, so the count and the exported snapshot pg_dump
        // uses see one moment. The snapshot stays usable only while this transaction is open, so
        // commit follows the dump.
        Cursor snap = connection.query(QStringLiteral("select pg_export_snapshot()"));
        const QString snapshot = snap.next() ? snap.value(0).toString() : QString();
        w.customers = connection.countRows(QStringLiteral("select * from Customer"));
        // Custom format is the one pg_restore --list, and so checkArchive, can read.
        const ToolRun dump = runTool(pgDump,
                                     {QStringLiteral("--format=custom"), QStringLiteral("--no-password"),
                                      QStringLiteral("--snapshot=") + snapshot, QStringLiteral("--file=") + copy.path(),
                                      QStringLiteral("--dbname=") + conninfo(s)},
                                     s);
        if (dump.status != 0)
            throw DbError(QStringLiteral("pg_dump 备份失败：%1").arg(toolMessage(dump)));
        connection.execute(QStringLiteral("commit"));
    } catch (...) {
        // A rollback that fails too is ignored so the first error is the one rethrown.
        try {
            connection.execute(QStringLiteral("rollback"));
        } catch (const DbError&) {
        }
        throw;
    }
    // The finished archive is read back before it replaces out.
    checkArchive(copy.path(), s, QStringLiteral("pg_dump 写出的备份无法读回："));
    copy.moveTo(out);
    w.file = shown(out);
    w.bytes = QFileInfo(out).size();
    return w;
}

Backup::Restored restorePostgres(const ConnectionSettings& settings, const QString& in, bool force)
{
    const QString pgRestore = Backup::postgresTool(QStringLiteral("pg_restore"));
    if (!QFileInfo(in).isFile())
        throw DbError(QStringLiteral("找不到备份文件 %1").arg(shown(in)));
    checkArchive(in, settings, QStringLiteral("%1 不是可用的 Orvane 备份：").arg(shown(in)));

    Backup::Restored r;
    auto live = std::make_unique<Connection>(settings);
    // A database that cannot be opened is created and opened again; a second failure propagates.
    try {
        live->open();
    } catch (const DbError& e) {
        Schema::createPostgresDatabase(settings, e.message());
        live->open();
    }
    // to_regclass is null when no customer table exists, so a fresh database counts 0.
    if (live->hasRows(QStringLiteral("select 1 where to_regclass('customer') is not null")))
        r.customersBefore = live->countRows(QStringLiteral("select * from Customer"));
    if (r.customersBefore > 0 && !force)
        throw Backup::Refused(QStringLiteral("%1 中已有 %2 个客户，没有做任何改动。恢复会用备份替换全部数据；确实要这样做，请加上 --force。")
                                  .arg(SchemaCheck::describe(settings))
                                  .arg(r.customersBefore));
    // One transaction: the old objects are dropped and the backup's created in it, so a failure
    // anywhere (a damaged archive, a dependency of the server's) leaves the database as it was.
    const ToolRun run = runTool(pgRestore,
                                {QStringLiteral("--clean"), QStringLiteral("--if-exists"), QStringLiteral("--single-transaction"),
                                 QStringLiteral("--exit-on-error"), QStringLiteral("--no-owner"), QStringLiteral("--no-privileges"),
                                 QStringLiteral("--no-password"), QStringLiteral("--dbname=") + conninfo(settings), in},
                                settings);
    // pg_restore runs with --clean --if-exists, which drops objects without failing on absent
    // ones, and --no-owner and --no-privileges. A non-zero status means its single transaction
    // rolled back.
    if (run.status != 0)
        throw DbError(QStringLiteral("恢复失败，数据库保持原样：%1").arg(toolMessage(run)));
    // Reconnected so the count reads the restored tables.
    live->close();
    live->open();
    r.customersAfter = live->countRows(QStringLiteral("select * from Customer"));
    return r;
}

} // namespace

namespace Backup {

Written backup(const ConnectionSettings& settings, const QString& out)
{
    // Order: the folder checked, the database opened, the schema required, then the engine's
    // backup.
    requireWritableFolderFor(out);
    Connection connection(settings);
    connection.open();
    if (!Schema::isPresent(connection))
        throw DbError(QStringLiteral("数据库尚未初始化，请先运行 orvane-db init"));
    return settings.engine == Engine::SQLite ? backupSqlite(connection, out) : backupPostgres(connection, out);
}

Restored restore(const ConnectionSettings& settings, const QString& in, bool force)
{
    if (!QFileInfo(in).isFile())
        throw DbError(QStringLiteral("找不到备份文件 %1").arg(shown(in)));
    // Any engine other than SQLite takes the PostgreSQL path.
    return settings.engine == Engine::SQLite ? restoreSqlite(settings, in, force) : restorePostgres(settings, in, force);
}

QString sizeText(qint64 bytes)
{
    // Example: 1023 gives "1023 字节", 1536 gives "1.5 KB", 3221225472 gives "3.00 GB".
    if (bytes < 1024)
        return QStringLiteral("%1 字节").arg(bytes);
    if (bytes < 1024 * 1024)
        return QStringLiteral("%1 KB").arg(static_cast<double>(bytes) / 1024.0, 0, 'f', 1);
    if (bytes < 1024LL * 1024 * 1024)
        return QStringLiteral("%1 MB").arg(static_cast<double>(bytes) / (1024.0 * 1024.0), 0, 'f', 1);
    return QStringLiteral("%1 GB").arg(static_cast<double>(bytes) / (1024.0 * 1024.0 * 1024.0), 0, 'f', 2);
}

QString postgresTool(const QString& name)
{
    QDir base(QStringLiteral("/usr/lib/postgresql"));
    QStringList versions = base.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCollator numeric;
    numeric.setNumericMode(true);
    // Numeric collation sorts the version folders newest first, so "16" comes before "9".
    std::sort(versions.begin(), versions.end(), [&](const QString& a, const QString& b) { return numeric.compare(a, b) > 0; });
    for (const QString& v : versions) {
        const QString path = base.filePath(v + QStringLiteral("/bin/") + name);
        if (QFileInfo(path).isExecutable())
            return path;
    }
    // Falls back to the search path when no versioned folder holds the tool.
    const QString found = QStandardPaths::findExecutable(name);
    if (!found.isEmpty())
        return found;
    throw DbError(QStringLiteral("找不到 PostgreSQL 的工具 %1。请安装 PostgreSQL 客户端（Debian：apt-get install postgresql-client）。").arg(name));
}

} // namespace Backup
