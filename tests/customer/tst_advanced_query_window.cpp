/*
 * Widget tests for the advanced customer query dialog, each driving it beside a live customer
 * window over a fresh test database. The Fixture builds the database and hands its connection to a
 * data module that is installed globally. Then open() creates the window and a dialog bound to it,
 * and show() displays the dialog without a modal loop, so tests can type into boxes and click
 * buttons directly. Results are read back from the customer window's pager filter, its total and
 * page labels, and its current record page. Scripted dialogs capture every prompt, so a test can
 * assert that none appeared or count errors and notices.
 */
#include "core/data_module.h"
#include "customer/customer_aquery_dialog.h"
#include "customer/customer_window.h"
#include "platform/cursor.h"
#include "platform/data_set.h"
#include "tests/customer/customer_fixture.h"
#include "tests/support/installed.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_database.h"
#include "widgets/date_box.h"

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {

// The advanced query dialog beside a customer window on a fresh database, with scripted dialogs.
struct Fixture {
    explicit Fixture(Engine engine = Engine::SQLite) : db(engine), dm(db.folder() + QStringLiteral("/Account.Ini"))
    {
        // Taken before release() hands the connection to the data module, so tests keep a direct
        // handle on the same database for inserts, renames and queries.
        conn = &db.connection();
        dm.adoptConnection(db.release());
        dm.CurrentUserCode = QStringLiteral("Admin");
    }
    ~Fixture()
    {
        // Destroys the dialog before the window it was bound to, and both before any member is
        // torn down, so neither outlives the data module, the installed hook or the scripted
        // dialogs, whatever the declaration order.
        dialog.reset();
        window.reset();
    }
    // Creates a fresh window with the given data-scope flag, shows it and lets pending events run
    // so it is laid out before the dialog is created and bound to it. Calling it again replaces
    // both. It must run before show() or box(), which dereference the dialog.
    CustomerWindow& open(const QString& flag = QStringLiteral("Y"))
    {
        window = std::make_unique<CustomerWindow>();
        window->setSelfDataFlag(flag);
        window->resize(1000, 700);
        window->show();
        QCoreApplication::processEvents();
        dialog = std::make_unique<CustomerAQueryDialog>();
        dialog->setCustomerWindow(window.get());
        return *window;
    }
    // Shows the dialog without blocking, as the modal opening would leave it.
    CustomerAQueryDialog& show()
    {
        dialog->show();
        // Lets the show and layout events run so visibility, geometry and focus can be checked at
        // once.
        QCoreApplication::processEvents();
        return *dialog;
    }
    template <class T>
    T* child(QObject* in, const char* name)
    {
        if (T* w = in->findChild<T*>(QLatin1String(name)))
            return w;
        // When no child has that object name, the test is marked failed, yet a default-constructed
        // T kept alive in standIns is returned. The calling expression can then dereference it
        // without crashing, and the reported failure stays the missing name.
        QTest::qFail(qPrintable(QStringLiteral("no child %1").arg(QLatin1String(name))), __FILE__, __LINE__);
        standIns.push_back(std::make_unique<T>());
        return static_cast<T*>(standIns.back().get());
    }
    template <class T>
    T* box(const char* name) { return child<T>(dialog.get(), name); }
    template <class T>
    T* inWindow(const char* name) { return child<T>(window.get(), name); }
    void type(const char* name, const QString& text) { box<QLineEdit>(name)->setText(text); }
    void typeDate(const char* name, const QString& text) { box<DateBox>(name)->setText(text); }
    void setMode(const QString& mode) { box<QComboBox>("cbxinclude")->setCurrentText(mode); }
    // The link labels react to the mouse, so they are driven by a real press and release rather
    // than by a click() call.
    void clickLink(const char* name) { QTest::mouseClick(box<QLabel>(name), Qt::LeftButton); }
    // On success the dialog closes, so each further query needs show() first.
    void query() { box<QPushButton>("Button1")->click(); }
    QString total() { return inWindow<QLineEdit>("Edit1")->text(); }
    QStringList names()
    {
        QStringList out;
        DataSet* page = window->customerPage();
        // Moves the record number through every record of the window's current page and collects
        // the company names. They are sorted so comparisons do not depend on the order the
        // database returns.
        for (int i = 0; i < page->recordCount(); ++i) {
            page->setRecNo(i);
            out << page->asString(QStringLiteral("Company_Name"));
        }
        out.sort();
        return out;
    }

    TestDatabase db;
    DataModule dm;
    // Declared after dm, so the module exists before it is installed. On destruction, in reverse
    // declaration order, it is uninstalled before it is destroyed.
    Installed<DataModule> installed{setDataModule, &dm};
    Connection* conn = nullptr;
    ScriptedDialogs dialogs;
    std::unique_ptr<CustomerWindow> window;
    std::unique_ptr<CustomerAQueryDialog> dialog;
    // Owns the default-constructed widgets that child() returns when a name is missing.
    std::vector<std::unique_ptr<QObject>> standIns;
};

// Every item text in index order, empty entries included, so a leading blank item is part of the
// comparison.
QStringList itemsOf(QComboBox* b)
{
    QStringList items;
    for (int i = 0; i < b->count(); ++i)
        items << b->itemText(i);
    return items;
}

// Takes the list by value so literal lists can be sorted inline and compared with names().
QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}

