// The study's side of the proposals: which recorded cycles teach the
// alignment, where the proposals begin, and recording the accepted ones as
// measuring points the way "Messung" records a point: a point request at the
// proposal's time, for its element and cycle, to whoever records the study's
// points (the workbench; the player stays where it is).
#pragma once

#include "analysis/cycle_alignment.h"

#include <QString>

#include <vector>

class PointRecorder;
class StudySession;

namespace StudyProposals {

// What the recorded points give the alignment.
struct Recorded {
    std::vector<ReferenceCycle> references; // complete cycles, in frames
    int elements = 0;
    int lastFrame = 0;   // frame of the last recorded point
    int lastCycle = 0;   // its cycle
    int lastElement = 0; // its element (1-based)
};

// Why the study cannot have proposals before its video is analysed (not a
// cyclic study, no work elements, no video); empty when it can.
QString checkStudy(StudySession &xSession);

// The recorded cycles of the study's measured values on the video's frames;
// false with the reason in xError when there is no complete cycle or the
// video is shorter than the points.
bool readRecorded(StudySession &xSession, const VideoSignatures &xSignatures, Recorded &xOut,
                  QString &xError);

// Records the proposals in order as measuring points, up to the first one
// below xMinConfidence: points are recorded in time order, and one recorded
// beyond an open proposal would take the open element's time as its own
// single time. An interruption is recorded as the recording page records
// one: its element's part so far ends at its start, and at its end a point
// marked "-" with an interval of the interruption time type, so that the
// element's end closes the same element in the same cycle. Stops as well
// before a proposal the engine refuses or files under another element or
// cycle, or one not after the last recorded point (then xError says which).
// The number of proposals recorded (the first ones of xProposals).
int record(StudySession &xSession, PointRecorder &xRecorder,
           const std::vector<ElementProposal> &xProposals, double xMinConfidence, QString &xError);

// The time type interruption proposals are recorded with: the first item of
// the time-type catalog (its pages in order, hidden ones left out) whose
// code does not begin with "T"; empty when the catalog has none.
QString interruptionTimeType(StudySession &xSession);
// Why interruption xP is not recorded when the catalog has no such type.
QString noInterruptionType(const ElementProposal &xP);

// Whether the last recorded point is an interruption: the element it falls
// in is not closed yet, and the proposals go on with its end.
bool endsInInterruption(StudySession &xSession);

} // namespace StudyProposals
