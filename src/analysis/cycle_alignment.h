// Finding the ends of work elements in a video from the cycles recorded so
// far. The recorded cycles show what the video looks like while each
// element runs and at the frame that ends it; the rest of the video is read
// cycle after cycle, element after element, choosing the ends that explain
// the frames best (dynamic programming over the element ends, each element
// from half to twice its recorded duration).
//
// Frames that resemble no recorded frame (someone walks through, the view is
// blocked, the worker does something else) may be left out between elements
// instead of stretching an element over them; a cycle with such frames, or
// with frames matched poorly, gets a low confidence for all its proposals,
// and the next cycle starts at the end found, so a disturbance does not move
// the cycles after it.
#pragma once

#include "analysis/video_signatures.h"

#include <QRectF>
#include <QString>
#include <QtGlobal>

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
    struct CycleResult {
        std::vector<int> ends; // per element aligned (from the first asked for)
        std::vector<double> confidence;
        bool complete = false;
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
    const float *coarse(int xFrame) const { return m_coarse.data() + size_t(xFrame) * kCoarse; }
    const float *mid(int xFrame) const { return m_mid.data() + size_t(xFrame) * kMid; }
    // The boundary cost on 16 x 9 cells: the alignment compares it at every
    // candidate end; the confidence uses the full thumbnails.
    double boundaryMid(int xElement, int xFrame) const;
    double membership(int xElement, int xFrame) const;
    double boundary(int xElement, int xFrame) const;
    double pictureDistance(int xA, int xB) const;
    double coarseDistance(const float *xA, const float *xB) const;

    // Membership is decided on 8 x 6 cells (4 x 3 thumbnail cells each):
    // enough to tell the stations apart, and cheap enough to compare every
    // frame of a cycle's search window with the recorded frames.
    static constexpr int kCoarseW = 8;
    static constexpr int kCoarseH = 6;
    static constexpr int kCoarse = kCoarseW * kCoarseH;
    static constexpr int kMid = (VideoSignatures::kWidth / 2) * (VideoSignatures::kHeight / 2);

    const VideoSignatures &m_sig;
    std::vector<ReferenceCycle> m_refs;
    QRectF m_region;
    int m_elements = 0;
    int m_frames = 0;
    std::vector<float> m_coarse; // per frame 8 x 6 cells, mean removed
    std::vector<float> m_mid;    // per frame 16 x 9 cells, mean removed
    std::vector<float> m_midWeights;
    double m_midScale = 1;
    std::vector<float> m_means;                    // per frame the mean of its 32 x 18 cells
    std::vector<double> m_length;                  // per element the mean recorded length in frames
    std::vector<std::vector<int>> m_elementFrames; // per element recorded frames (sampled)
    std::vector<float> m_fineWeights;              // per thumbnail cell
    std::vector<float> m_coarseWeights;            // per coarse cell
    double m_coarseScale = 1; // squared distance of two frames alike but for noise
    double m_fineScale = 1;
    // The 8 x 6 and 16 x 9 cells multiplied by the square root of their
    // weights: the weighted distances become plain sums of squares.
    std::vector<float> m_coarseWeighted;
    std::vector<float> m_midWeighted;
    // Per element and frame, filled on demand (NaN: not yet). An aligner is
    // therefore used by one thread at a time.
    mutable std::vector<std::vector<float>> m_membershipMemo;
    mutable std::vector<std::vector<float>> m_boundaryMemo;
};
