// Data sets on both engines: reading, write-back by key, server keys, conflicts with another
// workstation, declared field lists.
#include "platform/data_set.h"
#include "platform/data_set_model.h"
#include "platform/db_error.h"
#include "tests/support/test_database.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Inserts two Adjust_log rows with one execute call holding two statements split by a semicolon.
// The first row has a midnight Create_Date and flag 0, the second a time of day and flag 1; the
// reading, cancelling and sorting tests depend on both.
void addErrorRows(Connection& c)
{
    c.execute("insert into Adjust_log (Customer_Name, Customer_Code, Data_Type, Note, Adjust_Flag, Create_Date) values "
              "('甲公司', 'I1', '企业数据', '电话错误', 0, '2026-12-01 00:00:00');"
              "insert into Adjust_log (Customer_Name, Customer_Code, Data_Type, Note, Adjust_Flag, Create_Date) values "
              "('乙公司', 'I2', '个人数据', '地址错误', 1, '2026-12-02 09:30:15')");
}

} // namespace

// Each slot builds its own TestDatabase, so no test sees rows left by another. The _data slots
// that call addEngines supply the engine column each test fetches, and SKIP_WITHOUT_ENGINE leaves
// out an engine that cannot be reached.
class TstDataSet : public QObject {
    Q_OBJECT
private slots:
    void readsFieldsAsText_data() { addEngines(); }
    void readsFieldsAsText()
    {
        QFETCH(Engine, engine);
        SKIP_WITHOUT_ENGINE(engine);
        TestDatabase db(engine);
        addErrorRows(db.connection());
        DataSet ds(db.connection());
        // Ordering by id keeps the midnight row first, so the checks before next() read the first
        // row's values.
        ds.setSql("select * from Adjust_log order by id");
        ds.open();
        QCOMPARE(ds.recordCount(), 2);
        // The reported table name is compared after lowering it, so the engine's letter case for
        // the name does not matter.
        QCOMPARE(ds.baseTable().toLower(), QString("adjust_log"));
        // Every spelling of a column finds it, whatever the engine returns.
        QCOMPARE(ds.asString("customer_name"), QString("甲公司"));
        QCOMPARE(ds.asString("Customer_Name"), QString("甲公司"));
        // A midnight time is shown as the date alone: the stored '2026-12-01 00:00:00' reads as
        // '2026-12-01', while the second row keeps its full time.
        QCOMPARE(ds.asString("create_Date"), QString("2026-12-01"));
        QCOMPARE(ds.asBool("Adjust_Flag"), false);
        ds.next();
        QCOMPARE(ds.asString("CREATE_DATE"), QString("2026-12-02 09:30:15"));
        QCOMPARE(ds.asBool("adjust_flag"), true);
        // A boolean column read as text gives "True", not the stored 1.
        QCOMPARE(ds.asString("Adjust_Flag"), QString("True"));
        // On the last row eof is still false; only a next() past it sets eof.
        QVERIFY(!ds.eof());
        ds.next();
        QVERIFY(ds.eof());
        // An unknown field name throws DbError rather than giving a null value.
        QVERIFY_THROWS_EXCEPTION(DbError, ds.value("NoSuchField"));
    }

    void appendEditDeleteReachTheTable_data() { addEngines(); }
    void appendEditDeleteReachTheTable()
    {
        QFETCH(Engine, engine);
        SKIP_WITHOUT_ENGINE(engine);
        TestDatabase db(engine);
        Connection& c = db.connection();
        addErrorRows(c);
        DataSet ds(c);
        // The condition 1>1 is never true, so the data set gets the table's columns but no rows,
        // while the two rows already in the table stay there.
        ds.setSql("select * from Adjust_log where 1>1");
        ds.open();
        QVERIFY(ds.isEmpty());

        ds.append();
        QCOMPARE(ds.state(), DataSet::State::Insert);
        ds.setValue("Customer_Name", "丙公司");
        // setAsString turns text into the field's type: the date text becomes a timestamp and "1"
        // becomes a flag of 1, as the check against the table confirms.
        ds.setAsString("Create_Date", "2026-12-11 08:00:01");
        ds.setAsString("Adjust_Flag", "1");
        ds.post();
        QCOMPARE(ds.state(), DataSet::State::Browse);
        // After post, the id field holds the key the server assigned to the new row.
        const qlonglong id = ds.asInt("id");
        QVERIFY(id > 0);   // the server's key, read back
        QVERIFY(c.hasRows(QString("select * from Adjust_log where id = %1 and Customer_Name = '丙公司' and Adjust_Flag = 1 "
                                  "and Create_Date = '2026-12-11 08:00:01'")
                              .arg(id)));

        ds.edit();
        ds.setValue("Note", "已更正");
        // Empty text on a date field is written as NULL, which the "is null" check confirms.
        ds.setAsString("Create_Date", "");
        ds.post();
        QVERIFY(c.hasRows(QString("select * from Adjust_log where id = %1 and Note = '已更正' and Create_Date is null").arg(id)));

        // remove deletes only the appended row. The data set is empty again, and the table is back
        // to the two rows from addErrorRows.
        ds.remove();
        QVERIFY(ds.isEmpty());
        QVERIFY(!c.hasRows(QString("select * from Adjust_log where id = %1").arg(id)));
        QCOMPARE(c.countRows("select * from Adjust_log"), 2);
    }

