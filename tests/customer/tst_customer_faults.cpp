// Customer rules under hostile input and under a second workstation: typed text reaches SQL only as
// the literal it is, whatever the server's settings, and two workstations adding the same customer at
// once store it once.
#include "core/data_module.h"
#include "customer/advanced_query.h"
#include "customer/customer_query.h"
#include "customer/customer_import.h"
#include "customer/customer_rules.h"
#include "office/workbook_reader.h"
#include "platform/data_set.h"
#include "platform/db_error.h"
#include "platform/transaction.h"
#include "tests/customer/customer_fixture.h"
#include "tests/support/hostile_text.h"
#include "tests/support/test_database.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <functional>
#include <thread>

namespace {

// Data type passed to the duplicate tests and used for every save here.
const QString kFirm = QStringLiteral("企业数据");

// The companies stored, each a trap for one way of splicing text.
const QStringList kCompanies = HostileText::storedNames();
using HostileText::countMatching;

// Counts the stored names that contain typed, using a pattern with % on both sides: typed "ab"
// becomes "%ab%".
qint64 expectedCount(const QString& typed) { return countMatching(QStringLiteral("%") + typed + QStringLiteral("%")); }

// Walks the paging procedure 100 rows at a time from page 1 until a page comes back short, and
// sums the rows. 250 matches gives 100, 100, 50 = 250; exactly 200 gives 100, 100, 0 = 200. The
// filter is spliced inside quotes, so it must arrive already fit for that literal.
qint64 rowsOfPages(Connection& c, const QString& pagingFilter)
{
    qint64 n = 0;
    for (int page = 1;; ++page) {
        Cursor q = c.query(QStringLiteral("exec GetPagingData 'Customer','ID',100,%1,'ASC','*','%2','' ").arg(page).arg(pagingFilter));
        qint64 onPage = 0;
        while (q.next())
            ++onPage;
        n += onPage;
        if (onPage < 100)
            return n;
    }
}

using HostileText::Server;

} // namespace

// Lets Server be used as a QFETCH data column.
Q_DECLARE_METATYPE(Server)

