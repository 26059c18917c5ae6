#pragma once

#include <QString>
#include <QStringList>

// Where the programs find the files they read besides the database: Account.Ini, the report
// templates and the help document. In a build tree they all sit beside the executables; an
// installed program keeps its read-only files in the data folder (share/orvane next to bin/) and
// the user's Account.Ini in the configuration folder (~/.config/orvane).
class DataFiles {
public:
    // The folders searched for a read-only data file, in order: the executable's folder, then the
    // installed data folder. programDir: the executable's folder (empty: the running program's).
    static QStringList searchFolders(const QString& programDir = {});
    // The path of the first file called name in searchFolders(); the empty text when none holds it.
    static QString find(const QString& name, const QString& programDir = {});

    // The places Account.Ini is looked for, in order: beside the executable, then the user's
    // configuration folder. configDir: that folder (empty: userConfigDir()).
    static QStringList accountIniCandidates(const QString& programDir = {}, const QString& configDir = {});
    // The first candidate that exists; when none does, the one beside the executable.
    static QString accountIni(const QString& programDir = {}, const QString& configDir = {});
    // "找不到配置文件 …": names every place that was searched.
    static QString accountIniMissingText(const QString& programDir = {}, const QString& configDir = {});
    // The user's configuration folder of Orvane: $XDG_CONFIG_HOME/orvane, usually ~/.config/orvane.
    static QString userConfigDir();
};
