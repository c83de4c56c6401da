#include "analysis/signature_cache.h"

#include "study/study_limits.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSysInfo>
#include <QtEndian>

#include <cerrno>
#include <climits>
#include <cstring>
#include <limits>
#include <type_traits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SignatureCache {

namespace {

// ---- The file ------------------------------------------------------------------------
// A header (magic, format version, key, the thumbnails' grid, frame count),
// the payload arrays one after another, little-endian, and the SHA-1 of
// everything before it.
constexpr char kMagic[8] = {'Z', 'Z', 'S', 'I', 'G', 'N', 'A', 'T'};
// Raised whenever the payload or the meaning of its values changes: a file
// of another version is made anew.
constexpr quint32 kFormatVersion = 4;
constexpr qint64 kHeaderBytes = 8 + 4 + 20 + 4 + 4 + 8;
constexpr qint64 kChecksumBytes = 20;
constexpr qint64 kHashedBytes = 1024 * 1024;

// The payload: the per-frame arrays of the signatures in the order they are
// kept, each with its number of elements per frame. Another description of
// a frame changes this list (and kFormatVersion), nothing else.
template <typename Signatures, typename Visit> void forEachArray(Signatures &xSig, Visit &&xVisit) {
    xVisit(xSig.frameMs, qint64(1));
    xVisit(xSig.pictures, qint64(VideoSignatures::kCells));
}

// What values read must satisfy beyond their number: frames in ascending
// time, within the range of a study's times (so that no difference of two
// of them overflows).
bool plausible(const VideoSignatures &xSig) {
    qint64 before = std::numeric_limits<qint64>::min();
    for (const qint64 ms : xSig.frameMs) {
        if (ms <= before || ms < -StudyLimits::kMaxMs || ms > StudyLimits::kMaxMs) return false;
        before = ms;
    }
    return true;
}

template <typename Array> using ElementOf = typename std::decay_t<Array>::value_type;

qint64 frameBytes() {
    qint64 bytes = 0;
    VideoSignatures none;
    forEachArray(none, [&bytes](auto &xArray, qint64 xPerFrame) {
        bytes += qint64(sizeof(ElementOf<decltype(xArray)>)) * xPerFrame;
    });
    return bytes;
}

constexpr bool kLittleEndian = QSysInfo::ByteOrder == QSysInfo::LittleEndian;

// ---- Files without surprises ---------------------------------------------------------

class Fd {
public:
    explicit Fd(int xFd = -1) : m_fd(xFd) {}
    ~Fd() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return m_fd; }
    void reset(int xFd) {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = xFd;
    }
    bool closeChecked() {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

// Reads or writes xBytes in pieces (a single call moves at most about 2 GB).
template <typename Io, typename Byte> bool transfer(Io xIo, int xFd, Byte *xData, qint64 xBytes) {
    constexpr qint64 kPiece = qint64(1) << 30;
    while (xBytes > 0) {
        const ssize_t done = xIo(xFd, xData, size_t(std::min(xBytes, kPiece)));
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        xData += done;
        xBytes -= done;
    }
    return true;
}

bool readAll(int xFd, char *xData, qint64 xBytes) {
    return transfer(::read, xFd, xData, xBytes);
}

bool writeAll(int xFd, const char *xData, qint64 xBytes) {
    return transfer(::write, xFd, xData, xBytes);
}

QString reasonOf(int xErrno) {
    switch (xErrno) {
    case EACCES:
    case EPERM:
    case EROFS:
        return QStringLiteral("nicht beschreibbar");
    case ENOTDIR:
    case EEXIST:
        return QStringLiteral("kein Verzeichnis");
    case ELOOP:
        return QStringLiteral("ein Verweis an einen anderen Ort");
    default:
        return QStringLiteral("nicht beschreibbar (%1)").arg(qt_error_string(xErrno));
    }
}

QString notKept(const QString &xWhy) {
    return QStringLiteral("Die Analyse des Videos wird nicht aufbewahrt: der Zwischenspeicher %1 "
                          "ist %2.")
        .arg(QDir::toNativeSeparators(directory()), xWhy);
}

// The cache directory opened for the calls relative to it, so that nothing
// found on the way later is followed; -1 (the reason for the user in xWhy)
// when it is missing, a link, not a directory or not the user's own. With
// xCreate a missing one is made, for the user alone.
int openDirectory(bool xCreate, QString *xWhy) {
    const QString dir = directory();
    const QByteArray path = QFile::encodeName(dir);
    const auto refuse = [xWhy](const QString &xReason) {
        if (xWhy) *xWhy = xReason;
        return -1;
    };
    if (xCreate) {
        QDir().mkpath(QFileInfo(dir).path());
        if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) return refuse(reasonOf(errno));
    }
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        struct stat st {};
        if (::lstat(path.constData(), &st) == 0 && S_ISLNK(st.st_mode))
            return refuse(reasonOf(ELOOP));
        return refuse(reasonOf(error));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid()) {
        ::close(fd);
        return refuse(QStringLiteral("nicht im Besitz des Benutzers"));
    }
    return fd;
}

