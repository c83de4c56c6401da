// Whole-file text reading and atomic writing in Windows-1252.
#include "common/text_file.h"

#include "common/codec1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

QString fileError(const QString &file, const QString &reason) {
    return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(file), reason);
}

QString systemError(const QString &file, int code) {
    return fileError(file, QString::fromLocal8Bit(std::strerror(code)));
}

// Closes a descriptor and removes the unfinished copy unless released.
class PendingCopy {
public:
    PendingCopy(int fd, QByteArray path) : m_fd(fd), m_path(std::move(path)) {}
    PendingCopy(const PendingCopy &) = delete;
    PendingCopy &operator=(const PendingCopy &) = delete;
    ~PendingCopy() {
        if (m_fd >= 0) ::close(m_fd);
        if (!m_path.isEmpty()) ::unlink(m_path.constData());
    }
    int fd() const { return m_fd; }
    // Closes the descriptor; the errno of a failed close, else 0.
    int close() {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }
    void release() { m_path.clear(); }

private:
    int m_fd;
    QByteArray m_path;
};

// Writes all of bytes to fd; 0 or the errno of the failed write.
int writeAll(int fd, const QByteArray &bytes) {
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(std::min<qsizetype>(left, 1 << 20)));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return EIO;
        p += n;
        left -= n;
    }
    return 0;
}

} // namespace

QString decodeTextBytes(const QByteArray &xBytes) {
    if (xBytes.startsWith(kUtf8Bom))
        return QString::fromUtf8(QByteArrayView(xBytes).sliced(qsizetype(sizeof(kUtf8Bom) - 1)));
    return decodeCp1252(xBytes);
}

QString replaceFileAtomically(const QString &xFile, const std::function<int(int)> &xWrite) {
    QByteArray target = QFile::encodeName(xFile);
    struct stat st {};
    if (::lstat(target.constData(), &st) == 0 && S_ISLNK(st.st_mode)) {
        // The file the link names is replaced; the link stays. A link that
        // leads nowhere is itself replaced.
        char resolved[PATH_MAX];
        if (::realpath(target.constData(), resolved)) target = resolved;
    }
    bool exists = false;
    if (::stat(target.constData(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) return fileError(xFile, QStringLiteral("not a regular file"));
        exists = true;
    } else if (errno != ENOENT && errno != ELOOP) {
        return systemError(xFile, errno);
    }

    // The copy beside the file, so the rename stays on one file system.
    int fd = -1;
    QByteArray copy;
    for (int attempt = 0; fd < 0; ++attempt) {
        copy = target + ".zz" + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        fd = ::open(copy.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && (errno != EEXIST || attempt > 100)) return systemError(xFile, errno);
    }
    PendingCopy pending(fd, copy);
    if (exists) (void)::fchmod(fd, st.st_mode & 07777);
    if (const int err = xWrite(fd)) return systemError(xFile, err);
    // Some file systems report a full disk only when the data reach it.
    if (::fsync(fd) != 0 && errno != EINVAL) return systemError(xFile, errno);
    if (const int err = pending.close()) return systemError(xFile, err);
    if (::rename(copy.constData(), target.constData()) != 0) return systemError(xFile, errno);
    pending.release();
    return QString();
}

void TextLineDecoder::addLine(QByteArrayView xLine) {
    if (m_first) {
        m_first = false;
        m_utf8 = xLine.startsWith(QByteArrayView(kUtf8Bom));
        if (m_utf8) xLine = xLine.sliced(qsizetype(sizeof(kUtf8Bom) - 1));
    }
    m_lines << (m_utf8 ? QString::fromUtf8(xLine) : decodeCp1252(xLine));
}

bool TextLineDecoder::add(QByteArrayView xBytes) {
    const char *p = xBytes.data();
    const qsizetype n = xBytes.size();
    qsizetype start = 0;
    if (m_afterCr && n > 0) {
        m_afterCr = false;
        if (p[0] == '\n') start = 1;
    }
    for (qsizetype i = start; i < n; ++i) {
        const char c = p[i];
        if (c != '\r' && c != '\n') continue;
        if (++m_breaks > m_maxBreaks) return false;
        if (m_partial.isEmpty()) {
            addLine(xBytes.sliced(start, i - start));
        } else {
            m_partial.append(p + start, i - start);
            addLine(m_partial);
            m_partial.clear();
        }
        if (c == '\r') {
            if (i + 1 == n)
                m_afterCr = true;
            else if (p[i + 1] == '\n')
                ++i;
        }
        start = i + 1;
    }
    if (start < n) m_partial.append(p + start, n - start);
    return true;
}

QStringList TextLineDecoder::finish() {
    if (!m_partial.isEmpty()) {
        // A byte-order mark alone is no line.
        if (!(m_first && m_partial == QByteArrayView(kUtf8Bom))) addLine(m_partial);
        m_partial.clear();
    }
    return std::move(m_lines);
}

QString replaceFileAtomically(const QString &xFile, const QByteArray &xBytes) {
    return replaceFileAtomically(xFile, [&xBytes](int fd) { return writeAll(fd, xBytes); });
}

QString ReadTextFile(const QString &xFile, QString *xError) {
    if (xError) xError->clear();
    if (!QFileInfo::exists(xFile)) return QString();
    QFile file(xFile);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        if (file.error() == QFileDevice::NoError) return decodeTextBytes(bytes);
    }
    if (xError) *xError = fileError(xFile, file.errorString());
    return QString();
}

