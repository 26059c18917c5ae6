/*
 * Keeps the editing state of one data set behind a small set of commands: a table is opened, a row
 * is appended or put into edit state, its name is set, and a pending row is then either posted or
 * cancelled. One flag, m_changed, records whether the pending row's name really differs from what
 * it held. Every command that begins, ends or drops a row resets the flag, and settle() reads it
 * before any move to choose between save and cancel. The static dictionary list shares no state
 * with this and is only searched by find.
 */
#include "admin/dictionary_rules.h"

#include <algorithm>

namespace {

const QString kName = QStringLiteral("Name");

} // namespace

const QList<DictionaryRules::Dictionary>& DictionaryRules::dictionaries()
{
    // A function-local static is built once on first use, so the pointers that find returns into
    // it stay valid for the rest of the run.
    static const QList<Dictionary> list{
        {QStringLiteral("Position"), QStringLiteral("职位设置"), QStringLiteral("基本资料-职位设置")},
        {QStringLiteral("Trade"), QStringLiteral("行业设置"), QStringLiteral("基本资料-行业设置")},
        {QStringLiteral("Area"), QStringLiteral("行政区域设置"), QStringLiteral("基本资料-行政区域设置")},
        {QStringLiteral("Country"), QStringLiteral("国家设置"), QStringLiteral("基本资料-国家设置")},
        {QStringLiteral("Province"), QStringLiteral("省份设置"), QStringLiteral("基本资料-省份设置")},
        {QStringLiteral("City"), QStringLiteral("城市设置"), QStringLiteral("基本资料-城市设置")},
        {QStringLiteral("DataSource"), QStringLiteral("客户来源设置"), QStringLiteral("基本资料-数据来源设置")},
    };
    return list;
}

const DictionaryRules::Dictionary* DictionaryRules::find(const QString& table)
{
    const auto& list = dictionaries();
    // The comparison ignores letter case, so "position" finds "Position"; the first match in list
    // order wins.
    const auto it = std::find_if(list.begin(), list.end(),
                                 [&](const Dictionary& d) { return d.table.compare(table, Qt::CaseInsensitive) == 0; });
    return it == list.end() ? nullptr : &*it;
}

DictionaryRules::DictionaryRules(DataSet& master) : m_master(master) {}

void DictionaryRules::open(const QString& table)
{
    // Closing drops a pending row without posting it, and clearing the flag keeps a leftover
    // change from making settle post on the new table.
    m_master.close();
    m_changed = false;
    m_master.setTableName(table);
    m_master.open();
}

bool DictionaryRules::isBrowsing() const { return m_master.isOpen() && !m_master.isEditing(); }

bool DictionaryRules::add()
{
    if (!isBrowsing())
        return false;
    m_master.append();
    m_changed = false;
    return true;
}

bool DictionaryRules::edit()
{
    // An empty set has no current row, so edit refuses instead of entering edit state on nothing.
    if (!isBrowsing() || m_master.isEmpty())
        return false;
    m_master.edit();
    m_changed = false;
    return true;
}

void DictionaryRules::setName(const QString& name)
{
    // A browsed row that gets text from the grid starts its edit here, so the toolbar's Edit need
    // not come first.
    if (!m_master.isEditing()) {
        m_master.edit();
        m_changed = false;
    }
    // Ending an editor that took nothing changes nothing (an empty cell shows as the empty text).
    if (m_master.asString(kName) == name)
        return;
    m_master.setAsString(kName, name);
    m_changed = true;
}

QString DictionaryRules::name(int row) const
{
    return m_master.displayText(row, m_master.fieldIndex(kName));
}

bool DictionaryRules::hasRows() const { return m_master.isOpen() && !m_master.isEmpty(); }

QString DictionaryRules::deleteQuestion() { return QStringLiteral("确定删除吗？"); }

void DictionaryRules::remove()
{
    m_master.remove();
    m_changed = false;
}

void DictionaryRules::save()
{
    if (!m_master.isOpen() || !m_master.isEditing())
        return;
    m_master.post();
    m_changed = false;
}

void DictionaryRules::cancel()
{
    if (m_master.isOpen())
        m_master.cancel();
    m_changed = false;
}

void DictionaryRules::settle()
{
    if (!m_master.isOpen() || !m_master.isEditing())
        return;
    if (m_changed)
        save();
    else
        cancel();
}

// The toolbar's moves settle the pending row also when they stay where they are (at either end).
void DictionaryRules::first()
{
    settle();
    moveTo(0);
}

void DictionaryRules::prior()
{
    // The target is taken before settle, because settle may drop an appended row and so change
    // recNo and recordCount.
    const int row = m_master.recNo() - 1;
    settle();
    moveTo(row);
}

void DictionaryRules::next()
{
    const int row = m_master.recNo() + 1;
    settle();
    moveTo(row);
}

void DictionaryRules::last()
{
    settle();
    moveTo(m_master.recordCount() - 1);
}

void DictionaryRules::moveTo(int row)
{
    // A move onto the current row returns at once and leaves a pending row in edit state; the
    // toolbar moves have already settled before calling this.
    if (!m_master.isOpen() || row == m_master.recNo())
        return;
    // A dropped new row shortens the set: a move "next" from it lands on the last row.
    const int wanted = row;
    settle();
    if (m_master.isEmpty())
        return;
    // Clamping keeps out-of-range targets on the set. With 3 rows, prior from row 0 asks for -1
    // and lands on 0, and next from row 2 asks for 3 and lands on 2.
    m_master.setRecNo(std::clamp(wanted, 0, m_master.recordCount() - 1));
}
