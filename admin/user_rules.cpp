/*
 * Holds the rules of the user list on the Pub_User data set: its select and field types, the order
 * of the rights columns, and which user may not be renamed or deleted. m_mode tracks a number: add
 * sets it to 1 before appending, edit sets it to 2 before editing, and post, cancel, a successful
 * remove and navigation set it back to 0. Saving happens in two steps: checkSave returns a verdict
 * that verdictText turns into a message, and post writes only when the caller calls it. A
 * duplicate code is looked up in the database through the data module, and only for mode 1.
 */
#include "admin/user_rules.h"

#include "core/data_module.h"
#include "platform/db_error.h"

namespace {

const QString kTitle = QStringLiteral("用户管理");

} // namespace

QString UserRules::selectSql() { return QStringLiteral("select * from Pub_User"); }

QList<FieldDecl> UserRules::fieldList()
{
    using F = FieldFamily;
    // There is one declared type per column of the select, and the data set receives this list
    // through setFieldList when it opens.
    return {
        {QStringLiteral("UserCode"), F::Text},         {QStringLiteral("UserName"), F::Text},
        {QStringLiteral("DutyName"), F::Text},         {QStringLiteral("Email"), F::Text},
        {QStringLiteral("Fax"), F::Text},              {QStringLiteral("Tel"), F::Text},
        {QStringLiteral("MobileNo"), F::Text},         {QStringLiteral("UserPassWord"), F::Text},
        {QStringLiteral("Sex"), F::Text},              {QStringLiteral("HireDate"), F::DateTime},
        {QStringLiteral("JG"), F::Text},               {QStringLiteral("XL"), F::Text},
        {QStringLiteral("School"), F::Text},           {QStringLiteral("SFNo"), F::Text},
        {QStringLiteral("LiveAddress"), F::Text},      {QStringLiteral("SFAddress"), F::Text},
        {QStringLiteral("JobProfile"), F::Text},       {QStringLiteral("New"), F::Boolean},
        {QStringLiteral("Edit"), F::Boolean},          {QStringLiteral("Del"), F::Boolean},
        {QStringLiteral("Query"), F::Boolean},         {QStringLiteral("Export"), F::Boolean},
        {QStringLiteral("Import"), F::Boolean},        {QStringLiteral("Print"), F::Boolean},
        {QStringLiteral("Edit_OutData"), F::Boolean},  {QStringLiteral("Action_Log"), F::Boolean},
        {QStringLiteral("EngUserName"), F::Text},      {QStringLiteral("FjPath"), F::Text},
        {QStringLiteral("ModifyDate"), F::DateTime},   {QStringLiteral("AllowUsed"), F::Boolean},
        {QStringLiteral("LoginIP"), F::Text},          {QStringLiteral("Age"), F::Integer},
        {QStringLiteral("Photo"), F::Binary},          {QStringLiteral("UseAccount"), F::Text},
        {QStringLiteral("RolePriv"), F::Integer},      {QStringLiteral("CustPriv"), F::Boolean},
        {QStringLiteral("BasePriv"), F::Boolean},      {QStringLiteral("Priv"), F::Integer},
        {QStringLiteral("ImagePath"), F::Text},        {QStringLiteral("CustExport"), F::Boolean},
        {QStringLiteral("CustPrint"), F::Boolean},     {QStringLiteral("LXJLExport"), F::Boolean},
        {QStringLiteral("BackRestoreDBBase"), F::Boolean}, {QStringLiteral("ExportToEmail"), F::Boolean},
        {QStringLiteral("NeedAudit"), F::Boolean},     {QStringLiteral("AuditCode"), F::Text},
        {QStringLiteral("AuditName"), F::Text},
    };
}

const QStringList& UserRules::rightColumns()
{
    // This order differs from fieldList's: Del comes before Edit, and Action_Log comes before
    // Export.
    static const QStringList columns{QStringLiteral("New"),    QStringLiteral("Del"),    QStringLiteral("Edit"),
                                     QStringLiteral("Query"),  QStringLiteral("Action_Log"), QStringLiteral("Export"),
                                     QStringLiteral("Import"), QStringLiteral("Print"),  QStringLiteral("Edit_OutData")};
    return columns;
}

// The match is exact and case-sensitive, so only the code spelled "Admin" counts as built in.
bool UserRules::isBuiltIn(const QString& userCode) { return userCode == QLatin1String("Admin"); }

QString UserRules::caption(int mode) { return EditModeRules::caption(kTitle, mode); }

UserRules::UserRules(DataSet& users, DataModule& module) : m_users(users), m_module(module) {}

