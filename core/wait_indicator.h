#pragma once

#include <QElapsedTimer>
#include <QString>
#include <utility>

// Long operations show the application's wait window around their work. The application installs
// the window; without one (tests, command-line tools) the scope does nothing.
class WaitIndicator {
public:
    virtual ~WaitIndicator() = default;
    virtual void showWait() = 0;   // show and let it paint
    virtual void hideWait() = 0;   // hide and let the screen repaint
    // A second line under the label (how far a long loop has come), and the window painted again.
    virtual void showProgress(const QString& line) { (void)line; }
};

// Installs indicator (not owned) and returns the one installed before.
WaitIndicator* setWaitIndicator(WaitIndicator* indicator);
WaitIndicator* waitIndicator();

// Shows the wait window for its lifetime; it is hidden again also when the work throws.
class WaitScope {
public:
    WaitScope();
    ~WaitScope();
    WaitScope(const WaitScope&) = delete;
    WaitScope& operator=(const WaitScope&) = delete;
};

template <class F>
decltype(auto) withWait(F&& work)
{
    WaitScope scope;
    return std::forward<F>(work)();
}

// Reports a loop's progress on the wait window a few times a second, never per row: the text
// is made and shown only when a quarter of a second has passed since the last time.
class WaitProgress {
public:
    // text holds %1 for the number of rows done.
    explicit WaitProgress(QString text = QStringLiteral("已处理 %1 条"));
    void step(qint64 done)
    {
        if ((done & 63) == 0 && m_clock.elapsed() >= IntervalMs)
            show(done);
    }
    void show(qint64 done);

    static constexpr qint64 IntervalMs = 250;

private:
    QString m_text;
    QElapsedTimer m_clock;
};
