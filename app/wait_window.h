#pragma once

#include "core/wait_indicator.h"
#include "platform/lock_wait.h"

#include <QElapsedTimer>
#include <QFrame>

class QLabel;

// The small "please wait" window that long operations show (frmWait). It lives for the whole run,
// frameless and on top, centred over the window it was created for.
// It also shows while a statement waits for another workstation longer than a moment, with
// LockWait::text() in place of its own text.
class WaitWindow final : public QFrame, public WaitIndicator, public LockWaitObserver {
    Q_OBJECT
public:
    explicit WaitWindow(QWidget* over = nullptr);
    ~WaitWindow() override;

    void showWait() override;
    void hideWait() override;
    // The second line, under the label: how far a long loop has come.
    void showProgress(const QString& line) override;

    void lockWaitBegan(const QString& text) override;
    void lockWaitGoesOn() override;
    void lockWaitEnded() override;

    QLabel* label() const { return m_label; }
    QLabel* progressLabel() const { return m_progress; }
    static QString waitText();         // "正在处理数据请稍等........"
    // "幼圆" where installed, otherwise an installed CJK face.
    static QString fontFamily();

private:
    void centreOverOwner();

    QLabel* m_label = nullptr;
    QLabel* m_progress = nullptr;
    // While a lock wait is shown: the text it replaced, and whether the window was up before.
    QString m_textBeforeLockWait;
    bool m_upBeforeLockWait = false;
    QElapsedTimer m_lastLockWaitPaint;
};
