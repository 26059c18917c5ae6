// orvane-bench-errordata: the error-data import and the returned-mail list on SQLite, as the window
// and orvane-cli run them. Prints medians of several runs; asserts nothing.
//
//   import  rows 2..N of an error-data sheet appended one insert per row (no transaction, as the
//           window posts each row), into a fresh database file each run; the clock runs from opening
//           the workbook to the last row stored. The file's creation is outside it.
//   list    one update per list row against the demo customers (half the names exist, half do not),
//           on a copy of the cached database each run; from opening the workbook to the last update.
#include "bench/bench_support.h"
#include "db/schema.h"
#include "errordata/adjust_log_exchange.h"
#include "errordata/adjust_log_rules.h"
#include "errordata/returned_mail.h"
#include "office/workbook_reader.h"
#include "office/workbook_writer.h"
#include "platform/connection.h"
#include "platform/cursor.h"
#include "platform/data_set.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

using namespace Bench;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Error-data import and returned-mail list figures on SQLite."));
    parser.addHelpOption();
    const QCommandLineOption rowsOption(QStringLiteral("rows"), QStringLiteral("Sheet rows per run (default 1000)."), QStringLiteral("N"), QStringLiteral("1000"));
    const QCommandLineOption repeatOption(QStringLiteral("repeat"), QStringLiteral("Runs per figure (default 3)."), QStringLiteral("R"), QStringLiteral("3"));
    const QCommandLineOption customersOption(QStringLiteral("customers"), QStringLiteral("Demo customers in the cached database (default 100000)."),
                                             QStringLiteral("N"), QStringLiteral("100000"));
    parser.addOptions({rowsOption, repeatOption, customersOption});
    parser.process(app);
    const int rows = qMax(1, parser.value(rowsOption).toInt());
    const int repeat = qMax(1, parser.value(repeatOption).toInt());
    const qint64 customers = qMax<qint64>(1, parser.value(customersOption).toLongLong());

    QTemporaryDir dir;
    const ConnectionSettings cached = sqliteDatabase(QStringLiteral(ORVANE_BENCH_CACHE), customers, false);

    // The workbooks: an error-data sheet, and a list whose names alternate between stored and unknown.
    const QString sheet = dir.filePath(QStringLiteral("errors.xlsx"));
    {
        WorkbookWriter w(sheet);
        for (int c = 0; c < AdjustLogExchange::ColumnCount; ++c)
            w.setCellText(1, c + 1, AdjustLogExchange::captions()[c]);
        for (int r = 2; r <= rows + 1; ++r) {
            w.setCellText(r, 1, QStringLiteral("企业数据"));
            w.setCellText(r, 2, QStringLiteral("I26%1").arg(r));
            w.setCellText(r, 3, QStringLiteral("测试公司%1").arg(r));
            w.setCellText(r, 4, QStringLiteral("电话号码错误，第 %1 行").arg(r));
        }
        w.close();
    }
    const QString list = dir.filePath(QStringLiteral("list.xlsx"));
    {
        QStringList names;
        Connection c(cached);
        c.open();
        Cursor found = c.query(QStringLiteral("select distinct Company_Name from Customer where Company_Name <> '' limit %1").arg((rows + 1) / 2));
        while (found.next())
            names << found.value(0).toString();
        WorkbookWriter w(list);
        w.setCellText(1, 2, QStringLiteral("公司名称"));
        for (int i = 0; i < rows; ++i)
            w.setCellText(i + 2, 2, i % 2 == 0 ? names.value(i / 2) : QStringLiteral("无此公司%1").arg(i));
        w.close();
    }

    const QString target = dir.filePath(QStringLiteral("run.db"));
    qint64 imported = 0;
    const Stats import = measure(
        repeat,
        [&] {
            QFile::remove(target);
            Schema::createSqliteFile(target);
            ConnectionSettings s;
            s.engine = Engine::SQLite;
            s.database = target;
            Connection c(s);
            c.open();
            Schema::create(c);
        },
        [&] {
            ConnectionSettings s;
            s.engine = Engine::SQLite;
            s.database = target;
            Connection c(s);
            c.open();
            auto reader = WorkbookReader::open(sheet);
            DataSet rowsOnShow(c);
            rowsOnShow.setSql(AdjustLogRules::initialSql());
            rowsOnShow.open();
            imported = 0;
            AdjustLogExchange::read(*reader, rowsOnShow, imported);
        });
    say(QStringLiteral("error-data import, %1 sheet rows, one insert each: median %2 ms (best %3 ms), %4 ms per row; %5 rows stored")
            .arg(rows)
            .arg(import.median, 0, 'f', 1)
            .arg(import.min, 0, 'f', 1)
            .arg(import.median / rows, 0, 'f', 2)
            .arg(imported));

    ReturnedMail::ListCounts counts;
    const QString copy = dir.filePath(QStringLiteral("customers.db"));
    const Stats marking = measure(
        repeat,
        [&] {
            QFile::remove(copy);
            QFile::copy(cached.sqliteFilePath(), copy);
        },
        [&] {
            ConnectionSettings s;
            s.engine = Engine::SQLite;
            s.database = copy;
            Connection c(s);
            c.open();
            auto reader = WorkbookReader::open(list);
            counts = {};
            ReturnedMail(c).markFromList(*reader, counts);
        });
    say(QStringLiteral("returned-mail list, %1 rows against %2 customers: median %3 ms (best %4 ms), %5 ms per row; %6 customers marked")
            .arg(rows)
            .arg(customers)
            .arg(marking.median, 0, 'f', 1)
            .arg(marking.min, 0, 'f', 1)
            .arg(marking.median / rows, 0, 'f', 2)
            .arg(counts.customers));
    return 0;
}
