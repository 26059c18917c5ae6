/*
 * Implements the users command. Every option is checked and parsed before any login, so a usage
 * error costs no connection. After login only the built-in account may go on. A DataSet of
 * Pub_User rows is opened through UserRules, which then lists every row, deletes one, or adds or
 * edits one and posts it. UserRules verdicts and refusals become Refused, Failed or Usage exit
 * codes.
 */
#include "cli/users_command.h"

#include "admin/user_rules.h"
#include "cli/cli_output.h"
#include "cli/cli_session.h"
#include "cli/command_line.h"
#include "core/data_module.h"
#include "platform/data_set.h"

using CliOutput::err;
using CliOutput::out;

namespace {

// The columns of the detail page that --set may change (the code and name have options of their own
// through --set UserCode=... and --name).
const QStringList kSettable{QStringLiteral("UserCode"),    QStringLiteral("DutyName"), QStringLiteral("HireDate"),
                            QStringLiteral("SFAddress"),   QStringLiteral("UserPassWord"), QStringLiteral("Tel"),
                            QStringLiteral("Fax"),         QStringLiteral("MobileNo"), QStringLiteral("Email"),
                            QStringLiteral("LiveAddress"), QStringLiteral("SFNo"),     QStringLiteral("JG"),
                            QStringLiteral("Sex"),         QStringLiteral("School"),   QStringLiteral("XL"),
                            QStringLiteral("JobProfile")};

// The canonical spelling of a column of the list, or the empty text.
QString canonical(const QStringList& list, const QString& name)
{
    // The name is trimmed and compared without case, so " dutyname" yields "DutyName". The first
    // match in list order wins. Unknown names give the empty text, which callers treat as an
    // error.
    for (const QString& c : list)
        if (c.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return c;
    return {};
}

// Turns tabs and line breaks into spaces, so a stored value such as "a\tb" cannot add columns or
// lines to the tab-separated listing.
QString field(QString text)
{
    for (QChar& c : text)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    return text;
}

// Rights named in the values of an option ("New,Export" or given several times).
bool readRights(const QStringList& values, QStringList* rights)
{
    for (const QString& value : values) {
        // SkipEmptyParts ignores the gaps in "New,,Export" or a trailing comma. The first unknown
        // name ends parsing with false, and the caller then stops without using the rights already
        // collected.
        for (const QString& name : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QString right = canonical(UserRules::rightColumns(), name);
            if (right.isEmpty()) {
                err(QStringLiteral("没有这个权限：“%1”（可用：%2）").arg(name.trimmed(), UserRules::rightColumns().join(QLatin1Char(','))));
                return false;
            }
            *rights << right;
        }
    }
    return true;
}

// Moves to the user whose code equals code as the database compares codes; false when none does.
bool locate(DataSet& users, const QString& code)
{
    for (int row = 0; row < users.recordCount(); ++row) {
        // The current record's code is matched against the displayed UserCode text without case,
        // and the first matching row in the opened order becomes current.
        if (users.displayText(row, users.fieldIndex(QStringLiteral("UserCode"))).compare(code, Qt::CaseInsensitive) == 0) {
            users.setRecNo(row);
            return true;
        }
    }
    return false;
}

} // namespace

UsersCommand::UsersCommand()
    : m_add(QStringLiteral("add"), QStringLiteral("增加用户"), QStringLiteral("帐号")),
      m_edit(QStringLiteral("edit"), QStringLiteral("修改用户"), QStringLiteral("帐号")),
      m_delete(QStringLiteral("delete"), QStringLiteral("删除"), QStringLiteral("编号")),
      m_userName(QStringLiteral("name"), QStringLiteral("姓名"), QStringLiteral("姓名")),
      m_set(QStringLiteral("set"), QStringLiteral("列=值（详细信息页的一列）"), QStringLiteral("列=值")),
      m_grant(QStringLiteral("grant"), QStringLiteral("授予权限（逗号分隔）"), QStringLiteral("权限")),
      m_revoke(QStringLiteral("revoke"), QStringLiteral("收回权限（逗号分隔）"), QStringLiteral("权限"))
{
}

QString UsersCommand::name() const { return QStringLiteral("users"); }

QStringList UsersCommand::synopsis() const
{
    return {QStringLiteral("users --user Admin [--password 密码]"),
            QStringLiteral("[--add 帐号 --name 姓名 | --edit 帐号 [--name 姓名] | --delete 帐号]"),
            QStringLiteral("[--set 列=值 ...] [--grant 权限,...] [--revoke 权限,...]"),
            QStringLiteral("（不带 --add/--edit/--delete 时列出用户：帐号、姓名、职务、电话、传真、邮箱、手机、性别、权限，以制表符分隔）"),
            QStringLiteral("（权限：") + UserRules::rightColumns().join(QLatin1Char(',')) + QStringLiteral("）")};
}

QList<QCommandLineOption> UsersCommand::options() const
{
    return {m_add, m_edit, m_delete, m_userName, m_set, m_grant, m_revoke};
}

ExitCode UsersCommand::run(const CommandLine& line)
{
    if (!line.requireUser())
        return ExitCode::Usage;
    // Zero actions means the user list is printed; two or more are refused.
    const int actions = int(line.isSet(m_add)) + int(line.isSet(m_edit)) + int(line.isSet(m_delete));
    if (actions > 1) {
        err(QStringLiteral("--add、--edit 和 --delete 只能选一个"));
        return ExitCode::Usage;
    }
    const bool changes = line.isSet(m_userName) || line.isSet(m_set) || line.isSet(m_grant) || line.isSet(m_revoke);
    // Change options without --add or --edit are refused, and that includes their use together
    // with --delete.
    if (changes && !line.isSet(m_add) && !line.isSet(m_edit)) {
        err(QStringLiteral("--name、--set、--grant 和 --revoke 只能与 --add 或 --edit 一起使用"));
        return ExitCode::Usage;
    }
    QList<std::pair<QString, QString>> sets;
    for (const QString& entry : line.values(m_set)) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        // eq > 0 requires a column name before '='. "=x" and "Tel", which has no '=', both fail.
        // The value is everything after the first '=', so "Email=a=b" stores "a=b", and "Tel="
        // stores the empty text.
        const QString column = eq > 0 ? canonical(kSettable, entry.left(eq)) : QString();
        if (column.isEmpty()) {
            err(QStringLiteral("--set 需要“列=值”，列是以下之一：%1（不能是“%2”）").arg(kSettable.join(QLatin1Char(',')), entry));
            return ExitCode::Usage;
        }
        sets.append({column, entry.mid(eq + 1)});
    }
    QStringList granted;
    QStringList revoked;
    // Grants are parsed before revokes. An unknown right in either one stops the command before
    // login.
    if (!readRights(line.values(m_grant), &granted) || !readRights(line.values(m_revoke), &revoked))
        return ExitCode::Usage;

