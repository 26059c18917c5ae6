#pragma once

#include <QString>
#include <functional>
#include <optional>

class Connection;
class WorkbookReader;

// Marks customers whose mail came back (RejectData '是'): every customer named in a returned-mail
// list, or one customer by its code as a barcode scanner types it. Marks are never removed here.
// No widgets: the main window, the barcode dialog and orvane-cli use it.
class ReturnedMail {
public:
    explicit ReturnedMail(Connection& connection);

    // ---- the list: company names in column 2 of the first sheet, from row 2 on

    // update Customer set RejectData='是' where Company_Name='<name>'   (one blank at the end)
    static QString listUpdateSql(const QString& companyName);

    struct ListCounts {
        int statements = 0;        // list rows that ran their update
        int skipped = 0;           // list rows left out for an empty company name
        qint64 customers = 0;      // customers changed, summed over the updates (a name listed twice counts twice)
    };
    // One update per list row, marking every customer of that company name in both scopes. A row
    // whose name is empty or blank is skipped: its update would mark every customer without a
    // company name. counts grow as rows run; a failing update ends the loop with DbError naming
    // the row, and the rows before it stay marked. progress is called before each row with the
    // rows done so far.
    void markFromList(WorkbookReader& reader, ListCounts& counts, const std::function<void(qint64)>& progress = {});
    // "成功为错误数据打上退信标记"
    static QString listDoneText();

    // ---- one code at a time, as the barcode dialog confirms it

    // select code,Main_LinkMan from Customer where Code='<code>'   (one blank at the end)
    static QString lookupSql(const QString& code);
    // update Customer set RejectData='是' where code= '<code>'
    static QString codeUpdateSql(const QString& code);

    struct Found {
        QString code;
        QString linkMan;
    };
    // The first customer the lookup yields, or nothing.
    std::optional<Found> lookup(const QString& code);
    // Marks the customer found.
    void mark(const Found& found);

    // "客户编号：<code>  联系人：<linkMan>"
    static QString foundLine(const Found& found);
    static QString markedLine();       // "更新成功"
    static QString notFoundText();     // "查不到此客户资料"
    static QString emptyInputText();   // "输入框内容不能为空"

private:
    Connection& m_conn;
};
