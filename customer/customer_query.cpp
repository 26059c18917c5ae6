/*
 * Builds the three renderings of a quick query in one pass: the statement that the count runs, the
 * filter placed inside the paging call, and the description that is shown and saved. Each
 * condition is a Fragment whose before and after texts wrap the field's value in each of the three
 * renderings. append adds all three parts, or none when the value is empty. build starts from the
 * heads for the scope and appends the seven fields in a fixed order, so equal inputs always give
 * equal texts.
 */
#include "customer/customer_query.h"

#include "platform/sql_text.h"

namespace {

// The paging halves write each quote doubled, because the whole paging filter is later placed
// inside a quoted argument of the GetPagingData call in CustomerPager.
struct Fragment {
    QString sqlBefore, sqlAfter;
    QString pagingBefore, pagingAfter;
    QString descBefore, descAfter;
};

void append(FilterTriple& t, const Fragment& f, const QString& value)
{
    // An empty box means no condition on that field, so all three renderings stay unchanged.
    if (value.isEmpty())
        return;
    t.querySql += f.sqlBefore + SqlText::escape(value) + f.sqlAfter;
    // The paging filter takes escapeTwice to match the extra level of quoting around it.
    t.pagingFilter += f.pagingBefore + SqlText::escapeTwice(value) + f.pagingAfter;
    // The description keeps the value exactly as typed, with no escaping.
    t.queryDescription += f.descBefore + value + f.descAfter;
}

} // namespace

QString CustomerQuery::querySqlHead(const QString& flag)
{
    return QStringLiteral("select * from Customer where 1=1 and Self_Data='") + SqlText::escape(flag) + QStringLiteral("' ");
}

// Example: flag Y gives Self_Data=''Y'' here, which reads as Self_Data='Y' once the paging call's
// own string literal is parsed.
QString CustomerQuery::pagingFilterHead(const QString& flag)
{
    return QStringLiteral("Self_Data=''") + SqlText::escapeTwice(flag) + QStringLiteral("'' ");
}

QString CustomerQuery::descriptionHead(const QString& flag)
{
    // Only Y picks the internal heading. Every other flag picks the other heading.
    return flag == QLatin1String("Y") ? QStringLiteral("查询内部资料全部条件：") : QStringLiteral("查询托管资料全部条件：");
}

FilterTriple CustomerQuery::build(const QString& flag, const QuickQueryInput& in)
{
    // These are built once, on the first call. Company name and linkman match as substrings
    // through like '%…%'; the other five fields match by equality.
    static const Fragment company{QStringLiteral("and Company_Name like '%"), QStringLiteral("%' "),
                                  QStringLiteral("and Company_Name like ''%"), QStringLiteral("%'' "),
                                  QStringLiteral("公司名称包含："), QStringLiteral(" ")};
    static const Fragment linkMan{QStringLiteral("and main_linkman like '%"), QStringLiteral("%' "),
                                  QStringLiteral("and main_linkman like ''%"), QStringLiteral("%'' "),
                                  QStringLiteral("主要联系人包含->"), QStringLiteral("  ")};
    static const Fragment dataType{QStringLiteral("and Data_Type = '"), QStringLiteral("' "),
                                   QStringLiteral("and Data_Type = ''"), QStringLiteral("'' "),
                                   QStringLiteral("数据类型为->"), QStringLiteral("  ")};
    static const Fragment area{QStringLiteral("and area=  '"), QStringLiteral("' "),
                               QStringLiteral("and area=  ''"), QStringLiteral("'' "),
                               QStringLiteral("行政区域为->"), QStringLiteral("  ")};
    static const Fragment level{QStringLiteral("and Customer_Level=  '"), QStringLiteral("' "),
                                QStringLiteral("and Customer_Level=  ''"), QStringLiteral("'' "),
                                QStringLiteral("客户等级为->"), QStringLiteral("  ")};
    static const Fragment source{QStringLiteral("and Data_Source = '"), QStringLiteral("' "),
                                 QStringLiteral("and Data_Source = ''"), QStringLiteral("'' "),
                                 QStringLiteral("客户来源为->"), QStringLiteral(" ")};
    static const Fragment reject{QStringLiteral("and RejectData = '"), QStringLiteral("' "),
                                 QStringLiteral("and RejectData = ''"), QStringLiteral("'' "),
                                 QStringLiteral("退信数据为->"), QStringLiteral(" ")};

    // Example: flag N with only a company name of Acme gives a querySql ending in "Self_Data='N'
    // and Company_Name like '%Acme%' ", while the paging filter gets the same condition with
    // doubled quotes.
    FilterTriple t{querySqlHead(flag), pagingFilterHead(flag), descriptionHead(flag)};
    append(t, company, in.companyName);
    append(t, linkMan, in.linkMan);
    append(t, dataType, in.dataType);
    append(t, area, in.area);
    append(t, level, in.level);
    append(t, source, in.source);
    append(t, reject, in.reject);
    return t;
}
