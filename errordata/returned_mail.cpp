#include "errordata/returned_mail.h"

#include "office/workbook_reader.h"
#include "platform/connection.h"
#include "platform/cursor.h"
#include "platform/db_error.h"
#include "platform/sql_text.h"

// Builds the SQL that marks customers as returned mail and runs it on the connection held by
// reference, which must outlive the object. markFromList() runs one update per company name in a
// list; lookup() and mark() serve one code at a time, lookup first, then mark with what it found.
ReturnedMail::ReturnedMail(Connection& connection) : m_conn(connection) {}

QString ReturnedMail::listUpdateSql(const QString& companyName)
{
    return QStringLiteral("update Customer set RejectData='是' where Company_Name='") + SqlText::escape(companyName)
           + QStringLiteral("' ");
}

QString ReturnedMail::listDoneText() { return QStringLiteral("成功为错误数据打上退信标记"); }

void ReturnedMail::markFromList(WorkbookReader& reader, ListCounts& counts, const std::function<void(qint64)>& progress)
{
    const int lastRow = reader.rowsInUse();
    for (int r = 2; r <= lastRow; ++r) {
        // Reported before the row runs: at row 2 it is 0, the number of rows already handled.
        if (progress)
            progress(r - 2);
        const QString name = reader.cellText(r, 2);
        // An empty name would mark every customer without a company name; blanks alone name no company either.
        if (name.trimmed().isEmpty()) {
            ++counts.skipped;
            continue;
        }
        try {
            // Adds whatever execute() returns for the update, so a name matching several customers
            // adds more than one.
            counts.customers += m_conn.execute(listUpdateSql(name));
        } catch (const DbError& e) {
            // The row number and the name are added to the database message so the user can find
            // the row in the list.
            throw DbError(QStringLiteral("第 %1 行（%2）没有标记：%3").arg(r).arg(name, e.message()));
        }
        ++counts.statements;
    }
}

QString ReturnedMail::lookupSql(const QString& code)
{
    return QStringLiteral("select code,Main_LinkMan from Customer where Code='") + SqlText::escape(code) + QStringLiteral("' ");
}

QString ReturnedMail::codeUpdateSql(const QString& code)
{
    return QStringLiteral("update Customer set RejectData='是' where code= '") + SqlText::escape(code) + QStringLiteral("'");
}

std::optional<ReturnedMail::Found> ReturnedMail::lookup(const QString& code)
{
    Cursor rows = m_conn.query(lookupSql(code));
    if (!rows.next())
        return std::nullopt;
    // Column 0 is code and column 1 is Main_LinkMan, in the order lookupSql() selects them.
    Found found{rows.value(0).toString(), rows.value(1).toString()};
    // Read to the end, so that no result is left streaming on the link.
    while (rows.next()) {
    }
    return found;
}

// The update uses the code as stored in Customer, taken from the lookup, not the text typed in.
void ReturnedMail::mark(const Found& found) { m_conn.execute(codeUpdateSql(found.code)); }

QString ReturnedMail::foundLine(const Found& found)
{
    return QStringLiteral("客户编号：") + found.code + QStringLiteral("  联系人：") + found.linkMan;
}

QString ReturnedMail::markedLine() { return QStringLiteral("更新成功"); }
QString ReturnedMail::notFoundText() { return QStringLiteral("查不到此客户资料"); }
QString ReturnedMail::emptyInputText() { return QStringLiteral("输入框内容不能为空"); }