// Records whether the dialog was still on screen when an error was reported.
class VisibilityProbe final : public Dialogs {
public:
    // Installs itself as the global dialogs on construction and restores whatever was installed
    // before on destruction. It therefore overrides the fixture's scripted dialogs only while it
    // is in scope.
    explicit VisibilityProbe(QWidget* watched) : m_watched(watched), m_previous(setDialogs(this)) {}
    ~VisibilityProbe() override { setDialogs(m_previous); }
    QStringList errors;
    QList<bool> visibleAtError;
    void notice(QWidget*, const QString&) override {}
    void message(QWidget*, const QString&) override {}
    // Every question is answered no or cancel, and file prompts return empty, so nothing blocks
    // while the probe is installed.
    bool askYesNo(QWidget*, const QString&) override { return false; }
    bool askOkCancel(QWidget*, const QString&) override { return false; }
    void error(QWidget*, const QString& text) override
    {
        errors << text;
        // Sampled at the moment the error is raised, which is what shows whether the watched
        // widget was already closed when the report appeared.
        visibleAtError << m_watched->isVisible();
    }
    QString openFile(QWidget*, const QString&, const QString&) override { return {}; }
    QString saveFile(QWidget*, const QString&, const QString&, const QString&) override { return {}; }

private:
    QWidget* m_watched;
    Dialogs* m_previous;
};

} // namespace

class TestAdvancedQueryWindow : public QObject {
    Q_OBJECT
private slots:
    void layoutAndLists();
    void exclusionPanelAndLinks();
    void clearConditions();
    void queryRunsInTheCustomerWindow_data();
    void queryRunsInTheCustomerWindow();
    void exclusionAndRangesFindRows_data();
    void exclusionAndRangesFindRows();
    void refusedBoundsRunNothing_data();
    void refusedBoundsRunNothing();
    void cancelLeavesTheWindowAndKeepsText();
    void failureClosesBeforeReporting();
    void areaListRefilledAtDropDown();
    void opensModallyFromTheCustomerWindow();
    void screenshot();
};

