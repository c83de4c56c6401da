#include "analysis/cycle_alignment.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <thread>
#include <type_traits>
#include <utility>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
// A frame's membership cost (its squared distance from the nearest recorded
// frame of the element, in units of noise) is counted against the price of
// a frame matched as usual, so that paths ending earlier or later compare
// fairly; a frame left out (between elements) costs the gap price: frames
// matching worse than both prices together are left out, and a stretch that
// matches is never skipped.
// The price of a frame matched as usual is what a recorded frame costs in
// its own element (kUsualShare of them cost less); leaving a frame out
// costs kGapExtra more.
constexpr double kUsualShare = 0.5;
constexpr double kGapExtra = 2.0;
// Costs are capped so that one odd frame does not outweigh an element.
constexpr double kCap = 60.0;
// An end's picture costs at most this much: where something hides the
// end (a passer-by), it lies where the frames around it put it.
constexpr double kBoundaryCap = 3.0;
// Weight of the picture at the element's end against the frames inside it.
constexpr double kBoundaryWeight = 4.0;
// An end is certain when moving it by kSharpFrom frames or more (up to
// kSharpTo, or a third of the element) makes the cycle's cost worse by
// kMarginFull (doubtful below kMarginFrom); and doubtful when its picture
// matches the recorded end worse than kBoundaryFactor times the median end
// of its cycle and kBoundaryGood, wrong by kBoundaryBad more.
constexpr int kSharpFrom = 3;
constexpr int kSharpTo = 6;
constexpr double kMarginFrom = 0.5;
constexpr double kMarginFull = 1.5;
constexpr double kBoundaryFactor = 2.0;
constexpr double kBoundaryGood = 0.3;
constexpr double kBoundaryBad = 1.0;
// Stretches inside an element shorter than this are not interruptions.
constexpr int kMinStretch = 10;
// Holes of frames that fit, shorter than this, do not split a stretch.
constexpr int kStretchHole = 3;
// An element this many times as long as recorded is checked for work of
// other elements it may have swallowed.
constexpr double kSwallowRatio = 1.5;
// An interruption is never taken without a look.
constexpr double kInterruptionConfidence = 0.5;
// A cell counts as different from the bench beyond this many times its
// noise; one cell's share of a distance is capped at kCellCap.
constexpr float kDeviation = 3.0f;
constexpr float kCellCap = 36.0f;
// A frame is still when it differs from the one before by less than this
// many cells' worth.
constexpr float kStillCells = 1.5f;
// Grey levels by which a cell off the fitted brightness counts half in the
// next round of the fit.
constexpr double kFitScale = 6.0;
constexpr int kFitRounds = 4;
// Frames this far apart show what a cell wanders by where nothing happens.
constexpr int kApart = 12;
// The share of recorded frames whose distance from the bench gives a cell's
// slow wandering, and that share's quantile of |x| for normal noise of unit
// spread.
constexpr double kSpreadShare = 0.3;
constexpr double kSpreadQuantile = 0.385;
// Frames of the whole video a cell's spread is taken over.
constexpr int kVideoSamples = 301;
// A cell's noise is taken as at least this many grey levels: the cells are
// whole grey levels, and so is the brightness fitted to the bench.
constexpr float kNoiseFloor = 2.0f;
// Recorded frames compared per element and recorded cycle at most.
constexpr int kSamplesPerElement = 16;
// Frames compared before and after an element's end: two of the element,
// two of the next.
constexpr int kBefore = 2;
constexpr int kAfter = 2;
// A cycle with more than this share of foreign or left-out frames counts as
// disturbed, all its proposals get at most kDisturbedConfidence.
constexpr double kDisturbedShare = 0.06;
constexpr double kDisturbedConfidence = 0.3;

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
    constexpr int N = VideoSignatures::kCells;
    m_membershipMemo.assign(size_t(m_elements), {});
    m_boundaryMemo.assign(size_t(m_elements), {});
    m_firstDeviation.assign(size_t(m_frames) + 1, 0);
    m_deviations.clear();
    if (m_frames == 0 || m_elements == 0) return;

    // The cells looked at: those whose centre lies in the region asked for.
    std::vector<quint16> cells;
    for (int cy = 0; cy < H; ++cy)
        for (int cx = 0; cx < W; ++cx)
            if (m_region.isEmpty() || m_region.contains(QPointF((cx + 0.5) / W, (cy + 0.5) / H)))
                cells.push_back(quint16(cy * W + cx));
    if (cells.empty())
        for (int i = 0; i < N; ++i)
            cells.push_back(quint16(i));

    m_length.assign(size_t(m_elements), 0.0);
    m_elementFrames.assign(size_t(m_elements), {});
    // Pairs of neighbouring recorded frames: what changes from one frame to
    // the next where nothing happens.
    std::vector<std::pair<int, int>> pairs;
    // Pairs of recorded frames half a second apart: what a cell wanders by
    // where nothing happens there (the encoder's picture drifts from one
    // keyframe to the next).
    std::vector<std::pair<int, int>> apart;
    std::vector<int> recorded;
    for (const ReferenceCycle &r : m_refs) {
        int begin = r.start;
        for (int e = 0; e < m_elements; ++e) {
            const int end = r.ends[size_t(e)];
            m_length[size_t(e)] += double(end - begin) / double(m_refs.size());
            const int n = end - begin;
            const int samples = std::min(n, kSamplesPerElement);
            for (int k = 0; k < samples; ++k)
                m_elementFrames[size_t(e)].push_back(begin + int(qint64(k) * n / samples));
            for (int f = begin; f < end; ++f) {
                recorded.push_back(std::clamp(f, 0, m_frames - 1));
                if (f > begin) pairs.emplace_back(f - 1, f);
                if (f >= r.start + kApart) apart.emplace_back(f - kApart, f);
            }
            begin = end;
        }
    }
    // The first element of the cycles after the recorded ones begins right
    // after their last end, with what the last element left behind (a
    // part laid down, a lamp): its first half is recorded as much as the
    // first element of the first cycle, which began with the video.
    for (const ReferenceCycle &r : m_refs) {
        const int from = r.ends.back();
        const int n = std::min(m_frames - from, int(m_length[0] / 2));
        const int samples = std::min(n, kSamplesPerElement / 2);
        for (int k = 0; k < samples; ++k)
            m_elementFrames[0].push_back(from + int(qint64(k) * n / samples));
    }
    const auto sampled = [](const auto &xAll, size_t xMax) {
        std::remove_cvref_t<decltype(xAll)> out;
        const size_t n = xAll.size();
        for (size_t k = 0; k < std::min(n, xMax); ++k)
            out.push_back(xAll[k * n / std::min(n, xMax)]);
        return out;
    };
    const std::vector<int> benchFrames = sampled(recorded, 301);
    pairs = sampled(pairs, 400);
    apart = sampled(apart, 400);
    if (apart.empty()) apart = pairs;

    // The empty bench: each cell's median over the recorded frames (the
    // hand is at any place only a short time).
    std::vector<float> benchCells(size_t(N), 0.0f);
    {
        std::vector<quint8> values(benchFrames.size());
        for (int i : cells) {
            for (size_t k = 0; k < benchFrames.size(); ++k)
                values[k] = m_sig.picture(benchFrames[k])[i];
            std::nth_element(values.begin(), values.begin() + qsizetype(values.size() / 2),
                             values.end());
            benchCells[size_t(i)] = values.empty() ? 0.0f : float(values[values.size() / 2]);
        }
    }
    const float *const bench = benchCells.data();

    // The light changes (drift, flicker, the camera's exposure): every
    // frame is brought to the bench's brightness by the straight line
    // a * bench + b that fits its cells best, the cells that differ from the
    // bench (the hand, a passer-by) counting little.
    std::vector<float> gain(size_t(m_frames), 1.0f), offset(size_t(m_frames), 0.0f);
    {
        // A few hundred cells are plenty for two numbers a frame.
        std::vector<quint16> fitCells;
        const size_t stride = std::max<size_t>(1, cells.size() / 384);
        for (size_t k = 0; k < cells.size(); k += stride)
            fitCells.push_back(cells[k]);
        std::vector<int> benchLevel(size_t(N), 0);
        for (int i : fitCells)
            benchLevel[size_t(i)] = int(std::lround(bench[i]));
        const std::vector<quint16> &cells = fitCells;
        const auto fit = [&](int xFrom, int xTo) {
            for (int f = xFrom; f < xTo; ++f) {
                const quint8 *p = m_sig.picture(f);
                // First the offset alone, as the median difference from the
                // bench: a large dark passer-by does not tilt it.
                int histogram[511] = {};
                for (const quint16 i : cells)
                    ++histogram[255 + int(p[i]) - benchLevel[i]];
                int seen = 0, k = 0;
                for (; k < 510; ++k) {
                    seen += histogram[k];
                    if (2 * seen >= int(cells.size())) break;
                }
                double a = 1, b = k - 255;
                // Then weighted least squares, every cell weighted by how
                // well it fits the line so far. The weights change smoothly:
                // two pictures that differ in a few cells (a counter, the
                // hand) get nearly the same line, and so the same
                // deviations elsewhere.
                for (int round = 0; round < kFitRounds; ++round) {
                    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
                    for (const quint16 i : cells) {
                        const double x = bench[i], y = p[i];
                        const double r = (y - (a * x + b)) / kFitScale;
                        const double w = 1.0 / (1.0 + r * r);
                        n += w;
                        sx += w * x;
                        sy += w * y;
                        sxx += w * x * x;
                        sxy += w * x * y;
                    }
                    if (n < 4) break;
                    const double var = sxx / n - (sx / n) * (sx / n);
                    a = var > 4 ? std::clamp((sxy / n - (sx / n) * (sy / n)) / var, 0.5, 2.0)
                                : 1.0;
                    b = sy / n - a * sx / n;
                }
                gain[size_t(f)] = float(a);
                offset[size_t(f)] = float(b);
            }
        };
        // Half of the frames on each core.
        std::thread other([&] { fit(m_frames / 2, m_frames); });
        fit(0, m_frames / 2);
        other.join();
    }
    const auto level = [&](int f, int i) {
        return (float(m_sig.picture(f)[i]) - offset[size_t(f)]) / gain[size_t(f)];
    };

    // Each cell's noise: what it changes by from one recorded frame to the
    // next, as the median (the hand passing a cell now and then does not
    // count), never below a grey level. Cells that change all the time (a
    // clock burnt into the picture, the edge of a shaking texture) count
    // correspondingly less.
    std::vector<float> noise(size_t(N), kNoiseFloor);
    if (!apart.empty()) {
        const std::vector<std::pair<int, int>> &pairs = apart;
        std::vector<float> changes(pairs.size());
        for (int i : cells) {
            for (size_t k = 0; k < pairs.size(); ++k)
                changes[k] = std::abs(level(pairs[k].second, i) - level(pairs[k].first, i));
            std::nth_element(changes.begin(), changes.begin() + qsizetype(changes.size() / 2),
                             changes.end());
            noise[size_t(i)] =
                std::max(kNoiseFloor, float(1.4826 / std::sqrt(2.0)) * changes[changes.size() / 2]);
        }
    }
    // A cell's wandering about the bench where nothing happens there: the
    // encoder's picture drifts from one keyframe to the next, and a cell
    // that changes slowly changes little from one frame to the next. The
    // lower part of the spread (kSpreadShare of the recorded frames lie
    // nearer the bench) is what a cell does while nothing happens at it,
    // even where a part lies there for most of the cycle.
    // The same over the whole video: a cell that changes from cycle to
    // cycle whatever the work does (a counter, a clock, a screen in the
    // picture) is as little to be trusted as one that wanders.
    std::vector<int> videoFrames;
    for (int k = 0; k < std::min(m_frames, kVideoSamples); ++k)
        videoFrames.push_back(int(qint64(k) * m_frames / std::min(m_frames, kVideoSamples)));
    for (const std::vector<int> *frames : {&std::as_const(benchFrames), &std::as_const(videoFrames)}) {
        if (frames->empty()) continue;
        std::vector<float> spread(frames->size());
        const size_t k = size_t(kSpreadShare * double(spread.size()));
        for (int i : cells) {
            for (size_t j = 0; j < frames->size(); ++j)
                spread[j] = std::abs(level((*frames)[j], i) - bench[i]);
            std::nth_element(spread.begin(), spread.begin() + qsizetype(k), spread.end());
            noise[size_t(i)] = std::max(noise[size_t(i)], float(spread[k] / kSpreadQuantile));
        }
    }

    // The frames as their deviations from the bench: most of a workplace is
    // the bench, and what happens there is small and in a few cells.
    // The two halves of the video on the two cores, joined after.
    // Per cell in the region: 1 / noise (0 outside, where nothing counts).
    std::vector<float> inverseNoise(size_t(N), 0.0f);
    for (int i : cells)
        inverseNoise[size_t(i)] = 1.0f / noise[size_t(i)];
    const auto deviations = [&](int xFrom, int xTo, std::vector<Deviation> &xOut) {
        xOut.reserve(size_t(xTo - xFrom) * 16);
        std::vector<float> v(static_cast<size_t>(N));
        for (int f = xFrom; f < xTo; ++f) {
            m_firstDeviation[size_t(f)] = quint32(xOut.size());
            const quint8 *p = m_sig.picture(f);
            const float scale = 1.0f / gain[size_t(f)], shift = offset[size_t(f)] * scale;
            for (int i = 0; i < N; ++i)
                v[size_t(i)] = (float(p[i]) * scale - shift - bench[i]) * inverseNoise[size_t(i)];
            for (int i = 0; i < N; ++i) {
                const float x = v[size_t(i)];
                // Kept by how far beyond the threshold: a cell just above it
                // in one frame and just below in the next makes no
                // difference between them.
                if (std::abs(x) > kDeviation)
                    xOut.push_back({quint16(i), x - std::copysign(kDeviation, x)});
            }
        }
    };
    const int half = m_frames / 2;
    std::vector<Deviation> second;
    std::thread other([&] { deviations(half, m_frames, second); });
    deviations(0, half, m_deviations);
    other.join();
    const quint32 shift = quint32(m_deviations.size());
    for (int f = half; f < m_frames; ++f)
        m_firstDeviation[size_t(f)] += shift;
    m_deviations.insert(m_deviations.end(), second.begin(), second.end());
    m_firstDeviation[size_t(m_frames)] = quint32(m_deviations.size());

    // The recorded frames the others are compared with, indexed by cell:
    // a frame is then compared with all of them at once by going through
    // its own few deviating cells (see computeMemberships).
    {
        const auto cost = [](float v) { return std::min(v * v, kCellCap); };
        m_sampleElement.clear();
        m_sampleSum.clear();
        m_cellFirst.assign(size_t(N) + 1, 0);
        std::vector<int> samples;
        for (int e = 0; e < m_elements; ++e)
            for (int f : m_elementFrames[size_t(e)]) {
                samples.push_back(f);
                m_sampleElement.push_back(e);
            }
        for (int f : samples)
            for (quint32 k = m_firstDeviation[size_t(f)]; k < m_firstDeviation[size_t(f) + 1]; ++k)
                ++m_cellFirst[size_t(m_deviations[k].cell) + 1];
        for (int i = 0; i < N; ++i)
            m_cellFirst[size_t(i) + 1] += m_cellFirst[size_t(i)];
        m_cellEntries.resize(m_cellFirst[size_t(N)]);
        std::vector<quint32> next(m_cellFirst.begin(), m_cellFirst.end() - 1);
        for (size_t s = 0; s < samples.size(); ++s) {
            float sum = 0;
            for (quint32 k = m_firstDeviation[size_t(samples[s])];
                 k < m_firstDeviation[size_t(samples[s]) + 1]; ++k) {
                const Deviation &d = m_deviations[k];
                m_cellEntries[next[d.cell]++] = {quint32(s), d.value, cost(d.value)};
                sum += cost(d.value);
            }
            m_sampleSum.push_back(sum);
        }
        m_membershipMemo.assign(size_t(m_elements),
                                std::vector<float>(size_t(m_frames),
                                                   std::numeric_limits<float>::quiet_NaN()));
    }

    // The unit of the costs: what two neighbouring recorded frames differ
    // by, taken where the work moves (the upper half of the changes), so
    // that a hand of any size and speed gives costs of the same order.
    std::vector<double> steps;
    for (const auto &[a, b] : pairs)
        steps.push_back(frameDistance(a, b));
    m_unit = std::max(double(kCellCap), quantile(steps, 0.75));

    // What a recorded frame costs in its own element (the sampled frames
    // themselves left out): the price of a frame matched as usual.
    {
        std::vector<double> usual;
        for (const ReferenceCycle &r : m_refs) {
            int begin = r.start;
            for (int e = 0; e < m_elements; ++e) {
                const std::vector<int> &own = m_elementFrames[size_t(e)];
                for (int f = begin; f < r.ends[size_t(e)]; ++f)
                    if (std::find(own.begin(), own.end(), f) == own.end())
                        usual.push_back(membership(e, f));
                begin = r.ends[size_t(e)];
            }
        }
        m_price = std::max(0.05, quantile(usual, kUsualShare));
    }

    // The longest interruption looked for inside one cycle: about 20
    // seconds (longer ones - a break - the analyst records by hand).
    {
        const double frameMs = m_frames > 1 ? double(m_sig.frameMs.back() - m_sig.frameMs.front()) /
                                                  double(m_frames - 1)
                                            : 40.0;
        m_longestGap = int(20000.0 / std::max(1.0, frameMs));
    }

    m_longestStill.assign(size_t(m_elements), 0);
    for (const ReferenceCycle &r : m_refs) {
        int begin = r.start;
        for (int e = 0; e < m_elements; ++e) {
            int run = 0;
            for (int f = begin + 1; f < r.ends[size_t(e)]; ++f) {
                run = still(f) ? run + 1 : 0;
                m_longestStill[size_t(e)] = std::max(m_longestStill[size_t(e)], run + 1);
            }
            begin = r.ends[size_t(e)];
        }
    }
}

