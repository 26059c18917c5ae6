#pragma once

// The statement's insides, for the connection only (other layers never see Qt SQL).
#include "platform/statement.h"

#include <QSqlQuery>
#include <optional>

struct Statement::Impl {
    Connection* connection = nullptr;
    QString sql;    // as written, for messages
    QString text;   // as the engine runs it
    // Prepared on the link between runs; empty before the first run and after a failed one.
    std::optional<QSqlQuery> query;
    quint64 link = 0;   // the opening of the connection's link it was prepared on
};
