#pragma once

#include "platform/data_set.h"

#include <QList>
#include <QString>

// The rules of the dictionary editor on ADOMaster, the data set of the one dictionary being edited:
// opening a table, adding, editing, deleting, saving and moving. Nothing is validated: a name may be
// empty, and the same name may be stored twice. Moving to another row writes a pending row that was
// changed and drops one that was not.
class DictionaryRules {
public:
    struct Dictionary {
        QString table;
        QString menuCaption;   // the main-menu item
        QString title;         // the editor's caption
    };
    // The seven dictionaries in the order of the main menu.
    static const QList<Dictionary>& dictionaries();
    // The dictionary of the table (letter case aside); nullptr for any other table.
    static const Dictionary* find(const QString& table);

    explicit DictionaryRules(DataSet& master);
    DataSet& master() const { return m_master; }

    // Closes the data set (a pending row is lost), names the table and opens all of its rows;
    // DbError when the table does not exist.
    void open(const QString& table);

    bool isBrowsing() const;
    // TB_Add: a new empty row at the end while browsing; false (nothing done) otherwise.
    bool add();
    // TB_Edit: the current row in edit state while browsing; false otherwise.
    bool edit();
    // The grid's cell: a row not being edited goes into edit state first.
    void setName(const QString& name);
    QString name(int row) const;

    // TB_Delete asks only when there are rows.
    bool hasRows() const;
    static QString deleteQuestion();   // "确定删除吗？"
    // Deletes the current row (a new row is dropped; an edited one goes with its changes).
    void remove();

    // TB_Save: writes a pending row; nothing otherwise.
    void save();
    // TB_Cancel: drops a pending row, if any.
    void cancel();

    // TB_First/Prio/Next/Last and the grid's row changes: a pending row is written when it was
    // changed and dropped when not, then the move.
    void first();
    void prior();
    void next();
    void last();
    void moveTo(int row);
    // Writes a changed pending row and drops an untouched one.
    void settle();

private:
    DataSet& m_master;
    bool m_changed = false;
};
