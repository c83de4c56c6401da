// Finding the ends of work elements in a video from the cycles recorded so
// far. The recorded cycles show what the video looks like while each
// element runs and at the frame that ends it; the rest of the video is read
// cycle after cycle, element after element, choosing the ends that explain
// the frames best (dynamic programming over the element ends, each element
// from half to twice its recorded duration).
//
// A frame is described by the few cells that differ from the empty bench
// (its brightness fitted to the bench first), each in units of its own
// noise; two frames differ by the capped squares of their cells'
// differences. Frames that resemble no recorded frame (someone walks
// through, the view is blocked, the work stands still far longer than
// recorded) inside an element are proposed as an interruption of it, or left
// out between elements; a cycle with many such frames gets a low confidence
// for all its proposals, and the next cycle starts at the end found, so a
// disturbance does not move the cycles after it.
#pragma once

#include "analysis/video_signatures.h"

#include <QRectF>
#include <QString>
#include <QtGlobal>

#include <limits>
#include <vector>

struct ReferenceCycle {
    int start = 0;         // first frame of the first element
    std::vector<int> ends; // per element the frame of its point: the first frame after it
};

// One proposal: the end of an element, or a stretch inside an element that
// resembles no recorded cycle (someone walks through, the worker stops),
// proposed as an interruption of that element. Proposals come in time order;
// an interruption comes before the end of the element it falls in.
struct ElementProposal {
    int cycle = 0;   // cycle number (1 = the first of the study)
    int element = 0; // 1-based
    int frame = 0;   // frame of the point; an interruption's first frame
    qint64 ms = 0;   // its media time as the player reports it
    double confidence = 0;
    bool interruption = false;
    // An interruption's end: the first frame of the work that follows it.
    int endFrame = 0;
    qint64 endMs = 0;
};

class CycleAligner {
public:
    // The confidence below which a proposal is not taken without a look.
    static constexpr double kDefaultMinConfidence = 0.6;

    // xReferences: complete recorded cycles, all with the same number of
    // elements (at least one cycle). The signatures must outlive the aligner.
    // xRegion (fractions of the picture, empty: all of it) is the part of the
    // picture the analyst asked to look at.
    CycleAligner(const VideoSignatures &xSignatures, std::vector<ReferenceCycle> xReferences,
                 const QRectF &xRegion = QRectF());

    int elementCount() const { return m_elements; }

    // Proposals from the point at frame xFrame on: it ends element
    // xLastElement (1-based; the number of elements: a complete cycle) of
    // cycle xCycle. The rest of that cycle first, then whole cycles until
    // the video ends or xMaxCycles more cycles are begun (0: no limit).
    std::vector<ElementProposal> align(int xFrame, int xCycle, int xLastElement,
                                       int xMaxCycles = 0) const;

    // The proposals after a point was set by hand at frame xFrame for
    // proposal xIndex of xOld (which came from align): those before it stay,
    // the corrected one is left out (it is recorded now), the rest of its
    // cycle is aligned again and so is every later cycle until a cycle ends
    // where it ended before (from there on nothing changes).
    std::vector<ElementProposal> realign(const std::vector<ElementProposal> &xOld, int xIndex,
                                         int xFrame, int xMaxCycles = 0) const;

private:
    struct Stretch {
        int from = 0, to = 0; // frames [from, to)
    };
    struct CycleResult {
        std::vector<int> ends; // per element aligned (from the first asked for)
        std::vector<double> confidence;
        std::vector<std::vector<Stretch>> interruptions; // per element
        bool complete = false;
        // Work that resembles the recorded cycles was left out as an
        // interruption: the cycle may have swallowed the next one, and its
        // numbers and those of every later cycle are in doubt.
        bool skippedWork = false;
        void doubt();
    };
    CycleResult alignCycle(int xStart, int xFirstElement) const;
    // The ends of one aligned cycle as proposals (elements from xFirst + 1).
    void appendCycle(std::vector<ElementProposal> &xOut, const CycleResult &xCycle,
                     int xCycleNumber, int xFirst) const;
    void prepareFeatures();
    // The memoised costs: every cycle's search window overlaps the next
    // one's, so each pair of element and frame would otherwise be compared
    // again and again.
    float &memo(std::vector<std::vector<float>> &xTable, int xElement, int xFrame) const;
    double membership(int xElement, int xFrame) const;
    // Fills in the memberships of frame xFrame in every element.
    void computeMemberships(int xFrame) const;
    // Fills in the memberships of every element for frames [xFrom, xTo).
    void fillMemberships(int xFrom, int xTo) const;
    // A frame's cost in element xElement: its membership less the price of
    // a frame matched as usual, or the price of leaving it out.
    double frameCost(int xElement, int xFrame) const;
    // The interruptions of element xElement spanning frames [xBegin, xEnd),
    // whose frames before xMatched were left out before it began.
    std::vector<Stretch> interruptionsIn(int xElement, int xBegin, int xMatched, int xEnd) const;
    // Whether a stretch left out inside element xElement looks like the
    // work of other elements.
    bool isWork(int xElement, const Stretch &xStretch) const;
    // Whether frame xFrame shows what the one before it showed.
    bool still(int xFrame) const;
    double boundary(int xElement, int xFrame) const;
    // How much more the frames between xLo and xHi cost with the end of
    // xElement moved from xEnd by a few frames (the least over the moves).
    double endMargin(int xElement, int xEnd, int xLo, int xHi) const;
    // The difference of two frames: over the cells where either differs
    // from the bench, the squared differences in units of each cell's noise,
    // each capped (a cell is different or not, however dark the difference).
    // Beyond xBound the distance is only known to be larger.
    float frameDistance(int xA, int xB,
                        float xBound = std::numeric_limits<float>::infinity()) const;

    // A cell of a frame that differs from the empty bench: which, and how
    // far beyond the threshold (brightness corrected, in units of the cell's
    // noise, with the sign of the difference).
    struct Deviation {
        quint16 cell;
        float value;
    };

    // A sampled recorded frame's deviation in one cell.
    struct SampleCell {
        quint32 sample;
        float value;
        float cost; // its share of a distance on its own
    };

    const VideoSignatures &m_sig;
    std::vector<ReferenceCycle> m_refs;
    QRectF m_region;
    int m_elements = 0;
    int m_frames = 0;
    // Per frame its deviating cells, in cell order: m_deviations from
    // m_firstDeviation[f] to m_firstDeviation[f + 1].
    std::vector<Deviation> m_deviations;
    std::vector<quint32> m_firstDeviation;
    double m_unit = 1;                             // a typical change from one frame to the next
    double m_price = 1;                            // what a frame matched as usual costs
    std::vector<double> m_length;                  // per element the mean recorded length in frames
    std::vector<std::vector<int>> m_elementFrames; // per element recorded frames (sampled)
    // The samples (m_elementFrames in order) by cell: m_cellEntries from
    // m_cellFirst[c] to m_cellFirst[c + 1]; per sample its element and the
    // sum of its deviations' shares.
    std::vector<quint32> m_cellFirst;
    std::vector<SampleCell> m_cellEntries;
    std::vector<int> m_sampleElement;
    std::vector<float> m_sampleSum;
    std::vector<int> m_longestStill;               // per element its longest still stretch recorded
    int m_longestGap = 500;                        // frames left out in one cycle at most
    // Per element and frame, filled on demand (NaN: not yet). An aligner is
    // therefore used by one thread at a time.
    mutable std::vector<std::vector<float>> m_membershipMemo;
    mutable std::vector<std::vector<float>> m_boundaryMemo;
};
