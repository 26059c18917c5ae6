// orvane-bench: the customer window's quick query and paging at scale, on SQLite and PostgreSQL,
// next to the bare engine running the equivalent plain statements. Prints figures; asserts nothing.
//
// The generated databases are kept between runs (a SQLite file, and the PostgreSQL cluster's data
// folder when the bench starts its own cluster), because building a million rows takes a while.
#include "bench/bench_support.h"
#include "customer/customer_pager.h"
#include "customer/customer_query.h"
#include "db/schema.h"
#include "platform/connection.h"
#include "platform/data_set.h"
#include "platform/db_error.h"
#include "platform/sql_dialect.h"
#include "platform/sql_text.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

namespace {

using namespace Bench;

// ------------------------------------------------------------------ the bare engines

// The statements as the engine runs them with nothing of ours between: every row stepped through and
// every column read, as a client would.
class BareEngine {
public:
    virtual ~BareEngine() = default;
    virtual qint64 count(const QString& sql) = 0;
    virtual int rows(const QString& sql) = 0;
    // A new link to the database, with caches as cold as the client's new connection has them.
    virtual void reopen() = 0;
};

class BareSqlite final : public BareEngine {
public:
    explicit BareSqlite(const QString& path) : m_path(path) { reopen(); }
    ~BareSqlite() override { sqlite3_close(m_db); }
    void reopen() override
    {
        sqlite3_close(m_db);
        m_db = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(m_path).constData(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            throw DbError(QStringLiteral("cannot open %1").arg(m_path));
    }
    qint64 count(const QString& sql) override
    {
        sqlite3_stmt* st = prepare(sql);
        qint64 n = -1;
        if (sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        return n;
    }
    int rows(const QString& sql) override
    {
        sqlite3_stmt* st = prepare(sql);
        int n = 0;
        const int cols = sqlite3_column_count(st);
        qint64 bytes = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            ++n;
            for (int c = 0; c < cols; ++c) {
                sqlite3_column_text(st, c);
                bytes += sqlite3_column_bytes(st, c);
            }
        }
        sqlite3_finalize(st);
        m_sink += bytes;
        return n;
    }

private:
    sqlite3_stmt* prepare(const QString& sql)
    {
        sqlite3_stmt* st = nullptr;
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(m_db)));
        return st;
    }
    QString m_path;
    sqlite3* m_db = nullptr;
    qint64 m_sink = 0;
};

// PostgreSQL through libpq on its own connection, one row at a time as a streaming client reads
// it, every value fetched as text: without the data set or the paging procedure.
class BarePostgres final : public BareEngine {
public:
    explicit BarePostgres(const ConnectionSettings& s) : m_settings(s) { reopen(); }
    ~BarePostgres() override { close(); }
    void reopen() override
    {
        close();
        const QStringList hostPort = m_settings.server.split(QLatin1Char(':'));
        const QByteArray host = hostPort.value(0).toUtf8();
        // An empty value leaves libpq's default (PGPORT, then 5432).
        const QByteArray port = hostPort.value(1).toUtf8();
        const QByteArray database = m_settings.database.toUtf8();
        const QByteArray user = m_settings.user.toUtf8();
        const QByteArray password = m_settings.password.toUtf8();
        const char* keys[] = {"host", "port", "dbname", "user", "password", "client_encoding", nullptr};
        const char* values[] = {host.constData(), port.constData(), database.constData(), user.constData(),
                                password.constData(), "UTF8", nullptr};
        m_pg = PQconnectdbParams(keys, values, 0);
        if (PQstatus(m_pg) != CONNECTION_OK) {
            const QString why = QString::fromUtf8(PQerrorMessage(m_pg));
            close();
            throw DbError(why);
        }
    }
    void close()
    {
        if (m_pg)
            PQfinish(m_pg);
        m_pg = nullptr;
    }
    qint64 count(const QString& sql) override
    {
        qint64 n = -1;
        run(sql, [&](PGresult* r) { n = QByteArray(PQgetvalue(r, 0, 0)).toLongLong(); });
        return n;
    }
    int rows(const QString& sql) override
    {
        int n = 0;
        qint64 bytes = 0;
        run(sql, [&](PGresult* r) {
            ++n;
            const int cols = PQnfields(r);
            for (int c = 0; c < cols; ++c) {
                PQgetvalue(r, 0, c);
                bytes += PQgetlength(r, 0, c);
            }
        });
        m_sink += bytes;
        return n;
    }

private:
    void run(const QString& sql, const std::function<void(PGresult*)>& row)
    {
        if (!PQsendQuery(m_pg, sql.toUtf8().constData()) || !PQsetSingleRowMode(m_pg))
            throw DbError(QString::fromUtf8(PQerrorMessage(m_pg)));
        QString failure;
        while (PGresult* r = PQgetResult(m_pg)) {
            const ExecStatusType status = PQresultStatus(r);
            if (status == PGRES_SINGLE_TUPLE)
                row(r);
            else if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK && failure.isEmpty())
                failure = QString::fromUtf8(PQresultErrorMessage(r));
            PQclear(r);
        }
        if (!failure.isEmpty())
            throw DbError(failure);
    }
    ConnectionSettings m_settings;
    PGconn* m_pg = nullptr;
    qint64 m_sink = 0;
};

