/*
 * Builds the modal advanced-query dialog of the customer window. It holds a grid of labelled text
 * boxes, drop-downs and date boxes, a floating panel for words the company name must not contain,
 * and query, clear and cancel buttons. input() reads every control into an AdvancedQueryInput. The
 * query button checks that input, reports the refusals and focuses the first refused control. It
 * then builds the filter for the customer window given to showFor() and runs it there behind the
 * wait window. Choosing the Exclude mode shows the word panel and disables the name box, whose
 * text then only switches the exclusion on; the panel's links fill, reset or replace it.
 */
#include "customer/customer_aquery_dialog.h"

#include "core/data_module.h"
#include "core/wait_indicator.h"
#include "customer/customer_rules.h"
#include "customer/customer_window.h"
#include "platform/connection.h"
#include "platform/date_text.h"
#include "platform/db_error.h"
#include "widgets/date_box.h"
#include "widgets/dialogs.h"
#include "widgets/pick_list_box.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <functional>
#include <stdexcept>

namespace {

// A text link: underlined, with a hand cursor, running its action on a click.
class LinkLabel final : public QLabel {
public:
    LinkLabel(const QString& text, std::function<void()> action, QWidget* parent)
        : QLabel(text, parent), m_action(std::move(action))
    {
        // Blue underlined text with a hand cursor; the action runs on release, not on press.
        QFont f = font();
        f.setUnderline(true);
        setFont(f);
        setCursor(Qt::PointingHandCursor);
        QPalette p = palette();
        p.setColor(QPalette::WindowText, QColor(0, 0, 0xcc));
        setPalette(p);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QLabel::mouseReleaseEvent(event);
        // Fires only for a left-button release inside the label, so pressing and then dragging off
        // cancels the click.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_action();
    }

private:
    std::function<void()> m_action;
};

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    // Captions are right-aligned against their controls.
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// A date box's text as a condition: empty, the day YYYY-MM-DD, or (what no date reads from) the
// text as typed, which the query's check refuses naming the box.
QString dateCondition(const DateBox* box)
{
    // Blank gives no bound; text that DateText parses is normalised to its day, dropping any time;
    // anything else passes through as typed, so check() refuses it and names this box.
    const QString text = box->text();
    if (text.trimmed().isEmpty())
        return {};
    const QDateTime moment = DateText::parse(text.trimmed());
    return moment.isValid() ? DateText::fromDate(moment.date()) : text;
}

} // namespace

