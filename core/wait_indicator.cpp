#include "core/wait_indicator.h"

#include <utility>

namespace {
WaitIndicator* g_indicator = nullptr;
int g_depth = 0;
} // namespace

WaitIndicator* setWaitIndicator(WaitIndicator* indicator) { return std::exchange(g_indicator, indicator); }
WaitIndicator* waitIndicator() { return g_indicator; }

// Nested scopes (a page fetch inside a query) keep one window up until the outermost one ends.
WaitScope::WaitScope()
{
    if (g_depth++ == 0 && g_indicator)
        g_indicator->showWait();
}

WaitScope::~WaitScope()
{
    if (--g_depth == 0 && g_indicator)
        g_indicator->hideWait();
}

WaitProgress::WaitProgress(QString text) : m_text(std::move(text)) { m_clock.start(); }

void WaitProgress::show(qint64 done)
{
    m_clock.restart();
    if (g_indicator)
        g_indicator->showProgress(m_text.arg(done));
}
