/*
 * Turns a template file name into a path by probing the program's own folder and then
 * ../share/orvane beside it. When neither folder holds the file, it falls back to the path in the
 * program's folder.
 */
#include "report/template_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace TemplateFiles {

QString envelopeName() { return QStringLiteral("post.fr3"); }
QString detailName() { return QStringLiteral("customerdetail.fr3"); }

QStringList folders()
{
    const QString program = QCoreApplication::applicationDirPath();
    return {program, QDir::cleanPath(program + QStringLiteral("/../share/orvane"))};
}

QString locate(const QString& fileName)
{
    const QStringList candidates = folders();
    for (const QString& folder : candidates) {
        const QString path = QDir(folder).filePath(fileName);
        if (QFileInfo::exists(path))
            return path;
    }
    return QDir(candidates.first()).filePath(fileName);
}

} // namespace TemplateFiles
