// orvane-bench-exchange: the customer export, the customer import and the workbook reader at scale,
// on SQLite and PostgreSQL. Prints figures; asserts nothing.
//
// Every measured run is a child process of its own (this program started again with --child), so
// that its peak memory is the child's own high-water mark of resident memory (VmHWM, read by the
// child at its end), with nothing of the other runs in it. (The maximum resident set that wait4
// reports is no use here: the kernel carries it over from the parent's memory through the exec.) Times are taken inside the child around the work itself: the
// export from the query's start to the closed workbook, the import from opening the file to the last
// row stored, the reader from opening the file to the last cell read. Connecting is not included.
// The child's processor time (user and system, as wait4 reports it) is printed too: on a shared
// machine it says more than the clock.
//
// Next to the export runs libxlsxwriter alone: the same program writing the same cells (read back
// from the exported workbook into a tab-separated file first) with the same format in its
// constant-memory mode, straight from the file's bytes, so its figure is what the library itself
// costs.
#include "bench/bench_support.h"
#include "core/data_module.h"
#include "customer/customer_export.h"
#include "customer/customer_import.h"
#include "db/schema.h"
#include "office/workbook_reader.h"
#include "office/workbook_writer.h"
#include "platform/connection.h"
#include "platform/db_error.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>
#include <xlsxwriter.h>

// The current environment, passed unchanged to each spawned child.
extern char** environ;

namespace {

using namespace Bench;

// ------------------------------------------------------------------ the children

struct ChildResult {
    // Wall time of the measured work inside the child, in milliseconds.
    double ms = 0;
    // Exported rows, written data rows, data rows read (header excluded) or imported rows,
    // depending on the mode.
    qint64 rows = 0;
    qint64 extra = 0;    // import: rows skipped as repeats; reader: characters read
    double peakMb = 0;   // the child's high-water mark of resident memory
    double cpuS = 0;     // user and system time of the whole child, its start and connection included
};

// The connection as the child's hidden options. A SQLite database travels as its full file path,
// so the child does not need baseDir.
QStringList settingsArgs(const ConnectionSettings& s)
{
    return {QStringLiteral("--c-engine"), s.engine == Engine::SQLite ? QStringLiteral("sqlite") : QStringLiteral("postgresql"),
            QStringLiteral("--c-server"), s.server, QStringLiteral("--c-database"),
            s.engine == Engine::SQLite ? s.sqliteFilePath() : s.database, QStringLiteral("--c-user"), s.user,
            QStringLiteral("--c-password"), s.password};
}

// Starts this program with args and waits for it; its figures come back through a file.
ChildResult runChild(const QStringList& args)
{
    // The result file is named after the parent's pid, so two benchmarks running at once do not
    // share one. It is removed first, so a file left by an earlier child is never read as this
    // child's result.
    const QString resultPath = QDir::temp().filePath(QStringLiteral("orvane-bench-exchange-%1.result").arg(QCoreApplication::applicationPid()));
    QFile::remove(resultPath);
    const QStringList all = QStringList{QCoreApplication::applicationFilePath(), QStringLiteral("--child")} + args
                            + QStringList{QStringLiteral("--result"), resultPath};
    // posix_spawn needs a null-terminated array of char*. The QByteArrays in bytes own the
    // strings, and the vector is filled completely before any pointer is taken, so the pointers
    // stay valid through the call.
    std::vector<QByteArray> bytes;
    for (const QString& a : all)
        bytes.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        throw DbError(QStringLiteral("cannot start %1").arg(all.first()));
    int status = 0;
    rusage usage{};
    // wait4 reaps the child and fills usage with that child's resource use. Ending by a signal or
    // with a nonzero exit code counts as failure.
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw DbError(QStringLiteral("the child run failed: %1").arg(args.join(QLatin1Char(' '))));
    QFile f(resultPath);
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("the child left no result"));
    // Four space-separated fields, in the order childMain writes them: milliseconds, rows, extra,
    // and peak in kilobytes. A missing field reads as 0.
    const QList<QByteArray> parts = f.readAll().trimmed().split(' ');
    f.remove();
    ChildResult r;
    r.ms = parts.value(0).toDouble();
    r.rows = parts.value(1).toLongLong();
    r.extra = parts.value(2).toLongLong();
    r.peakMb = parts.value(3).toDouble() / 1024.0;   // kilobytes
    // Seconds and microseconds are summed separately. For example, 1 s 600000 µs user and 0 s
    // 500000 µs system give 1 + 1.1 = 2.1 s.
    r.cpuS = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return r;
}

