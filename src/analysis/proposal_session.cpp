/*
 * Builds a CycleAligner over the signatures and the recorded references, and the constructor
 * aligns the open proposals from them. Each recording goes through StudyProposals::record and
 * removes proposals from the front of the open list. recordFirstAt then realigns the rest from the
 * new point's frame and trims anything past the cycle limit.
 */
#include "analysis/proposal_session.h"

#include <algorithm>
#include <limits>

ProposalSession::ProposalSession(StudySession &xSession, PointRecorder &xRecorder,
                                 const VideoSignatures &xSignatures,
                                 const StudyProposals::Recorded &xRecorded, int xMaxCycles)
    : m_session(xSession), m_recorder(xRecorder), m_sig(xSignatures) {
    m_aligner = std::make_unique<CycleAligner>(m_sig, xRecorded.references);
    m_open = m_aligner->align(xRecorded.lastFrame, xRecorded.lastCycle, xRecorded.lastElement,
                              xMaxCycles);
    // In 64 bits: a study's cycle numbers reach far up.
    m_lastCycle = xMaxCycles > 0 && !m_open.empty()
                      ? int(std::min<qint64>(std::numeric_limits<int>::max(),
                                             qint64(m_open.front().cycle) + xMaxCycles - 1))
                      : std::numeric_limits<int>::max();
}

int ProposalSession::nextAfter(qint64 xMs) const {
    for (size_t i = 0; i < m_open.size(); ++i)
        if (m_open[i].ms > xMs) return int(i);
    return -1;
}

int ProposalSession::previousBefore(qint64 xMs) const {
    for (size_t i = m_open.size(); i-- > 0;)
        if (m_open[i].ms < xMs) return int(i);
    return -1;
}

bool ProposalSession::recordFirstAt(qint64 xMs, QString &xError) {
    if (m_open.empty()) {
        xError = QStringLiteral("Es gibt keinen offenen Vorschlag.");
        return false;
    }
    ElementProposal p = m_open.front();
    const int frame = m_sig.frameAt(xMs);
    p.ms = xMs;
    p.confidence = 1;
    if (StudyProposals::record(m_session, m_recorder, {p}, 0, xError) != 1) return false;
    // The point is recorded: what follows is aligned from where it is now.
    m_open = m_aligner->realign(m_open, 0, frame);
    // Realignment can propose cycles past the limit set in the constructor. For example, a first
    // open cycle of 5 with xMaxCycles 3 gives a last cycle of 7, so cycles 8 and up are dropped
    // from the back. With xMaxCycles 0 the limit is the int maximum and nothing is dropped.
    while (!m_open.empty() && m_open.back().cycle > m_lastCycle)
        m_open.pop_back();
    return true;
}

int ProposalSession::acceptAll(double xMinConfidence, QString &xError) {
    const int taken = StudyProposals::record(m_session, m_recorder, m_open, xMinConfidence, xError);
    // The count returned is erased from the front, as record takes the open proposals in order.
    m_open.erase(m_open.begin(), m_open.begin() + taken);
    return taken;
}
