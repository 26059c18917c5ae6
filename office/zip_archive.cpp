/*
 * Wraps one minizip handle, which has a single current entry. contains, readAll and openStream
 * each close any open stream first, because locating another entry moves that current entry.
 * readStream returns 0 when no stream is open. Errors are thrown as DbError naming the file with
 * native separators.
 */
#include "office/zip_archive.h"

#include "platform/db_error.h"

#include <QDir>
#include <QFile>
#include <minizip/unzip.h>

namespace {

unzFile handle(void* zip) { return static_cast<unzFile>(zip); }

} // namespace

ZipArchive::ZipArchive(const QString& path) : m_path(path)
{
    // QFile::encodeName converts the path to the local 8-bit file-name encoding that minizip
    // expects.
    m_zip = unzOpen64(QFile::encodeName(path).constData());
    if (!m_zip)
        throw DbError(QStringLiteral("文件 %1 不是有效的 xlsx 工作簿，或已损坏").arg(QDir::toNativeSeparators(path)));
}

ZipArchive::~ZipArchive()
{
    closeStream();
    unzClose(handle(m_zip));
}

void ZipArchive::damaged(const QString& name) const
{
    throw DbError(QStringLiteral("工作簿 %1 已损坏（无法读取其中的 %2）").arg(QDir::toNativeSeparators(m_path), name));
}

bool ZipArchive::locate(const QString& name)
{
    // 2: without regard to letter case.
    return unzLocateFile(handle(m_zip), name.toUtf8().constData(), 2) == UNZ_OK;
}

bool ZipArchive::contains(const QString& name)
{
    closeStream();
    return locate(name);
}

QByteArray ZipArchive::readAll(const QString& name)
{
    openStream(name);
    QByteArray data;
    char buffer[65536];
    // Reads in 64 KiB pieces until readStream reports 0 at the end of the entry.
    for (int n; (n = readStream(buffer, sizeof buffer)) > 0;)
        data.append(buffer, n);
    closeStream();
    return data;
}

void ZipArchive::openStream(const QString& name)
{
    closeStream();
    // An entry that is missing or cannot be opened throws, and m_streaming stays false.
    if (!locate(name) || unzOpenCurrentFile(handle(m_zip)) != UNZ_OK)
        damaged(name);
    m_streaming = true;
    m_streamName = name;
}

int ZipArchive::readStream(char* buffer, int size)
{
    if (!m_streaming)
        return 0;
    const int n = unzReadCurrentFile(handle(m_zip), buffer, unsigned(size));
    if (n < 0)
        damaged(m_streamName);
    return n;
}

void ZipArchive::closeStream()
{
    if (!m_streaming)
        return;
    m_streaming = false;
    // A CRC mismatch shows only here, at the end of an entry read in full; an entry left early says nothing.
    unzCloseCurrentFile(handle(m_zip));
}
