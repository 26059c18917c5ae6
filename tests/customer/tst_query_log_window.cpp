/*
 * Exercises the query-history feature through its windows. The customer window's save button
 * writes the last query to Action_log, and QueryLogWindow lists those rows in a grid, with a box
 * that shows the selected row's full description. Fixture makes a test database, hands its
 * connection to a DataModule installed through setDataModule, and sets the user code. It replaces
 * dialogs with ScriptedDialogs, which records each dialog's text and kind and answers yes/no
 * questions as scripted. Windows are made on demand and kept in unique_ptrs. stored() reads
 * Action_log directly, so checks do not depend on the window's own model.
 */
#include "core/data_module.h"
#include "customer/customer_window.h"
#include "customer/query_history.h"
#include "customer/query_log_window.h"
#include "platform/cursor.h"
#include "platform/data_set.h"
#include "platform/date_text.h"
#include "tests/customer/customer_fixture.h"
#include "tests/support/installed.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_database.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

namespace {

struct Fixture {
    // The raw pointer is taken before release() hands the connection to dm. Tests use it for
    // direct SQL on the same database the windows read.
    explicit Fixture(Engine engine = Engine::SQLite, const QString& user = QStringLiteral("Admin"))
        : db(engine), dm(db.folder() + QStringLiteral("/Account.Ini"))
    {
        conn = &db.connection();
        dm.adoptConnection(db.release());
        dm.CurrentUserCode = user;
    }
    // The log window goes first, then the customer window, both before the data module and
    // database they use are destroyed. This is the same order that reverse member destruction
    // would give.
    ~Fixture()
    {
        log.reset();
        window.reset();
    }
    // Each call replaces any earlier customer window. The flag is set before show(), and
    // processEvents() lets the show and any work it queues complete before the test acts.
    CustomerWindow& openCustomers(const QString& flag = QStringLiteral("Y"))
    {
        window = std::make_unique<CustomerWindow>();
        window->setSelfDataFlag(flag);
        window->show();
        QCoreApplication::processEvents();
        return *window;
    }
    QueryLogWindow& openLog()
    {
        // An existing log window is reused and only shown again. showingRereadsTheTable depends on
        // this to prove that showing the window rereads the table.
        if (!log)
            log = std::make_unique<QueryLogWindow>();
        log->show();
        QCoreApplication::processEvents();
        return *log;
    }
    QPushButton* saveButton() { return window->findChild<QPushButton*>(QStringLiteral("btSaveQuery")); }
    QTableView* grid() { return log->findChild<QTableView*>(QStringLiteral("DBGrid1")); }
    QPlainTextEdit* memo() { return log->findChild<QPlainTextEdit*>(QStringLiteral("DBMemo1")); }
    void selectRow(int row)
    {
        // The current index is set and the whole row selected, as a click would do. This is what
        // moves the description box and the window's data set.
        grid()->selectionModel()->setCurrentIndex(grid()->model()->index(row, 0),
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    QStringList gridRow(int row)
    {
        QStringList cells;
        // Reads the display text of every column, so a row compares as one list of five cells.
        for (int c = 0; c < grid()->model()->columnCount(); ++c)
            cells << grid()->model()->index(row, c).data().toString();
        return cells;
    }
    struct Row {
        QString user, action, description;
        qint64 count;
    };
    QList<Row> stored()
    {
        QList<Row> rows;
        // Ordering by id returns the rows in the order they were written.
        Cursor q = conn->query(
            QStringLiteral("select UserCode, Action_Des, Translate_Sql, RecordCount from Action_log order by id"));
        while (q.next())
            rows << Row{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toLongLong()};
        return rows;
    }

    TestDatabase db;
    DataModule dm;
    // Declared after dm, so the data module exists before it is installed, and the install is torn
    // down before dm is.
    Installed<DataModule> installed{setDataModule, &dm};
    Connection* conn = nullptr;
    ScriptedDialogs dialogs;
    std::unique_ptr<CustomerWindow> window;
    std::unique_ptr<QueryLogWindow> log;
};

} // namespace

class TestQueryLogWindow : public QObject {
    Q_OBJECT
private slots:
    void saveWritesOncePerQuery_data();
    void saveWritesOncePerQuery();
    void failedSaveKeepsTheButton();
    void gridAndDescription_data();
    void gridAndDescription();
    void showingRereadsTheTable();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void opensModallyCentred();
    void screenshot();
};

void TestQueryLogWindow::saveWritesOncePerQuery_data() { addEngines(); }

// One row per save, with the user, the query's total and description, and the action "查询"; the
// button is disabled until the next query.
void TestQueryLogWindow::saveWritesOncePerQuery()
{
    QFETCH(Engine, engine);
    SKIP_WITHOUT_ENGINE(engine);
    Fixture f(engine, QStringLiteral("clerk"));
    // Seven "Y" customers share a company name containing a single quote. Two "N" customers give
    // the second query a different total.
    insertNumbered(*f.conn, 7, QStringLiteral("Y"), QStringLiteral("O'Neil 公司"));
    insertNumbered(*f.conn, 2, QStringLiteral("N"));
    CustomerWindow& w = f.openCustomers();
    // The button is disabled until a query has run.
    QVERIFY(!f.saveButton()->isEnabled());

    QuickQueryInput quick;
    quick.companyName = QStringLiteral("O'Neil");
    w.runQuery(CustomerQuery::build(QStringLiteral("Y"), quick), true);
    QVERIFY(f.saveButton()->isEnabled());
    f.saveButton()->click();
    QCOMPARE(f.dialogs.texts(), QStringList{QStringLiteral("成功保存上一次的查询条件")});
    QCOMPARE(f.dialogs.shown.last().kind, QStringLiteral("message"));
    // A successful save disables the button, so one query yields at most one row.
    QVERIFY(!f.saveButton()->isEnabled());
    // The row count of 2 checked below shows this click wrote nothing.
    f.saveButton()->click();   // disabled: nothing more is written

    // A query without conditions stores only the description's head.
    w.setSelfDataFlag(QStringLiteral("N"));
    w.runQuery(CustomerQuery::build(QStringLiteral("N"), {}), true);
    QVERIFY(f.saveButton()->isEnabled());
    f.saveButton()->click();

    const QList<Fixture::Row> rows = f.stored();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].user, QStringLiteral("clerk"));
    QCOMPARE(rows[0].action, QStringLiteral("查询"));
    QCOMPARE(rows[0].count, qint64(7));
    QCOMPARE(rows[0].description, QStringLiteral("查询内部资料全部条件：公司名称包含：O'Neil "));
    QCOMPARE(rows[1].count, qint64(2));
    QCOMPARE(rows[1].description, QStringLiteral("查询托管资料全部条件："));
    // The stamp is today's date and time as text, which the server took as its date-time.
    Cursor q = f.conn->query(QStringLiteral("select Action_DateTime from Action_log order by id"));
    QVERIFY(q.next());
    // fromVariant accepts whatever type the engine returns for the column. Only the date is
    // compared, because the clock has moved on since the save.
    QCOMPARE(DateText::fromVariant(q.value(0)).date(), QDate::currentDate());
}

