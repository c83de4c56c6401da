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
            if (off == 0) QCOMPARE(p.ms, want.ms);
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

    void realign_data() {
        QTest::addColumn<int>("index"); // of the proposal corrected
        QTest::addColumn<int>("shift"); // frames from the truth
        QTest::newRow("first proposal, on the truth") << 0 << 0;
        QTest::newRow("in the interrupted cycle, on the truth") << 16 << 0;
        QTest::newRow("a cycle's last element, a frame late") << 9 << 1;
        QTest::newRow("mid cycle, far off") << 6 << 12;
    }
    // A point set by hand: the proposals before it stay, the rest come out
    // as a fresh alignment from that point would give them; a wrong point
    // disturbs its own cycle only.
    void realign() {
        QFETCH(int, index);
        QFETCH(int, shift);
        const Case &c = m_cases.at(QStringLiteral("fixed25"));
        const WorkplaceTruth &t = c.truth;
        CycleAligner aligner(c.sig, {firstCycle(t)});
        const auto old = aligner.align(t.cycles.front().back().frame, 1, t.elements);
        const ElementProposal &fixed = old[size_t(index)];
        const int frame =
            t.cycles[size_t(fixed.cycle - 1)][size_t(fixed.element - 1)].frame + shift;
        const auto now = aligner.realign(old, index, frame);
        auto want = std::vector<ElementProposal>(old.begin(), old.begin() + index);
        const auto rest = aligner.align(frame, fixed.cycle, fixed.element);
        want.insert(want.end(), rest.begin(), rest.end());
        QCOMPARE(now.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            QCOMPARE(now[i].cycle, want[i].cycle);
            QCOMPARE(now[i].element, want[i].element);
            QCOMPARE(now[i].frame, want[i].frame);
            QCOMPARE(now[i].ms, want[i].ms);
            QCOMPARE(now[i].confidence, want[i].confidence);
            if (now[i].cycle > fixed.cycle + 1) QCOMPARE(now[i].frame, old[i + 1].frame);
        }
    }
};

QTEST_GUILESS_MAIN(TestCycleAlignment)
#include "test_cycle_alignment.moc"
