// Reading the plain and the encrypted form of a document. libarchive reads
// WinZip AES entries (AE-1 and AE-2) and checks their authentication code,
// so a damaged or tampered entry fails instead of yielding garbage.
#include "common/dod_container.h"

#include "common/codec1252.h"
#include "common/text_file.h"
#include "common/user_dialogs.h"

#include <QFile>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>

#include <array>
#include <memory>

namespace {

constexpr char kEncryptedSignature[] = {0x50, 0x4B, 0x03, 0x04, 0x14, 0x00, 0x01, 0x00, 0x63, 0x00};
constexpr qsizetype kSignatureSize = sizeof(kEncryptedSignature);
constexpr char kEntryName[] = "zip.tmp";
constexpr size_t kReadBlock = 64 * 1024;

struct ArchiveFree {
    void operator()(archive *a) const { archive_read_free(a); }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveFree>;

DodReadResult failure(const QString &message) {
    return {QString(), QStringLiteral("Exception: ") + message};
}

DodReadResult archiveFailure(archive *a) {
    const char *message = archive_error_string(a);
    return failure(message ? QString::fromUtf8(message).trimmed()
                           : QStringLiteral("unknown archive error"));
}

DodReadResult tooLarge(qint64 limit) {
    return failure(QStringLiteral("the entry \"%1\" expands to more than %2 bytes")
                       .arg(QLatin1String(kEntryName))
                       .arg(limit));
}

bool isDocumentEntry(archive_entry *entry) {
    const char *name = archive_entry_pathname(entry);
    return name &&
           QString::fromUtf8(name).compare(QLatin1String(kEntryName), Qt::CaseInsensitive) == 0;
}

// The entry's content, at most limit bytes; the claimed size is checked
// before anything is read, the produced size while reading.
DodReadResult readEntry(archive *a, archive_entry *entry, qint64 limit) {
    const qint64 claimed = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : -1;
    if (claimed > limit) return tooLarge(limit);
    QByteArray content;
    if (claimed > 0) content.reserve(claimed);
    std::array<char, kReadBlock> block;
    for (;;) {
        const la_ssize_t n = archive_read_data(a, block.data(), block.size());
        if (n == 0) break;
        if (n < 0) return archiveFailure(a);
        if (content.size() + n > limit) return tooLarge(limit);
        content.append(block.data(), n);
    }
    return {decodeCp1252(content), QString()};
}

DodReadResult readArchive(const QString &file, const QString &password, qint64 limit) {
    ArchivePtr a(archive_read_new());
    if (!a) return failure(QStringLiteral("out of memory"));
    archive_read_support_format_zip(a.get());
    // The password is stored in the code page of the suite's settings files.
    const QByteArray passphrase = encodeCp1252(password).bytes;
    if (archive_read_add_passphrase(a.get(), passphrase.constData()) != ARCHIVE_OK)
        return archiveFailure(a.get());
    if (archive_read_open_filename(a.get(), QFile::encodeName(file).constData(), kReadBlock) !=
        ARCHIVE_OK)
        return archiveFailure(a.get());

    archive_entry *entry = nullptr;
    for (;;) {
        const int status = archive_read_next_header(a.get(), &entry);
        if (status == ARCHIVE_EOF) return {}; // no document entry: empty text, nothing to report
        if (status != ARCHIVE_OK && status != ARCHIVE_WARN) return archiveFailure(a.get());
        if (isDocumentEntry(entry)) return readEntry(a.get(), entry, limit);
    }
}

} // namespace

int DodFileType(const QString &xFile) {
    QFile file(xFile);
    if (!file.open(QIODevice::ReadOnly)) return 0;
    const QByteArray head = file.read(kSignatureSize);
    return head == QByteArrayView(kEncryptedSignature, kSignatureSize) ? 3 : 0;
}

DodReadResult readDodChecked(const QString &xFile, const QString &xPassword, qint64 xMaxEntrySize) {
    if (!QFileInfo::exists(xFile)) return {};
    if (DodFileType(xFile) != 3) {
        DodReadResult plain;
        plain.text = ReadTextFile(xFile, &plain.error);
        return plain;
    }
    return readArchive(xFile, xPassword, xMaxEntrySize);
}

QString ReadDod(const QString &xFile, const QString &xPassword, UserDialogs *xDialogs) {
    DodReadResult result = readDodChecked(xFile, xPassword);
    if (!result.ok() && xDialogs) xDialogs->error(result.error);
    return std::move(result.text);
}
