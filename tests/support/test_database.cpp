/*
 * Builds a throwaway database for each test and removes it afterwards. SQLite gets a file in a
 * QTemporaryDir. PostgreSQL is reached through a state folder named by ORVANE_PG_STATE, whose
 * "port" file gives the cluster's port. An admin connection to the "postgres" database creates a
 * database with a unique name, and the destructor drops it the same way. The constructor then
 * opens the main connection and can add the schema. openAnother and writeIni reuse the stored
 * settings.
 */
#include "tests/support/test_database.h"

#include "db/schema.h"
#include "platform/db_error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <atomic>

namespace {

// The variable is unset when the tests are not run through the fixture, and postgresAvailable
// reports that case separately.
QString stateDir() { return QProcessEnvironment::systemEnvironment().value(QStringLiteral("ORVANE_PG_STATE")); }

// Each state file holds one value. A missing or unreadable file gives the empty text, and trimming
// drops a trailing newline so it cannot end up inside the port.
QString readState(const QString& name)
{
    QFile f(stateDir() + QLatin1Char('/') + name);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).trimmed();
}

ConnectionSettings pgSettings(const QString& database)
{
    ConnectionSettings s;
    s.engine = Engine::PostgreSQL;
    s.server = QStringLiteral("127.0.0.1:") + readState(QStringLiteral("port"));
    s.database = database;
    s.user = QStringLiteral("postgres");
    return s;
}

// Shared by all instances; atomic so that databases created from several threads still get
// distinct numbers.
std::atomic<int> g_counter{0};

} // namespace

bool TestDatabase::postgresAvailable(QString* why)
{
    if (stateDir().isEmpty()) {
        if (why)
            *why = QStringLiteral("PostgreSQL tests skipped: ORVANE_PG_STATE is not set (run the tests through ctest)");
        return false;
    }
    // No port means no running cluster; an optional "skip" file may say why.
    if (readState(QStringLiteral("port")).isEmpty()) {
        const QString reason = readState(QStringLiteral("skip"));
        if (why)
            *why = QStringLiteral("PostgreSQL tests skipped: ")
                   + (reason.isEmpty() ? QStringLiteral("the test cluster is not running") : reason);
        return false;
    }
    return true;
}

TestDatabase::TestDatabase(Engine engine, bool withSchema)
{
    if (engine == Engine::SQLite) {
        m_settings.engine = Engine::SQLite;
        m_settings.baseDir = m_dir.path();
        m_settings.database = QStringLiteral("test.db");
        Schema::createSqliteFile(m_settings.sqliteFilePath());
    } else {
        QString why;
        if (!postgresAvailable(&why))
            throw DbError(why);
        // For example, process 4321 making its third database gets "orvane_t4321_3". The pid keeps
        // concurrent test processes on one cluster apart, and the counter keeps databases within
        // one process apart.
        m_pgDatabase = QStringLiteral("orvane_t%1_%2").arg(QCoreApplication::applicationPid()).arg(++g_counter);
        Connection admin(pgSettings(QStringLiteral("postgres")));
        admin.open();
        // Clears a leftover from an earlier process that had the same pid.
        admin.execute(QStringLiteral("drop database if exists %1").arg(m_pgDatabase));
        // template0 lets the UTF8 encoding be chosen whatever encoding template1 has.
        admin.execute(QStringLiteral("create database %1 encoding 'UTF8' template template0").arg(m_pgDatabase));
        m_settings = pgSettings(m_pgDatabase);
    }
    m_connection = std::make_unique<Connection>(m_settings);
    m_connection->open();
    if (withSchema)
        Schema::create(*m_connection);
}

TestDatabase::~TestDatabase()
{
    // The own connection closes first; "with (force)" also ends other sessions still open on it,
    // such as those from openAnother.
    m_connection.reset();
    if (!m_pgDatabase.isEmpty()) {
        // Failures are swallowed so the destructor does not throw.
        try {
            Connection admin(pgSettings(QStringLiteral("postgres")));
            admin.open();
            admin.execute(QStringLiteral("drop database if exists %1 with (force)").arg(m_pgDatabase));
        } catch (const DbError&) {
            // The cluster is thrown away after the run anyway.
        }
    }
}

std::unique_ptr<Connection> TestDatabase::openAnother() const
{
    auto c = std::make_unique<Connection>(m_settings);
    c->open();
    return c;
}

// SQLite writes "." as the server and the full file path as the database. extraLines are appended
// as given, so they need their own line ends and fall into the same section.
QString TestDatabase::writeIni(const QString& extraLines) const
{
    const QString path = m_dir.filePath(QStringLiteral("Account.Ini"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw DbError(QStringLiteral("cannot write ") + path);
    QString text = QStringLiteral("[Pellacor]\n");
    text += QStringLiteral("Engine=%1\n").arg(m_settings.engine == Engine::SQLite ? "sqlite" : "postgresql");
    text += QStringLiteral("ServerName=%1\n").arg(m_settings.engine == Engine::SQLite ? "." : m_settings.server);
    text += QStringLiteral("DataBase=%1\n").arg(m_settings.engine == Engine::SQLite ? m_settings.sqliteFilePath() : m_settings.database);
    text += QStringLiteral("DBLogon=%1\nLogonPass=%2\n").arg(m_settings.user, m_settings.password);
    text += extraLines;
    f.write(text.toUtf8());
    return path;
}
