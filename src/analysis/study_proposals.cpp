#include "analysis/study_proposals.h"

#include "common/messages.h"
#include "common/sections.h"
#include "common/string_grid.h"
#include "study/catalogs.h"
#include "study/data_module.h"
#include "study/definition_store.h"
#include "study/point_recorder.h"
#include "study/study_limits.h"
#include "study/study_session.h"

#include <QFileInfo>

#include <cstdlib>
#include <limits>
#include <map>

namespace StudyProposals {

namespace {

struct Point {
    int element = 0;
    int cycle = 0;
    qint64 ms = 0; // media time
    bool plain = true;
};

// The recorded points in time order. A point whose time, element or cycle
// lies beyond the study's range (edited in after the study was read) is not
// one to align from: xBeyond is then its row.
std::vector<Point> recordedPoints(StudySession &xSession, int &xBeyond) {
    const StringGrid &g = xSession.StringGrid1;
    const MeasuredColumns &mc = xSession.dataModule().store().measuredColumns();
    std::vector<Point> points;
    xBeyond = 0;
    if (mc.SAA < 0 || mc.AA_ZY < 0 || mc.M_FZ < 0) return points;
    const qint64 origin = xSession.studyOrigin();
    const int last = LastUsedRow(g);
    for (int row = 1; row <= last; ++row) {
        bool ok = false;
        Point p;
        p.element = g.cell(row, mc.SAA).trimmed().toInt(&ok);
        if (!ok) continue;
        p.cycle = g.cell(row, mc.AA_ZY).trimmed().toInt(&ok);
        if (!ok) continue;
        const qint64 fz = g.cell(row, mc.M_FZ).trimmed().toLongLong(&ok);
        if (!ok) continue;
        if (std::abs(qint64(p.element)) > StudyLimits::kMaxNumber ||
            std::abs(qint64(p.cycle)) > StudyLimits::kMaxNumber ||
            StudyLimits::bounded(fz, StudyLimits::kMaxMs) != fz) {
            if (xBeyond == 0) xBeyond = row;
            continue;
        }
        // A marked point keeps its time negative.
        p.ms = std::abs(fz) + origin;
        p.plain = mc.SK < 0 || g.cell(row, mc.SK).trimmed().isEmpty();
        points.push_back(p);
    }
    std::stable_sort(points.begin(), points.end(),
                     [](const Point &a, const Point &b) { return a.ms < b.ms; });
    return points;
}

// One measuring point of proposal xP at xMs for its element and cycle, as
// "Messung" records it, the player left where it is (xInterruption: the
// point of an interruption of that time type). True when that wrote one row
// for the proposal's element and cycle (marked "-" for an interruption).
bool recordPoint(StudySession &xSession, PointRecorder &xRecorder, const ElementProposal &xP,
                 qint64 xMs, const QString &xInterruption = QString()) {
    const MeasuredColumns &mc = xSession.dataModule().store().measuredColumns();
    StringGrid &g = xSession.StringGrid1;
    // A point not after the last one is no new point: with the player
    // paused the engine would move the selected point there instead.
    const qint64 last = xSession.lastProgressive(0);
    if (last > 1 && xMs - xSession.studyOrigin() <= last) return false;
    const int before = LastUsedRow(g);
    xRecorder.recordPoint(PointRequest::interruptionAt(xMs, xInterruption, xP.element, xP.cycle));
    const int row = LastUsedRow(g);
    return row == before + 1 && g.cell(row, mc.SAA).trimmed().toInt() == xP.element &&
           g.cell(row, mc.AA_ZY).trimmed().toInt() == xP.cycle &&
           (xInterruption.isEmpty() || g.cell(row, mc.SK).trimmed() == QLatin1String("-"));
}

// An interruption proposal as the analyst records one: "Messung" where it
// begins (the element's part so far), and where the work resumes a point
// of the interruption time type, which is marked "-", writes the interval
// and lets the element go on in the same cycle.
bool recordInterruption(StudySession &xSession, PointRecorder &xRecorder, const ElementProposal &xP,
                        QString &xType, QString &xError) {
    if (xType.isEmpty()) xType = interruptionTimeType(xSession);
    if (xType.isEmpty()) {
        xError = noInterruptionType(xP);
        return false;
    }
    if (xP.endMs <= xP.ms) return false;
    return recordPoint(xSession, xRecorder, xP, xP.ms) &&
           recordPoint(xSession, xRecorder, xP, xP.endMs, xType);
}

// a - b and a + b, held at the 64-bit limits instead of overflowing (frame
// times come from any video).
qint64 saturatedSub(qint64 a, qint64 b) {
    qint64 r = 0;
    if (qSubOverflow(a, b, &r))
        return b < 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return r;
}

qint64 saturatedAdd(qint64 a, qint64 b) {
    qint64 r = 0;
    if (qAddOverflow(a, b, &r))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return r;
}

} // namespace

QString checkStudy(StudySession &xSession) {
    if (!xSession.isCyclic())
        return QStringLiteral("Vorschläge gibt es nur in einer zyklischen Zeitaufnahme.");
    if (xSession.elementCount() < 1)
        return QStringLiteral("Die Zeitaufnahme hat keine Arbeitsablaufabschnitte.");
    const QString video = xSession.videoFile();
    if (video.isEmpty() || !QFileInfo(video).isFile())
        return QStringLiteral("Zur Zeitaufnahme gehört kein Video, in dem Vorschläge zu finden "
                              "wären.");
    return QString();
}

bool readRecorded(StudySession &xSession, const VideoSignatures &xSignatures, Recorded &xOut,
                  QString &xError) {
    xOut = Recorded();
    const int K = xSession.elementCount();
    xOut.elements = K;
    int beyond = 0;
    const std::vector<Point> points = recordedPoints(xSession, beyond);
    if (beyond > 0) {
        xError = QStringLiteral("Der Messpunkt in Zeile %1 hat eine Zeit, einen Ablaufabschnitt "
                                "oder einen Zyklus außerhalb des zulässigen Bereichs (Zeiten bis "
                                "%2 ms, Nummern bis %3): keine Vorschläge.")
                     .arg(beyond)
                     .arg(StudyLimits::kMaxMs)
                     .arg(StudyLimits::kMaxNumber);
        return false;
    }
    if (points.empty() || K < 1) {
        xError = QStringLiteral("Noch kein Zyklus aufgenommen: Vorschläge brauchen mindestens "
                                "einen vollständig gemessenen Zyklus.");
        return false;
    }
    if (xSignatures.isEmpty()) {
        xError = QStringLiteral("Im Video ist kein Bild zu finden.");
        return false;
    }
    // A point beyond the video's last frame (and its duration) lies outside
    // the video: this is not the video the cycles were recorded on.
    const int n = xSignatures.frameCount();
    const qint64 lastStart = xSignatures.frameMs.back();
    const qint64 frameLength =
        n > 1 ? std::max<qint64>(1, saturatedSub(lastStart, xSignatures.frameMs.front()) / (n - 1))
              : 40;
    if (points.back().ms > saturatedAdd(lastStart, frameLength)) {
        xError = QStringLiteral("Das Video ist kürzer als die aufgenommenen Zyklen.");
        return false;
    }
    // A cycle teaches the alignment when each of its elements has exactly
    // one plain point, in element order, the elements one after another.
    std::map<int, std::vector<size_t>> byCycle;
    for (size_t i = 0; i < points.size(); ++i)
        byCycle[points[i].cycle].push_back(i);
    for (const auto &[cycle, members] : byCycle) {
        if (int(members.size()) != K) continue;
        bool ok = true;
        for (int e = 0; e < K && ok; ++e) {
            const Point &p = points[members[size_t(e)]];
            ok = p.plain && p.element == e + 1 &&
                 (e == 0 || members[size_t(e)] == members[size_t(e) - 1] + 1);
        }
        if (!ok) continue;
        ReferenceCycle r;
        const size_t first = members.front();
        r.start = first == 0 ? xSignatures.frameAt(xSession.studyOrigin())
                             : xSignatures.frameAt(points[first - 1].ms);
        for (size_t i : members)
            r.ends.push_back(xSignatures.frameAt(points[i].ms));
        bool increasing = r.ends.front() > r.start;
        for (size_t e = 1; e < r.ends.size(); ++e)
            increasing = increasing && r.ends[e] > r.ends[e - 1];
        if (increasing) xOut.references.push_back(r);
    }
    if (xOut.references.empty()) {
        xError = QStringLiteral("Noch kein vollständiger Zyklus aufgenommen: Vorschläge brauchen "
                                "mindestens einen Zyklus, in dem jeder Arbeitsablaufabschnitt "
                                "einmal gemessen ist.");
        return false;
    }
    const Point &last = points.back();
    xOut.lastFrame = xSignatures.frameAt(last.ms);
    xOut.lastCycle = last.cycle;
    xOut.lastElement = std::clamp(last.element, 1, K);
    return true;
}

int record(StudySession &xSession, PointRecorder &xRecorder,
           const std::vector<ElementProposal> &xProposals, double xMinConfidence, QString &xError) {
    int recorded = 0;
    QString interruptionType; // looked up at the first interruption
    for (const ElementProposal &p : xProposals) {
        if (p.confidence < xMinConfidence) break;
        const bool ok = p.interruption
                            ? recordInterruption(xSession, xRecorder, p, interruptionType, xError)
                            : recordPoint(xSession, xRecorder, p, p.ms);
        if (!ok) {
            if (xError.isEmpty())
                xError = QStringLiteral("Der Vorschlag für Zyklus %1, Abschnitt %2 bei %3 ms "
                                        "wurde nicht als sein Messpunkt aufgenommen; die "
                                        "weiteren Vorschläge bleiben offen.")
                             .arg(p.cycle)
                             .arg(p.element)
                             .arg(p.ms);
            return recorded;
        }
        ++recorded;
    }
    return recorded;
}

QString noInterruptionType(const ElementProposal &xP) {
    return QStringLiteral("Die Unterbrechung in Zyklus %1, Abschnitt %2 wurde nicht "
                          "aufgenommen: Der Zeitartenkatalog hat keine Zeitart für "
                          "Unterbrechungen (ein Code, der nicht mit T beginnt).")
        .arg(xP.cycle)
        .arg(xP.element);
}

QString interruptionTimeType(StudySession &xSession) {
    Catalogs catalogs(xSession.dataModule().installation(), xSession.parameters());
    const QString file = catalogs.catalogFile(QLatin1String(Catalogs::kZart));
    if (!QFileInfo(file).isFile()) return QString();
    const QStringList lines = LinesOfText(ReadTextFileBom(file));
    QStringList pages;
    SectionNames(false, lines, pages);
    for (const QString &page : std::as_const(pages)) {
        QStringList content;
        GetSection(page, false, lines, content);
        for (const QString &line : std::as_const(content)) {
            const QString item = CatalogItemShown(line);
            const QString code = CatalogItemPart(item, 0);
            if (!code.isEmpty() && code.at(0).toUpper() != u'T') return item;
        }
    }
    return QString();
}

bool endsInInterruption(StudySession &xSession) {
    const MeasuredColumns &mc = xSession.dataModule().store().measuredColumns();
    const StringGrid &g = xSession.StringGrid1;
    const int last = LastUsedRow(g);
    return mc.SK >= 0 && last > 0 && g.cell(last, mc.SK).trimmed() == QLatin1String("-");
}

} // namespace StudyProposals