class TstCustomerFaults : public QObject {
    Q_OBJECT
private slots:
    // One row for each pair of server setting and hostile input, named "server: input".
    void hostileText_data()
    {
        QTest::addColumn<Server>("server");
        QTest::addColumn<QString>("typed");
        for (const auto& [serverName, server] : HostileText::servers())
            for (const auto& [inputName, typed] : HostileText::inputs())
                QTest::addRow("%s: %s", serverName, inputName) << server << typed;
    }
    void hostileText()
    {
        QFETCH(Server, server);
        QFETCH(QString, typed);
        SKIP_WITHOUT_ENGINE(server.engine);
        TestDatabase db(server.engine);
        QList<CustomerRow> rows;
        // Each stored row fills only the company name, so the hostile names make up the whole
        // table.
        for (const QString& name : kCompanies) {
            CustomerRow r;
            r.company = name;
            rows << r;
        }
        insertCustomers(db.connection(), rows);
        // Gives Admin a real password for the login checks below to miss.
        db.connection().execute(QStringLiteral("update Pub_User set UserPassWord = 'secret' where UserCode = 'Admin'"));
        std::unique_ptr<Connection> conn = HostileText::connect(db, server);
        // A failed connect is reported as a test failure rather than thrown, so the test returns
        // before using conn.
        if (QTest::currentTestFailed())
            return;
        Connection& c = *conn;

        // Quick query: the counting statement and the paging procedure find what the text names.
        QuickQueryInput input;
        input.companyName = typed;
        // build returns both the counting SQL and the paging filter; each must find the number
        // that countMatching computes in C++.
        const FilterTriple f = CustomerQuery::build(QStringLiteral("Y"), input);
        const qint64 expected = expectedCount(typed);
        QCOMPARE(c.countRows(f.querySql), expected);
        QCOMPARE(rowsOfPages(c, f.pagingFilter), expected);

        // Advanced query: every box of text, on rows that hold the names in every column a box searches.
        // A "like" box finds what its pattern names, an "=" box only the stored text itself.
        db.connection().execute(QStringLiteral(
            "update Customer set Main_LinkMan = Company_Name, Area = Company_Name, Customer_Level = Company_Name, "
            "Data_Source = Company_Name, Tel_Area_Code = Company_Name, Post_Code = Company_Name, Tel = Company_Name, "
            "Fax = Company_Name, Http = Company_Name, Email = Company_Name, Address = Company_Name, Trade = Company_Name, "
            "Position_Name = Company_Name, Trustee = Company_Name, Other_LinkMans = Company_Name, Car_Name = Company_Name"));
        // After the update every column a box searches holds the company name. contained counts
        // names matching %typed%, and stored is 1 only when typed is itself a stored name.
        const qint64 contained = expectedCount(typed);
        const qint64 stored = kCompanies.contains(typed) ? 1 : 0;
        // Each box has a label for failure output, a setter for one input field, and the expected
        // count. Data type and reject expect 0, while area, level and source only match the exact
        // stored text.
        const struct {
            const char* box;
            std::function<void(AdvancedQueryInput&)> type;
            qint64 expected;
        } boxes[] = {
            {"company contains", [&](AdvancedQueryInput& in) { in.companyName = typed; }, contained},
            {"company begins with",
             [&](AdvancedQueryInput& in) {
                 in.companyName = typed;
                 in.match = CompanyMatch::Left;
             },
             countMatching(typed + QStringLiteral("%"))},
            {"company ends with",
             [&](AdvancedQueryInput& in) {
                 in.companyName = typed;
                 in.match = CompanyMatch::Right;
             },
             countMatching(QStringLiteral("%") + typed)},
            {"company excludes",
             [&](AdvancedQueryInput& in) {
                 // The company box holds a fixed x and typed goes in the exclude list, so the
                 // expected count is every stored name minus those containing typed.
                 in.companyName = QStringLiteral("x");
                 in.match = CompanyMatch::Exclude;
                 in.excludeWords = {typed};
             },
             kCompanies.size() - contained},
            {"link man", [&](AdvancedQueryInput& in) { in.linkMan = typed; }, contained},
            {"data type", [&](AdvancedQueryInput& in) { in.dataType = typed; }, 0},
            {"area", [&](AdvancedQueryInput& in) { in.area = typed; }, stored},
            {"level", [&](AdvancedQueryInput& in) { in.level = typed; }, stored},
            {"source", [&](AdvancedQueryInput& in) { in.source = typed; }, stored},
            {"area code", [&](AdvancedQueryInput& in) { in.telAreaCode = typed; }, contained},
            {"post code", [&](AdvancedQueryInput& in) { in.postCode = typed; }, contained},
            {"tel", [&](AdvancedQueryInput& in) { in.tel = typed; }, contained},
            {"fax", [&](AdvancedQueryInput& in) { in.fax = typed; }, contained},
            {"http", [&](AdvancedQueryInput& in) { in.http = typed; }, contained},
            {"email", [&](AdvancedQueryInput& in) { in.email = typed; }, contained},
            {"address", [&](AdvancedQueryInput& in) { in.address = typed; }, contained},
            {"trade", [&](AdvancedQueryInput& in) { in.trade = typed; }, contained},
            {"position", [&](AdvancedQueryInput& in) { in.position = typed; }, contained},
            {"trustee", [&](AdvancedQueryInput& in) { in.trustee = typed; }, contained},
            {"other link men", [&](AdvancedQueryInput& in) { in.otherLinkMans = typed; }, contained},
            {"reject", [&](AdvancedQueryInput& in) { in.reject = typed; }, 0},
            {"car", [&](AdvancedQueryInput& in) { in.carName = typed; }, contained},
        };
        for (const auto& box : boxes) {
            AdvancedQueryInput in;
            box.type(in);
            // The engine is passed in, so the built SQL may differ from one engine to another.
            const FilterTriple t = AdvancedQuery::build(QStringLiteral("Y"), in, server.engine);
            // QVERIFY2 is used so that a failure names the box.
            QVERIFY2(c.countRows(t.querySql) == box.expected, box.box);
            QVERIFY2(rowsOfPages(c, t.pagingFilter) == box.expected, box.box);
        }

        // Duplicate test: only a stored name is a duplicate.
        CustomerRules rules(c);
        // Only an exact stored name is a duplicate, never a pattern match.
        QCOMPARE(rules.CustomerExists(typed, QString(), QStringLiteral("Y"), kFirm, QString()), kCompanies.contains(typed));
        CustomerRules::RepeatTest repeats(c);   // the import's bound form likewise
        QCOMPARE(repeats(typed, QString(), QStringLiteral("Y"), kFirm, QString()), kCompanies.contains(typed));

        // Login: no text gets in without the password.
        DataModule dm(db.folder() + QStringLiteral("/Account.Ini"));
        // The DataModule gets a second connection to the same database.
        dm.adoptConnection(db.openAnother());
        QVERIFY(!dm.CheckLogin(typed, typed));
        QVERIFY(!dm.CheckLogin(QStringLiteral("Admin"), typed));
        // A user name that ends in an always-true clause and a comment marker must still fail.
        QVERIFY(!dm.CheckLogin(QStringLiteral("nosuch") + typed + QStringLiteral(" or 1=1 --"), typed));
        QVERIFY(dm.CheckLogin(QStringLiteral("Admin"), QStringLiteral("secret")));
    }

