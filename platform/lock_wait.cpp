#include "platform/lock_wait.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>

namespace {

// Set by the main thread; read by every thread whose statement waits.
std::atomic<LockWaitObserver*> g_observer{nullptr};
thread_local bool t_waiting = false;

} // namespace

LockWaitObserver* LockWait::setObserver(LockWaitObserver* observer)
{
    return g_observer.exchange(observer);
}

LockWaitObserver* LockWait::observer()
{
    // A window belongs to the main thread; connections of other threads wait unseen.
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || app->thread() != QThread::currentThread())
        return nullptr;
    return g_observer.load();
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
