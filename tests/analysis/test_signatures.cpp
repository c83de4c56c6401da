// Signatures of a video's frames: read at each frame's own time, kept in the
// user's cache and used again, made anew when the video changes or the cache
// file is damaged, never kept from a cancelled run; videos without a picture
// and files that are no video refused with a message.
#include "analysis/signature_cache.h"
#include "analysis/signature_job.h"
#include "workplace_video.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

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
    void init() { QDir(cacheDir()).removeRecursively(); }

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
        // signatures decode it, without deblocking.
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
        p.start(QStringLiteral("ffmpeg"), {"-v", "error", "-skip_loop_filter", "all", "-i", file,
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
};

QTEST_GUILESS_MAIN(TestSignatures)
#include "test_signatures.moc"
