#pragma once

#include <QString>

// EditMode of a record window: 0 browsing, 1 adding, 2 editing. While a record is being added or
// edited, the window refuses whatever would leave it pending: moving to another row or page,
// closing, and starting another addition or edit. No widgets, so the rules libraries share it.
class EditModeRules {
public:
    int mode() const { return m_mode; }
    void setMode(int mode) { m_mode = mode; }
    // Adding or editing: a record is pending.
    bool isEditing() const { return m_mode > 0; }
    // TB_Add and TB_Edit start from browsing only; otherwise they do nothing and say nothing.
    bool canBeginEdit() const { return !isEditing(); }

    // The window caption: the title, then "--增加" (1) or "--修改" (2).
    static QString caption(const QString& title, int mode);
    QString caption(const QString& title) const { return caption(title, m_mode); }

    // The notice refusing a row move, a page switch or a command that would leave the pending record
    // ("请先保存当前编辑的信息."); empty while browsing.
    QString navigationRefusal() const;
    // The notice that keeps the window open ("当前处于编辑状态,请先保存数据."); empty while browsing.
    QString closeRefusal() const;

private:
    int m_mode = 0;
};
