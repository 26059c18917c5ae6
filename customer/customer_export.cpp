/*
 * Writes customer rows into a workbook sheet: row 1 takes the captions and each later row one
 * customer, with every non-null value as text. captions() and columns() are parallel lists,
 * matched index for index. write() looks up each column's family in the Customer catalog, narrows
 * a "select *" query to the sheet's columns and streams the rows. It throws DbError for a missing
 * column or for a row past the sheet's limit. exportFolder() and newFilePath() pick where the
 * workbook goes, independently of write().
 */
#include "customer/customer_export.h"

#include "customer/customer_rules.h"
#include "office/workbook_writer.h"
#include "platform/connection.h"
#include "platform/cursor.h"
#include "platform/data_set.h"
#include "platform/db_error.h"
#include "platform/sql_dialect.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <array>

// Entry c heads sheet column c+1 and belongs to columns()[c]; both lists must keep ColumnCount
// entries, since write() indexes them from 0 to ColumnCount-1.
const QStringList& CustomerExport::captions()
{
    static const QStringList list{
        QStringLiteral("客户编号"), QStringLiteral("公司名称"), QStringLiteral("地址"),     QStringLiteral("联系人"),
        QStringLiteral("职位"),     QStringLiteral("电话"),     QStringLiteral("传真"),     QStringLiteral("邮编"),
        QStringLiteral("网址"),     QStringLiteral("邮箱"),     QStringLiteral("注册资金"), QStringLiteral("成立日期"),
        QStringLiteral("数据类型"), QStringLiteral("行业"),     QStringLiteral("行政区域"), QStringLiteral("客户来源"),
        QStringLiteral("经济性质"), QStringLiteral("身份证号"), QStringLiteral("职业"),     QStringLiteral("性别"),
        QStringLiteral("出生日期"), QStringLiteral("城市"),     QStringLiteral("托管人"),   QStringLiteral("车牌号码"),
        QStringLiteral("车辆品牌"), QStringLiteral("制造商名"),
    };
    return list;
}

const QStringList& CustomerExport::columns()
{
    static const QStringList list{
        QStringLiteral("Code"),          QStringLiteral("Company_Name"),     QStringLiteral("Address"),
        QStringLiteral("Main_LinkMan"),  QStringLiteral("Position_Name"),    QStringLiteral("Tel"),
        QStringLiteral("Fax"),           QStringLiteral("Post_Code"),        QStringLiteral("Http"),
        QStringLiteral("Email"),         QStringLiteral("Register_Bankrol"), QStringLiteral("Register_Date"),
        QStringLiteral("Data_Type"),     QStringLiteral("Trade"),            QStringLiteral("Area"),
        QStringLiteral("Data_Source"),   QStringLiteral("Company_Property"), QStringLiteral("ID_Card"),
        QStringLiteral("Job_Desc"),      QStringLiteral("Sex"),              QStringLiteral("Born_Date"),
        QStringLiteral("City"),          QStringLiteral("Trustee"),          QStringLiteral("Car_Code"),
        QStringLiteral("Car_Name"),      QStringLiteral("Car_Made_From"),
    };
    return list;
}

CustomerExport::CustomerExport(Connection& connection) : m_conn(connection) {}

// The caption row uses one of the writer's rows, so one fewer row is left for data.
qint64 CustomerExport::maxRows() { return WorkbookWriter::MaxRows - 1; }

QString CustomerExport::tooManyRowsText(qint64 total)
{
    return QStringLiteral("要导出的数据有 %1 条，超过了一张工作表能容纳的 %2 条。请缩小查询范围后再导出。").arg(total).arg(maxRows());
}

QString CustomerExport::confirmText() { return QStringLiteral("确认导出excel表吗？"); }
QString CustomerExport::doneText() { return QStringLiteral("数据导出完成!"); }