    // Two workstations import the same customers at the same moment, one sheet in the other's
    // reverse order: neither waits for the other in a circle (no deadlock reported), and every
    // customer is stored once, the other import counting it as a repeat.
    void sameRowsImportedTwice_data() { addEngines(); }
    void sameRowsImportedTwice()
    {
        QFETCH(Engine, engine);
        SKIP_WITHOUT_ENGINE(engine);
        TestDatabase db(engine);
        const ConnectionSettings settings = db.settings();
        const int n = 800;   // one batch each, locked in opposite orders
        QTemporaryDir dir;
        // Writes 26 captioned columns, with the company in column 2 (index 1) and the data type in
        // column 13 (index 12). It returns an empty path if the file cannot be opened.
        auto writeCsv = [&](const QString& name, bool reversed) {
            QFile f(dir.filePath(name));
            if (!f.open(QIODevice::WriteOnly))
                return QString();
            QStringList caption;
            for (int c = 1; c <= 26; ++c)
                caption << QStringLiteral("列%1").arg(c);
            f.write(caption.join(QLatin1Char(',')).toUtf8() + "\n");
            for (int k = 1; k <= n; ++k) {
                // When reversed, k=1 writes company 800 and k=800 writes company 1.
                const int i = reversed ? n + 1 - k : k;
                QStringList cells(26);
                cells[1] = QStringLiteral("同批公司%1").arg(i);
                cells[12] = QStringLiteral("企业数据");
                f.write(cells.join(QLatin1Char(',')).toUtf8() + "\n");
            }
            return f.fileName();
        };
        const QString paths[2] = {writeCsv(QStringLiteral("a.csv"), false), writeCsv(QStringLiteral("b.csv"), true)};
        CustomerImport::Counts counts[2];
        QString errors[2];
        // Each thread opens its own connection and reader before counting itself ready; both then
        // spin until both are ready, so the two imports start as close together as possible.
        std::atomic<int> ready{0};
        auto work = [&](int k) {
            try {
                DataModule dm(db.folder() + QStringLiteral("/Account.Ini"));
                auto c = std::make_unique<Connection>(settings);
                c->open();
                dm.adoptConnection(std::move(c));
                auto reader = WorkbookReader::open(paths[k]);
                ++ready;
                while (ready < 2)
                    std::this_thread::yield();
                // Each import writes its counts into its own slot, so the threads share no result.
                CustomerImport(dm).run(*reader, QStringLiteral("Y"), counts[k]);
            } catch (const DbError& e) {
                errors[k] = e.message();
            }
        };
        std::thread first(work, 0), second(work, 1);
        first.join();
        second.join();
        QVERIFY2(errors[0].isEmpty(), qPrintable(errors[0]));
        QVERIFY2(errors[1].isEmpty(), qPrintable(errors[1]));
        // Each of the 800 names is stored by exactly one import and skipped by the other, so
        // imported and skipped each sum to 800.
        QCOMPARE(counts[0].imported + counts[1].imported, qint64(n));
        QCOMPARE(counts[0].skipped + counts[1].skipped, qint64(n));
        Connection& c = db.connection();
        QCOMPARE(c.countRows(QStringLiteral("select * from Customer where Company_Name like '同批公司%'")), qint64(n));
        // The distinct count shows that no name is stored twice.
        QCOMPARE(c.countRows(QStringLiteral("select distinct Company_Name from Customer where Company_Name like '同批公司%'")), qint64(n));
    }

