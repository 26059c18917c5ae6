#pragma once

#include <QString>
#include <optional>

// The one stored paging procedure call the client issues:
// exec GetPagingData 'Customer','ID',100,N,'ASC','*','<condition, quotes doubled>',''
struct PagingCall {
    QString table;
    QString key;
    int pageSize = 100;
    int page = 1;
    QString order;       // ASC or DESC
    QString columns;
    QString condition;   // with its quotes as the server receives them (undoubled once)
    QString argumentText;  // everything after the procedure name, as written

    // nullopt when sql is no paging call; DbError when it is one with arguments that do not parse.
    static std::optional<PagingCall> parse(const QString& sql);

    // A condition as a WHERE clause takes it: "1=1" when it is empty.
    static QString whereOf(const QString& condition);
    // The columns asked for: "*" when none are named.
    QString columnList() const;
    // The page as one plain statement: "select C from T where W order by K asc|desc limit N offset M".
    QString plainStatement() const;
};
