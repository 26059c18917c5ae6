// orvane-db: prepares the database that Account.Ini names, fills it with demo customers, backs it
// up, restores it, checks it and upgrades its schema.
//   orvane-db [--ini FILE] init
//   orvane-db [--ini FILE] [--seed S] demo N
//   orvane-db [--ini FILE] backup OUT
//   orvane-db [--ini FILE] [--force] restore IN
//   orvane-db [--ini FILE] check
//   orvane-db [--ini FILE] upgrade
// Exit status: 0 done, 1 the work failed (check: the database is not sound), 2 wrong arguments,
// 3 Account.Ini missing or incomplete, 4 unknown Engine, 5 database already initialised, 6 database
// not reachable, 7 database not initialised, 8 restore refused: the database holds customers.
#include "core/data_files.h"
#include "core/data_module.h"
#include "db/backup.h"
#include "db/schema.h"
#include "db/schema_check.h"
#include "platform/connection.h"
#include "platform/db_error.h"
#include "platform/sql_text.h"

#include <QCommandLineParser>
#include <algorithm>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <memory>

namespace {

// Returned from main as the process exit status. complain() hands its status back so that a
// failure path can return it in one statement.
enum Status {
    Done = 0,
    Failed = 1,
    Usage = 2,
    NoIni = 3,
    BadEngine = 4,
    AlreadyThere = 5,
    Unreachable = 6,
    NotThere = 7,
    HoldsCustomers = 8,
};

// Flushes after each line, so progress shows at once even when stdout goes to a pipe or a file.
void say(const QString& text)
{
    std::fputs(text.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Returns the status it is given, unchanged. The text goes to stderr with the program's name in
// front.
int complain(Status status, const QString& text)
{
    std::fputs(("orvane-db: " + text).toUtf8().constData(), stderr);
    std::fputc('\n', stderr);
    return status;
}

// iniPath is kept absolute so that messages name the file wherever the program was started.
struct Settings {
    ConnectionSettings connection;
    QString iniPath;
};

// Reads Account.Ini as the client reads it. Returns a status other than Done on failure (already reported).
Status readSettings(const QString& iniPath, bool searched, Settings& out)
{
    out.iniPath = QFileInfo(iniPath).absoluteFilePath();
    const QString shown = QDir::toNativeSeparators(out.iniPath);
    // searched is true when no --ini was given; the message then comes from DataFiles rather than
    // naming the path.
    if (!QFileInfo(iniPath).isFile()) {
        complain(NoIni, QStringLiteral("%1。请在其中写好 [Pellacor] 节的 Engine、ServerName、DataBase、"
                                       "DBLogon、LogonPass（见 README.md）。")
                            .arg(searched ? DataFiles::accountIniMissingText() : QStringLiteral("找不到配置文件 ") + shown));
        return NoIni;
    }
    DataModule module(out.iniPath);
    // Engine is checked on its own before the full read, so an unknown engine gets status 4 rather
    // than 3.
    const QString engine = module.ReadConfigValue(QStringLiteral("Engine"));
    if (!ConnectionSettings::parseEngine(engine)) {
        complain(BadEngine, QStringLiteral("配置文件 %1 中的 Engine=%2 无法识别，应为 sqlite 或 postgresql（空白即 sqlite）。")
                                .arg(shown, engine));
        return BadEngine;
    }
    // Any DbError from the full read counts as an incomplete file and gives status 3.
    try {
        out.connection = module.readSettings();
    } catch (const DbError& e) {
        complain(NoIni, e.message());
        return NoIni;
    }
    // A blank DataBase entry is refused here, before any connection is tried.
    if (out.connection.database.trimmed().isEmpty()) {
        complain(NoIni, QStringLiteral("配置文件 %1 中没有指定数据库 (DataBase)。").arg(shown));
        return NoIni;
    }
    return Done;
}

QString describe(const ConnectionSettings& s) { return SchemaCheck::describe(s); }

int runInit(const Settings& settings)
{
    const ConnectionSettings& s = settings.connection;
    // Set only when this run made the SQLite file, so a file that was already there is never
    // removed.
    bool createdFile = false;
    QString sqlitePath;
    if (s.engine == Engine::SQLite) {
        sqlitePath = s.sqliteFilePath();
        if (!QFileInfo::exists(sqlitePath)) {
            try {
                Schema::createSqliteFile(sqlitePath);
            } catch (const DbError& e) {
                return complain(Unreachable, e.message());
            }
            createdFile = true;
        }
    }
    // A file this run created is removed again when the run fails, so that nothing half-made is left.
    auto dropCreatedFile = [&] {
        if (createdFile) {
            QFile::remove(sqlitePath);
            // The -wal and -shm companions that SQLite keeps beside a database in WAL mode are
            // removed as well.
            QFile::remove(sqlitePath + QStringLiteral("-wal"));
            QFile::remove(sqlitePath + QStringLiteral("-shm"));
        }
    };

    auto connection = std::make_unique<Connection>(s);
    bool createdDatabase = false;
    try {
        connection->open();
    } catch (const DbError& e) {
        // For SQLite a failed open ends the run with status 6, after removing the file if this run
        // made it.
        if (s.engine == Engine::SQLite) {
            dropCreatedFile();
            return complain(Unreachable, QStringLiteral("数据库连接不上：%1").arg(SchemaCheck::openFailure(s, e.message())));
        }
        // For PostgreSQL a failed open leads to creating the database, passing the first error
        // along. A new Connection then replaces the failed one.
        try {
            Schema::createPostgresDatabase(s, e.message());
            createdDatabase = true;
            connection = std::make_unique<Connection>(s);
            connection->open();
        } catch (const DbError& again) {
            return complain(Unreachable, QStringLiteral("数据库连接不上：%1").arg(again.message()));
        }
    }
    try {
        // An initialised database is left untouched, and the run ends with status 5.
        if (Schema::isPresent(*connection))
            return complain(AlreadyThere, QStringLiteral("%1 已经初始化过（其中已有 Orvane 的数据表），没有做任何改动。")
                                              .arg(describe(s)));
        Schema::create(*connection);
    } catch (const DbError& e) {
        // The connection is destroyed before the files are removed.
        connection.reset();
        dropCreatedFile();
        return complain(Failed, e.message());
    }
    // Reported only once the schema has been created as well.
    if (createdDatabase)
        say(QStringLiteral("已建立数据库 %1。").arg(s.database));
    say(QStringLiteral("已初始化 %1：数据表、索引、内置用户 Admin（密码为空）和字典条目。").arg(describe(s)));
    return Done;
}

int runDemo(const Settings& settings, qint64 count, quint32 seed)
{
    const ConnectionSettings& s = settings.connection;
    Connection connection(s);
    try {
        connection.open();
    } catch (const DbError& e) {
        return complain(Unreachable, QStringLiteral("数据库连接不上：%1").arg(SchemaCheck::openFailure(s, e.message())));
    }
    try {
        if (!Schema::isPresent(connection))
            return complain(NotThere, QStringLiteral("%1 还没有初始化，请先运行 orvane-db init。").arg(describe(s)));
        Schema::DemoOptions options;
        options.count = count;
        options.seed = seed;
        // Progress is shown every tenth of the count, but no more often than every 100,000. One
        // million customers report at each 100,000, five million at each 500,000, and 50,000 never
        // report.
        const qint64 step = std::max<qint64>(100000, count / 10);
        qint64 lastShown = 0;
        options.progress = [&](qint64 done) {
            // done < count leaves out the last batch, which the summary line covers.
            if (done - lastShown >= step && done < count) {
                lastShown = done;
                say(QStringLiteral("已添加 %1 / %2 ……").arg(done).arg(count));
            }
        };
        QElapsedTimer timer;
        timer.start();
        const qint64 added = Schema::addDemoCustomers(connection, options);
        const double seconds = static_cast<double>(timer.elapsed()) / 1000.0;
        // The time is shown in seconds with one decimal.
        say(QStringLiteral("已向 %1 添加 %2 个演示客户，用时 %3 秒。").arg(describe(s)).arg(added).arg(seconds, 0, 'f', 1));
    } catch (const DbError& e) {
        return complain(Failed, e.message());
    }
    return Done;
}

// Opens the database for the commands that need it prepared; a status other than Done when it
// cannot (already reported).
Status openPrepared(const ConnectionSettings& s, Connection& connection)
{
    // A failed open gives 6, a missing schema 7, and an error while looking for the schema 1. Each
    // is reported before returning.
    try {
        connection.open();
    } catch (const DbError& e) {
        complain(Unreachable, QStringLiteral("数据库连接不上：%1").arg(SchemaCheck::openFailure(s, e.message())));
        return Unreachable;
    }
    try {
        if (!Schema::isPresent(connection)) {
            complain(NotThere, QStringLiteral("数据库尚未初始化，请先运行 orvane-db init（%1）").arg(describe(s)));
            return NotThere;
        }
    } catch (const DbError& e) {
        complain(Failed, e.message());
        return Failed;
    }
    return Done;
}

int runBackup(const Settings& settings, const QString& out)
{
    const ConnectionSettings& s = settings.connection;
    {
        // The probe lives in its own block, so it is closed before Backup::backup, which takes
        // only the settings, runs. It only confirms that the database is reachable and
        // initialised.
        Connection probe(s);
        if (const Status status = openPrepared(s, probe); status != Done)
            return status;
    }
    try {
        QElapsedTimer timer;
        timer.start();
        const Backup::Written w = Backup::backup(s, out);
        say(QStringLiteral("已把 %1 备份到 %2：%3，其中有 %4 个客户，用时 %5 秒。")
                .arg(describe(s), w.file, Backup::sizeText(w.bytes))
                .arg(w.customers)
                .arg(static_cast<double>(timer.elapsed()) / 1000.0, 0, 'f', 1));
    } catch (const DbError& e) {
        // Backup::backup leaves no file under out on failure, so the message states that nothing
        // was written.
        return complain(Failed, QStringLiteral("备份失败，没有写出 %1：%2").arg(QDir::toNativeSeparators(out), e.message()));
    }
    return Done;
}

int runRestore(const Settings& settings, const QString& in, bool force)
{
    const ConnectionSettings& s = settings.connection;
    // No openPrepared here: the database does not have to be reachable or initialised before
    // Backup::restore is called.
    try {
        const Backup::Restored r = Backup::restore(s, in, force);
        say(QStringLiteral("已用备份 %1 恢复 %2：现有 %3 个客户（恢复前 %4 个）。")
                .arg(QDir::toNativeSeparators(QFileInfo(in).absoluteFilePath()), describe(s))
                .arg(r.customersAfter)
                .arg(r.customersBefore));
    } catch (const Backup::Refused& e) {
        // Refused derives from DbError, so its handler must come first; otherwise refusals would
        // exit with 1 instead of 8.
        return complain(HoldsCustomers, e.message());
    } catch (const DbError& e) {
        return complain(Failed, e.message());
    }
    return Done;
}

int runCheck(const Settings& settings)
{
    const ConnectionSettings& s = settings.connection;
    Connection connection(s);
    try {
        connection.open();
    } catch (const DbError& e) {
        return complain(Unreachable, QStringLiteral("数据库连接不上：%1").arg(SchemaCheck::openFailure(s, e.message())));
    }
    say(QStringLiteral("检查 %1").arg(describe(s)));
    // The engine's own check first: a damaged file may fail every other read.
    QString method;
    // Holds the problems from the engine's check, or the error that stopped the check, which also
    // counts as damage.
    QStringList damage;
    try {
        damage = SchemaCheck::integrityProblems(connection, &method);
    } catch (const DbError& e) {
        damage << e.message();
    }
    // At most the first 20 problems are listed, each on its own indented line.
    if (damage.isEmpty())
        say(QStringLiteral("完整性检查（%1）：没有发现问题").arg(method));
    else
        say(QStringLiteral("完整性检查（%1）发现问题：\n  %2").arg(method, damage.mid(0, 20).join(QStringLiteral("\n  "))));
    const QString damaged = QStringLiteral("数据库已损坏。请停止使用它，用最近的备份恢复（orvane-db restore 文件名）。");
    try {
        const SchemaCheck::Report report = SchemaCheck::inspect(connection);
        // A database that is not initialised and not damaged gives 7. A damaged one goes on to
        // report what it can and then exits with 1.
        if (!report.initialised && damage.isEmpty())
            return complain(NotThere, report.problem());
        say(report.versionLine());
        if (report.missing.isEmpty())
            say(QStringLiteral("数据表和列：齐全"));
        else
            say(QStringLiteral("数据表和列：缺少 %1").arg(report.missing.join(QStringLiteral("、"))));
        if (!report.readOnly.isEmpty())
            say(QStringLiteral("写入：") + report.readOnly);
        if (!damage.isEmpty())
            return complain(Failed, damaged);
        // An undamaged database can still fail here when the report says it is not usable.
        if (!report.usable())
            return complain(Failed, report.problem());
        say(QStringLiteral("数据库正常。"));
    } catch (const DbError& e) {
        // If the engine had already found damage, an error while inspecting is put down to it, and
        // the damage message is shown instead.
        return complain(Failed, damage.isEmpty() ? e.message() : damaged);
    }
    return Done;
}

int runUpgrade(const Settings& settings)
{
    const ConnectionSettings& s = settings.connection;
    Connection connection(s);
    if (const Status status = openPrepared(s, connection); status != Done)
        return status;
    try {
        // Lists the versions applied, in order. The list is empty when the schema was already
        // current.
        const QList<int> passed = SchemaCheck::upgrade(connection);
        if (passed.isEmpty()) {
            say(QStringLiteral("%1 的结构已经是版本 %2，不需要升级。").arg(describe(s)).arg(SchemaCheck::currentVersion()));
        } else {
            QStringList versions;
            for (const int v : passed)
                versions << QString::number(v);
            say(QStringLiteral("已把 %1 的结构升级到版本 %2。").arg(describe(s), versions.join(QStringLiteral("、"))));
        }
    } catch (const DbError& e) {
        return complain(Failed, e.message());
    }
    return Done;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvane-db"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "为 Orvane 准备数据库（init）、添加演示客户（demo N）、备份（backup 文件）、恢复（restore 文件）、检查（check）或升级结构（upgrade）。"));
    parser.addHelpOption();
    const QCommandLineOption iniOption(QStringLiteral("ini"), QStringLiteral("要读取的 Account.Ini（默认为程序目录中的那一个，没有时为 ~/.config/orvane/Account.Ini）。"),
                                       QStringLiteral("FILE"));
    const QCommandLineOption seedOption(QStringLiteral("seed"), QStringLiteral("演示数据的随机种子（相同种子生成相同数据）。"),
                                        QStringLiteral("S"), QString::number(Schema::DemoOptions().seed));
    const QCommandLineOption forceOption(QStringLiteral("force"), QStringLiteral("restore：数据库中已有客户时也用备份替换。"));
    parser.addOption(iniOption);
    parser.addOption(seedOption);
    parser.addOption(forceOption);
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("init、demo、backup、restore、check 或 upgrade"));
    parser.addPositionalArgument(QStringLiteral("argument"), QStringLiteral("demo 要添加的客户数量；backup、restore 的备份文件"),
                                 QStringLiteral("[N|FILE]"));
    // parse() is used rather than process(), so errors return status 2 here and --help is handled
    // below with status 0 instead of the parser ending the program.
    if (!parser.parse(QCoreApplication::arguments()))
        return complain(Usage, parser.errorText());
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
        say(parser.helpText());
        return Done;
    }

    const QStringList args = parser.positionalArguments();
    const QString command = args.value(0);
    const QString usage = QStringLiteral("用法：orvane-db [--ini FILE] init | [--seed S] demo N | backup 文件 | [--force] restore 文件 | check | upgrade");
    qint64 count = 0;
    quint32 seed = 0;
    // Arguments are checked before Account.Ini is read, so a usage mistake gives 2 without
    // touching any configuration.
    if (command == QLatin1String("init") || command == QLatin1String("check") || command == QLatin1String("upgrade")) {
        if (args.size() != 1)
            return complain(Usage, usage);
    } else if (command == QLatin1String("demo")) {
        bool ok = false;
        // toLongLong fails on text and on numbers beyond 64 bits; the range of 1 to 100,000,000 is
        // checked next.
        count = args.value(1).toLongLong(&ok);
        if (args.size() != 2 || !ok || count < 1 || count > 100000000)
            return complain(Usage, QStringLiteral("demo 需要一个 1 到 100000000 之间的客户数量。\n") + usage);
        // --seed is read only for demo. toUInt rejects negative numbers and text, and the default
        // comes from Schema::DemoOptions.
        seed = parser.value(seedOption).toUInt(&ok);
        if (!ok)
            return complain(Usage, QStringLiteral("--seed 需要一个非负整数。"));
    } else if (command == QLatin1String("backup") || command == QLatin1String("restore")) {
        if (args.size() != 2 || args.value(1).trimmed().isEmpty())
            return complain(Usage, QStringLiteral("%1 需要一个备份文件名。\n").arg(command) + usage);
    } else {
        return complain(Usage, usage);
    }
    // --force is accepted only with restore, even though other commands would ignore it.
    if (parser.isSet(forceOption) && command != QLatin1String("restore"))
        return complain(Usage, QStringLiteral("--force 只用于 restore。\n") + usage);

    const QString iniPath = parser.isSet(iniOption) ? parser.value(iniOption) : DataFiles::accountIni();
    Settings settings;
    // searched is true only when no --ini was given, which chooses the missing-file message.
    if (const Status status = readSettings(iniPath, !parser.isSet(iniOption), settings); status != Done)
        return status;
    if (command == QLatin1String("init"))
        return runInit(settings);
    if (command == QLatin1String("demo"))
        return runDemo(settings, count, seed);
    if (command == QLatin1String("backup"))
        return runBackup(settings, args.value(1));
    if (command == QLatin1String("restore"))
        return runRestore(settings, args.value(1), parser.isSet(forceOption));
    if (command == QLatin1String("check"))
        return runCheck(settings);
    // Every other command was rejected or dispatched above, so what remains is upgrade.
    return runUpgrade(settings);
}
