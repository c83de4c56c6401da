#include "analysis/cycle_alignment.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
// A frame's membership cost (its squared distance from the nearest recorded
// frame of the element, in units of noise) is counted against the price of
// a frame matched as usual, so that paths ending earlier or later compare
// fairly; a frame left out (between elements) costs the gap price: frames
// matching worse than both prices together are left out, and a stretch that
// matches is never skipped.
constexpr double kFramePrice = 2.0;
constexpr double kGapPrice = 6.0;
// Membership costs above this count as frames of something else.
constexpr double kForeign = 24.0;
// Costs are capped so that one odd frame does not outweigh an element.
constexpr double kCap = 60.0;
// Weight of the picture at the element's end against the frames inside it.
constexpr double kBoundaryWeight = 4.0;
// An end is certain when the frames kSharpFrom to kSharpTo before and after
// it match the recorded end worse by kSharpGood (per compared frame, in units
// of noise) than it does; and doubtful when it matches worse than the other
// ends of its cycle by more than kBoundaryGood, wrong by kBoundaryBad more.
constexpr int kSharpFrom = 3;
constexpr int kSharpTo = 6;
constexpr double kSharpGood = 6.0;
constexpr double kBoundaryGood = 4.0;
constexpr double kBoundaryBad = 20.0;
// Recorded frames compared per element and recorded cycle at most.
constexpr int kSamplesPerElement = 16;
// Frames compared before and after an element's end: two of the element,
// two of the next.
constexpr int kBefore = 2;
constexpr int kAfter = 2;
// A cycle with more than this share of foreign or left-out frames counts as
// disturbed, all its proposals get at most kDisturbedConfidence.
constexpr double kDisturbedShare = 0.03;
constexpr double kDisturbedConfidence = 0.3;

// The sum of squared differences of two rows of N cells, in eight lanes that
// the compiler keeps in vector registers (a single running sum would bind
// every addition to the one before).
template <int N> float squaredDistance(const float *xA, const float *xB) {
    static_assert(N % 8 == 0);
    float lanes[8] = {};
    for (int k = 0; k < N; k += 8)
        for (int l = 0; l < 8; ++l) {
            const float v = xA[k + l] - xB[k + l];
            lanes[l] += v * v;
        }
    return ((lanes[0] + lanes[4]) + (lanes[1] + lanes[5])) +
           ((lanes[2] + lanes[6]) + (lanes[3] + lanes[7]));
}

double quantile(std::vector<double> xValues, double xQ) {
    if (xValues.empty()) return 0;
    const size_t k = std::min(xValues.size() - 1, size_t(xQ * double(xValues.size())));
    std::nth_element(xValues.begin(), xValues.begin() + qsizetype(k), xValues.end());
    return xValues[k];
}

} // namespace

CycleAligner::CycleAligner(const VideoSignatures &xSignatures,
                           std::vector<ReferenceCycle> xReferences, const QRectF &xRegion)
    : m_sig(xSignatures), m_refs(std::move(xReferences)), m_region(xRegion) {
    m_frames = m_sig.frameCount();
    m_elements = m_refs.empty() ? 0 : int(m_refs.front().ends.size());
    prepareFeatures();
}

