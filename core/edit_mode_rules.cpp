/*
 * Renders the edit mode as a caption suffix and as refusal notices; each notice is empty whenever
 * the mode is zero or below.
 */
#include "core/edit_mode_rules.h"

QString EditModeRules::caption(const QString& title, int mode)
{
    if (mode == 1)
        return title + QStringLiteral("--增加");
    if (mode == 2)
        return title + QStringLiteral("--修改");
    // Any other mode, 0 included, leaves the bare title.
    return title;
}

QString EditModeRules::navigationRefusal() const
{
    return isEditing() ? QStringLiteral("请先保存当前编辑的信息.") : QString();
}

QString EditModeRules::closeRefusal() const
{
    return isEditing() ? QStringLiteral("当前处于编辑状态,请先保存数据.") : QString();
}