void TestQueryLogWindow::failedSaveKeepsTheButton()
{
    Fixture f;
    insertNumbered(*f.conn, 3);
    CustomerWindow& w = f.openCustomers();
    w.runQuery(CustomerQuery::build(QStringLiteral("Y"), {}), true);
    // Renaming the table makes the save's insert fail while keeping the table, so it can be
    // renamed back.
    f.conn->execute(QStringLiteral("alter table Action_log rename to Action_log_gone"));
    f.saveButton()->click();
    QCOMPARE(f.dialogs.count(QStringLiteral("error")), 1);
    QCOMPARE(f.dialogs.count(QStringLiteral("message")), 0);
    // After a failure there is one error dialog and no success message, and the button stays
    // enabled so the user can try again.
    QVERIFY(f.saveButton()->isEnabled());
    f.conn->execute(QStringLiteral("alter table Action_log_gone rename to Action_log"));
    f.dialogs.clear();
    f.saveButton()->click();
    QCOMPARE(f.dialogs.texts(), QStringList{QStringLiteral("成功保存上一次的查询条件")});
    // The retry writes exactly one row, so the failed attempt left nothing behind.
    QCOMPARE(f.stored().size(), 1);
}

void TestQueryLogWindow::gridAndDescription_data() { addEngines(); }

