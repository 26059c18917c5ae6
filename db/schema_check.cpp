/*
 * Decides whether an open database is one the programs can work on, and brings older schemas up to
 * the current version. expectedTables builds the reference list of tables and columns once, from
 * the embedded SQLite script. presentTables reads the open database's catalog in lower case.
 * inspect compares the two, reads the version marker and asks readOnlyReason whether writes would
 * succeed, and Report turns these findings into usable(), problem() and versionLine(). upgrade
 * runs inspect before and after the pending steps, each step in its own transaction. openFor opens
 * a DataModule and returns either the explained open failure or the inspect problem.
 */
#include "db/schema_check.h"

#include "core/data_module.h"
#include "platform/db_error.h"
#include "platform/sqlite_dialect.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlError>
#include <sqlite3.h>

namespace {

// Name of the version-marker table. inspect leaves it out when deciding initialised and missing,
// because version-1 databases never had it.
const QString kMarker = QStringLiteral("Orvane_Schema");

struct TableColumns {
    QString name;          // as the schema spells it
    QStringList columns;   // as the schema spells them
};

// Every table and column of our schema, keyed by the table's name in lower case. Read from the
// embedded engine's script run on an in-memory database, so the list cannot drift from what
// orvane-db init creates; both engines' scripts have the same tables and columns.
const QMap<QString, TableColumns>& expectedTables()
{
    // Built on the first call only. If the lambda throws (resource missing or script failing), the
    // static stays uninitialised and the next call tries again.
    static const QMap<QString, TableColumns> tables = [] {
        QMap<QString, TableColumns> out;
        QFile f(QStringLiteral(":/db/sqlite.sql"));
        if (!f.open(QIODevice::ReadOnly))
            throw DbError(QStringLiteral("程序中缺少数据库脚本 sqlite.sql"));
        const QByteArray script = f.readAll();
        sqlite3* h = nullptr;
        // Both failures share one path, and the message is read from the handle before it is
        // closed. With the short-circuit, a failed open never runs the script.
        if (sqlite3_open(":memory:", &h) != SQLITE_OK || sqlite3_exec(h, script.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
            const QString why = QString::fromUtf8(sqlite3_errmsg(h));
            sqlite3_close(h);
            throw DbError(QStringLiteral("无法读取程序自带的数据库结构：%1").arg(why));
        }
        sqlite3_stmt* st = nullptr;
        // Ordering by cid keeps each table's columns in script order, so missing columns are
        // listed in that order. The tables themselves come out in the QMap's key order, the
        // lower-cased names.
        sqlite3_prepare_v2(h,
                           "select m.name, p.name from sqlite_master m join pragma_table_info(m.name) p "
                           "where m.type = 'table' and m.name not like 'sqlite%' order by m.rowid, p.cid",
                           -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            const QString table = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            // The entry is created by the first column row of each table; the name is reassigned
            // with the same spelling on every later row.
            TableColumns& t = out[table.toLower()];
            t.name = table;
            t.columns << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        }
        sqlite3_finalize(st);
        sqlite3_close(h);
        return out;
    }();
    return tables;
}

// Tables and their columns in the open database, all in lower case.
QMap<QString, QStringList> presentTables(Connection& connection)
{
    // Both engines' rows are lowered, so lookups against expectedTables' lower-case keys match
    // whatever case the catalog reports. The SQLite query also returns internal sqlite tables;
    // inspect only looks up expected names, so they change nothing.
    QMap<QString, QStringList> out;
    Cursor q = connection.engine() == Engine::SQLite
                   ? connection.query(QStringLiteral("select m.name, p.name from sqlite_master m join pragma_table_info(m.name) p "
                                                     "where m.type = 'table'"))
                   : connection.query(QStringLiteral("select table_name, column_name from information_schema.columns "
                                                     "where table_schema = current_schema()"));
    // On PostgreSQL only current_schema() is read, so our tables in another schema do not count as
    // present.
    while (q.next())
        out[q.value(0).toString().toLower()] << q.value(1).toString().toLower();
    return out;
}

QString folderOf(const QString& file) { return QDir::toNativeSeparators(QFileInfo(file).absolutePath()); }

// Why an existing SQLite file cannot be written to, judged from the file system; empty when it can.
QString sqliteFileReadOnly(const QString& path)
{
    const QFileInfo file(path);
    if (!file.exists())
        return {};
    if (!file.isWritable())
        return QStringLiteral("数据库文件 %1 是只读的，Orvane 无法在其中保存任何修改。请让运行 Orvane 的用户可以写入这个文件"
                              "（Linux 上例如 chmod u+w 或 chown），然后重新打开。")
            .arg(QDir::toNativeSeparators(file.absoluteFilePath()));
    if (!QFileInfo(file.absolutePath()).isWritable())
        return QStringLiteral("数据库文件所在的文件夹 %1 是只读的。SQLite 要在数据库文件旁边建立日志文件（-wal、-shm）才能读写，"
                              "请让运行 Orvane 的用户可以写入这个文件夹，然后重新打开。")
            .arg(folderOf(path));
    return {};
}

// Returns the first reason found, or empty. SQLite is judged by file permissions first, then by
// the open handle's own read-only state. PostgreSQL is judged by the session's read-only setting,
// then by write privileges on the Customer and Pub_User tables.
QString readOnlyReason(Connection& connection, const QMap<QString, QStringList>& present)
{
    if (connection.engine() == Engine::SQLite) {
        const QString path = connection.settings().sqliteFilePath();
        if (QString why = sqliteFileReadOnly(path); !why.isEmpty())
            return why;
        sqlite3* h = SqliteDialect::nativeHandle(connection);
        // sqlite3_db_readonly gives 1 for read-only and 0 for writable; only 1 counts here. When
        // no native handle is available the check is skipped.
        if (h && sqlite3_db_readonly(h, "main") == 1)
            return QStringLiteral("数据库文件 %1 只能以只读方式打开，Orvane 无法在其中保存任何修改。请检查文件和所在文件夹的写入权限，"
                                  "以及它是否位于只读的磁盘或网络共享上。")
                .arg(QDir::toNativeSeparators(path));
        return {};
    }
    // current_setting reports on for read-only transactions and on standby servers alike, so a
    // single query covers both cases.
    Cursor q = connection.query(QStringLiteral("select current_setting('transaction_read_only')"));
    if (q.next() && q.value(0).toString() == QLatin1String("on"))
        return QStringLiteral("数据库服务器只允许读取（只读事务或只读的备用服务器），Orvane 无法在其中保存任何修改。"
                              "请连接可以写入的主服务器，或请管理员取消只读设置。");
    // Only these two tables are probed, and only when they exist. The message uses the script's
    // spelling of the name taken from expectedTables, not the lower-case key.
    for (const QString& table : {QStringLiteral("customer"), QStringLiteral("pub_user")}) {
        if (!present.contains(table))
            continue;
        Cursor p = connection.query(
            QStringLiteral("select has_table_privilege('%1', 'INSERT') and has_table_privilege('%1', 'UPDATE') "
                           "and has_table_privilege('%1', 'DELETE')")
                .arg(table));
        if (p.next() && !p.value(0).toBool())
            return QStringLiteral("登录 %1 对数据表 %2 只有只读权限，Orvane 无法在其中保存任何修改。请管理员授予写入权限"
                                  "（grant insert, update, delete）。")
                .arg(connection.settings().user, expectedTables().value(table).name);
    }
    return {};
}

} // namespace

namespace SchemaCheck {

// The version that the last step of upgrade reaches. usable, problem and versionLine all compare
// against it.
int currentVersion() { return 4; }

bool Report::usable() const
{
    // An older version passes as long as nothing is missing; a newer version never passes, even
    // when complete.
    return initialised && missing.isEmpty() && readOnly.isEmpty() && version <= currentVersion();
}

// Checks run in a fixed order, and the first match wins: read-only comes even before
// uninitialised. Example: a marked version 2 database lacking a column gets the
// back-up-then-upgrade text. An unmarked database (version 1, marked false) lacking a column gets
// the restore text instead.
QString Report::problem() const
{
    if (!readOnly.isEmpty())
        return readOnly;
    if (!initialised)
        return QStringLiteral("数据库尚未初始化，请先运行 orvane-db init") + QStringLiteral("\n（%1）").arg(where);
    if (version > currentVersion())
        return QStringLiteral("数据库结构的版本是 %1，比本程序所知的版本 %2 新。请先把这台电脑上的 Orvane 更新到与数据库相同的版本。")
            .arg(version)
            .arg(currentVersion());
    if (!missing.isEmpty() && marked && version < currentVersion())
        return QStringLiteral("数据库结构是旧版本 %1，本程序需要版本 %2，缺少：%3。请先备份数据库（orvane-db backup 文件名），"
                              "再运行 orvane-db upgrade。")
            .arg(version)
            .arg(currentVersion())
            .arg(missing.join(QStringLiteral("、")));
    if (!missing.isEmpty())
        return QStringLiteral("数据库结构不完整，缺少：%1。请从备份恢复数据库（orvane-db restore 文件名），或请管理员检查是谁改动了数据库结构。")
            .arg(missing.join(QStringLiteral("、")));
    return {};
}

// Reports only the version and ignores missing and read-only. An unmarked database always has
// version 1, so the no-marker remark can only appear on the older-version line.
QString Report::versionLine() const
{
    if (!initialised)
        return QStringLiteral("数据库结构：尚未初始化");
    if (version > currentVersion())
        return QStringLiteral("数据库结构版本：%1（本程序为 %2，需要更新程序）").arg(version).arg(currentVersion());
    if (version < currentVersion())
        return QStringLiteral("数据库结构版本：%1%2（本程序为 %3，Orvane 可以照常使用它；运行 orvane-db upgrade 可升级）")
            .arg(version)
            .arg(marked ? QString() : QStringLiteral("，没有版本标记"))
            .arg(currentVersion());
    return QStringLiteral("数据库结构版本：%1（最新）").arg(version);
}

// initialised means any expected table other than the marker exists. The missing list is only
// built when initialised, so an empty database reports nothing missing. readOnly is always
// evaluated.
Report inspect(Connection& connection)
{
    Report r;
    r.where = describe(connection.settings());
    const QMap<QString, QStringList> present = presentTables(connection);
    const QMap<QString, TableColumns>& expected = expectedTables();
    const QString markerKey = kMarker.toLower();
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        if (it.key() == markerKey)
            continue;
        if (present.contains(it.key()))
            r.initialised = true;
    }
    // Version 1 is the default for unmarked databases. It also applies to a marker table with no
    // rows, where max() returns NULL.
    r.version = 1;
    r.marked = present.contains(markerKey);
    if (r.marked) {
        // max() makes several marker rows yield the highest version.
        Cursor q = connection.query(QStringLiteral("select max(Version) from ") + kMarker);
        if (q.next() && !q.value(0).isNull())
            r.version = q.value(0).toInt();
    }
    if (r.initialised) {
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            if (it.key() == markerKey)
                continue;
            const auto found = present.constFind(it.key());
            if (found == present.cend()) {
                r.missing << QStringLiteral("%1 表").arg(it->name);
                continue;
            }
            // Columns are compared in lower case but reported in the script's spelling, for
            // example "Customer.Code 列".
            for (const QString& column : it->columns) {
                if (!found->contains(column.toLower()))
                    r.missing << QStringLiteral("%1.%2 列").arg(it->name, column);
            }
        }
    }
    r.readOnly = readOnlyReason(connection, present);
    return r;
}

