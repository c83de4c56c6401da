// Reading the plain and the encrypted form of a document. libarchive reads
// WinZip AES entries (AE-1 and AE-2) and checks their authentication code,
// so a damaged or tampered entry fails instead of yielding garbage.
#include "common/dod_container.h"

#include "common/codec1252.h"
#include "common/text_file.h"
#include "common/user_dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>

#include <array>
#include <functional>
#include <memory>

namespace {

constexpr char kEncryptedSignature[] = {0x50, 0x4B, 0x03, 0x04, 0x14, 0x00, 0x01, 0x00, 0x63, 0x00};
constexpr qsizetype kSignatureSize = sizeof(kEncryptedSignature);
// A local file header or the end record of an empty archive: whatever
// version and flags follow, the file is an archive and never plain text.
constexpr char kZipLocalHeader[] = {0x50, 0x4B, 0x03, 0x04};
constexpr char kZipEmptyArchive[] = {0x50, 0x4B, 0x05, 0x06};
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

DodReadResult tooLarge(const QString &file, qint64 limit) {
    return failure(QStringLiteral("%1: the document holds more than %2 bytes")
                       .arg(QDir::toNativeSeparators(file))
                       .arg(limit));
}

DodReadResult tooManyLines(const QString &file) {
    return failure(QStringLiteral("%1: the document holds more than %2 lines")
                       .arg(QDir::toNativeSeparators(file))
                       .arg(kDodMaxLines));
}

// Whether the bytes break into more lines than a document may hold (a
// CR LF pair is one break, as LinesOfText counts).
bool tooManyLineBreaks(const QByteArray &bytes) {
    qint64 breaks = 0;
    const char *p = bytes.constData();
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] == '\n' || (p[i] == '\r' && (i + 1 == n || p[i + 1] != '\n'))) {
            if (++breaks > kDodMaxLines) return true;
        }
    }
    return false;
}

// Where the bytes of a document go as they are read; false stops reading
// because the text holds more lines than a document may.
using ByteSink = std::function<bool(QByteArrayView)>;

bool isDocumentEntry(archive_entry *entry) {
    const char *name = archive_entry_pathname(entry);
    return name &&
           QString::fromUtf8(name).compare(QLatin1String(kEntryName), Qt::CaseInsensitive) == 0;
}

// The entry's content, at most limit bytes; the claimed size is checked
// before anything is read, the produced size while reading.
DodReadResult readEntry(const QString &file, archive *a, archive_entry *entry, qint64 limit,
                        const ByteSink &sink) {
    const qint64 claimed = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : -1;
    if (claimed > limit) return tooLarge(file, limit);
    qint64 size = 0;
    std::array<char, kReadBlock> block;
    for (;;) {
        const la_ssize_t n = archive_read_data(a, block.data(), block.size());
        if (n == 0) break;
        if (n < 0) return archiveFailure(a);
        size += n;
        if (size > limit) return tooLarge(file, limit);
        if (!sink(QByteArrayView(block.data(), n))) return tooManyLines(file);
    }
    return {};
}

DodReadResult readArchive(const QString &file, const QString &password, qint64 limit,
                          const ByteSink &sink) {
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
        // An archive without the document is no study: read as empty, it
        // would be saved over as one.
        if (status == ARCHIVE_EOF)
            return failure(QStringLiteral("%1: the archive holds no entry \"%2\"")
                               .arg(QDir::toNativeSeparators(file), QLatin1String(kEntryName)));
        if (status != ARCHIVE_OK && status != ARCHIVE_WARN) return archiveFailure(a.get());
        if (isDocumentEntry(entry)) return readEntry(file, a.get(), entry, limit, sink);
    }
}

DodReadResult readPlain(const QString &file, QFile &input, qint64 limit, const ByteSink &sink) {
    const auto readError = [&] {
        return DodReadResult{
            QString(), QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(file),
                                                    input.errorString())};
    };
    // A plain file is measured before it is read (a device or a pipe has no
    // size and is read up to the limit).
    if (input.size() > limit) return tooLarge(file, limit);
    constexpr qint64 kBlock = 1 << 20;
    QByteArray block(kBlock, Qt::Uninitialized);
    qint64 size = 0;
    for (;;) {
        const qint64 n = input.read(block.data(), kBlock);
        if (n < 0) return readError();
        if (n == 0) break;
        size += n;
        if (size > limit) return tooLarge(file, limit);
        if (!sink(QByteArrayView(block.constData(), n))) return tooManyLines(file);
    }
    if (input.error() != QFileDevice::NoError) return readError();
    return {};
}

// Reads the document in either form into sink; the result carries only the
// error.
DodReadResult readDodInto(const QString &xFile, const QString &xPassword, qint64 xMaxTextSize,
                          const ByteSink &sink) {
    QFile file(xFile);
    if (!file.open(QIODevice::ReadOnly))
        return {QString(),
                QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(xFile), file.errorString())};
    const QByteArray head = file.peek(4);
    if (head == QByteArrayView(kZipLocalHeader, 4) || head == QByteArrayView(kZipEmptyArchive, 4))
        return readArchive(xFile, xPassword, xMaxTextSize, sink);
    return readPlain(xFile, file, xMaxTextSize, sink);
}

} // namespace

int DodFileType(const QString &xFile) {
    QFile file(xFile);
    if (!file.open(QIODevice::ReadOnly)) return 0;
    const QByteArray head = file.read(kSignatureSize);
    return head == QByteArrayView(kEncryptedSignature, kSignatureSize) ? 3 : 0;
}

DodReadResult readDodChecked(const QString &xFile, const QString &xPassword, qint64 xMaxTextSize) {
    if (!QFileInfo::exists(xFile)) return {};
    QByteArray bytes;
    DodReadResult result = readDodInto(xFile, xPassword, xMaxTextSize, [&](QByteArrayView piece) {
        bytes.append(piece);
        return true;
    });
    if (!result.ok()) return result;
    if (tooManyLineBreaks(bytes)) return tooManyLines(xFile);
    result.text = decodeTextBytes(bytes);
    return result;
}

DodLinesResult readDodLines(const QString &xFile, const QString &xPassword, qint64 xMaxTextSize) {
    DodLinesResult result;
    if (!QFileInfo::exists(xFile)) return result;
    TextLineDecoder decoder(kDodMaxLines);
    result.error =
        readDodInto(xFile, xPassword, xMaxTextSize,
                    [&decoder](QByteArrayView piece) { return decoder.add(piece); })
            .error;
    if (result.error.isEmpty()) result.lines = decoder.finish();
    return result;
}

QString ReadDod(const QString &xFile, const QString &xPassword, UserDialogs *xDialogs) {
    DodReadResult result = readDodChecked(xFile, xPassword);
    if (!result.ok() && xDialogs) xDialogs->error(result.error);
    return std::move(result.text);
}
