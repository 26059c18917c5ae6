#include "widgets/focus_keeper.h"

#include <QApplication>
#include <QWidget>

FocusKeeper::FocusKeeper(QWidget* window) : QObject(window), m_window(window)
{
    connect(qApp, &QApplication::focusChanged, this, &FocusKeeper::focusChanged);
}

QWidget* FocusKeeper::firstUsableControl(QWidget* window)
{
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if (window->isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)
            && !w->focusProxy())
            return w;
    }
    return nullptr;
}

void FocusKeeper::focusChanged(QWidget* old, QWidget* now)
{
    if (now || !old || m_pending || !m_window || !m_window->isAncestorOf(old))
        return;
    // Later: a panel being disabled still reports some of its children enabled at this moment.
    m_pending = true;
    QMetaObject::invokeMethod(this, &FocusKeeper::restore, Qt::QueuedConnection);
}

void FocusKeeper::restore()
{
    m_pending = false;
    // Focus that went elsewhere meanwhile, or away with the whole application, stays where it went.
    if (!m_window || QApplication::focusWidget() || !m_window->isVisible() || !m_window->isActiveWindow())
        return;
    if (QWidget* control = firstUsableControl(m_window))
        control->setFocus(Qt::OtherFocusReason);
    else
        m_window->setFocus(Qt::OtherFocusReason);
}