// ------------------------------------------------------------------ the cases

struct Result {
    QString name;
    Stats client;
    Stats bare;
};

void printResults(const QString& engine, const QList<Result>& results)
{
    say(QString());
    say(QStringLiteral("%1 — median / fastest of the runs, milliseconds").arg(engine));
    say(QStringLiteral("  %1 %2 %3 %4").arg(QStringLiteral("case"), -46).arg(QStringLiteral("client"), 17)
            .arg(QStringLiteral("bare engine"), 17).arg(QStringLiteral("ratio"), 7));
    for (const Result& r : results) {
        const QString client = QStringLiteral("%1 / %2").arg(r.client.median, 0, 'f', 1).arg(r.client.min, 0, 'f', 1);
        const QString bare = r.bare.median > 0 ? QStringLiteral("%1 / %2").arg(r.bare.median, 0, 'f', 1).arg(r.bare.min, 0, 'f', 1)
                                               : QStringLiteral("-");
        const QString ratio = r.bare.median > 0 ? QString::number(r.client.median / r.bare.median, 'f', 2) : QStringLiteral("-");
        say(QStringLiteral("  %1 %2 %3 %4").arg(r.name, -46).arg(client, 17).arg(bare, 17).arg(ratio, 7));
    }
}

const QString kEmptySelect = QStringLiteral("select *  from Customer where 1>1");
// How long the clerk looks at page 1 before turning to a later page, in milliseconds.
constexpr int kLookMs = 300;

// The plain statement equivalent to page p of a paging call with this condition.
QString plainPage(const QString& condition, int page)
{
    return QStringLiteral("select * from Customer where %1 order by ID limit 100 offset %2")
        .arg(condition)
        .arg(qint64(page - 1) * 100);
}

