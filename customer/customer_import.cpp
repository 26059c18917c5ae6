#include "customer/customer_import.h"

#include "core/data_module.h"
#include "customer/customer_export.h"
#include "customer/customer_rules.h"
#include "office/workbook_reader.h"
#include "platform/data_set.h"
#include "platform/db_error.h"
#include "platform/connection.h"
#include "platform/pipeline.h"
#include "platform/sql_dialect.h"
#include "platform/statement.h"
#include "platform/transaction.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <algorithm>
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

// One row of the sheet, as read ahead.
struct SheetRow {
    using RepeatTest = CustomerRules::RepeatTest;
    int number = 0;
    QStringList cells;   // columns 2 to 26
    QString company() const { return cells[0]; }
    QString address() const { return cells[1]; }
    QString linkMan() const { return cells[2]; }
    QString dataType() const { return cells[11]; }
    RepeatTest::Form form() const { return RepeatTest::formOf(dataType(), linkMan()); }
    QVariantList testValues(const QString& scope) const
    {
        return RepeatTest::values(form(), company(), linkMan(), scope, dataType(), address());
    }
    QString lockKey(const QString& scope) const { return CustomerRules::insertLockKey(company(), linkMan(), scope, dataType()); }
};

// One inserted row as it went in, to be written again when its transaction had to be given up.
struct Written {
    SheetRow row;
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
    using RepeatTest = CustomerRules::RepeatTest;
    Connection& conn = m_dm.connection();
    RepeatTest repeats(conn);
    const QString prefix = scope == QLatin1String("Y") ? QStringLiteral("I") : QStringLiteral("O");

    // The columns in the order the sheet fills them; every value goes through the conversion a
    // typed-in field takes (DataSet::valueOfText), so a cell its column cannot take stops the import
    // as it would stop a save.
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
    // Rows sent together carry the duplicate test as a condition of their insert as well.
    const QString into = QStringLiteral("insert into %1 (%2) ").arg(table.name, columnNames.join(QLatin1Char(',')));
    const QString onConflict = QStringLiteral(" on conflict (Code) do nothing");
    Statement insertRow = conn.prepare(into + QStringLiteral("values (") + marks.join(QLatin1Char(',')) + QLatin1Char(')') + onConflict);
    Statement insertUnlessRepeated[RepeatTest::FormCount];
    auto statementFor = [&](RepeatTest::Form form) -> Statement& {
        if (form == RepeatTest::None)
            return insertRow;
        Statement& s = insertUnlessRepeated[form];
        if (s.isNull())
            s = conn.prepare(into + QStringLiteral("select ") + marks.join(QLatin1Char(',')) + QStringLiteral(" where not exists (")
                             + RepeatTest::sql(form) + QLatin1Char(')') + onConflict);
        return s;
    };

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
    auto newCode = [&] { return SqlDialect::bindValue(columns[0].family, m_dm.NewCustomerCode(prefix)); };
    // Stores the row, its code replaced by the next one for as long as the code is taken.
    auto insertWithFreeCode = [&](QVariantList& values) {
        while (insertRow.execute(values) == 0)
            values[0] = newCode();
    };
    auto isRepeat = [&](const SheetRow& row) { return repeats(row.company(), row.linkMan(), scope, row.dataType(), row.address()); };

    // Rows are read ahead a batch at a time: the batch's transaction takes the insert locks of all
    // its rows at its start (Transaction::lockAll), in one statement and in the order every
    // workstation follows, instead of one lock per row.
    std::vector<SheetRow> rows;
    std::optional<DbError> readFailure;

    std::optional<Transaction> tx;
    std::vector<Written> batch;
    QElapsedTimer sinceCommit;
    auto commit = [&] {
        if (tx) {
            tx->commit();
            tx.reset();
            conn.rowsAdded(table.name, qint64(batch.size()));
        }
        batch.clear();
    };
    auto stored = [&](Written&& w) {
        batch.push_back(std::move(w));
        ++counts.imported;
    };
    auto rowFailed = [](int number, const DbError& e) {
        return DbError(QStringLiteral("第 %1 行没有导入：%2").arg(number).arg(e.message()));
    };

    // One row alone: the duplicate test comes first, so a repeated row is skipped whatever its
    // cells hold; a taken code is replaced until the row is stored.
    auto importOne = [&](const SheetRow& row) {
        try {
            if (isRepeat(row)) {
                ++counts.skipped;
                return;
            }
            Written w{row, valuesOf(m_dm.NewCustomerCode(prefix), QDateTime::currentDateTime(), row.cells)};
            insertWithFreeCode(w.values);
            stored(std::move(w));
        } catch (const DbError& e) {
            throw rowFailed(row.number, e);
        }
    };

