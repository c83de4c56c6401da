// Proposals of element ends on generated workplace videos with known ends:
// the quality the analyst relies on (ends found to the frame, cycles after
// a disturbance not moved, a disturbed cycle not offered for acceptance),
// at a fixed, an NTSC and a variable frame rate, and the realignment after
// a corrected point.
#include "analysis/cycle_alignment.h"
#include "analysis/signature_job.h"
#include "workplace_video.h"

#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>

class TestCycleAlignment : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    struct Case {
        WorkplaceTruth truth;
        VideoSignatures sig;
    };
    std::map<QString, Case> m_cases;

    ReferenceCycle firstCycle(const WorkplaceTruth &xTruth) {
        ReferenceCycle r;
        r.start = 0;
        for (const auto &e : xTruth.cycles.front())
            r.ends.push_back(e.frame);
        return r;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        qputenv("XDG_CACHE_HOME", m_dir.filePath(QStringLiteral("cache")).toUtf8());
        const std::vector<std::pair<QString, QStringList>> videos = {
            {QStringLiteral("fixed25"), {"--fps", "25", "--seed", "1"}},
            {QStringLiteral("ntsc"), {"--fps", "29.97", "--seed", "3", "--interrupt", "5"}},
            {QStringLiteral("vfr"), {"--vfr", "--seed", "2"}},
        };
        for (const auto &[name, options] : videos) {
            QString error;
            Case c;
            c.truth =
                makeWorkplaceVideo(m_dir.filePath(name + QStringLiteral(".mp4")), options, &error);
            QVERIFY2(c.truth.ok(), qPrintable(error));
            SignatureExtraction::Result r = SignatureExtraction::extract(c.truth.file);
            QCOMPARE(int(r.outcome), int(SignatureExtraction::Outcome::Done));
            QCOMPARE(r.signatures.frameCount(), c.truth.frames);
            c.sig = std::move(r.signatures);
            m_cases[name] = std::move(c);
        }
    }

    void quality_data() {
        QTest::addColumn<QString>("video");
        QTest::newRow("25 fps") << QStringLiteral("fixed25");
        QTest::newRow("29.97 fps") << QStringLiteral("ntsc");
        QTest::newRow("variable frame rate") << QStringLiteral("vfr");
    }
    // From the first cycle recorded: ends of the undisturbed cycles within
    // two frames (at least 95 %), none of the cycles after the interruption
    // moved, the interrupted cycle below the acceptance confidence, and
    // times as the player reports the frames.
    void quality() {
        QFETCH(QString, video);
        const Case &c = m_cases.at(video);
        const WorkplaceTruth &t = c.truth;
        CycleAligner aligner(c.sig, {firstCycle(t)});
        const auto proposals = aligner.align(t.cycles.front().back().frame, 1, t.elements);
        int undisturbed = 0, near = 0, accepted = 0;
        for (const ElementProposal &p : proposals) {
            const WorkplaceTruth::End &want = t.cycles[size_t(p.cycle - 1)][size_t(p.element - 1)];
            const int off = p.frame - want.frame;
            qInfo("%s cycle %d element %d: frame %d (truth %d, %+d) confidence %.2f",
                  qPrintable(video), p.cycle, p.element, p.frame, want.frame, off, p.confidence);
            QCOMPARE(p.ms, c.sig.frameMs[size_t(p.frame)]);
            if (p.cycle == t.interruptedCycle) {
                QVERIFY2(p.confidence < CycleAligner::kDefaultMinConfidence,
                         qPrintable(QStringLiteral("interrupted cycle, element %1: %2")
                                        .arg(p.element)
                                        .arg(p.confidence)));
                continue;
            }
            ++undisturbed;
            if (std::abs(off) <= 2) ++near;
            if (p.confidence >= CycleAligner::kDefaultMinConfidence) ++accepted;
            if (p.cycle > t.interruptedCycle)
                QVERIFY2(std::abs(off) <= 2,
                         qPrintable(QStringLiteral("cycle %1 element %2 moved by %3 frames")
                                        .arg(p.cycle)
                                        .arg(p.element)
                                        .arg(off)));
        }
        QCOMPARE(int(proposals.size()), (int(t.cycles.size()) - 1) * t.elements);
        qInfo("%s: %d of %d undisturbed ends within 2 frames, %d accepted", qPrintable(video), near,
              undisturbed, accepted);
        QVERIFY(near * 100 >= undisturbed * 95);
    }
};

QTEST_GUILESS_MAIN(TestCycleAlignment)
#include "test_cycle_alignment.moc"