void UserRules::open()
{
    // The select and field list are set only when the set is closed, so reopening keeps the rows
    // and position already loaded; the mode is reset either way.
    if (!m_users.isOpen()) {
        m_users.setSql(selectSql());
        m_users.setFieldList(fieldList());
        m_users.open();
    }
    m_mode.setMode(0);
}

bool UserRules::add()
{
    // When m_mode refuses, the call returns false without touching the data set. Otherwise mode 1
    // marks the pending row as new, which checkSave relies on for its duplicate check.
    if (!m_mode.canBeginEdit())
        return false;
    m_mode.setMode(1);
    m_users.append();
    return true;
}

bool UserRules::edit()
{
    if (!m_mode.canBeginEdit() || !m_users.isOpen() || m_users.isEmpty())
        return false;
    m_mode.setMode(2);
    m_users.edit();
    return true;
}

bool UserRules::codeAndNameEditable() const
{
    // Outside mode 2, or with no current row, both fields stay editable; in mode 2 only the
    // built-in account's fields are locked.
    if (m_mode.mode() != 2 || !m_users.isOpen() || m_users.isEmpty())
        return true;
    return !isBuiltIn(m_users.asString(QStringLiteral("UserCode")));
}

UserRules::SaveVerdict UserRules::checkSave(const QString& code, const QString& name)
{
    // With nothing pending, the mode goes back to 0 and the caller has nothing to save.
    if (!m_users.isOpen() || !m_users.isEditing()) {
        m_mode.setMode(0);
        return SaveVerdict::NotPending;
    }
    // The checks stop at the first failure, so an empty code is reported even when the name is
    // empty too.
    if (code.isEmpty())
        return SaveVerdict::NoCode;
    if (name.isEmpty())
        return SaveVerdict::NoName;
    // Only mode 1 queries Pub_User for an existing code; an edited row's code is not looked up
    // here.
    if (m_mode.mode() == 1 && m_module.RecordExists(code, QStringLiteral("UserCode"), QStringLiteral("Pub_User")))
        return SaveVerdict::CodeExists;
    return SaveVerdict::Save;
}

QString UserRules::verdictText(SaveVerdict verdict)
{
    switch (verdict) {
    case SaveVerdict::NoCode: return QStringLiteral("编号不能为空");
    case SaveVerdict::NoName: return QStringLiteral("姓名不能为空");
    case SaveVerdict::CodeExists: return QStringLiteral("编号已经存在");
    case SaveVerdict::NotPending:
    case SaveVerdict::Save: break;
    }
    // NotPending and Save carry no message, so both give an empty string.
    return {};
}

void UserRules::post()
{
    m_users.post();
    m_mode.setMode(0);
}

void UserRules::cancel()
{
    if (m_users.isOpen())
        m_users.cancel();
    m_mode.setMode(0);
}

UserRules::DeleteVerdict UserRules::checkDelete() const
{
    if (!m_users.isOpen() || m_users.isEmpty())
        return DeleteVerdict::Nothing;
    if (isBuiltIn(m_users.asString(QStringLiteral("UserCode"))))
        return DeleteVerdict::BuiltIn;
    return DeleteVerdict::Ask;
}

QString UserRules::builtInRefusal() { return QStringLiteral("系统内置账号不能删除"); }

QString UserRules::deleteQuestion() { return QStringLiteral("确实要删除当前数据吗？"); }

QString UserRules::remove()
{
    try {
        // When the delete throws, the row is cancelled and the error comes back as text while the
        // mode stays unchanged. An empty result means the delete went through.
        m_users.remove();
    } catch (const DbError& e) {
        m_users.cancel();
        return deleteFailureText(e.message());
    }
    m_mode.setMode(0);
    return {};
}

// For an error of "x" followed by a line break, the result is "x", two spaces and the fixed
// suffix.
QString UserRules::deleteFailureText(const QString& error) { return error.trimmed() + QStringLiteral("  ;删除数据失败..."); }

QString UserRules::gotoRecord(char where)
{
    // A non-empty refusal from m_mode stops the move before anything is cancelled, so the pending
    // row is kept.
    if (const QString refusal = m_mode.navigationRefusal(); !refusal.isEmpty())
        return refusal;
    // Otherwise a pending row is dropped, not posted, before the move.
    if (m_users.isOpen())
        m_users.cancel();
    m_mode.setMode(0);
    if (!m_users.isOpen())
        return {};
    // The letters F, P, N and L pick first, prior, next and last. Any other letter only cancels
    // and resets the mode.
    switch (where) {
    case 'F': m_users.first(); break;
    case 'P': m_users.prior(); break;
    case 'N': m_users.next(); break;
    case 'L': m_users.last(); break;
    default: break;
    }
    return {};
}
