/*
 * Turns command-line options into the same query inputs the customer windows fill. The constructor
 * pairs each text option with a member of AdvancedQueryInput and with the dialog control that the
 * rules' refusals name. options() hands all of them to the parser. read() validates the scope and
 * the chosen form and fills either a QuickQueryInput or an AdvancedQueryInput. filter() then
 * builds the triple from the form read() chose, so read() must succeed first.
 */
#include "cli/customer_conditions.h"

#include "cli/cli_output.h"
#include "cli/command_line.h"

using CliOutput::err;

namespace {

// Value names shown in the help; kNumber also tells read() which refusal text a bad value gets.
const QString kText = QStringLiteral("文本");
const QString kDate = QStringLiteral("YYYY-MM-DD");
const QString kNumber = QStringLiteral("数字");

// The options' values for --company-mode, in the order of the dialog's match-mode list.
const QStringList kModes{QStringLiteral("contains"), QStringLiteral("left"), QStringLiteral("right"), QStringLiteral("exclude")};

} // namespace

CustomerConditions::CustomerConditions()
    : m_scopeOption(QStringLiteral("scope"), QStringLiteral("Y 内部客户，N 托管客户"), QStringLiteral("Y|N")),
      m_advancedOption(QStringLiteral("advanced"), QStringLiteral("高级查询：可用高级查询窗口的全部条件")),
      m_company(QStringLiteral("company"), QStringLiteral("公司名称"), kText),
      m_companyMode(QStringLiteral("company-mode"),
                    QStringLiteral("公司名称的匹配方式（高级查询）：contains 包含，left 左包含，right 右包含，exclude 不包含"),
                    QStringLiteral("contains|left|right|exclude"), QStringLiteral("contains")),
      m_excludeWord(QStringLiteral("exclude-word"), QStringLiteral("公司名称不包含的词，每个词一个选项（高级查询，exclude）"),
                    kText)
{
    using I = AdvancedQueryInput;
    // Builds one TextOption. The value name defaults to kText, so only capital bounds and dates
    // pass their own. The control string must match what the advanced query's check reports, or no
    // refusal can be traced back to the option.
    auto text = [](const char* name, const QString& what, QString I::*field, const char* control,
                   const QString& valueName = kText) {
        return TextOption{QCommandLineOption(QString::fromLatin1(name), what, valueName), field, QString::fromLatin1(control)};
    };
    // The six options the quick form also takes; read() copies these fields into the quick input
    // one by one.
    m_common = {
        text("linkman", QStringLiteral("联系人包含"), &I::linkMan, "Main_LinkMan"),
        text("data-type", QStringLiteral("数据类型"), &I::dataType, "Data_Type"),
        text("area", QStringLiteral("行政区域"), &I::area, "Area"),
        text("level", QStringLiteral("客户等级"), &I::level, "Customer_Level"),
        text("source", QStringLiteral("客户来源"), &I::source, "Data_Source"),
        text("reject", QStringLiteral("退信数据"), &I::reject, "cbxReject"),
    };
    // Options that are refused without --advanced; their controls are also the only ones read()
    // searches when it turns refusals into messages.
    m_advancedOnly = {
        text("tel-area-code", QStringLiteral("区号包含"), &I::telAreaCode, "Tel_Area_Code"),
        text("post-code", QStringLiteral("邮政编号包含"), &I::postCode, "Post_Code"),
        text("tel", QStringLiteral("电话号码包含"), &I::tel, "Tel"),
        text("fax", QStringLiteral("传真号码包含"), &I::fax, "Fax"),
        text("http", QStringLiteral("网址包含"), &I::http, "Http"),
        text("email", QStringLiteral("邮箱包含"), &I::email, "Email"),
        text("capital-from", QStringLiteral("注册资金大于等于"), &I::capitalFrom, "Register_Bankrol", kNumber),
        text("capital-to", QStringLiteral("注册资金小于等于"), &I::capitalTo, "Register_Bankrol_To", kNumber),
        text("register-from", QStringLiteral("成立日期从"), &I::registerFrom, "Register_Date", kDate),
        text("register-to", QStringLiteral("成立日期到"), &I::registerTo, "Register_Date_To", kDate),
        text("update-from", QStringLiteral("更新日期从"), &I::updateFrom, "Update_Date", kDate),
        text("update-to", QStringLiteral("更新日期到"), &I::updateTo, "Update_Date_To", kDate),
        text("create-from", QStringLiteral("录入日期从"), &I::createFrom, "Create_Date", kDate),
        text("create-to", QStringLiteral("录入日期到"), &I::createTo, "Create_Date_To", kDate),
        text("address", QStringLiteral("联系地址包含"), &I::address, "Address"),
        text("trade", QStringLiteral("经营范围包含"), &I::trade, "Trade"),
        text("position", QStringLiteral("职位名称包含"), &I::position, "Position_Name"),
        text("trustee", QStringLiteral("托管人包含"), &I::trustee, "Trustee"),
        text("other-linkmans", QStringLiteral("其他联系人关键字包含"), &I::otherLinkMans, "Other_LinkMans"),
        text("car-name", QStringLiteral("车辆品牌包含"), &I::carName, "Car_Name"),
    };
}

