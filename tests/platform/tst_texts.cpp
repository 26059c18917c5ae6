// Pure text helpers: dates, quoting, INI rules, GBK, and the readers of statement text (paging-call
// arguments, the paging cache's condition key, batches) and of text that stands for a boolean.
#include "platform/date_text.h"
#include "platform/db_error.h"
#include "platform/ini_file.h"
#include "platform/key_paging.h"
#include "platform/paging_call.h"
#include "platform/postgresql_dialect.h"
#include "platform/sql_dialect.h"
#include "platform/sql_text.h"
#include "platform/sqlite_dialect.h"
#include "platform/statement_scanner.h"
#include "platform/text_codec.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Every slot checks a static helper without any database: each _data slot lists inputs and
// expected results, and its test compares one helper's output against them.
class TstTexts : public QObject {
    Q_OBJECT
private slots:
    // Arguments as the client writes them, and the malformed calls that must be refused rather than
    // sent on with a wrong condition. error: a piece of the message, empty when the call parses.
    void pagingCallArguments_data()
    {
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("error");
        // Blanks around unquoted numbers, and after the last argument, are ignored, so the page
        // reads as 7.
        QTest::newRow("blanks around numbers") << "'Customer', 'ID' , 100 ,  7 ,'ASC','*','a=1',''  " << "a=1" << 7 << "";
        // Inside a quoted argument, two quotes stand for one and commas do not split. Every
        // doubled quote is halved: ''x,y'' gives 'x,y' and ''%''''%'' gives '%''%'.
        QTest::newRow("doubled quotes, commas inside")
            << "'Customer','ID',100,1,'ASC','*','n = ''x,y'' and m like ''%''''%''',''" << "n = 'x,y' and m like '%''%'" << 1
            << "";
        QTest::newRow("empty condition") << "'Customer','ID',100,2,'DESC','*','',''" << "" << 2 << "";
        // Error pieces are matched with contains, so each row fixes only a fragment of the
        // message.
        QTest::newRow("missing end quote") << "'Customer','ID',100,1,'ASC','*','a=''1" << "" << 0 << "缺少结束引号";
        QTest::newRow("text after a quoted argument") << "'Customer' x,'ID',100,1,'ASC','*','',''" << "" << 0 << "格式不正确";
        QTest::newRow("too few arguments") << "'Customer','ID',100,1,'ASC'" << "" << 0 << "需要 8 个参数";
        QTest::newRow("page is no number") << "'Customer','ID',100,'one','ASC','*','',''" << "" << 0 << "不是整数";
        // A page size of 0 is refused with the same message as a page that is no number.
        QTest::newRow("page size zero") << "'Customer','ID',0,1,'ASC','*','',''" << "" << 0 << "不是整数";
    }
    void pagingCallArguments()
    {
        QFETCH(QString, arguments);
        QFETCH(QString, condition);
        QFETCH(int, page);
        QFETCH(QString, error);
        // Failing rows are parsed inside try and return early. Only rows without an error reach
        // the checks of table, condition and page on the parsed result.
        const QString sql = "exec GetPagingData " + arguments;
        if (!error.isEmpty()) {
            try {
                PagingCall::parse(sql);
                QFAIL("the call was taken");
            } catch (const DbError& e) {
                QVERIFY2(e.message().contains(error), qPrintable(e.message()));
            }
            return;
        }
        const auto call = PagingCall::parse(sql);
        QVERIFY(call);
        QCOMPARE(call->condition, condition);
        QCOMPARE(call->page, page);
        QCOMPARE(call->table, QString("Customer"));
    }

