#include "customer/customer_import.h"

#include "core/data_module.h"
#include "customer/customer_export.h"
#include "customer/customer_rules.h"
#include "office/workbook_reader.h"
#include "platform/data_set.h"
#include "platform/db_error.h"
#include "platform/connection.h"
#include "platform/sql_dialect.h"
#include "platform/statement.h"
#include "platform/transaction.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <optional>
#include <vector>

namespace {

// Columns 2 to 22 of the sheet go to these fields in this order, columns 23 to 26 to the last four.
const QStringList& middleFields()
{
    static const QStringList fields = CustomerExport::columns().mid(1, 21);
    return fields;
}
const QStringList& lastFields()
{
    static const QStringList fields = CustomerExport::columns().mid(22, 4);
    return fields;
}

// One inserted row as it went in, to be written again when its transaction had to be given up.
struct Written {
    int sheetRow = 0;
    QVariantList values;   // bound to the insert, in its column order
};

} // namespace

CustomerImport::CustomerImport(DataModule& dataModule) : m_dm(dataModule) {}

QString CustomerImport::countsText(const Counts& counts)
{
    return QStringLiteral("成功导入数据") + QString::number(counts.imported) + QStringLiteral("条") + QLatin1Char('\r')
           + QStringLiteral("因重复没有导入的有:") + QString::number(counts.skipped) + QStringLiteral("条");
}

QString CustomerImport::emptyDataTypeText() { return QStringLiteral("检查到 数据类型 为空，将不被导入"); }

QString CustomerImport::fileFilter()
{
    return QStringLiteral("电子表格 (*.xlsx *.xls *.csv);;Excel 工作簿 (*.xlsx);;Excel 97-2003 工作簿 (*.xls);;CSV 文件 (*.csv);;所有文件 (*)");
}

bool CustomerImport::run(WorkbookReader& reader, const QString& scope, Counts& counts, const std::function<void(qint64)>& progress)
{
    Connection& conn = m_dm.connection();
    CustomerRules::RepeatTest repeats(conn);
    const QString prefix = scope == QLatin1String("Y") ? QStringLiteral("I") : QStringLiteral("O");

    // One insert, prepared once, of the columns in the order the sheet fills them; every value goes
    // through the conversion a typed-in field takes (DataSet::valueOfText), so a cell its column
    // cannot take stops the import as it would stop a save.
    const TableInfo& table = conn.tableInfo(QStringLiteral("Customer"));
    const QStringList names = QStringList{QStringLiteral("Code")} + middleFields()
                              + QStringList{QStringLiteral("Update_Date"), QStringLiteral("Create_Date"), QStringLiteral("Self_Data")}
                              + lastFields() + QStringList{QStringLiteral("RejectData")};
    std::vector<ColumnInfo> columns;
    QStringList columnNames, marks;
    for (const QString& name : names) {
        const int i = table.indexOf(name);
        if (i < 0)
            throw DbError(QStringLiteral("数据表 %1 中没有字段 %2").arg(table.name, name));
        columns.push_back(table.columns[i]);
        columnNames << table.columns[i].name;
        marks << conn.dialect().parameter(table.columns[i].family);
    }
    // A code this program gave in an earlier run (or another workstation) can still be stored: then
    // the insert stores nothing, as the unique index of codes says, and the row takes the next code.
    // One statement instead of a look-up before each insert.
    Statement insertRow = conn.prepare(QStringLiteral("insert into %1 (%2) values (%3) on conflict (Code) do nothing")
                                           .arg(table.name, columnNames.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));

    auto valuesOf = [&](const QString& code, const QDateTime& moment, const QStringList& cells) {
        QVariantList v;
        v.reserve(qsizetype(columns.size()));
        auto put = [&](const QVariant& typed) {
            const FieldFamily family = columns[size_t(v.size())].family;
            v << SqlDialect::bindValue(family, SqlDialect::typedValue(family, typed));
        };
        auto putText = [&](const QString& text) {
            const ColumnInfo& c = columns[size_t(v.size())];
            put(DataSet::valueOfText(c.family, text, c.name));
        };
        put(code);
        for (int i = 0; i < middleFields().size(); ++i)
            putText(cells[i]);
        put(moment);
        put(moment);
        put(scope);
        for (int i = 0; i < lastFields().size(); ++i)
            putText(cells[middleFields().size() + i]);
        put(QStringLiteral("否"));
        return v;
    };

    std::optional<Transaction> tx;
    std::vector<Written> batch;
    QElapsedTimer sinceCommit;
    auto commit = [&] {
        if (tx) {
            tx->commit();
            tx.reset();
        }
        batch.clear();
    };

    const int lastRow = reader.rowsInUse();
    try {
        QStringList cells;
        for (int r = 2; r <= lastRow; ++r) {
            if (!tx) {
                // A writing transaction: another workstation adding the same customer meanwhile
                // waits for this batch, and this batch for it, so the duplicate test holds.
                tx.emplace(conn, Transaction::Mode::Writing);
                sinceCommit.start();
            }
            const QString company = reader.cellText(r, 2);
            const QString dataType = reader.cellText(r, 13);
            const QString address = reader.cellText(r, 3);
            const QString linkMan = reader.cellText(r, 4);
            tx->lock(CustomerRules::insertLockKey(company, linkMan, scope, dataType));
            if (repeats(company, linkMan, scope, dataType, address)) {
                ++counts.skipped;
                if (progress)
                    progress(r - 1);
                continue;
            }
            if (dataType.isEmpty()) {
                commit();
                return true;
            }
            cells.clear();
            for (int c = 2; c <= CustomerExport::ColumnCount; ++c)
                cells << reader.cellText(r, c);
            Written w;
            w.sheetRow = r;
            try {
                w.values = valuesOf(m_dm.NewCustomerCode(prefix), QDateTime::currentDateTime(), cells);
                while (insertRow.execute(w.values) == 0)
                    w.values[0] = SqlDialect::bindValue(columns[0].family, m_dm.NewCustomerCode(prefix));
            } catch (const DbError& e) {
                throw DbError(QStringLiteral("第 %1 行没有导入：%2").arg(r).arg(e.message()));
            }
            batch.push_back(std::move(w));
            ++counts.imported;
            if (progress)
                progress(r - 1);
            if (batch.size() >= size_t(BatchRows) || sinceCommit.elapsed() >= 1000)
                commit();
        }
        commit();
        return false;
    } catch (const DbError& failure) {
        // The failed statement may have spoilt the open transaction (PostgreSQL refuses everything
        // after an error): give it up and write the rows it held once more, so that every row
        // counted as imported is stored.
        std::vector<Written> again = std::move(batch);
        tx.reset();
        if (again.empty())
            throw;
        try {
            Transaction retry(conn);
            for (Written& w : again)
                while (insertRow.execute(w.values) == 0)
                    w.values[0] = SqlDialect::bindValue(columns[0].family, m_dm.NewCustomerCode(prefix));
            retry.commit();
        } catch (const DbError& e) {
            counts.imported -= qint64(again.size());
            throw DbError(failure.message() + QStringLiteral("\n此前的 %1 条也未能保存：%2").arg(again.size()).arg(e.message()));
        }
        throw;
    }
}