void CycleAligner::prepareFeatures() {
    constexpr int W = VideoSignatures::kWidth;
    constexpr int H = VideoSignatures::kHeight;
    constexpr int bw = W / kCoarseW, bh = H / kCoarseH;
    m_means.resize(size_t(m_frames));
    m_coarse.resize(size_t(m_frames) * kCoarse);
    m_mid.resize(size_t(m_frames) * kMid);
    for (int f = 0; f < m_frames; ++f) {
        const quint8 *p = m_sig.picture(f);
        int sum = 0;
        for (int i = 0; i < VideoSignatures::kCells; ++i)
            sum += p[i];
        const float mean = float(sum) / VideoSignatures::kCells;
        m_means[size_t(f)] = mean;
        float *c = m_coarse.data() + size_t(f) * kCoarse;
        // Brightness drifts slowly through a shift (clouds, lamps warming
        // up): the mean of the picture is taken out.
        for (int cy = 0; cy < kCoarseH; ++cy)
            for (int cx = 0; cx < kCoarseW; ++cx) {
                int s = 0;
                for (int y = 0; y < bh; ++y)
                    for (int x = 0; x < bw; ++x)
                        s += p[(cy * bh + y) * W + cx * bw + x];
                c[cy * kCoarseW + cx] = float(s) / float(bw * bh) - mean;
            }
        float *m = m_mid.data() + size_t(f) * kMid;
        for (int cy = 0; cy < H / 2; ++cy)
            for (int cx = 0; cx < W / 2; ++cx) {
                const int s = p[2 * cy * W + 2 * cx] + p[2 * cy * W + 2 * cx + 1] +
                              p[(2 * cy + 1) * W + 2 * cx] + p[(2 * cy + 1) * W + 2 * cx + 1];
                m[cy * (W / 2) + cx] = float(s) / 4.0f - mean;
            }
    }

    m_length.assign(size_t(m_elements), 0.0);
    m_elementFrames.assign(size_t(m_elements), {});
    // Pairs of neighbouring recorded frames: what changes from one frame to
    // the next where nothing happens.
    std::vector<std::pair<int, int>> pairs;
    for (const ReferenceCycle &r : m_refs) {
        int begin = r.start;
        for (int e = 0; e < m_elements; ++e) {
            const int end = r.ends[size_t(e)];
            m_length[size_t(e)] += double(end - begin) / double(m_refs.size());
            const int n = end - begin;
            const int samples = std::min(n, kSamplesPerElement);
            for (int k = 0; k < samples; ++k)
                m_elementFrames[size_t(e)].push_back(begin + int(qint64(k) * n / samples));
            for (int f = begin + 1; f < end; ++f)
                pairs.emplace_back(f - 1, f);
            begin = end;
        }
    }
    // Cells that change from most frames to the next (a clock or frame
    // counter burnt into the picture, flicker) say nothing about the work:
    // each cell is weighted by the inverse of its typical change, taken as
    // the median so that the hand passing a cell now and then does not count.
    const auto cellWeights = [&](int xCells, const auto &xValue, std::vector<float> &xWeights) {
        xWeights.assign(size_t(xCells), 1.0f);
        if (pairs.empty()) return;
        std::vector<double> changes(pairs.size());
        for (int i = 0; i < xCells; ++i) {
            for (size_t k = 0; k < pairs.size(); ++k) {
                const double v = xValue(pairs[k].second, i) - xValue(pairs[k].first, i);
                changes[k] = v * v;
            }
            const double typical = quantile(changes, 0.5);
            xWeights[size_t(i)] = float(1.0 / std::max(1.0, typical));
        }
    };
    cellWeights(
        VideoSignatures::kCells,
        [this](int f, int i) { return double(m_sig.picture(f)[i]) - m_means[size_t(f)]; },
        m_fineWeights);
    cellWeights(
        kCoarse, [this](int f, int i) { return double(coarse(f)[i]); }, m_coarseWeights);
    cellWeights(
        kMid, [this](int f, int i) { return double(mid(f)[i]); }, m_midWeights);

    std::vector<double> coarseSteps, midSteps, fineSteps;
    const auto midDistance = [this](int a, int b) {
        float d = 0;
        for (int i = 0; i < kMid; ++i) {
            const float v = mid(a)[i] - mid(b)[i];
            d += m_midWeights[size_t(i)] * v * v;
        }
        return double(d);
    };
    for (const auto &[a, b] : pairs) {
        coarseSteps.push_back(coarseDistance(coarse(a), coarse(b)));
        midSteps.push_back(midDistance(a, b));
        fineSteps.push_back(pictureDistance(a, b));
    }
    // The unit of distance: what two neighbouring frames of the recorded
    // cycles differ by where little moves, that is about the noise; never
    // below a grey level per cell.
    double coarseWeight = 0, midWeight = 0, fineWeight = 0;
    for (float w : m_coarseWeights)
        coarseWeight += w;
    for (float w : m_midWeights)
        midWeight += w;
    for (float w : m_fineWeights)
        fineWeight += w;
    m_coarseScale = std::max(coarseWeight, quantile(coarseSteps, 0.2));
    m_midScale = std::max(midWeight, quantile(midSteps, 0.2));
    m_fineScale = std::max(fineWeight, quantile(fineSteps, 0.2));

    const auto weighted = [](const std::vector<float> &xCells, const std::vector<float> &xWeights,
                             std::vector<float> &xOut) {
        const size_t n = xWeights.size();
        xOut.resize(xCells.size());
        std::vector<float> roots(n);
        for (size_t i = 0; i < n; ++i)
            roots[i] = std::sqrt(xWeights[i]);
        for (size_t k = 0; k < xCells.size(); ++k)
            xOut[k] = xCells[k] * roots[k % n];
    };
    weighted(m_coarse, m_coarseWeights, m_coarseWeighted);
    weighted(m_mid, m_midWeights, m_midWeighted);
    m_membershipMemo.assign(size_t(m_elements), {});
    m_boundaryMemo.assign(size_t(m_elements), {});
}

