// The proposals of one study while the analyst reviews them: the open
// proposals in time order, the next and previous one from the player's
// position, recording the first open one where the analyst put the player
// (the rest aligned again from there), and taking every open one down to a
// confidence at once. Points are recorded in time order, so only the first
// open proposal is ever recorded; the window drives this without widgets of
// its own.
#pragma once

#include "analysis/study_proposals.h"

#include <memory>

class ProposalSession {
public:
    // xSignatures must outlive the session; xRecorded comes from
    // StudyProposals::readRecorded on the same signatures.
    ProposalSession(StudySession &xSession, PointRecorder &xRecorder,
                    const VideoSignatures &xSignatures, const StudyProposals::Recorded &xRecorded,
                    int xMaxCycles = 0);

    const std::vector<ElementProposal> &proposals() const { return m_open; }
    // The open proposal after (before) media time xMs; -1 when there is none.
    int nextAfter(qint64 xMs) const;
    int previousBefore(qint64 xMs) const;
    // "Messung" at media time xMs for the first open proposal: recorded as
    // its element and cycle, and the proposals after it aligned again from
    // xMs. False (xError says why) when it is not recorded there.
    bool recordFirstAt(qint64 xMs, QString &xError);
    // "Alle übernehmen": the open proposals in order down to the first below
    // xMinConfidence; the number recorded.
    int acceptAll(double xMinConfidence, QString &xError);

private:
    StudySession &m_session;
    PointRecorder &m_recorder;
    const VideoSignatures &m_sig;
    std::unique_ptr<CycleAligner> m_aligner;
    std::vector<ElementProposal> m_open;
    int m_lastCycle = 0; // the last cycle to propose (N cycles asked for)
};
