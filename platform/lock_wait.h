#pragma once

#include <QString>

// A statement that waits longer than a moment for another workstation (a lock on the file, a row
// or a key) is told to the observer the application installed, so that its window shows the wait
// instead of looking frozen. Without an observer (the command-line tools, most tests) nothing is
// told. Only waits of the application's main thread are told.
class LockWaitObserver {
public:
    virtual ~LockWaitObserver() = default;
    // The wait has lasted a moment; text says what the program waits for.
    virtual void lockWaitBegan(const QString& text) = 0;
    // Told every few hundredths of a second while the engine lets the program run during the wait:
    // the window may repaint (no user input is to be handled here).
    virtual void lockWaitGoesOn() {}
    virtual void lockWaitEnded() = 0;
};

namespace LockWait {

// How long a wait lasts before it is told.
constexpr int MomentMs = 300;

// Installs observer (not owned) and returns the one installed before.
LockWaitObserver* setObserver(LockWaitObserver* observer);
// The observer to tell about waits of the calling thread, or nullptr.
LockWaitObserver* observer();

// "数据库正忙，正在等待其他工作站完成操作…"
QString text();

// One wait of the calling thread, told once it began; the end is told once. The engines call
// these; the connection ends a wait still open when its statement returns.
void began();
void goesOn();
void ended();

} // namespace LockWait
