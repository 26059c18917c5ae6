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
};
