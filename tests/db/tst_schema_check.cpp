// The schema check on both engines: what it finds in a database that is prepared, older, newer,
// damaged or not prepared at all, what it tells the user to do, and the upgrade it points to.
#include "core/data_module.h"
#include "db/schema.h"
#include "db/schema_check.h"
#include "platform/connection.h"
#include "platform/db_error.h"
#include "platform/transaction.h"
#include "tests/support/test_database.h"

#include <QTest>

// Checks the schema check on SQLite and PostgreSQL by building a test database, changing it, and
// comparing what SchemaCheck reports. The inspect rows each describe a database state with the
// expected usability, version and explanation fragment. Each row's database is inspected directly
// and also opened through a DataModule built from its written ini, and the two answers must agree.
// Other tests cover a read-only PostgreSQL server, stepwise upgrades with the PostgreSQL change
// counter they add, and the integrity scan over demo customers.
class TstSchemaCheck : public QObject {
    Q_OBJECT
private slots:
    void inspect_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<bool>("prepared");
        QTest::addColumn<QString>("change");    // statements run on the prepared database
        QTest::addColumn<bool>("usable");
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("problem");   // part of the explanation; empty when none is expected
        // Rows that expect an intact structure compare against this value, so they follow the
        // program's version without edits.
        const int current = SchemaCheck::currentVersion();
        for (const Engine engine : {Engine::SQLite, Engine::PostgreSQL}) {
            const char* e = engine == Engine::SQLite ? "sqlite" : "postgresql";
            QTest::addRow("%s: as orvane-db init made it", e) << engine << true << "" << true << current << "";
            // With the marker table gone the database reads as version 1, yet it stays usable
            // because its structure is still complete.
            QTest::addRow("%s: prepared before the version marker", e)
                << engine << true << "drop table Orvane_Schema" << true << 1 << "";
            // An unprepared database also reports version 1, but it is not usable.
            QTest::addRow("%s: not prepared", e) << engine << false << "" << false << 1 << "数据库尚未初始化，请先运行 orvane-db init";
            QTest::addRow("%s: a newer version", e)
                << engine << true << "update Orvane_Schema set Version = 7" << false << 7 << "请先把这台电脑上的 Orvane 更新";
            QTest::addRow("%s: a column dropped", e) << engine << true << "alter table Customer drop column Comsum_Character" << false
                                                     << current << "缺少：Customer.Comsum_Character 列。请从备份恢复";
            QTest::addRow("%s: a dictionary dropped", e) << engine << true << "drop table City" << false << current << "缺少：City 表";
            // Both statements go in one string, so the marker says 1 while a column is also
            // missing; the expected advice is built with arg(current) so the required version in
            // the text tracks the program.
            QTest::addRow("%s: an older marked version lacking a column", e)
                << engine << true << "update Orvane_Schema set Version = 1; alter table Pub_User drop column AuditName" << false << 1
                << QString("数据库结构是旧版本 1，本程序需要版本 %1，缺少：Pub_User.AuditName 列。请先备份数据库（orvane-db backup 文件名），再运行 orvane-db upgrade")
                       .arg(current);
        }
    }
    void inspect()
    {
        QFETCH(Engine, engine);
        QFETCH(bool, prepared);
        QFETCH(QString, change);
        QFETCH(bool, usable);
        QFETCH(int, version);
        QFETCH(QString, problem);
        SKIP_WITHOUT_ENGINE(engine);
        TestDatabase db(engine, prepared);
        if (!change.isEmpty())
            db.connection().execute(change);
        const SchemaCheck::Report r = SchemaCheck::inspect(db.connection());
        QCOMPARE(r.usable(), usable);
        QCOMPARE(r.version, version);
        // No inspect row sets up a read-only server, so readOnly must be empty for all of them.
        QVERIFY2(r.readOnly.isEmpty(), qPrintable(r.readOnly));
        if (problem.isEmpty())
            QVERIFY2(r.problem().isEmpty(), qPrintable(r.problem()));
        else
            QVERIFY2(r.problem().contains(problem), qPrintable(r.problem()));

        // The program and orvane-cli open through the same check.
        DataModule module(db.writeIni());
        const QString shown = SchemaCheck::openFor(module);
        // openFor returns an empty string exactly when the database is usable.
        QCOMPARE(shown.isEmpty(), usable);
        if (!problem.isEmpty())
            QVERIFY2(shown.startsWith(r.problem().section(QLatin1Char('\n'), 0, 0)), qPrintable(shown));
    }

    // A server that only allows reading is named as such.
    void readOnlyServer()
    {
        SKIP_WITHOUT_ENGINE(Engine::PostgreSQL);
        TestDatabase db(Engine::PostgreSQL);
        // This sets a default for the database rather than the session, so a fresh connection is
        // opened below to see it.
        db.connection().execute(QStringLiteral("alter database %1 set default_transaction_read_only = on").arg(db.settings().database));
        auto c = db.openAnother();
        const SchemaCheck::Report r = SchemaCheck::inspect(*c);
        QVERIFY(!r.usable());
        QVERIFY2(r.problem().contains(QStringLiteral("只读")), qPrintable(r.problem()));
        // The default is reset so later tests on this server can write again.
        db.connection().execute(QStringLiteral("alter database %1 reset default_transaction_read_only").arg(db.settings().database));
    }

    void upgrade_data() { addEngines(); }
    void upgrade()
    {
        QFETCH(Engine, engine);
        SKIP_WITHOUT_ENGINE(engine);
        TestDatabase db(engine);
        db.connection().execute(QStringLiteral("drop table Orvane_Schema"));
        // With the marker dropped the database counts as version 1, so every step from 2 to 4 runs
        // and the applied steps come back in order.
        QCOMPARE(SchemaCheck::upgrade(db.connection()), (QList<int>{2, 3, 4}));
        SchemaCheck::Report r = SchemaCheck::inspect(db.connection());
        QVERIFY(r.marked);
        QCOMPARE(r.version, SchemaCheck::currentVersion());
        QVERIFY(r.usable());
        // At the current version there is nothing left to apply, so the list is empty.
        QCOMPARE(SchemaCheck::upgrade(db.connection()), QList<int>{});
        if (engine == Engine::PostgreSQL) {
            // A database of version 2 gains the Customer change counter and the trigram index.
            db.connection().execute(QStringLiteral("drop trigger Customer_Changed on Customer; drop table Orvane_Change; "
                                                   "drop index Customer_Company_Trgm; drop aggregate orvane_keys(integer); "
                                                   "update Orvane_Schema set Version = 2"));
            // Removing the objects that steps 3 and 4 create and marking version 2 makes the
            // upgrade apply exactly those two steps.
            QCOMPARE(SchemaCheck::upgrade(db.connection()), (QList<int>{3, 4}));
            // The counter is read over a second connection, so only committed changes are counted.
            auto other = db.openAnother();
            auto changes = [&] {
                Cursor q = other->query(QStringLiteral("select Customer_Changes from Orvane_Change"));
                return q.next() ? q.value(0).toLongLong() : -1;
            };
            const qint64 before = changes();
            QCOMPARE(before, 0);
            db.connection().execute(QStringLiteral("insert into Customer (Code, Company_Name) values ('I1', '甲公司')"));
            db.connection().execute(QStringLiteral("update Customer set Company_Name = '乙公司' where 1 = 0"));
            // The update matches no rows yet still counts: one insert plus one empty update take
            // the counter from 0 to 2.
            QCOMPARE(changes(), before + 2);
            // Once per transaction: many writing statements in one move it once, the next transaction
            // of the same session again, a transaction given up not at all.
            for (const bool keep : {true, true, false}) {
                Transaction tx(db.connection());
                for (int i = 0; i < 3; ++i)
                    db.connection().execute(QStringLiteral("update Customer set Company_Name = '丙公司' where Code = 'I1'"));
                if (keep)
                    tx.commit();
            }
            QCOMPARE(changes(), before + 4);
            // PostgreSQL folds the unquoted index name to lower case, so it is looked up in that
            // form.
            QVERIFY(db.connection().hasRows(QStringLiteral("select 1 from pg_indexes where indexname = 'customer_company_trgm'")));
            // The aggregate folds Customer IDs into one array, and the test expects it to hold one
            // key.
            Cursor keys = db.connection().query(QStringLiteral("select cardinality(orvane_keys(ID)) from Customer"));
            QVERIFY(keys.next());
            QCOMPARE(keys.value(0).toInt(), 1);
        }

        // Nothing is done to a database of a newer version than the program knows.
        db.connection().execute(QStringLiteral("update Orvane_Schema set Version = 9"));
        // A version above the known one makes upgrade throw DbError, and the marker must still
        // read 9 afterwards.
        QVERIFY_THROWS_EXCEPTION(DbError, SchemaCheck::upgrade(db.connection()));
        Cursor q = db.connection().query(QStringLiteral("select Version from Orvane_Schema"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 9);
    }

    void integrity_data() { addEngines(); }
    void integrity()
    {
        QFETCH(Engine, engine);
        SKIP_WITHOUT_ENGINE(engine);
        TestDatabase db(engine);
        Schema::DemoOptions options;
        // Three hundred demo customers give the integrity scan rows to check.
        options.count = 300;
        Schema::addDemoCustomers(db.connection(), options);
        QString method;
        // A sound database yields an empty problem list, and the out-parameter must still name the
        // method the scan used.
        QCOMPARE(SchemaCheck::integrityProblems(db.connection(), &method), QStringList{});
        QVERIFY(!method.isEmpty());
    }
};

// The test runs without a GUI application; the moc include is needed because the Q_OBJECT class is
// defined in this source file.
QTEST_GUILESS_MAIN(TstSchemaCheck)
#include "tst_schema_check.moc"
