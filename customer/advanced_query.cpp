/*
 * Turns the advanced query's typed conditions into three parallel strings: SQL for the direct
 * query, a paging filter with quotes escaped once more, and a readable description. Each condition
 * is a Fragment of six fixed pieces, and the append helpers wrap the value in them and add it to
 * all three strings at once, so the renderings stay in step. build() first runs check(), then
 * starts from the customer query's heads for the data scope and appends the conditions in a fixed
 * order. The match-mode helpers map between CompanyMatch and the list texts by position.
 */
#include "customer/advanced_query.h"

#include "platform/sql_text.h"

#include <QDate>
#include <QRegularExpression>
#include <stdexcept>

namespace {

// One condition: the pieces before and after the value in each rendering.
struct Fragment {
    // QuerySql pieces; the value between them gets its quotes doubled once.
    const char16_t* sqlBefore;
    const char16_t* sqlAfter;
    // PagingFilter pieces write every literal quote doubled ('' for '), matching the value, which
    // is escaped twice.
    const char16_t* pagingBefore;
    const char16_t* pagingAfter;
    // Description pieces; the value goes between them as typed, unescaped.
    const char16_t* descBefore;
    const char16_t* descAfter;
};

// Example with kContains and O'Hara: QuerySql gains "and Company_Name like '%O''Hara%' ",
// PagingFilter gains "and Company_Name like ''%O''''Hara%'' ", and the description gains
// "公司名称包含->O'Hara;  ".
void appendQuoted(FilterTriple& t, const Fragment& f, const QString& value)
{
    t.querySql += QString::fromUtf16(f.sqlBefore) + SqlText::escape(value) + QString::fromUtf16(f.sqlAfter);
    t.pagingFilter += QString::fromUtf16(f.pagingBefore) + SqlText::escapeTwice(value) + QString::fromUtf16(f.pagingAfter);
    t.queryDescription += QString::fromUtf16(f.descBefore) + value + QString::fromUtf16(f.descAfter);
}

void appendIfTyped(FilterTriple& t, const Fragment& f, const QString& value)
{
    // Only the empty string is skipped; a value of blanks still adds a condition, with the blanks
    // inside the quotes.
    if (!value.isEmpty())
        appendQuoted(t, f, value);
}

// A capital bound: a number, checked before, spliced as typed into both renderings alike.
void appendNumber(FilterTriple& t, const QString& sql, const QString& desc, const QString& value)
{
    // Blank or empty means no bound; otherwise the untrimmed text goes in, so " 30 " yields "and
    // Register_Bankrol >=  30  " in both renderings.
    if (value.trimmed().isEmpty())
        return;
    const QString piece = sql + value + QStringLiteral(" ");
    t.querySql += piece;
    t.pagingFilter += piece;
    t.queryDescription += desc + value + QStringLiteral("; ");
}

// The company-name modes differ only in where % sits: Contains '%v%', Left 'v%', Right '%v', and
// Exclude a not-like '%v%' added once per word.
constexpr Fragment kContains{u"and Company_Name like '%", u"%' ", u"and Company_Name like ''%", u"%'' ", u"公司名称包含->", u";  "};
constexpr Fragment kLeft{u"and Company_Name like '", u"%' ", u"and Company_Name like ''", u"%'' ", u"公司名称左包含->", u";  "};
constexpr Fragment kRight{u"and Company_Name like '%", u"' ", u"and Company_Name like ''%", u"'' ", u"公司名称右包含->", u";  "};
constexpr Fragment kExclude{u" and Company_Name not like '%", u"%' ", u"and Company_Name not like ''%", u"%'' ", u"公司名称不包含->", u";  "};

// Most fields match by substring with like '%v%'; Data_Type, area, Customer_Level, Data_Source and
// RejectData must equal the value.
constexpr Fragment kLinkMan{u"and main_linkman like '%", u"%' ", u"and main_linkman like ''%", u"%'' ", u"主要联系人包含->", u";  "};
constexpr Fragment kDataType{u"and Data_Type = '", u"' ", u"and Data_Type = ''", u"'' ", u"数据类型为->", u";  "};
constexpr Fragment kArea{u"and area=  '", u"' ", u"and area=  ''", u"'' ", u"行政区域为->", u";  "};
constexpr Fragment kLevel{u"and Customer_Level=  '", u"' ", u"and Customer_Level=  ''", u"'' ", u"客户等级为->", u";  "};
constexpr Fragment kSource{u"and Data_Source = '", u"' ", u"and Data_Source = ''", u"'' ", u"客户来源为->", u"; "};
constexpr Fragment kTelAreaCode{u"and Tel_Area_Code like '%", u"%' ", u"and Tel_Area_Code like ''%", u"%'' ", u"区号包含->", u"; "};
constexpr Fragment kPostCode{u"and Post_Code like '%", u"%' ", u"and Post_Code like ''%", u"%'' ", u"邮编包含->", u"; "};
constexpr Fragment kTel{u"and Tel like '%", u"%' ", u"and Tel like ''%", u"%'' ", u"电话包含->", u"; "};
constexpr Fragment kFax{u"and Fax like '%", u"%' ", u"and Fax like ''%", u"%'' ", u"传真包含->", u"; "};
constexpr Fragment kHttp{u"and Http like '%", u"%' ", u"and Http like ''%", u"%'' ", u"网址包含->", u"; "};
constexpr Fragment kEmail{u"and Email like '%", u"%' ", u"and Email like ''%", u"%'' ", u"邮箱包含->", u"; "};
// The upper date bounds go through appendUpperDate, the lower ones through appendIfTyped.
constexpr Fragment kRegisterFrom{u"and Register_Date >= '", u"' ", u"and Register_Date >= ''", u"'' ", u"成立时间大于等于->", u"; "};
constexpr Fragment kRegisterTo{u"and Register_Date <= '", u"' ", u"and Register_Date <= ''", u"'' ", u"成立时间小于等于->", u"; "};
constexpr Fragment kUpdateFrom{u"and Update_Date >= '", u"' ", u"and Update_Date >= ''", u"'' ", u"修改时间大于等于->", u"; "};
constexpr Fragment kUpdateTo{u"and Update_Date <= '", u"' ", u"and Update_Date <= ''", u"'' ", u"修改时间小于等于->", u"; "};
constexpr Fragment kCreateFrom{u"and Create_Date >= '", u"' ", u"and Create_Date >= ''", u"'' ", u"录入时间大于等于->", u"; "};
constexpr Fragment kCreateTo{u"and Create_Date <= '", u"' ", u"and Create_Date <= ''", u"'' ", u"录入时间小于等于->", u"; "};
constexpr Fragment kAddress{u"and Address like '%", u"%' ", u"and Address like ''%", u"%'' ", u"联系地址包含->", u"; "};
constexpr Fragment kTrade{u"and Trade like '%", u"%' ", u"and Trade like ''%", u"%'' ", u"经营范围包含->", u"; "};
constexpr Fragment kPosition{u"and Position_Name like '%", u"%' ", u"and Position_Name like ''%", u"%'' ", u"职位包含->", u"; "};
constexpr Fragment kTrustee{u"and Trustee like '%", u"%' ", u"and Trustee like ''%", u"%'' ", u"托管人包含->", u"; "};
constexpr Fragment kOtherLinkMans{u"and Other_LinkMans like '%", u"%' ", u"and Other_LinkMans like ''%", u"%'' ", u"其他联系人关键字包含->", u"; "};
constexpr Fragment kReject{u"and RejectData = '", u"' ", u"and RejectData = ''", u"'' ", u"退信数据为->", u" "};
constexpr Fragment kCarName{u"and Car_Name like '%", u"%' ", u"and Car_Name like ''%", u"%'' ", u"车辆品牌->", u" "};

// An upper date bound: on the embedded engine the day's midnight written out (see build()).
void appendUpperDate(FilterTriple& t, const Fragment& f, const QString& value, Engine engine)
{
    if (value.isEmpty())
        return;
    // Other engines get the bare day, the same as the lower bounds.
    if (engine != Engine::SQLite) {
        appendQuoted(t, f, value);
        return;
    }
    // Example: "2026-01-31" becomes "and Register_Date <= '2026-01-31 00:00:00' " in QuerySql,
    // while the description still shows the bare day.
    const QString stamp = value + QStringLiteral(" 00:00:00");
    t.querySql += QString::fromUtf16(f.sqlBefore) + SqlText::escape(stamp) + QString::fromUtf16(f.sqlAfter);
    t.pagingFilter += QString::fromUtf16(f.pagingBefore) + SqlText::escapeTwice(stamp) + QString::fromUtf16(f.pagingAfter);
    t.queryDescription += QString::fromUtf16(f.descBefore) + value + QString::fromUtf16(f.descAfter);
}

} // namespace