void TestAdvancedQueryWindow::layoutAndLists()
{
    Fixture f;
    f.open();
    CustomerAQueryDialog& d = f.show();
    QCOMPARE(d.windowTitle(), QStringLiteral("高级查询窗口"));
    QCOMPARE(d.objectName(), QStringLiteral("frmCustomerAQuery"));
    auto* group = f.box<QGroupBox>("GroupBox1");
    QCOMPARE(group->title(), QStringLiteral("选择条件"));

    // Every control has its label in the group, its buddy being the control (or the pair holding it).
    const QList<std::pair<const char*, QString>> labelled{
        {"Company_Name", "公司名称："},      {"Data_Type", "数据类型："},     {"Main_LinkMan", "联系人："},
        {"Area", "行政区域："},              {"Customer_Level", "客户等级："}, {"Data_Source", "客户来源："},
        {"Tel_Area_Code", "区号："},         {"Post_Code", "邮政编号："},     {"Tel", "电话号码："},
        {"Fax", "传真号码："},               {"Http", "网址："},              {"Email", "邮箱："},
        {"Register_Bankrol", "注册资金："},  {"Register_Date", "成立日期："}, {"Update_Date", "更新日期："},
        {"Create_Date", "录入日期："},       {"Address", "联系地址："},       {"cbxReject", "退信数据："},
        {"Trade", "经营范围："},             {"Position_Name", "职位名称："}, {"Trustee", "托管人："},
        {"Other_LinkMans", "其他联系人关键字："}, {"Car_Name", "车辆品牌："},
    };
    // For each control, some label in the group must carry the expected text and have as its buddy
    // either the control itself or a widget containing it.
    for (const auto& [name, label] : labelled) {
        auto* control = f.box<QWidget>(name);
        QVERIFY2(group->isAncestorOf(control), name);
        bool found = false;
        for (QLabel* l : group->findChildren<QLabel*>())
            if (l->text() == label && l->buddy() && (l->buddy() == control || l->buddy()->isAncestorOf(control)))
                found = true;
        QVERIFY2(found, name);
    }
    for (const char* to : {"Register_Bankrol_To", "Register_Date_To", "Update_Date_To", "Create_Date_To"})
        QVERIFY2(group->isAncestorOf(f.box<QWidget>(to)), to);
    // Exactly four labels carry the range separator, one per "to" box checked above.
    int toLabels = 0;
    for (QLabel* l : group->findChildren<QLabel*>())
        toLabels += l->text() == QStringLiteral("到");
    QCOMPARE(toLabels, 4);
    // Every date box, from and to, starts with no text.
    for (const char* date : {"Register_Date", "Register_Date_To", "Update_Date", "Update_Date_To", "Create_Date", "Create_Date_To"})
        QVERIFY2(f.box<DateBox>(date)->text().isEmpty(), date);

    // The match-mode list is fixed and starts on "包含". The value lists below are editable, begin
    // with an empty entry and start blank.
    auto* mode = f.box<QComboBox>("cbxinclude");
    QVERIFY(!mode->isEditable());
    QCOMPARE(itemsOf(mode), (QStringList{"包含", "左包含", "右包含", "不包含"}));
    QCOMPARE(mode->currentText(), QStringLiteral("包含"));
    const QList<std::pair<const char*, QStringList>> lists{
        {"Data_Type", {"", "企业数据", "个人数据"}},
        {"Customer_Level", {"", "VIP", "普通", "白金", "钻石"}},
        {"Data_Source", {"", "网上", "展会", "人工", "报刊"}},
        {"cbxReject", {"", "是", "否"}},
    };
    for (const auto& [name, items] : lists) {
        QCOMPARE(itemsOf(f.box<QComboBox>(name)), items);
        QVERIFY2(f.box<QComboBox>(name)->isEditable(), name);
        QVERIFY2(f.box<QComboBox>(name)->currentText().isEmpty(), name);
    }
    QVERIFY(f.box<QComboBox>("Area")->isEditable());
    QCOMPARE(f.box<QPushButton>("Button1")->text(), QStringLiteral("查询"));
    QCOMPARE(f.box<QPushButton>("Button2")->text(), QStringLiteral("取消"));
    QCOMPARE(f.box<QPushButton>("Button3")->text(), QStringLiteral("消空条件"));
    // The exclusion panel stays hidden until the "不包含" mode is chosen.
    QVERIFY(!f.box<QFrame>("Panel1")->isVisible());
    // A fixed border: the dialog cannot be resized.
    QCOMPARE(d.minimumSize(), d.maximumSize());
}

void TestAdvancedQueryWindow::exclusionPanelAndLinks()
{
    Fixture f;
    f.open();
    CustomerAQueryDialog& d = f.show();
    auto* panel = f.box<QFrame>("Panel1");
    auto* company = f.box<QLineEdit>("Company_Name");
    auto* words = f.box<QPlainTextEdit>("MemoNotInclude");
    auto* mode = f.box<QComboBox>("cbxinclude");

    // Each link is an underlined label with a pointing-hand cursor, and all four sit inside the
    // exclusion panel.
    const QList<std::pair<const char*, QString>> links{
        {"Label26", "增加"}, {"Label24", "重设"}, {"Label25", "帮助"}, {"Label23", "关闭显示"}};
    for (const auto& [name, text] : links) {
        QLabel* l = f.box<QLabel>(name);
        QCOMPARE(l->text(), text);
        QVERIFY2(l->font().underline(), name);
        QCOMPARE(l->cursor().shape(), Qt::PointingHandCursor);
        QVERIFY2(panel->isAncestorOf(l), name);
    }

    // Choosing "不包含" shows the panel and disables the company box without clearing its text.
    company->setText(QStringLiteral("旧名"));
    f.setMode(QStringLiteral("不包含"));
    QVERIFY(panel->isVisible());
    QVERIFY(!company->isEnabled());
    QCOMPARE(company->text(), QStringLiteral("旧名"));
    // The panel opens just below the match-mode list, over the group box.
    const QPoint listBottom = mode->mapTo(&d, QPoint(0, mode->height()));
    // The panel's top must be within 2 pixels of the mode list's bottom edge, mapped into dialog
    // coordinates. It overlaps the group box and stays inside the dialog's width.
    QVERIFY(qAbs(panel->y() - listBottom.y()) <= 2);
    QVERIFY(f.box<QGroupBox>("GroupBox1")->geometry().intersects(panel->geometry()));
    QVERIFY(panel->geometry().right() <= d.width());

    f.clickLink("Label25");   // 帮助
    // Help fills the word list with three sample lines and leaves the company box untouched.
    QCOMPARE(words->toPlainText(), QStringLiteral("广告\n策划\n律师"));
    QCOMPARE(company->text(), QStringLiteral("旧名"));
    // Worked case: from the lines "广告", "", "   " and "律师 事务", the empty and whitespace-only lines
    // are dropped and the inner blank of the last line is kept, giving "广告 律师 事务".
    words->setPlainText(QStringLiteral("广告\n\n   \n律师 事务"));
    f.clickLink("Label26");   // 增加: the non-blank lines, separated by single blanks
    QCOMPARE(company->text(), QStringLiteral("广告 律师 事务"));
    f.clickLink("Label24");   // 重设
    QVERIFY(words->toPlainText().isEmpty());
    QVERIFY(company->text().isEmpty());
    words->setPlainText(QStringLiteral("广告"));
    f.clickLink("Label23");   // 关闭显示: hidden, then as 增加
    QVERIFY(!panel->isVisible());
    // Closing the display puts a leading blank before the joined words, so "广告" becomes " 广告". The
    // mode stays "不包含".
    QCOMPARE(company->text(), QStringLiteral(" 广告"));
    QCOMPARE(mode->currentText(), QStringLiteral("不包含"));

    // Another mode hides the panel, enables and empties the box; the words stay.
    f.setMode(QStringLiteral("不包含"));
    f.setMode(QStringLiteral("左包含"));
    QVERIFY(!panel->isVisible());
    QVERIFY(company->isEnabled());
    QVERIFY(company->text().isEmpty());
    QCOMPARE(words->toPlainText(), QStringLiteral("广告"));
    f.setMode(QStringLiteral("不包含"));
    // Back on "不包含", the panel reappears with the same words, which survived the mode change.
    QVERIFY(panel->isVisible());
    QCOMPARE(words->toPlainText(), QStringLiteral("广告"));
}