// Five read-only columns in order, saved queries and exports of all users alike, and the box below
// showing the whole description of the current row.
void TestQueryLogWindow::gridAndDescription()
{
    QFETCH(Engine, engine);
    SKIP_WITHOUT_ENGINE(engine);
    Fixture f(engine);
    QueryHistory history(*f.conn);
    const QString longText = QStringLiteral("查询内部资料全部条件：") + QStringLiteral("公司名称包含->很长的名字;  ").repeated(40);
    // A long description shows that both the grid cell and the box hold the full text.
    history.WriteActionLog(QueryHistory::queryAction(), QStringLiteral("Admin"), longText, 12,
                           QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9)));
    history.WriteActionLog(QueryHistory::exportAction(), QStringLiteral("clerk"), QStringLiteral("查询托管资料全部条件："), 3,
                           QDateTime(QDate(2026, 5, 7), QTime(0, 0)));
    f.openLog();
    QCOMPARE(f.log->windowTitle(), QStringLiteral("查询历史条件日志"));
    QTableView* g = f.grid();
    QVERIFY(g);
    QStringList headers;
    for (int c = 0; c < g->model()->columnCount(); ++c)
        headers << g->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(headers, (QStringList{"用户编号", "操作类型", "操作时间", "记录数", "过滤条件"}));
    QCOMPARE(g->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(g->selectionBehavior(), QAbstractItemView::SelectRows);
    QVERIFY(!(g->model()->flags(g->model()->index(0, 0)) & Qt::ItemIsEditable));
    // The description column must be wider than the widest of the other four columns.
    int widest = 0;
    for (int c = 0; c < 4; ++c)
        widest = qMax(widest, g->columnWidth(c));
    QVERIFY(g->columnWidth(4) > widest);

    QCOMPARE(g->model()->rowCount(), 2);
    QCOMPARE(f.gridRow(0), (QStringList{"Admin", "查询", "2026-05-06 07:08:09", "12", longText}));
    // The midnight row keeps its date-only form in the grid.
    QCOMPARE(f.gridRow(1), (QStringList{"clerk", "导出", "2026-05-07", "3", "查询托管资料全部条件："}));

    QPlainTextEdit* memo = f.memo();
    QVERIFY(memo->isReadOnly());
    QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(memo->toPlainText(), longText);
    f.selectRow(1);
    QCOMPARE(memo->toPlainText(), QStringLiteral("查询托管资料全部条件："));
    // Selecting a grid row moves the window's data set to the matching record, and the box follows
    // it.
    QCOMPARE(f.log->queryLog()->recNo(), 1);
    f.selectRow(0);
    QCOMPARE(memo->toPlainText(), longText);
    // Opening and browsing the log raised no dialog.
    QVERIFY(f.dialogs.shown.isEmpty());
}

void TestQueryLogWindow::showingRereadsTheTable()
{
    Fixture f;
    QueryHistory history(*f.conn);
    f.openLog();
    // With an empty table, the grid has no rows and the box is empty.
    QCOMPARE(f.grid()->model()->rowCount(), 0);
    QVERIFY(f.memo()->toPlainText().isEmpty());
    f.log->hide();

    // Written meanwhile, by the customer window's save.
    insertNumbered(*f.conn, 2);
    CustomerWindow& w = f.openCustomers();
    w.runQuery(CustomerQuery::build(QStringLiteral("Y"), {}), true);
    f.saveButton()->click();
    history.WriteActionLog(QueryHistory::exportAction(), QStringLiteral("other"), QStringLiteral("x"), 1);
    QueryLogWindow* same = f.log.get();
    f.openLog();
    // The same window object is shown again, so the two rows can only come from a reread on show.
    QCOMPARE(f.log.get(), same);
    QCOMPARE(f.grid()->model()->rowCount(), 2);
    QCOMPARE(f.gridRow(0).at(1), QStringLiteral("查询"));
    QCOMPARE(f.gridRow(1).at(0), QStringLiteral("other"));
    // The current row after the reread is the first one, the unconditioned query, so the box holds
    // only the description's head.
    QCOMPARE(f.memo()->toPlainText(), QStringLiteral("查询内部资料全部条件："));

    // A table that cannot be read is reported; the window stays usable.
    f.log->hide();
    // With the table renamed away, showing the window reports one error and leaves the grid empty.
    // The rename at the end restores the table.
    f.conn->execute(QStringLiteral("alter table Action_log rename to Action_log_gone"));
    f.dialogs.clear();
    f.openLog();
    QCOMPARE(f.dialogs.count(QStringLiteral("error")), 1);
    QCOMPARE(f.grid()->model()->rowCount(), 0);
    f.conn->execute(QStringLiteral("alter table Action_log_gone rename to Action_log"));
}

void TestQueryLogWindow::deleteAsksFirst_data() { addEngines(); }