float &CycleAligner::memo(std::vector<std::vector<float>> &xTable, int xElement, int xFrame) const {
    std::vector<float> &row = xTable[size_t(xElement)];
    if (row.empty()) row.assign(size_t(m_frames), std::numeric_limits<float>::quiet_NaN());
    return row[size_t(xFrame)];
}

float CycleAligner::frameDistance(int xA, int xB, float xBound) const {
    const Deviation *a = m_deviations.data() + m_firstDeviation[size_t(xA)];
    const Deviation *aEnd = m_deviations.data() + m_firstDeviation[size_t(xA) + 1];
    const Deviation *b = m_deviations.data() + m_firstDeviation[size_t(xB)];
    const Deviation *bEnd = m_deviations.data() + m_firstDeviation[size_t(xB) + 1];
    const auto cost = [](float v) { return std::min(v * v, kCellCap); };
    float d = 0;
    while (a != aEnd && b != bEnd) {
        // Past the bound the rest does not matter (cells add, never take).
        if (d > xBound) return d;
        if (a->cell == b->cell) {
            d += cost(a->value - b->value);
            ++a;
            ++b;
        } else if (a->cell < b->cell) {
            d += cost(a->value);
            ++a;
        } else {
            d += cost(b->value);
            ++b;
        }
    }
    for (; a != aEnd; ++a)
        d += cost(a->value);
    for (; b != bEnd; ++b)
        d += cost(b->value);
    return d;
}

