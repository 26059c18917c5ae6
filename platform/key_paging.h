#pragma once

#include "platform/cursor.h"
#include "platform/paging_call.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class Connection;

// The keys of every row matching one condition, ascending, in 4 bytes each while they fit (8 otherwise).
class KeyList {
public:
    explicit KeyList(std::vector<qint64> sortedKeys);
    qint64 size() const { return m_size; }
    qint64 at(qint64 i) const
    {
        return m_wide.empty() ? qint64(m_narrow[size_t(i)]) : m_wide[size_t(i)];
    }

private:
    qint64 m_size = 0;
    std::vector<std::int32_t> m_narrow;
    std::vector<qint64> m_wide;
};

// Paging by kept keys, for the engines that can tell cheaply whether a table has changed. The count
// of a plain "select * from T where C" reads the keys of every matching row once and keeps them with
// the table's change stamp; each page then reads its rows by their keys, so page 1 and the last page
// cost the same and no page scans the rows before it. Kept keys are dropped as soon as the stamp
// moves, and a page is read again when the table changed while it was read, so a page never shows a
// row that no longer matches or skips one that does because of a stale list.
class KeyPaging {
public:
    // What the engine contributes.
    class Engine {
    public:
        virtual ~Engine() = default;
        // A value that moves whenever the table's rows change (on any link); nullopt when the
        // engine cannot tell for this table, which then is not paged here.
        virtual std::optional<quint64> changeStamp(Connection& connection, const QString& table) = 0;
        // The key of every row of table satisfying condition, in any order.
        virtual std::vector<qint64> matchingKeys(Connection& connection, const QString& table, const QString& key,
                                                 const QString& condition) = 0;
    };

    explicit KeyPaging(Engine& engine);
    ~KeyPaging();

    void clear();
    // The count of "select * from T where C" (T with one integer key), keeping the keys of C; nullopt
    // for any other statement or a table whose changes the engine cannot tell.
    std::optional<qint64> count(Connection& connection, const QString& selectSql);
    // The rows of a paging call read by their keys; nullopt when the table is not paged here.
    std::optional<Cursor> page(Connection& connection, const PagingCall& call);

    // Whitespace outside quotes collapsed to one blank, letters outside quotes lowered, a leading
    // "1=1 and" dropped: two spellings of one condition share one entry.
    static QString normaliseCondition(const QString& condition);
    // Puts keys in ascending order; cheap for a few ascending runs (what parallel readers return).
    static void sortKeys(std::vector<qint64>& keys);

private:
    struct Entry;
    // The kept keys of the condition at the table's present stamp, read anew when missing or stale.
    const Entry* keys(Connection& connection, const QString& table, const QString& key, const QString& condition);

    Engine& m_engine;
    std::vector<std::unique_ptr<Entry>> m_entries;
};
