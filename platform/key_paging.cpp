#include "platform/key_paging.h"

#include "platform/connection.h"
#include "platform/db_error.h"
#include "platform/sql_text.h"
#include "platform/statement_scanner.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <limits>

struct KeyPaging::Entry {
    QString table;       // as the catalog spells it
    QString key;
    QString condition;   // normalised
    quint64 stamp = 0;   // the table's change stamp the keys were read at
    KeyList keys;
};

namespace {
// Attempts at reading keys or a page while other links keep changing the table, before the
// engine's own paging takes over.
constexpr int kAttempts = 3;
// Conditions kept at once: paging follows the last query; a few more serve going back and forth.
constexpr size_t kKept = 4;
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

void KeyPaging::clear() { m_entries.clear(); }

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

const KeyPaging::Entry* KeyPaging::keys(Connection& connection, const QString& table, const QString& key,
                                        const QString& condition)
{
    const QString norm = normaliseCondition(condition);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const std::optional<quint64> stamp = m_engine.changeStamp(connection, table);
        if (!stamp)
            return nullptr;
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            Entry& e = **it;
            if (e.table.compare(table, Qt::CaseInsensitive) == 0 && e.key.compare(key, Qt::CaseInsensitive) == 0
                && e.condition == norm) {
                if (e.stamp == *stamp) {
                    // Most recently used last.
                    std::rotate(it, it + 1, m_entries.end());
                    return m_entries.back().get();
                }
                m_entries.erase(it);
                break;
            }
        }
        auto entry = std::make_unique<Entry>(Entry{table, key, norm, *stamp, KeyList()});
        m_engine.matchingKeys(connection, table, key, condition.trimmed().isEmpty() ? QStringLiteral("1=1") : condition,
                              entry->keys);
        // Keys read while another link changed the table belong to no one stamp: read them again.
        if (m_engine.changeStamp(connection, table) != stamp)
            continue;
        entry->keys.sort();
        if (m_entries.size() >= kKept)
            m_entries.erase(m_entries.begin());
        m_entries.push_back(std::move(entry));
        return m_entries.back().get();
    }
    return nullptr;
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
    const QString columns = call.columns.trimmed().isEmpty() ? QStringLiteral("*") : call.columns;
    const QString cond = call.condition.trimmed().isEmpty() ? QStringLiteral("1=1") : call.condition;
    const QString none = QStringLiteral("select %1 from %2 where 1=0").arg(columns, call.table);
    if (call.page < 1)
        return connection.select(none);
    const TableInfo& info = connection.tableInfo(call.table);
    if (info.key.size() != 1 || info.key[0].compare(call.key, Qt::CaseInsensitive) != 0
        || info.columns[info.indexOf(info.key[0])].family != FieldFamily::Integer)
        return std::nullopt;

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
