#include "office/workbook_writer.h"

#include "platform/db_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <xlsxwriter.h>

namespace {

QString errorText(lxw_error error) { return QString::fromUtf8(lxw_strerror(error)); }

} // namespace

struct WorkbookWriter::Impl {
    QString path;
    QByteArray nativePath;
    QByteArray tmpdir;
    lxw_workbook* workbook = nullptr;
    lxw_worksheet* sheet = nullptr;
    lxw_format* format = nullptr;   // the cells' format once the export look is applied
    int lastRow = 0;
    bool closed = false;

    void fail(const QString& what) const
    {
        throw DbError(QStringLiteral("写入电子表格文件 %1 失败：%2").arg(QDir::toNativeSeparators(path), what));
    }
};

WorkbookWriter::WorkbookWriter(const QString& path) : d(std::make_unique<Impl>())
{
    d->path = path;
    d->nativePath = QFile::encodeName(path);
    // Rows wait in a temporary file beside the workbook until it is closed, so a full /tmp does not
    // stop an export whose own folder has room.
    d->tmpdir = QFile::encodeName(QFileInfo(path).absolutePath());
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = d->tmpdir.data();
    d->workbook = workbook_new_opt(d->nativePath.constData(), &options);
    if (!d->workbook)
        d->fail(QStringLiteral("无法创建工作簿"));
    d->sheet = workbook_add_worksheet(d->workbook, nullptr);
    if (!d->sheet) {
        workbook_close(d->workbook);
        d->workbook = nullptr;
        QFile::remove(path);
        d->fail(QStringLiteral("无法创建工作表"));
    }
}

WorkbookWriter::~WorkbookWriter()
{
    if (d->closed || !d->workbook)
        return;
    // An unfinished workbook: let the library free what it holds, then take the file away.
    workbook_close(d->workbook);
    QFile::remove(d->path);
}

QString WorkbookWriter::path() const { return d->path; }

void WorkbookWriter::applyExportFormat()
{
    if (d->lastRow > 0)
        d->fail(QStringLiteral("格式须在写入数据之前设置"));
    lxw_format* f = workbook_add_format(d->workbook);
    format_set_font_name(f, "Courier New");
    format_set_font_color(f, LXW_COLOR_BLACK);
    format_set_font_size(f, 9);
    format_set_align(f, LXW_ALIGN_CENTER);
    format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
    d->format = f;
    // Empty cells take the look too: every column carries the format, every row the height.
    if (const lxw_error e = worksheet_set_column(d->sheet, 0, MaxColumns - 1, LXW_DEF_COL_WIDTH, f); e != LXW_NO_ERROR)
        d->fail(errorText(e));
    worksheet_set_default_row(d->sheet, 15, LXW_FALSE);
}

void WorkbookWriter::setCellText(int row, int column, const QString& text)
{
    if (d->closed)
        d->fail(QStringLiteral("工作簿已关闭"));
    if (row < 1 || row > MaxRows || column < 1 || column > MaxColumns)
        d->fail(QStringLiteral("单元格(%1, %2)超出了工作表的范围（最多 %3 行、%4 列）").arg(row).arg(column).arg(MaxRows).arg(MaxColumns));
    if (row < d->lastRow)
        d->fail(QStringLiteral("第 %1 行已写完，不能再写入").arg(row));
    d->lastRow = row;
    if (text.isEmpty())
        return;
    const QByteArray utf8 = text.toUtf8();
    const lxw_error e = worksheet_write_string(d->sheet, lxw_row_t(row - 1), lxw_col_t(column - 1), utf8.constData(), d->format);
    if (e != LXW_NO_ERROR)
        d->fail(QStringLiteral("单元格(%1, %2)：%3").arg(row).arg(column).arg(errorText(e)));
}

void WorkbookWriter::close()
{
    if (d->closed)
        return;
    d->closed = true;
    const lxw_error e = workbook_close(d->workbook);
    d->workbook = nullptr;
    if (e != LXW_NO_ERROR) {
        QFile::remove(d->path);
        d->fail(errorText(e));
    }
}
