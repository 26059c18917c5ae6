#pragma once

#include "cli/exit_code.h"
#include "customer/advanced_query.h"
#include "customer/customer_query.h"
#include "platform/connection_settings.h"

#include <QCommandLineOption>
#include <QList>
#include <QStringList>

class CommandLine;

// The conditions of a customer query on the command line, shared by every command that selects
// customers: --scope, the quick query's options, and with --advanced the advanced query's, one
// option per control of its dialog. read() checks them before anything connects; filter() then
// builds the same triple the windows build.
class CustomerConditions {
public:
    CustomerConditions();

    QList<QCommandLineOption> options() const;
    // Usage lines for a command's synopsis: the scope first, then the quick form's options, then
    // the advanced form's.
    static QStringList synopsis();

    // Reads the scope and the conditions. Ok, or Usage after the reason was written to standard error:
    // a missing or wrong scope, an advanced-only option without --advanced, a match mode that does not
    // exist, a capital bound that is not a number, a date that is not an existing YYYY-MM-DD day.
    ExitCode read(const CommandLine& line);

    QString scope() const { return m_scope; }   // "Y" or "N"
    bool advanced() const { return m_advanced; }
    const QuickQueryInput& quickInput() const { return m_quick; }
    const AdvancedQueryInput& advancedInput() const { return m_input; }
    // The filter triple of the conditions read, for the engine the query will run on.
    FilterTriple filter(Engine engine) const;

private:
    struct TextOption {
        QCommandLineOption option;
        QString AdvancedQueryInput::*field;
        QString control;   // the dialog's control, named by the rules' refusals
    };

    const QCommandLineOption m_scopeOption;
    const QCommandLineOption m_advancedOption;
    const QCommandLineOption m_company;
    const QCommandLineOption m_companyMode;
    const QCommandLineOption m_excludeWord;
    // The options both forms take after the company name, and those only --advanced takes.
    QList<TextOption> m_common;
    QList<TextOption> m_advancedOnly;

    QString m_scope;
    bool m_advanced = false;
    QuickQueryInput m_quick;
    AdvancedQueryInput m_input;
};