void TestAdvancedQueryWindow::clearConditions()
{
    Fixture f;
    f.open();
    f.show();
    // Every kind of condition is filled: an exclusion word pushed into the company box, text in
    // each line edit, a date in each date box and edit text in each value list.
    f.setMode(QStringLiteral("不包含"));
    f.box<QPlainTextEdit>("MemoNotInclude")->setPlainText(QStringLiteral("广告"));
    f.clickLink("Label26");
    for (const char* name : {"Main_LinkMan", "Tel_Area_Code", "Post_Code", "Tel", "Fax", "Http", "Email", "Register_Bankrol",
                             "Register_Bankrol_To", "Address", "Trade", "Position_Name", "Trustee", "Other_LinkMans", "Car_Name"})
        f.type(name, QStringLiteral("x"));
    for (const char* name : {"Register_Date", "Register_Date_To", "Update_Date", "Update_Date_To", "Create_Date", "Create_Date_To"})
        f.typeDate(name, QStringLiteral("2026-01-01"));
    for (const char* name : {"Data_Type", "Area", "Customer_Level", "Data_Source", "cbxReject"})
        f.box<QComboBox>(name)->setEditText(QStringLiteral("值"));

    f.box<QPushButton>("Button3")->click();
    // The cleared boxes are read back and built into a triple for the internal scope. A
    // description holding only its head proves that no condition survived.
    const AdvancedQueryInput in = f.dialog->input();
    const FilterTriple t = AdvancedQuery::build(QStringLiteral("Y"), in, Engine::SQLite);
    QCOMPARE(t.queryDescription, QStringLiteral("查询内部资料全部条件："));   // every condition is gone
    QVERIFY(f.box<QLineEdit>("Company_Name")->text().isEmpty());
    for (const char* name : {"Data_Type", "Area", "Customer_Level", "Data_Source", "cbxReject"})
        QVERIFY2(f.box<QComboBox>(name)->currentText().isEmpty(), name);
    // Clearing leaves the match mode and the exclusion words as they were, and shows no prompt.
    QCOMPARE(f.box<QComboBox>("cbxinclude")->currentText(), QStringLiteral("不包含"));
    QCOMPARE(f.box<QPlainTextEdit>("MemoNotInclude")->toPlainText(), QStringLiteral("广告"));
    QVERIFY(f.dialogs.shown.isEmpty());
}

void TestAdvancedQueryWindow::queryRunsInTheCustomerWindow_data() { addEngines(); }

