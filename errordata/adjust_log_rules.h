#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

class DataSet;

// The rules of the error-data log (table Adjust_log): the window's filter statement, its captions
// and texts, and what adding and editing a row set. No widgets: the window and orvane-cli use it.
class AdjustLogRules {
public:
    // What the filter panel holds.
    struct Filter {
        QString customerName;   // edQryCName: part of the name, "%" and "_" act as patterns
        QString dataType;       // cbxDataType
        QString adjustFlag;     // cbxAdjustFlag: correctedText() or notCorrectedText(); other text adds nothing
    };

    static QString title();              // "更改错误数据"
    // The window caption for an edit mode: the title, "--增加" (1) or "--修改" (2) after it.
    static QString caption(int editMode);
    static QString initialSql();         // "select * from Adjust_log"
    // "select * from Adjust_log where 1=1  " followed by one piece per filled box; the typed texts
    // have their single quotes doubled.
    static QString filterSql(const Filter& filter);

    static QString correctedText();      // "已更正": Adjust_Flag 1
    static QString notCorrectedText();   // "末更正": Adjust_Flag 0 (the spelling the users know)
    static QStringList dataTypeItems();  // empty, "企业数据", "个人数据"
    static QStringList adjustFlagItems();// empty, "已更正", "末更正"

    static QString nameRequiredText();   // "客户名称不能为空"
    static QString deleteQuestion();     // "确实要删除当前数据吗？"
    // True when a row may be saved: the name box holds some text.
    static bool nameGiven(const QString& customerName) { return !customerName.isEmpty(); }

    // A new row at the end of rows, in Insert state, created now. Adjust_Flag starts at 0.
    static void beginAdd(DataSet& rows, const QDateTime& now = QDateTime::currentDateTime());
    // The current row in Edit state; its creation date is renewed each time editing begins.
    static void beginEdit(DataSet& rows, const QDateTime& now = QDateTime::currentDateTime());
};