float &CycleAligner::memo(std::vector<std::vector<float>> &xTable, int xElement, int xFrame) const {
    std::vector<float> &row = xTable[size_t(xElement)];
    if (row.empty()) row.assign(size_t(m_frames), std::numeric_limits<float>::quiet_NaN());
    return row[size_t(xFrame)];
}

double CycleAligner::coarseDistance(const float *xA, const float *xB) const {
    float d = 0;
    for (int i = 0; i < kCoarse; ++i) {
        const float v = xA[i] - xB[i];
        d += m_coarseWeights[size_t(i)] * v * v;
    }
    return d;
}

double CycleAligner::pictureDistance(int xA, int xB) const {
    const quint8 *a = m_sig.picture(xA);
    const quint8 *b = m_sig.picture(xB);
    const float *w = m_fineWeights.data();
    const float shift = m_means[size_t(xA)] - m_means[size_t(xB)];
    static_assert(VideoSignatures::kCells % 8 == 0);
    float lanes[8] = {};
    for (int k = 0; k < VideoSignatures::kCells; k += 8)
        for (int l = 0; l < 8; ++l) {
            const float v = float(a[k + l]) - float(b[k + l]) - shift;
            lanes[l] += w[k + l] * v * v;
        }
    return ((lanes[0] + lanes[4]) + (lanes[1] + lanes[5])) +
           ((lanes[2] + lanes[6]) + (lanes[3] + lanes[7]));
}

double CycleAligner::membership(int xElement, int xFrame) const {
    float &known = memo(m_membershipMemo, xElement, xFrame);
    if (!std::isnan(known)) return known;
    const float *x = m_coarseWeighted.data() + size_t(xFrame) * kCoarse;
    float best = std::numeric_limits<float>::max();
    for (int r : m_elementFrames[size_t(xElement)])
        best = std::min(best,
                        squaredDistance<kCoarse>(x, m_coarseWeighted.data() + size_t(r) * kCoarse));
    known = float(std::min(kCap, double(best) / m_coarseScale));
    return known;
}

double CycleAligner::boundary(int xElement, int xFrame) const {
    double best = kInf;
    for (const ReferenceCycle &r : m_refs) {
        const int end = r.ends[size_t(xElement)];
        double d = 0;
        for (int o = -kBefore; o < kAfter; ++o) {
            const int a = std::clamp(xFrame + o, 0, m_frames - 1);
            const int b = std::clamp(end + o, 0, m_frames - 1);
            d += pictureDistance(a, b);
        }
        best = std::min(best, d);
    }
    return std::min(kCap, best / m_fineScale / (kBefore + kAfter));
}

double CycleAligner::boundaryMid(int xElement, int xFrame) const {
    float &known = memo(m_boundaryMemo, xElement, xFrame);
    if (!std::isnan(known)) return known;
    const auto cells = [this](int f) {
        return m_midWeighted.data() + size_t(std::clamp(f, 0, m_frames - 1)) * kMid;
    };
    double best = kInf;
    for (const ReferenceCycle &r : m_refs) {
        const int end = r.ends[size_t(xElement)];
        float d = 0;
        for (int o = -kBefore; o < kAfter; ++o)
            d += squaredDistance<kMid>(cells(xFrame + o), cells(end + o));
        best = std::min(best, double(d));
    }
    known = float(std::min(kCap, best / m_midScale / (kBefore + kAfter)));
    return known;
}