    void cancelDiscards_data() { addEngines(); }
    void cancelDiscards()
    {
        QFETCH(Engine, engine);
        SKIP_WITHOUT_ENGINE(engine);
        TestDatabase db(engine);
        addErrorRows(db.connection());
        DataSet ds(db.connection());
        // setTableName instead of setSql opens every row of the table, here the two from
        // addErrorRows.
        ds.setTableName("Adjust_log");
        ds.open();
        ds.append();
        ds.setValue("Customer_Name", "不要");
        // Cancelling an append drops the new record: the count stays 2 and nothing reaches the
        // table.
        ds.cancel();
        QCOMPARE(ds.recordCount(), 2);
        ds.first();
        ds.edit();
        ds.setValue("Customer_Name", "改了又放弃");
        // Cancelling an edit restores the value that was read, and the table still holds the
        // original name exactly once.
        ds.cancel();
        QCOMPARE(ds.asString("Customer_Name"), QString("甲公司"));
        QCOMPARE(db.connection().countRows("select * from Adjust_log where Customer_Name='甲公司'"), 1);
    }

    void badTextIsRefused()
    {
        TestDatabase db(Engine::SQLite);
        DataSet ds(db.connection());
        ds.setTableName("Adjust_log");
        ds.open();
        ds.append();
        try {
            // Month 13 and day 40 make no date, so setAsString throws a DbError whose message
            // contains 日期 instead of storing anything.
            ds.setAsString("Create_Date", "2026-13-40");
            QFAIL("an impossible date was taken");
        } catch (const DbError& e) {
            QVERIFY(e.message().contains("日期"));
        }
        // Text that is no boolean word is refused for a boolean field too.
        QVERIFY_THROWS_EXCEPTION(DbError, ds.setAsString("Adjust_Flag", "也许"));
        ds.cancel();
        // After cancel the data set is back in Browse, where setValue throws because no record is
        // being edited or inserted.
        QVERIFY_THROWS_EXCEPTION(DbError, ds.setValue("Note", "not editing"));
    }