QList<Result> runCases(const QString& engineName, const ConnectionSettings& settings, BareEngine& bare, int repeat,
                       const QStringList& fragments)
{
    QList<Result> results;
    const QString scope = QStringLiteral("Y");
    // The bare engine runs the statements as they reach the server from the client (the dialect's
    // form of the same text), so that both sides do the same work.
    const std::unique_ptr<SqlDialect> dialect = SqlDialect::create(settings.engine);

    struct Query {
        QString label;
        FilterTriple filter;
        QString condition;   // the WHERE condition as the server reads it
    };
    QList<Query> queries;
    const FilterTriple allFilter = CustomerQuery::build(scope, {});
    queries << Query{QStringLiteral("no condition"), allFilter, SqlText::unescape(allFilter.pagingFilter)};
    for (const QString& fragment : fragments) {
        QuickQueryInput withFragment;
        withFragment.companyName = fragment;
        const FilterTriple f = CustomerQuery::build(scope, withFragment);
        queries << Query{QStringLiteral("company like '%%1%'").arg(fragment), f, SqlText::unescape(f.pagingFilter)};
    }

    for (const Query& q : queries) {
        const QString countSql = dialect->translate(QStringLiteral("select count(*) from Customer where ") + q.condition);
        const QString page1Sql = dialect->translate(plainPage(q.condition, 1));
        const qint64 total = bare.count(countSql);
        const int pages = CustomerPager::pageCountFor(total);
        say(QStringLiteral("%1: %2 — %3 rows, %4 pages").arg(engineName, q.label).arg(total).arg(pages));

        // The quick query as the window runs it: server count, then page 1, on a connection that has not
        // seen this condition before.
        std::unique_ptr<Connection> conn;
        std::unique_ptr<DataSet> page;
        std::unique_ptr<CustomerPager> pager;
        auto fresh = [&] {
            pager.reset();
            page.reset();
            conn = std::make_unique<Connection>(settings);
            conn->open();
            page = std::make_unique<DataSet>(*conn);
            // As the window does when it opens, before any query.
            page->setSql(kEmptySelect);
            page->open();
            pager = std::make_unique<CustomerPager>(*page);
        };
        auto bareFresh = [&] {
            bare.reopen();
            bare.rows(kEmptySelect);
        };
        Result r;
        r.name = q.label + QStringLiteral(": total + page 1, new link");
        r.bare = measure(repeat, bareFresh, [&] {
            bare.count(countSql);
            bare.rows(page1Sql);
        });
        r.client = measure(repeat, fresh, [&] { pager->run(q.filter); });
        if (pager->total().recordCount != total || page->recordCount() != std::min<qint64>(total, 100))
            throw DbError(QStringLiteral("the client counted %1 rows, the engine %2").arg(pager->total().recordCount).arg(total));
        results << r;

        Result counted;
        counted.name = q.label + QStringLiteral(": of which the total");
        counted.bare = measure(repeat, bareFresh, [&] { bare.count(countSql); });
        counted.client = measure(repeat, fresh, [&] { conn->countRows(q.filter.querySql); });
        results << counted;

        Result first;
        first.name = q.label + QStringLiteral(": of which page 1");
        first.bare = measure(repeat, [&] {
            bareFresh();
            bare.count(countSql);
        }, [&] { bare.rows(page1Sql); });
        first.client = measure(repeat, [&] {
            fresh();
            conn->countRows(q.filter.querySql);
            page->close();
            page->setSql(CustomerPager::firstPageSql(q.filter.pagingFilter));
        }, [&] { page->open(); });
        results << first;

        // A later page, each run on a new link that has just run the query (count and page 1), the
        // page itself fetched for the first time; the bare engine likewise after its count. The clerk
        // looks at page 1 for a moment (kLookMs) before turning it; the keys of a condition that the
        // engine counts by its index alone are read meanwhile, so the middle page is also turned at
        // once, with that wait in its time.
        struct Turn {
            int page;
            int lookMs;
        };
        const int middle = std::max(1, pages / 2);
        for (const Turn turn : {Turn{middle, kLookMs}, Turn{pages, kLookMs}, Turn{middle, 0}}) {
            const int p = turn.page;
            const QString pageSql = dialect->translate(plainPage(q.condition, p));
            Result pr;
            pr.name = q.label + (p == pages && p != middle ? QStringLiteral(": last page %1").arg(p) : QStringLiteral(": page %1").arg(p))
                + (turn.lookMs == 0 ? QStringLiteral(", turned at once") : QString());
            pr.bare = measure(repeat, [&] {
                bareFresh();
                bare.count(countSql);
                bare.rows(page1Sql);
                if (turn.lookMs > 0)
                    usleep(useconds_t(turn.lookMs) * 1000);
            }, [&] { bare.rows(pageSql); });
            pr.client = measure(repeat, [&] {
                fresh();
                pager->run(q.filter);
                if (turn.lookMs > 0)
                    usleep(useconds_t(turn.lookMs) * 1000);
            }, [&] { pager->loadPage(p); });
            const int expected = int(std::min<qint64>(100, total - qint64(p - 1) * 100));
            if (page->recordCount() != std::max(0, expected))
                throw DbError(QStringLiteral("page %1 held %2 rows, not %3").arg(p).arg(page->recordCount()).arg(expected));
            results << pr;
        }
    }
    return results;
}

