#pragma once

// The cursor's insides, for the connection only (other layers never see Qt SQL).
#include "platform/cursor.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVector>

// The engine's own message of the last failure of q.
QString sqlErrorText(const QSqlQuery& q);

struct Cursor::Impl {
    explicit Impl(QSqlQuery q);

    bool next();
    QVariant value(int column) const;
    // Reads the rows not yet read into memory and lets go of the engine's result.
    void bufferRest();
    bool streaming() const { return !buffered && query.isActive(); }

    QSqlQuery query;
    QStringList names;
    QVector<FieldFamily> families;
    bool buffered = false;
    QVector<QVector<QVariant>> rest;
    qsizetype restPos = 0;
    QVector<QVariant> current;
    QString failure;   // the engine's message when reading the rest failed
};
