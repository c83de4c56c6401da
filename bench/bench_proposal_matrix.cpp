// How well the proposals find element ends in workplace videos of many
// kinds: for every video given (its truth in VIDEO.json beside it, as
// tools/make_workplace_video.py writes it), the first cycle is taken as
// recorded at its true ends and the rest of the video is proposed. One line
// a video:
//   near      share of the element ends of undisturbed cycles that have a
//             proposal within two frames
//   accepted  share of those ends whose proposal is at or above the default
//             minimum confidence
//   precision share of all proposals at or above the default minimum that
//             lie within two frames of the true end of their element and
//             cycle (disturbed cycles included)
//   intr      interruptions of the truth with a proposed interruption that
//             overlaps them, and proposed interruptions in all
// and the totals. Videos whose path contains "/kept/" (or that are named
// after --kept) are reported as the kept-aside set on a line of their own.
//
// usage: bench_proposal_matrix [--kept] VIDEO.mp4 ...
#include "analysis/cycle_alignment.h"
#include "analysis/video_signatures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <map>
#include <set>

namespace {

struct Tally {
    int ends = 0, near = 0, accepted = 0, proposedAccepted = 0, rightAccepted = 0;
    int interruptions = 0, found = 0, proposedInterruptions = 0;
    void add(const Tally &o) {
        ends += o.ends;
        near += o.near;
        accepted += o.accepted;
        proposedAccepted += o.proposedAccepted;
        rightAccepted += o.rightAccepted;
        interruptions += o.interruptions;
        found += o.found;
        proposedInterruptions += o.proposedInterruptions;
    }
    void print(const char *xName) const {
        std::printf("%-44s %5d  %6.1f %%  %6.1f %%  %6.1f %% (%d/%d)  %d/%d (%d)\n", xName, ends,
                    ends ? 100.0 * near / ends : 0.0, ends ? 100.0 * accepted / ends : 0.0,
                    proposedAccepted ? 100.0 * rightAccepted / proposedAccepted : 100.0,
                    rightAccepted, proposedAccepted, found, interruptions, proposedInterruptions);
        std::fflush(stdout);
    }
};

bool evaluate(const QString &xVideo, Tally &xOut) {
    QFile f(xVideo + QStringLiteral(".json"));
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QJsonObject truth = QJsonDocument::fromJson(f.readAll()).object();
    std::set<int> disturbed;
    for (const QJsonValue &v : truth.value(QStringLiteral("disturbed_cycles")).toArray())
        disturbed.insert(v.toInt());
    if (truth.value(QStringLiteral("interrupted_cycle")).toInt() > 0)
        disturbed.insert(truth.value(QStringLiteral("interrupted_cycle")).toInt());
    std::map<std::pair<int, int>, int> ends; // (cycle, element) -> frame
    ReferenceCycle reference;
    int elements = 0;
    for (const QJsonValue &c : truth.value(QStringLiteral("cycles")).toArray()) {
        const int cycle = c.toObject().value(QStringLiteral("cycle")).toInt();
        for (const QJsonValue &e : c.toObject().value(QStringLiteral("ends")).toArray()) {
            const int element = e.toObject().value(QStringLiteral("element")).toInt();
            const int frame = e.toObject().value(QStringLiteral("frame")).toInt();
            ends[{cycle, element}] = frame;
            if (cycle == 1) reference.ends.push_back(frame);
            elements = std::max(elements, element);
        }
    }
    if (reference.ends.empty() || int(reference.ends.size()) != elements) return false;
    const auto sig = SignatureExtraction::extract(xVideo);
    if (sig.outcome != SignatureExtraction::Outcome::Done) return false;
    QElapsedTimer timer;
    timer.start();
    const CycleAligner aligner(sig.signatures, {reference});
    const std::vector<ElementProposal> proposals =
        aligner.align(reference.ends.back(), 1, elements);
    const qint64 ms = timer.elapsed();

    std::map<std::pair<int, int>, const ElementProposal *> byEnd;
    Tally t;
    for (const ElementProposal &p : proposals) {
        if (p.interruption) {
            ++t.proposedInterruptions;
            continue;
        }
        byEnd[{p.cycle, p.element}] = &p;
        if (p.confidence >= CycleAligner::kDefaultMinConfidence) {
            ++t.proposedAccepted;
            const auto it = ends.find({p.cycle, p.element});
            if (it != ends.end() && std::abs(it->second - p.frame) <= 2) ++t.rightAccepted;
        }
    }
    for (const auto &[key, frame] : ends) {
        if (key.first == 1 || disturbed.count(key.first)) continue;
        ++t.ends;
        const auto it = byEnd.find(key);
        if (it == byEnd.end()) continue;
        if (std::abs(it->second->frame - frame) <= 2) ++t.near;
        if (it->second->confidence >= CycleAligner::kDefaultMinConfidence) ++t.accepted;
    }
    for (const QJsonValue &v : truth.value(QStringLiteral("interruptions")).toArray()) {
        const int from = v.toObject().value(QStringLiteral("frame")).toInt();
        const int to = v.toObject().value(QStringLiteral("end_frame")).toInt();
        ++t.interruptions;
        for (const ElementProposal &p : proposals)
            if (p.interruption && p.frame < to && p.endFrame > from) {
                ++t.found;
                break;
            }
    }
    if (qEnvironmentVariableIsSet("ZZ_MATRIX_VERBOSE"))
        for (const ElementProposal &p : proposals) {
            const auto it = ends.find({p.cycle, p.element});
            std::printf("  %s c%d e%d frame %d (truth %d) conf %.2f\n",
                        p.interruption ? "INTR" : "end ", p.cycle, p.element, p.frame,
                        it == ends.end() ? -1 : it->second, p.confidence);
        }
    std::fprintf(stderr, "%s: %d frames, alignment %lld ms\n", qPrintable(xVideo),
                 sig.signatures.frameCount(), ms);
    xOut = t;
    return true;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QStringList videos = app.arguments().mid(1);
    bool keptFlag = false;
    if (!videos.isEmpty() && videos.front() == QLatin1String("--kept")) {
        keptFlag = true;
        videos.removeFirst();
    }
    std::printf("%-44s %5s  %8s  %8s  %s  %s\n", "video", "ends", "near", "accepted", "precision",
                "interruptions found/true (proposed)");
    Tally tuned, kept;
    for (const QString &v : videos) {
        Tally t;
        if (!evaluate(v, t)) {
            std::printf("%-44s (no truth or not readable)\n", qPrintable(v));
            continue;
        }
        const bool isKept = keptFlag || v.contains(QLatin1String("/kept/"));
        const QString name = QFileInfo(v).completeBaseName() + (isKept ? " (kept aside)" : "");
        t.print(qPrintable(name));
        (isKept ? kept : tuned).add(t);
    }
    tuned.print("all tuned on");
    kept.print("all kept aside");
    return 0;
}