// Cells of a tab-separated file written with libxlsxwriter alone, formatted as the export formats.
qint64 writeWithLibrary(const QString& tsv, const QString& out)
{
    // In constant-memory mode, libxlsxwriter flushes each row once a later row is started, so rows
    // must arrive in increasing order, as they do here. Its temporary files go in the output's
    // folder.
    FILE* in = std::fopen(QFile::encodeName(tsv).constData(), "rb");
    if (!in)
        throw DbError(QStringLiteral("cannot read %1").arg(tsv));
    const QByteArray outName = QFile::encodeName(out);
    const QByteArray tmpdir = QFile::encodeName(QFileInfo(out).absolutePath());
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = const_cast<char*>(tmpdir.constData());
    lxw_workbook* book = workbook_new_opt(outName.constData(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_format* f = workbook_add_format(book);
    format_set_font_name(f, "Courier New");
    format_set_font_color(f, LXW_COLOR_BLACK);
    format_set_font_size(f, 9);
    format_set_align(f, LXW_ALIGN_CENTER);
    format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
    // The one format applies to every column up to WorkbookWriter::MaxColumns, with a 15-point
    // default row, so the cells look the same as the export's.
    worksheet_set_column(sheet, 0, WorkbookWriter::MaxColumns - 1, LXW_DEF_COL_WIDTH, f);
    worksheet_set_default_row(sheet, 15, LXW_FALSE);
    char* line = nullptr;
    size_t capacity = 0;
    ssize_t length = 0;
    lxw_row_t row = 0;
    // getline returns the length including the newline, and 0 or -1 ends the loop. The newline is
    // cut so it does not end up in the row's last cell.
    while ((length = getline(&line, &capacity, in)) > 0) {
        if (line[length - 1] == '\n')
            line[--length] = 0;
        lxw_col_t col = 0;
        // Splits in place: each tab becomes a terminator, so cell is a C string. An empty cell is
        // not written, but col still advances, so later cells keep their columns.
        char* cell = line;
        for (;;) {
            char* tab = std::strchr(cell, '\t');
            if (tab)
                *tab = 0;
            if (*cell)
                worksheet_write_string(sheet, row, col, cell, f);
            if (!tab)
                break;
            cell = tab + 1;
            ++col;
        }
        ++row;
    }
    std::free(line);
    std::fclose(in);
    if (workbook_close(book) != LXW_NO_ERROR)
        throw DbError(QStringLiteral("libxlsxwriter could not write %1").arg(out));
    // Rows written minus the header row. A file with a header and 100000 data lines gives 100000;
    // an empty file gives -1.
    return qint64(row) - 1;
}

// This process's high-water mark of resident memory, in kilobytes.
qint64 peakKilobytes()
{
    // The line reads like "VmHWM:   12345 kB", and the first number after the label is taken. The
    // result is 0 when the file cannot be read or has no such line.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// Runs one measured case in this process and writes its figures to the --result file. The clock
// starts after connecting, so connecting shows only in the processor time that runChild takes from
// wait4. Returns 2 for an unknown mode and 3 when the result file cannot be written; runChild
// treats both as failure.
int childMain(const QCommandLineParser& p)
{
    const QString mode = p.value(QStringLiteral("child-mode"));
    ConnectionSettings s;
    s.engine = p.value(QStringLiteral("c-engine")) == QLatin1String("sqlite") ? Engine::SQLite : Engine::PostgreSQL;
    s.server = p.value(QStringLiteral("c-server"));
    s.database = p.value(QStringLiteral("c-database"));
    s.user = p.value(QStringLiteral("c-user"));
    s.password = p.value(QStringLiteral("c-password"));
    const QString in = p.value(QStringLiteral("in"));
    const QString out = p.value(QStringLiteral("out"));
    ChildResult r;
    QElapsedTimer t;
    if (mode == QLatin1String("export")) {
        Connection conn(s);
        conn.open();
        t.start();
        WorkbookWriter writer(out);
        // write returns the number of exported rows, which is kept as the figure's row count.
        r.rows = CustomerExport(conn).write(p.value(QStringLiteral("sql")), writer);
        r.ms = t.nsecsElapsed() / 1e6;
    } else if (mode == QLatin1String("library")) {
        t.start();
        r.rows = writeWithLibrary(in, out);
        r.ms = t.nsecsElapsed() / 1e6;
    } else if (mode == QLatin1String("read")) {
        // Every cell of the sheet, as the import reads them; with --out also kept as tab-separated lines.
        std::unique_ptr<FILE, int (*)(FILE*)> tsv(out.isEmpty() ? nullptr : std::fopen(QFile::encodeName(out).constData(), "wb"),
                                                  &std::fclose);
        // tsv is null when --out is not given; the unique_ptr then calls no fclose, and the loop
        // only counts characters.
        t.start();
        auto reader = WorkbookReader::open(in);
        const int last = reader->rowsInUse();
        QByteArray line;
        for (int row = 1; row <= last; ++row) {
            line.clear();
            // Reads exactly the export's column count for each row, header row included.
            for (int c = 1; c <= CustomerExport::ColumnCount; ++c) {
                const QString text = reader->cellText(row, c);
                // extra counts the UTF-16 code units of every cell read, header included.
                r.extra += text.size();
                if (tsv) {
                    if (c > 1)
                        line += '\t';
                    line += text.toUtf8();
                }
            }
            if (tsv) {
                line += '\n';
                std::fwrite(line.constData(), 1, size_t(line.size()), tsv.get());
            }
        }
        // Row 1 is the header: 100001 rows in use give 100000 data rows, and an empty sheet gives
        // 0 rather than -1.
        r.rows = std::max(0, last - 1);
        r.ms = t.nsecsElapsed() / 1e6;
    } else if (mode == QLatin1String("import")) {
        // The import works through a DataModule. Its ini path is Account.Ini beside the sheet, and
        // it is given the already opened connection.
        DataModule dm(QDir(QFileInfo(in).absolutePath()).filePath(QStringLiteral("Account.Ini")));
        auto conn = std::make_unique<Connection>(s);
        conn->open();
        dm.adoptConnection(std::move(conn));
        dm.CurrentUserCode = QStringLiteral("Admin");
        // Installed as the current data module only while the import runs; the previous one is put
        // back afterwards.
        DataModule* previous = setDataModule(&dm);
        t.start();
        auto reader = WorkbookReader::open(in);
        CustomerImport::Counts counts;
        CustomerImport(dm).run(*reader, p.value(QStringLiteral("scope")), counts);
        r.ms = t.nsecsElapsed() / 1e6;
        // Rows stored and repeats skipped; print adds the two for the import's rate.
        r.rows = counts.imported;
        r.extra = counts.skipped;
        setDataModule(previous);
    } else {
        return 2;
    }
    QFile f(p.value(QStringLiteral("result")));
    if (!f.open(QIODevice::WriteOnly))
        return 3;
    // The peak is read after the work, so it covers the child's whole run.
    f.write(QStringLiteral("%1 %2 %3 %4\n").arg(r.ms, 0, 'f', 1).arg(r.rows).arg(r.extra).arg(peakKilobytes()).toUtf8());
    return 0;
}

// ------------------------------------------------------------------ the parent

struct Figures {
    // The case's label, followed by one result per child run.
    QString name;
    std::vector<ChildResult> runs;
};

// The median run is chosen by time: the element at size/2 after sorting, whose rows and processor
// time are printed with it. Peak memory is the largest over all runs. For an import, the rate
// counts stored plus repeated rows: 80000 stored and 20000 repeats in 10 s give 10000 rows/s.
void print(const Figures& f)
{
    std::vector<ChildResult> runs = f.runs;
    std::sort(runs.begin(), runs.end(), [](const ChildResult& a, const ChildResult& b) { return a.ms < b.ms; });
    const ChildResult& median = runs[runs.size() / 2];
    double peak = 0;
    for (const ChildResult& r : runs)
        peak = std::max(peak, r.peakMb);
    const QString rowsText = median.extra > 0 && f.name.contains(QStringLiteral("import"))
                                 ? QStringLiteral("%1 stored + %2 repeats").arg(median.rows).arg(median.extra)
                                 : QStringLiteral("%1 rows").arg(median.rows);
    const double perSecond = (median.rows + (f.name.contains(QStringLiteral("import")) ? median.extra : 0)) / (median.ms / 1000.0);
    // The placeholders are numbered out of order in the text. QString::arg fills the
    // lowest-numbered one first, so the arguments below go to %1 through %8 in turn, and %8 gets
    // the processor time. The -44 width left-aligns the name in 44 columns.
    say(QStringLiteral("  %1 %2 s median (fastest %3 s, %4 runs)  %5 rows/s  cpu %8 s  peak %6 MB  [%7]")
            .arg(f.name, -44)
            .arg(median.ms / 1000.0, 7, 'f', 2)
            .arg(runs.front().ms / 1000.0, 0, 'f', 2)
            .arg(runs.size())
            .arg(qint64(perSecond), 9)
            .arg(peak, 6, 'f', 1)
            .arg(rowsText)
            .arg(median.cpuS, 0, 'f', 2));
}

// A scratch database for one import run: a copy of the source, or empty with the schema only.
class Scratch {
public:
    Scratch(const ConnectionSettings& source, bool copy, const QString& cache) : m_settings(source)
    {
        if (source.engine == Engine::SQLite) {
            // SQLite uses a fixed file, import-scratch.db, in the cache folder. baseDir is cleared
            // because database now holds the full path.
            m_settings.database = QDir(cache).filePath(QStringLiteral("import-scratch.db"));
            m_settings.baseDir.clear();
            QFile::remove(m_settings.database);
            if (copy) {
                if (!QFile::copy(source.sqliteFilePath(), m_settings.database))
                    throw DbError(QStringLiteral("cannot copy %1").arg(source.sqliteFilePath()));
            } else {
                Schema::createSqliteFile(m_settings.database);
                Connection c(m_settings);
                c.open();
                Schema::create(c);
            }
            return;
        }
        // PostgreSQL uses a fixed database name, dropped and created again for each run. A copy
        // uses the source as its template, which PostgreSQL allows only while no other session is
        // connected to the source.
        m_settings.database = QStringLiteral("orvane_bench_import_scratch");
        ConnectionSettings admin = source;
        admin.database = QStringLiteral("postgres");
        Connection a(admin);
        a.open();
        a.execute(QStringLiteral("drop database if exists %1").arg(m_settings.database));
        a.execute(copy ? QStringLiteral("create database %1 template %2").arg(m_settings.database, source.database)
                       : QStringLiteral("create database %1 encoding 'UTF8' template template0").arg(m_settings.database));
        if (!copy) {
            Connection c(m_settings);
            c.open();
            Schema::create(c);
        }
    }
    const ConnectionSettings& settings() const { return m_settings; }

private:
    ConnectionSettings m_settings;
};

// For each size, builds or reuses the database, then measures the export, libxlsxwriter alone on
// the same cells, and the reader, each repeat times. The import is measured only for the size
// equal to importRows, using the workbook the export runs just wrote.
void runEngine(const QString& engineName, const ConnectionSettings& server, const QList<qint64>& sizes, qint64 importRows,
               int repeat, const QString& cache, bool rebuild)
{
    const QString exportSql = QStringLiteral("select * from Customer");
    for (const qint64 rows : sizes) {
        const ConnectionSettings s = server.engine == Engine::SQLite ? sqliteDatabase(cache, rows, rebuild)
                                                                     : pgDatabase(server, rows, rebuild);
        const QString tag = QStringLiteral("%1-%2").arg(engineName.toLower()).arg(rows);
        // File names carry the engine and the size (export-sqlite-100000.xlsx, for example), so
        // different sizes and engines do not overwrite each other's files.
        const QString exported = QDir(cache).filePath(QStringLiteral("export-%1.xlsx").arg(tag));
        const QString cells = QDir(cache).filePath(QStringLiteral("cells-%1.tsv").arg(tag));
        const QString library = QDir(cache).filePath(QStringLiteral("library-%1.xlsx").arg(tag));

        say(QString());
        say(QStringLiteral("%1, %2 customers").arg(engineName).arg(rows));
        Figures exportFigures{QStringLiteral("export (query, 26 cells a row, close)"), {}};
        for (int i = 0; i < repeat; ++i)
            exportFigures.runs.push_back(runChild(QStringList{QStringLiteral("--child-mode"), QStringLiteral("export"),
                                                              QStringLiteral("--sql"), exportSql, QStringLiteral("--out"), exported}
                                                  + settingsArgs(s)));
        print(exportFigures);

        // The exported cells, once, for libxlsxwriter alone; the reader's run that makes them is not counted.
        if (!QFileInfo::exists(cells) || rebuild || QFileInfo(cells).lastModified() < QFileInfo(exported).lastModified())
            runChild({QStringLiteral("--child-mode"), QStringLiteral("read"), QStringLiteral("--in"), exported, QStringLiteral("--out"), cells});
        Figures libraryFigures{QStringLiteral("libxlsxwriter alone, same cells"), {}};
        for (int i = 0; i < repeat; ++i)
            libraryFigures.runs.push_back(runChild({QStringLiteral("--child-mode"), QStringLiteral("library"), QStringLiteral("--in"), cells,
                                                    QStringLiteral("--out"), library}));
        print(libraryFigures);
        say(QStringLiteral("  export / libxlsxwriter alone: time %1x, peak memory %2x; workbook %3 MB")
                .arg(exportFigures.runs[0].ms > 0 ? [&] {
                    std::vector<double> a, b;
                    for (auto& r : exportFigures.runs) a.push_back(r.ms);
                    for (auto& r : libraryFigures.runs) b.push_back(r.ms);
                    std::sort(a.begin(), a.end());
                    std::sort(b.begin(), b.end());
                    return a[a.size() / 2] / b[b.size() / 2];
                }() : 0.0, 0, 'f', 2)
                .arg([&] {
                    double a = 0, b = 0;
                    for (auto& r : exportFigures.runs) a = std::max(a, r.peakMb);
                    for (auto& r : libraryFigures.runs) b = std::max(b, r.peakMb);
                    return a / b;
                }(), 0, 'f', 2)
                .arg(QFileInfo(exported).size() / 1048576.0, 0, 'f', 1));

        Figures readFigures{QStringLiteral("reader (open, every cell of every row)"), {}};
        for (int i = 0; i < repeat; ++i)
            readFigures.runs.push_back(runChild({QStringLiteral("--child-mode"), QStringLiteral("read"), QStringLiteral("--in"), exported}));
        print(readFigures);

        // The import figures are taken for one database size only.
        if (rows != importRows)
            continue;
        // The exported sheet back in, every row through the repeat test: into an empty database
        // (every row but the sheet's own repeats is stored), and into a copy of the one it came from,
        // internal scope (the internal rows repeat, the entrusted ones are stored).
        const QString importDir = QDir(cache).filePath(QStringLiteral("import"));
        QDir().mkpath(importDir);
        const QString sheet = QDir(importDir).filePath(QStringLiteral("sheet.xlsx"));
        QFile::remove(sheet);
        // Copied into its own folder, because the import child builds its DataModule from
        // Account.Ini beside the sheet.
        QFile::copy(exported, sheet);
        // false gives the empty database, true a copy of the database the sheet was exported from.
        for (const bool copy : {false, true}) {
            Figures importFigures{copy ? QStringLiteral("import into its own database, scope Y") : QStringLiteral("import into an empty database"), {}};
            for (int i = 0; i < repeat; ++i) {
                // A fresh scratch for each run, made here in the parent so that building it is not
                // timed. Scratch removes nothing when it goes out of scope; the next one drops it
                // and makes it again.
                const Scratch scratch(s, copy, cache);
                importFigures.runs.push_back(runChild(QStringList{QStringLiteral("--child-mode"), QStringLiteral("import"),
                                                                  QStringLiteral("--in"), sheet, QStringLiteral("--scope"), QStringLiteral("Y")}
                                                      + settingsArgs(scratch.settings())));
            }
            print(importFigures);
        }
    }
}

} // namespace

// One program in two roles: with --child it runs a single case and exits; otherwise it drives
// every run.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Customer export, import and workbook reading figures on SQLite and PostgreSQL."));
    p.addHelpOption();
    const QCommandLineOption rowsOpt(QStringLiteral("rows"), QStringLiteral("customers in the databases, comma-separated"), QStringLiteral("N,M"),
                                     QStringLiteral("100000,1000000"));
    const QCommandLineOption importOpt(QStringLiteral("import-rows"), QStringLiteral("the database size whose export is imported back"),
                                       QStringLiteral("N"), QStringLiteral("100000"));
    const QCommandLineOption cacheOpt(QStringLiteral("cache"), QStringLiteral("folder that keeps the generated databases and workbooks"),
                                      QStringLiteral("DIR"), QStringLiteral("/tmp/orvane-bench"));
    const QCommandLineOption engineOpt(QStringLiteral("engine"), QStringLiteral("sqlite, postgresql or both"), QStringLiteral("E"),
                                       QStringLiteral("both"));
    const QCommandLineOption repeatOpt(QStringLiteral("repeat"), QStringLiteral("runs of each case"), QStringLiteral("R"), QStringLiteral("3"));
    const QCommandLineOption rebuildOpt(QStringLiteral("rebuild"), QStringLiteral("build the databases anew"));
    const QCommandLineOption pgServerOpt(QStringLiteral("pg-server"),
                                         QStringLiteral("host:port of a PostgreSQL server to use instead of a cluster of our own"),
                                         QStringLiteral("HOST:PORT"));
    const QCommandLineOption pgUserOpt(QStringLiteral("pg-user"), QStringLiteral("PostgreSQL login"), QStringLiteral("USER"),
                                       QStringLiteral("postgres"));
    const QCommandLineOption pgPasswordOpt(QStringLiteral("pg-password"), QStringLiteral("PostgreSQL password"), QStringLiteral("PASSWORD"));
    p.addOptions({rowsOpt, importOpt, cacheOpt, engineOpt, repeatOpt, rebuildOpt, pgServerOpt, pgUserOpt, pgPasswordOpt});
    // The child's own options.
    for (const char* name : {"child-mode", "result", "in", "out", "sql", "scope", "c-engine", "c-server", "c-database", "c-user", "c-password"}) {
        // Each hidden option takes a value. They are registered in both roles, so the parser
        // accepts the same command line in the parent and in the child.
        QCommandLineOption o(QString::fromLatin1(name), QString(), QStringLiteral("V"));
        o.setFlags(QCommandLineOption::HiddenFromHelp);
        p.addOption(o);
    }
    QCommandLineOption childOpt(QStringLiteral("child"));
    childOpt.setFlags(QCommandLineOption::HiddenFromHelp);
    p.addOption(childOpt);
    p.process(app);

    try {
        if (p.isSet(childOpt))
            return childMain(p);

        QList<qint64> sizes;
        // Sizes come from the comma-separated list. Empty items are skipped, and an item that is
        // not a number gives 0.
        for (const QString& n : p.value(rowsOpt).split(QLatin1Char(','), Qt::SkipEmptyParts))
            sizes << n.toLongLong();
        const int repeat = std::max(1, p.value(repeatOpt).toInt());
        const QString engine = p.value(engineOpt).toLower();
        // Made absolute because the paths are passed on to the children and to the PostgreSQL
        // script.
        const QString cache = QDir(p.value(cacheOpt)).absolutePath();
        QDir().mkpath(cache);
        const bool rebuild = p.isSet(rebuildOpt);
        const qint64 importRows = p.value(importOpt).toLongLong();

        if (engine == QLatin1String("sqlite") || engine == QLatin1String("both")) {
            ConnectionSettings s;
            s.engine = Engine::SQLite;
            runEngine(QStringLiteral("SQLite"), s, sizes, importRows, repeat, cache, rebuild);
        }
        if (engine == QLatin1String("postgresql") || engine == QLatin1String("both")) {
            // Owned here so that its destructor stops the cluster, if this program started it,
            // when the block ends or when a DbError leaves it.
            std::unique_ptr<OwnCluster> cluster;
            ConnectionSettings server;
            server.engine = Engine::PostgreSQL;
            server.user = p.value(pgUserOpt);
            server.password = p.value(pgPasswordOpt);
            if (p.isSet(pgServerOpt)) {
                server.server = p.value(pgServerOpt);
            } else {
                cluster = std::make_unique<OwnCluster>(cache + QStringLiteral("/pg"), QStringLiteral(ORVANE_PG_SCRIPT));
                // start() returns the port the cluster listens on, and the server is reached over
                // 127.0.0.1.
                server.server = QStringLiteral("127.0.0.1:%1").arg(cluster->start());
            }
            runEngine(QStringLiteral("PostgreSQL"), server, sizes, importRows, repeat, cache, rebuild);
        }
    } catch (const DbError& e) {
        // A DbError in the parent, including a failed child run, ends the program with one line
        // and exit code 1.
        say(QStringLiteral("failed: ") + e.message());
        return 1;
    }
    return 0;
}