QList<QCommandLineOption> CustomerConditions::options() const
{
    // Order: scope, --advanced and company, then the common six, the company match mode and
    // exclude words, then the advanced-only fields.
    QList<QCommandLineOption> all{m_scopeOption, m_advancedOption, m_company};
    for (const TextOption& t : m_common)
        all << t.option;
    all << m_companyMode << m_excludeWord;
    for (const TextOption& t : m_advancedOnly)
        all << t.option;
    return all;
}

QStringList CustomerConditions::synopsis()
{
    return {
        QStringLiteral("--scope Y|N [--company 文本] [--linkman 文本] [--data-type 文本] [--area 文本] [--level 文本]"),
        QStringLiteral("[--source 文本] [--reject 是|否]"),
        QStringLiteral("[--advanced [--company-mode contains|left|right|exclude] [--exclude-word 词 ...]"),
        QStringLiteral(" [--tel-area-code 文本] [--post-code 文本] [--tel 文本] [--fax 文本] [--http 文本] [--email 文本]"),
        QStringLiteral(" [--capital-from 数字] [--capital-to 数字] [--register-from 日期] [--register-to 日期]"),
        QStringLiteral(" [--update-from 日期] [--update-to 日期] [--create-from 日期] [--create-to 日期]"),
        QStringLiteral(" [--address 文本] [--trade 文本] [--position 文本] [--trustee 文本] [--other-linkmans 文本]"),
        QStringLiteral(" [--car-name 文本]]   （日期为 YYYY-MM-DD）"),
    };
}