// The server's ways of comparing text without regard to case, each count on the bare engine: the
// citext column's own like (what the statement means), and the same column read as text with like
// or ilike (what the client sends: like when the fragment has no cased letters, so the trigram
// index serves either).
QList<Result> compareTextForms(BareEngine& bare, int repeat, const QStringList& fragments)
{
    QList<Result> results;
    for (const QString& fragment : fragments) {
        const QString base = QStringLiteral("select count(*) from Customer where Self_Data='Y' and Company_Name");
        const QList<QPair<QString, QString>> forms{
            {QStringLiteral("citext like"), base + QStringLiteral(" like '%%1%'").arg(fragment)},
            {QStringLiteral("text ilike"), base + QStringLiteral("::text ilike '%%1%'").arg(fragment)},
            {QStringLiteral("text like"), base + QStringLiteral("::text like '%%1%'").arg(fragment)},
        };
        for (const auto& [label, sql] : forms) {
            Result r;
            r.name = QStringLiteral("count '%%1%', %2").arg(fragment, label);
            r.bare = measure(repeat, [&] {
                bare.reopen();
                bare.rows(kEmptySelect);
            }, [&] { bare.count(sql); });
            r.client = r.bare;
            results << r;
        }
    }
    return results;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Customer query and paging figures on SQLite and PostgreSQL."));
    p.addHelpOption();
    const QCommandLineOption rowsOpt(QStringLiteral("rows"), QStringLiteral("customers in the database"), QStringLiteral("N"),
                                     QStringLiteral("1000000"));
    const QCommandLineOption cacheOpt(QStringLiteral("cache"), QStringLiteral("folder that keeps the generated databases"),
                                      QStringLiteral("DIR"), QStringLiteral(ORVANE_BENCH_CACHE));
    const QCommandLineOption engineOpt(QStringLiteral("engine"), QStringLiteral("sqlite, postgresql or both"), QStringLiteral("E"),
                                       QStringLiteral("both"));
    const QCommandLineOption repeatOpt(QStringLiteral("repeat"), QStringLiteral("runs of each case"), QStringLiteral("R"),
                                       QStringLiteral("5"));
    const QCommandLineOption fragmentOpt(QStringLiteral("fragment"),
                                         QStringLiteral("fragments of company names, comma-separated: a frequent two-character one, "
                                                        "a rare two-character one, a three-character one"),
                                         QStringLiteral("TEXT"), QStringLiteral("科技,捷骏,网络科"));
    const QCommandLineOption rebuildOpt(QStringLiteral("rebuild"), QStringLiteral("build the databases anew"));
    const QCommandLineOption pgServerOpt(QStringLiteral("pg-server"),
                                         QStringLiteral("host:port of a PostgreSQL server to use instead of a cluster of our own"),
                                         QStringLiteral("HOST:PORT"));
    const QCommandLineOption pgUserOpt(QStringLiteral("pg-user"), QStringLiteral("PostgreSQL login"), QStringLiteral("USER"),
                                       QStringLiteral("postgres"));
    const QCommandLineOption pgPasswordOpt(QStringLiteral("pg-password"), QStringLiteral("PostgreSQL password"),
                                           QStringLiteral("PASSWORD"));
    p.addOptions({rowsOpt, cacheOpt, engineOpt, repeatOpt, fragmentOpt, rebuildOpt, pgServerOpt, pgUserOpt, pgPasswordOpt});
    p.process(app);

    const qint64 rows = p.value(rowsOpt).toLongLong();
    const int repeat = std::max(1, p.value(repeatOpt).toInt());
    const QString engine = p.value(engineOpt).toLower();
    const QString cache = QDir(p.value(cacheOpt)).absolutePath();
    QDir().mkpath(cache);
    const bool rebuild = p.isSet(rebuildOpt);
    const QStringList fragments = p.value(fragmentOpt).split(QLatin1Char(','), Qt::SkipEmptyParts);

    try {
        if (engine == QLatin1String("sqlite") || engine == QLatin1String("both")) {
            const ConnectionSettings s = sqliteDatabase(cache, rows, rebuild);
            BareSqlite bare(s.sqliteFilePath());
            printResults(QStringLiteral("SQLite %1 customers").arg(rows),
                         runCases(QStringLiteral("SQLite"), s, bare, repeat, fragments));
        }
        if (engine == QLatin1String("postgresql") || engine == QLatin1String("both")) {
            std::unique_ptr<OwnCluster> cluster;
            ConnectionSettings server;
            server.engine = Engine::PostgreSQL;
            server.user = p.value(pgUserOpt);
            server.password = p.value(pgPasswordOpt);
            if (p.isSet(pgServerOpt)) {
                server.server = p.value(pgServerOpt);
            } else {
                cluster = std::make_unique<OwnCluster>(cache + QStringLiteral("/pg"), QStringLiteral(ORVANE_PG_SCRIPT));
                server.server = QStringLiteral("127.0.0.1:%1").arg(cluster->start());
            }
            const ConnectionSettings s = pgDatabase(server, rows, rebuild);
            {
                BarePostgres bare(s);
                printResults(QStringLiteral("PostgreSQL %1 customers").arg(rows),
                             runCases(QStringLiteral("PostgreSQL"), s, bare, repeat, fragments));
                printResults(QStringLiteral("PostgreSQL %1 customers, text comparisons (bare engine only)").arg(rows),
                             compareTextForms(bare, repeat, fragments));
            }
        }
    } catch (const DbError& e) {
        say(QStringLiteral("failed: ") + e.message());
        return 1;
    }
    return 0;
}
