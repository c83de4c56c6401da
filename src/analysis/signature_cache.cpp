#include "analysis/signature_cache.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace SignatureCache {

namespace {

// The last two characters: the version of the thumbnails' making; a file of
// another version is made anew.
constexpr char kMagic[8] = {'Z', 'Z', 'S', 'I', 'G', 'N', '0', '2'};
constexpr qint64 kHashedBytes = 1024 * 1024;
constexpr int kHeaderBytes = 8 + 20 + 4 + 4 + 4;

QByteArray checksum(const QByteArray &xBody) {
    return QCryptographicHash::hash(xBody, QCryptographicHash::Sha1);
}

} // namespace

QString directory() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/zizivudiz");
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
    return directory() + u'/' + QString::fromLatin1(xKey.toHex()) + QStringLiteral(".sig");
}

bool load(const QByteArray &xKey, VideoSignatures &xOut) {
    if (xKey.size() != 20) return false;
    QFile f(pathFor(xKey));
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray data = f.readAll();
    if (data.size() < kHeaderBytes + 20 || !data.startsWith(QByteArray(kMagic, 8))) return false;
    const QByteArray body = data.left(data.size() - 20);
    if (checksum(body) != data.right(20)) return false;
    QDataStream in(body);
    in.setByteOrder(QDataStream::LittleEndian);
    in.skipRawData(8);
    QByteArray key(20, '\0');
    in.readRawData(key.data(), 20);
    qint32 width = 0, height = 0, count = 0;
    in >> width >> height >> count;
    if (key != xKey || width != VideoSignatures::kWidth || height != VideoSignatures::kHeight ||
        count <= 0)
        return false;
    const qint64 expected = kHeaderBytes + qint64(count) * (8 + VideoSignatures::kCells);
    if (body.size() != expected) return false;
    VideoSignatures s;
    s.frameMs.resize(size_t(count));
    for (qint32 i = 0; i < count; ++i) {
        qint64 ms = 0;
        in >> ms;
        if (i > 0 && ms <= s.frameMs[size_t(i) - 1]) return false;
        s.frameMs[size_t(i)] = ms;
    }
    s.pictures.resize(size_t(count) * VideoSignatures::kCells);
    if (in.readRawData(reinterpret_cast<char *>(s.pictures.data()), int(s.pictures.size())) !=
        int(s.pictures.size()))
        return false;
    xOut = std::move(s);
    return true;
}

bool save(const QByteArray &xKey, const VideoSignatures &xSignatures) {
    if (xKey.size() != 20 || xSignatures.isEmpty()) return false;
    if (!QDir().mkpath(directory())) return false;
    QByteArray body;
    body.reserve(kHeaderBytes + int(xSignatures.frameCount()) * (8 + VideoSignatures::kCells));
    {
        QDataStream out(&body, QIODevice::WriteOnly);
        out.setByteOrder(QDataStream::LittleEndian);
        out.writeRawData(kMagic, 8);
        out.writeRawData(xKey.constData(), 20);
        out << qint32(VideoSignatures::kWidth) << qint32(VideoSignatures::kHeight)
            << qint32(xSignatures.frameCount());
        for (qint64 ms : xSignatures.frameMs)
            out << ms;
        out.writeRawData(reinterpret_cast<const char *>(xSignatures.pictures.data()),
                         int(xSignatures.pictures.size()));
    }
    QSaveFile f(pathFor(xKey));
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(body);
    f.write(checksum(body));
    return f.commit();
}

} // namespace SignatureCache
