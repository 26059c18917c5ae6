#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// Keeps the keyboard usable in a window whose commands disable or hide the control holding the
// focus (保存 locks the detail panel, a page change hides it). Qt then leaves the focus nowhere, and
// no key reaches the window: its Alt letters stop working until the mouse is used. The keeper hands
// the focus to the window's first usable control instead.
class FocusKeeper : public QObject {
    Q_OBJECT
public:
    // Watches window for as long as it lives (the keeper is its child).
    explicit FocusKeeper(QWidget* window);

    // The first control of window in Tab order that is shown, enabled and takes the focus by Tab;
    // nullptr when there is none.
    static QWidget* firstUsableControl(QWidget* window);

private:
    void focusChanged(QWidget* old, QWidget* now);
    void restore();

    QPointer<QWidget> m_window;
    bool m_pending = false;
};
