#include "platform/key_paging.h"

#include "platform/connection.h"
#include "platform/db_error.h"
#include "platform/sql_text.h"
#include "platform/statement_scanner.h"

#include "platform/sql_dialect.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>

namespace {
// The keys of one condition being read on the second link.
struct Reading {
    QString table, key, condition;
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    bool read = false;   // the keys came; false when the link failed
    KeyList keys;

    void finish(bool ok, KeyList&& got)
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            keys = std::move(got);
            read = ok;
            finished = true;
        }
        done.notify_all();
    }
    bool isFinished()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return finished;
    }
    // Waits for the keys, up to limit; false when they could not be read in that time.
    bool wait(std::chrono::milliseconds limit)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return done.wait_for(lock, limit, [this] { return finished; }) && read;
    }
};
} // namespace

struct KeyPaging::Entry {
    QString table;       // as the catalog spells it
    QString key;
    QString condition;   // normalised
    quint64 stamp = 0;   // the table's change stamp the keys were read at
    KeyList keys;
    std::shared_ptr<Reading> reading;   // while the second link reads the keys
};

namespace {
// A second link unused this long is closed: a server counts every link against its limit, and a
// workstation that is not paging needs none.
std::atomic<std::chrono::milliseconds> idleClose{std::chrono::seconds(60)};
} // namespace

void KeyPaging::setIdleClose(std::chrono::milliseconds after) { idleClose = after; }

namespace {
std::mutex hookMutex;
std::function<void()> beforeReading;
} // namespace

void KeyPaging::setBeforeReading(std::function<void()> hook)
{
    const std::lock_guard<std::mutex> lock(hookMutex);
    beforeReading = std::move(hook);
}

// A thread of its own with a second link of the same settings, opened when a count wants it and
// closed when unused for a while or when it failed: it reads the keys asked for, the newest first,
// and drops what nobody waits for any more.
class KeyPaging::Reader {
public:
    explicit Reader(const ConnectionSettings& settings) : m_settings(settings), m_thread([this] { run(); }) {}
    ~Reader()
    {
        {
            // Keys still being read are not waited for: nobody will page by them.
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
            if (m_busy && m_interrupt)
                m_interrupt();
        }
        m_wake.notify_all();
        m_thread.join();
    }
    // Opens the link now if it is closed, so that keys asked for in a moment find it open.
    void prepare()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_wanted = true;
        }
        m_wake.notify_all();
    }
    std::shared_ptr<Reading> read(const QString& table, const QString& key, const QString& condition)
    {
        auto reading = std::make_shared<Reading>();
        reading->table = table;
        reading->key = key;
        reading->condition = condition;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_queue.push_front(reading);
            m_wanted = true;
        }
        m_wake.notify_all();
        return reading;
    }

private:
    void run()
    {
        std::unique_ptr<Connection> link;
        std::unique_lock<std::mutex> lock(m_mutex);
        // With the lock held: nothing may interrupt the link any more once it closes.
        auto closeLink = [&] {
            m_interrupt = nullptr;
            lock.unlock();
            link.reset();
            lock.lock();
        };
        for (;;) {
            const bool woken = m_wake.wait_for(lock, idleClose.load(), [this] { return m_stopping || m_wanted || !m_queue.empty(); });
            if (m_stopping)
                break;
            if (!woken) {
                // Idle: closed until it is wanted again.
                closeLink();
                continue;
            }
            m_wanted = false;
            if (!link) {
                lock.unlock();
                std::unique_ptr<Connection> opened;
                try {
                    opened = std::make_unique<Connection>(m_settings);
                    opened->open();
                } catch (...) {
                    opened.reset();
                }
                lock.lock();
                link = std::move(opened);
                if (link)
                    m_interrupt = link->dialect().interrupter(*link);
            }
            if (m_queue.empty())
                continue;
            const std::shared_ptr<Reading> reading = m_queue.front().lock();
            m_queue.pop_front();
            if (!reading)
                continue;
            m_busy = true;
            lock.unlock();
            KeyList keys;
            bool ok = false;
            if (link) {
                try {
                    std::function<void()> hook;
                    {
                        const std::lock_guard<std::mutex> hookLock(hookMutex);
                        hook = beforeReading;
                    }
                    if (hook)
                        hook();
                    if (KeyPaging* paging = link->dialect().keyPaging()) {
                        paging->readKeys(*link, reading->table, reading->key, reading->condition, keys);
                        ok = true;
                    }
                } catch (...) {
                    // The page that waits for them reads them on its own link and tells what fails.
                }
            }
            reading->finish(ok, std::move(keys));
            lock.lock();
            m_busy = false;
            if (!ok) {
                // A link that failed (a server that dropped it, say) is opened anew for the next keys.
                closeLink();
            }
        }
        m_interrupt = nullptr;
        lock.unlock();
        // What is still asked for is answered, so that nobody waits for ever.
        for (const auto& queued : m_queue)
            if (const auto reading = queued.lock())
                reading->finish(false, KeyList());
        link.reset();
    }

    const ConnectionSettings m_settings;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::weak_ptr<Reading>> m_queue;
    bool m_stopping = false;
    bool m_wanted = false;                 // the link is to be open
    bool m_busy = false;                   // a statement runs on the link
    std::function<void()> m_interrupt;     // abandons it; set while the link is open
    std::thread m_thread;   // last: started once everything above is ready
};