qint64 CustomerExport::write(const QString& querySql, WorkbookWriter& writer, const std::function<void(qint64)>& progress)
{
    // The catalog gives each column's family on both engines alike (SQLite's driver reports dates as text).
    const TableInfo& table = m_conn.tableInfo(QStringLiteral("Customer"));
    std::array<FieldFamily, ColumnCount> families{};
    for (int c = 0; c < ColumnCount; ++c) {
        const int i = table.indexOf(columns()[c]);
        // A column the catalog lacks counts as Text, so its values are written with toString().
        families[size_t(c)] = i >= 0 ? table.columns[i].family : FieldFamily::Text;
    }

    writer.applyExportFormat();
    for (int c = 0; c < ColumnCount; ++c)
        writer.setCellText(1, c + 1, captions()[c]);

    // A query of every column ("select * from ...", as the customer queries are) is asked for the
    // sheet's columns only: the engine and its driver then hand over half the values a row.
    static const QRegularExpression everyColumn(QStringLiteral(R"(^\s*select\s+\*\s+from\s)"), QRegularExpression::CaseInsensitiveOption);
    QString sql = querySql;
    // The match includes the whitespace after "from", so "SELECT *  FROM Customer where X" becomes
    // "select Code,Company_Name,...,Car_Made_From from Customer where X".
    if (const QRegularExpressionMatch m = everyColumn.match(sql); m.hasMatch())
        sql.replace(0, m.capturedLength(), QStringLiteral("select ") + columns().join(QLatin1Char(',')) + QStringLiteral(" from "));
    Cursor rows = m_conn.query(sql);
    std::array<int, ColumnCount> at{};
    // Positions are found by name, so the query may return its columns in any order. A missing
    // column stops the export before any data row is written.
    for (int c = 0; c < ColumnCount; ++c) {
        at[size_t(c)] = rows.columnIndex(columns()[c]);
        if (at[size_t(c)] < 0)
            throw DbError(QStringLiteral("查询结果中没有字段 %1，无法导出").arg(columns()[c]));
    }
    qint64 written = 0;
    while (rows.next()) {
        // The limit is checked only when one more row arrives, so the total reported is the rows
        // reached so far plus one, not the query's full count.
        if (written == maxRows())
            throw DbError(tooManyRowsText(written + 1));
        // The first data row (written 0) goes to sheet row 2, below the captions.
        const int sheetRow = int(written) + 2;
        for (int c = 0; c < ColumnCount; ++c) {
            const QVariant raw = rows.value(at[size_t(c)]);
            // A null value leaves its cell empty rather than writing text.
            if (raw.isNull())
                continue;
            const FieldFamily family = families[size_t(c)];
            // Non-text values are first made typed and then formatted by DataSet::textOf, so dates
            // and numbers come out as the data set shows them.
            const QString text = family == FieldFamily::Text ? raw.toString() : DataSet::textOf(family, SqlDialect::typedValue(family, raw));
            writer.setCellText(sheetRow, c + 1, text);
        }
        ++written;
        if (progress)
            progress(written);
    }
    writer.close();
    return written;
}

QString CustomerExport::exportFolder()
{
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to the home folder when the platform reports no documents location.
    if (documents.isEmpty())
        documents = QDir::homePath();
    const QString folder = QDir(documents).filePath(QStringLiteral("Orvane导出"));
    if (!QDir().mkpath(folder))
        throw DbError(QStringLiteral("无法建立导出文件夹 %1").arg(QDir::toNativeSeparators(folder)));
    return folder;
}

QString CustomerExport::newFilePath(const QString& folder, const QString& selfDataFlag, const QDateTime& moment)
{
    const QString base = CustomerRules::scopeTitle(selfDataFlag) + QLatin1Char('_') + moment.toString(QStringLiteral("yyyyMMdd_HHmmss"));
    QString path = QDir(folder).filePath(base + QStringLiteral(".xlsx"));
    // When base.xlsx exists, base_2.xlsx is tried, then base_3.xlsx, and so on, until a name is
    // free.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QDir(folder).filePath(QStringLiteral("%1_%2.xlsx").arg(base).arg(n));
    return path;
}