    // Two spellings of one condition share one cache entry; different literals never do.
    void conditionKey_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        // Outside quotes, runs of blanks collapse and letter case is ignored, so keyword and
        // column spellings share one key.
        QTest::newRow("blanks and case outside quotes") << "Self_Data='Y'   AND  Company_Name like '%A%'"
                                                        << "self_data='Y' and company_name LIKE '%A%'" << true;
        // A leading "1=1 and" and a trailing blank are dropped from the key.
        QTest::newRow("leading 1=1 and") << "1=1 and Self_Data='Y' " << "Self_Data='Y'" << true;
        QTest::newRow("case inside quotes counts") << "Company_Name like '%A%'" << "Company_Name like '%a%'" << false;
        QTest::newRow("blanks inside quotes count") << "Company_Name = 'a  b'" << "Company_Name = 'a b'" << false;
        // The doubled quote keeps the scanner inside the literal, so the two blanks after it still
        // count.
        QTest::newRow("doubled quote stays inside") << "n = 'O''B  x'" << "n = 'O''B x'" << false;
        // A double-quoted name keeps its letter case.
        QTest::newRow("double-quoted name kept") << "\"Name\" = 1" << "\"name\" = 1" << false;
    }
    void conditionKey()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        // Only the equality of the two keys is tested, never their text.
        QCOMPARE(SqliteDialect::normaliseCondition(a) == SqliteDialect::normaliseCondition(b), same);
    }

    // A quote or comment left open runs to the end of the script: nothing after it is run on its own.
    // The server's like, written as text compared in the cheapest case-insensitive form: like for
    // fragments without cased letters, ilike otherwise; quoted text and other statements untouched.
    // Kept keys come in any order; a few ascending runs (parallel readers) are merged.
    void sortKeys_data()
    {
        QTest::addColumn<QList<qlonglong>>("keys");
        QTest::newRow("none") << QList<qlonglong>{};
        QTest::newRow("ascending") << QList<qlonglong>{1, 2, 5, 9};
        // Three interleaved ascending runs; the sorted list must equal a plain std::sort of the
        // input.
        QTest::newRow("three runs") << QList<qlonglong>{4, 8, 12, 1, 2, 20, 3, 5, 6, 7};
        QTest::newRow("two runs, second one row") << QList<qlonglong>{5, 6, 7, 1};
        QList<qlonglong> many;
        // 37 and 61 share no factor, so the 60 values are distinct. They cover 0 to 60 except 24
        // (60 times 37 mod 61), and runs stay short: i=1 gives 37, i=2 gives 13.
        for (int i = 0; i < 60; ++i)
            many << (i * 37) % 61;
        QTest::newRow("many runs") << many;
        // Strictly descending, so every key starts a new run.
        QTest::newRow("descending") << QList<qlonglong>{9, 7, 3, 1};
        // One key past 4 bytes turns the whole list into 8-byte keys, those read before it included.
        QTest::newRow("wide keys") << QList<qlonglong>{7, 3, 5000000000LL, -2, 4, 9, 5000000001LL, -3000000000LL};
    }
    void sortKeys()
    {
        QFETCH(QList<qlonglong>, keys);
        KeyList list;
        for (const qlonglong k : keys)
            list.append(k);
        list.sort();
        std::vector<qint64> got;
        // The result is read back through at() with 64-bit positions, so keys stored in either
        // width come out as qint64.
        for (qint64 i = 0; i < list.size(); ++i)
            got.push_back(list.at(i));
        std::vector<qint64> expected(keys.begin(), keys.end());
        std::sort(expected.begin(), expected.end());
        QCOMPARE(got, expected);
    }

    void serverLike_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        // A fragment with no cased letters (Chinese, digits, signs) keeps like. The column gains
        // ::text in every rewritten case, so the comparison is made on its text form.
        QTest::newRow("chinese fragment") << "select * from Customer where 1=1 and Company_Name like '%科技%' "
                                          << "select * from Customer where 1=1 and Company_Name::text like '%科技%' ";
        // A fragment with Latin letters turns like into ilike.
        QTest::newRow("letters") << "where main_linkman like '%Wang%'" << "where main_linkman::text ilike '%Wang%'";
        QTest::newRow("digits and signs") << "where Tel LIKE '%010-5%'" << "where Tel::text like '%010-5%'";
        QTest::newRow("one-character wildcard") << "where a like '公司_'" << "where a::text ilike '公司_'";
        // The blanks of "not   like" are kept, and ::text goes right after the qualified column
        // name.
        QTest::newRow("not like, qualified name") << "where c.Company_Name  not   like '%公司%'"
                                                  << "where c.Company_Name::text not   like '%公司%'";
        // Each like is decided on its own fragment: the first has letters and becomes ilike, the
        // second does not. The escape clause is left as written.
        QTest::newRow("quote inside, two conditions")
            << "where x like '%O''B%' and y like '%甲%' escape '!'" << "where x::text ilike '%O''B%' and y::text like '%甲%' escape '!'";
        QTest::newRow("like inside a literal") << "select 'a like ''b''' as t" << "select 'a like ''b''' as t";
        // A bound value is unknown when the text is rewritten, so the statement stays unchanged.
        QTest::newRow("bound value") << "where x like ?" << "where x like ?";
        // Text between $$ markers counts as quoted, so the like inside the function body is not
        // rewritten.
        QTest::newRow("function body") << "create function f() returns int as $$ select 1 where 'a' like 'a' $$ language sql"
                                       << "create function f() returns int as $$ select 1 where 'a' like 'a' $$ language sql";
        QTest::newRow("no like") << "update Customer set RejectData='是' where Company_Name='x'"
                                 << "update Customer set RejectData='是' where Company_Name='x'";
    }
    void serverLike()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QCOMPARE(PostgresqlDialect::caseInsensitiveLike(sql), expected);
    }

    void batchWithOpenEnds_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("statements");
        // The open quote runs to the end, so "; drop table t" stays inside the second statement
        // instead of being split off.
        QTest::newRow("open quote") << "select 1; select 'a; drop table t" << QStringList{"select 1", "select 'a; drop table t"};
        QTest::newRow("open comment") << "select 1; /* a; b" << QStringList{"select 1", "/* a; b"};
        // A $ inside a name does not open a dollar-quoted body, so the semicolon still splits.
        QTest::newRow("dollar sign in a name") << "select 1 as a$b; select 2" << QStringList{"select 1 as a$b", "select 2"};
    }
    void batchWithOpenEnds()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, statements);
        // The expected lists show each statement without its separating semicolon and without the
        // blank that followed it.
        QCOMPARE(StatementScanner::split(script, StatementScanner::Rules{}, true), statements);
    }

    void boolText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");   // 1 true, 0 false, -1 no boolean
        // Accepted words ignore letter case and surrounding blanks, as " TRUE " and "F" show.
        for (const char* t : {"1", "true", " TRUE ", "t", "yes", "是"})
            QTest::addRow("true: %s", t) << QString::fromUtf8(t) << 1;
        for (const char* t : {"0", "false", "F", "no", "否"})
            QTest::addRow("false: %s", t) << QString::fromUtf8(t) << 0;
        // Empty text, "2", "Y" and "真" give no boolean at all.
        for (const char* t : {"", "2", "Y", "真"})
            QTest::addRow("none: '%s'", t) << QString::fromUtf8(t) << -1;
    }
    void boolText()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        // parse gives an empty optional for text that is no boolean, which the comparison maps to
        // -1.
        const std::optional<bool> b = BoolText::parse(text);
        QCOMPARE(b.has_value() ? int(*b) : -1, value);
        // Read from the engine, text that is no boolean is false.
        QCOMPARE(SqlDialect::typedValue(FieldFamily::Boolean, text).toBool(), value == 1);
    }

    void dateText_data()
    {
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QString>("text");
        // Midnight turns into the date alone, the same form the data set shows for a midnight
        // Create_Date.
        QTest::newRow("midnight is a date") << QDateTime(QDate(2026, 1, 5), QTime(0, 0)) << "2026-01-05";
        QTest::newRow("time kept") << QDateTime(QDate(2009, 3, 5), QTime(8, 7, 6)) << "2009-03-05 08:07:06";
        // An invalid QDateTime gives empty text.
        QTest::newRow("invalid is empty") << QDateTime() << "";
    }
    void dateText()
    {
        QFETCH(QDateTime, moment);
        QFETCH(QString, text);
        QCOMPARE(DateText::fromDateTime(moment), text);
    }

    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("moment");
        QTest::newRow("date") << "2026-12-11" << QDateTime(QDate(2026, 12, 11), QTime(0, 0));
        // Slashes and one-digit month and day parts are accepted.
        QTest::newRow("slashes, short parts") << "2026/1/2" << QDateTime(QDate(2026, 1, 2), QTime(0, 0));
        QTest::newRow("with seconds") << "2026-12-11 09:05:03" << QDateTime(QDate(2026, 12, 11), QTime(9, 5, 3));
        // A T separator is accepted and milliseconds are kept: ".045" becomes 45 ms.
        QTest::newRow("with ms and T") << "2026-12-11T09:05:03.045" << QDateTime(QDate(2026, 12, 11), QTime(9, 5, 3, 45));
        // 30 February gives an invalid QDateTime instead of rolling over into March.
        QTest::newRow("no such day") << "2026-02-30" << QDateTime();
        QTest::newRow("not a date") << "明天" << QDateTime();
        QTest::newRow("empty") << "" << QDateTime();
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, moment);
        QCOMPARE(DateText::parse(text), moment);
    }

    void quoting()
    {
        // escape doubles every single quote.
        QCOMPARE(SqlText::escape("O'Brien's"), QString("O''Brien''s"));
        // One quote becomes four. That is the spelling a quote needs inside the condition argument
        // of a paging call, as the doubled-quote row of pagingCallArguments shows.
        QCOMPARE(SqlText::escapeTwice("O'B"), QString("O''''B"));
        // unescape undoes escape exactly, so quotes that were already doubled in "a''b'" survive
        // the round trip.
        QCOMPARE(SqlText::unescape(SqlText::escape("a''b'")), QString("a''b'"));
    }

    void ini_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        // The Other section comes first and has the same key with another value. The target
        // section spells its key in lower case, with blanks around = and around the value, and has
        // a key with an empty value.
        const QByteArray base = "[Other]\nServerName=wrong\n[pellacor]\nservername = srv1 \nDataBase=orvane\nEmpty=\n";
        // Section and key names match regardless of letter case, and the value is trimmed of
        // blanks.
        QTest::newRow("other letter case") << base << "Pellacor" << "SERVERNAME" << "srv1";
        QTest::newRow("first section ignored") << base << "Other" << "ServerName" << "wrong";
        // A missing key or section gives an empty string, not an error.
        QTest::newRow("missing key") << base << "Pellacor" << "LogonPass" << "";
        QTest::newRow("empty value") << base << "Pellacor" << "Empty" << "";
        QTest::newRow("missing section") << base << "Nothing" << "ServerName" << "";
        // The value is written as GBK bytes and must be decoded back to the same Chinese text.
        QTest::newRow("GBK value") << QByteArray("[Pellacor]\nDataBase=") + TextCodec::toGbk("客户库") + "\n" << "Pellacor"
                                   << "DataBase" << "客户库";
        // A UTF-8 byte-order mark at the start is skipped, and CRLF line ends are read like LF.
        QTest::newRow("UTF-8 with BOM, CRLF") << QByteArray("\xEF\xBB\xBF[Pellacor]\r\nDataBase=客户库\r\n") << "Pellacor"
                                              << "DataBase" << "客户库";
    }
    void ini()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QTemporaryDir dir;
        QFile f(dir.filePath("Account.Ini"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        QCOMPARE(IniFile(f.fileName()).value(section, key), value);
    }

    void iniIsReadAnew()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Account.Ini");
        // The IniFile is built before any file exists. Each value() call reads the file again, so
        // later writes show up without a new IniFile.
        IniFile ini(path);
        QCOMPARE(ini.value("Pellacor", "DataBase"), QString());   // no file at all
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Pellacor]\nDataBase=one\n");
        f.close();
        QCOMPARE(ini.value("Pellacor", "DataBase"), QString("one"));
        // Truncate empties the file first, so only the second content remains to be read.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[Pellacor]\nDataBase=two\n");
        f.close();
        QCOMPARE(ini.value("Pellacor", "DataBase"), QString("two"));
    }
};

QTEST_GUILESS_MAIN(TstTexts)
#include "tst_texts.moc"
