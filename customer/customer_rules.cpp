/*
 * Holds the customer record rules that the window and the import share; none of them touches a
 * widget. The duplicate test comes in two forms that must agree: customerExistsSql splices the
 * values into a statement for a single check, and RepeatTest binds the same conditions to
 * statements prepared once per form. save ties checkSave to the post of the page's pending row.
 * When a duplicate test runs, save wraps both in a writing transaction that holds the lock from
 * insertLockKey. The static helpers derive captions, defaults, refusal texts, pick-list statements
 * and rights from their inputs.
 */
#include "customer/customer_rules.h"

#include "core/data_module.h"
#include "core/edit_mode_rules.h"
#include "platform/connection.h"
#include "platform/data_set.h"
#include "platform/db_error.h"
#include "platform/sql_text.h"
#include "platform/transaction.h"

#include <QDateTime>

namespace {
// The data type texts that choose the form of the duplicate test. They are compared as exact text,
// so any other spelling gets no test.
const QString kEnterprise = QStringLiteral("企业数据");
const QString kPersonal = QStringLiteral("个人数据");
} // namespace

CustomerRules::CustomerRules(Connection& connection) : m_conn(connection) {}

QString CustomerRules::scopeTitle(const QString& selfDataFlag)
{
    return selfDataFlag == QLatin1String("Y") ? QStringLiteral("内部客户资料") : QStringLiteral("托管客户资料");
}

QString CustomerRules::editModeCaption(const QString& selfDataFlag, int editMode)
{
    return EditModeRules::caption(scopeTitle(selfDataFlag), editMode);
}

QString CustomerRules::customerExistsSql(const QString& companyName, const QString& mainLinkMan, const QString& selfDataFlag,
                                         const QString& dataType, const QString& address)
{
    using SqlText::escape;
    // Enterprise records are identified by company name, scope and type, narrowed by the linkman
    // when one is given.
    if (dataType == kEnterprise) {
        if (mainLinkMan.isEmpty())
            return QStringLiteral("select id from Customer where Company_Name ='") + escape(companyName)
                   + QStringLiteral("' and Self_Data='") + escape(selfDataFlag) + QStringLiteral("'  and Data_type='")
                   + escape(dataType) + QStringLiteral("' ");
        return QStringLiteral("select id from Customer where Company_Name ='") + escape(companyName)
               + QStringLiteral("' and Self_Data='") + escape(selfDataFlag) + QStringLiteral("' and Main_LinkMan='")
               + escape(mainLinkMan) + QStringLiteral("' and Data_type='") + escape(dataType) + QStringLiteral("' ");
    }
    // Personal records ignore the company name. Scope, linkman, type and address identify the
    // person.
    if (dataType == kPersonal)
        return QStringLiteral("select id from Customer where  Self_Data='") + escape(selfDataFlag)
               + QStringLiteral("' and Main_LinkMan='") + escape(mainLinkMan) + QStringLiteral("' and Data_type='")
               + escape(dataType) + QStringLiteral("' and Address='") + escape(address) + QStringLiteral("' ");
    // Any other data type has no duplicate test, and the caller reads the empty text as "no test".
    return {};
}

bool CustomerRules::CustomerExists(const QString& companyName, const QString& mainLinkMan, const QString& selfDataFlag,
                                   const QString& dataType, const QString& address)
{
    const QString sql = customerExistsSql(companyName, mainLinkMan, selfDataFlag, dataType, address);
    // No statement means no test, and no round trip to the server.
    if (sql.isEmpty())
        return false;
    return m_conn.hasRows(sql);
}

namespace {
// An empty cell compares as the empty text the spliced statement names, never as NULL.
QVariant textValue(const QString& text) { return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text); }
} // namespace

CustomerRules::RepeatTest::RepeatTest(Connection& connection) : m_conn(connection) {}

CustomerRules::RepeatTest::Form CustomerRules::RepeatTest::formOf(const QString& dataType, const QString& mainLinkMan)
{
    // The branches mirror customerExistsSql, so both tests pick the same conditions for the same
    // row.
    if (dataType == kEnterprise)
        return mainLinkMan.isEmpty() ? Company : CompanyLinkMan;
    return dataType == kPersonal ? Person : None;
}

