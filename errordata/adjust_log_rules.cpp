#include "errordata/adjust_log_rules.h"

#include "core/edit_mode_rules.h"
#include "platform/data_set.h"
#include "platform/sql_text.h"

// Builds the SQL text and the captions of the error-data window, and prepares rows for adding and
// editing. filterSql() turns the filter panel into one select statement; beginAdd() and
// beginEdit() put the DataSet into Insert or Edit state and stamp the row, which must follow a
// browse state in which the row exists.
QString AdjustLogRules::title() { return QStringLiteral("更改错误数据"); }

QString AdjustLogRules::caption(int editMode) { return EditModeRules::caption(title(), editMode); }

QString AdjustLogRules::initialSql() { return QStringLiteral("select * from Adjust_log"); }

QString AdjustLogRules::correctedText() { return QStringLiteral("已更正"); }
QString AdjustLogRules::notCorrectedText() { return QStringLiteral("末更正"); }

QStringList AdjustLogRules::dataTypeItems() { return {QString(), QStringLiteral("企业数据"), QStringLiteral("个人数据")}; }
QStringList AdjustLogRules::adjustFlagItems() { return {QString(), correctedText(), notCorrectedText()}; }

QString AdjustLogRules::nameRequiredText() { return QStringLiteral("客户名称不能为空"); }
QString AdjustLogRules::deleteQuestion() { return QStringLiteral("确实要删除当前数据吗？"); }

QString AdjustLogRules::filterSql(const Filter& filter)
{
    // The always-true "1=1" lets every piece below begin with "and", whichever boxes are filled.
    QString sql = QStringLiteral("select * from Adjust_log where 1=1  ");
    if (!filter.customerName.isEmpty())
        sql += QStringLiteral("and customer_name like '%") + SqlText::escape(filter.customerName) + QStringLiteral("%'  ");
    if (!filter.dataType.isEmpty())
        sql += QStringLiteral(" and data_type ='") + SqlText::escape(filter.dataType) + QStringLiteral("' ");
    // Any adjustFlag text other than these two, the empty item included, leaves the flag out of
    // the filter.
    if (filter.adjustFlag == correctedText())
        sql += QStringLiteral(" and  Adjust_Flag =1 ");
    else if (filter.adjustFlag == notCorrectedText())
        sql += QStringLiteral(" and Adjust_Flag =0 ");
    return sql;
}

void AdjustLogRules::beginAdd(DataSet& rows, const QDateTime& now)
{
    rows.append();
    rows.setValue(QStringLiteral("Create_Date"), now);
    // The check box shows "not corrected" on a new row; the row says so too, so that the
    // "末更正" filter finds it.
    rows.setValue(QStringLiteral("Adjust_Flag"), false);
}

void AdjustLogRules::beginEdit(DataSet& rows, const QDateTime& now)
{
    rows.edit();
    rows.setValue(QStringLiteral("Create_Date"), now);
}