QByteArray fileName(const QByteArray &xKey) {
    return xKey.toHex() + ".sig";
}

constexpr int kReadFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

// Reads signatures from xFd: a regular file of exactly the size its header
// declares, for key xKey and at most xMaxFrames frames, with its checksum.
bool readFrom(int xFd, const QByteArray &xKey, qint64 xMaxFrames, VideoSignatures &xOut) {
    struct stat st {};
    if (::fstat(xFd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    char header[kHeaderBytes];
    if (st.st_size < kHeaderBytes + kChecksumBytes || !readAll(xFd, header, kHeaderBytes))
        return false;
    const char *at = header;
    const auto take = [&at](qsizetype xBytes) {
        const char *here = at;
        at += xBytes;
        return here;
    };
    if (std::memcmp(take(8), kMagic, 8) != 0 ||
        qFromLittleEndian<quint32>(take(4)) != kFormatVersion ||
        QByteArrayView(take(20), 20) != QByteArrayView(xKey))
        return false;
    const qint32 width = qFromLittleEndian<qint32>(take(4));
    const qint32 height = qFromLittleEndian<qint32>(take(4));
    const qint64 frames = qFromLittleEndian<qint64>(take(8));
    if (width != VideoSignatures::kWidth || height != VideoSignatures::kHeight || frames <= 0 ||
        frames > xMaxFrames || fileBytes(frames) != st.st_size)
        return false;

    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(QByteArrayView(header, kHeaderBytes));
    VideoSignatures s;
    bool ok = true;
    forEachArray(s, [&](auto &xArray, qint64 xPerFrame) {
        using T = ElementOf<decltype(xArray)>;
        if (!ok) return;
        xArray.resize(size_t(frames * xPerFrame));
        char *bytes = reinterpret_cast<char *>(xArray.data());
        const qint64 n = qint64(xArray.size() * sizeof(T));
        ok = readAll(xFd, bytes, n);
        if (!ok) return;
        hash.addData(QByteArrayView(bytes, n));
        if constexpr (!kLittleEndian && sizeof(T) > 1)
            for (T &v : xArray)
                v = qFromLittleEndian(v);
    });
    char sum[kChecksumBytes];
    if (!ok || !readAll(xFd, sum, kChecksumBytes) ||
        hash.resultView() != QByteArrayView(sum, kChecksumBytes) || !plausible(s))
        return false;
    xOut = std::move(s);
    return true;
}

} // namespace

QString directory() {
    QString base = qEnvironmentVariable("XDG_CACHE_HOME");
    if (!base.startsWith(u'/')) base = QDir::homePath() + QStringLiteral("/.cache");
    return QDir::cleanPath(base) + QStringLiteral("/zizivudiz");
}

QByteArray keyOf(const QString &xFile) {
    QFile f(xFile);
    const QFileInfo info(xFile);
    if (!info.isFile() || !f.open(QIODevice::ReadOnly)) return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(QByteArray::number(info.size()) + ' ' +
                 QByteArray::number(info.lastModified().toMSecsSinceEpoch()) + ' ');
    const QByteArray head = f.read(kHashedBytes);
    if (head.isEmpty() && info.size() > 0) return QByteArray();
    hash.addData(head);
    return hash.result();
}

QString pathFor(const QByteArray &xKey) {
    return directory() + u'/' + QString::fromLatin1(fileName(xKey));
}

qint64 fileBytes(qint64 xFrames) {
    if (xFrames < 0 || xFrames > INT_MAX) return -1;
    return kHeaderBytes + xFrames * frameBytes() + kChecksumBytes;
}

bool load(const QByteArray &xKey, qint64 xMaxFrames, VideoSignatures &xOut) {
    if (xKey.size() != 20) return false;
    const Fd dir(openDirectory(false, nullptr));
    if (dir.get() < 0) return false;
    const Fd f(::openat(dir.get(), fileName(xKey).constData(), kReadFlags));
    return f.get() >= 0 && readFrom(f.get(), xKey, xMaxFrames, xOut);
}

bool loadFile(const QString &xFile, const QByteArray &xKey, qint64 xMaxFrames,
              VideoSignatures &xOut) {
    const Fd f(::open(QFile::encodeName(xFile).constData(), kReadFlags));
    return f.get() >= 0 && readFrom(f.get(), xKey, xMaxFrames, xOut);
}

bool save(const QByteArray &xKey, const VideoSignatures &xSignatures, QString *xWhyNot) {
    const qint64 frames = xSignatures.frameCount();
    if (xKey.size() != 20 || frames <= 0 || fileBytes(frames) < 0) return false;
    bool whole = true;
    forEachArray(xSignatures, [&](const auto &xArray, qint64 xPerFrame) {
        whole = whole && qint64(xArray.size()) == frames * xPerFrame;
    });
    if (!whole) return false;
    const auto refuse = [xWhyNot](const QString &xWhy) {
        if (xWhyNot) *xWhyNot = notKept(xWhy);
        return false;
    };
    QString why;
    const Fd dir(openDirectory(true, &why));
    if (dir.get() < 0) return refuse(why);

    // A new file of a name nobody else uses, renamed over the cache file
    // when complete: a link of that name is replaced, never written through.
    QByteArray temporary;
    Fd file;
    for (int attempt = 0; attempt < 16 && file.get() < 0; ++attempt) {
        temporary = '.' + xKey.toHex() + '.' +
                    QByteArray::number(QRandomGenerator::global()->generate64(), 36) + ".tmp";
        file.reset(::openat(dir.get(), temporary.constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (file.get() < 0 && errno != EEXIST) break;
    }
    if (file.get() < 0) return refuse(reasonOf(errno));

    char header[kHeaderBytes];
    char *at = header;
    const auto put = [&at](const void *xData, qsizetype xBytes) {
        std::memcpy(at, xData, size_t(xBytes));
        at += xBytes;
    };
    const auto putLe = [&put](auto xValue) {
        const auto le = qToLittleEndian(xValue);
        put(&le, sizeof le);
    };
    put(kMagic, 8);
    putLe(kFormatVersion);
    put(xKey.constData(), 20);
    putLe(qint32(VideoSignatures::kWidth));
    putLe(qint32(VideoSignatures::kHeight));
    putLe(frames);
    QCryptographicHash hash(QCryptographicHash::Sha1);
    const auto write = [&](const char *xData, qint64 xBytes) {
        hash.addData(QByteArrayView(xData, xBytes));
        return writeAll(file.get(), xData, xBytes);
    };
    bool ok = write(header, kHeaderBytes);
    forEachArray(xSignatures, [&](const auto &xArray, qint64) {
        using T = ElementOf<decltype(xArray)>;
        if (!ok) return;
        if constexpr (kLittleEndian || sizeof(T) == 1) {
            ok = write(reinterpret_cast<const char *>(xArray.data()),
                       qint64(xArray.size() * sizeof(T)));
        } else {
            std::vector<T> piece;
            for (size_t i = 0; ok && i < xArray.size(); i += 65536) {
                piece.assign(xArray.begin() + qsizetype(i),
                             xArray.begin() + qsizetype(std::min(xArray.size(), i + 65536)));
                for (T &v : piece)
                    v = qToLittleEndian(v);
                ok = write(reinterpret_cast<const char *>(piece.data()),
                           qint64(piece.size() * sizeof(T)));
            }
        }
    });
    ok = ok && writeAll(file.get(), hash.resultView().data(), kChecksumBytes);
    int error = ok ? 0 : errno;
    if (!file.closeChecked() && ok) {
        error = errno;
        ok = false;
    }
    if (ok &&
        ::renameat(dir.get(), temporary.constData(), dir.get(), fileName(xKey).constData()) != 0) {
        error = errno;
        ok = false;
    }
    if (!ok) {
        ::unlinkat(dir.get(), temporary.constData(), 0);
        // A short write without an error of its own: the disk is full.
        return refuse(reasonOf(error ? error : ENOSPC));
    }
    return true;
}

} // namespace SignatureCache