namespace {
// Attempts at reading keys or a page while other links keep changing the table, before the
// engine's own paging takes over.
constexpr int kAttempts = 3;
// Conditions kept at once: paging follows the last query; a few more serve going back and forth.
constexpr size_t kKept = 4;
// How long a page waits for the keys the second link reads (a million take a tenth of a second)
// before it reads them on its own link, where a long wait is shown as every statement's is.
constexpr std::chrono::seconds kReadingWait{5};
} // namespace

void KeyList::appendWide(qint64 key)
{
    if (!m_wide) {
        m_wideKeys.assign(m_narrow.begin(), m_narrow.end());
        std::vector<std::int32_t>().swap(m_narrow);
        m_wide = true;
    }
    m_wideKeys.push_back(key);
}

void KeyList::reserve(size_t n)
{
    if (m_wide)
        m_wideKeys.reserve(n);
    else
        m_narrow.reserve(n);
}

void KeyList::clear()
{
    m_narrow.clear();
    m_wideKeys.clear();
    m_wide = false;
}

namespace {
// Keys come as a few ascending runs (one per server process that read them, or one run when read
// in key order): merging the runs costs far less than sorting them all; any other order is sorted.
template <typename T>
void sortRuns(std::vector<T>& keys)
{
    std::vector<size_t> starts{0};
    for (size_t i = 1; i < keys.size(); ++i) {
        if (keys[i] < keys[i - 1]) {
            starts.push_back(i);
            if (starts.size() > 16) {
                std::sort(keys.begin(), keys.end());
                return;
            }
        }
    }
    while (starts.size() > 1) {
        std::vector<size_t> merged;
        for (size_t r = 0; r < starts.size(); r += 2) {
            merged.push_back(starts[r]);
            if (r + 1 < starts.size()) {
                const size_t end = r + 2 < starts.size() ? starts[r + 2] : keys.size();
                std::inplace_merge(keys.begin() + qsizetype(starts[r]), keys.begin() + qsizetype(starts[r + 1]),
                                   keys.begin() + qsizetype(end));
            }
        }
        starts.swap(merged);
    }
}
} // namespace

void KeyList::sort()
{
    if (m_wide)
        sortRuns(m_wideKeys);
    else
        sortRuns(m_narrow);
}

KeyPaging::KeyPaging(Engine& engine) : m_engine(engine) {}
KeyPaging::~KeyPaging() = default;

bool KeyPaging::inTransaction(Connection& connection)
{
    return connection.inTransaction() || connection.dialect().transactionOpen(connection);
}

void KeyPaging::clear()
{
    m_entries.clear();
    m_passing.reset();
    m_reader.reset();
    ++m_generation;
}

bool KeyPaging::matchesPattern(const QString& condition)
{
    StatementScanner::Rules rules;
    rules.comments = false;
    StatementScanner scanner(condition, rules);
    static const QRegularExpression like(QStringLiteral(R"(\b(like|ilike|glob|regexp|match)\b)"),
                                         QRegularExpression::CaseInsensitiveOption);
    StatementScanner::Piece piece;
    while (scanner.next(piece)) {
        if (piece.kind != StatementScanner::Kind::Quoted && like.match(scanner.text(piece).toString()).hasMatch())
            return true;
    }
    return false;
}

void KeyPaging::readKeys(Connection& connection, const QString& table, const QString& key, const QString& condition,
                         KeyList& keys)
{
    m_engine.matchingKeys(connection, table, key, condition, keys);
    keys.sort();
}