// "查询" builds the triple from the boxes as typed, runs it in the customer window like the quick
// query (totals, page 1, the save button), and closes.
void TestAdvancedQueryWindow::queryRunsInTheCustomerWindow()
{
    QFETCH(Engine, engine);
    SKIP_WITHOUT_ENGINE(engine);
    Fixture f(engine);
    // This gives 130 numbered internal rows from "ABC公司", three internal rows whose names end in
    // "ABC", and five rows in the "N" scope. The window's "Y" scope therefore holds 133 rows.
    insertNumbered(*f.conn, 130, QStringLiteral("Y"), QStringLiteral("ABC公司"));
    QList<CustomerRow> endings;
    for (const char* name : {"甲公司ABC", "乙公司ABC", "丙公司ABC"}) {
        CustomerRow r;
        r.company = QString::fromUtf8(name);
        r.linkMan = QStringLiteral("联系人") + r.company.left(1);
        endings << r;
    }
    insertCustomers(*f.conn, endings);
    insertNumbered(*f.conn, 5, QStringLiteral("N"), QStringLiteral("ABC托管"));
    CustomerWindow& w = f.open();
    CustomerAQueryDialog& d = f.show();

    // Every box empty: the whole scope, the description only its head.
    f.query();
    QVERIFY2(f.dialogs.shown.isEmpty(), qPrintable(f.dialogs.texts().join(QLatin1Char('|'))));
    QVERIFY(!d.isVisible());
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(w.pager().filter().querySql, QStringLiteral("select * from Customer where 1=1 and Self_Data='Y' "));
    // The paging filter carries the same condition with each single quote doubled.
    QCOMPARE(w.pager().filter().pagingFilter, QStringLiteral(" Self_Data=''Y'' "));
    QCOMPARE(w.pager().filter().queryDescription, QStringLiteral("查询内部资料全部条件："));
    QCOMPARE(f.total(), QStringLiteral("查询出总数据条数为:133条"));
    // At 100 rows per page, 133 rows make two pages, the first holding 100 rows.
    QCOMPARE(f.inWindow<QLabel>("LbTotalPage")->text(), QStringLiteral("总页数为：2"));
    QCOMPARE(f.inWindow<QLabel>("LbCurrentPage")->text(), QStringLiteral("当前页为：1"));
    QCOMPARE(w.customerPage()->recordCount(), 100);
    QVERIFY(f.inWindow<QPushButton>("btSaveQuery")->isEnabled());
    for (const char* b : {"BtnFirst", "BtnPri", "BtnNext", "BtnLast"})   // more than one page
        QVERIFY2(f.inWindow<QPushButton>(b)->isEnabled(), b);

    // "右包含" with a blank kept in the pattern, a date bound from a date box, quotes doubled.
    f.show();
    f.setMode(QStringLiteral("右包含"));
    // Only the three names ending in "ABC" are found. The main contact still uses plain
    // containment whatever the company mode.
    f.type("Company_Name", QStringLiteral("ABC"));
    f.type("Main_LinkMan", QStringLiteral("联系人"));
    f.typeDate("Create_Date", QStringLiteral("2026-01-02"));
    f.box<QComboBox>("cbxReject")->setCurrentText(QStringLiteral("否"));
    f.query();
    QVERIFY2(f.dialogs.shown.isEmpty(), qPrintable(f.dialogs.texts().join(QLatin1Char('|'))));
    QCOMPARE(w.pager().filter().querySql,
             QStringLiteral("select * from Customer where 1=1 and Self_Data='Y' and Company_Name like '%ABC' "
                            "and main_linkman like '%联系人%' and Create_Date >= '2026-01-02' and RejectData = '否' "));
    QCOMPARE(w.pager().filter().pagingFilter,
             QStringLiteral(" Self_Data=''Y'' and Company_Name like ''%ABC'' and main_linkman like ''%联系人%'' "
                            "and Create_Date >= ''2026-01-02'' and RejectData = ''否'' "));
    QCOMPARE(w.pager().filter().queryDescription,
             QStringLiteral("查询内部资料全部条件：公司名称右包含->ABC;  主要联系人包含->联系人;  录入时间大于等于->2026-01-02; "
                            "退信数据为->否 "));
    QCOMPARE(f.total(), QStringLiteral("查询出总数据条数为:3条"));
    QCOMPARE(f.names(), sorted({"甲公司ABC", "乙公司ABC", "丙公司ABC"}));

    // The scope is the customer window's; a single quote keeps its meaning in both renderings.
    w.setSelfDataFlag(QStringLiteral("N"));
    f.show();
    f.setMode(QStringLiteral("左包含"));
    f.type("Company_Name", QStringLiteral("ABC"));
    // The dialog keeps its text between openings, so the previous run's boxes are emptied
    // explicitly.
    f.type("Main_LinkMan", QString());
    f.typeDate("Create_Date", QString());
    f.box<QComboBox>("cbxReject")->setCurrentText(QString());
    // The description shows the quote as typed, and the query still runs. No address among the
    // five rows holds that text, so the total is 0 rather than an error.
    f.type("Address", QStringLiteral("O'Neil"));
    f.query();
    QVERIFY2(f.dialogs.shown.isEmpty(), qPrintable(f.dialogs.texts().join(QLatin1Char('|'))));
    QCOMPARE(w.pager().filter().queryDescription,
             QStringLiteral("查询托管资料全部条件：公司名称左包含->ABC;  联系地址包含->O'Neil; "));
    QCOMPARE(f.total(), QStringLiteral("查询出总数据条数为:0条"));
    // With the address emptied, only left-contains "ABC" remains, which matches all five "N" rows
    // made from "ABC托管".
    f.type("Address", QString());
    f.show();
    f.query();
    QCOMPARE(f.total(), QStringLiteral("查询出总数据条数为:5条"));
}

