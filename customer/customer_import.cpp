#include "customer/customer_import.h"

#include "core/data_module.h"
#include "customer/customer_export.h"
#include "customer/customer_rules.h"
#include "office/workbook_reader.h"
#include "platform/data_set.h"
#include "platform/db_error.h"
#include "platform/sql_text.h"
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
    QString code;
    QDateTime moment;
    QStringList cells;   // columns 2 to 26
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
    CustomerRules rules(conn);
    const QString prefix = scope == QLatin1String("Y") ? QStringLiteral("I") : QStringLiteral("O");

    DataSet table(conn);
    table.setSql(QStringLiteral("select * from Customer where 1>1"));
    table.open();

    // Fields are set in the order the sheet gives them, each through its text assignment.
    auto insert = [&](const Written& w) {
        table.append();
        table.setValue(QStringLiteral("Code"), w.code);
        for (int i = 0; i < middleFields().size(); ++i)
            table.setAsString(middleFields()[i], w.cells[i]);
        table.setValue(QStringLiteral("Update_Date"), w.moment);
        table.setValue(QStringLiteral("Create_Date"), w.moment);
        table.setValue(QStringLiteral("Self_Data"), scope);
        for (int i = 0; i < lastFields().size(); ++i)
            table.setAsString(lastFields()[i], w.cells[middleFields().size() + i]);
        table.setValue(QStringLiteral("RejectData"), QStringLiteral("否"));
        table.post();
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
        // The data set keeps the rows it posted; a fresh one per batch keeps memory flat.
        table.close();
        table.open();
    };

    const int lastRow = reader.rowsInUse();
    try {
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
            if (rules.CustomerExists(company, linkMan, scope, dataType, address)) {
                ++counts.skipped;
                if (progress)
                    progress(r - 1);
                continue;
            }
            if (reader.cellText(r, 13).isEmpty()) {
                commit();
                return true;
            }
            Written w;
            w.sheetRow = r;
            // A code this program gave in an earlier run can still be stored: step on past it. Only the
            // key is asked for, which the engine answers from the code's index alone.
            do
                w.code = m_dm.NewCustomerCode(prefix);
            while (conn.hasRows(QStringLiteral("select 1 from Customer where Code='") + SqlText::escape(w.code) + QLatin1Char('\'')));
            w.moment = QDateTime::currentDateTime();
            w.cells.reserve(CustomerExport::ColumnCount - 1);
            for (int c = 2; c <= CustomerExport::ColumnCount; ++c)
                w.cells << reader.cellText(r, c);
            try {
                insert(w);
            } catch (const DbError& e) {
                table.cancel();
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
        const std::vector<Written> again = std::move(batch);
        tx.reset();
        if (again.empty())
            throw;
        try {
            if (table.isEditing())
                table.cancel();
            table.close();
            table.open();
            Transaction retry(conn);
            for (const Written& w : again)
                insert(w);
            retry.commit();
        } catch (const DbError& e) {
            counts.imported -= qint64(again.size());
            throw DbError(failure.message() + QStringLiteral("\n此前的 %1 条也未能保存：%2").arg(again.size()).arg(e.message()));
        }
        throw;
    }
}
