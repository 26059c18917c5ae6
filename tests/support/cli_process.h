#pragma once

#include <QString>
#include <QStringList>

// One run of a command-line program of ours, as a script would run it.
struct CliRun {
    int code = -1;
    QStringList out;   // standard output, a line each, empty lines dropped
    QString err;
};

// Runs program with args and waits up to timeoutMs; a program that does not finish in time is
// killed and fails the running test (its code of -1 fails the test's comparisons too).
CliRun runCli(const QString& program, const QStringList& args, int timeoutMs);
