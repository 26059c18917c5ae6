#pragma once

#include "customer/advanced_query.h"

#include <QDialog>
#include <QPointer>

class CustomerWindow;
class DateBox;
class PickListBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The advanced customer query (frmCustomerAQuery): conditions on many columns of the customer
// records, a company-name match mode and a list of words company names must not contain. "查询"
// builds the filter triple and runs it in the customer window that opened the dialog. Made once
// and kept for the whole run, so its boxes keep what was typed from one opening to the next.
class CustomerAQueryDialog : public QDialog {
    Q_OBJECT
public:
    explicit CustomerAQueryDialog(QWidget* parent = nullptr);

    // Shows the dialog modally, centred on its owner, for the customer window's scope; "查询" runs
    // the query there.
    int showFor(CustomerWindow* customers);
    // The customer window "查询" runs in (set by showFor; tests set it without showing).
    void setCustomerWindow(CustomerWindow* customers) { m_customers = customers; }

    // What the controls hold, dates as YYYY-MM-DD.
    AdvancedQueryInput input() const;

    // Handlers, named after the controls that trigger them.
    void Button1Click();       // "查询"
    void Button2Click();       // "取消"
    void Button3Click();       // "消空条件"
    void cbxincludeChange();   // match mode changed
    bool AreaDropDown();       // the area list refilled from table Area
    void Label26Click();       // "增加"
    void Label24Click();       // "重设"
    void Label25Click();       // "帮助"
    void Label23Click();       // "关闭显示"

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* textBox(const char* name);
    QComboBox* dropDown(const char* name, const QStringList& items);
    DateBox* dateBox(const char* name);
    void placePanel();
    void centreOnOwner();

    QPointer<CustomerWindow> m_customers;

    QGroupBox* GroupBox1 = nullptr;
    QLineEdit* Company_Name = nullptr;
    QComboBox* cbxinclude = nullptr;
    QComboBox* Data_Type = nullptr;
    QLineEdit* Main_LinkMan = nullptr;
    PickListBox* Area = nullptr;
    QComboBox* Customer_Level = nullptr;
    QComboBox* Data_Source = nullptr;
    QLineEdit* Tel_Area_Code = nullptr;
    QLineEdit* Post_Code = nullptr;
    QLineEdit* Tel = nullptr;
    QLineEdit* Fax = nullptr;
    QLineEdit* Http = nullptr;
    QLineEdit* Email = nullptr;
    QLineEdit* Register_Bankrol = nullptr;
    QLineEdit* Register_Bankrol_To = nullptr;
    DateBox* Register_Date = nullptr;
    DateBox* Register_Date_To = nullptr;
    DateBox* Update_Date = nullptr;
    DateBox* Update_Date_To = nullptr;
    DateBox* Create_Date = nullptr;
    DateBox* Create_Date_To = nullptr;
    QLineEdit* Address = nullptr;
    QComboBox* cbxReject = nullptr;
    QLineEdit* Trade = nullptr;
    QLineEdit* Position_Name = nullptr;
    QLineEdit* Trustee = nullptr;
    QLineEdit* Other_LinkMans = nullptr;
    QLineEdit* Car_Name = nullptr;

    QFrame* Panel1 = nullptr;
    QPlainTextEdit* MemoNotInclude = nullptr;
    QLabel* Label26 = nullptr;   // "增加"
    QLabel* Label24 = nullptr;   // "重设"
    QLabel* Label25 = nullptr;   // "帮助"
    QLabel* Label23 = nullptr;   // "关闭显示"

    QPushButton* Button1 = nullptr;   // "查询"
    QPushButton* Button2 = nullptr;   // "取消"
    QPushButton* Button3 = nullptr;   // "消空条件"
};
