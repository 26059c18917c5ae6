#include "app/desktop_setup.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

// The translators live as long as the application; installing anew drops the earlier ones.
QList<QTranslator*>& installedTranslators()
{
    static QList<QTranslator*> list;
    return list;
}

} // namespace

QLocale DesktopSetup::programLocale() { return QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China); }

void DesktopSetup::apply(QApplication& app)
{
    QCoreApplication::setApplicationName(QStringLiteral("orvane"));
    QCoreApplication::setOrganizationName(QStringLiteral("orvane"));
    // The window manager finds the desktop entry, and so the icon and name, by this.
    QGuiApplication::setDesktopFileName(desktopName());
    QLocale::setDefault(programLocale());
    installQtTranslations(programLocale());
    app.setWindowIcon(programIcon());
}

bool DesktopSetup::installQtTranslations(const QLocale& locale, const QString& folder)
{
    for (QTranslator* t : installedTranslators()) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
    installedTranslators().clear();

    const QString dir = folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    // "qt" is the catalogue that pulls in qtbase and the other modules' texts; qtbase alone is the
    // fallback for installations that ship only it.
    bool loaded = false;
    for (const QString& catalogue : {QStringLiteral("qt"), QStringLiteral("qtbase")}) {
        auto* translator = new QTranslator(qApp);
        if (translator->load(locale, catalogue, QStringLiteral("_"), dir) && QCoreApplication::installTranslator(translator)) {
            installedTranslators() << translator;
            loaded = true;
            break;
        }
        delete translator;
    }
    return loaded;
}

QIcon DesktopSetup::programIcon()
{
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/orvane/icons/orvane-%1.png").arg(size), QSize(size, size));
    return icon;
}