    // Two workstations save the same new customer at the same moment: the second waits for the
    // first, then finds its row.
    void sameCustomerAddedTwice_data() { addEngines(); }
    void sameCustomerAddedTwice()
    {
        QFETCH(Engine, engine);
        SKIP_WITHOUT_ENGINE(engine);
        TestDatabase db(engine);
        const ConnectionSettings settings = db.settings();
        CustomerRules::SaveInput in;
        in.editMode = 1;
        in.pending = true;
        in.dataType = kFirm;
        in.companyName = QStringLiteral("同时公司");
        in.selfDataFlag = QStringLiteral("Y");

        // Opens an empty page from a query that returns no rows, appends one row with the
        // customer's fields, and returns save's verdict.
        auto add = [&](Connection& c, const QString& code) {
            DataSet page(c);
            page.setSql(QStringLiteral("select * from Customer where 1>1"));
            page.open();
            page.append();
            page.setValue(QStringLiteral("Code"), code);
            page.setValue(QStringLiteral("Self_Data"), in.selfDataFlag);
            page.setValue(QStringLiteral("Data_Type"), in.dataType);
            page.setValue(QStringLiteral("Company_Name"), in.companyName);
            page.setValue(QStringLiteral("RejectData"), QStringLiteral("否"));
            return CustomerRules(c).save(in, page);
        };

        // The first workstation is inside its step, between the duplicate test and the insert,
        // when the second one saves.
        Connection& first = db.connection();
        // The first workstation holds a writing transaction and the insert lock for this
        // customer's key, then passes checkSave, so it sits between the duplicate test and the
        // insert.
        auto tx = std::make_unique<Transaction>(first, Transaction::Mode::Writing);
        tx->lock(CustomerRules::insertLockKey(in.companyName, in.mainLinkMan, in.selfDataFlag, in.dataType));
        QCOMPARE(CustomerRules(first).checkSave(in), CustomerRules::SaveVerdict::Save);

        std::atomic<int> secondVerdict{-1};
        QString secondError;
        std::thread second([&] {
            try {
                Connection c(settings);
                c.open();
                // The verdict is stored as an int; -1 means save never returned.
                secondVerdict = int(add(c, QStringLiteral("T2")));
            } catch (const DbError& e) {
                secondError = e.message();
            }
        });
        // Give the second workstation time to reach the duplicate test; it must not get past it.
        QTest::qWait(500);
        DataSet page(first);
        page.setSql(QStringLiteral("select * from Customer where 1>1"));
        page.open();
        page.append();
        page.setValue(QStringLiteral("Code"), QStringLiteral("T1"));
        page.setValue(QStringLiteral("Self_Data"), in.selfDataFlag);
        page.setValue(QStringLiteral("Data_Type"), in.dataType);
        page.setValue(QStringLiteral("Company_Name"), in.companyName);
        page.setValue(QStringLiteral("RejectData"), QStringLiteral("否"));
        // post inserts T1 inside the held transaction; after commit the second save's duplicate
        // test finds that row.
        page.post();
        tx->commit();
        second.join();
        QVERIFY2(secondError.isEmpty(), qPrintable(secondError));
        QCOMPARE(secondVerdict.load(), int(CustomerRules::SaveVerdict::Duplicate));
        QCOMPARE(first.countRows(QStringLiteral("select * from Customer where Company_Name = '同时公司'")), 1);

        // Afterwards a different customer is saved at once, in one step of its own.
        in.companyName = QStringLiteral("另一公司");
        // With no transaction held, T3 saves at once; T4, with the same name, is then a duplicate,
        // which leaves one row.
        QCOMPARE(add(first, QStringLiteral("T3")), CustomerRules::SaveVerdict::Save);
        in.companyName = QStringLiteral("另一公司");
        QCOMPARE(add(first, QStringLiteral("T4")), CustomerRules::SaveVerdict::Duplicate);
        QCOMPARE(first.countRows(QStringLiteral("select * from Customer where Company_Name = '另一公司'")), 1);
    }
};

QTEST_GUILESS_MAIN(TstCustomerFaults)
#include "tst_customer_faults.moc"
