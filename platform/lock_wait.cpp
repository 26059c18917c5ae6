#include "platform/lock_wait.h"

#include <QCoreApplication>
#include <QThread>

namespace {

LockWaitObserver* g_observer = nullptr;
thread_local bool t_waiting = false;

} // namespace

LockWaitObserver* LockWait::setObserver(LockWaitObserver* observer)
{
    LockWaitObserver* before = g_observer;
    g_observer = observer;
    return before;
}

LockWaitObserver* LockWait::observer()
{
    // A window belongs to the main thread; connections of other threads wait unseen.
    const QCoreApplication* app = QCoreApplication::instance();
    if (!g_observer || !app || app->thread() != QThread::currentThread())
        return nullptr;
    return g_observer;
}

QString LockWait::text() { return QStringLiteral("数据库正忙，正在等待其他工作站完成操作…"); }

void LockWait::began()
{
    if (t_waiting)
        return;
    if (LockWaitObserver* o = observer()) {
        t_waiting = true;
        o->lockWaitBegan(text());
    }
}

void LockWait::goesOn()
{
    if (!t_waiting)
        return;
    if (LockWaitObserver* o = observer())
        o->lockWaitGoesOn();
}

void LockWait::ended()
{
    if (!t_waiting)
        return;
    t_waiting = false;
    if (LockWaitObserver* o = observer())
        o->lockWaitEnded();
}
