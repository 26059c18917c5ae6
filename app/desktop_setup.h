#pragma once

#include <QIcon>
#include <QLocale>
#include <QString>

class QApplication;

// What makes the program a Chinese desktop program before its first window: its names, the
// Simplified Chinese locale, Qt's own texts (standard buttons, context menus, file and print
// dialogs) in that language, and the program's icon on every window.
class DesktopSetup {
public:
    // The program's locale: Simplified Chinese, China.
    static QLocale programLocale();
    // Names, locale, Qt's translations and the window icon. No application display name is set:
    // Qt would append it to every window title.
    static void apply(QApplication& app);
    // Loads Qt's translations for locale into the application (from Qt's own translations folder,
    // or folder when given); false when none could be loaded. Loading again replaces the earlier ones.
    static bool installQtTranslations(const QLocale& locale, const QString& folder = {});
    // The program's icon, drawn for Orvane in several sizes.
    static QIcon programIcon();
    // The file name (without folder) of the desktop entry and the icon's theme name.
    static QString desktopName() { return QStringLiteral("orvane"); }
};