CustomerAQueryDialog::CustomerAQueryDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmCustomerAQuery"));
    setWindowTitle(QStringLiteral("高级查询窗口"));
    setModal(true);

    auto* outer = new QVBoxLayout(this);
    // The dialog takes exactly its layout's size; Panel1 is outside the layout, so it never
    // enlarges the dialog.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    // GroupBox1 must exist before textBox, dropDown and dateBox run, because they create their
    // controls inside it.
    GroupBox1 = new QGroupBox(QStringLiteral("选择条件"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* g = new QGridLayout(GroupBox1);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(6);

    Company_Name = textBox("Company_Name");
    cbxinclude = new QComboBox(GroupBox1);
    cbxinclude->setObjectName(QStringLiteral("cbxinclude"));
    cbxinclude->addItems(AdvancedQuery::matchModeTexts());
    cbxinclude->setCurrentIndex(0);
    // Connected after index 0 is set, so filling the list does not run cbxincludeChange.
    connect(cbxinclude, &QComboBox::currentIndexChanged, this, &CustomerAQueryDialog::cbxincludeChange);
    // Each drop-down starts on an empty item, the state that adds no condition.
    Data_Type = dropDown("Data_Type", {QString(), QStringLiteral("企业数据"), QStringLiteral("个人数据")});
    Main_LinkMan = textBox("Main_LinkMan");
    // The area list starts with only an empty item; its refill callback loads the Area dictionary
    // items through AreaDropDown.
    Area = new PickListBox(GroupBox1);
    Area->setObjectName(QStringLiteral("Area"));
    Area->setTable(QStringLiteral("Area"));
    Area->addItem(QString());
    Area->setRefill([this](PickListBox*) { return AreaDropDown(); });
    Customer_Level = dropDown("Customer_Level", {QString(), QStringLiteral("VIP"), QStringLiteral("普通"), QStringLiteral("白金"),
                                                 QStringLiteral("钻石")});
    Data_Source = dropDown("Data_Source", {QString(), QStringLiteral("网上"), QStringLiteral("展会"), QStringLiteral("人工"),
                                           QStringLiteral("报刊")});
    Tel_Area_Code = textBox("Tel_Area_Code");
    Post_Code = textBox("Post_Code");
    Tel = textBox("Tel");
    Fax = textBox("Fax");
    Http = textBox("Http");
    Email = textBox("Email");
    Register_Bankrol = textBox("Register_Bankrol");
    Register_Bankrol_To = textBox("Register_Bankrol_To");
    Register_Date = dateBox("Register_Date");
    Register_Date_To = dateBox("Register_Date_To");
    Update_Date = dateBox("Update_Date");
    Update_Date_To = dateBox("Update_Date_To");
    Create_Date = dateBox("Create_Date");
    Create_Date_To = dateBox("Create_Date_To");
    Address = textBox("Address");
    cbxReject = dropDown("cbxReject", {QString(), QStringLiteral("是"), QStringLiteral("否")});
    Trade = textBox("Trade");
    Position_Name = textBox("Position_Name");
    Trustee = textBox("Trustee");
    Other_LinkMans = textBox("Other_LinkMans");
    Car_Name = textBox("Car_Name");

    // Puts a from control and a to control on one row with "到" between them, both stretching
    // equally.
    auto pair = [this](QWidget* from, QWidget* to) {
        auto* holder = new QWidget(GroupBox1);
        auto* h = new QHBoxLayout(holder);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(4);
        h->addWidget(from, 1);
        h->addWidget(new QLabel(QStringLiteral("到"), holder));
        h->addWidget(to, 1);
        return holder;
    };
    auto* company = new QWidget(GroupBox1);
    {
        auto* h = new QHBoxLayout(company);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(4);
        h->addWidget(Company_Name, 1);
        h->addWidget(cbxinclude);
    }

    // Two columns of labelled controls, in the order of the conditions.
    const QList<std::pair<QString, QWidget*>> cells{
        {QStringLiteral("公司名称："), company},
        {QStringLiteral("数据类型："), Data_Type},
        {QStringLiteral("联系人："), Main_LinkMan},
        {QStringLiteral("行政区域："), Area},
        {QStringLiteral("客户等级："), Customer_Level},
        {QStringLiteral("客户来源："), Data_Source},
        {QStringLiteral("区号："), Tel_Area_Code},
        {QStringLiteral("邮政编号："), Post_Code},
        {QStringLiteral("电话号码："), Tel},
        {QStringLiteral("传真号码："), Fax},
        {QStringLiteral("网址："), Http},
        {QStringLiteral("邮箱："), Email},
        {QStringLiteral("注册资金："), pair(Register_Bankrol, Register_Bankrol_To)},
        {QStringLiteral("成立日期："), pair(Register_Date, Register_Date_To)},
        {QStringLiteral("更新日期："), pair(Update_Date, Update_Date_To)},
        {QStringLiteral("录入日期："), pair(Create_Date, Create_Date_To)},
        {QStringLiteral("联系地址："), Address},
        {QStringLiteral("退信数据："), cbxReject},
        {QStringLiteral("经营范围："), Trade},
        {QStringLiteral("职位名称："), Position_Name},
        {QStringLiteral("托管人："), Trustee},
        {QStringLiteral("其他联系人关键字："), Other_LinkMans},
        {QStringLiteral("车辆品牌："), Car_Name},
    };
    // Cell i goes to row i/2 and column pair (i%2)*2: cell 5 (客户来源) lands in row 2, with the label
    // in column 2 and the control in column 3. The 23 cells fill 12 rows, and the last row has
    // only its left half.
    for (int i = 0; i < cells.size(); ++i) {
        const int row = i / 2;
        const int col = (i % 2) * 2;
        QLabel* label = caption(cells[i].first, GroupBox1);
        label->setBuddy(cells[i].second);
        g->addWidget(label, row, col);
        g->addWidget(cells[i].second, row, col + 1);
    }
    // Columns 1 and 3 hold the controls; the label columns keep their natural width.
    g->setColumnMinimumWidth(1, 300);
    g->setColumnMinimumWidth(3, 300);
    outer->addWidget(GroupBox1);

    auto* buttons = new QHBoxLayout;
    Button3 = new QPushButton(QStringLiteral("消空条件"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button1 = new QPushButton(QStringLiteral("查询"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // As the default button it runs the query when Enter is pressed in a box.
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("取消"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    connect(Button3, &QPushButton::clicked, this, &CustomerAQueryDialog::Button3Click);
    connect(Button1, &QPushButton::clicked, this, &CustomerAQueryDialog::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &CustomerAQueryDialog::Button2Click);
    buttons->addStretch(1);
    buttons->addWidget(Button3);
    buttons->addSpacing(24);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    outer->addLayout(buttons);

    // The exclusion panel lies over the group box, just below the match-mode list; it is not part
    // of the layout.
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(2);
    // The filled background keeps the group box beneath it from showing through.
    Panel1->setAutoFillBackground(true);
    auto* pv = new QVBoxLayout(Panel1);
    pv->setContentsMargins(6, 6, 6, 6);
    pv->setSpacing(4);
    auto* hint = new QLabel(QStringLiteral("公司名称不包含的词（每行一个）："), Panel1);
    MemoNotInclude = new QPlainTextEdit(Panel1);
    MemoNotInclude->setObjectName(QStringLiteral("MemoNotInclude"));
    // Tab leaves the word list instead of inserting a tab character.
    MemoNotInclude->setTabChangesFocus(true);
    auto* links = new QHBoxLayout;
    Label26 = new LinkLabel(QStringLiteral("增加"), [this] { Label26Click(); }, Panel1);
    Label26->setObjectName(QStringLiteral("Label26"));
    Label24 = new LinkLabel(QStringLiteral("重设"), [this] { Label24Click(); }, Panel1);
    Label24->setObjectName(QStringLiteral("Label24"));
    Label25 = new LinkLabel(QStringLiteral("帮助"), [this] { Label25Click(); }, Panel1);
    Label25->setObjectName(QStringLiteral("Label25"));
    Label23 = new LinkLabel(QStringLiteral("关闭显示"), [this] { Label23Click(); }, Panel1);
    Label23->setObjectName(QStringLiteral("Label23"));
    for (QLabel* l : {Label26, Label24, Label25})
        links->addWidget(l);
    links->addStretch(1);
    links->addWidget(Label23);
    pv->addWidget(hint);
    pv->addWidget(MemoNotInclude, 1);
    pv->addLayout(links);
    // The starting size; placePanel keeps the height and widens the panel to at least the match
    // list's width.
    Panel1->resize(300, 170);
    // Hidden until the Exclude mode is chosen.
    Panel1->hide();
}

QLineEdit* CustomerAQueryDialog::textBox(const char* name)
{
    auto* e = new QLineEdit(GroupBox1);
    // The object names equal the control names that Refusal uses, which Button1Click looks up with
    // findChild.
    e->setObjectName(QLatin1String(name));
    return e;
}

QComboBox* CustomerAQueryDialog::dropDown(const char* name, const QStringList& items)
{
    auto* b = new QComboBox(GroupBox1);
    b->setObjectName(QLatin1String(name));
    // Editable, so a value outside the list can be typed and is read by currentText(); NoInsert
    // keeps typed values out of the list.
    b->setEditable(true);
    b->setInsertPolicy(QComboBox::NoInsert);
    b->addItems(items);
    b->setCurrentIndex(0);
    return b;
}

DateBox* CustomerAQueryDialog::dateBox(const char* name)
{
    auto* d = new DateBox(GroupBox1);
    d->setObjectName(QLatin1String(name));
    return d;
}

AdvancedQueryInput CustomerAQueryDialog::input() const
{
    AdvancedQueryInput in;
    in.companyName = Company_Name->text();
    if (!AdvancedQuery::matchModeFrom(cbxinclude->currentText(), &in.match))
        in.companyName.clear();   // no known mode: no company-name condition
    // One word per line; empty lines stay in the list and are skipped by build().
    in.excludeWords = MemoNotInclude->toPlainText().split(QLatin1Char('\n'));
    in.linkMan = Main_LinkMan->text();
    in.dataType = Data_Type->currentText();
    in.area = Area->currentText();
    in.level = Customer_Level->currentText();
    in.source = Data_Source->currentText();
    in.telAreaCode = Tel_Area_Code->text();
    in.postCode = Post_Code->text();
    in.tel = Tel->text();
    in.fax = Fax->text();
    in.http = Http->text();
    in.email = Email->text();
    in.capitalFrom = Register_Bankrol->text();
    in.capitalTo = Register_Bankrol_To->text();
    // A parsable date reaches check() already as YYYY-MM-DD.
    in.registerFrom = dateCondition(Register_Date);
    in.registerTo = dateCondition(Register_Date_To);
    in.updateFrom = dateCondition(Update_Date);
    in.updateTo = dateCondition(Update_Date_To);
    in.createFrom = dateCondition(Create_Date);
    in.createTo = dateCondition(Create_Date_To);
    in.address = Address->text();
    in.reject = cbxReject->currentText();
    in.trade = Trade->text();
    in.position = Position_Name->text();
    in.trustee = Trustee->text();
    in.otherLinkMans = Other_LinkMans->text();
    in.carName = Car_Name->text();
    return in;
}

int CustomerAQueryDialog::showFor(CustomerWindow* customers)
{
    // Remembers the customer window the query will run in. The dialog is sized before it is
    // centred so its frame size is current, and the call blocks until the dialog closes, returning
    // exec()'s result.
    m_customers = customers;
    adjustSize();
    centreOnOwner();
    return exec();
}

void CustomerAQueryDialog::centreOnOwner()
{
    // Centres on the parent's top-level window, or else on the customer window's. A hidden or
    // missing owner falls back to the available area of the dialog's screen or of the primary
    // screen, and with no screen the position is left unchanged.
    QWidget* owner = parentWidget() ? parentWidget()->window() : (m_customers ? m_customers->window() : nullptr);
    QRect area = owner && owner->isVisible() ? owner->frameGeometry() : QRect();
    if (!area.isValid()) {
        const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
        if (!s)
            return;
        area = s->availableGeometry();
    }
    QRect frame = frameGeometry();
    frame.moveCenter(area.center());
    move(frame.topLeft());
}

void CustomerAQueryDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Placed once the dialog is shown, when the match list has its final geometry.
    placePanel();
}

void CustomerAQueryDialog::placePanel()
{
    // Just below the match list, in dialog coordinates.
    const QPoint below = cbxinclude->mapTo(this, QPoint(0, cbxinclude->height() + 1));
    const int width = qMax(Panel1->width(), cbxinclude->width());
    // Clamped to keep a 4-pixel right margin but never left of 0: with a dialog 700 wide, a panel
    // 300 wide and the list at x 500, x = min(500, 396) = 396.
    const int x = qMax(0, qMin(below.x(), this->width() - width - 4));
    Panel1->setGeometry(x, below.y(), width, Panel1->height());
    // Raised above the group box it overlaps.
    Panel1->raise();
}

void CustomerAQueryDialog::Button1Click()
{
    const AdvancedQueryInput in = input();
    const QList<AdvancedQuery::Refusal> refusals = AdvancedQuery::check(in);
    // Every refusal is shown in one notice, one per line, and focus goes to the first refused
    // control, found by its object name.
    if (!refusals.isEmpty()) {
        QStringList texts;
        for (const AdvancedQuery::Refusal& r : refusals)
            texts << r.text;
        dialogs().notice(this, texts.join(QLatin1Char('\n')));
        if (auto* box = findChild<QWidget*>(refusals.first().control))
            box->setFocus();
        return;
    }
    // QPointer becomes null if the customer window is destroyed, so it is tested here and again
    // before the error is shown.
    QPointer<CustomerWindow> customers = m_customers;
    if (!customers) {
        dialogs().notice(this, QStringLiteral("请先打开客户资料窗口"));
        return;
    }

    // The dialog and the wait window close before a failure is reported; the customer window keeps
    // the renderings that were built.
    QString failure;
    {
        // The scope hides the wait window before accept() and before any error message;
        // processEvents lets the wait window paint first.
        WaitScope wait;
        QCoreApplication::processEvents();
        try {
            // build() throws std::invalid_argument on refused input and executeQuery may throw
            // DbError; both end up as a message text instead of leaving the slot.
            const FilterTriple filter =
                AdvancedQuery::build(customers->selfDataFlag(), in, DM_Init().connection().engine());
            customers->executeQuery(filter, false);
        } catch (const DbError& e) {
            failure = e.message();
        } catch (const std::exception& e) {
            failure = QString::fromLocal8Bit(e.what());
        }
    }
    // Lets the screen repaint once the wait window is hidden, then closes the dialog before any
    // error is shown.
    QCoreApplication::processEvents();
    accept();
    if (!failure.isEmpty())
        dialogs().error(customers ? static_cast<QWidget*>(customers) : parentWidget(), failure);
}

void CustomerAQueryDialog::Button2Click() { reject(); }

void CustomerAQueryDialog::Button3Click()
{
    // Single-line boxes, the editable drop-downs' and the date boxes' own text lines alike; the
    // match-mode list is a fixed list and keeps its choice, the word list is not touched.
    for (QLineEdit* e : findChildren<QLineEdit*>())
        e->clear();
}

void CustomerAQueryDialog::cbxincludeChange()
{
    CompanyMatch match = CompanyMatch::Contains;
    const bool known = AdvancedQuery::matchModeFrom(cbxinclude->currentText(), &match);
    if (known && match == CompanyMatch::Exclude) {
        placePanel();
        Panel1->show();
        Company_Name->setEnabled(false);
        MemoNotInclude->setFocus();
        return;
    }
    Panel1->hide();
    Company_Name->setEnabled(true);
    Company_Name->clear();
}

bool CustomerAQueryDialog::AreaDropDown()
{
    // Loads the items of the Area picker's table from the database; failures go through
    // reportFailures, whose result is returned.
    return reportFailures(this, [this] { Area->setItems(CustomerRules(DM_Init().connection()).pickListItems(Area->table())); });
}

void CustomerAQueryDialog::Label26Click()
{
    // In Exclude mode the name box must be non-blank for build() to use the words, so joining the
    // words into it switches the exclusion on; with only blank lines the box ends up empty.
    Company_Name->setText(AdvancedQuery::joinedWords(MemoNotInclude->toPlainText().split(QLatin1Char('\n'))));
}

void CustomerAQueryDialog::Label24Click()
{
    // Clearing the name box as well switches the exclusion off.
    MemoNotInclude->clear();
    Company_Name->clear();
}

void CustomerAQueryDialog::Label25Click()
{
    // Replaces the word list with the example words, one per line; the name box keeps its text.
    MemoNotInclude->setPlainText(AdvancedQuery::exampleWords().join(QLatin1Char('\n')));
}

void CustomerAQueryDialog::Label23Click()
{
    // Closing the panel also joins the words into the name box, so the typed words still apply
    // after the panel is gone.
    Panel1->hide();
    Label26Click();
}
