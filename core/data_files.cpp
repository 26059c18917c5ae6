/*
 * Resolves where the programs' files live, starting from the executable's folder. searchFolders
 * gives that folder and then the installed data folder reached through the ORVANE_DATA_FROM_BIN
 * relative path, and find returns the first one that holds the file. Account.Ini has its own two
 * candidates, beside the executable and then the user configuration folder. accountIni and
 * accountIniMissingText both build on that same candidate list.
 */
#include "core/data_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#ifndef ORVANE_DATA_FROM_BIN
// A path relative to the executable's folder that a build may override. For /opt/x/bin, cleanPath
// turns bin/../share/orvane into /opt/x/share/orvane.
#define ORVANE_DATA_FROM_BIN "../share/orvane"
#endif

namespace {

const QString kAccountIni = QStringLiteral("Account.Ini");

QString programFolder(const QString& programDir)
{
    return programDir.isEmpty() ? QCoreApplication::applicationDirPath() : programDir;
}

} // namespace

QStringList DataFiles::searchFolders(const QString& programDir)
{
    const QDir bin(programFolder(programDir));
    QStringList folders{bin.absolutePath()};
    const QString installed = QDir::cleanPath(bin.absoluteFilePath(QStringLiteral(ORVANE_DATA_FROM_BIN)));
    // When the relative path resolves to the executable's own folder, that folder is listed only
    // once.
    if (!folders.contains(installed))
        folders << installed;
    return folders;
}

QString DataFiles::find(const QString& name, const QString& programDir)
{
    for (const QString& folder : searchFolders(programDir)) {
        const QFileInfo file(QDir(folder).filePath(name));
        // isFile() skips a directory that happens to carry the name.
        if (file.isFile())
            return file.absoluteFilePath();
    }
    return {};
}

QString DataFiles::userConfigDir()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)).filePath(QStringLiteral("orvane"));
}

QStringList DataFiles::accountIniCandidates(const QString& programDir, const QString& configDir)
{
    return {QDir(programFolder(programDir)).absoluteFilePath(kAccountIni),
            QDir(configDir.isEmpty() ? userConfigDir() : configDir).absoluteFilePath(kAccountIni)};
}

QString DataFiles::accountIni(const QString& programDir, const QString& configDir)
{
    const QStringList candidates = accountIniCandidates(programDir, configDir);
    for (const QString& path : candidates) {
        if (QFileInfo::exists(path))
            return path;
    }
    // With neither candidate present, the path beside the executable is returned anyway, and
    // opening it then fails with a message that names the missing file.
    return candidates.first();
}

QString DataFiles::accountIniMissingText(const QString& programDir, const QString& configDir)
{
    const QStringList candidates = accountIniCandidates(programDir, configDir);
    return QStringLiteral("找不到配置文件 %1，也没有 %2")
        .arg(QDir::toNativeSeparators(candidates.at(0)), QDir::toNativeSeparators(candidates.at(1)));
}
