// The region of interest kept for a video in the cache directory: kept and
// read back, cut to the picture, removed when cleared, and never written or
// read through a link nor read from a file this program did not write.
#include "analysis/region_store.h"
#include "analysis/signature_cache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QByteArray kKey = QByteArray(20, '\x5a');

bool near(const QRectF &a, const QRectF &b) {
    return std::abs(a.left() - b.left()) < 1e-6 && std::abs(a.top() - b.top()) < 1e-6 &&
           std::abs(a.width() - b.width()) < 1e-6 && std::abs(a.height() - b.height()) < 1e-6;
}

} // namespace

class TestRegionStore : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    QString cacheDir() const { return SignatureCache::directory(); }

private slots:
    void init() {
        QVERIFY(m_dir.isValid());
        qputenv("XDG_CACHE_HOME", m_dir.filePath(QTest::currentDataTag()).toUtf8());
    }

    // Kept and read back, cut to the picture; an empty region removes it.
    void keep_data() {
        QTest::addColumn<QRectF>("region");
        QTest::addColumn<QRectF>("kept");
        QTest::newRow("inside") << QRectF(0.25, 0.125, 0.5, 0.375)
                                << QRectF(0.25, 0.125, 0.5, 0.375);
        QTest::newRow("whole picture") << QRectF(0, 0, 1, 1) << QRectF(0, 0, 1, 1);
        QTest::newRow("dragged up and left")
            << QRectF(0.75, 0.5, -0.5, -0.25) << QRectF(0.25, 0.25, 0.5, 0.25);
        QTest::newRow("over the edge") << QRectF(0.5, -0.2, 0.8, 0.6) << QRectF(0.5, 0, 0.5, 0.4);
        QTest::newRow("outside") << QRectF(1.2, 0.1, 0.3, 0.3) << QRectF();
        QTest::newRow("a line") << QRectF(0.2, 0.2, 0.5, 0) << QRectF();
    }
    void keep() {
        QFETCH(QRectF, region);
        QFETCH(QRectF, kept);
        QVERIFY(RegionStore::save(kKey, QRectF(0.1, 0.1, 0.2, 0.2)));
        QVERIFY(RegionStore::save(kKey, region));
        const QRectF back = RegionStore::load(kKey);
        QVERIFY2(near(back, kept), qPrintable(QStringLiteral("%1 %2 %3 %4")
                                                  .arg(back.left())
                                                  .arg(back.top())
                                                  .arg(back.width())
                                                  .arg(back.height())));
        QCOMPARE(QFileInfo::exists(RegionStore::pathFor(kKey)), !kept.isEmpty());
        // No temporary file stays behind.
        QCOMPARE(QDir(cacheDir()).entryList(QDir::Files | QDir::Hidden).size(),
                 kept.isEmpty() ? 0 : 1);
        QVERIFY(RegionStore::load(QByteArray(20, '\x11')).isEmpty());
    }

    // Files that are not a region this program wrote read as none.
    void foreignFile_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("other format") << QByteArray("ZZSIGN02 whatever\n");
        QTest::newRow("three numbers") << QByteArray("ZZREGION1\n100 200 300\n");
        QTest::newRow("beyond the picture") << QByteArray("ZZREGION1\n600000 0 600000 500000\n");
        QTest::newRow("negative") << QByteArray("ZZREGION1\n-1 0 500000 500000\n");
        QTest::newRow("not numbers") << QByteArray("ZZREGION1\na b c d\n");
        QTest::newRow("too large")
            << QByteArray("ZZREGION1\n0 0 500000 500000\n") + QByteArray(1000, ' ');
    }
    void foreignFile() {
        QFETCH(QByteArray, content);
        QVERIFY(QDir().mkpath(cacheDir()));
        QFile f(RegionStore::pathFor(kKey));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        QVERIFY(RegionStore::load(kKey).isEmpty());
    }

    // A link at the file's name is replaced, not written through, and not
    // followed when read; a cache directory that is a link is not written.
    void links() {
        QVERIFY(QDir().mkpath(cacheDir()));
        const QString victim = m_dir.filePath(QStringLiteral("victim"));
        QFile v(victim);
        QVERIFY(v.open(QIODevice::WriteOnly));
        v.write("ZZREGION1\n0 0 500000 500000\n");
        v.close();
        const QByteArray before = [&] {
            QFile r(victim);
            return r.open(QIODevice::ReadOnly) ? r.readAll() : QByteArray();
        }();
        QVERIFY(QFile::link(victim, RegionStore::pathFor(kKey)));
        QVERIFY(RegionStore::load(kKey).isEmpty());
        QVERIFY(RegionStore::save(kKey, QRectF(0.1, 0.2, 0.3, 0.4)));
        QVERIFY(!QFileInfo(RegionStore::pathFor(kKey)).isSymLink());
        QVERIFY(near(RegionStore::load(kKey), QRectF(0.1, 0.2, 0.3, 0.4)));
        QFile r(victim);
        QVERIFY(r.open(QIODevice::ReadOnly));
        QCOMPARE(r.readAll(), before);
        // Cleared through a link: the link goes, its target stays.
        QVERIFY(QFile::remove(RegionStore::pathFor(kKey)));
        QVERIFY(QFile::link(victim, RegionStore::pathFor(kKey)));
        QVERIFY(RegionStore::save(kKey, QRectF()));
        QVERIFY(!QFileInfo(RegionStore::pathFor(kKey)).isSymLink());
        QVERIFY(QFileInfo::exists(victim));

        // The cache directory itself a link elsewhere.
        const QString elsewhere = m_dir.filePath(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(elsewhere));
        QVERIFY(QDir(cacheDir()).removeRecursively());
        QVERIFY(QFile::link(elsewhere, cacheDir()));
        QVERIFY(!RegionStore::save(kKey, QRectF(0.1, 0.2, 0.3, 0.4)));
        QVERIFY(QDir(elsewhere).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestRegionStore)
#include "test_region_store.moc"
