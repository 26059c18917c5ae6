#pragma once

#include <QToolBar>
#include <QToolButton>
#include <array>

// The toolbar every record window shares: 增加 修改 删除 保存 取消 | 最前 向前 向后 最后, then the
// window's own buttons, | 退出. Each button sits in a QWidgetAction named "<button name>Action", so the
// rights can hide it without leaving a gap. The Alt letters are the window's to handle: a QShortcut
// would compete with the main menu's letters, so the window's event filter asks acceleratorButton.
class RecordToolbar : public QToolBar {
    Q_OBJECT
public:
    enum class Button { Add, Edit, Delete, Save, Cancel, First, Prio, Next, Last, Exit };

    // window: the record window the toolbar belongs to (and its parent); TB_Exit closes it.
    explicit RecordToolbar(QWidget* window);

    // TB_Add, TB_Edit, ... TB_Exit.
    QToolButton* button(Button which) const { return m_buttons[static_cast<size_t>(which)]; }

    // A button of the window's own, placed after TB_Last and after the ones added before it.
    // hint: the tooltip; by default the caption without its ampersand.
    QToolButton* addButton(const QString& name, const QString& text, const QString& hint = {});

    // Runs handler (a member function of receiver, or a functor) when the button is clicked.
    template <class Receiver, class Handler>
    void onClick(Button which, Receiver* receiver, Handler handler)
    {
        connect(button(which), &QToolButton::clicked, receiver, handler);
    }

    // Shows or hides the button's action (rights).
    void setButtonVisible(QToolButton* button, bool visible);

    // The button whose caption underlines the letter key (Qt::Key_A ...), when it is shown and
    // enabled; otherwise nullptr.
    QToolButton* acceleratorButton(int key) const;

    // TB_Exit: closes the window's MDI child frame when it sits in one, otherwise the window.
    void closeWindow();

private:
    QToolButton* makeButton(const QString& name, const QString& text, const QString& hint, QAction* before);

    QWidget* m_window;
    QAction* m_exitSeparator = nullptr;
    std::array<QToolButton*, 10> m_buttons{};
};