void TestAdvancedQueryWindow::exclusionAndRangesFindRows_data() { addEngines(); }

// Through the dialog's own boxes: the word list excludes, capital bounds close the range at both
// ends, and a "to" date leaves out records stamped later that day.
void TestAdvancedQueryWindow::exclusionAndRangesFindRows()
{
    QFETCH(Engine, engine);
    SKIP_WITHOUT_ENGINE(engine);
    Fixture f(engine);
    // Each row shares one stamp between update and create date. The stamps sit around 2026-03-04
    // to test the inclusive day bound.
    const QList<std::tuple<QString, QString, QString>> rows{
        {"甲广告", "50", "2026-03-04 00:00:00"},   {"乙科技", "100", "2026-03-04 00:00:00"},
        {"丙律师", "150", "2026-03-04 09:30:00"}, {"丁贸易", "200", "2026-03-03 23:59:59"},
        {"戊贸易", "200.5", "2026-03-05 00:00:00"},
    };
    int n = 0;
    for (const auto& [name, capital, stamp] : rows)
        f.conn->execute(QStringLiteral("insert into Customer (Code, Self_Data, Data_Type, Company_Name, Register_Bankrol, "
                                       "Update_Date, Create_Date) values ('W%1','Y','企业数据','%2',%3,'%4','%4')")
                            .arg(++n)
                            .arg(name, capital, stamp));
    CustomerWindow& w = f.open();

    f.show();
    f.setMode(QStringLiteral("不包含"));
    // The help words exclude 甲广告 and 丙律师. 策划 matches nothing, yet each word still adds one "not
    // like" to both renderings.
    f.clickLink("Label25");   // 广告 策划 律师
    f.clickLink("Label23");
    f.query();
    QVERIFY2(f.dialogs.shown.isEmpty(), qPrintable(f.dialogs.texts().join(QLatin1Char('|'))));
    QCOMPARE(f.names(), sorted({"乙科技", "丁贸易", "戊贸易"}));
    QCOMPARE(w.pager().filter().querySql.count(QStringLiteral("not like")), 3);
    QCOMPARE(w.pager().filter().pagingFilter.count(QStringLiteral("not like")), 3);
    // The few rows fit one page: an advanced query leaves the page buttons as they were.
    QVERIFY(!f.inWindow<QPushButton>("BtnNext")->isEnabled());

    f.show();
    // Switching away and back re-shows the panel, which closing it had hidden, and empties the
    // company box before the words are reset.
    f.setMode(QStringLiteral("包含"));
    f.setMode(QStringLiteral("不包含"));
    f.clickLink("Label24");   // 重设: no words, no box text, no company condition
    // The padded bound is accepted and copied with its blanks into the SQL. Both ends of 100..200
    // are included, while 50 and 200.5 fall outside.
    f.type("Register_Bankrol", QStringLiteral(" 100 "));
    f.type("Register_Bankrol_To", QStringLiteral("200"));
    f.query();
    QCOMPARE(f.names(), sorted({"乙科技", "丙律师", "丁贸易"}));
    QVERIFY(w.pager().filter().querySql.contains(QStringLiteral("and Register_Bankrol >=  100  and Register_Bankrol <= 200 ")));

    f.show();
    f.type("Register_Bankrol", QString());
    f.type("Register_Bankrol_To", QString());
    // Same-day bounds keep 甲 and 乙, stamped at midnight. They drop 丙 at 09:30 that day, 丁 on the
    // day before and 戊 on the day after.
    f.typeDate("Update_Date", QStringLiteral("2026-03-04"));
    f.typeDate("Update_Date_To", QStringLiteral("2026-03-04"));
    f.query();
    QCOMPARE(f.names(), sorted({"甲广告", "乙科技"}));
    QCOMPARE(w.pager().filter().queryDescription,
             QStringLiteral("查询内部资料全部条件：修改时间大于等于->2026-03-04; 修改时间小于等于->2026-03-04; "));
    QVERIFY(f.dialogs.shown.isEmpty());
}

void TestAdvancedQueryWindow::refusedBoundsRunNothing_data()
{
    // Each row names the box, the text typed into it and the label the notice must quote.
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("label");
    QTest::newRow("capital from") << "Register_Bankrol" << "1 or 1=1" << "注册资金";
    QTest::newRow("capital to") << "Register_Bankrol_To" << "100); delete from Customer; --" << "注册资金 到";
    QTest::newRow("date") << "Update_Date_To" << "2026-02-30" << "更新日期 到";
}

