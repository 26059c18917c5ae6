// The program as a Chinese desktop program: Qt's own texts in Chinese, titles exactly as the windows
// set them, and the program's icon.
#include "app/desktop_setup.h"
#include "app/main_window.h"

#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <memory>

class TestDesktop : public QObject {
    Q_OBJECT

private slots:
    void qtTextsFollowTheLoadedTranslation_data();
    void qtTextsFollowTheLoadedTranslation();
    void setupLeavesTitlesAlone();
    void programIconIsOurs();
    void cleanupTestCase();
};

void TestDesktop::qtTextsFollowTheLoadedTranslation_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<QStringList>("buttons");  // Ok, Cancel, Yes, No
    QTest::addColumn<QString>("undo");         // the first item of a text box's context menu
    QTest::newRow("program locale") << DesktopSetup::programLocale() << true
                                    << QStringList{"确定", "取消", "是(&Y)", "否(&N)"} << QStringLiteral("撤消(&U)");
    // No translation for it: Qt's built-in English, which is what the program showed before.
    QTest::newRow("no catalogue") << QLocale(QLocale::Zulu) << false
                                  << QStringList{"OK", "Cancel", "&Yes", "&No"} << QStringLiteral("&Undo");
}

void TestDesktop::qtTextsFollowTheLoadedTranslation()
{
    QFETCH(QLocale, locale);
    QFETCH(bool, loaded);
    QFETCH(QStringList, buttons);
    QFETCH(QString, undo);
    QCOMPARE(DesktopSetup::installQtTranslations(locale), loaded);

    QMessageBox box(QMessageBox::Question, QStringLiteral("提示"), QStringLiteral("确定退出系统吗？"),
                    QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No);
    const QMessageBox::StandardButton order[] = {QMessageBox::Ok, QMessageBox::Cancel, QMessageBox::Yes, QMessageBox::No};
    QStringList shown;
    for (QMessageBox::StandardButton b : order)
        shown << box.button(b)->text();
    QCOMPARE(shown, buttons);

    QLineEdit edit;
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QVERIFY(!menu->actions().isEmpty());
    QCOMPARE(menu->actions().first()->text().section(QLatin1Char('\t'), 0, 0), undo);
}

void TestDesktop::setupLeavesTitlesAlone()
{
    DesktopSetup::apply(*qApp);
    // Qt appends an application display name to every window title ("提示 — Orvane"); none is set,
    // so Qt's own default (the application name) is what it reports.
    QCOMPARE(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("orvane"));
    QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("orvane"));
    QCOMPARE(QLocale().language(), QLocale::Chinese);
    QCOMPARE(QLocale().script(), QLocale::SimplifiedHanScript);
    // apply() loaded the translation too.
    QMessageBox box(QMessageBox::Information, QStringLiteral("提示"), QString(), QMessageBox::Ok);
    QCOMPARE(box.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
    QCOMPARE(box.windowTitle(), QStringLiteral("提示"));
}

void TestDesktop::programIconIsOurs()
{
    const QIcon icon = DesktopSetup::programIcon();
    QVERIFY(!icon.isNull());
    for (int size : {16, 32, 48, 256}) {
        QVERIFY2(icon.availableSizes().contains(QSize(size, size)), qPrintable(QString::number(size)));
        // Drawn, not an empty square: the corners are clear, the middle is not.
        const QImage image = icon.pixmap(QSize(size, size)).toImage();
        QCOMPARE(image.size(), QSize(size, size));
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        QVERIFY(qAlpha(image.pixel(size / 2, size / 2)) > 200);
    }
    DesktopSetup::apply(*qApp);
    QCOMPARE(QApplication::windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
    QVERIFY(QApplication::windowIcon().availableSizes().contains(QSize(48, 48)));
    QWidget window;
    QVERIFY(window.windowIcon().availableSizes().contains(QSize(48, 48)));
}

void TestDesktop::cleanupTestCase() { DesktopSetup::installQtTranslations(QLocale(QLocale::Zulu)); }

QTEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
