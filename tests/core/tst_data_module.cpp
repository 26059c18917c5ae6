// The data module: settings, codes, the quoted look-ups, start-up failures.
#include "core/data_files.h"
#include "core/data_module.h"
#include "platform/db_error.h"
#include "tests/support/test_database.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Writes content to name inside dir, replacing any earlier file. It fails the running test if the
// file cannot be opened or not every byte is written, but returns the path either way.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(content) != content.size())
        QTest::qFail(qPrintable(QStringLiteral("cannot write ") + path), __FILE__, __LINE__);
    return path;
}

// Builds a local date-time from its seven parts, with milliseconds last.
QDateTime at(int y, int mo, int d, int h, int mi, int s, int ms) { return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms)); }

} // namespace

class TstDataModule : public QObject {
    Q_OBJECT
private slots:
    void customerCode_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QString>("code");
        // The code is the prefix, the two-digit year, then month, day, hour, minute, second and
        // millisecond without leading zeros. For example, 2009-03-05 08:07:06.045 gives I, 09, 3,
        // 5, 8, 7, 6, 45.
        QTest::newRow("internal") << "I" << at(2009, 3, 5, 8, 7, 6, 45) << "I093587645";
        QTest::newRow("entrusted") << "O" << at(2012, 11, 23, 14, 35, 52, 123) << "O121123143552123";
        QTest::newRow("year 2000") << "I" << at(2000, 1, 1, 0, 0, 0, 0) << "I00110000";
        // 12 January and 2 November give the same text, since 09 1 12 and 09 11 2 both read 09112.
        // So formatCustomerCode alone cannot keep such codes apart.
        QTest::newRow("colliding moment a") << "I" << at(2009, 1, 12, 10, 5, 6, 7) << "I0911210567";
        QTest::newRow("colliding moment b") << "I" << at(2009, 11, 2, 10, 5, 6, 7) << "I0911210567";
    }
    void customerCode()
    {
        QFETCH(QString, prefix);
        QFETCH(QDateTime, moment);
        QFETCH(QString, code);
        QCOMPARE(DataModule::formatCustomerCode(prefix, moment), code);
    }

    // One process never gives one code twice: not for two calls in one millisecond, and not for two
    // moments whose texts coincide. The format stays the same.
    void codesAreNeverRepeated()
    {
        // The ini path does not exist, because making codes needs no settings.
        DataModule dm(QStringLiteral("/nonexistent/Account.Ini"));
        const QDateTime same = at(2026, 12, 11, 9, 0, 0, 5);
        const QString first = dm.newCustomerCodeAt("I", same);
        const QString second = dm.newCustomerCodeAt("I", same);
        QCOMPARE(first, QString("I2612119005"));
        QCOMPARE(second, QString("I2612119006"));   // the next millisecond
        QCOMPARE(dm.newCustomerCodeAt("O", same), QString("O2612119005"));   // prefixes do not collide
        QCOMPARE(dm.newCustomerCodeAt("I", at(2009, 1, 12, 10, 5, 6, 7)), QString("I0911210567"));
        // The second colliding moment would format to I0911210567, which was already given, so the
        // next millisecond's text is returned instead.
        QCOMPARE(dm.newCustomerCodeAt("I", at(2009, 11, 2, 10, 5, 6, 7)), QString("I0911210568"));

        QSet<QString> codes;
        for (int i = 0; i < 20000; ++i) {
            const QString c = dm.NewCustomerCode("I");
            // The shortest code has 9 characters: a one-letter prefix, a two-digit year and six
            // one-digit fields. The longest has 16: two digits for each field and three for
            // milliseconds.
            QVERIFY(c.size() >= 9 && c.size() <= 16);
            codes.insert(c);
        }
        // 20000 quick calls fall within a few milliseconds, so every duplicate must have been
        // moved to a later millisecond.
        QCOMPARE(codes.size(), 20000);
    }

    void readConfigValue()
    {
        QTemporaryDir dir;
        // Section and key names are written in other cases than the look-ups use, so matching must
        // ignore case.
        const QString ini = writeFile(dir, "Account.Ini", "[PELLACOR]\nSERVERNAME=.\ndatabase=crm\n");
        DataModule dm(ini);
        QCOMPARE(dm.ReadConfigValue("ServerName"), QString("."));
        QCOMPARE(dm.ReadConfigValue("DataBase"), QString("crm"));
        // A key that is absent reads as an empty string, and so does every key of an absent file.
        QCOMPARE(dm.ReadConfigValue("LogonPass"), QString());
        DataModule none(dir.filePath("missing.ini"));
        QCOMPARE(none.ReadConfigValue("ServerName"), QString());
    }

    // An installed program: bin/ for the programs, share/orvane for what they read, the user's
    // Account.Ini in the configuration folder. The executable's folder always wins.
    void dataFilesLookup_data()
    {
        QTest::addColumn<QStringList>("files");   // relative to a root holding bin/, share/orvane/ and config/
        QTest::addColumn<QString>("help");        // where help.html is found; empty: nowhere
        QTest::addColumn<QString>("ini");         // where Account.Ini is taken from
        // With no file at all, find gives an empty string, while accountIni still names the file
        // beside the program.
        QTest::newRow("nothing anywhere") << QStringList() << QString() << "bin/Account.Ini";
        QTest::newRow("build tree: all beside the program")
            << QStringList{"bin/help.html", "bin/Account.Ini", "config/Account.Ini", "share/orvane/help.html"}
            << "bin/help.html" << "bin/Account.Ini";
        QTest::newRow("installed") << QStringList{"share/orvane/help.html", "config/Account.Ini"}
                                   << "share/orvane/help.html" << "config/Account.Ini";
        // A directory called help.html in bin is passed over and the copy in share is used.
        // Account.Ini exists nowhere, so the bin path is named.
        QTest::newRow("a folder of that name is no file") << QStringList{"bin/help.html/", "share/orvane/help.html"}
                                                         << "share/orvane/help.html" << "bin/Account.Ini";
    }
    void dataFilesLookup()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, help);
        QFETCH(QString, ini);
        QTemporaryDir root;
        QDir r(root.path());
        QVERIFY(r.mkpath("bin") && r.mkpath("share/orvane") && r.mkpath("config"));
        for (const QString& f : files) {
            // Entries ending in a slash are made as directories; the others become small ini
            // files.
            if (f.endsWith('/'))
                QVERIFY(r.mkpath(f));
            else
                writeFile(root, f, "[Pellacor]\n");
        }
        const QString bin = r.filePath("bin");
        const QString config = r.filePath("config");
        QCOMPARE(DataFiles::find("help.html", bin), help.isEmpty() ? QString() : r.filePath(help));
        QCOMPARE(DataFiles::accountIni(bin, config), r.filePath(ini));
        // In every row the missing-file text names both candidate paths, written with the
        // platform's own separators.
        const QString missing = DataFiles::accountIniMissingText(bin, config);
        QVERIFY2(missing.contains(QDir::toNativeSeparators(r.filePath("bin/Account.Ini")))
                     && missing.contains(QDir::toNativeSeparators(r.filePath("config/Account.Ini"))),
                 qPrintable(missing));
    }

    // The user's Account.Ini names its SQLite file relative to its own folder, as the one beside the
    // program does.
    void userIniOpensItsDatabase()
    {
        TestDatabase db(Engine::SQLite);
        const QString config = db.folder();   // holds test.db
        const QString relative = QFileInfo(db.settings().sqliteFilePath()).fileName();
        QFile ini(QDir(config).filePath("Account.Ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // Only the file name is written, with CRLF line endings, so opening succeeds only if the
        // name is resolved against the config folder.
        ini.write("[Pellacor]\r\nEngine=sqlite\r\nDataBase=" + relative.toUtf8() + "\r\n");
        ini.close();
        QTemporaryDir bin;
        // bin is an empty folder, so accountIni falls back to the config folder's file.
        DataModule dm(DataFiles::accountIni(bin.path(), config));
        dm.DataModuleCreate();
        QVERIFY(dm.RecordExists("Admin", "UserCode", "Pub_User"));
    }

    void statementsQuoteValues()
    {
        QCOMPARE(DataModule::recordExistsSql("A01", "UserCode", "Pub_User"), QString("select * from Pub_User where UserCode ='A01'"));
        // Each single quote inside a value is doubled, so O'B stays one literal.
        QCOMPARE(DataModule::recordExistsSql("O'B", "UserCode", "Pub_User"), QString("select * from Pub_User where UserCode ='O''B'"));
        // An empty password matches a row whose password is null or empty. Any other password is
        // compared as a quoted literal with its quotes doubled.
        QCOMPARE(DataModule::checkLoginSql("Admin", ""),
                 QString("select a.UserName,a.UserCode from Pub_User a where a.UserCode='Admin' and (a.UserPassWord is null or a.UserPassWord='') "));
        QCOMPARE(DataModule::checkLoginSql("Admin", "x' or '1'='1"),
                 QString("select a.UserName,a.UserCode from Pub_User a where a.UserCode='Admin' and a.UserPassWord='x'' or ''1''=''1' "));
        QCOMPARE(DataModule::userRowSql("Admin"), QString("select * from Pub_User where UserCode='Admin' "));
    }

    void recordExistsOnTheDatabase()
    {
        TestDatabase db(Engine::SQLite);
        DataModule dm(db.writeIni());
        dm.DataModuleCreate();
        QVERIFY(dm.RecordExists("Admin", "UserCode", "Pub_User"));
        QVERIFY(!dm.RecordExists("Nobody", "UserCode", "Pub_User"));
        // A quote in the value is a character of the value, not the end of the literal.
        QVERIFY(!dm.RecordExists("x' or '1'='1", "UserCode", "Pub_User"));
        // The stored code holds a quote, written doubled in the SQL. RecordExists must still find
        // it when given the plain value.
        dm.connection().execute("insert into Pub_User (UserCode, UserName) values ('O''B', '欧')");
        QVERIFY(dm.RecordExists("O'B", "UserCode", "Pub_User"));
    }

    void loginCheckSetsTheUser()
    {
        TestDatabase db(Engine::SQLite);
        DataModule dm(db.writeIni());
        dm.DataModuleCreate();
        QString name = "stale";
        // A failed check clears the name out-parameter, which held stale, and leaves no current
        // user.
        QVERIFY(!dm.CheckLogin("Admin", "wrong", &name));
        QCOMPARE(name, QString());
        QCOMPARE(dm.CurrentUserCode, QString());
        // Admin in the test database has an empty password, so an empty one logs in. A successful
        // check sets CurrentUserCode and the name, and userRight then answers for that user.
        QVERIFY(dm.CheckLogin("Admin", "", &name));
        QCOMPARE(dm.CurrentUserCode, QString("Admin"));
        QVERIFY(!name.isEmpty());
        QVERIFY(dm.userRight("Edit_OutData"));
    }

    // Start-up failures say what is wrong and leave files alone.
    void startupFailures_data()
    {
        QTest::addColumn<QByteArray>("ini");       // empty: no Account.Ini at all
        QTest::addColumn<QByteArray>("dbFile");    // content of data.db; empty: no file
        QTest::addColumn<QString>("expected");
        QTest::newRow("no ini") << QByteArray() << QByteArray() << "找不到配置文件";
        // Each expected text is only a part that the error message must contain.
        QTest::newRow("unknown engine") << QByteArray("[Pellacor]\nEngine=oracle\nDataBase=data.db\n") << QByteArray() << "Engine";
        // No Engine key is given here, and the row expects the missing-file message.
        QTest::newRow("missing database file") << QByteArray("[Pellacor]\nDataBase=data.db\n") << QByteArray() << "不存在";
        QTest::newRow("not a database") << QByteArray("[Pellacor]\nEngine=SQLite\nDataBase=data.db\n")
                                        << QByteArray("hello, this is not sqlite").repeated(100) << "不是可用的数据库";
        // Nothing is expected to listen on port 1 of the loopback address, so connecting fails.
        QTest::newRow("server not answering") << QByteArray("[Pellacor]\nEngine=postgresql\nServerName=127.0.0.1:1\nDataBase=x\n")
                                              << QByteArray() << "无法连接";
    }
    void startupFailures()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QByteArray, dbFile);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        // With no ini content the path is still given, but no file is made.
        const QString iniPath = ini.isEmpty() ? dir.filePath("Account.Ini") : writeFile(dir, "Account.Ini", ini);
        if (!dbFile.isEmpty())
            writeFile(dir, "data.db", dbFile);
        DataModule dm(iniPath);
        // DataModuleCreate must throw DbError; reaching QFAIL means start-up went on.
        try {
            dm.DataModuleCreate();
            QFAIL("the start-up went on");
        } catch (const DbError& e) {
            QVERIFY2(e.message().contains(expected), qPrintable(e.message()));
        }
        // After a failure no connection is kept. data.db is still absent or byte for byte as
        // written, so start-up neither created nor changed it.
        QVERIFY(!dm.hasConnection());
        QFile left(dir.filePath("data.db"));
        if (dbFile.isEmpty()) {
            QVERIFY(!left.exists());
        } else {
            QVERIFY(left.open(QIODevice::ReadOnly));
            QCOMPARE(left.readAll(), dbFile);
        }
    }
};

QTEST_GUILESS_MAIN(TstDataModule)
#include "tst_data_module.moc"
