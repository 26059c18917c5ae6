#pragma once

#include "platform/connection_settings.h"

#include <QString>
#include <QStringList>
#include <functional>

// What the benchmark programs share: printing, timing, and the generated databases they measure on,
// kept between runs (a SQLite file, and the data folder of a PostgreSQL cluster of their own)
// because building a million rows takes a while.
namespace Bench {

// One line on standard output, flushed at once.
void say(const QString& line);

struct Stats {
    double median = 0;
    double min = 0;
};
// Runs work repeat times, prepare before each run outside the clock; milliseconds.
Stats measure(int repeat, const std::function<void()>& prepare, const std::function<void()>& work);

// "customers-<rows>.db" in cacheDir with the schema and rows demo customers, built when missing or
// when rebuild is set.
ConnectionSettings sqliteDatabase(const QString& cacheDir, qint64 rows, bool rebuild);
// The database "orvane_bench_<rows>" on the server, built the same way.
ConnectionSettings pgDatabase(ConnectionSettings server, qint64 rows, bool rebuild);

QString pgBinDir();
// Runs a PostgreSQL tool (as the postgres user when we are root); its exit code, -1 when it crashed.
int runTool(const QString& program, const QStringList& args, QString* output = nullptr);

// A cluster of the bench's own in cacheDir/pg: started with the test script the first time, started
// again on its kept data folder afterwards.
class OwnCluster {
public:
    OwnCluster(QString dir, QString script) : m_dir(std::move(dir)), m_script(std::move(script)) {}
    ~OwnCluster() { stop(); }
    OwnCluster(const OwnCluster&) = delete;
    OwnCluster& operator=(const OwnCluster&) = delete;

    int start();   // the port
    void stop();

private:
    QString m_dir;
    QString m_script;
    bool m_started = false;
};

} // namespace Bench
