#include "app/wait_window.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QScreen>

namespace {
constexpr int kLabelX = 96;
}

WaitWindow::WaitWindow(QWidget* over) : QFrame(over, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmWait"));
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setFixedSize(407, 60);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // While it is up, the other windows take no input: a second command cannot start, nor a window
    // close, in the middle of the one that is working.
    setWindowModality(Qt::ApplicationModal);

    m_label = new QLabel(waitText(), this);
    m_label->setObjectName(QStringLiteral("Label1"));
    QFont font(fontFamily());
    font.setPixelSize(15);
    font.setBold(true);
    m_label->setFont(font);
    m_label->move(kLabelX, 24);
    m_label->adjustSize();
    // Raised text: a light copy of the glyphs offset up and to the left.
    auto* raised = new QGraphicsDropShadowEffect(m_label);
    raised->setBlurRadius(0);
    raised->setColor(Qt::white);
    raised->setOffset(-1, -1);
    m_label->setGraphicsEffect(raised);

    m_progress = new QLabel(this);
    m_progress->setObjectName(QStringLiteral("LbProgress"));
    QFont small(fontFamily());
    small.setPixelSize(11);
    m_progress->setFont(small);
    m_progress->setGeometry(96, 44, 300, 14);
    m_progress->hide();
}

WaitWindow::~WaitWindow()
{
    if (waitIndicator() == this)
        setWaitIndicator(nullptr);
    if (LockWait::observer() == this)
        LockWait::setObserver(nullptr);
}

QString WaitWindow::waitText() { return QStringLiteral("正在处理数据请稍等........"); }

QString WaitWindow::fontFamily()
{
    const QStringList installed = QFontDatabase::families();
    for (const QString& wanted : {QStringLiteral("幼圆"), QStringLiteral("YouYuan"), QStringLiteral("WenQuanYi Micro Hei"),
                                  QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans SC")}) {
        if (installed.contains(wanted, Qt::CaseInsensitive))
            return wanted;
    }
    for (const QString& family : installed) {
        if (QFontDatabase::writingSystems(family).contains(QFontDatabase::SimplifiedChinese))
            return family;
    }
    return QApplication::font().family();
}

void WaitWindow::centreOverOwner()
{
    QRect area;
    if (QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr; owner && owner->isVisible())
        area = owner->frameGeometry();
    else if (QScreen* s = screen())
        area = s->availableGeometry();
    if (area.isValid())
        move(area.center() - QPoint(width() / 2, height() / 2));
}

// Only paint and window events run here: a click queued meanwhile must not start a second command
// inside the one that is working.
void WaitWindow::showWait()
{
    centreOverOwner();
    show();
    raise();
    repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void WaitWindow::showProgress(const QString& line)
{
    m_progress->setText(line);
    m_progress->setVisible(!line.isEmpty());
    repaint();
    // Input to the other windows is dropped while this modal window is up, so everything may run.
    QCoreApplication::processEvents();
}

void WaitWindow::hideWait()
{
    m_progress->clear();
    m_progress->hide();
    hide();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// These run inside the engine's call, between its tries for the lock: only paint and window events
// are handled (no input, no timers), so nothing else runs a statement meanwhile.
namespace {
constexpr auto kWhileWaiting = QEventLoop::ExcludeUserInputEvents | QEventLoop::X11ExcludeTimers;
}

void WaitWindow::lockWaitBegan(const QString& text)
{
    m_upBeforeLockWait = isVisible();
    m_textBeforeLockWait = m_label->text();
    m_label->setText(text);
    m_label->adjustSize();
    // The busy text is longer than the usual one: centred, so that it stays inside the frame.
    m_label->move(qMax(8, (width() - m_label->width()) / 2), m_label->y());
    if (!m_upBeforeLockWait) {
        centreOverOwner();
        show();
        raise();
    }
    repaint();
    QCoreApplication::processEvents(kWhileWaiting);
    m_lastLockWaitPaint.start();
}

void WaitWindow::lockWaitGoesOn()
{
    if (m_lastLockWaitPaint.isValid() && m_lastLockWaitPaint.elapsed() < 100)
        return;
    QCoreApplication::processEvents(kWhileWaiting);
    m_lastLockWaitPaint.start();
}

void WaitWindow::lockWaitEnded()
{
    m_label->setText(m_textBeforeLockWait);
    m_label->adjustSize();
    m_label->move(kLabelX, m_label->y());
    m_lastLockWaitPaint.invalidate();
    if (m_upBeforeLockWait) {
        repaint();
        return;
    }
    hide();
    QCoreApplication::processEvents(kWhileWaiting);
}