QString KeyPaging::normaliseCondition(const QString& condition)
{
    StatementScanner::Rules rules;
    rules.comments = false;
    StatementScanner scanner(condition, rules);
    QString out;
    out.reserve(condition.size());
    bool space = false;
    StatementScanner::Piece piece;
    while (scanner.next(piece)) {
        const QStringView t = scanner.text(piece);
        if (piece.kind == StatementScanner::Kind::Quoted) {
            if (space && !out.isEmpty())
                out += QLatin1Char(' ');
            space = false;
            out += t;
            continue;
        }
        for (const QChar c : t) {
            if (c.isSpace()) {
                space = true;
                continue;
            }
            if (space && !out.isEmpty())
                out += QLatin1Char(' ');
            space = false;
            out += c.toLower();
        }
    }
    static const QRegularExpression head(QStringLiteral("^1 ?= ?1 and "));
    out.remove(head);
    return out;
}

std::vector<std::unique_ptr<KeyPaging::Entry>>::iterator KeyPaging::find(const QString& table, const QString& key,
                                                                           const QString& norm)
{
    return std::find_if(m_entries.begin(), m_entries.end(), [&](const std::unique_ptr<Entry>& e) {
        return e->table.compare(table, Qt::CaseInsensitive) == 0 && e->key.compare(key, Qt::CaseInsensitive) == 0
            && e->condition == norm;
    });
}

void KeyPaging::keep(std::unique_ptr<Entry> entry)
{
    if (auto it = find(entry->table, entry->key, entry->condition); it != m_entries.end())
        m_entries.erase(it);
    if (m_entries.size() >= kKept)
        m_entries.erase(m_entries.begin());
    m_entries.push_back(std::move(entry));
}

const KeyPaging::Entry* KeyPaging::keys(Connection& connection, const QString& table, const QString& key,
                                        const QString& condition)
{
    const QString norm = normaliseCondition(condition);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const std::optional<quint64> stamp = m_engine.changeStamp(connection, table);
        if (!stamp)
            return nullptr;
        if (auto it = find(table, key, norm); it != m_entries.end()) {
            Entry& e = **it;
            bool fresh = e.stamp == *stamp;
            if (e.reading) {
                // Read on the second link from a moment after the stamp was taken: when the stamp has
                // not moved since, no change came between. Not inside a transaction, whose snapshot
                // may be older than what the second link read.
                const std::shared_ptr<Reading> reading = std::move(e.reading);
                fresh = fresh && !inTransaction(connection) && reading->wait(kReadingWait);
                if (fresh)
                    e.keys = std::move(reading->keys);
            }
            if (fresh) {
                // Most recently used last.
                std::rotate(it, it + 1, m_entries.end());
                return m_entries.back().get();
            }
            m_entries.erase(it);
        }
        auto entry = std::make_unique<Entry>(Entry{table, key, norm, *stamp, KeyList(), nullptr});
        m_engine.matchingKeys(connection, table, key, PagingCall::whereOf(condition), entry->keys);
        // Keys read while another link changed the table belong to no one stamp: read them again.
        if (m_engine.changeStamp(connection, table) != stamp)
            continue;
        entry->keys.sort();
        // Inside a transaction the keys hold this link's own changes, which a rollback takes back
        // without moving the stamp the way a commit does: they serve this one call only.
        if (inTransaction(connection)) {
            m_passing = std::move(entry);
            return m_passing.get();
        }
        keep(std::move(entry));
        return m_entries.back().get();
    }
    return nullptr;
}

std::optional<qint64> KeyPaging::countThenRead(Connection& connection, const QString& table, const QString& key,
                                               const QString& condition)
{
    const std::optional<quint64> stamp = m_engine.changeStamp(connection, table);
    // Only what other links can see: a transaction's own changes are not theirs to read.
    if (!stamp || inTransaction(connection))
        return std::nullopt;
    const QString norm = normaliseCondition(condition);
    if (auto it = find(table, key, norm); it != m_entries.end() && (*it)->stamp == *stamp && !(*it)->reading)
        return (*it)->keys.size();
    if (!m_reader)
        m_reader = std::make_unique<Reader>(connection.settings());
    m_reader->prepare();
    const QString cond = PagingCall::whereOf(condition);
    std::shared_ptr<Reading> reading;
    if (m_engine.readsKeysBesideCount())
        reading = m_reader->read(table, key, cond);
    const quint64 generation = m_generation;
    qint64 n = 0;
    {
        Cursor c = connection.select(QStringLiteral("select count(*) from %1 where %2\n").arg(table, cond));
        n = c.next() ? c.value(0).toLongLong() : 0;
    }
    // The link was lost and opened anew under the count: what was kept, the second link too, is gone.
    if (generation != m_generation)
        return n;
    if (!reading)
        reading = m_reader->read(table, key, cond);
    // Changed by another link while counting: the pages read their keys when they come.
    if (m_engine.changeStamp(connection, table) == stamp)
        keep(std::make_unique<Entry>(Entry{table, key, norm, *stamp, KeyList(), std::move(reading)}));
    return n;
}

