/*
 * Opens xZip with libarchive, walks the entry headers in order, copies the first entry whose UTF-8
 * path equals xName in 64 KiB chunks and stops there. An unopenable archive or a missing entry
 * yields empty bytes; a read error yields what was gathered before it.
 */
#include "zip_reader.h"

#include <QFile>

#include <archive.h>
#include <archive_entry.h>

QByteArray zipEntry(const QString &xZip, const QString &xName) {
    archive *a = archive_read_new();
    archive_read_support_format_zip(a);
    QByteArray data;
    if (archive_read_open_filename(a, QFile::encodeName(xZip).constData(), 65536) == ARCHIVE_OK) {
        archive_entry *entry = nullptr;
        while (archive_read_next_header(a, &entry) == ARCHIVE_OK) {
            if (QString::fromUtf8(archive_entry_pathname(entry)) != xName) continue;
            char buffer[65536];
            la_ssize_t n = 0;
            while ((n = archive_read_data(a, buffer, sizeof buffer)) > 0)
                data.append(buffer, qsizetype(n));
            break;
        }
    }
    archive_read_free(a);
    return data;
}
