// The filler works in passes: it decodes from the keyframe before the centre
// up to a few frames past it when the centre is not cached; else it extends
// the cached frames forward to a few frames past the centre, then backward
// group by group while the bound leaves room. A wish for a centre among the
// cached frames (a step) lets a pass under way finish; a centre elsewhere (a
// seek) stops it. Frames too far from the centre to be kept are decoded
// but not scaled.
#include "player/frame_cache.h"

#include "player/frame_decoder.h"

#include <QMutexLocker>

#include <algorithm>
#include <cmath>

namespace {

// How far two times of the same frame may differ (time bases round).
constexpr double kSameFrame = 0.0005;
// A time lies in a frame from the frame's start on; times asked for are whole
// milliseconds, so only the rounding of doubles is allowed for.
constexpr double kStartsBy = 1e-9;
// Frames kept after the centre, at most.
constexpr int kAheadMax = 8;
// Frame durations before the centre from which a pass towards it decodes
// every frame: the steps back that follow a seek at once (a few frames to
// find the right one) need no other pass. Each frame more costs the seek
// time: measured at 1080p, 3 frames save 15 % of the seek's decoding, 8
// frames 12 %, 12 frames 7 %.
constexpr double kWholeBefore = 8.0;

// The largest size of the picture's aspect that fits into box.
QSize fitted(const QSize &picture, const QSize &box) {
    if (picture.isEmpty() || box.isEmpty()) return QSize();
    return picture.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

} // namespace

FrameCache::FrameCache(QObject *parent) : QObject(parent) {
    m_thread = std::thread([this] { run(); });
}

FrameCache::~FrameCache() {
    {
        QMutexLocker lock(&m_mutex);
        m_stop = true;
        ++m_generation;
        m_wake.wakeAll();
    }
    m_thread.join();
    delete m_decoder;
    delete m_backDecoder;
}

void FrameCache::setLimit(qint64 bytes) {
    QMutexLocker lock(&m_mutex);
    m_limit = std::max<qint64>(0, bytes);
    evict();
}

qint64 FrameCache::limit() const {
    QMutexLocker lock(&m_mutex);
    return m_limit;
}

void FrameCache::setFile(const QString &file) {
    QMutexLocker lock(&m_mutex);
    if (file == m_file) return;
    m_file = file;
    m_firstSec = -1;
    m_frames.clear();
    m_wanted = false;
    ++m_generation;
    m_wake.wakeAll();
}

void FrameCache::fillAround(double sec, const QSize &size) {
    QMutexLocker lock(&m_mutex);
    if (m_file.isEmpty() || size.isEmpty()) return;
    m_center = sec;
    if (size != m_size) {
        m_size = size;
        m_frames.clear();
        ++m_generation;
    } else if (indexNear(sec) < 0 && !(sec >= m_runLow - kSameFrame && sec <= m_runHigh)) {
        ++m_generation; // a jump: what is being decoded is of no use
    }
    m_wanted = true;
    ++m_request;
    m_wake.wakeAll();
}

void FrameCache::setQuick(bool quick) {
    QMutexLocker lock(&m_mutex);
    m_quick = quick;
}

void FrameCache::release() {
    QMutexLocker lock(&m_mutex);
    m_frames.clear();
    m_frames.shrink_to_fit();
    m_wanted = false;
    ++m_generation;
    m_wake.wakeAll();
}

bool FrameCache::busy() const {
    QMutexLocker lock(&m_mutex);
    return m_busy || (m_wanted && m_served != m_request);
}

int FrameCache::frameCount() const {
    QMutexLocker lock(&m_mutex);
    return int(m_frames.size());
}

qint64 FrameCache::bytes() const {
    QMutexLocker lock(&m_mutex);
    qint64 total = 0;
    for (const Entry &e : m_frames)
        total += e.image.sizeInBytes();
    return total;
}

FrameCache::Lookup FrameCache::neighbour(double sec, int offset, double *frameSec,
                                         QImage *picture) const {
    QMutexLocker lock(&m_mutex);
    const int i = indexOf(sec);
    if (i < 0) return Lookup::Missing;
    int j = i;
    if (offset > 0) {
        if (m_frames[size_t(i)].last) return Lookup::None;
        if (size_t(i + 1) >= m_frames.size() || !m_frames[size_t(i + 1)].linked)
            return Lookup::Missing;
        j = i + 1;
    } else if (offset < 0) {
        if (!m_frames[size_t(i)].linked) {
            if (std::abs(sec - m_firstSec) <= kSameFrame) return Lookup::None;
            return Lookup::Missing;
        }
        j = i - 1;
    }
    *frameSec = m_frames[size_t(j)].sec;
    *picture = m_frames[size_t(j)].image;
    return Lookup::Found;
}

bool FrameCache::containing(double sec, double *frameSec, QImage *picture) const {
    QMutexLocker lock(&m_mutex);
    const int i = indexContaining(sec);
    if (i < 0) return false;
    *frameSec = m_frames[size_t(i)].sec;
    *picture = m_frames[size_t(i)].image;
    return true;
}

// ---- lookups under the lock --------------------------------------------------

int FrameCache::indexOf(double sec) const {
    const auto it = std::lower_bound(m_frames.cbegin(), m_frames.cend(), sec - kSameFrame,
                                     [](const Entry &e, double t) { return e.sec < t; });
    if (it == m_frames.cend() || std::abs(it->sec - sec) > kSameFrame) return -1;
    return int(it - m_frames.cbegin());
}

// The frame that contains sec is the last one starting at or before it, and
// only known to be when the frame after it is known too.
int FrameCache::indexContaining(double sec) const {
    const auto it = std::upper_bound(m_frames.cbegin(), m_frames.cend(), sec + kStartsBy,
                                     [](double t, const Entry &e) { return t < e.sec; });
    if (it == m_frames.cbegin()) return -1;
    const int i = int(it - m_frames.cbegin()) - 1;
    if (m_frames[size_t(i)].last) return i;
    if (size_t(i + 1) < m_frames.size() && m_frames[size_t(i + 1)].linked) return i;
    return -1;
}

bool FrameCache::stale(quint64 generation) const {
    QMutexLocker lock(&m_mutex);
    return generation != m_generation;
}

// The cached frame that contains sec, or else the one at sec.
int FrameCache::indexNear(double sec) const {
    const int i = indexContaining(sec);
    return i >= 0 ? i : indexOf(sec);
}

// How many frames the bound holds, and how many of them go after and before
// the centre.
int FrameCache::framesWanted(int *ahead, int *behind) const {
    const qint64 frameBytes = qint64(m_size.width()) * m_size.height() * 4;
    const int total = frameBytes > 0 ? int(std::min<qint64>(m_limit / frameBytes, 100000)) : 0;
    // A frame is only known to contain a time with the frame after it.
    if (total < 2) return 0;
    *ahead = std::clamp(total / 4, 1, kAheadMax);
    *behind = total - *ahead - 1;
    return total;
}

void FrameCache::insert(double sec, const QImage &image, bool linked, bool last) {
    const auto it = std::lower_bound(m_frames.begin(), m_frames.end(), sec - kSameFrame,
                                     [](const Entry &e, double t) { return e.sec < t; });
    if (it != m_frames.end() && std::abs(it->sec - sec) <= kSameFrame) {
        it->linked = it->linked || linked;
        it->last = it->last || last;
        return;
    }
    m_frames.insert(it, Entry{sec, image, linked, last});
    evict();
}

// Over the bound, frames go from the end that holds more than its share:
// before the centre the groups behind it, after it what lies ahead.
void FrameCache::evict() {
    int ahead = 0, behind = 0;
    const int total = framesWanted(&ahead, &behind);
    while (int(m_frames.size()) > total && !m_frames.empty()) {
        const int c = indexContaining(m_center);
        bool front;
        if (c < 0)
            front = std::abs(m_frames.front().sec - m_center) >=
                    std::abs(m_frames.back().sec - m_center);
        else
            front = c - behind >= int(m_frames.size()) - 1 - c - ahead;
        if (front) {
            m_frames.erase(m_frames.begin());
            if (!m_frames.empty()) m_frames.front().linked = false;
        } else {
            m_frames.pop_back();
        }
    }
}

// ---- the filler's thread -----------------------------------------------------

void FrameCache::run() {
    m_decoder = new FrameDecoder;
    m_backDecoder = new FrameDecoder;
    QMutexLocker lock(&m_mutex);
    for (;;) {
        while (!m_stop && !(m_wanted && m_served != m_request)) {
            if (!m_wanted && m_decoder->isOpen()) {
                // Released: the decoder's memory goes too.
                lock.unlock();
                m_decoder->close();
                m_backDecoder->close();
                m_openFile.clear();
                m_cursorValid = false;
                lock.relock();
                continue;
            }
            m_wake.wait(&m_mutex);
        }
        if (m_stop) return;
        const quint64 generation = m_generation;
        const quint64 request = m_request;
        const QString file = m_file;
        m_busy = true;
        lock.unlock();
        if (file != m_openFile) {
            m_cursorValid = false;
            m_backDecoder->close();
            m_openFile = m_decoder->open(file, 0) ? file : QString();
            QMutexLocker first(&m_mutex);
            m_firstSec = m_decoder->isOpen() ? m_decoder->firstFrameSec() : -1;
        }
        if (!m_openFile.isEmpty()) fillOnce(generation);
        lock.relock();
        m_busy = false;
        // Served unless a newer wish came or the work was cut short.
        if (generation == m_generation) m_served = request;
        m_runLow = 1;
        m_runHigh = 0;
        lock.unlock();
        emit changed();
        lock.relock();
    }
}

// One pass until nothing is left to do for the centre or the work is stale.
void FrameCache::fillOnce(quint64 generation) {
    for (;;) {
        double center = 0;
        int ahead = 0, behind = 0;
        int start = -1, end = -1, c = -1;
        double startSec = 0, endSec = 0;
        bool endIsLast = false;
        bool quick = false;
        {
            QMutexLocker lock(&m_mutex);
            if (generation != m_generation) return;
            center = m_center;
            quick = m_quick;
            m_pictureSize = fitted(m_decoder->displaySize(), m_size);
            if (m_pictureSize.isEmpty() || framesWanted(&ahead, &behind) < 2) return;
            c = indexNear(center);
            if (c < 0) {
                // Not even the centre: decode towards it.
                m_runLow = center - m_frameDuration;
                m_runHigh = center + (ahead + 1) * m_frameDuration;
            } else {
                start = end = c;
                while (start > 0 && m_frames[size_t(start)].linked && c - start < behind)
                    --start;
                while (size_t(end + 1) < m_frames.size() && m_frames[size_t(end + 1)].linked &&
                       end - c < ahead)
                    ++end;
                startSec = m_frames[size_t(start)].sec;
                endSec = m_frames[size_t(end)].sec;
                endIsLast = m_frames[size_t(end)].last;
            }
        }
        if (c < 0) {
            if (!decodeTowards(generation, center)) return;
            continue;
        }
        if (quick) return;
        if (end - c < ahead && !endIsLast) {
            if (!decodeRun(generation, 1, endSec, double(ahead - (end - c)))) return;
            continue;
        }
        if (c - start < behind && std::abs(startSec - m_decoder->firstFrameSec()) > kSameFrame) {
            if (!decodeRun(generation, 2, startSec, double(behind - (c - start)))) return;
            continue;
        }
        return;
    }
}

// From the keyframe before the centre (or from the frame decoded last, when
// that lies between them) to the frame after the centre. A seek waits
// for this, so frames that nothing refers to are not decoded until a few
// frames before the centre (with B-frames as x264 makes them, a third);
// the frames before those are left to a backward pass. The frames from there
// on are held as decoded and scaled once the centre is reached, the centre
// and the frame after it first (a seek waits for them), then backward, so
// that a step back finds its frame next. Only as many are held as the bound
// holds of frames as decoded; older ones are left to a later pass.
bool FrameCache::decodeTowards(quint64 generation, double center) {
    int ahead = 0, behind = 0;
    bool quick = false;
    {
        QMutexLocker lock(&m_mutex);
        framesWanted(&ahead, &behind);
        quick = m_quick;
    }
    // A centre ahead of the frames decoded last, with no keyframe between
    // them that a seek would start from, is reached sooner from there (the
    // next time unit, a click a little further on).
    const double cursorSec = m_cursorSec;
    const bool fromCursor = m_cursorValid && cursorSec < center - kStartsBy &&
                            m_decoder->keyframeBefore(center) <= cursorSec + kSameFrame;
    m_cursorValid = false;
    // Scrubbing, only the frame that contains the centre is wanted: it
    // starts less than a frame before it.
    const double skipBefore = center - (quick ? 1.5 : kWholeBefore) * m_frameDuration;
    // Nothing after the cursor left out: the frames decoded join the cached
    // ones that end at the cursor.
    bool followsCursor = fromCursor && skipBefore <= cursorSec;
    if (fromCursor) {
        // Never lower than before: frames on their way were decided by it.
        m_decoder->setSkipBefore(std::max(skipBefore, cursorSec));
        if (!m_decoder->next()) return false;
    } else {
        m_decoder->setSkipBefore(skipBefore);
        if (!m_decoder->seekBefore(center)) return false;
    }
    {
        QMutexLocker lock(&m_mutex);
        m_runLow = m_decoder->frameSec() - kSameFrame;
    }
    struct Held {
        double sec;
        AVFrame *frame;
    };
    std::vector<Held> held;
    const auto releaseHeld = [&held] {
        for (const Held &h : held)
            FrameDecoder::releaseFrame(h.frame);
        held.clear();
    };
    const qint64 heldBytes = std::max<qint64>(1, m_decoder->frameBytes());
    const size_t maxHeld = size_t(std::clamp<qint64>(limit() / heldBytes, 2, behind + 2));
    bool last = false;
    double previous = -1;
    for (;;) {
        if (stale(generation)) {
            releaseHeld();
            return false;
        }
        const double sec = m_decoder->frameSec();
        if (!m_decoder->pastSkip()) {
            // Frames may be missing up to here: the held frames must follow
            // one another.
            releaseHeld();
            previous = -1;
            followsCursor = false;
        } else {
            if (previous >= 0 && sec > previous) m_frameDuration = sec - previous;
            previous = sec;
            held.push_back({sec, m_decoder->holdFrame()});
        }
        if (held.size() > maxHeld) {
            FrameDecoder::releaseFrame(held.front().frame);
            held.erase(held.begin());
            followsCursor = false;
        }
        if (sec > center + kStartsBy) break; // the frame after the centre
        if (!m_decoder->next()) {
            last = true;
            break;
        }
    }
    if (held.empty()) return false; // the end came before the centre
    m_cursorValid = !last;
    m_cursorSec = held.back().sec;
    // Newest first; each frame is joined to the one after it.
    double after = -1;
    for (auto it = held.rbegin(); it != held.rend(); ++it) {
        const QImage image = m_decoder->picture(it->frame, m_pictureSize);
        QMutexLocker lock(&m_mutex);
        if (generation != m_generation) break;
        insert(it->sec, image, false, last && after < 0);
        const int i = indexOf(it->sec);
        const int next = after < 0 ? -1 : indexOf(after);
        if (i < 0) break; // evicted at once: the rest lies further back
        if (next == i + 1) m_frames[size_t(next)].linked = true;
        if (followsCursor && it + 1 == held.rend() && i > 0 && indexOf(cursorSec) == i - 1)
            m_frames[size_t(i)].linked = true;
        after = it->sec;
        // The centre is known to contain its time once the frame after it
        // is there: a seek waiting for it lands now, and a step back right
        // after it finds each frame before as soon as it is there.
        if (it != held.rbegin()) {
            lock.unlock();
            emit changed();
        }
    }
    releaseHeld();
    emit changed();
    QMutexLocker lock(&m_mutex);
    return generation == m_generation && indexNear(center) >= 0;
}

// mode 1: `goal` more frames after the frame at `from`;
// mode 2: up to `goal` frames before the frame at `from`, joined to it.
// True when it got somewhere: false when the work went stale, the decoder
// failed or the frames did not join as they should.
bool FrameCache::decodeRun(quint64 generation, int mode, double from, double goal) {
    // Backward runs decode with a decoder of their own: the forward one
    // stays where the frames ahead end, to go on from there.
    if (mode == 2 && !m_backDecoder->isOpen() && !m_backDecoder->open(m_openFile, 0)) return false;
    FrameDecoder &decoder = mode == 2 ? *m_backDecoder : *m_decoder;
    // Frames too far before the centre or the join are not kept, and those
    // that nothing refers to not even decoded.
    const double keepFrom = mode == 2 ? from - (goal + 1) * m_frameDuration : from - kSameFrame;
    bool ok;
    if (mode == 1 && m_cursorValid && std::abs(m_cursorSec - from) <= kSameFrame) {
        ok = decoder.next(); // the decoder stands where the frames end
    } else {
        decoder.setSkipBefore(keepFrom);
        const double target = mode == 2 ? from - 2 * kSameFrame : from;
        ok = decoder.seekBefore(target);
        // Up to the frame the run continues from.
        while (ok && mode == 1 && decoder.frameSec() < from - kSameFrame)
            ok = decoder.next();
        if (ok && mode == 1 && std::abs(decoder.frameSec() - from) <= kSameFrame)
            ok = decoder.next();
    }
    if (mode == 1) m_cursorValid = false;
    if (!ok) {
        // The end of the stream just after the frame the run continues from.
        if (mode == 1) {
            QMutexLocker lock(&m_mutex);
            const int i = indexOf(from);
            if (i >= 0) m_frames[size_t(i)].last = true;
        }
        return false;
    }
    bool linked = mode == 1;
    bool joined = mode != 2;
    int after = 0; // frames decoded (mode 1)
    double previous = -1;
    for (;;) {
        if (stale(generation)) return false;
        const double sec = decoder.frameSec();
        const bool kept = decoder.pastSkip();
        if (previous >= 0 && kept && sec - previous > 0) m_frameDuration = sec - previous;
        if (mode == 2) {
            // Frames wanted after the centre go first.
            QMutexLocker lock(&m_mutex);
            const int c = indexNear(m_center);
            if (c >= 0 && !m_frames[size_t(c)].last &&
                !(size_t(c + 1) < m_frames.size() && m_frames[size_t(c + 1)].linked))
                return true;
        }
        if (mode == 2 && sec >= from - kSameFrame) {
            // Back at the frame the run started before: joined.
            QMutexLocker lock(&m_mutex);
            const int i = indexOf(sec);
            if (i >= 0 && linked) m_frames[size_t(i)].linked = joined = true;
            break;
        }
        if (kept) {
            const QImage image = decoder.picture(m_pictureSize);
            QMutexLocker lock(&m_mutex);
            if (generation != m_generation) return false;
            insert(sec, image, linked, false);
            linked = true;
        } else {
            linked = false;
        }
        previous = kept ? sec : -1;
        if (mode == 1 && ++after >= goal) {
            m_cursorValid = true;
            m_cursorSec = sec;
            break;
        }
        if (!decoder.next()) {
            // The end of the stream: the frame decoded last is the last one.
            QMutexLocker lock(&m_mutex);
            const int i = indexOf(sec);
            if (i >= 0) m_frames[size_t(i)].last = true;
            break;
        }
    }
    emit changed();
    return joined && (mode != 1 || after > 0);
}
