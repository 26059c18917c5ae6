#pragma once

#include <QByteArray>
#include <QString>

// A zip archive read with minizip: whole small entries, or one entry streamed at a time.
class ZipArchive {
public:
    // Throws DbError when the file cannot be opened or is no zip archive.
    explicit ZipArchive(const QString& path);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // Entry names without regard to letter case, as Office finds them.
    bool contains(const QString& name);
    QByteArray readAll(const QString& name);   // throws DbError when missing or damaged

    // Streams one entry; a second openStream ends the first.
    void openStream(const QString& name);
    // Up to size bytes of the open entry; 0 at its end. Throws DbError when the data is damaged.
    int readStream(char* buffer, int size);
    void closeStream();

private:
    [[noreturn]] void damaged(const QString& name) const;
    bool locate(const QString& name);

    QString m_path;
    void* m_zip = nullptr;
    bool m_streaming = false;
    QString m_streamName;
};