CycleAligner::CycleResult CycleAligner::alignCycle(int xStart, int xFirstElement) const {
    CycleResult result;
    const int K = m_elements;
    const int n = K - xFirstElement;
    if (n <= 0 || m_frames == 0) return result;
    std::vector<int> minLen(static_cast<size_t>(K)), maxLen(static_cast<size_t>(K));
    double cycleLength = 0;
    for (int e = 0; e < K; ++e) {
        minLen[size_t(e)] = std::max(1, int(std::floor(m_length[size_t(e)] / 2)));
        maxLen[size_t(e)] =
            std::max(minLen[size_t(e)] + 1, int(std::ceil(m_length[size_t(e)] * 2)));
        cycleLength += m_length[size_t(e)];
    }
    // Frames of something else are left out between elements up to about a
    // cycle's length in all.
    const int maxGap = std::max(25, int(cycleLength));
    const int last = m_frames - 1;

    struct Stage {
        int lo = 0, hi = -1;      // range of ends
        std::vector<double> A;    // best cost with the element ending at b
        std::vector<int> from;    // where that element began
        std::vector<double> G;    // best cost with the element ended at or before b
        std::vector<int> gapFrom; // where the element ended for G
    };
    std::vector<Stage> st(static_cast<size_t>(n));
    // The start: the first element may begin after left-out frames.
    int prevLo = xStart;
    int prevHi = std::min(last, xStart + maxGap);
    std::vector<double> prevG(static_cast<size_t>(prevHi - prevLo + 1), 0.0);
    for (int b = prevLo; b <= prevHi; ++b)
        prevG[size_t(b - prevLo)] = kGapPrice * (b - prevLo);
    // The cycle's end is compared together with the first frames of the
    // next cycle's first element, so that ends early and late cover the
    // same frames: their costs (membership less price) as prefix sums over
    // the last element's range of ends.
    int finLo = xStart, finHi = xStart + maxGap;
    for (int e = xFirstElement; e < K; ++e) {
        finLo += minLen[size_t(e)];
        finHi += maxLen[size_t(e)];
    }
    finHi = std::min(finHi, last);
    if (finLo > last) return result; // the video ends before the cycle
    const int look = minLen[0];
    const int lookEnd = std::min(m_frames, finHi + look);
    std::vector<double> ahead(static_cast<size_t>(lookEnd - finLo + 1), 0.0);
    for (int f = finLo; f < lookEnd; ++f)
        ahead[size_t(f - finLo + 1)] = ahead[size_t(f - finLo)] + membership(0, f) - kFramePrice;
    const auto lookCost = [&](int b) {
        return ahead[size_t(std::min(lookEnd, b + look) - finLo)] - ahead[size_t(b - finLo)];
    };
    int bestEnd = -1;
    double bestCost = kInf;

    int sumMin = 0, sumMax = 0;
    for (int j = 0; j < n; ++j) {
        const int e = xFirstElement + j;
        sumMin += minLen[size_t(e)];
        sumMax += maxLen[size_t(e)];
        Stage &s = st[size_t(j)];
        s.lo = xStart + sumMin;
        s.hi = std::min(last, xStart + sumMax + maxGap);
        if (s.lo > last) return result; // the video ends before the cycle
        const int m = s.hi - s.lo + 1;
        s.A.assign(size_t(m), kInf);
        s.from.assign(size_t(m), -1);
        s.G.assign(size_t(m), kInf);
        s.gapFrom.assign(size_t(m), -1);
        // Prefix sums of (membership - price) from prevLo.
        const int base = prevLo;
        std::vector<double> S(size_t(s.hi - base + 1), 0.0);
        for (int f = base; f < s.hi; ++f)
            S[size_t(f - base + 1)] = S[size_t(f - base)] + membership(e, f) - kFramePrice;
        std::deque<int> window; // candidate starts b', increasing cost
        int next = prevLo;      // next start to enter the window
        for (int b = s.lo; b <= s.hi; ++b) {
            const int enterUpTo = std::min(prevHi, b - minLen[size_t(e)]);
            for (; next <= enterUpTo; ++next) {
                const double v = prevG[size_t(next - prevLo)] - S[size_t(next - base)];
                if (v == kInf) continue;
                while (!window.empty() &&
                       prevG[size_t(window.back() - prevLo)] - S[size_t(window.back() - base)] >= v)
                    window.pop_back();
                window.push_back(next);
            }
            while (!window.empty() && window.front() < b - maxLen[size_t(e)])
                window.pop_front();
            const size_t k = size_t(b - s.lo);
            const double carried = k > 0 ? s.G[k - 1] + kGapPrice : kInf;
            if (!window.empty()) {
                const int bp = window.front();
                const double v =
                    prevG[size_t(bp - prevLo)] - S[size_t(bp - base)] + S[size_t(b - base)];
                // An end whose frames alone cost more than leaving them out
                // after an earlier end cannot be the best, nor can a cycle's
                // end costing more than the best so far: their pictures need
                // not be compared.
                if (j < n - 1 && v < carried) {
                    s.A[k] = v + kBoundaryWeight * boundaryMid(e, b);
                    s.from[k] = bp;
                } else if (j == n - 1 && v + lookCost(b) < bestCost) {
                    s.A[k] = v + kBoundaryWeight * boundaryMid(e, b);
                    s.from[k] = bp;
                    if (s.A[k] + lookCost(b) < bestCost) {
                        bestCost = s.A[k] + lookCost(b);
                        bestEnd = b;
                    }
                }
            }
            if (carried < s.A[k]) {
                s.G[k] = carried;
                s.gapFrom[k] = s.gapFrom[k - 1];
            } else {
                s.G[k] = s.A[k];
                s.gapFrom[k] = b;
            }
        }
        prevLo = s.lo;
        prevHi = s.hi;
        prevG = s.G;
    }

    if (bestEnd < 0) return result;

    // Back through the stages: ends, starts and left-out frames.
    std::vector<int> ends(static_cast<size_t>(n)), starts(static_cast<size_t>(n)),
        gaps(static_cast<size_t>(n));
    int b = bestEnd;
    for (int j = n - 1; j >= 0; --j) {
        const Stage &s = st[size_t(j)];
        ends[size_t(j)] = b;
        const int bp = s.from[size_t(b - s.lo)];
        starts[size_t(j)] = bp;
        int prevEnd = xStart;
        if (j > 0) {
            const Stage &p = st[size_t(j - 1)];
            prevEnd = p.gapFrom[size_t(bp - p.lo)];
        }
        gaps[size_t(j)] = bp - prevEnd;
        b = prevEnd;
    }

    // Confidence: the picture at the end (its match compared with that of
    // the frames a few before and after it, and with the other ends of the
    // cycle, so that what changes a whole cycle alike - a burnt-in text, the
    // light - does not count), the duration, and what of the element matched
    // nothing recorded.
    int foreignAll = 0, framesAll = 0;
    std::vector<double> ownBoundary(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j)
        ownBoundary[size_t(j)] = boundary(xFirstElement + j, ends[size_t(j)]);
    const double cycleBoundary = quantile(ownBoundary, 0.5);
    result.confidence.resize(size_t(n));
    for (int j = 0; j < n; ++j) {
        const int e = xFirstElement + j;
        const int end = ends[size_t(j)];
        int foreign = gaps[size_t(j)];
        for (int f = starts[size_t(j)]; f < end; ++f)
            if (membership(e, f) >= kForeign) ++foreign;
        const int total = end - starts[size_t(j)] + gaps[size_t(j)];
        foreignAll += foreign;
        framesAll += total;
        const double foreignShare = total > 0 ? double(foreign) / total : 0;
        const double own = ownBoundary[size_t(j)];
        double nearby = kCap;
        for (int o = kSharpFrom; o <= kSharpTo; ++o) {
            if (end - o >= 0) nearby = std::min(nearby, boundary(e, end - o));
            if (end + o < m_frames) nearby = std::min(nearby, boundary(e, end + o));
        }
        const double qSharp = std::clamp((nearby - own) / kSharpGood, 0.0, 1.0);
        const double qLevel = std::clamp(
            1.0 - std::max(0.0, own - cycleBoundary - kBoundaryGood) / kBoundaryBad, 0.0, 1.0);
        const double ratio = double(end - starts[size_t(j)]) / m_length[size_t(e)];
        double qD = 1;
        if (ratio < 0.6) qD = 0.5 + 0.5 * std::max(0.0, ratio - 0.5) / 0.1;
        if (ratio > 1.6) qD = 0.5 + 0.5 * std::max(0.0, 2.0 - ratio) / 0.4;
        const double qF = 1 - std::min(1.0, 3 * foreignShare);
        result.confidence[size_t(j)] = qSharp * qLevel * qD * qF;
    }
    const bool disturbed = framesAll > 0 && double(foreignAll) / framesAll > kDisturbedShare;
    if (disturbed)
        for (double &c : result.confidence)
            c = std::min(c, kDisturbedConfidence);
    result.ends = ends;
    result.complete = true;
    return result;
}

