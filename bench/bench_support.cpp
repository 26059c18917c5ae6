/*
 * Builds and keeps the databases the benchmark programs measure on, and times work. sqliteDatabase
 * and pgDatabase reuse a database of the requested row count when one is there and pass it through
 * upgradeKept; otherwise they build it with fill, which creates the schema, adds demo customers
 * while printing progress, and analyzes. OwnCluster::start finds or starts a local PostgreSQL
 * cluster, using runTool and pgBinDir or the test script, and returns its port. stop acts only
 * when start started something. Every line of output goes through say.
 */
#include "bench/bench_support.h"

#include "db/schema.h"
#include "db/schema_check.h"
#include "platform/connection.h"
#include "platform/db_error.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace Bench {

namespace {

// A database kept from an earlier build takes the schema's newer steps.
void upgradeKept(const ConnectionSettings& s)
{
    // Opened only to run the schema's upgrade steps. SchemaCheck::upgrade returns the versions it
    // passed, so an empty list means the kept database was already current and no analyze is
    // spent.
    Connection c(s);
    c.open();
    const QList<int> passed = SchemaCheck::upgrade(c);
    if (!passed.isEmpty()) {
        // Analyze refreshes the planner's statistics after the upgrade, so the measured queries
        // are not planned on old figures.
        c.execute(QStringLiteral("analyze"));
        say(QStringLiteral("  upgraded the kept database's schema to version %1").arg(passed.last()));
    }
}

// Expects an open connection to an empty database. It creates the schema, then adds rows demo
// customers.
void fill(Connection& c, qint64 rows)
{
    Schema::create(c);
    Schema::DemoOptions o;
    o.count = rows;
    QElapsedTimer t;
    t.start();
    qint64 last = 0;
    // Prints when at least 100000 rows have been added since the last printed line, and once more
    // at the end. If the callback comes every 1000 rows and rows is 250000, lines appear at
    // 100000, 200000 and 250000.
    o.progress = [&](qint64 done) {
        if (done - last >= 100000 || done == rows) {
            last = done;
            say(QStringLiteral("  ... %1 rows, %2 s").arg(done).arg(t.elapsed() / 1000.0, 0, 'f', 1));
        }
    };
    Schema::addDemoCustomers(c, o);
    c.execute(QStringLiteral("analyze"));
    say(QStringLiteral("  built %1 customers in %2 s").arg(rows).arg(t.elapsed() / 1000.0, 0, 'f', 1));
}

} // namespace

void say(const QString& line)
{
    // Written as UTF-8 bytes through stdio and flushed at each line, so a line appears at once
    // even when stdout is a pipe.
    const QByteArray b = line.toUtf8() + '\n';
    std::fwrite(b.constData(), 1, b.size(), stdout);
    std::fflush(stdout);
}

// Only work is timed; prepare runs before the timer starts. Times are taken in nanoseconds and
// kept in milliseconds. After sorting, the median is the element at size/2, which is the upper
// middle for an even count (with 4 runs, the third fastest), and the minimum is the first element.
// repeat must be at least 1, because ms[0] is read.
Stats measure(int repeat, const std::function<void()>& prepare, const std::function<void()>& work)
{
    std::vector<double> ms;
    for (int i = 0; i < repeat; ++i) {
        if (prepare)
            prepare();
        QElapsedTimer t;
        t.start();
        work();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.front()};
}

// The file name carries the row count, so databases of different sizes sit side by side in
// cacheDir. rebuild deletes the file first, so the existence test fails and a build runs.
ConnectionSettings sqliteDatabase(const QString& cacheDir, qint64 rows, bool rebuild)
{
    ConnectionSettings s;
    s.engine = Engine::SQLite;
    s.baseDir = cacheDir;
    s.database = QStringLiteral("customers-%1.db").arg(rows);
    const QString path = s.sqliteFilePath();
    if (rebuild)
        QFile::remove(path);
    if (QFileInfo::exists(path)) {
        say(QStringLiteral("SQLite: reusing %1").arg(path));
        upgradeKept(s);
        return s;
    }
    say(QStringLiteral("SQLite: building %1").arg(path));
    // Built under another name first, so an interrupted build is never taken for a finished one.
    ConnectionSettings building = s;
    building.database += QStringLiteral(".building");
    QFile::remove(building.sqliteFilePath());
    Schema::createSqliteFile(building.sqliteFilePath());
    {
        Connection c(building);
        c.open();
        fill(c, rows);
        c.close();
    }
    // The rename is the last step, so only a finished build ever has the final name. QFile::rename
    // does not overwrite an existing file, and the existence test above has already ruled one out.
    if (!QFile::rename(building.sqliteFilePath(), path))
        throw DbError(QStringLiteral("cannot rename %1").arg(building.sqliteFilePath()));
    return s;
}

// Returns the bin folder of the highest-numbered version under /usr/lib/postgresql. Versions are
// sorted by number, so 9 comes before 16, where a text sort would put 16 first. Returns an empty
// string when no version folder exists.
QString pgBinDir()
{
    QDir root(QStringLiteral("/usr/lib/postgresql"));
    QStringList versions = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versions.begin(), versions.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    return versions.isEmpty() ? QString() : root.filePath(versions.last() + QStringLiteral("/bin"));
}