void CycleAligner::fillMemberships(int xFrom, int xTo) const {
    // The frames are compared on both cores: each writes the entries of
    // its own frames, in rows that exist before either starts.
    if (xTo - xFrom < 64) return;
    const auto fill = [this](int xFirst, int xEnd) {
        for (int f = xFirst; f < xEnd; ++f)
            if (std::isnan(m_membershipMemo.front()[size_t(f)])) computeMemberships(f);
    };
    const int mid = xFrom + (xTo - xFrom) / 2;
    std::thread other([&] { fill(xFrom, mid); });
    fill(mid, xTo);
    other.join();
}

double CycleAligner::membership(int xElement, int xFrame) const {
    const float known = m_membershipMemo[size_t(xElement)][size_t(xFrame)];
    if (!std::isnan(known)) return known;
    computeMemberships(xFrame);
    return m_membershipMemo[size_t(xElement)][size_t(xFrame)];
}

void CycleAligner::computeMemberships(int xFrame) const {
    // The distance to every sample at once: the sum of both frames' capped
    // deviations, corrected where both deviate in the same cell.
    const auto cost = [](float v) { return std::min(v * v, kCellCap); };
    thread_local std::vector<float> distance;
    distance.assign(m_sampleSum.begin(), m_sampleSum.end());
    float own = 0;
    const Deviation *a = m_deviations.data() + m_firstDeviation[size_t(xFrame)];
    const Deviation *aEnd = m_deviations.data() + m_firstDeviation[size_t(xFrame) + 1];
    for (; a != aEnd; ++a) {
        const float ca = cost(a->value);
        own += ca;
        const SampleCell *b = m_cellEntries.data() + m_cellFirst[a->cell];
        const SampleCell *bEnd = m_cellEntries.data() + m_cellFirst[size_t(a->cell) + 1];
        for (; b != bEnd; ++b)
            distance[b->sample] += cost(a->value - b->value) - ca - b->cost;
    }
    thread_local std::vector<float> best;
    best.assign(size_t(m_elements), std::numeric_limits<float>::max());
    for (size_t s = 0; s < distance.size(); ++s) {
        float &b = best[size_t(m_sampleElement[s])];
        b = std::min(b, distance[s]);
    }
    for (int e = 0; e < m_elements; ++e)
        m_membershipMemo[size_t(e)][size_t(xFrame)] =
            float(std::min(kCap, std::max(0.0, double(own + best[size_t(e)]) / m_unit)));
}

