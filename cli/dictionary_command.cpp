/*
 * Applies the dictionary editor's rules to one pick-list table, which is named by the first
 * argument after the command. run() checks every option before logging in, so a wrong command line
 * never connects. It then opens the table through DictionaryRules on a DataSet and either adds,
 * edits or deletes one entry, or lists every entry as ID, tab, name.
 */
#include "cli/dictionary_command.h"

#include "admin/dictionary_rules.h"
#include "cli/cli_output.h"
#include "cli/cli_session.h"
#include "cli/command_line.h"
#include "core/data_module.h"
#include "platform/data_set.h"

using CliOutput::err;
using CliOutput::out;

namespace {

// Joins the table names with commas, for the synopsis and for the refusal of an unknown table.
QString tableNames()
{
    QStringList names;
    for (const DictionaryRules::Dictionary& d : DictionaryRules::dictionaries())
        names << d.table;
    return names.join(QLatin1Char(','));
}

// The row number of the entry with the id, or -1.
int rowOf(const DataSet& master, qlonglong id)
{
    // A linear scan of the rows loaded by rules.open(); the first row whose ID equals id wins.
    const int column = master.fieldIndex(QStringLiteral("ID"));
    for (int row = 0; row < master.recordCount(); ++row)
        if (master.value(row, column).toLongLong() == id)
            return row;
    return -1;
}

// Replaces tabs and line breaks with spaces so a name never splits a tab-separated output line;
// for example, "a\tb" prints as "a b".
QString field(QString text)
{
    for (QChar& c : text)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    return text;
}

} // namespace

DictionaryCommand::DictionaryCommand()
    : m_add(QStringLiteral("add"), QStringLiteral("增加一项"), QStringLiteral("名称")),
      m_edit(QStringLiteral("edit"), QStringLiteral("修改一项"), QStringLiteral("编号")),
      m_delete(QStringLiteral("delete"), QStringLiteral("删除一项"), QStringLiteral("编号")),
      m_entryName(QStringLiteral("name"), QStringLiteral("新名称"), QStringLiteral("名称"))
{
}

QString DictionaryCommand::name() const { return QStringLiteral("dictionary"); }

QStringList DictionaryCommand::synopsis() const
{
    return {QStringLiteral("dictionary --user 帐号 [--password 密码] 表 [--add 名称 | --edit 编号 --name 名称 | --delete 编号]"),
            QStringLiteral("（表：%1；不带选项时列出：编号、名称，以制表符分隔）").arg(tableNames())};
}

QList<QCommandLineOption> DictionaryCommand::options() const { return {m_add, m_edit, m_delete, m_entryName}; }

QStringList DictionaryCommand::arguments() const { return {QStringLiteral("表")}; }

ExitCode DictionaryCommand::run(const CommandLine& line)
{
    if (!line.requireUser())
        return ExitCode::Usage;
    // Index 0 holds the command's own name, so index 1 is the table; value() yields an empty
    // string when that argument is absent.
    const DictionaryRules::Dictionary* dictionary = DictionaryRules::find(line.positionalArguments().value(1));
    if (!dictionary) {
        err(QStringLiteral("没有这个字典表：“%1”（可用：%2）").arg(line.positionalArguments().value(1), tableNames()));
        return ExitCode::Usage;
    }
    // Adding the set flags as ints refuses any two of them given together.
    if (int(line.isSet(m_add)) + int(line.isSet(m_edit)) + int(line.isSet(m_delete)) > 1) {
        err(QStringLiteral("--add、--edit 和 --delete 只能选一个"));
        return ExitCode::Usage;
    }
    // Both or neither: --name without --edit is refused, and so is --edit without --name.
    if (line.isSet(m_edit) != line.isSet(m_entryName)) {
        err(QStringLiteral("--edit 和 --name 要一起使用"));
        return ExitCode::Usage;
    }
    qlonglong id = 0;
    // The id is parsed before connecting, so "abc" is a usage error, not a database one.
    if (line.isSet(m_edit) || line.isSet(m_delete)) {
        bool ok = false;
        const QString text = line.value(line.isSet(m_edit) ? m_edit : m_delete);
        id = text.toLongLong(&ok);
        if (!ok) {
            err(QStringLiteral("编号必须是整数，不能是“%1”").arg(text));
            return ExitCode::Usage;
        }
    }

    CliSession session;
    if (const ExitCode code = session.login(line); code != ExitCode::Ok)
        return code;
    // DictionaryRules works on this data set; rowOf() and the listing read its rows after open().
    DataSet master(session.dataModule().connection());
    DictionaryRules rules(master);
    rules.open(dictionary->table);

    if (line.isSet(m_add)) {
        rules.add();
        rules.setName(line.value(m_add));
        rules.save();
        // The ID is taken from master after save(), and the name echoed is the option's value with
        // tabs and line breaks flattened.
        out(QStringLiteral("已增加：%1\t%2").arg(master.asString(QStringLiteral("ID")), field(line.value(m_add))));
        return ExitCode::Ok;
    }
    if (line.isSet(m_edit) || line.isSet(m_delete)) {
        const int row = rowOf(master, id);
        // An id that is not in the table ends the run with Failed.
        if (row < 0) {
            err(QStringLiteral("%1 中没有编号为 %2 的项").arg(dictionary->table).arg(id));
            return ExitCode::Failed;
        }
        // Positions the rules on the row so that remove() or setName() act on it.
        rules.moveTo(row);
        if (line.isSet(m_delete)) {
            rules.remove();
            out(QStringLiteral("已删除编号为 %1 的项").arg(id));
        } else {
            rules.setName(line.value(m_entryName));
            rules.save();
            out(QStringLiteral("已修改编号为 %1 的项").arg(id));
        }
        return ExitCode::Ok;
    }
    // With no action option, every row is listed as the ID's display text, a tab, and the name the
    // rules give for that row.
    for (int row = 0; row < master.recordCount(); ++row)
        out(master.displayText(row, master.fieldIndex(QStringLiteral("ID"))) + QLatin1Char('\t') + field(rules.name(row)));
    return ExitCode::Ok;
}