QString CustomerRules::RepeatTest::sql(Form form)
{
    // The placeholder order of each form must match the order in which values returns that form's
    // values.
    switch (form) {
    case Company: return QStringLiteral("select id from Customer where Company_Name = ? and Self_Data = ? and Data_type = ?");
    case CompanyLinkMan:
        return QStringLiteral("select id from Customer where Company_Name = ? and Self_Data = ? and Main_LinkMan = ? and Data_type = ?");
    case Person: return QStringLiteral("select id from Customer where Self_Data = ? and Main_LinkMan = ? and Data_type = ? and Address = ?");
    case None:
    case FormCount: break;
    }
    return {};
}

QVariantList CustomerRules::RepeatTest::values(Form form, const QString& companyName, const QString& mainLinkMan,
                                               const QString& selfDataFlag, const QString& dataType, const QString& address)
{
    switch (form) {
    case Company: return {textValue(companyName), textValue(selfDataFlag), textValue(dataType)};
    case CompanyLinkMan: return {textValue(companyName), textValue(selfDataFlag), textValue(mainLinkMan), textValue(dataType)};
    case Person: return {textValue(selfDataFlag), textValue(mainLinkMan), textValue(dataType), textValue(address)};
    case None:
    case FormCount: break;
    }
    return {};
}

bool CustomerRules::RepeatTest::operator()(const QString& companyName, const QString& mainLinkMan, const QString& selfDataFlag,
                                           const QString& dataType, const QString& address)
{
    const Form form = formOf(dataType, mainLinkMan);
    // None answers false, as CustomerExists does for an empty statement.
    if (form == None)
        return false;
    return statement(form).hasRows(values(form, companyName, mainLinkMan, selfDataFlag, dataType, address));
}

Statement& CustomerRules::RepeatTest::statement(Form form)
{
    // A null statement is one that has not been prepared yet. Once prepared, it is reused for
    // every later row of that form.
    Statement& s = m_statements[form];
    if (s.isNull())
        s = m_conn.prepare(sql(form));
    return s;
}

void CustomerRules::applyNewRecordDefaults(DataSet& page, const QString& selfDataFlag, DataModule& dataModule)
{
    // Only Y counts as internal. Every other flag gets code prefix O and Self_Data N.
    const bool internal = selfDataFlag == QLatin1String("Y");
    page.setValue(QStringLiteral("Code"), dataModule.NewCustomerCode(internal ? QStringLiteral("I") : QStringLiteral("O")));
    page.setValue(QStringLiteral("Self_Data"), internal ? QStringLiteral("Y") : QStringLiteral("N"));
    // One timestamp is read once, so Create_Date and Update_Date start out equal.
    const QDateTime now = QDateTime::currentDateTime();
    page.setValue(QStringLiteral("Update_Date"), now);
    page.setValue(QStringLiteral("Create_Date"), now);
    page.setValue(QStringLiteral("RejectData"), QStringLiteral("否"));
}

void CustomerRules::beginEdit(DataSet& page)
{
    // edit comes before setValue, so the date is written to the row being edited.
    page.edit();
    page.setValue(QStringLiteral("Update_Date"), QDateTime::currentDateTime());
}

CustomerRules::SaveVerdict CustomerRules::checkSave(const SaveInput& in)
{
    // The duplicate test runs first, even before the pending check, and only when adding (mode 1)
    // with a company name or a linkman. Example: mode 2 with both names filled skips straight to
    // the pending check.
    if (in.editMode == 1 && (!in.companyName.isEmpty() || !in.mainLinkMan.isEmpty())
        && CustomerExists(in.companyName, in.mainLinkMan, in.selfDataFlag, in.dataType, in.address))
        return SaveVerdict::Duplicate;
    // Not pending means nothing to post. verdictText gives no text for this case, so the caller
    // stays silent.
    if (!in.pending)
        return SaveVerdict::NotPending;
    if (in.dataType.isEmpty())
        return SaveVerdict::NoDataType;
    // At least one of the two names is required.
    if (in.companyName.isEmpty() && in.mainLinkMan.isEmpty())
        return SaveVerdict::NoName;
    return SaveVerdict::Save;
}