    // Another workstation changed or deleted the row after it was read: the write fails, nothing
    // of theirs is overwritten, and our change stays pending.
    void conflicts_data()
    {
        // Each row pairs an engine with a statement another connection runs after the data set has
        // read its rows. The deleting column picks remove instead of edit and post.
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("deleting");
        for (const Engine e : {Engine::SQLite, Engine::PostgreSQL}) {
            const char* name = e == Engine::SQLite ? "sqlite" : "postgresql";
            QTest::addRow("%s: edit a changed row", name) << e << "update Adjust_log set Note = '他人修改' where Customer_Name = '甲公司'" << false;
            QTest::addRow("%s: edit a deleted row", name) << e << "delete from Adjust_log where Customer_Name = '甲公司'" << false;
            QTest::addRow("%s: delete a changed row", name) << e << "update Adjust_log set Note = '他人修改' where Customer_Name = '甲公司'" << true;
        }
    }
    void conflicts()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, meanwhile);
        QFETCH(bool, deleting);
        SKIP_WITHOUT_ENGINE(engine);
        TestDatabase db(engine);
        addErrorRows(db.connection());
        DataSet ds(db.connection());
        ds.setSql("select * from Adjust_log order by id");
        // The rows are read before the other connection acts, so the data set's copy of the 甲公司
        // row is stale.
        ds.open();
        // openAnother gives a second connection to the same database, standing for another
        // workstation.
        auto other = db.openAnother();
        other->execute(meanwhile);
        if (deleting) {
            // Removing a row that was changed elsewhere throws. The record stays in the data set
            // (count 2), and the other connection's note survives.
            QVERIFY_THROWS_EXCEPTION(DbError, ds.remove());
            QCOMPARE(ds.recordCount(), 2);
            QVERIFY(db.connection().hasRows("select * from Adjust_log where Note = '他人修改'"));
            return;
        }
        ds.edit();
        ds.setValue("Note", "我的修改");
        try {
            // post of the stale row must throw with a message containing 其他用户. State stays Edit,
            // so the change is still pending, and our note never reaches the table.
            ds.post();
            QFAIL("a stale row was overwritten");
        } catch (const DbError& e) {
            QVERIFY(e.message().contains("其他用户"));
        }
        QCOMPARE(ds.state(), DataSet::State::Edit);
        QVERIFY(!db.connection().hasRows("select * from Adjust_log where Note = '我的修改'"));
    }

    // A date the engine holds in another spelling than ours (written by hand, by another program or
    // by an older client) does not make every later edit of its row a conflict; what is written is in
    // the one canonical form.
    void storedDateSpellings_data()
    {
        // Each SQLite row pairs a date text inserted as-is with what asString must show. Slashes,
        // one-digit parts, dots and a T separator are all read; "08:30" gains ":00", and the
        // milliseconds ".250" are dropped.
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        for (const auto& [stored, shown] : {std::pair{"2020/01/02", "2020-01-02"}, std::pair{"2020-1-2", "2020-01-02"},
                                            std::pair{"2020.01.02 08:30", "2020-01-02 08:30:00"},
                                            std::pair{"2020-01-02T08:30:05", "2020-01-02 08:30:05"},
                                            std::pair{"2020-01-02 08:30:05.250", "2020-01-02 08:30:05"}})
            QTest::addRow("sqlite: %s", stored) << Engine::SQLite << QString(stored) << QString(shown);
        QTest::addRow("postgresql: 2020/01/02") << Engine::PostgreSQL << QString("2020/01/02") << QString("2020-01-02");
    }
    void storedDateSpellings()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        SKIP_WITHOUT_ENGINE(engine);
        TestDatabase db(engine);
        Connection& c = db.connection();
        // The date text is spliced into the insert directly, bypassing the data set, so the row
        // keeps the engine's own spelling.
        c.execute("insert into Adjust_log (Customer_Name, Customer_Code, Data_Type, Note, Adjust_Flag, Create_Date) values "
                  "('甲公司', 'I1', '企业数据', '旧', 0, '" + stored + "')");
        DataSet ds(c);
        ds.setSql("select * from Adjust_log");
        ds.open();
        QCOMPARE(ds.asString("Create_Date"), shown);
        // Three posts follow each other: the first changes only Note, the second also rewrites the
        // date, and the third follows that rewrite. None of them may count as a conflict, although
        // the stored spelling differs from the one shown.
        ds.edit();
        ds.setValue("Note", "第一次");
        ds.post();
        ds.edit();
        ds.setValue("Note", "第二次");
        // "2021/3/4" is read like the stored spellings and written in the canonical form.
        ds.setAsString("Create_Date", "2021/3/4");
        ds.post();
        ds.edit();
        ds.setValue("Note", "第三次");
        ds.post();
        QVERIFY(c.hasRows("select * from Adjust_log where Note = '第三次'"));
        Cursor q = c.query("select Create_Date from Adjust_log");
        QVERIFY(q.next());
        // The stored text is checked only on SQLite, where the written date is the full
        // "2021-03-04 00:00:00", seconds included.
        if (engine == Engine::SQLite)
            QCOMPARE(q.value(0).toString(), QString("2021-03-04 00:00:00"));
        // Another workstation's change is still found.
        db.openAnother()->execute("update Adjust_log set Note = '他人修改'");
        // After the other connection changes Note, the next post must still fail. Tolerating
        // spellings therefore does not hide a real change.
        ds.edit();
        ds.setValue("Note", "我的");
        QVERIFY_THROWS_EXCEPTION(DbError, ds.post());
    }

    void declaredFieldList_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("family");
        QTest::addColumn<bool>("opens");
        for (const Engine e : {Engine::SQLite, Engine::PostgreSQL}) {
            const char* name = e == Engine::SQLite ? "sqlite" : "postgresql";
            // Each engine gets four rows. Only a declared field whose family matches its column
            // lets open succeed; an absent column, a boolean declared as Text and a text column
            // declared as DateTime must make open throw. The family travels as an int and is cast
            // back.
            QTest::addRow("%s: as declared", name) << e << "HireDate" << int(FieldFamily::DateTime) << true;
            QTest::addRow("%s: missing column", name) << e << "NoSuchColumn" << int(FieldFamily::Text) << false;
            QTest::addRow("%s: boolean declared as text", name) << e << "New" << int(FieldFamily::Text) << false;
            QTest::addRow("%s: text declared as date", name) << e << "UserName" << int(FieldFamily::DateTime) << false;
        }
    }
    void declaredFieldList()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, field);
        QFETCH(int, family);
        QFETCH(bool, opens);
        SKIP_WITHOUT_ENGINE(engine);
        TestDatabase db(engine);
        DataSet ds(db.connection());
        ds.setTableName("Pub_User");
        // The field list is declared before open, which checks it against Pub_User's columns.
        // UserCode and Photo are the same in every row; only the third entry varies.
        ds.setFieldList({{"UserCode", FieldFamily::Text}, {"Photo", FieldFamily::Binary}, {field, FieldFamily(family)}});
        if (opens) {
            ds.open();
            QVERIFY(ds.isOpen());
        } else {
            QVERIFY_THROWS_EXCEPTION(DbError, ds.open());
            // A refused open leaves the data set closed.
            QVERIFY(!ds.isOpen());
        }
    }

    // A page from the paging procedure is written back to Customer; a new row gets the server's ID.
    void pagingResultWritesBack_data() { addEngines(); }
    void pagingResultWritesBack()
    {
        QFETCH(Engine, engine);
        SKIP_WITHOUT_ENGINE(engine);
        TestDatabase db(engine);
        Connection& c = db.connection();
        c.execute("insert into Customer (Code, Self_Data, Data_Type, Company_Name, RejectData) values ('I1', 'Y', '企业数据', '老公司', '否')");
        DataSet page(c);
        // A call of the paging procedure. As PagingCall::parse reads it in tst_texts, the first
        // argument is the table, the fourth the page and the seventh the condition. Doubled quotes
        // inside the condition stand for quote characters within the quoted argument.
        page.setSql("exec GetPagingData 'Customer','ID',100,1,'ASC','*','Self_Data=''Y'' ','' ");
        page.open();
        QCOMPARE(page.recordCount(), 1);
        // baseTable names Customer although the statement is a procedure call; that table is where
        // edit and append write back.
        QCOMPARE(page.baseTable().toLower(), QString("customer"));
        page.edit();
        page.setValue("Company_Name", "新名称");
        page.post();
        page.append();
        page.setValue("Code", "I2");
        page.setValue("Self_Data", "Y");
        page.setValue("Data_Type", "个人数据");
        page.setValue("Main_LinkMan", "张三");
        // Register_Bankrol set from the text "1234.5" reads back as the same text after post.
        page.setAsString("Register_Bankrol", "1234.5");
        page.post();
        QVERIFY(page.asInt("ID") > 0);
        QCOMPARE(page.asString("Register_Bankrol"), QString("1234.5"));
        QVERIFY(c.hasRows("select * from Customer where Company_Name = '新名称' and Code = 'I1'"));
        QVERIFY(c.hasRows(QString("select * from Customer where ID = %1 and Main_LinkMan = '张三'").arg(page.asInt("ID"))));
    }

    void modelShowsAndSorts()
    {
        TestDatabase db(Engine::SQLite);
        addErrorRows(db.connection());
        DataSet ds(db.connection());
        ds.setSql("select * from Adjust_log order by id");
        ds.open();
        // The model shows only the two listed columns, in that order, with the given captions as
        // headers, so column 1 is Create_Date.
        DataSetModel model(&ds, {{"Customer_Name", "客户名称"}, {"Create_Date", "日期"}});
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QString("客户名称"));
        QCOMPARE(model.index(1, 1).data().toString(), QString("2026-12-02 09:30:15"));
        // Sorting column 1 in descending order puts the later date first, so row 0 becomes the
        // second customer.
        model.sort(1, Qt::DescendingOrder);
        QCOMPARE(model.index(0, 0).data().toString(), QString("乙公司"));
        // The spy is attached after the sort, so it counts only the resets caused by append and
        // cancel. Each change in record count resets the model, giving at least two resets.
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        ds.append();
        QCOMPARE(model.rowCount(), 3);
        ds.cancel();
        QCOMPARE(model.rowCount(), 2);
        QVERIFY(reset.count() >= 2);
    }
};

QTEST_GUILESS_MAIN(TstDataSet)
#include "tst_dataset.moc"