QStringList integrityProblems(Connection& connection, QString* method)
{
    QStringList problems;
    if (connection.engine() == Engine::SQLite) {
        if (method)
            *method = QStringLiteral("pragma integrity_check");
        Cursor q = connection.query(QStringLiteral("pragma integrity_check"));
        while (q.next()) {
            const QString line = q.value(0).toString();
            if (line != QLatin1String("ok"))
                problems << line;
        }
        return problems;
    }
    const QMap<QString, QStringList> present = presentTables(connection);
    const bool amcheck = connection.hasRows(QStringLiteral("select 1 from pg_extension where extname = 'amcheck'"));
    if (method)
        *method = amcheck ? QStringLiteral("读取每个数据表的全部行，amcheck 检查每个索引")
                          : QStringLiteral("读取每个数据表的全部行（索引检查需要 amcheck 扩展）");
    const QMap<QString, TableColumns>& expected = expectedTables();
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        if (!present.contains(it.key()))
            continue;
        try {
            // Every row turned into text: each page and each out-of-line value is read.
            connection.query(QStringLiteral("select count(*), sum(length(t::text)) from %1 t").arg(it.key())).next();
        } catch (const DbError& e) {
            problems << QStringLiteral("%1 表：%2").arg(it->name, e.message());
        }
        if (!amcheck)
            continue;
        try {
            // Runs bt_index_check on every index of the table. The empty loop drains the rows so
            // that each call executes and any failure surfaces as a DbError inside this try.
            Cursor q = connection.query(QStringLiteral("select bt_index_check(indexrelid) from pg_index where indrelid = '%1'::regclass")
                                            .arg(it.key()));
            while (q.next()) {
            }
        } catch (const DbError& e) {
            problems << QStringLiteral("%1 表的索引：%2").arg(it->name, e.message());
        }
    }
    return problems;
}