// A capital bound that is no number, or a day that does not exist, is refused naming the box; no
// statement runs, the dialog stays open and the customer window keeps its last query.
void TestAdvancedQueryWindow::refusedBoundsRunNothing()
{
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QString, label);
    Fixture f;
    insertNumbered(*f.conn, 4);
    CustomerWindow& w = f.open();
    // A known query runs first and the save button is turned off. Any later change to the filter,
    // total or button would show that the refused query reached the window.
    w.runQuery(CustomerQuery::build(QStringLiteral("Y"), {}), true);
    const FilterTriple before = w.pager().filter();
    f.inWindow<QPushButton>("btSaveQuery")->setEnabled(false);

    CustomerAQueryDialog& d = f.show();
    // Date boxes take their text through DateBox, and the capital boxes through QLineEdit.
    if (box.contains(QStringLiteral("Date")))
        f.typeDate(qPrintable(box), text);
    else
        f.type(qPrintable(box), text);
    // The failing statement would show as an error: the table is gone while the dialog is asked.
    f.conn->execute(QStringLiteral("alter table Customer rename to Customer_gone"));
    f.query();
    // The table is restored right after the click, so the total read below comes from the real
    // table.
    f.conn->execute(QStringLiteral("alter table Customer_gone rename to Customer"));
    QCOMPARE(f.dialogs.count(QStringLiteral("error")), 0);
    QCOMPARE(f.dialogs.count(QStringLiteral("notice")), 1);
    // The notice quotes the box's label between “ and ”.
    QVERIFY2(f.dialogs.lastText().contains(QStringLiteral("“%1”").arg(label)), qPrintable(f.dialogs.lastText()));
    QVERIFY(d.isVisible());
    QCOMPARE(w.pager().filter().querySql, before.querySql);
    QCOMPARE(w.pager().filter().queryDescription, before.queryDescription);
    QCOMPARE(f.total(), QStringLiteral("查询出总数据条数为:4条"));
    QVERIFY(!f.inWindow<QPushButton>("btSaveQuery")->isEnabled());
    QWidget* refused = f.box<QWidget>(qPrintable(box));
    // Focus may land on the refused box itself or on a widget inside it, hence the ancestor check.
    QVERIFY(d.focusWidget() == refused || refused->isAncestorOf(d.focusWidget()));
}

void TestAdvancedQueryWindow::cancelLeavesTheWindowAndKeepsText()
{
    Fixture f;
    insertNumbered(*f.conn, 3);
    CustomerWindow& w = f.open();
    w.runQuery(CustomerQuery::build(QStringLiteral("Y"), {}), true);
    const FilterTriple before = w.pager().filter();
    f.inWindow<QPushButton>("btSaveQuery")->setEnabled(false);

    CustomerAQueryDialog& d = f.show();
    f.type("Company_Name", QStringLiteral("测试"));
    f.typeDate("Create_Date", QStringLiteral("2020-01-01"));
    // Button2 rejects the dialog without building or running anything.
    f.box<QPushButton>("Button2")->click();
    QVERIFY(!d.isVisible());
    QCOMPARE(d.result(), int(QDialog::Rejected));
    QCOMPARE(w.pager().filter().querySql, before.querySql);
    QCOMPARE(f.total(), QStringLiteral("查询出总数据条数为:3条"));
    QVERIFY(!f.inWindow<QPushButton>("btSaveQuery")->isEnabled());

    // The same dialog opens again with what was typed.
    f.show();
    QCOMPARE(f.box<QLineEdit>("Company_Name")->text(), QStringLiteral("测试"));
    QCOMPARE(f.box<DateBox>("Create_Date")->text(), QStringLiteral("2020-01-01"));
    QVERIFY(f.dialogs.shown.isEmpty());
}

// A statement the server refuses: the wait window and the dialog are gone before the error shows;
// the customer window keeps the renderings that were built.
void TestAdvancedQueryWindow::failureClosesBeforeReporting()
{
    Fixture f;
    CustomerWindow& w = f.open();
    CustomerAQueryDialog& d = f.show();
    // Created after show(), so the dialog is visible when watching starts. Until the test ends,
    // the probe replaces the scripted dialogs.
    VisibilityProbe probe(&d);
    f.type("Tel", QStringLiteral("010"));
    f.conn->execute(QStringLiteral("alter table Customer rename to Customer_gone"));
    f.query();
    QCOMPARE(probe.errors.size(), 1);
    QCOMPARE(probe.visibleAtError, QList<bool>{false});
    QVERIFY(!d.isVisible());
    // The filter was already set in the window when the statement failed, so the description names
    // the telephone condition.
    QCOMPARE(w.pager().filter().queryDescription, QStringLiteral("查询内部资料全部条件：电话包含->010; "));
    QVERIFY(!f.inWindow<QPushButton>("btSaveQuery")->isEnabled());
}

