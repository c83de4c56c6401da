// Signatures of a video's frames: read at each frame's own time, kept in the
// user's cache and used again, made anew when the video changes or the cache
// file is damaged, never kept from a cancelled run; videos without a picture
// and files that are no video refused with a message. A cache others have
// tampered with (links, pipes, devices, giant or forged files, a directory
// that is a link or in the way) is neither written through nor trusted, and
// the user hears when the analysis cannot be kept.
#include "analysis/frame_bound.h"
#include "analysis/signature_cache.h"
#include "analysis/signature_job.h"
#include "study/study_limits.h"
#include "workplace_video.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <atomic>
#include <climits>
#include <limits>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray contentOf(const QString &xFile) {
    QFile f(xFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString &xFile, const QByteArray &xBytes) {
    QFile f(xFile);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(xBytes) == xBytes.size();
}

bool isLink(const QString &xFile) {
    struct stat st {};
    return ::lstat(QFile::encodeName(xFile).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool isRegular(const QString &xFile) {
    struct stat st {};
    return ::lstat(QFile::encodeName(xFile).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// Signatures of xFrames frames starting at xFirstMs, xStepMs apart.
VideoSignatures madeUp(qint64 xFrames, qint64 xFirstMs, qint64 xStepMs) {
    VideoSignatures s;
    for (qint64 i = 0; i < xFrames; ++i)
        s.frameMs.push_back(xFirstMs + i * xStepMs);
    s.pictures.assign(size_t(xFrames) * VideoSignatures::kCells, quint8(7));
    return s;
}

// What an analysis through the cache gave.
struct Obtained {
    SignatureExtraction::Result result;
    bool fromCache = true;
    QString notKept;
    bool finished = false;
};

} // namespace

class TestSignatures : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    WorkplaceTruth m_video;

    QString cacheDir() const { return m_dir.filePath(QStringLiteral("cache/zizivudiz")); }
    QStringList cacheFiles() const {
        return QDir(cacheDir()).entryList(QDir::Files | QDir::Hidden);
    }
    bool ffmpeg(const QStringList &xArgs) {
        QProcess p;
        p.start(QStringLiteral("ffmpeg"),
                QStringList{"-hide_banner", "-loglevel", "error", "-y"} + xArgs);
        return p.waitForFinished(60000) && p.exitCode() == 0;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        qputenv("XDG_CACHE_HOME", m_dir.filePath(QStringLiteral("cache")).toUtf8());
        QCOMPARE(SignatureCache::directory(), cacheDir());
        QString error;
        m_video = makeWorkplaceVideo(m_dir.filePath(QStringLiteral("vfr.mp4")),
                                     {"--vfr", "--cycles", "2", "--interrupt", "0"}, &error);
        QVERIFY2(m_video.ok(), qPrintable(error));
    }
    void init() {
        // A link or a file in the directory's place goes first: removing
        // "recursively" through a link would empty its target.
        QFile::remove(cacheDir());
        QDir(cacheDir()).removeRecursively();
    }

    // SignatureSource::obtain on the test video in a thread of its own: a
    // read that blocks (on a pipe) fails the test instead of hanging it, and
    // the pipe is then opened for writing to let the reader go.
    Obtained obtainGuarded(const QString &xPipe = QString()) {
        Obtained o;
        std::atomic_bool done{false};
        std::thread worker([&] {
            o.result = SignatureSource::obtain(m_video.file, {}, nullptr, &o.fromCache, &o.notKept);
            done = true;
        });
        o.finished = QTest::qWaitFor([&] { return done.load(); }, 120000);
        if (!o.finished && !xPipe.isEmpty()) {
            const int fd = ::open(QFile::encodeName(xPipe).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) ::close(fd);
        }
        worker.join();
        return o;
    }
    // The cache file of the test video as a first analysis writes it.
    QByteArray goodCacheBytes() {
        const Obtained o = obtainGuarded();
        if (o.result.outcome != SignatureExtraction::Outcome::Done) return QByteArray();
        return contentOf(SignatureCache::pathFor(SignatureCache::keyOf(m_video.file)));
    }

    // Every frame at its own start as the player reports it, also where the
    // frame rate varies.
    void frameTimes() {
        const SignatureExtraction::Result r = SignatureExtraction::extract(m_video.file);
        QCOMPARE(int(r.outcome), int(SignatureExtraction::Outcome::Done));
        QCOMPARE(r.signatures.frameCount(), m_video.frames);
        QCOMPARE(int(r.signatures.pictures.size()), m_video.frames * VideoSignatures::kCells);
        for (const auto &cycle : m_video.cycles)
            for (const WorkplaceTruth::End &e : cycle) {
                QCOMPARE(r.signatures.frameMs[size_t(e.frame)], e.ms);
                QCOMPARE(r.signatures.frameAt(e.ms), e.frame);
                QCOMPARE(r.signatures.frameAt(e.ms - 1), e.frame - 1);
            }
    }

    // The second request reads the cache; a changed video gets new
    // signatures; a damaged cache file is made anew.
    void cache() {
        bool fromCache = true;
        const auto first = SignatureSource::obtain(m_video.file, {}, nullptr, &fromCache);
        QCOMPARE(int(first.outcome), int(SignatureExtraction::Outcome::Done));
        QVERIFY(!fromCache);
        QCOMPARE(cacheFiles().size(), 1);
        const auto second = SignatureSource::obtain(m_video.file, {}, nullptr, &fromCache);
        QVERIFY(fromCache);
        QCOMPARE(second.signatures.frameMs, first.signatures.frameMs);
        QCOMPARE(second.signatures.pictures, first.signatures.pictures);

        // Damaged: one byte changed, then cut short.
        const QString file = cacheDir() + u'/' + cacheFiles().first();
        for (int damage = 0; damage < 2; ++damage) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            if (damage == 0) {
                f.seek(f.size() / 2);
                const char c = f.peek(1).at(0);
                f.write(QByteArray(1, char(c ^ 0x55)));
            } else {
                f.resize(f.size() - 100);
            }
            f.close();
            const auto again = SignatureSource::obtain(m_video.file, {}, nullptr, &fromCache);
            QVERIFY2(!fromCache, "a damaged cache file was trusted");
            QCOMPARE(again.signatures.pictures, first.signatures.pictures);
            SignatureSource::obtain(m_video.file, {}, nullptr, &fromCache);
            QVERIFY2(fromCache, "the damaged cache file was not made anew");
        }

        // The video replaced by another one under the same name.
        const QString copy = m_dir.filePath(QStringLiteral("changing.mp4"));
        QFile::remove(copy);
        QVERIFY(QFile::copy(m_video.file, copy));
        SignatureSource::obtain(copy, {}, nullptr, &fromCache);
        SignatureSource::obtain(copy, {}, nullptr, &fromCache);
        QVERIFY(fromCache);
        QVERIFY(ffmpeg({"-f", "lavfi", "-i", "testsrc2=s=96x54:r=10", "-frames:v", "7", copy}));
        const auto changed = SignatureSource::obtain(copy, {}, nullptr, &fromCache);
        QVERIFY(!fromCache);
        QCOMPARE(changed.signatures.frameCount(), 7);
    }

    // In a thread of its own with progress; cancelled, nothing is kept.
    void job() {
        SignatureJob job;
        QSignalSpy progress(&job, &SignatureJob::progress);
        QSignalSpy finished(&job, &SignatureJob::finished);
        connect(&job, &SignatureJob::progress, &job, [&job](double share) {
            if (share > 0.2) job.cancel();
        });
        job.start(m_video.file);
        QVERIFY(finished.wait(60000));
        QCOMPARE(int(job.result().outcome), int(SignatureExtraction::Outcome::Cancelled));
        QVERIFY(!job.result().message.isEmpty());
        QVERIFY(job.result().signatures.isEmpty());
        QVERIFY(cacheFiles().isEmpty());

        disconnect(&job, &SignatureJob::progress, &job, nullptr);
        progress.clear();
        job.start(m_video.file);
        QVERIFY(finished.wait(60000));
        QCOMPARE(int(job.result().outcome), int(SignatureExtraction::Outcome::Done));
        QVERIFY(!job.fromCache());
        QVERIFY(progress.size() > 2);
        QCOMPARE(progress.last().at(0).toDouble(), 1.0);
        QCOMPARE(job.takeSignatures().frameCount(), m_video.frames);
        QCOMPARE(cacheFiles().size(), 1);
    }

    // Each cell the mean brightness of its part of the picture: compared
    // with the luma that ffmpeg decodes, at a size where cells are sampled,
    // at one that the grid does not divide, below the grid's size (pixels
    // shared by cells, none left empty), and from a picture without a luma
    // plane.
    void thumbnails_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QStringList>("codec");
        QTest::addColumn<int>("tolerance"); // grey levels; sampled rows differ a little
        // The luma plane as it is (yuv420p: its first plane), or the
        // picture made grey as the signatures make it (gray); decoded as the
        // signatures decode it, deblocking only the frames others are
        // predicted from.
        QTest::addColumn<QString>("raw");
        const QStringList h264{"-c:v", "libx264", "-pix_fmt", "yuv420p"};
        QTest::newRow("1080p") << 1920 << 1080 << h264 << 3 << "yuv420p";
        QTest::newRow("odd size") << 100 << 58 << h264 << 1 << "yuv420p";
        QTest::newRow("smaller than the grid") << 20 << 10 << h264 << 1 << "yuv420p";
        QTest::newRow("rgb") << 64 << 36 << QStringList{"-c:v", "png", "-pix_fmt", "rgb24"} << 1
                             << "gray";
    }
    void thumbnails() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QStringList, codec);
        QFETCH(int, tolerance);
        QFETCH(QString, raw);
        const QString file =
            m_dir.filePath(QStringLiteral("cells-%1x%2.mkv").arg(width).arg(height));
        const int frames = 3;
        QVERIFY(ffmpeg(QStringList{"-f", "lavfi", "-i",
                                   QStringLiteral("testsrc2=s=%1x%2:r=5").arg(width).arg(height),
                                   "-frames:v", QString::number(frames)} +
                       codec + QStringList{file}));
        const auto r = SignatureExtraction::extract(file);
        QCOMPARE(int(r.outcome), int(SignatureExtraction::Outcome::Done));
        QCOMPARE(r.signatures.frameCount(), frames);

        QProcess p;
        p.start(QStringLiteral("ffmpeg"), {"-v", "error", "-skip_loop_filter", "noref", "-i", file,
                                           "-f", "rawvideo", "-pix_fmt", raw, "-"});
        QVERIFY(p.waitForFinished(60000));
        const QByteArray grey = p.readAllStandardOutput();
        const int frameBytes = raw == QStringLiteral("gray")
                                   ? width * height
                                   : width * height + 2 * ((width + 1) / 2) * ((height + 1) / 2);
        QCOMPARE(grey.size(), frames * frameBytes);
        constexpr int W = VideoSignatures::kWidth, H = VideoSignatures::kHeight;
        const auto bounds = [](int xCell, int xCells, int xSize) {
            const int lo = std::min(xSize - 1, xCell * xSize / xCells);
            return std::pair{lo, std::max(lo + 1, (xCell + 1) * xSize / xCells)};
        };
        for (int f = 0; f < frames; ++f)
            for (int cy = 0; cy < H; ++cy)
                for (int cx = 0; cx < W; ++cx) {
                    const auto [x0, x1] = bounds(cx, W, width);
                    const auto [y0, y1] = bounds(cy, H, height);
                    qint64 sum = 0;
                    for (int y = y0; y < y1; ++y)
                        for (int x = x0; x < x1; ++x)
                            sum += quint8(grey[f * frameBytes + y * width + x]);
                    const double mean = double(sum) / ((x1 - x0) * (y1 - y0));
                    const int got = r.signatures.picture(f)[cy * W + cx];
                    QVERIFY2(std::abs(got - mean) <= tolerance,
                             qPrintable(QStringLiteral("frame %1 cell %2,%3: %4, not %5")
                                            .arg(f)
                                            .arg(cx)
                                            .arg(cy)
                                            .arg(got)
                                            .arg(mean)));
                }
    }

    void refused_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("ffmpegArgs"); // empty: a file of junk
        QTest::addColumn<int>("outcome");
        QTest::newRow("sound only")
            << "ton.m4a" << QStringList{"-f", "lavfi", "-i", "sine=d=1", "-c:a", "aac"}
            << int(SignatureExtraction::Outcome::NoVideo);
        QTest::newRow("junk") << "kaputt.mp4" << QStringList()
                              << int(SignatureExtraction::Outcome::Unreadable);
        QTest::newRow("missing") << "fehlt.mp4" << QStringList{"-"}
                                 << int(SignatureExtraction::Outcome::Unreadable);
    }
    void refused() {
        QFETCH(QString, name);
        QFETCH(QStringList, ffmpegArgs);
        QFETCH(int, outcome);
        const QString file = m_dir.filePath(name);
        if (ffmpegArgs.isEmpty()) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(5000, '\x17'));
        } else if (ffmpegArgs != QStringList{"-"}) {
            QVERIFY(ffmpeg(ffmpegArgs + QStringList{file}));
        }
        const auto r = SignatureSource::obtain(file);
        QCOMPARE(int(r.outcome), outcome);
        QVERIFY(r.message.contains(file));
        QVERIFY(r.signatures.isEmpty());
        QVERIFY(cacheFiles().isEmpty());
    }

    // The cache directory: $XDG_CACHE_HOME/zizivudiz when that is an absolute
    // path; ~/.cache/zizivudiz when it is unset, empty or relative (the XDG
    // rules: a relative value is ignored), so nothing lands below the
    // current directory.
    void directory_data() {
        QTest::addColumn<QByteArray>("value"); // "-": unset
        QTest::addColumn<bool>("absolute");
        QTest::newRow("absolute") << QByteArray("ABS") << true;
        QTest::newRow("relative") << QByteArray("rel/cache") << false;
        QTest::newRow("dot") << QByteArray("./cache") << false;
        QTest::newRow("empty") << QByteArray("") << false;
        QTest::newRow("unset") << QByteArray("-") << false;
    }
    void directory() {
        QFETCH(QByteArray, value);
        QFETCH(bool, absolute);
        const QByteArray oldCache = qgetenv("XDG_CACHE_HOME"), oldHome = qgetenv("HOME");
        const QString home = m_dir.filePath(QStringLiteral("home"));
        const QString work = m_dir.filePath(QStringLiteral("work"));
        QVERIFY(QDir().mkpath(home) && QDir().mkpath(work));
        const QString before = QDir::currentPath();
        QDir::setCurrent(work);
        qputenv("HOME", home.toUtf8());
        if (value == "ABS") value = m_dir.filePath(QStringLiteral("abs-cache")).toUtf8();
        if (value == "-")
            qunsetenv("XDG_CACHE_HOME");
        else
            qputenv("XDG_CACHE_HOME", value);
        const QString dir = SignatureCache::directory();
        const Obtained o = obtainGuarded();
        QDir::setCurrent(before);
        qputenv("HOME", oldHome);
        qputenv("XDG_CACHE_HOME", oldCache);

        const QString expected = absolute ? QString::fromUtf8(value) + QStringLiteral("/zizivudiz")
                                          : home + QStringLiteral("/.cache/zizivudiz");
        QCOMPARE(dir, expected);
        QVERIFY(o.finished && o.notKept.isEmpty());
        QCOMPARE(QDir(expected).entryList(QDir::Files).size(), 1);
        QVERIFY2(QDir(work).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 "the cache was written below the current directory");
        QDir(expected).removeRecursively();
    }

    // Writing never follows a link: a .sig that links to a user's file
    // leaves that file as it was, a dangling link creates nothing where it
    // points, a cache directory that is a link (or dangles) is not used, a
    // file in the way of the directory or a directory that cannot be written
    // is reported as "not kept", and nothing is written outside the cache.
    void writesNoLink_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("kept");
        QTest::newRow(".sig links to a user's file") << "userFile" << true;
        QTest::newRow(".sig links nowhere") << "dangling" << true;
        QTest::newRow("directory is a link elsewhere") << "dirLink" << false;
        QTest::newRow("directory is a dangling link") << "dirDangling" << false;
        QTest::newRow("a file in the way") << "fileInTheWay" << false;
        QTest::newRow("directory not writable") << "readOnly" << false;
    }
    void writesNoLink() {
        QFETCH(QString, kind);
        QFETCH(bool, kept);
        const QString outside = m_dir.filePath(QStringLiteral("outside"));
        QDir(outside).removeRecursively();
        QVERIFY(QDir().mkpath(outside));
        const QString precious = outside + QStringLiteral("/bericht.txt");
        const QByteArray words("Bohrplatz A, Seite 3 von 9\n");
        QVERIFY(writeFile(precious, words));
        const QString sig = SignatureCache::pathFor(SignatureCache::keyOf(m_video.file));
        QVERIFY(QDir().mkpath(QFileInfo(cacheDir()).path()));
        bool immutable = false;
        if (kind == "userFile" || kind == "dangling") {
            QVERIFY(QDir().mkpath(cacheDir()));
            const QString target =
                kind == "userFile" ? precious : outside + QStringLiteral("/neu.sig");
            QVERIFY(QFile::link(target, sig));
        } else if (kind == "dirLink") {
            QVERIFY(QFile::link(outside, cacheDir()));
        } else if (kind == "dirDangling") {
            QVERIFY(QFile::link(outside + QStringLiteral("/gibt-es-nicht"), cacheDir()));
        } else if (kind == "fileInTheWay") {
            QVERIFY(writeFile(cacheDir(), "kein Verzeichnis"));
        } else {
            QVERIFY(QDir().mkpath(cacheDir()));
            QVERIFY(QFile::setPermissions(cacheDir(), QFile::ReadOwner | QFile::ExeOwner));
            // The super-user writes anywhere but into an immutable directory.
            if (::geteuid() == 0) {
                immutable = QProcess::execute(QStringLiteral("chattr"),
                                              {QStringLiteral("+i"), cacheDir()}) == 0;
                if (!immutable) QSKIP("running as root where chattr +i is not available");
            }
        }
        const Obtained o = obtainGuarded();
        if (immutable)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), cacheDir()});
        QFile::setPermissions(cacheDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        QVERIFY(o.finished);
        QCOMPARE(int(o.result.outcome), int(SignatureExtraction::Outcome::Done));
        QVERIFY(!o.fromCache);
        QCOMPARE(o.result.signatures.frameCount(), m_video.frames);
        QCOMPARE(contentOf(precious), words);
        QCOMPARE(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QStringLiteral("bericht.txt")});
        if (kept) {
            QVERIFY2(o.notKept.isEmpty(), qPrintable(o.notKept));
            QVERIFY(isRegular(sig));
            QCOMPARE(cacheFiles(), QStringList{QFileInfo(sig).fileName()});
            const Obtained again = obtainGuarded();
            QVERIFY(again.fromCache);
        } else {
            QVERIFY(o.notKept.contains(QDir::toNativeSeparators(cacheDir())));
            QVERIFY(!isRegular(sig));
        }
        if (kind == "dirLink" || kind == "dirDangling") QVERIFY(isLink(cacheDir()));
    }

    // Reading trusts only a regular file of exactly the size its header
    // declares, for no more frames than the video can have, with its
    // checksum and plausible frame times: anything else is analysed anew
    // (at once: a pipe or a device never blocks or fills the memory) and
    // replaced by a good file, and a file a link points to is not read
    // through the link nor changed.
    void readsOnlyWhatFits_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("pipe") << "pipe";
        QTest::newRow("link to /dev/zero") << "devZero";
        QTest::newRow("link to a good file elsewhere") << "linkToGood";
        QTest::newRow("sparse giant declaring its size") << "sparseGiant";
        QTest::newRow("more frames than the video can have") << "beyondVideo";
        QTest::newRow("a byte more than declared") << "longer";
        QTest::newRow("cut short") << "truncated";
        QTest::newRow("checksum wrong") << "checksum";
        QTest::newRow("extreme frame times, checksum right") << "extremeTimes";
        QTest::newRow("frames out of order, checksum right") << "unordered";
    }
    void readsOnlyWhatFits() {
        QFETCH(QString, kind);
        const QByteArray good = goodCacheBytes();
        QVERIFY(!good.isEmpty());
        const QByteArray key = SignatureCache::keyOf(m_video.file);
        const QString sig = SignatureCache::pathFor(key);
        const qint64 bound = FrameBound::ofVideo(m_video.file);
        QVERIFY(bound >= m_video.frames);
        QVERIFY(QFile::remove(sig));
        // The frame count is the header's last field: 64 bits, little-endian.
        const qint64 countAt = SignatureCache::fileBytes(0) - 20 - 8;
        QCOMPARE(qFromLittleEndian<qint64>(good.constData() + countAt), qint64(m_video.frames));
        const QString elsewhere = m_dir.filePath(QStringLiteral("elsewhere.sig"));
        if (kind == "pipe") {
            QCOMPARE(::mkfifo(QFile::encodeName(sig).constData(), 0600), 0);
        } else if (kind == "devZero") {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), sig));
        } else if (kind == "linkToGood") {
            QVERIFY(writeFile(elsewhere, good));
            QVERIFY(QFile::link(elsewhere, sig));
        } else if (kind == "sparseGiant") {
            // About 23 GB declared and as large on disk, but sparse.
            const qint64 frames = 40'000'000;
            QByteArray header = good.left(countAt + 8);
            qToLittleEndian<qint64>(frames, header.data() + countAt);
            QFile f(sig);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.write(header) == header.size());
            QVERIFY(f.resize(SignatureCache::fileBytes(frames)));
        } else if (kind == "beyondVideo") {
            QVERIFY(SignatureCache::save(key, madeUp(bound + 1, 0, 40)));
        } else if (kind == "longer") {
            QVERIFY(writeFile(sig, good + '\0'));
        } else if (kind == "truncated") {
            QVERIFY(writeFile(sig, good.left(good.size() - 1)));
        } else if (kind == "checksum") {
            QByteArray bad = good;
            bad[bad.size() - 1] = char(bad.at(bad.size() - 1) ^ 1);
            QVERIFY(writeFile(sig, bad));
        } else if (kind == "extremeTimes") {
            VideoSignatures s = madeUp(m_video.frames, 0, 40);
            s.frameMs.front() = std::numeric_limits<qint64>::min();
            s.frameMs.back() = std::numeric_limits<qint64>::max();
            QVERIFY(SignatureCache::save(key, s));
        } else if (kind == "unordered") {
            VideoSignatures s = madeUp(m_video.frames, 0, 40);
            std::swap(s.frameMs[1], s.frameMs[2]);
            QVERIFY(SignatureCache::save(key, s));
        }
        const Obtained o = obtainGuarded(kind == "pipe" ? sig : QString());
        QVERIFY2(o.finished, "reading the cache blocked");
        QCOMPARE(int(o.result.outcome), int(SignatureExtraction::Outcome::Done));
        QVERIFY2(!o.fromCache, "a cache file not to trust was read");
        QCOMPARE(o.result.signatures.frameCount(), m_video.frames);
        // Made anew in its place: a regular file with the good content.
        QVERIFY2(o.notKept.isEmpty(), qPrintable(o.notKept));
        QVERIFY(isRegular(sig));
        QCOMPARE(contentOf(sig), good);
        if (kind == "linkToGood") QCOMPARE(contentOf(elsewhere), good);
        QVERIFY(obtainGuarded().fromCache);
    }

    // The limit the reader is given holds exactly: a file of as many frames
    // as allowed is read, one frame fewer allowed refuses it.
    void readerBound() {
        const QByteArray good = goodCacheBytes();
        QVERIFY(!good.isEmpty());
        const QByteArray key = SignatureCache::keyOf(m_video.file);
        VideoSignatures s;
        QVERIFY(SignatureCache::load(key, m_video.frames, s));
        QCOMPARE(s.frameCount(), m_video.frames);
        VideoSignatures none;
        QVERIFY(!SignatureCache::load(key, m_video.frames - 1, none));
        QVERIFY(none.isEmpty());
        // Through a link to it, the same file is not read.
        const QString link = m_dir.filePath(QStringLiteral("verweis.sig"));
        QFile::remove(link);
        QVERIFY(QFile::link(SignatureCache::pathFor(key), link));
        QVERIFY(!SignatureCache::loadFile(link, key, m_video.frames, none));
        QVERIFY(SignatureCache::loadFile(SignatureCache::pathFor(key), key, m_video.frames, none));
    }

    // The size of a cache file in 64 bits, also far beyond 2 GB (more than
    // 3.7 million frames): every frame adds the same, and counts signatures
    // cannot hold are refused.
    void fileSizes_data() {
        QTest::addColumn<qint64>("frames");
        QTest::newRow("one") << qint64(1);
        QTest::newRow("10 min at 25 fps") << qint64(15'000);
        QTest::newRow("just below 2 GB") << qint64(3'677'198);
        QTest::newRow("just beyond 2 GB") << qint64(3'677'199);
        QTest::newRow("a day at 60 fps") << qint64(5'184'000);
        QTest::newRow("the most an int counts") << qint64(INT_MAX);
        QTest::newRow("beyond an int") << qint64(INT_MAX) + 1;
        QTest::newRow("negative") << qint64(-1);
    }
    void fileSizes() {
        QFETCH(qint64, frames);
        const qint64 empty = SignatureCache::fileBytes(0);
        const qint64 perFrame = SignatureCache::fileBytes(1) - empty;
        QVERIFY(empty > 20 && perFrame >= 8 + VideoSignatures::kCells);
        const qint64 size = SignatureCache::fileBytes(frames);
        if (frames < 0 || frames > INT_MAX) {
            QCOMPARE(size, qint64(-1));
            return;
        }
        QCOMPARE(size, empty + frames * perFrame);
        QCOMPARE(SignatureCache::fileBytes(frames - 1), size - perFrame);
        if (frames > 3'677'198) QVERIFY(size > qint64(INT_MAX));
    }

    // The bound of a video's frames is at least its frame count and at most
    // its size in bytes; a file that is no video is bounded by its size.
    void frameBound() {
        const qint64 bound = FrameBound::ofVideo(m_video.file);
        QVERIFY(bound >= m_video.frames);
        QVERIFY(bound <= QFileInfo(m_video.file).size());
        const QString junk = m_dir.filePath(QStringLiteral("kein-video.mp4"));
        QVERIFY(writeFile(junk, QByteArray(777, 'x')));
        QCOMPARE(FrameBound::ofVideo(junk), qint64(777));
        QCOMPARE(FrameBound::ofVideo(m_dir.filePath(QStringLiteral("fehlt.mp4"))), qint64(0));
    }
};

QTEST_GUILESS_MAIN(TestSignatures)
#include "test_signatures.moc"
