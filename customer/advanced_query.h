#pragma once

#include "customer/customer_query.h"
#include "platform/connection_settings.h"

#include <QList>
#include <QString>
#include <QStringList>

// How the company name is matched (the items of cbxinclude).
enum class CompanyMatch {
    Contains,   // "包含"
    Left,       // "左包含": begins with
    Right,      // "右包含": ends with
    Exclude,    // "不包含": none of the words of the word list
};

// What the advanced query's controls hold, as typed. Dates are YYYY-MM-DD or empty.
struct AdvancedQueryInput {
    QString companyName;          // Company_Name; in the mode Exclude it only switches the condition on
    CompanyMatch match = CompanyMatch::Contains;   // cbxinclude
    QStringList excludeWords;     // MemoNotInclude, one word per line
    QString linkMan;              // Main_LinkMan
    QString dataType;             // Data_Type
    QString area;                 // Area
    QString level;                // Customer_Level
    QString source;               // Data_Source
    QString telAreaCode;          // Tel_Area_Code
    QString postCode;             // Post_Code
    QString tel;                  // Tel
    QString fax;                  // Fax
    QString http;                 // Http
    QString email;                // Email
    QString capitalFrom;          // Register_Bankrol
    QString capitalTo;            // Register_Bankrol_To
    QString registerFrom;         // Register_Date
    QString registerTo;           // Register_Date_To
    QString updateFrom;           // Update_Date
    QString updateTo;             // Update_Date_To
    QString createFrom;           // Create_Date
    QString createTo;             // Create_Date_To
    QString address;              // Address
    QString trade;                // Trade
    QString position;             // Position_Name
    QString trustee;              // Trustee
    QString otherLinkMans;        // Other_LinkMans
    QString reject;               // cbxReject
    QString carName;              // Car_Name
};

// Builds the filter triple of the advanced query. A condition counts when its text is not empty
// (the company name and the capital bounds: not empty after trimming); every fragment holds the text
// as typed. Values have their quotes doubled in QuerySql and twice in PagingFilter; the capital
// bounds go in unquoted and must therefore be numbers (see check()).
class AdvancedQuery {
public:
    // The items of the match-mode list, in order, and the mode of an item (Contains for none).
    static QStringList matchModeTexts();
    static QString matchModeText(CompanyMatch match);
    static bool matchModeFrom(const QString& text, CompanyMatch* match);

    // True for a capital bound the query may use: after trimming, an optional sign, digits and an
    // optional fraction ("1000", "-2.5", " 30 "). The empty text is no bound and passes too.
    static bool isCapitalBound(const QString& text);
    // True for the empty text or a date written YYYY-MM-DD that exists.
    static bool isDateBound(const QString& text);

    // Why the input may not run, one entry per refused control, in the order of the controls.
    struct Refusal {
        QString control;   // the control's name: "Register_Bankrol", "Update_Date_To" ...
        QString text;      // the message, naming the box by its label
    };
    static QList<Refusal> check(const AdvancedQueryInput& input);

    // The triple for the scope; PagingFilter starts with one blank. Throws std::invalid_argument
    // when check() refuses the input, so no unchecked text ever reaches a statement.
    // A date bound is the start of its day. The embedded engine keeps date-times as text
    // "YYYY-MM-DD hh:mm:ss", where the bare date sorts before the day's midnight, so there an upper
    // bound is written with its midnight ("<= '2026-01-31 00:00:00'"); the description is the same.
    static FilterTriple build(const QString& selfDataFlag, const AdvancedQueryInput& input,
                              Engine engine);

    // What "增加" puts in the company-name box: the non-blank words separated by single blanks.
    static QString joinedWords(const QStringList& words);
    // The three example words of "帮助".
    static QStringList exampleWords();
};
