#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What a value of a column is, whatever the engine calls its type.
enum class FieldFamily { Text, Integer, Number, DateTime, Boolean, Binary };
QString familyName(FieldFamily family);

struct ColumnInfo {
    QString name;        // as the catalog spells it
    FieldFamily family = FieldFamily::Text;
    bool serverAssigned = false;  // the server gives the value on insert (identity / autoincrement)
};

struct TableInfo {
    QString name;
    QList<ColumnInfo> columns;
    QStringList key;     // primary key columns; empty when the table has none
    int indexOf(const QString& column) const;  // without regard to case; -1 when missing
};