    // Where the engine takes runs together (a server), rows whose cells convert are handed over
    // together (Pipeline) instead of one at a time: per row the duplicate
    // test and the insert that stores the row unless it is a repeat, so that a row stored without
    // a repeat and a row not stored with one are told apart; the engine runs them in sheet order,
    // so each row's test sees the rows before it. A row not stored that is no repeat met a taken
    // code: then the rows are taken back to the savepoint and run one at a time.
    struct Sent {
        Written written;
        bool tested = false;   // a duplicate test run precedes its insert
    };
    auto importTogether = [&](std::vector<Sent>& sent) {
        Pipeline pipeline(conn);
        for (Sent& s : sent) {
            const RepeatTest::Form form = s.written.row.form();
            const QVariantList test = s.written.row.testValues(scope);
            s.tested = form != RepeatTest::None;
            if (s.tested)
                pipeline.add(repeats.statement(form), test);
            pipeline.add(statementFor(form), s.written.values + test);
        }
        conn.execute(QStringLiteral("savepoint orvane_import_rows"));
        const Pipeline::Result result = pipeline.run();
        std::vector<bool> in;   // of each row whose every run completed: stored, or skipped as a repeat
        for (size_t at = 0; in.size() < sent.size();) {
            const Sent& s = sent[in.size()];
            const size_t runs = s.tested ? 2 : 1;
            if (at + runs > result.outcomes.size())
                break;
            const bool repeat = s.tested && result.outcomes[at].yieldedRow;
            const bool added = result.outcomes[at + runs - 1].changed > 0;
            at += runs;
            if (!added && !repeat) {
                conn.execute(QStringLiteral("rollback to savepoint orvane_import_rows"));
                conn.execute(QStringLiteral("release savepoint orvane_import_rows"));
                for (const Sent& again : sent)
                    importOne(again.written.row);
                return;
            }
            in.push_back(added);
        }
        for (size_t k = 0; k < in.size(); ++k) {
            if (in[k])
                stored(std::move(sent[k].written));
            else
                ++counts.skipped;
        }
        if (!result.failure) {
            conn.execute(QStringLiteral("release savepoint orvane_import_rows"));
            return;
        }
        throw rowFailed(sent[std::min(in.size(), sent.size() - 1)].written.row.number, *result.failure);
    };

    const bool together = Pipeline::runsTogether(conn);
    const int lastRow = reader.rowsInUse();
    try {
        for (int next = 2; next <= lastRow;) {
            rows.clear();
            try {
                for (; next <= lastRow && rows.size() < size_t(BatchRows); ++next) {
                    SheetRow row;
                    row.number = next;
                    for (int c = 2; c <= CustomerExport::ColumnCount; ++c)
                        row.cells << reader.cellText(next, c);
                    rows.push_back(std::move(row));
                }
            } catch (const DbError& e) {
                // The rows read before the failure are imported first.
                readFailure = e;
                next = lastRow + 1;
            }
            for (size_t i = 0; i < rows.size();) {
                if (!tx) {
                    // A writing transaction: another workstation adding the same customer meanwhile
                    // waits for this batch, and this batch for it, so the duplicate test holds. (A
                    // transaction that holds the whole file goes on into the next batch with no keys
                    // of its own to take.)
                    tx.emplace(conn, Transaction::Mode::Writing);
                    sinceCommit.start();
                    QStringList keys;
                    for (size_t j = i; j < rows.size(); ++j)
                        keys << rows[j].lockKey(scope);
                    tx->lockAll(keys);
                }
                // The rows up to one that stops the import or whose cells do not convert.
                std::vector<Sent> sent;
                for (; together && i < rows.size() && !rows[i].dataType().isEmpty(); ++i) {
                    Sent s;
                    s.written.row = rows[i];
                    try {
                        s.written.values = valuesOf(m_dm.NewCustomerCode(prefix), QDateTime::currentDateTime(), rows[i].cells);
                    } catch (const DbError&) {
                        break;
                    }
                    sent.push_back(std::move(s));
                }
                if (!sent.empty()) {
                    importTogether(sent);
                    if (progress)
                        progress(sent.back().written.row.number - 1);
                }
                if (i < rows.size()) {
                    // (A row without a data type is never a repeat: the test asks for none.)
                    if (rows[i].dataType().isEmpty()) {
                        commit();
                        return true;
                    }
                    importOne(rows[i]);
                    if (progress)
                        progress(rows[i].number - 1);
                    ++i;
                }
                if (sinceCommit.elapsed() >= 1000 || batch.size() >= size_t(TransactionRows))
                    commit();
            }
            // Keys locked one by one are let go with the batch, before the next batch's are taken.
            if (tx && tx->locksEachKey())
                commit();
        }
        commit();
        if (readFailure)
            throw *readFailure;
        return false;
    } catch (const DbError& failure) {
        // The failed statement may have spoilt the open transaction (PostgreSQL refuses everything
        // after an error): give it up and write the rows it held once more, so that every row
        // counted as imported is stored. Another workstation may have stored the same customers
        // meanwhile: the rows take their locks and duplicate test again, and a row that is a repeat
        // now counts as one.
        std::vector<Written> again = std::move(batch);
        tx.reset();
        if (again.empty())
            throw;
        try {
            Transaction retry(conn, Transaction::Mode::Writing);
            QStringList keys;
            for (const Written& w : again)
                keys << w.row.lockKey(scope);
            retry.lockAll(keys);
            qint64 nowRepeated = 0;
            for (Written& w : again) {
                if (isRepeat(w.row)) {
                    ++nowRepeated;
                    continue;
                }
                insertWithFreeCode(w.values);
            }
            retry.commit();
            counts.imported -= nowRepeated;
            counts.skipped += nowRepeated;
        } catch (const DbError& e) {
            counts.imported -= qint64(again.size());
            throw DbError(failure.message() + QStringLiteral("\n此前的 %1 条也未能保存：%2").arg(again.size()).arg(e.message()));
        }
        throw;
    }
}