std::vector<ElementProposal> CycleAligner::align(int xFrame, int xCycle, int xLastElement,
                                                 int xMaxCycles) const {
    std::vector<ElementProposal> out;
    if (m_elements <= 0 || xFrame < 0 || xFrame >= m_frames) return out;
    int start = xFrame;
    int cycle = xCycle;
    int first = xLastElement;
    if (first >= m_elements) {
        first = 0;
        ++cycle;
    }
    int begun = 0;
    while (xMaxCycles <= 0 || begun < xMaxCycles) {
        const CycleResult r = alignCycle(start, first);
        if (!r.complete) break;
        ++begun;
        appendCycle(out, r, cycle, first);
        start = r.ends.back();
        first = 0;
        ++cycle;
    }
    return out;
}

void CycleAligner::appendCycle(std::vector<ElementProposal> &xOut, const CycleResult &xCycle,
                               int xCycleNumber, int xFirst) const {
    for (size_t j = 0; j < xCycle.ends.size(); ++j) {
        ElementProposal p;
        p.cycle = xCycleNumber;
        p.element = xFirst + int(j) + 1;
        p.frame = xCycle.ends[j];
        p.ms = m_sig.frameMs[size_t(p.frame)];
        p.confidence = xCycle.confidence[j];
        xOut.push_back(p);
    }
}

