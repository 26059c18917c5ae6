/*
 * Checks that WorkbookReader gives back the same four-row table from several producers:
 * xlsxwriter, openpyxl, a handmade package, LibreOffice conversions and csv files in two
 * encodings. It also checks the reader's messages for broken or missing files and its reads in any
 * row and column order. WorkbookWriter is checked too, both for its output as openpyxl reads it
 * and for the calls it refuses. initTestCase builds the fixtures in one temporary directory, first
 * with make_workbooks.py and then with LibreOffice, so each slot only opens files from there. The
 * helper run starts an outside program and reports success only on a normal exit with code 0.
 */
#include "office/workbook_reader.h"
#include "office/workbook_writer.h"
#include "platform/db_error.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A fixed path makes the tests use the system Python, whose openpyxl and xlsxwriter the failure
// messages ask for.
const QString Python = QStringLiteral("/usr/bin/python3");

QString sourceFile(const QString& name)
{
    // The script is found under the source tree named by ORVANE_SOURCE_DIR; when the variable is
    // unset, the path starts at /tests/office/.
    return qEnvironmentVariable("ORVANE_SOURCE_DIR") + QStringLiteral("/tests/office/") + name;
}

bool run(const QString& program, const QStringList& args, QString* output = nullptr)
{
    QProcess p;
    // Standard error is merged into the output, so a failure's warning shows everything the
    // program printed.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    // A program still running after 120000 ms counts as failed, and its output is not read.
    if (!p.waitForFinished(120000)) {
        qWarning() << program << "did not finish:" << p.errorString();
        return false;
    }
    const QString out = QString::fromUtf8(p.readAll());
    // Output is handed back before the exit is judged, so a caller also gets the text of a failed
    // run.
    if (output)
        *output = out;
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning().noquote() << program << args.join(u' ') << "failed:\n" << out;
        return false;
    }
    return true;
}

// The table that make_workbooks.py writes with each library, as every reader must give it back.
const QList<QStringList> Expected = {
    {"公司名称", "电话", "注册资金", "成立日期", "更新时间", "备注"},
    {"北京某某科技有限公司", "13800138000", "1234.5", "2020-05-01", "2020-05-01 08:30:00", "含,逗号与\"引号\""},
    {"上海公司", "", "100", "2019-12-31", "2019-12-31", "010-1234"},
    {"广州", "020-88886666", "0", "", "", "末行"},
};

// Rows and columns count from 1, as cellText takes them; readAll(reader, 5, 7) gives five lists of
// seven texts each.
QList<QStringList> readAll(WorkbookReader& reader, int rows, int columns)
{
    QList<QStringList> table;
    for (int r = 1; r <= rows; ++r) {
        QStringList row;
        for (int c = 1; c <= columns; ++c)
            row << reader.cellText(r, c);
        table << row;
    }
    return table;
}

} // namespace