void TestQueryLogWindow::deleteAsksFirst()
{
    QFETCH(Engine, engine);
    SKIP_WITHOUT_ENGINE(engine);
    Fixture f(engine);
    QueryHistory history(*f.conn);
    for (int i = 1; i <= 3; ++i)
        history.WriteActionLog(QueryHistory::queryAction(), QStringLiteral("Admin"), QStringLiteral("条件%1").arg(i), i,
                               QDateTime(QDate(2026, 1, i), QTime(10, 11, 12, 345)));
    f.openLog();
    // The delete item and its popup menu are found by object name. The menu holds only that item,
    // and the grid uses a custom context menu to show it.
    auto* remove = f.log->findChild<QAction*>(QStringLiteral("N1"));
    QVERIFY(remove);
    QCOMPARE(remove->text(), QStringLiteral("删除"));
    auto* menu = f.log->findChild<QMenu*>(QStringLiteral("PopupMenu1"));
    QVERIFY(menu && menu->actions() == QList<QAction*>{remove});
    QCOMPARE(f.grid()->contextMenuPolicy(), Qt::CustomContextMenu);

    f.selectRow(1);
    // The "no" answer is queued before the trigger. The question is asked, and both the table and
    // the grid keep all three rows.
    f.dialogs.answerNo();
    remove->trigger();
    QCOMPARE(f.dialogs.texts(), QStringList{QStringLiteral("确实要删除当前数据吗？")});
    QCOMPARE(f.dialogs.shown.last().kind, QStringLiteral("yesno"));
    QCOMPARE(f.stored().size(), 3);
    QCOMPARE(f.grid()->model()->rowCount(), 3);

    f.dialogs.clear();
    // The "yes" answer deletes the selected middle row, leaving the first and third rows.
    f.dialogs.answerYes();
    remove->trigger();
    QCOMPARE(f.dialogs.texts(), QStringList{QStringLiteral("确实要删除当前数据吗？")});
    const QList<Fixture::Row> rows = f.stored();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].description, QStringLiteral("条件1"));
    QCOMPARE(rows[1].description, QStringLiteral("条件3"));
    QCOMPARE(f.grid()->model()->rowCount(), 2);
    // After the delete, the box shows the Translate_Sql of whichever record the data set is now
    // on.
    QCOMPARE(f.memo()->toPlainText(), f.log->queryLog()->asString(QStringLiteral("Translate_Sql")));

    // Everything gone: the item asks nothing more.
    f.dialogs.answerYes(2);
    remove->trigger();
    remove->trigger();
    QCOMPARE(f.stored().size(), 0);
    QVERIFY(f.memo()->toPlainText().isEmpty());
    f.dialogs.clear();
    remove->trigger();
    QVERIFY(f.dialogs.shown.isEmpty());
}

void TestQueryLogWindow::opensModallyCentred()
{
    Fixture f;
    QWidget owner;
    owner.setGeometry(50, 40, 1300, 900);
    owner.show();
    // The log window is parented to owner, so it is centred on owner's frame.
    QueryLogWindow log(&owner);
    bool modal = false;
    QPoint offset;
    // A zero-delay timer fires inside showModal()'s event loop, once the window is up. It records
    // whether the log is the active modal widget and its offset from owner's centre, then rejects
    // so showModal() returns.
    QTimer::singleShot(0, &log, [&] {
        modal = QApplication::activeModalWidget() == &log;
        offset = log.frameGeometry().center() - owner.frameGeometry().center();
        log.reject();
    });
    log.showModal();
    QVERIFY(modal);
    // Up to 2 pixels of offset are allowed on either axis.
    QVERIFY2(qAbs(offset.x()) <= 2 && qAbs(offset.y()) <= 2, qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
}

void TestQueryLogWindow::screenshot()
{
    const QString dir = qEnvironmentVariable("ORVANE_SHOTS");
    // The test runs only when ORVANE_SHOTS names a folder to save the picture in.
    if (dir.isEmpty())
        QSKIP("ORVANE_SHOTS names no folder for pictures");
    Fixture f;
    QueryHistory history(*f.conn);
    history.WriteActionLog(QueryHistory::queryAction(), QStringLiteral("Admin"),
                           QStringLiteral("查询内部资料全部条件：公司名称左包含->华;  客户等级为->VIP;  客户来源为->展会; "
                                          "注册资金大于等于-> 100; 修改时间小于等于->2026-03-31; 退信数据为->否 "),
                           42, QDateTime(QDate(2026, 4, 1), QTime(9, 15, 0)));
    history.WriteActionLog(QueryHistory::exportAction(), QStringLiteral("clerk"), QStringLiteral("查询托管资料全部条件："), 318,
                           QDateTime(QDate(2026, 4, 2), QTime(0, 0)));
    f.openLog();
    QVERIFY(f.log->grab().save(dir + QStringLiteral("/query_history.png")));
    // Time for a picture of the whole screen, window frame included.
    QTest::qWait(qEnvironmentVariableIntValue("ORVANE_SHOTS_HOLD"));
}

QTEST_MAIN(TestQueryLogWindow)
#include "tst_query_log_window.moc"