std::vector<ElementProposal> CycleAligner::realign(const std::vector<ElementProposal> &xOld,
                                                   int xIndex, int xFrame, int xMaxCycles) const {
    if (xIndex < 0 || xIndex >= int(xOld.size())) return xOld;
    std::vector<ElementProposal> out(xOld.begin(), xOld.begin() + xIndex);
    const ElementProposal &fixed = xOld[size_t(xIndex)];
    // Cycles begun so far count against the limit as before.
    int cyclesLeft = 0;
    if (xMaxCycles > 0) {
        cyclesLeft = std::max(1, xMaxCycles - (fixed.cycle - xOld.front().cycle));
    }
    int start = xFrame;
    int cycle = fixed.cycle;
    int first = fixed.element;
    if (first >= m_elements) {
        first = 0;
        ++cycle;
    }
    // Old proposals by cycle end, to see where the new ones join them.
    size_t oldPos = size_t(xIndex) + 1;
    int begun = 0;
    while (cyclesLeft <= 0 || begun < cyclesLeft) {
        const CycleResult r = alignCycle(start, first);
        if (!r.complete) return out;
        ++begun;
        appendCycle(out, r, cycle, first);
        // Where the old proposals hold this cycle's end at the same frame,
        // the rest would come out as before.
        while (oldPos < xOld.size() &&
               (xOld[oldPos].cycle < cycle ||
                (xOld[oldPos].cycle == cycle && xOld[oldPos].element < m_elements)))
            ++oldPos;
        if (oldPos < xOld.size() && xOld[oldPos].cycle == cycle &&
            xOld[oldPos].frame == r.ends.back()) {
            out.insert(out.end(), xOld.begin() + qsizetype(oldPos) + 1, xOld.end());
            return out;
        }
        start = r.ends.back();
        first = 0;
        ++cycle;
    }
    return out;
}
