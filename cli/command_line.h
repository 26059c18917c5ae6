#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QSet>
#include <QStringList>

// The command line of orvane-cli: the options every command shares (--ini, --user, --password,
// --help) and the ones the command adds.
class CommandLine {
public:
    CommandLine();
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    // An option whose name is already known is left out, so several commands may offer the same one.
    void addOptions(const QList<QCommandLineOption>& options);
    // arguments: the program's, its own name first. False on an unknown option or a missing value.
    bool parse(const QStringList& arguments);
    QString errorText() const { return m_parser.errorText(); }
    QStringList positionalArguments() const { return m_parser.positionalArguments(); }

    bool isSet(const QCommandLineOption& option) const { return m_parser.isSet(option); }
    QString value(const QCommandLineOption& option) const { return m_parser.value(option); }
    // Every value of an option given more than once, in order.
    QStringList values(const QCommandLineOption& option) const { return m_parser.values(option); }

    bool helpRequested() const { return m_parser.isSet(m_help); }
    // The Account.Ini to read; empty for the one beside the program, or else the user's (DataFiles).
    QString iniPath() const { return m_parser.value(m_ini); }
    QString user() const { return m_parser.value(m_user); }
    QString password() const { return m_parser.value(m_password); }
    // Writes the refusal and returns false when --user is missing or empty.
    bool requireUser() const;

private:
    QCommandLineParser m_parser;
    QSet<QString> m_names;
    const QCommandLineOption m_help;
    const QCommandLineOption m_ini;
    const QCommandLineOption m_user;
    const QCommandLineOption m_password;
};
