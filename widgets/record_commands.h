#pragma once

#include <QList>

class DataSet;
class QAbstractItemView;
class QWidget;

// What the record windows' toolbar buttons do to the rows of their grid's data set. The window
// decides first whether the command may run (a pending edit, the rights); these do the work and
// show a failure in the error box.

// TB_First, TB_Prio, TB_Next, TB_Last: nothing while the data set is closed.
void moveRecord(QWidget* owner, DataSet& rows, void (DataSet::*move)());

// The rows selected in view, the last one first, so that deleting them in this order leaves the
// rows still to go where they were.
QList<int> selectedRowsLastFirst(const QAbstractItemView* view);

// Deletes those rows; stops at the first failure, with the rows deleted before it gone.
void removeRows(QWidget* owner, DataSet& rows, const QList<int>& lastFirst);
