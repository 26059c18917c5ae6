#pragma once

#include "cli/cli_command.h"

// scan-returned: the barcode dialog "扫描枪采集退信记录". Each code is confirmed as one scan: the
// customer with that code is marked as returned mail and the dialog's log lines are printed.
class ScanReturnedCommand final : public CliCommand {
public:
    QString name() const override;
    QStringList synopsis() const override;
    QList<QCommandLineOption> options() const override { return {}; }
    QStringList arguments() const override;
    bool lastArgumentRepeats() const override { return true; }
    ExitCode run(const CommandLine& line) override;
};