std::optional<qint64> KeyPaging::count(Connection& connection, const QString& selectSql)
{
    static const QRegularExpression simple(QStringLiteral(R"(^\s*select\s+\*\s+from\s+([A-Za-z_][A-Za-z0-9_]*)\s+where\s+(.*)$)"),
                                           QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const auto m = simple.match(selectSql);
    if (!m.hasMatch())
        return std::nullopt;
    const TableInfo& info = connection.tableInfo(m.captured(1));
    if (info.key.size() != 1 || info.columns[info.indexOf(info.key[0])].family != FieldFamily::Integer)
        return std::nullopt;
    try {
        if (!matchesPattern(m.captured(2))) {
            if (const std::optional<qint64> n = countThenRead(connection, info.name, info.key[0], m.captured(2)))
                return n;
        }
        if (const Entry* e = keys(connection, info.name, info.key[0], m.captured(2)))
            return e->keys.size();
    } catch (const DbError&) {
        // Not a bare condition (an ORDER BY, say): the caller counts it as a whole.
    }
    return std::nullopt;
}

std::optional<Cursor> KeyPaging::page(Connection& connection, const PagingCall& call)
{
    if (!SqlText::isIdentifier(call.table) || !SqlText::isIdentifier(call.key))
        throw DbError(QStringLiteral("GetPagingData 的表名或键名无效"));
    if (call.order != QLatin1String("ASC") && call.order != QLatin1String("DESC"))
        throw DbError(QStringLiteral("GetPagingData 的排序只能是 ASC 或 DESC"));
    const bool desc = call.order == QLatin1String("DESC");
    const QString columns = call.columnList();
    const QString cond = PagingCall::whereOf(call.condition);
    const QString none = QStringLiteral("select %1 from %2 where 1=0").arg(columns, call.table);
    if (call.page < 1)
        return connection.select(none);
    const TableInfo& info = connection.tableInfo(call.table);
    if (info.key.size() != 1 || info.key[0].compare(call.key, Qt::CaseInsensitive) != 0
        || info.columns[info.indexOf(info.key[0])].family != FieldFamily::Integer)
        return std::nullopt;

    // Page 1 while the second link still reads the keys: the plain statement, as cheap as it gets
    // for a condition that matches no text by pattern.
    if (call.page == 1) {
        if (auto it = find(info.name, info.key[0], normaliseCondition(call.condition));
            it != m_entries.end() && (*it)->reading && !(*it)->reading->isFinished())
            return connection.select(call.plainStatement());
    }
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const Entry* e = keys(connection, info.name, info.key[0], call.condition);
        if (!e)
            return std::nullopt;
        const quint64 stamp = e->stamp;
        const qint64 total = e->keys.size();
        const qint64 from = qint64(call.page - 1) * call.pageSize;
        if (from >= total)
            return connection.select(none);
        const qint64 to = std::min(total, from + call.pageSize);
        QString list;
        list.reserve(int(to - from) * 12);
        for (qint64 i = from; i < to; ++i) {
            if (i != from)
                list += QLatin1Char(',');
            list += QString::number(e->keys.at(desc ? total - 1 - i : i));
        }
        // The condition stays in the statement: a row changed since the keys were read is never shown.
        Cursor rows = connection.select(QStringLiteral("select %1 from %2 where %3 in (%4) and (%5\n) order by %3 %6")
                                            .arg(columns, call.table, call.key, list, cond,
                                                 desc ? QStringLiteral("desc") : QStringLiteral("asc")));
        if (m_engine.changeStamp(connection, info.name) == stamp)
            return rows;
    }
    return std::nullopt;
}