void TestAdvancedQueryWindow::areaListRefilledAtDropDown()
{
    Fixture f;
    f.conn->execute(QStringLiteral("insert into Area (Name) values (' 华东 ')"));
    f.open();
    f.show();
    auto* area = f.box<QComboBox>("Area");
    area->setEditText(QStringLiteral("我打的字"));
    // The expected list is a leading empty entry followed by every name in the Area table,
    // trimmed, in the order the table returns them. For example, ' 华东 ' appears as "华东".
    QStringList expected{QString()};
    Cursor names = f.conn->query(QStringLiteral("select Name from Area"));
    while (names.next())
        expected << names.value(0).toString().trimmed();
    QVERIFY(expected.contains(QStringLiteral("华东")));
    // Opening the popup refills the list from the table while keeping the typed edit text.
    area->showPopup();
    QCOMPARE(itemsOf(area), expected);
    QCOMPARE(area->currentText(), QStringLiteral("我打的字"));
    area->hidePopup();
    // A name added while the dialog is open appears at the next drop-down.
    f.conn->execute(QStringLiteral("insert into Area (Name) values ('新区域')"));
    area->showPopup();
    QCOMPARE(itemsOf(area), expected << QStringLiteral("新区域"));
    area->hidePopup();

    // A failing refill is reported and the list stays closed.
    f.conn->execute(QStringLiteral("alter table Area rename to Area_gone"));
    area->showPopup();
    QCOMPARE(f.dialogs.count(QStringLiteral("error")), 1);
    QCOMPARE(area->currentText(), QStringLiteral("我打的字"));
    // Renamed back so the table exists again for the rest of the fixture's life.
    f.conn->execute(QStringLiteral("alter table Area_gone rename to Area"));
}

// The opening the customer window's button asks for: modal, centred on its owner, once made.
void TestAdvancedQueryWindow::opensModallyFromTheCustomerWindow()
{
    Fixture f;
    insertNumbered(*f.conn, 2);
    CustomerWindow& w = f.open();
    // A separate owner with known geometry, so the centring can be measured against it.
    QWidget owner;
    owner.setGeometry(100, 80, 1200, 800);
    owner.show();
    CustomerAQueryDialog dialog(&owner);
    bool modal = false;
    QPoint offset;
    // The zero-delay timer fires once showFor has entered the dialog's modal loop, so the checks
    // run while the dialog is modal. Clicking query then ends the loop.
    QTimer::singleShot(0, &dialog, [&] {
        modal = dialog.isModal() && QApplication::activeModalWidget() == &dialog;
        offset = dialog.frameGeometry().center() - owner.frameGeometry().center();
        dialog.findChild<QLineEdit*>(QStringLiteral("Main_LinkMan"))->setText(QStringLiteral("联系人2"));
        dialog.findChild<QPushButton*>(QStringLiteral("Button1"))->click();
    });
    // showFor returns Accepted once the query has run in w.
    QCOMPARE(dialog.showFor(&w), int(QDialog::Accepted));
    QVERIFY(modal);
    QVERIFY2(qAbs(offset.x()) <= 2 && qAbs(offset.y()) <= 2, qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
    // Only one of the two rows has a main contact containing "联系人2".
    QCOMPARE(f.total(), QStringLiteral("查询出总数据条数为:1条"));
}

void TestAdvancedQueryWindow::screenshot()
{
    // When this variable names no folder, the test skips, so ordinary runs write no files.
    const QString dir = qEnvironmentVariable("ORVANE_SHOTS");
    if (dir.isEmpty())
        QSKIP("ORVANE_SHOTS names no folder for pictures");
    Fixture f;
    f.open();
    CustomerAQueryDialog& d = f.show();
    f.type("Main_LinkMan", QStringLiteral("王"));
    f.typeDate("Update_Date", QStringLiteral("2026-01-01"));
    f.setMode(QStringLiteral("不包含"));
    f.clickLink("Label25");
    QCoreApplication::processEvents();
    // The wait that follows holds the dialog on screen for the number of milliseconds in the
    // second variable, which is zero when that variable is unset.
    QVERIFY(d.grab().save(dir + QStringLiteral("/advanced_query_exclusion.png")));
    // Time for a picture of the whole screen, window frame included.
    QTest::qWait(qEnvironmentVariableIntValue("ORVANE_SHOTS_HOLD"));
}

// QTEST_MAIN creates the QApplication the widgets need.
QTEST_MAIN(TestAdvancedQueryWindow)
#include "tst_advanced_query_window.moc"