double CycleAligner::frameCost(int xElement, int xFrame) const {
    return std::min(membership(xElement, xFrame) - m_price, kGapExtra);
}

bool CycleAligner::isWork(int xElement, const Stretch &xStretch) const {
    // Frames of the stretch that the work of another element explains
    // clearly better than this one: an element that holds the work of two
    // others in a row has swallowed it (and with it maybe a whole cycle).
    std::vector<int> frames(size_t(m_elements), 0);
    for (int f = xStretch.from; f < xStretch.to; ++f) {
        const double own = frameCost(xElement, f);
        double best = own - kGapExtra / 2;
        int which = -1;
        for (int e = 0; e < m_elements; ++e) {
            const double c = membership(e, f) - m_price;
            if (e != xElement && c < best) {
                best = c;
                which = e;
            }
        }
        if (which >= 0) ++frames[size_t(which)];
    }
    int others = 0;
    for (int e = 0; e < m_elements; ++e)
        if (frames[size_t(e)] >= kSharpFrom) ++others;
    return others >= 2;
}

bool CycleAligner::still(int xFrame) const {
    return xFrame > 0 && frameDistance(xFrame - 1, xFrame) <= kStillCells * kCellCap;
}

std::vector<CycleAligner::Stretch> CycleAligner::interruptionsIn(int xElement, int xBegin,
                                                                 int xMatched, int xEnd) const {
    std::vector<Stretch> out;
    const auto add = [&](int xFrom, int xTo) {
        if (xTo - xFrom < kMinStretch) return;
        if (!out.empty() && xFrom - out.back().to <= kStretchHole)
            out.back().to = std::max(out.back().to, xTo);
        else
            out.push_back({xFrom, xTo});
    };
    // Frames left out: before the element began, or fitting it worse than
    // leaving them out.
    int runFrom = -1, lastOdd = -1;
    for (int f = xBegin; f <= xEnd; ++f) {
        const bool odd = f < xEnd && (f < xMatched || frameCost(xElement, f) >= kGapExtra);
        if (odd) {
            if (runFrom < 0 || f - lastOdd > kStretchHole + 1) {
                if (runFrom >= 0) add(runFrom, lastOdd + 1);
                runFrom = f;
            }
            lastOdd = f;
        }
    }
    if (runFrom >= 0) add(runFrom, lastOdd + 1);
    // The work standing still: longer than the element's longest still
    // stretch recorded by half the element's length (at least a few
    // frames). A stretch still from the element's beginning is the pause
    // at the station and then the interruption.
    const int allowed = m_longestStill[size_t(xElement)] +
                        std::max(kMinStretch, int(m_length[size_t(xElement)] / 2));
    int stillFrom = -1;
    for (int f = xMatched + 1; f <= xEnd; ++f) {
        if (f < xEnd && still(f)) {
            if (stillFrom < 0) stillFrom = f - 1;
            continue;
        }
        if (stillFrom >= 0 && f - stillFrom > allowed) {
            const int from = stillFrom <= xMatched + 1
                                 ? stillFrom + m_longestStill[size_t(xElement)]
                                 : stillFrom;
            add(from, f);
        }
        stillFrom = -1;
    }
    std::sort(out.begin(), out.end(),
              [](const Stretch &a, const Stretch &b) { return a.from < b.from; });
    std::vector<Stretch> merged;
    for (const Stretch &r : out) {
        if (!merged.empty() && r.from - merged.back().to <= kStretchHole)
            merged.back().to = std::max(merged.back().to, r.to);
        else
            merged.push_back(r);
    }
    return merged;
}

