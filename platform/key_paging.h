#pragma once

#include "platform/cursor.h"
#include "platform/paging_call.h"

#include <QString>
#include <chrono>
#include <functional>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

class Connection;
struct ConnectionSettings;

// The keys of every row matching one condition, in 4 bytes each while they all fit (8 otherwise).
// The engines append keys as they read them, so a million keys are written once, into their final
// form, with no copy between a reading buffer and the kept list.
class KeyList {
public:
    qint64 size() const { return m_wide ? qint64(m_wideKeys.size()) : qint64(m_narrow.size()); }
    qint64 at(qint64 i) const { return m_wide ? m_wideKeys[size_t(i)] : qint64(m_narrow[size_t(i)]); }
    void append(qint64 key)
    {
        if (!m_wide && key >= std::numeric_limits<std::int32_t>::min() && key <= std::numeric_limits<std::int32_t>::max())
            m_narrow.push_back(std::int32_t(key));
        else
            appendWide(key);
    }
    void reserve(size_t n);
    void clear();
    // Puts the keys in ascending order; cheap for a few ascending runs (what parallel readers return).
    void sort();

private:
    void appendWide(qint64 key);
    bool m_wide = false;
    std::vector<std::int32_t> m_narrow;
    std::vector<qint64> m_wideKeys;
};

// Paging by kept keys, for the engines that can tell cheaply whether a table has changed. The count
// of a plain "select * from T where C" reads the keys of every matching row once and keeps them with
// the table's change stamp; each page then reads its rows by their keys, so page 1 and the last page
// cost the same and no page scans the rows before it. Kept keys are dropped as soon as the stamp
// moves, and a page is read again when the table changed while it was read, so a page never shows a
// row that no longer matches or skips one that does because of a stale list.
//
// A condition that matches no text by pattern (the whole scope, equal values) is counted far faster
// than its keys are read: the engine counts index entries without looking at them. Its count is
// then the engine's own, page 1 the plain statement, and the keys are read on a second link of the
// same settings, beside the count or right after it, ready for the later pages (a later page asked
// for before they are in waits for them).
class KeyPaging {
public:
    // What the engine contributes.
    class Engine {
    public:
        virtual ~Engine() = default;
        // A value that moves whenever the table's rows change (on any link); nullopt when the
        // engine cannot tell for this table, which then is not paged here.
        virtual std::optional<quint64> changeStamp(Connection& connection, const QString& table) = 0;
        // Appends the key of every row of table satisfying condition, in any order, to keys.
        virtual void matchingKeys(Connection& connection, const QString& table, const QString& key,
                                  const QString& condition, KeyList& keys) = 0;
        // True when the second link may read the keys while this one counts (an engine in this
        // process, one core each); false when the engine spreads one scan over all cores itself,
        // so that the keys are best read after the count.
        virtual bool readsKeysBesideCount() const = 0;
    };

    explicit KeyPaging(Engine& engine);
    ~KeyPaging();

    // Drops every kept key and closes the second link.
    void clear();
    // The count of "select * from T where C" (T with one integer key), keeping the keys of C; nullopt
    // for any other statement or a table whose changes the engine cannot tell.
    std::optional<qint64> count(Connection& connection, const QString& selectSql);
    // The rows of a paging call read by their keys; nullopt when the table is not paged here.
    std::optional<Cursor> page(Connection& connection, const PagingCall& call);
    // The keys of condition read on this link, in ascending order (what the second link runs).
    void readKeys(Connection& connection, const QString& table, const QString& key, const QString& condition,
                  KeyList& keys);

    // How long the second link stays open unused (a minute unless set).
    static void setIdleClose(std::chrono::milliseconds after);
    // Called on the second link's thread just before it reads keys (none unless set): lets a test
    // change the table at exactly that moment.
    static void setBeforeReading(std::function<void()> hook);

    // Whitespace outside quotes collapsed to one blank, letters outside quotes lowered, a leading
    // "1=1 and" dropped: two spellings of one condition share one entry.
    static QString normaliseCondition(const QString& condition);
    // True when the condition matches text by pattern ("like" outside quotes): its count reads the
    // rows anyway, and the keys are kept as it counts.
    static bool matchesPattern(const QString& condition);

private:
    struct Entry;
    class Reader;
    // The kept entry of the condition, or the end of the entries.
    std::vector<std::unique_ptr<Entry>>::iterator find(const QString& table, const QString& key, const QString& norm);
    // The kept keys of the condition at the table's present stamp, read anew when missing or stale.
    const Entry* keys(Connection& connection, const QString& table, const QString& key, const QString& condition);
    // The engine's count of a condition that matches no text by pattern, its keys read on the second
    // link; nullopt inside a transaction or where the engine cannot tell changes (keys() counts then).
    std::optional<qint64> countThenRead(Connection& connection, const QString& table, const QString& key,
                                        const QString& condition);
    void keep(std::unique_ptr<Entry> entry);
    // Whether a transaction is open on the link, whoever began it.
    static bool inTransaction(Connection& connection);

    Engine& m_engine;
    std::vector<std::unique_ptr<Entry>> m_entries;
    std::unique_ptr<Entry> m_passing;   // keys read inside a transaction, for the call that read them
    std::unique_ptr<Reader> m_reader;   // the second link's thread, started at its first use
    quint64 m_generation = 0;           // moves when everything kept is dropped (the link opened anew)
};
