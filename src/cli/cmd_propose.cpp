// zizivudiz-cli propose IN.dod OUT.dod [--min-confidence C] [--cycles N]:
// finds the measuring points of the cycles not yet recorded in the study's
// video (from the complete cycles recorded so far), records them in order as
// "Messung" records a point up to the first below confidence C (points are
// recorded in time order), saves the study as OUT and prints one line per
// proposal. The video's signatures are kept in the
// user's cache for the next run.
#include "cli/cli.h"

#include "analysis/region_store.h"
#include "analysis/signature_cache.h"
#include "analysis/signature_job.h"
#include "analysis/study_proposals.h"
#include "common/numbers.h"
#include "study/recording_engine.h"
#include "study/study_session.h"
#include "workbench/workbench.h"

#include <QFileInfo>

int cmdPropose(CliContext &ctx, const QStringList &args) {
    QStringList files;
    double minConfidence = CycleAligner::kDefaultMinConfidence;
    int cycles = 0;
    bool ok = true;
    bool confidenceGiven = false, cyclesGiven = false;
    for (qsizetype i = 0; i < args.size() && ok; ++i) {
        const QString &a = args.at(i);
        if (a == QLatin1String("--min-confidence") && i + 1 < args.size() && !confidenceGiven) {
            minConfidence = args.at(++i).toDouble(&ok);
            ok = ok && minConfidence >= 0 && minConfidence <= 1;
            confidenceGiven = true;
        } else if (a == QLatin1String("--cycles") && i + 1 < args.size() && !cyclesGiven) {
            cycles = args.at(++i).toInt(&ok);
            ok = ok && cycles >= 1;
            cyclesGiven = true;
        } else if (!a.startsWith(u'-') && files.size() < 2) {
            files << a;
        } else {
            ok = false;
        }
    }
    if (!ok || files.size() != 2) {
        cliErr(QStringLiteral("usage: zizivudiz-cli [--home DIR] propose IN.dod OUT.dod "
                              "[--min-confidence C] [--cycles N]\n"
                              "  C in [0, 1] (default %1), N >= 1 (default: to the video's end)\n")
                   .arg(CycleAligner::kDefaultMinConfidence));
        return 2;
    }
    return withWorkbench(ctx, files.at(0), [&](Workbench &bench, DataModule &) {
        StudySession &session = bench.session();
        const auto fail = [](const QString &xWhy) {
            cliErr(QStringLiteral("zizivudiz-cli: propose: %1\n").arg(xWhy));
            return 1;
        };
        const QString refused = StudyProposals::checkStudy(session);
        if (!refused.isEmpty()) return fail(refused);
        QString notKept;
        const SignatureExtraction::Result sig =
            SignatureSource::obtain(session.videoFile(), {}, nullptr, nullptr, &notKept);
        if (sig.outcome != SignatureExtraction::Outcome::Done) return fail(sig.message);
        if (!notKept.isEmpty()) cliErr(QStringLiteral("zizivudiz-cli: propose: %1\n").arg(notKept));
        StudyProposals::Recorded recorded;
        QString error;
        if (!StudyProposals::readRecorded(session, sig.signatures, recorded, error))
            return fail(error);
        // The part of the picture the analyst chose for this video in the windows.
        const CycleAligner aligner(sig.signatures, recorded.references,
                                   RegionStore::load(SignatureCache::keyOf(session.videoFile())));
        const std::vector<ElementProposal> proposals =
            aligner.align(recorded.lastFrame, recorded.lastCycle, recorded.lastElement, cycles);

        const int taken = StudyProposals::record(session, bench.recordingEngine(), proposals,
                                                 minConfidence, error);
        // The proposals recorded are the first `taken`.
        for (size_t i = 0; i < proposals.size(); ++i) {
            const ElementProposal &p = proposals[i];
            const QString state =
                int(i) < taken ? QStringLiteral("recorded") : QStringLiteral("open");
            const QString confidence = QString::number(p.confidence, 'f', 2);
            if (p.interruption)
                cliOut(QStringLiteral("cycle %1 element %2 interruption %3 ms to %4 ms confidence %5 "
                                      "%6\n")
                           .arg(p.cycle)
                           .arg(p.element)
                           .arg(p.ms)
                           .arg(p.endMs)
                           .arg(confidence, state));
            else
                cliOut(QStringLiteral("cycle %1 element %2 %3 ms confidence %4 %5\n")
                           .arg(p.cycle)
                           .arg(p.element)
                           .arg(p.ms)
                           .arg(confidence, state));
        }
        if (!error.isEmpty()) cliErr(QStringLiteral("zizivudiz-cli: propose: %1\n").arg(error));
        cliOut(QStringLiteral("%1 proposals, %2 recorded\n").arg(proposals.size()).arg(taken));
        return bench.saveStudy(QFileInfo(files.at(1)).absoluteFilePath()) ? 0 : 1;
    });
}
