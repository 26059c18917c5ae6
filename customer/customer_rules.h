#pragma once

#include "platform/statement.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

class Connection;
class DataModule;
class DataSet;

// The record rules of the customer window: defaults of a new record, the duplicate test, the save
// checks, captions by edit mode, rights and pick lists. No widgets: the window and the import use them.
class CustomerRules {
public:
    explicit CustomerRules(Connection& connection);

    // "内部客户资料" for scope Y, "托管客户资料" otherwise.
    static QString scopeTitle(const QString& selfDataFlag);
    // The window caption for an edit mode: the scope's title with the suffix of EditModeRules::caption.
    static QString editModeCaption(const QString& selfDataFlag, int editMode);

    // The duplicate test's statement, or the empty text when the data type asks for none.
    static QString customerExistsSql(const QString& companyName, const QString& mainLinkMan, const QString& selfDataFlag,
                                     const QString& dataType, const QString& address);
    bool CustomerExists(const QString& companyName, const QString& mainLinkMan, const QString& selfDataFlag,
                        const QString& dataType, const QString& address);

    // The duplicate test of many rows in a row (the import): the conditions of customerExistsSql
    // with the values bound instead of spliced, each form prepared once, so the engine does not parse
    // and plan a statement per row. It answers as CustomerExists does.
    class RepeatTest {
    public:
        explicit RepeatTest(Connection& connection);
        bool operator()(const QString& companyName, const QString& mainLinkMan, const QString& selfDataFlag,
                        const QString& dataType, const QString& address);

        // Which of the test's statements a row takes.
        enum Form { None, Company, CompanyLinkMan, Person, FormCount };
        static Form formOf(const QString& dataType, const QString& mainLinkMan);
        // The statement of a form other than None, with "?" for its values.
        static QString sql(Form form);
        static QVariantList values(Form form, const QString& companyName, const QString& mainLinkMan,
                                   const QString& selfDataFlag, const QString& dataType, const QString& address);
        // The prepared statement of a form other than None, for runs sent with others (Pipeline).
        Statement& statement(Form form);

    private:
        Connection& m_conn;
        Statement m_statements[FormCount];   // each prepared at its first use
    };

    // Fills the pending new row: code with prefix I (scope Y) or O, scope, both dates the same
    // moment, RejectData "否". Data_Type gets no default.
    static void applyNewRecordDefaults(DataSet& page, const QString& selfDataFlag, DataModule& dataModule);
    // Editing a record begins: Update_Date becomes now.
    static void beginEdit(DataSet& page);

    // What the save checks decided, in the order they run.
    enum class SaveVerdict { Save, Duplicate, NotPending, NoDataType, NoName };
    struct SaveInput {
        int editMode = 0;
        bool pending = false;   // the page data set is inserting or editing
        QString dataType;
        QString companyName;
        QString mainLinkMan;
        QString address;
        QString selfDataFlag;
    };
    // Runs the duplicate query when the rules ask for it (adding, with a company name or linkman).
    SaveVerdict checkSave(const SaveInput& input);
    // The save checks and, when they pass, the post of the page's pending row, as one step: where the
    // duplicate test runs, it runs in a writing transaction that holds the lock of the record's scope,
    // data type and name, so another workstation adding the same customer waits and then finds it.
    // beforePost moves the controls' values into the row. A commit that fails puts the row back to
    // pending and throws.
    SaveVerdict save(const SaveInput& input, DataSet& page, const std::function<void()>& beforePost = {});
    // The key that serialises inserts of one customer (see Transaction::lock).
    static QString insertLockKey(const QString& companyName, const QString& mainLinkMan, const QString& selfDataFlag,
                                 const QString& dataType);
    // The text shown for a refusal; empty for Save and NotPending.
    static QString verdictText(SaveVerdict verdict);

    static QString pickListSql(const QString& table);
    // An empty item first, then the names trimmed, in the order the server gives them.
    QStringList pickListItems(const QString& table);

    struct Rights {
        bool add = false;        // New
        bool edit = false;       // Edit
        bool remove = false;     // Del
        bool import = false;     // Import
        bool exportData = false; // Export
        bool print = false;      // Print
        bool query = false;      // Query: SB_Qry and SB_AQry
    };
    // The current user's rights as the customer window obeys them.
    static Rights readRights(DataModule& dataModule);

private:
    Connection& m_conn;
};
