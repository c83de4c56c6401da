#include "analysis/region_store.h"

#include "analysis/signature_cache.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RegionStore {

namespace {

// The first line names the format; the second holds left, top, width and
// height in millionths of the picture.
constexpr char kMagic[] = "ZZREGION1";
constexpr qint64 kScale = 1000000;
// Far more than the two lines take: anything larger is no region file.
constexpr qint64 kMaxBytes = 256;

QByteArray fileText(const QRectF &xRegion) {
    const auto part = [](double xValue) { return QByteArray::number(qRound64(xValue * kScale)); };
    return QByteArray(kMagic) + '\n' + part(xRegion.left()) + ' ' + part(xRegion.top()) + ' ' +
           part(xRegion.width()) + ' ' + part(xRegion.height()) + '\n';
}

QRectF parse(const QByteArray &xText) {
    const QList<QByteArray> lines = xText.split('\n');
    if (lines.size() < 2 || lines.at(0) != kMagic) return QRectF();
    const QList<QByteArray> parts = lines.at(1).split(' ');
    if (parts.size() != 4) return QRectF();
    qint64 v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = parts.at(i).toLongLong(&ok);
        if (!ok || v[i] < 0 || v[i] > kScale) return QRectF();
    }
    const QRectF r{double(v[0]) / kScale, double(v[1]) / kScale, double(v[2]) / kScale,
                   double(v[3]) / kScale};
    // A region outside the picture was not written by this program.
    return normalised(r) == r ? r : QRectF();
}

// The directory itself a link: whatever it points at is not ours to write.
bool directoryUsable(const QString &xDir) {
    struct stat st {};
    return ::lstat(QFile::encodeName(xDir).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

QString pathFor(const QByteArray &xKey) {
    return SignatureCache::directory() + u'/' + QString::fromLatin1(xKey.toHex()) +
           QStringLiteral(".roi");
}

QRectF normalised(const QRectF &xRegion) {
    const QRectF r = xRegion.normalized().intersected(QRectF(0, 0, 1, 1));
    return r.width() > 0 && r.height() > 0 ? r : QRectF();
}

QRectF load(const QByteArray &xKey) {
    if (xKey.size() != 20) return QRectF();
    const QByteArray path = QFile::encodeName(pathFor(xKey));
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return QRectF();
    struct stat st {};
    QByteArray text;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxBytes) {
        text.resize(qsizetype(st.st_size));
        qsizetype got = 0;
        while (got < text.size()) {
            const ssize_t n = ::read(fd, text.data() + got, size_t(text.size() - got));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += n;
        }
        text.truncate(got);
    }
    ::close(fd);
    return parse(text);
}

bool save(const QByteArray &xKey, const QRectF &xRegion) {
    if (xKey.size() != 20) return false;
    const QString dir = SignatureCache::directory();
    const QByteArray path = QFile::encodeName(pathFor(xKey));
    const QRectF region = normalised(xRegion);
    if (region.isEmpty()) {
        // unlink removes a link itself, never what it points at.
        return ::unlink(path.constData()) == 0 || errno == ENOENT;
    }
    if (!QDir().mkpath(dir) || !directoryUsable(dir)) return false;
    // A new file of our own beside the old one, renamed over it: rename
    // replaces a link at the name instead of writing through it, and a
    // reader sees the old region or the new one, never half of one.
    QByteArray temp = path + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    const QByteArray text = fileText(region);
    bool ok = ::write(fd, text.constData(), size_t(text.size())) == ssize_t(text.size());
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.constData(), path.constData()) == 0;
    if (!ok) ::unlink(temp.constData());
    return ok;
}

} // namespace RegionStore
