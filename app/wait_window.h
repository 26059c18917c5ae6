#pragma once

#include "core/wait_indicator.h"

#include <QFrame>

class QLabel;

// The small "please wait" window that long operations show (frmWait). It lives for the whole run,
// frameless and on top, centred over the window it was created for.
class WaitWindow final : public QFrame, public WaitIndicator {
    Q_OBJECT
public:
    explicit WaitWindow(QWidget* over = nullptr);
    ~WaitWindow() override;

    void showWait() override;
    void hideWait() override;
    // The second line, under the label: how far a long loop has come.
    void showProgress(const QString& line) override;

    QLabel* label() const { return m_label; }
    QLabel* progressLabel() const { return m_progress; }
    static QString waitText();         // "正在处理数据请稍等........"
    // "幼圆" where installed, otherwise an installed CJK face.
    static QString fontFamily();

private:
    void centreOverOwner();

    QLabel* m_label = nullptr;
    QLabel* m_progress = nullptr;
};
