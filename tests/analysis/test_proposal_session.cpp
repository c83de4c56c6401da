// Reviewing proposals in a real study session with the recording engine:
// the first open proposal recorded where the analyst moved the player (the
// rest aligned again from there), every proposal taken at once down to a
// confidence, and the jumps to the next and previous proposal.
#include "../study/recording_fixture.h"
#include "analysis/proposal_session.h"
#include "analysis/signature_job.h"
#include "workplace_video.h"

#include <QTemporaryDir>

#include <algorithm>

class TestProposalSession : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    WorkplaceTruth m_truth;
    VideoSignatures m_sig;

    // A cyclic study of five elements with the video's first cycle recorded
    // through "Messung".
    std::unique_ptr<RecordingFixture> recordedFirstCycle() {
        auto f = std::make_unique<RecordingFixture>();
        f->load(studyDocument(true, 5, 0));
        for (const WorkplaceTruth::End &e : m_truth.cycles.front())
            f->point(e.ms);
        return f;
    }
    struct Row {
        int element, cycle;
        qint64 ms;
    };
    static Row lastRow(RecordingFixture &f) {
        const int row = LastUsedRow(f.g1());
        const auto &mc = f.data->store().measuredColumns();
        return {f.g1().cell(row, mc.SAA).toInt(), f.g1().cell(row, mc.AA_ZY).toInt(),
                f.g1().cell(row, mc.M_FZ).toLongLong()};
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        qputenv("XDG_CACHE_HOME", m_dir.filePath("cache").toUtf8());
        QString error;
        m_truth = makeWorkplaceVideo(m_dir.filePath("arbeit.mp4"),
                                     {"--cycles", "5", "--interrupt", "3", "--seed", "4"}, &error);
        QVERIFY2(m_truth.ok(), qPrintable(error));
        auto r = SignatureSource::obtain(m_truth.file);
        QCOMPARE(int(r.outcome), int(SignatureExtraction::Outcome::Done));
        m_sig = std::move(r.signatures);
    }

    // A proposal nudged by a frame and recorded there: the point is the
    // analyst's, and what follows is what an alignment from it gives.
    void correctedPoint() {
        auto f = recordedFirstCycle();
        StudyProposals::Recorded recorded;
        QString error;
        QVERIFY2(StudyProposals::readRecorded(*f->s, m_sig, recorded, error), qPrintable(error));
        QCOMPARE(int(recorded.references.size()), 1);
        ProposalSession session(*f->s, *f->engine, m_sig, recorded);
        // Four cycles of five ends, and the interruption of the third.
        const auto &all = session.proposals();
        QCOMPARE(int(std::count_if(all.begin(), all.end(),
                                   [](const ElementProposal &p) { return !p.interruption; })),
                 20);
        QCOMPARE(int(std::count_if(all.begin(), all.end(),
                                   [](const ElementProposal &p) { return p.interruption; })),
                 1);
        const ElementProposal first = session.proposals().front();
        QCOMPARE(first.cycle, 2);
        QCOMPARE(first.element, 1);
        const int nudged = first.frame + 1;
        QVERIFY2(session.recordFirstAt(m_sig.frameMs[size_t(nudged)], error), qPrintable(error));
        const Row row = lastRow(*f);
        QCOMPARE(row.element, 1);
        QCOMPARE(row.cycle, 2);
        QCOMPARE(row.ms, m_sig.frameMs[size_t(nudged)]);
        const auto fresh = CycleAligner(m_sig, recorded.references).align(nudged, 2, 1);
        QCOMPARE(session.proposals().size(), fresh.size());
        for (size_t i = 0; i < fresh.size(); ++i) {
            QCOMPARE(session.proposals()[i].frame, fresh[i].frame);
            QCOMPARE(session.proposals()[i].element, fresh[i].element);
        }
    }

    // "Alle übernehmen": the points in order up to the first doubtful
    // proposal (the interrupted third cycle), each on its proposal's frame;
    // the jumps find the open proposals around the player.
    void acceptAll() {
        auto f = recordedFirstCycle();
        StudyProposals::Recorded recorded;
        QString error;
        QVERIFY(StudyProposals::readRecorded(*f->s, m_sig, recorded, error));
        ProposalSession session(*f->s, *f->engine, m_sig, recorded);
        const auto all = session.proposals();
        const int taken = session.acceptAll(CycleAligner::kDefaultMinConfidence, error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Everything before the interruption of the third cycle, which is
        // never taken without a look.
        const auto doubt = std::find_if(all.begin(), all.end(), [](const ElementProposal &p) {
            return p.confidence < CycleAligner::kDefaultMinConfidence;
        });
        QVERIFY(doubt != all.end());
        QCOMPARE(taken, int(doubt - all.begin()));
        QVERIFY(doubt->interruption);
        QCOMPARE(doubt->cycle, 3);
        QVERIFY(taken >= 5);
        QCOMPARE(LastUsedRow(f->g1()), 5 + taken);
        const Row row = lastRow(*f);
        QCOMPARE(row.element, all[size_t(taken - 1)].element);
        QCOMPARE(row.cycle, all[size_t(taken - 1)].cycle);
        QCOMPARE(row.ms, all[size_t(taken - 1)].ms);
        QCOMPARE(session.proposals().size(), all.size() - size_t(taken));
        QCOMPARE(session.proposals().front().cycle, 3);

        QCOMPARE(session.nextAfter(row.ms), 0);
        QCOMPARE(session.previousBefore(row.ms), -1);
        const qint64 third = session.proposals()[2].ms;
        QCOMPARE(session.nextAfter(third), 3);
        QCOMPARE(session.previousBefore(third), 1);
        QCOMPARE(session.nextAfter(session.proposals().back().ms), -1);
    }
};

QTEST_GUILESS_MAIN(TestProposalSession)
#include "test_proposal_session.moc"