namespace {

// What comes before writing a text: a link to a directory at the file's
// place is removed, and an empty text deletes the file. False when that is
// all (result then says how it went).
bool prepareWrite(const QString &xFile, bool xEmpty, TextWriteResult &result) {
    const QFileInfo info(xFile);
    // A link to a directory would make the file unwritable for good; the
    // link itself goes, never the directory it points to.
    if (info.isSymLink() && info.isDir() && !QFile::remove(xFile)) {
        result.error = fileError(xFile, QStringLiteral("cannot remove the link to a directory"));
        return false;
    }
    if (!xEmpty) return true;
    if (info.exists() && !info.isFile() && !info.isSymLink()) {
        result.error = fileError(xFile, QStringLiteral("not a regular file"));
        return false;
    }
    QFile file(xFile);
    if ((file.exists() || QFileInfo(xFile).isSymLink()) && !file.remove()) {
        result.error = fileError(xFile, file.errorString());
        return false;
    }
    result.ok = true;
    return false;
}

} // namespace

TextWriteResult WriteTextFile(const QString &xFile, const QString &xText) {
    TextWriteResult result;
    if (!prepareWrite(xFile, xText.isEmpty(), result)) return result;
    Cp1252Encoded encoded = encodeCp1252(xText);
    result.replaced = std::move(encoded.replaced);
    result.error = replaceFileAtomically(xFile, encoded.bytes);
    result.ok = result.error.isEmpty();
    return result;
}

TextWriteResult WriteTextLines(const QString &xFile, const QStringList &xLines) {
    TextWriteResult result;
    if (!prepareWrite(xFile, xLines.isEmpty(), result)) return result;
    // Encoded block by block into the new file: a long document is never
    // held encoded besides its lines.
    constexpr qsizetype kBlock = 1 << 20;
    Cp1252Encoder encoder;
    result.error = replaceFileAtomically(xFile, [&](int fd) {
        QByteArray block;
        block.reserve(kBlock + 4096);
        for (const QString &line : xLines) {
            encoder.append(line, block);
            block += "\r\n";
            if (block.size() >= kBlock) {
                if (const int err = writeAll(fd, block)) return err;
                block.truncate(0); // keeps the capacity
            }
        }
        return writeAll(fd, block);
    });
    result.replaced = encoder.takeReplaced();
    result.ok = result.error.isEmpty();
    return result;
}