double CycleAligner::endMargin(int xElement, int xEnd, int xLo, int xHi) const {
    const int next = (xElement + 1) % m_elements;
    const int reach = std::max(kSharpTo, int(m_length[size_t(xElement)] / 3));
    const double own = boundary(xElement, xEnd);
    double margin = kCap;
    double moved = 0; // the frames' cost with the end moved, less as they are
    for (int b = xEnd + 1; b <= std::min(xHi, xEnd + reach); ++b) {
        moved += frameCost(xElement, b - 1) - frameCost(next, b - 1);
        if (b - xEnd >= kSharpFrom)
            margin = std::min(margin, moved + kBoundaryWeight * (boundary(xElement, b) - own));
    }
    moved = 0;
    for (int b = xEnd - 1; b >= std::max(xLo, xEnd - reach); --b) {
        moved += frameCost(next, b) - frameCost(xElement, b);
        if (xEnd - b >= kSharpFrom)
            margin = std::min(margin, moved + kBoundaryWeight * (boundary(xElement, b) - own));
    }
    return margin;
}

double CycleAligner::boundary(int xElement, int xFrame) const {
    float &known = memo(m_boundaryMemo, xElement, xFrame);
    if (!std::isnan(known)) return known;
    // Beyond the cap the distance does not matter: the comparison stops
    // there (most frames are far from an element's end).
    double best = kBoundaryCap * m_unit * (kBefore + kAfter);
    for (const ReferenceCycle &r : m_refs) {
        const int end = r.ends[size_t(xElement)];
        double d = 0;
        for (int o = -kBefore; o < kAfter && d < best; ++o)
            d += frameDistance(std::clamp(xFrame + o, 0, m_frames - 1),
                               std::clamp(end + o, 0, m_frames - 1), float(best - d));
        best = std::min(best, d);
    }
    known = float(std::min(kBoundaryCap, best / m_unit / (kBefore + kAfter)));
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
        cycleLength += m_length[size_t(e)];
    }
    // Frames of something else are left out, between elements or inside
    // one (an interruption), up to about a cycle's length in all.
    const int maxGap = std::max(25, std::min(int(cycleLength), m_longestGap));
    for (int e = 0; e < K; ++e)
        maxLen[size_t(e)] =
            std::max(minLen[size_t(e)] + 1, int(std::ceil(m_length[size_t(e)] * 2))) + maxGap;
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
        prevG[size_t(b - prevLo)] = kGapExtra * (b - prevLo);
    // The cycle's end is compared together with the frames after it up to
    // the latest end and a first element beyond, all counted as the next
    // cycle's first element, so that ends early and late cover the same
    // frames (a cycle squeezed into a stretch of foreign frames would
    // otherwise be cheaper than one that holds them as an interruption):
    // their costs (membership less price) as prefix sums over the last
    // element's range of ends.
    int finLo = xStart, finHi = xStart + maxGap;
    for (int e = xFirstElement; e < K; ++e) {
        finLo += minLen[size_t(e)];
        finHi += maxLen[size_t(e)] - maxGap;
    }
    finHi = std::min(finHi, last);
    if (finLo > last) return result; // the video ends before the cycle
    const int look = minLen[0];
    const int lookEnd = std::min(m_frames, finHi + look);
    const auto bestCost0 = [&](int f) {
        double c = kGapExtra;
        for (int e = 0; e < K; ++e)
            c = std::min(c, frameCost(e, f));
        return c;
    };
    fillMemberships(finLo, lookEnd);
    std::vector<double> ahead(static_cast<size_t>(lookEnd - finLo + 1), 0.0);
    for (int f = finLo; f < lookEnd; ++f)
        ahead[size_t(f - finLo + 1)] = ahead[size_t(f - finLo)] + bestCost0(f);
    const auto lookCost = [&](int b) {
        return ahead[size_t(lookEnd - finLo)] - ahead[size_t(b - finLo)];
    };
    int bestEnd = -1;
    double bestCost = kInf;

    int sumMin = 0, sumMax = 0;
    for (int j = 0; j < n; ++j) {
        const int e = xFirstElement + j;
        sumMin += minLen[size_t(e)];
        sumMax += maxLen[size_t(e)] - maxGap;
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
        fillMemberships(base, s.hi);
        for (int f = base; f < s.hi; ++f)
            S[size_t(f - base + 1)] = S[size_t(f - base)] + frameCost(e, f);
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
            const double carried = k > 0 ? s.G[k - 1] + kGapExtra : kInf;
            if (!window.empty()) {
                const int bp = window.front();
                const double v =
                    prevG[size_t(bp - prevLo)] - S[size_t(bp - base)] + S[size_t(b - base)];
                // An end whose frames alone cost more than leaving them out
                // after an earlier end cannot be the best, nor can a cycle's
                // end costing more than the best so far: their pictures need
                // not be compared.
                if (j < n - 1 && v < carried) {
                    s.A[k] = v + kBoundaryWeight * boundary(e, b);
                    s.from[k] = bp;
                } else if (j == n - 1 && v + lookCost(b) < bestCost) {
                    s.A[k] = v + kBoundaryWeight * boundary(e, b);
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

    // Stretches inside an element that resemble nothing recorded (someone
    // walks through, the view is blocked) or in which the work stands still
    // far longer than it ever did in the recorded cycles: interruptions of
    // that element. What is left of the element is what its duration and
    // its share of odd frames are judged by.
    result.confidence.resize(size_t(n));
    result.interruptions.assign(size_t(n), {});
    int foreignAll = 0, framesAll = 0;
    std::vector<double> ownBoundary(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j)
        ownBoundary[size_t(j)] = boundary(xFirstElement + j, ends[size_t(j)]);
    const double cycleBoundary = quantile(ownBoundary, 0.5);
    for (int j = 0; j < n; ++j) {
        const int e = xFirstElement + j;
        const int end = ends[size_t(j)];
        const int begin = starts[size_t(j)] - gaps[size_t(j)];
        const std::vector<Stretch> stretches = interruptionsIn(e, begin, starts[size_t(j)], end);
        // Only an element far longer than recorded can have swallowed work.
        if (end - starts[size_t(j)] > kSwallowRatio * m_length[size_t(e)])
            result.skippedWork = result.skippedWork || isWork(e, {starts[size_t(j)], end});
        result.interruptions[size_t(j)] = stretches;
        std::vector<char> explained(size_t(end - begin), 0);
        for (const Stretch &r : stretches)
            std::fill(explained.begin() + (r.from - begin), explained.begin() + (r.to - begin), 1);
        int foreign = 0, total = 0;
        for (int f = begin; f < end; ++f) {
            if (explained[size_t(f - begin)]) continue;
            ++total;
            if (f < starts[size_t(j)] || frameCost(e, f) >= kGapExtra) ++foreign;
        }
        foreignAll += foreign;
        framesAll += total;
        const double foreignShare = total > 0 ? double(foreign) / total : 0;
        // The end itself: how much worse the cycle would explain its frames
        // with this end three or more frames earlier or later, the ends
        // around it kept (an end in the middle of a still stretch or of a
        // smooth movement is a guess); and how well its picture matches the
        // recorded end compared with the other ends of its cycle (what
        // changes a whole cycle alike does not count).
        const double own = ownBoundary[size_t(j)];
        const int lo = j > 0 ? ends[size_t(j - 1)] + 1 : xStart + 1;
        const int hi = j + 1 < n ? ends[size_t(j + 1)] - 1 : last;
        const double margin = endMargin(e, end, lo, hi);
        const double qSharp =
            std::clamp((margin - kMarginFrom) / (kMarginFull - kMarginFrom), 0.0, 1.0);
        const double qLevel =
            std::clamp(1.0 - std::max(0.0, own - kBoundaryFactor * cycleBoundary - kBoundaryGood) /
                                 kBoundaryBad,
                       0.0, 1.0);
        const double ratio = double(total) / m_length[size_t(e)];
        double qD = 1;
        if (ratio < 0.6) qD = 0.5 + 0.5 * std::max(0.0, ratio - 0.5) / 0.1;
        if (ratio > 1.6) qD = 0.5 + 0.5 * std::max(0.0, 2.0 - ratio) / 0.4;
        const double qF = 1 - std::min(1.0, 3 * foreignShare);
        result.confidence[size_t(j)] = qSharp * qLevel * qD * qF;
        // An end right after an interruption may have been hidden by it.
        for (const Stretch &r : stretches)
            if (end - r.to < kSharpTo)
                result.confidence[size_t(j)] =
                    std::min(result.confidence[size_t(j)], kInterruptionConfidence);
    }
    const bool disturbed = framesAll > 0 && double(foreignAll) / framesAll > kDisturbedShare;
    if (disturbed)
        for (double &c : result.confidence)
            c = std::min(c, kDisturbedConfidence);
    result.ends = ends;
    result.complete = true;
    return result;
}

void CycleAligner::CycleResult::doubt() {
    for (double &c : confidence)
        c = std::min(c, kDisturbedConfidence);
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
    bool doubtful = false;
    while (xMaxCycles <= 0 || begun < xMaxCycles) {
        CycleResult r = alignCycle(start, first);
        if (!r.complete) break;
        ++begun;
        doubtful = doubtful || r.skippedWork;
        if (doubtful) r.doubt();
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
        for (const Stretch &r : xCycle.interruptions[j]) {
            ElementProposal p;
            p.cycle = xCycleNumber;
            p.element = xFirst + int(j) + 1;
            p.interruption = true;
            p.frame = r.from;
            p.ms = m_sig.frameMs[size_t(r.from)];
            p.endFrame = std::min(r.to, m_frames - 1);
            p.endMs = m_sig.frameMs[size_t(p.endFrame)];
            p.confidence = std::min(kInterruptionConfidence, xCycle.confidence[j]);
            xOut.push_back(p);
        }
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
    bool doubtful = false;
    // Old proposals by cycle end, to see where the new ones join them.
    size_t oldPos = size_t(xIndex) + 1;
    int begun = 0;
    while (cyclesLeft <= 0 || begun < cyclesLeft) {
        CycleResult r = alignCycle(start, first);
        if (!r.complete) return out;
        ++begun;
        doubtful = doubtful || r.skippedWork;
        if (doubtful) r.doubt();
        appendCycle(out, r, cycle, first);
        // Where the old proposals hold this cycle's end at the same frame,
        // the rest would come out as before.
        while (oldPos < xOld.size() &&
               (xOld[oldPos].cycle < cycle || xOld[oldPos].interruption ||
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