    CliSession session;
    if (const ExitCode code = session.login(line); code != ExitCode::Ok)
        return code;
    DataModule& dm = session.dataModule();
    // CurrentUserCode holds the account the session logged in with, and only the built-in account
    // may go past this point.
    if (!UserRules::isBuiltIn(dm.CurrentUserCode)) {
        err(QStringLiteral("只有 Admin 可以管理用户，“%1”不可以").arg(dm.CurrentUserCode));
        return ExitCode::Refused;
    }

    DataSet users(dm.connection());
    UserRules rules(users, dm);
    // Loads the users into the data set. Both the listing and locate() read these rows, so this
    // has to come first.
    rules.open();

    if (actions == 0) {
        for (int row = 0; row < users.recordCount(); ++row) {
            QStringList cells;
            // The fixed column order matches the one printed by synopsis(). The rights that are
            // true follow as one last comma-joined column.
            for (const char* column : {"UserCode", "UserName", "DutyName", "Tel", "Fax", "Email", "MobileNo", "Sex"})
                cells << field(users.displayText(row, users.fieldIndex(QLatin1String(column))));
            QStringList rights;
            for (const QString& right : UserRules::rightColumns())
                if (users.value(row, users.fieldIndex(right)).toBool())
                    rights << right;
            cells << rights.join(QLatin1Char(','));
            out(cells.join(QLatin1Char('\t')));
        }
        return ExitCode::Ok;
    }

    // Exactly one action option is set here, and its value is the account code to work on.
    const QString code = line.value(line.isSet(m_add) ? m_add : line.isSet(m_edit) ? m_edit : m_delete);
    if (line.isSet(m_delete)) {
        if (!locate(users, code)) {
            err(QStringLiteral("没有帐号为“%1”的用户").arg(code));
            return ExitCode::Failed;
        }
        // checkDelete and remove act on the current record, so locate() has to succeed before
        // either one runs.
        if (rules.checkDelete() == UserRules::DeleteVerdict::BuiltIn) {
            err(UserRules::builtInRefusal());
            return ExitCode::Refused;
        }
        if (const QString failure = rules.remove(); !failure.isEmpty()) {
            err(failure);
            return ExitCode::Failed;
        }
        out(QStringLiteral("已删除用户“%1”").arg(code));
        return ExitCode::Ok;
    }

    // newCode starts as the given code. When several --set entries name UserCode, the loop below
    // leaves the last one.
    QString newCode = code;
    QString newName;
    if (line.isSet(m_add)) {
        rules.add();
        users.setAsString(QStringLiteral("UserCode"), code);
    } else {
        if (!locate(users, code)) {
            err(QStringLiteral("没有帐号为“%1”的用户").arg(code));
            return ExitCode::Failed;
        }
        rules.edit();
    }
    // Without --name the row's current UserName is kept. For --add that is whatever add() put in
    // the new row.
    newName = line.isSet(m_userName) ? line.value(m_userName) : users.asString(QStringLiteral("UserName"));
    for (const auto& [column, value] : sets)
        if (column == QLatin1String("UserCode"))
            newCode = value;
    // The intended code and name are compared with the row before anything is written. For --add
    // the row already holds the given code, so only a differing --set UserCode or a changed name
    // is refused.
    if (!rules.codeAndNameEditable() && (newCode != users.asString(QStringLiteral("UserCode"))
                                         || newName != users.asString(QStringLiteral("UserName")))) {
        err(QStringLiteral("系统内置账号的帐号和姓名不能修改"));
        return ExitCode::Refused;
    }
    // The intended values are validated before any field changes. CodeExists maps to Failed, and
    // every other refusal maps to Usage.
    const UserRules::SaveVerdict verdict = rules.checkSave(newCode, newName);
    if (verdict != UserRules::SaveVerdict::Save) {
        err(UserRules::verdictText(verdict));
        return verdict == UserRules::SaveVerdict::CodeExists ? ExitCode::Failed : ExitCode::Usage;
    }
    // Writes follow a fixed order: name, then the --set entries as given (a later entry for the
    // same column wins), then grants, then revokes. A right both granted and revoked therefore
    // ends false.
    users.setAsString(QStringLiteral("UserName"), newName);
    for (const auto& [column, value] : sets)
        users.setAsString(column, value);
    for (const QString& right : granted)
        users.setValue(right, true);
    for (const QString& right : revoked)
        users.setValue(right, false);
    rules.post();
    out(line.isSet(m_add) ? QStringLiteral("已增加用户“%1”").arg(newCode) : QStringLiteral("已修改用户“%1”").arg(newCode));
    return ExitCode::Ok;
}