ExitCode CustomerConditions::read(const CommandLine& line)
{
    // An unset option yields an empty value, which also fails the test; isSet() then chooses
    // between the missing-scope message and the wrong-scope message.
    m_scope = line.value(m_scopeOption);
    if (m_scope != QLatin1String("Y") && m_scope != QLatin1String("N")) {
        err(line.isSet(m_scopeOption) ? QStringLiteral("--scope 只能是 Y（内部客户）或 N（托管客户），不能是“%1”").arg(m_scope)
                                      : QStringLiteral("缺少 --scope：Y（内部客户）或 N（托管客户）"));
        return ExitCode::Usage;
    }
    m_advanced = line.isSet(m_advancedOption);

    if (!m_advanced) {
        // Every advanced-only option given without --advanced is gathered under its first name, so
        // one error line lists them all, joined, e.g. --tel and --fax together.
        QStringList stray;
        for (const QCommandLineOption& o : {m_companyMode, m_excludeWord})
            if (line.isSet(o))
                stray << QStringLiteral("--") + o.names().first();
        for (const TextOption& t : m_advancedOnly)
            if (line.isSet(t.option))
                stray << QStringLiteral("--") + t.option.names().first();
        if (!stray.isEmpty()) {
            err(QStringLiteral("%1 只用于高级查询，请同时给出 --advanced").arg(stray.join(QStringLiteral("、"))));
            return ExitCode::Usage;
        }
        // Reset so that a second read() keeps nothing from the first.
        m_quick = {};
        m_quick.companyName = line.value(m_company);
        // The common options are addressed through AdvancedQueryInput members, so they are read
        // into a scratch input and then copied across field by field.
        AdvancedQueryInput common;
        for (const TextOption& t : m_common)
            common.*t.field = line.value(t.option);
        m_quick.linkMan = common.linkMan;
        m_quick.dataType = common.dataType;
        m_quick.area = common.area;
        m_quick.level = common.level;
        m_quick.source = common.source;
        m_quick.reject = common.reject;
        return ExitCode::Ok;
    }

    m_input = {};
    const QString mode = line.value(m_companyMode);
    // --company-mode defaults to contains, so without the option the index is 0; any text outside
    // kModes gives -1.
    const qsizetype modeIndex = kModes.indexOf(mode);
    if (modeIndex < 0) {
        err(QStringLiteral("--company-mode 只能是 contains（包含）、left（左包含）、right（右包含）或 exclude（不包含），不能是“%1”")
                .arg(mode));
        return ExitCode::Usage;
    }
    // The cast relies on CompanyMatch following kModes' order: left, at index 1, becomes
    // CompanyMatch value 1.
    m_input.match = static_cast<CompanyMatch>(modeIndex);
    // Kept in the order given; in exclude mode without --exclude-word the list is empty.
    const QStringList words = line.values(m_excludeWord);
    if (m_input.match == CompanyMatch::Exclude) {
        if (line.isSet(m_company)) {
            err(QStringLiteral("--company-mode exclude 时不用 --company：要排除的词请用 --exclude-word 逐个给出"));
            return ExitCode::Usage;
        }
        // As "增加" fills the company-name box from the word list.
        m_input.excludeWords = words;
        m_input.companyName = AdvancedQuery::joinedWords(words);
    } else {
        // Outside exclude mode, --exclude-word is refused rather than ignored.
        if (!words.isEmpty()) {
            err(QStringLiteral("--exclude-word 只用于 --company-mode exclude"));
            return ExitCode::Usage;
        }
        m_input.companyName = line.value(m_company);
    }
    // Fills every text field of both groups after the company fields have been set above.
    for (const QList<TextOption>* group : {&m_common, &m_advancedOnly})
        for (const TextOption& t : *group)
            m_input.*t.field = line.value(t.option);

    // The advanced query's own check reports bad numbers and dates by control name; each refusal
    // is rewritten here in terms of the option.
    const QList<AdvancedQuery::Refusal> refusals = AdvancedQuery::check(m_input);
    for (const AdvancedQuery::Refusal& r : refusals) {
        for (const TextOption& t : m_advancedOnly) {
            // Only advanced-only options are matched, so a refusal that names another control
            // writes no message but still makes the result Usage.
            if (t.control != r.control)
                continue;
            const QString name = QStringLiteral("--") + t.option.names().first();
            const QString value = line.value(t.option);
            // Value name kNumber selects the number text; every other matched option gets the date
            // text.
            err(t.option.valueName() == kNumber
                    ? QStringLiteral("%1 必须是数字（如 100、-2.5），不能是“%2”").arg(name, value)
                    : QStringLiteral("%1 必须是存在的日期，写作 YYYY-MM-DD（如 2026-01-31），不能是“%2”").arg(name, value));
        }
    }
    // Every refusal is written before returning, so one run reports all bad values.
    return refusals.isEmpty() ? ExitCode::Ok : ExitCode::Usage;
}

FilterTriple CustomerConditions::filter(Engine engine) const
{
    // The quick form's builder takes no engine; only the advanced form depends on it.
    return m_advanced ? AdvancedQuery::build(m_scope, m_input, engine) : CustomerQuery::build(m_scope, m_quick);
}