class TestWorkbook : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString file(const QString& name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(run(Python, {sourceFile(QStringLiteral("make_workbooks.py")), m_dir.path()}),
                 "the fixtures need Debian's python3 with python3-openpyxl and python3-xlsxwriter");
        // LibreOffice: the csv read as a sheet and saved as xlsx, and a legacy xls.
        const QString profile = QStringLiteral("-env:UserInstallation=file://") + m_dir.filePath(QStringLiteral("lo-profile"));
        // The profile option points LibreOffice at a directory inside m_dir rather than the user's
        // own settings. The xls conversion that follows reads xlsxwriter.xlsx, which the Python
        // script must already have written.
        QVERIFY2(run(QStringLiteral("soffice"), {profile, QStringLiteral("--headless"), QStringLiteral("--infilter=CSV:44,34,76"),
                                                 QStringLiteral("--convert-to"), QStringLiteral("xlsx:Calc MS Excel 2007 XML"),
                                                 QStringLiteral("--outdir"), file(QStringLiteral("lo")), file(QStringLiteral("table_utf8.csv"))}),
                 "LibreOffice (libreoffice-calc-nogui) converts the fixtures");
        QVERIFY(run(QStringLiteral("soffice"), {profile, QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("xls:MS Excel 97"),
                                                QStringLiteral("--outdir"), file(QStringLiteral("lo")), file(QStringLiteral("xlsxwriter.xlsx"))}));
    }

    void sameTableFromEveryWriter_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("xlsxwriter, shared strings") << "xlsxwriter.xlsx";
        QTest::newRow("xlsxwriter, inline strings") << "xlsxwriter_streaming.xlsx";
        QTest::newRow("openpyxl") << "openpyxl.xlsx";
        QTest::newRow("Excel's parts: rich text, phonetic hints, prefixes, no dimension") << "handmade.xlsx";
        QTest::newRow("LibreOffice xlsx from csv") << "lo/table_utf8.xlsx";
        QTest::newRow("LibreOffice xls") << "lo/xlsxwriter.xls";
        QTest::newRow("csv UTF-8 with BOM") << "table_utf8.csv";
        QTest::newRow("csv GBK") << "table_gbk.csv";
    }
    void sameTableFromEveryWriter()
    {
        QFETCH(QString, name);
        std::unique_ptr<WorkbookReader> reader;
        try {
            // An open failure becomes a test failure that carries the reader's own message,
            // instead of an uncaught exception.
            reader = WorkbookReader::open(file(name));
        } catch (const DbError& e) {
            QFAIL(qPrintable(e.message()));
        }
        QCOMPARE(reader->rowsInUse(), 4);
        // One column and one row beyond the data read empty.
        QList<QStringList> expected = Expected;
        // Each expected row grows to 7 cells and an all-empty row 5 is appended, to match
        // readAll(*reader, 5, 7).
        for (QStringList& row : expected)
            row << QString();
        expected << QStringList(7, QString());
        QCOMPARE(readAll(*reader, 5, 7), expected);
        // Going back reads the same again.
        QCOMPARE(reader->cellText(2, 1), Expected[1][0]);
        QCOMPARE(reader->cellText(1, 6), Expected[0][5]);
    }

    void brokenFilesGiveClearErrors_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("says");
        QTest::newRow("half a workbook") << "truncated.xlsx" << "已损坏";
        QTest::newRow("text named .xlsx") << "notes.xlsx" << "不是";
        QTest::newRow("zip without a workbook") << "other.xlsx" << "不是";
        QTest::newRow("empty file named .xls") << "empty.xls" << "不是";
        QTest::newRow("no such file") << "missing.xlsx" << "不存在";
    }
    void brokenFilesGiveClearErrors()
    {
        QFETCH(QString, name);
        QFETCH(QString, says);
        const QString path = file(name);
        // The file's bytes are taken before opening, to show afterwards that the failed open
        // changed nothing; a missing file gives empty bytes and is not checked again.
        const QByteArray before = QFile::exists(path) ? [&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }() : QByteArray();
        try {
            auto reader = WorkbookReader::open(path);
            // Both reads are made because a broken part may only show up when cells are asked for.
            // Whichever step throws, the message must hold the expected word and the native path.
            reader->rowsInUse();
            reader->cellText(2, 1);
            QFAIL("no error");
        } catch (const DbError& e) {
            QVERIFY2(e.message().contains(says), qPrintable(e.message()));
            QVERIFY2(e.message().contains(QDir::toNativeSeparators(path)), qPrintable(e.message()));
        }
        if (QFile::exists(path)) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), before);
        }
    }

    // Rows far apart, a sheet read backwards and cells asked for again, as an import's checks do.
    void readsInAnyOrder()
    {
        const QString path = file(QStringLiteral("order.xlsx"));
        {
            WorkbookWriter w(path);
            // Rows 1, 8, …, 2997 are written, each with columns 26, 1 and 13 in that order, so
            // columns within a row may come unordered as long as rows ascend.
            for (int r = 1; r <= 3000; r += 7)
                for (int c : {26, 1, 13})
                    w.setCellText(r, c, QStringLiteral("%1/%2").arg(r).arg(c));
            w.close();
        }
        auto reader = WorkbookReader::open(path);
        // The last row written is 1 + 7 × 428 = 2997, and that is the count reported.
        QCOMPARE(reader->rowsInUse(), 2997);
        QCOMPARE(reader->cellText(2997, 26), QStringLiteral("2997/26"));
        QCOMPARE(reader->cellText(8, 13), QStringLiteral("8/13"));
        QCOMPARE(reader->cellText(9, 13), QString());
        QCOMPARE(reader->cellText(8, 1), QStringLiteral("8/1"));
        for (int r = 3000; r >= 1; r -= 500) {
            // For example, r = 2500 gives 2499 % 7 = 0, a written row that reads 2500/1, while r =
            // 3000 gives 3 and reads empty.
            const bool written = (r - 1) % 7 == 0;
            QCOMPARE(reader->cellText(r, 1), written ? QStringLiteral("%1/1").arg(r) : QString());
        }
    }

    // What the export writes, read by openpyxl: text cells in place, the look of every cell.
    void writerOutputAsOthersReadIt()
    {
        const QString path = file(QStringLiteral("written.xlsx"));
        {
            WorkbookWriter w(path);
            // The format is applied before any cell, since the writer refuses it once cells exist.
            w.applyExportFormat();
            w.setCellText(1, 1, QStringLiteral("客户编号"));
            w.setCellText(1, 26, QStringLiteral("制造商名"));
            w.setCellText(2, 1, QStringLiteral("I2612121"));
            // Empty text leaves G2 without a value, which is why openpyxl reports NoneType.
            w.setCellText(2, 7, QString());
            w.setCellText(2, 8, QStringLiteral("100000"));
            w.setCellText(2, 12, QStringLiteral("2020-05-01 08:30:00"));
            w.setCellText(2, 13, QStringLiteral("A&B <c> \"d\" 'e'\n第二行"));
            w.setCellText(2, 14, QStringLiteral("回车\r\n换行"));   // the carriage return travels as _x000D_
            w.close();
        }
        const QString script = QStringLiteral(R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
for ref in ("A1", "Z1", "A2", "G2", "H2", "L2", "M2"):
    c = ws[ref]
    print(ref, type(c.value).__name__, repr(c.value))
f = ws["H2"]
print(f.font.name, f.font.sz, f.alignment.horizontal, f.alignment.vertical, ws.sheet_format.defaultRowHeight)
print(ws.column_dimensions["AA"].width is not None)
)");
        QString out;
        QVERIFY(run(Python, {QStringLiteral("-c"), script, path}, &out));
        // The script prints one line per checked cell and then the style line. lines.value returns
        // empty text for a missing line, so short output fails the comparison instead of crashing.
        const QStringList lines = out.trimmed().split(u'\n');
        QCOMPARE(lines.value(0), QStringLiteral("A1 str '客户编号'"));
        QCOMPARE(lines.value(1), QStringLiteral("Z1 str '制造商名'"));
        QCOMPARE(lines.value(2), QStringLiteral("A2 str 'I2612121'"));
        QCOMPARE(lines.value(3), QStringLiteral("G2 NoneType None"));
        QCOMPARE(lines.value(4), QStringLiteral("H2 str '100000'"));   // numbers stay text
        QCOMPARE(lines.value(5), QStringLiteral("L2 str '2020-05-01 08:30:00'"));
        QCOMPARE(lines.value(6), QStringLiteral("M2 str 'A&B <c> \"d\" \\'e\\'\\n第二行'"));
        // The font, size and alignment read from H2, together with the sheet's default row height,
        // show what applyExportFormat set.
        QCOMPARE(lines.value(7), QStringLiteral("Courier New 9.0 center center 15.0"));

        auto reader = WorkbookReader::open(path);
        // openpyxl was not asked about N2, so only the reader checks that the carriage return
        // comes back as written.
        QCOMPARE(reader->cellText(2, 13), QStringLiteral("A&B <c> \"d\" 'e'\n第二行"));
        QCOMPARE(reader->cellText(2, 14), QStringLiteral("回车\r\n换行"));
    }

    void writerRefusesAndLeavesNoHalfFile()
    {
        const QString path = file(QStringLiteral("refused.xlsx"));
        {
            WorkbookWriter w(path);
            w.setCellText(5, 1, QStringLiteral("x"));
            // Once row 5 is written, an earlier row is refused, as are a row past MaxRows and a
            // format call after cells.
            QVERIFY_THROWS_EXCEPTION(DbError, w.setCellText(4, 1, QStringLiteral("back")));
            QVERIFY_THROWS_EXCEPTION(DbError, w.setCellText(WorkbookWriter::MaxRows + 1, 1, QStringLiteral("beyond")));
            QVERIFY_THROWS_EXCEPTION(DbError, w.applyExportFormat());
        }
        // The writer leaves its scope without close, so nothing reaches the path.
        QVERIFY(!QFile::exists(path));
        // The throw may come from the constructor or from close, since both are inside the checked
        // expression; either way, a missing folder is refused.
        QVERIFY_THROWS_EXCEPTION(DbError, WorkbookWriter(file(QStringLiteral("no/such/folder/x.xlsx"))).close());
    }
};

QTEST_GUILESS_MAIN(TestWorkbook)
#include "tst_workbook.moc"
