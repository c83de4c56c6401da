// Proposals of element ends on generated workplace videos with known ends:
// the quality the analyst relies on (ends found to the frame, cycles after
// a disturbance not moved, the interruption proposed and never taken without
// a look, what is taken right), at a fixed, an NTSC and a variable frame
// rate, on the large block of the first scene and on the hard scenes (a
// small hand in noise and drifting light, a shaking camera in flickering
// light, a passer-by), and the realignment after a corrected point.
#include "analysis/cycle_alignment.h"
#include "analysis/signature_job.h"
#include "workplace_video.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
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
            {QStringLiteral("small hand"),
             {"--style", "tiny-dark", "--seed", "21", "--size", "480x270", "--cycles", "5",
              "--interrupt", "3", "--bitrate", "3M"}},
            {QStringLiteral("shake"),
             {"--style", "shake-flicker", "--seed", "22", "--size", "480x270", "--cycles", "5",
              "--shake", "3", "--interrupt", "0", "--fps", "29.97", "--bitrate", "3M"}},
            {QStringLiteral("passer-by"),
             {"--style", "passer", "--seed", "23", "--size", "480x270", "--cycles", "5",
              "--interrupt", "4", "--phone", "--bitrate", "3M"}},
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
        // Ends of undisturbed cycles within two frames (per cent), and
        // proposals taken by default that may be wrong: on the hard scenes
        // a video of five cycles is allowed one (the share over many videos
        // is what the proposals promise).
        QTest::addColumn<int>("nearShare");
        QTest::addColumn<int>("wrongTaken");
        QTest::newRow("25 fps") << QStringLiteral("fixed25") << 95 << 0;
        QTest::newRow("29.97 fps") << QStringLiteral("ntsc") << 95 << 0;
        QTest::newRow("variable frame rate") << QStringLiteral("vfr") << 95 << 0;
        QTest::newRow("small hand, noise, drift") << QStringLiteral("small hand") << 90 << 1;
        QTest::newRow("shaking camera, flicker") << QStringLiteral("shake") << 85 << 1;
        QTest::newRow("passer-by, phone") << QStringLiteral("passer-by") << 90 << 1;
    }
    // From the first cycle recorded: ends of the undisturbed cycles within
    // two frames (at least 95 %), every proposal taken by default right,
    // none of the cycles after the interruption moved, the interruption
    // proposed over its stretch and below the acceptance confidence (so that
    // taking all stops there), and times as the player reports the frames.
    void quality() {
        QFETCH(QString, video);
        QFETCH(int, nearShare);
        QFETCH(int, wrongTaken);
        const Case &c = m_cases.at(video);
        const WorkplaceTruth &t = c.truth;
        CycleAligner aligner(c.sig, {firstCycle(t)});
        const auto proposals = aligner.align(t.cycles.front().back().frame, 1, t.elements);
        int undisturbed = 0, near = 0, accepted = 0, ends = 0, wrong = 0;
        std::vector<const ElementProposal *> interruptions;
        for (const ElementProposal &p : proposals) {
            QCOMPARE(p.ms, c.sig.frameMs[size_t(p.frame)]);
            if (p.interruption) {
                QVERIFY(p.endFrame > p.frame);
                QCOMPARE(p.endMs, c.sig.frameMs[size_t(p.endFrame)]);
                QVERIFY(p.confidence < CycleAligner::kDefaultMinConfidence);
                interruptions.push_back(&p);
                continue;
            }
            ++ends;
            const WorkplaceTruth::End &want = t.cycles[size_t(p.cycle - 1)][size_t(p.element - 1)];
            const int off = p.frame - want.frame;
            qInfo("%s cycle %d element %d: frame %d (truth %d, %+d) confidence %.2f",
                  qPrintable(video), p.cycle, p.element, p.frame, want.frame, off, p.confidence);
            if (off == 0) QCOMPARE(p.ms, want.ms);
            if (p.confidence >= CycleAligner::kDefaultMinConfidence && std::abs(off) > 2) {
                ++wrong;
                QVERIFY2(wrong <= wrongTaken,
                         qPrintable(QStringLiteral("cycle %1 element %2 taken %3 frames off")
                                        .arg(p.cycle)
                                        .arg(p.element)
                                        .arg(off)));
            }
            if (t.disturbed(p.cycle)) continue;
            ++undisturbed;
            if (std::abs(off) <= 2) ++near;
            if (p.confidence >= CycleAligner::kDefaultMinConfidence) ++accepted;
            if (wrongTaken == 0 && t.interruptedCycle > 0 && p.cycle > t.interruptedCycle)
                QVERIFY2(std::abs(off) <= 2,
                         qPrintable(QStringLiteral("cycle %1 element %2 moved by %3 frames")
                                        .arg(p.cycle)
                                        .arg(p.element)
                                        .arg(off)));
        }
        QCOMPARE(ends, (int(t.cycles.size()) - 1) * t.elements);
        for (const WorkplaceTruth::Stretch &want : t.interruptions) {
            const bool found = std::any_of(
                interruptions.begin(), interruptions.end(), [&](const ElementProposal *p) {
                    return p->cycle == want.cycle && p->frame < want.endFrame &&
                           p->endFrame > want.frame;
                });
            QVERIFY2(found, qPrintable(QStringLiteral("no interruption proposed in cycle %1")
                                           .arg(want.cycle)));
        }
        qInfo("%s: %d of %d undisturbed ends within 2 frames, %d accepted", qPrintable(video), near,
              undisturbed, accepted);
        QVERIFY(near * 100 >= undisturbed * nearShare);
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
        // The index counts the ends; an interruption proposed before one
        // moves it on.
        for (int i = 0; i <= index && i < int(old.size()); ++i)
            if (old[size_t(i)].interruption) ++index;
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
            if (now[i].cycle > fixed.cycle + 1 && now.size() + 1 == old.size())
                QCOMPARE(now[i].frame, old[i + 1].frame);
        }
    }
};

QTEST_GUILESS_MAIN(TestCycleAlignment)
#include "test_cycle_alignment.moc"
