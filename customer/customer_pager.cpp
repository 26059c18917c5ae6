/*
 * Runs the customer list's paged query. run counts the rows matching querySql on the page data
 * set's connection, then points the page data set at a GetPagingData call for page 1; loadPage
 * points it at any other page. The four button methods check the bounds against m_currentPage and
 * m_pageCount before calling loadPage. Each fetch times itself into m_timing and shows the wait
 * window while it runs.
 */
#include "customer/customer_pager.h"

#include "core/wait_indicator.h"
#include "platform/connection.h"
#include "platform/data_set.h"

#include <QElapsedTimer>

namespace {
// The fixed head of every page call: the table, the key column and a page size of 100. The page
// number follows it.
const QString kCallHead = QStringLiteral("exec GetPagingData 'Customer','ID',100,");
}

CustomerPager::CustomerPager(DataSet& page) : ADOCustomerPage(page) {}

QString CustomerPager::firstPageSql(const QString& pagingFilter)
{
    return kCallHead + QStringLiteral("1,'ASC','*','") + pagingFilter + QStringLiteral("','' ");
}

QString CustomerPager::pageSql(const QString& pagingFilter, int page)
{
    return kCallHead + QString::number(page) + QStringLiteral(",'ASC','*','") + pagingFilter + QStringLiteral("',''  ");
}

int CustomerPager::pageCountFor(qint64 total)
{
    // This also covers a total of 0, so an empty result still has one page. Example: 250 rows give
    // (250 + 99) / 100 = 3 pages.
    if (total <= PageSize)
        return 1;
    return static_cast<int>((total + PageSize - 1) / PageSize);
}

QString CustomerPager::totalText(qint64 total)
{
    return QStringLiteral("查询出总数据条数为:") + QString::number(total) + QStringLiteral("条");
}

void CustomerPager::run(const FilterTriple& filter)
{
    WaitScope wait;
    // The filter is stored before any fetch, so it stays as given even when the count or the page
    // fetch throws.
    m_filter = filter;
    // The count goes first: on SQLite it also prepares the paging of this condition.
    ADOCustomer.querySql = filter.querySql;
    // The total is zeroed before counting, so a count that throws leaves 0 rather than the
    // previous query's total.
    ADOCustomer.recordCount = 0;
    QElapsedTimer clock;
    clock.start();
    const qint64 n = ADOCustomerPage.connection().countRows(filter.querySql);
    m_timing.totalMs = clock.nsecsElapsed() / 1e6;
    ADOCustomer.recordCount = n;
    clock.restart();
    // The data set is closed before its statement is replaced, and open then fetches the new page.
    ADOCustomerPage.close();
    ADOCustomerPage.setSql(firstPageSql(filter.pagingFilter));
    ADOCustomerPage.open();
    // Page 1 is also the last page fetched, so both timings take the same figure.
    m_timing.page1Ms = m_timing.pageMs = clock.nsecsElapsed() / 1e6;

    // These lines run only when the count and page 1 both succeeded. A throw above leaves the
    // previous paging state and labels in place.
    m_hasQuery = true;
    m_currentPage = 1;
    m_pageCount = pageCountFor(n);
    m_totalLabel = totalText(n);
    m_totalPageLabel = QStringLiteral("总页数为：") + QString::number(m_pageCount);
    m_currentPageLabel = QStringLiteral("当前页为：1");
}

void CustomerPager::loadPage(int page)
{
    WaitScope wait;
    QElapsedTimer clock;
    clock.start();
    ADOCustomerPage.close();
    ADOCustomerPage.setSql(pageSql(m_filter.pagingFilter, page));
    ADOCustomerPage.open();
    m_timing.pageMs = clock.nsecsElapsed() / 1e6;
    // The page number is set only after open returns, so a failed fetch keeps the old number.
    m_currentPage = page;
    m_currentPageLabel = QStringLiteral("当前页：") + QString::number(page);
}

bool CustomerPager::firstPage()
{
    if (!m_hasQuery || m_currentPage == 1)
        return false;
    loadPage(1);
    return true;
}

bool CustomerPager::priorPage()
{
    if (!m_hasQuery || m_currentPage <= 1)
        return false;
    loadPage(m_currentPage - 1);
    return true;
}

bool CustomerPager::nextPage()
{
    if (!m_hasQuery || m_currentPage >= m_pageCount)
        return false;
    loadPage(m_currentPage + 1);
    return true;
}

bool CustomerPager::lastPage()
{
    if (!m_hasQuery || m_currentPage == m_pageCount)
        return false;
    loadPage(m_pageCount);
    return true;
}