QString CustomerRules::insertLockKey(const QString& companyName, const QString& mainLinkMan, const QString& selfDataFlag,
                                     const QString& dataType)
{
    // Names compare without regard to case in the duplicate test, so they do here.
    const QString name = dataType == kPersonal ? mainLinkMan : companyName;
    // The parts are scope, data type and name, joined by the control character 0x1F. Example:
    // scope Y, 企业数据 and company Acme Ltd give the parts Customer, Y, 企业数据 and acme ltd. For 个人数据
    // the linkman stands in place of the company.
    return QStringLiteral("Customer\x1f%1\x1f%2\x1f%3").arg(selfDataFlag, dataType, name.toLower());
}

CustomerRules::SaveVerdict CustomerRules::save(const SaveInput& in, DataSet& page, const std::function<void()>& beforePost)
{
    // This is the same condition under which checkSave runs a duplicate query. A data type without
    // a test statement is left out, so it needs no transaction.
    const bool duplicateTest = in.editMode == 1 && (!in.companyName.isEmpty() || !in.mainLinkMan.isEmpty())
                               && !customerExistsSql(in.companyName, in.mainLinkMan, in.selfDataFlag, in.dataType, in.address).isEmpty();
    // With no duplicate test, the checks and the post run directly, without a transaction or a
    // lock.
    if (!duplicateTest) {
        const SaveVerdict verdict = checkSave(in);
        if (verdict == SaveVerdict::Save) {
            if (beforePost)
                beforePost();
            page.post();
        }
        return verdict;
    }
    Transaction tx(m_conn, Transaction::Mode::Writing);
    // The lock is taken before checkSave, so the check and the post of one save happen while no
    // other save of the same key can run between them.
    tx.lock(insertLockKey(in.companyName, in.mainLinkMan, in.selfDataFlag, in.dataType));
    const SaveVerdict verdict = checkSave(in);
    // A refusal returns before anything is posted and without a commit.
    if (verdict != SaveVerdict::Save)
        return verdict;
    if (beforePost)
        beforePost();
    page.post();
    try {
        tx.commit();
    } catch (const DbError&) {
        // The post has already left the pending state, so the row is put back to pending, letting
        // the user retry or cancel. The DbError then goes on to the caller.
        page.repostPending();
        throw;
    }
    return verdict;
}

QString CustomerRules::verdictText(SaveVerdict verdict)
{
    switch (verdict) {
    case SaveVerdict::Duplicate: return QStringLiteral("已经有此客户名称的信息,不能重名");
    case SaveVerdict::NoDataType: return QStringLiteral("数据类型不能为空");
    case SaveVerdict::NoName: return QStringLiteral("公司名称和主要联系人不能同时为空");
    case SaveVerdict::Save:
    case SaveVerdict::NotPending: break;
    }
    return {};
}

QString CustomerRules::pickListSql(const QString& table) { return QStringLiteral("select name from ") + table + QStringLiteral(" "); }

QStringList CustomerRules::pickListItems(const QString& table)
{
    // The null first item gives every pick list a blank choice before the server's names.
    QStringList items{QString()};
    Cursor q = m_conn.query(pickListSql(table));
    while (q.next())
        items << q.value(0).toString().trimmed();
    return items;
}

CustomerRules::Rights CustomerRules::readRights(DataModule& dm)
{
    // All seven rights are asked for in one call. A name missing from the result reads as false,
    // the default of QHash::value.
    const QHash<QString, bool> granted = dm.userRights(
        {QStringLiteral("New"), QStringLiteral("Edit"), QStringLiteral("Del"), QStringLiteral("Import"),
         QStringLiteral("Export"), QStringLiteral("Print"), QStringLiteral("Query")});
    Rights r;
    r.add = granted.value(QStringLiteral("New"));
    r.edit = granted.value(QStringLiteral("Edit"));
    r.remove = granted.value(QStringLiteral("Del"));
    r.import = granted.value(QStringLiteral("Import"));
    r.exportData = granted.value(QStringLiteral("Export"));
    r.print = granted.value(QStringLiteral("Print"));
    r.query = granted.value(QStringLiteral("Query"));
    return r;
}