// An empty server name is shown as ".".
QString describe(const ConnectionSettings& s)
{
    if (s.engine == Engine::SQLite)
        return QStringLiteral("SQLite 数据库文件 %1").arg(QDir::toNativeSeparators(s.sqliteFilePath()));
    return QStringLiteral("PostgreSQL 服务器 %1 上的数据库 %2").arg(s.server.isEmpty() ? QStringLiteral(".") : s.server, s.database);
}

// Only a read-only SQLite file or folder replaces the message. A missing file, or any PostgreSQL
// failure, returns the engine's message unchanged.
QString openFailure(const ConnectionSettings& settings, const QString& message)
{
    if (settings.engine == Engine::SQLite) {
        if (QString readOnly = sqliteFileReadOnly(settings.sqliteFilePath()); !readOnly.isEmpty())
            return readOnly;
    }
    return message;
}

// Both failure paths prefix the data module's connect-failure text. A DbError raised by inspect,
// including a missing schema script, is reported the same way as a failed open.
QString openFor(DataModule& module)
{
    try {
        module.DataModuleCreate();
    } catch (const DbError& e) {
        QString why = e.message();
        try {
            // readSettings can fail too; the engine's message is then kept as it was.
            why = openFailure(module.readSettings(), why);
        } catch (const DbError&) {
            // The settings themselves are what failed; the message says so.
        }
        return DataModule::connectFailureText() + QLatin1Char('\n') + why;
    }
    try {
        const Report r = inspect(module.connection());
        return r.usable() ? QString() : r.problem();
    } catch (const DbError& e) {
        return DataModule::connectFailureText() + QLatin1Char('\n') + e.message();
    }
}

