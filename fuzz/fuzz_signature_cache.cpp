// Fuzz target of the signature cache's reader: any bytes as a cache file.
// The first byte chooses how: bit 0 appends the right checksum (so that the
// reader gets past it to the frames), bit 1 asks for another key than the
// one in the header, bits 2-3 set the most frames the reader may take (1,
// 64, 4096 or 1 << 20). The reader must refuse or give signatures that are
// whole (every array of the frames declared, no more frames than allowed)
// and plausible (frame times ascending within a study's range); and what it
// accepts, written again by the cache, must be the same bytes.
#include "analysis/signature_cache.h"
#include "study/study_limits.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void fail(const char *xWhy) {
    std::fprintf(stderr, "%s\n", xWhy);
    std::abort();
}

struct Env {
    QTemporaryDir dir;
    Env() {
        if (!dir.isValid()) fail("no temporary directory");
        qputenv("XDG_CACHE_HOME", dir.path().toUtf8());
    }
};

// The key sits after the magic and the format version.
constexpr qsizetype kKeyAt = 8 + 4;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static Env env;
    if (size < 1) return 0;
    const uint8_t mode = data[0];
    QByteArray bytes(reinterpret_cast<const char *>(data) + 1, qsizetype(size) - 1);
    if (mode & 1) bytes += QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
    QByteArray key = bytes.mid(kKeyAt, 20).leftJustified(20, '\0', true);
    if (mode & 2) key[0] = char(key.at(0) ^ 0x5a);
    static const qint64 kLimits[] = {1, 64, 4096, qint64(1) << 20};
    const qint64 maxFrames = kLimits[(mode >> 2) & 3];

    const QString file = env.dir.filePath(QStringLiteral("input.sig"));
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            fail("cannot write the input");
    }
    VideoSignatures sig;
    if (!SignatureCache::loadFile(file, key, maxFrames, sig)) {
        if (!sig.isEmpty()) fail("a refused file left signatures behind");
        return 0;
    }
    const qint64 frames = sig.frameCount();
    if (frames <= 0 || frames > maxFrames) fail("more frames than allowed");
    if (qint64(sig.pictures.size()) != frames * VideoSignatures::kCells)
        fail("pictures not of the frames declared");
    for (qint64 i = 0; i < frames; ++i) {
        const qint64 ms = sig.frameMs[size_t(i)];
        if (ms < -StudyLimits::kMaxMs || ms > StudyLimits::kMaxMs ||
            (i > 0 && ms <= sig.frameMs[size_t(i) - 1]))
            fail("frame times out of order or out of range");
    }
    if (SignatureCache::fileBytes(frames) != bytes.size()) fail("a file of another size read");
    QString why;
    if (!SignatureCache::save(key, sig, &why)) fail(qPrintable(why));
    QFile again(SignatureCache::pathFor(key));
    if (!again.open(QIODevice::ReadOnly) || again.readAll() != bytes)
        fail("the signatures read do not write again to the same bytes");
    again.close();
    QFile::remove(SignatureCache::pathFor(key));
    return 0;
}