// Output and errors come through one merged channel. As root, the tool runs through runuser as the
// postgres user, because the PostgreSQL server tools refuse to run as root. The wait lasts at most
// 300000 ms, that is five minutes.
int runTool(const QString& program, const QStringList& args, QString* output)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (geteuid() == 0) {
        p.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), program} + args);
    } else {
        p.start(program, args);
    }
    p.waitForFinished(300000);
    if (output)
        *output = QString::fromLocal8Bit(p.readAll());
    // A crash gives -1, so callers treat only 0 as success.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Reuse needs the database to exist, to hold the schema and to have exactly rows customers.
// Anything else causes a drop, a fresh create and a fill.
ConnectionSettings pgDatabase(ConnectionSettings server, qint64 rows, bool rebuild)
{
    ConnectionSettings admin = server;
    admin.database = QStringLiteral("postgres");
    ConnectionSettings s = server;
    s.database = QStringLiteral("orvane_bench_%1").arg(rows);
    Connection a(admin);
    a.open();
    const bool exists = a.hasRows(QStringLiteral("select 1 from pg_database where datname='%1'").arg(s.database));
    if (exists && !rebuild) {
        Connection c(s);
        c.open();
        bool complete = false;
        try {
            // A half-built database, such as one left by an interrupted fill, fails one of these
            // tests or throws; both cases count as incomplete, so it is rebuilt.
            complete = Schema::isPresent(c) && c.countRows(QStringLiteral("select * from Customer")) == rows;
        } catch (const DbError&) {
        }
        if (complete) {
            say(QStringLiteral("PostgreSQL: reusing database %1").arg(s.database));
            // Closed before upgradeKept opens its own connection.
            c.close();
            upgradeKept(s);
            return s;
        }
    }
    say(QStringLiteral("PostgreSQL: building database %1").arg(s.database));
    a.execute(QStringLiteral("drop database if exists %1").arg(s.database));
    // template0 is needed when the new database's encoding may differ from template1's.
    a.execute(QStringLiteral("create database %1 encoding 'UTF8' template template0").arg(s.database));
    Connection c(s);
    c.open();
    fill(c, rows);
    return s;
}

// A kept data folder is recognized by its PG_VERSION file. The port comes from postgresql.conf,
// and the last line reading exactly "port = N" wins. Two tries follow: pg_ctl status, then pg_ctl
// start, waiting up to 60 s. If both fail or no port was found, the script makes a new cluster.
int OwnCluster::start()
{
    const QString data = m_dir + QStringLiteral("/data");
    if (QFileInfo::exists(data + QStringLiteral("/PG_VERSION"))) {
        QFile conf(data + QStringLiteral("/postgresql.conf"));
        int port = 0;
        if (conf.open(QIODevice::ReadOnly)) {
            static const QRegularExpression re(QStringLiteral(R"(^port = (\d+)$)"), QRegularExpression::MultilineOption);
            auto it = re.globalMatch(QString::fromUtf8(conf.readAll()));
            while (it.hasNext())
                port = it.next().captured(1).toInt();
        }
        QString log;
        // Already running (started by hand, say): used as it is and left running.
        if (port > 0 && runTool(pgBinDir() + QStringLiteral("/pg_ctl"), {QStringLiteral("-D"), data, QStringLiteral("status")}, &log) == 0) {
            say(QStringLiteral("PostgreSQL: using the kept cluster already running on port %1").arg(port));
            // m_started stays false here, so stop() leaves a cluster that was already running as
            // it is.
            return port;
        }
        if (port > 0
            && runTool(pgBinDir() + QStringLiteral("/pg_ctl"),
                       {QStringLiteral("-D"), data, QStringLiteral("-l"), m_dir + QStringLiteral("/server.log"),
                        QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("start")},
                       &log)
                   == 0) {
            // Started by this object, so stop() will shut it down.
            m_started = true;
            say(QStringLiteral("PostgreSQL: restarted the kept cluster on port %1").arg(port));
            return port;
        }
        say(QStringLiteral("PostgreSQL: the kept cluster did not start (%1); making a new one").arg(log.trimmed()));
    }
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // The script's start is expected to leave dir/port. If that file is missing, the script's
    // output becomes the error text.
    p.start(QStringLiteral("bash"), {m_script, QStringLiteral("start"), m_dir});
    p.waitForFinished(300000);
    QFile portFile(m_dir + QStringLiteral("/port"));
    if (!portFile.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("the PostgreSQL cluster did not start: ") + QString::fromLocal8Bit(p.readAll()));
    m_started = true;
    // A port file that does not hold a number gives 0.
    return QString::fromUtf8(portFile.readAll()).trimmed().toInt();
}

void OwnCluster::stop()
{
    if (!m_started)
        return;
    // Cleared before stopping, so a second call, such as the destructor's after an explicit stop,
    // does nothing.
    m_started = false;
    QProcess p;
    p.start(QStringLiteral("bash"), {m_script, QStringLiteral("stop"), m_dir});
    p.waitForFinished(120000);
}

} // namespace Bench