QList<int> upgrade(Connection& connection)
{
    // Each step brings the schema from the version before it to `to`; the marker is written in the
    // same transaction.
    struct Step {
        int to;
        QString sql;
    };
    // SQLite steps 3 and 4 carry no SQL, so for that engine only the marker update moves the
    // version.
    const bool pg = connection.engine() == Engine::PostgreSQL;
    // Steps must stay in ascending order of to: passed.last() is taken as the version the database
    // is left at.
    const QList<Step> steps = {
        {2, QStringLiteral("create table Orvane_Schema (Version integer not null);\n"
                           "insert into Orvane_Schema (Version) values (2)")},
        // The server's Customer change counter, the key-collecting aggregate and the trigram index
        // of company names (the embedded engine needs none of them). Written so that a partly
        // prepared database takes it too.
        {3, pg ? QStringLiteral(
                     "create extension if not exists pg_trgm;\n"
                     "create index if not exists Customer_Company_Trgm on Customer using gin ((Company_Name::text) gin_trgm_ops);\n"
                     "create table if not exists Orvane_Change (Customer_Changes bigint not null);\n"
                     "insert into Orvane_Change (Customer_Changes) select 0 where not exists (select 1 from Orvane_Change);\n"
                     "create or replace function orvane_customer_changed() returns trigger language plpgsql as $$\n"
                     "begin\n  update Orvane_Change set Customer_Changes = Customer_Changes + 1;\n  return null;\nend\n$$;\n"
                     "drop trigger if exists Customer_Changed on Customer;\n"
                     "create trigger Customer_Changed after insert or update or delete or truncate on Customer\n"
                     "  for each statement execute function orvane_customer_changed();\n"
                     "drop aggregate if exists orvane_keys(integer);\n"
                     "create aggregate orvane_keys(integer) (sfunc = array_append, stype = integer[], combinefunc = array_cat,\n"
                     "  parallel = safe)")
               : QString()},
        // The counter moves once per transaction, not once per statement.
        {4, pg ? QStringLiteral(
                     "create or replace function orvane_customer_changed() returns trigger language plpgsql as $$\n"
                     "begin\n"
                     "  if current_setting('orvane.customer_changed', true) is distinct from 'y' then\n"
                     "    update Orvane_Change set Customer_Changes = Customer_Changes + 1;\n"
                     "    perform set_config('orvane.customer_changed', 'y', true);\n"
                     "  end if;\n"
                     "  return null;\nend\n$$")
               : QString()},
    };

    // Refuses uninitialised, read-only and newer databases. An older database with missing parts
    // is accepted, and the check after the steps decides whether it is complete.
    const Report before = inspect(connection);
    if (!before.initialised)
        throw DbError(before.problem());
    if (!before.readOnly.isEmpty())
        throw DbError(before.readOnly);
    if (before.version > currentVersion())
        throw DbError(before.problem());
    QList<int> passed;
    for (const Step& step : steps) {
        // Example: a version 2 database runs steps 3 and 4 and returns {3, 4}; a version 4
        // database runs nothing and returns {}.
        if (step.to <= before.version)
            continue;
        QSqlDatabase db = connection.database();
        if (!db.transaction())
            throw DbError(QStringLiteral("无法开始事务：%1").arg(db.lastError().text()));
        try {
            connection.execute(step.sql);
            // Step 2's own SQL inserts the first marker row, so only later steps update it.
            if (step.to > 2)
                connection.execute(QStringLiteral("update Orvane_Schema set Version = %1").arg(step.to));
        } catch (const DbError& e) {
            // The rollback undoes both the step's statements and its marker update, leaving the
            // version at the last committed step.
            db.rollback();
            throw DbError(QStringLiteral("升级到版本 %1 失败，数据库保持版本 %2：%3").arg(step.to).arg(passed.isEmpty() ? before.version : passed.last()).arg(e.message()));
        }
        if (!db.commit())
            throw DbError(QStringLiteral("升级到版本 %1 时无法提交：%2").arg(step.to).arg(db.lastError().text()));
        passed << step.to;
    }
    // Steps already committed stay in place even when this final check throws.
    const Report after = inspect(connection);
    if (!after.missing.isEmpty())
        throw DbError(QStringLiteral("升级后数据库结构仍不完整，缺少：%1").arg(after.missing.join(QStringLiteral("、"))));
    return passed;
}

} // namespace SchemaCheck
