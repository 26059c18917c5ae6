#include "widgets/record_toolbar.h"

#include "widgets/focus_keeper.h"

#include <QKeySequence>
#include <QMdiSubWindow>

namespace {
// The letter after a caption's ampersand, upper case, as a key code; -1 when there is none.
int underlinedKey(const QString& text)
{
    const qsizetype amp = text.indexOf(QLatin1Char('&'));
    return amp >= 0 && amp + 1 < text.size() ? text.at(amp + 1).toUpper().unicode() : -1;
}
} // namespace

RecordToolbar::RecordToolbar(QWidget* window) : QToolBar(window), m_window(window)
{
    // The Alt letters need the focus inside the window, also after 保存 has locked the detail panel.
    new FocusKeeper(window);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto put = [this](Button which, const char* name, const QString& text, const QString& hint = {}) {
        m_buttons[static_cast<size_t>(which)] = makeButton(QLatin1String(name), text, hint, nullptr);
    };
    put(Button::Add, "TB_Add", QStringLiteral("增加&A"));
    put(Button::Edit, "TB_Edit", QStringLiteral("修改&E"));
    put(Button::Delete, "TB_Delete", QStringLiteral("删除&D"));
    put(Button::Save, "TB_Save", QStringLiteral("保存&S"));
    put(Button::Cancel, "TB_Cancel", QStringLiteral("取消&C"));
    addSeparator();
    put(Button::First, "TB_First", QStringLiteral("最前"), QStringLiteral("第一张单"));
    put(Button::Prio, "TB_Prio", QStringLiteral("向前"), QStringLiteral("前一张单"));
    put(Button::Next, "TB_Next", QStringLiteral("向后"), QStringLiteral("后一张单"));
    put(Button::Last, "TB_Last", QStringLiteral("最后"), QStringLiteral("第末张单"));
    m_exitSeparator = addSeparator();
    put(Button::Exit, "TB_Exit", QStringLiteral("退出&X"));
    connect(button(Button::Exit), &QToolButton::clicked, this, &RecordToolbar::closeWindow);
}

QToolButton* RecordToolbar::addButton(const QString& name, const QString& text, const QString& hint)
{
    QToolButton* b = makeButton(name, text, hint, m_exitSeparator);
    // Tab reaches the window's own buttons before TB_Exit, as they stand on the bar.
    QWidget::setTabOrder(b, button(Button::Exit));
    return b;
}

QToolButton* RecordToolbar::makeButton(const QString& name, const QString& text, const QString& hint, QAction* before)
{
    auto* b = new QToolButton(this);
    b->setObjectName(name);
    b->setText(text);
    // setText gave the button the Alt letter as its shortcut; the window handles that key instead.
    b->setShortcut(QKeySequence());
    b->setToolTip(hint.isEmpty() ? QString(text).remove(QLatin1Char('&')) : hint);
    b->setAutoRaise(true);
    QAction* action = before ? insertWidget(before, b) : addWidget(b);
    action->setObjectName(name + QStringLiteral("Action"));
    return b;
}

void RecordToolbar::setButtonVisible(QToolButton* button, bool visible)
{
    if (QAction* action = findChild<QAction*>(button->objectName() + QStringLiteral("Action")))
        action->setVisible(visible);
}

QToolButton* RecordToolbar::acceleratorButton(int key) const
{
    for (QAction* action : actions()) {
        auto* b = qobject_cast<QToolButton*>(widgetForAction(action));
        if (b && underlinedKey(b->text()) == key)
            return b->isVisibleTo(this) && b->isEnabled() ? b : nullptr;
    }
    return nullptr;
}

void RecordToolbar::closeWindow()
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(m_window->parentWidget()))
        sub->close();
    else
        m_window->close();
}
