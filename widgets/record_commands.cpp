/*
 * Runs record navigation and row deletion on a data set inside reportFailures, so errors reach the
 * user; deletion takes row numbers sorted high to low.
 */
#include "widgets/record_commands.h"

#include "platform/data_set.h"
#include "widgets/dialogs.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <algorithm>
#include <functional>

void moveRecord(QWidget* owner, DataSet& rows, void (DataSet::*move)())
{
    if (rows.isOpen())
        reportFailures(owner, [&] { (rows.*move)(); });
}

QList<int> selectedRowsLastFirst(const QAbstractItemView* view)
{
    QList<int> rows;
    if (!view->selectionModel())
        return rows;
    for (const QModelIndex& i : view->selectionModel()->selectedRows())
        rows << i.row();
    // Descending order means removing row 5 before row 2 leaves row 2's number still valid.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    return rows;
}

void removeRows(QWidget* owner, DataSet& rows, const QList<int>& lastFirst)
{
    reportFailures(owner, [&] {
        for (const int row : lastFirst) {
            // Row numbers at or past recordCount are skipped rather than positioned on.
            if (row >= rows.recordCount())
                continue;
            rows.setRecNo(row);
            rows.remove();
        }
    });
}