QStringList AdvancedQuery::matchModeTexts()
{
    // The order must follow CompanyMatch, because both directions convert by list index.
    return {QStringLiteral("包含"), QStringLiteral("左包含"), QStringLiteral("右包含"), QStringLiteral("不包含")};
}

QString AdvancedQuery::matchModeText(CompanyMatch match) { return matchModeTexts().at(static_cast<int>(match)); }

bool AdvancedQuery::matchModeFrom(const QString& text, CompanyMatch* match)
{
    // Exact text match; an unknown text leaves *match untouched and returns false.
    const qsizetype i = matchModeTexts().indexOf(text);
    if (i < 0)
        return false;
    *match = static_cast<CompanyMatch>(i);
    return true;
}

bool AdvancedQuery::isCapitalBound(const QString& text)
{
    // "1000" and "-2.5" pass; "1e3", "12." and "1,000" fail, since only an optional sign, digits
    // and a dotted fraction match.
    static const QRegularExpression number(QStringLiteral("^[+-]?[0-9]+(\\.[0-9]+)?$"));
    const QString t = text.trimmed();
    return t.isEmpty() || number.match(t).hasMatch();
}

bool AdvancedQuery::isDateBound(const QString& text)
{
    // Empty passes as no bound; a blank-only text does not, unlike a capital bound.
    if (text.isEmpty())
        return true;
    static const QRegularExpression shape(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
    // The pattern fixes the shape and QDate checks that the day exists, so "2026-02-30" has the
    // shape but is refused.
    return shape.match(text).hasMatch() && QDate::fromString(text, QStringLiteral("yyyy-MM-dd")).isValid();
}

QList<AdvancedQuery::Refusal> AdvancedQuery::check(const AdvancedQueryInput& in)
{
    QList<Refusal> refusals;
    // Refusals are appended in the order of the calls below, so the first one names the first bad
    // control; the capital message quotes the trimmed text, the date message the raw text.
    auto capital = [&](const QString& control, const QString& label, const QString& value) {
        if (!isCapitalBound(value))
            refusals.append({control, QStringLiteral("“%1”只能填数字（如 100 或 12.5），不能是“%2”").arg(label, value.trimmed())});
    };
    auto date = [&](const QString& control, const QString& label, const QString& value) {
        if (!isDateBound(value))
            refusals.append({control, QStringLiteral("“%1”不是有效的日期（年-月-日，如 2026-01-31）：“%2”").arg(label, value)});
    };
    capital(QStringLiteral("Register_Bankrol"), QStringLiteral("注册资金"), in.capitalFrom);
    capital(QStringLiteral("Register_Bankrol_To"), QStringLiteral("注册资金 到"), in.capitalTo);
    date(QStringLiteral("Register_Date"), QStringLiteral("成立日期"), in.registerFrom);
    date(QStringLiteral("Register_Date_To"), QStringLiteral("成立日期 到"), in.registerTo);
    date(QStringLiteral("Update_Date"), QStringLiteral("更新日期"), in.updateFrom);
    date(QStringLiteral("Update_Date_To"), QStringLiteral("更新日期 到"), in.updateTo);
    date(QStringLiteral("Create_Date"), QStringLiteral("录入日期"), in.createFrom);
    date(QStringLiteral("Create_Date_To"), QStringLiteral("录入日期 到"), in.createTo);
    return refusals;
}

FilterTriple AdvancedQuery::build(const QString& flag, const AdvancedQueryInput& in, Engine engine)
{
    const QList<Refusal> refusals = check(in);
    // The exception carries only the first refusal's message.
    if (!refusals.isEmpty())
        throw std::invalid_argument(refusals.first().text.toStdString());

    // The heads come from CustomerQuery for the flag's scope; only the PagingFilter head gets a
    // leading blank.
    FilterTriple t{CustomerQuery::querySqlHead(flag), QStringLiteral(" ") + CustomerQuery::pagingFilterHead(flag),
                   CustomerQuery::descriptionHead(flag)};

    // A blank company name turns the whole company condition off, Exclude included, so the
    // exclusion words count only while the name box holds something.
    if (!in.companyName.trimmed().isEmpty()) {
        switch (in.match) {
        case CompanyMatch::Contains:
            appendQuoted(t, kContains, in.companyName);
            break;
        case CompanyMatch::Left:
            appendQuoted(t, kLeft, in.companyName);
            break;
        case CompanyMatch::Right:
            appendQuoted(t, kRight, in.companyName);
            break;
        case CompanyMatch::Exclude:
            // Each non-blank word adds its own not-like condition, so a matching row contains none
            // of them; blank lines are dropped.
            for (const QString& word : in.excludeWords)
                if (!word.trimmed().isEmpty())
                    appendQuoted(t, kExclude, word);
            break;
        }
    }

    // The order of these calls is the order of the conditions in all three strings.
    appendIfTyped(t, kLinkMan, in.linkMan);
    appendIfTyped(t, kDataType, in.dataType);
    appendIfTyped(t, kArea, in.area);
    appendIfTyped(t, kLevel, in.level);
    appendIfTyped(t, kSource, in.source);
    appendIfTyped(t, kTelAreaCode, in.telAreaCode);
    appendIfTyped(t, kPostCode, in.postCode);
    appendIfTyped(t, kTel, in.tel);
    appendIfTyped(t, kFax, in.fax);
    appendIfTyped(t, kHttp, in.http);
    appendIfTyped(t, kEmail, in.email);
    // Capital bounds are neither escaped nor quoted; the check() call above has ensured they are
    // numbers or blank.
    appendNumber(t, QStringLiteral("and Register_Bankrol >= "), QStringLiteral("注册资金大于等于-> "), in.capitalFrom);
    appendNumber(t, QStringLiteral("and Register_Bankrol <= "), QStringLiteral("注册资金小于等于->"), in.capitalTo);
    appendIfTyped(t, kRegisterFrom, in.registerFrom);
    appendUpperDate(t, kRegisterTo, in.registerTo, engine);
    appendIfTyped(t, kUpdateFrom, in.updateFrom);
    appendUpperDate(t, kUpdateTo, in.updateTo, engine);
    appendIfTyped(t, kCreateFrom, in.createFrom);
    appendUpperDate(t, kCreateTo, in.createTo, engine);
    appendIfTyped(t, kAddress, in.address);
    appendIfTyped(t, kTrade, in.trade);
    appendIfTyped(t, kPosition, in.position);
    appendIfTyped(t, kTrustee, in.trustee);
    appendIfTyped(t, kOtherLinkMans, in.otherLinkMans);
    appendIfTyped(t, kReject, in.reject);
    appendIfTyped(t, kCarName, in.carName);
    return t;
}

QString AdvancedQuery::joinedWords(const QStringList& words)
{
    QString text;
    // Example {"广告", " ", "策划"}: the first word gives " 广告", the blank one is skipped, and the
    // third trims the text so far and gives "广告 策划". A single word keeps its leading blank ("
    // 广告").
    for (const QString& word : words)
        if (!word.trimmed().isEmpty())
            text = text.trimmed() + QLatin1Char(' ') + word;
    return text;
}

QStringList AdvancedQuery::exampleWords()
{
    return {QStringLiteral("广告"), QStringLiteral("策划"), QStringLiteral("律师")};
}
