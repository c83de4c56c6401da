#include "analysis/video_signatures.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

double VideoSignatures::motion(int xFrame) const {
    if (xFrame <= 0 || xFrame >= frameCount()) return 0;
    const quint8 *a = picture(xFrame - 1);
    const quint8 *b = picture(xFrame);
    int sum = 0;
    for (int i = 0; i < kCells; ++i)
        sum += std::abs(int(a[i]) - int(b[i]));
    return double(sum) / kCells;
}

int VideoSignatures::frameAt(qint64 xMs) const {
    const auto it = std::upper_bound(frameMs.begin(), frameMs.end(), xMs);
    return it == frameMs.begin() ? 0 : int(it - frameMs.begin()) - 1;
}

namespace SignatureExtraction {

namespace {

// Formats whose first plane is the 8-bit brightness: read directly, without
// converting the whole picture first.
bool lumaPlane(int xFormat) {
    switch (xFormat) {
    case AV_PIX_FMT_YUV420P:
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUV422P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUV444P:
    case AV_PIX_FMT_YUVJ444P:
    case AV_PIX_FMT_YUV440P:
    case AV_PIX_FMT_YUVJ440P:
    case AV_PIX_FMT_YUV411P:
    case AV_PIX_FMT_YUV410P:
    case AV_PIX_FMT_NV12:
    case AV_PIX_FMT_NV21:
    case AV_PIX_FMT_GRAY8:
        return true;
    default:
        return false;
    }
}

// The mean of each cell of a greyscale plane, the cells moved by
// (xDx, xDy) pixels (kept inside the picture). Tall cells are sampled on
// about 16 rows, each summed whole across every cell it passes: contiguous
// bytes the compiler sums in vector registers, enough pixels to average out
// the noise, and a 1080p frame costs a small fraction of its decoding. A
// picture smaller than the grid lends its pixels to several cells.
void cellMeans(const uint8_t *xPlane, int xStride, int xWidth, int xHeight, int xDx, int xDy,
               quint8 *xOut) {
    constexpr int W = VideoSignatures::kWidth;
    constexpr int H = VideoSignatures::kHeight;
    int columns[W + 1];
    for (int cx = 0; cx <= W; ++cx)
        columns[cx] = std::clamp(int(qint64(cx) * xWidth / W) + xDx, 0, xWidth);
    for (int cy = 0; cy < H; ++cy) {
        const int y0 = std::clamp(int(qint64(cy) * xHeight / H) + xDy, 0, xHeight - 1);
        const int y1 =
            std::clamp(int(qint64(cy + 1) * xHeight / H) + xDy, y0 + 1, std::max(y0 + 1, xHeight));
        const int step = std::max(1, (y1 - y0) / 16);
        unsigned sums[W] = {};
        unsigned rows = 0;
        for (int y = y0; y < y1; y += step, ++rows) {
            const uint8_t *line = xPlane + qint64(y) * xStride;
            for (int cx = 0; cx < W; ++cx) {
                const int x0 = std::min(xWidth - 1, columns[cx]);
                const int x1 = std::max(x0 + 1, columns[cx + 1]);
                unsigned s = 0;
                for (int x = x0; x < x1; ++x)
                    s += line[x];
                sums[cx] += s;
            }
        }
        for (int cx = 0; cx < W; ++cx) {
            const int x0 = std::min(xWidth - 1, columns[cx]);
            const unsigned n = rows * unsigned(std::max(x0 + 1, columns[cx + 1]) - x0);
            xOut[cy * W + cx] = quint8((sums[cx] + n / 2) / n);
        }
    }
}

// The camera's shift from one frame to another, from the profiles of the
// picture: the mean of every column (over a sample of rows) and of every
// row (over a sample of columns), with their slow course taken out so that
// brightness changes do not count. A small hand or part moves a profile
// only where it is; the bench, its edges and fixtures hold the rest in
// place.
class ShakeEstimate {
public:
    // The shift of xPlane against the first plane seen: (dx, dy) such that
    // what the first frame showed at (x, y) is now at (x + dx, y + dy).
    std::pair<int, int> shift(const uint8_t *xPlane, int xStride, int xWidth, int xHeight) {
        if (xWidth != m_width || xHeight != m_height) {
            m_width = xWidth;
            m_height = xHeight;
            m_refColumns.clear();
        }
        columnProfile(xPlane, xStride, m_columns);
        rowProfile(xPlane, xStride, m_rows);
        if (m_refColumns.empty()) {
            m_refColumns = m_columns;
            m_refRows = m_rows;
            return {0, 0};
        }
        return {best(m_columns, m_refColumns, std::clamp(xWidth / 160, 1, 16)),
                best(m_rows, m_refRows, std::clamp(xHeight / 90, 1, 16))};
    }

private:
    void columnProfile(const uint8_t *xPlane, int xStride, std::vector<float> &xOut) const {
        const int step = std::max(1, m_height / 240);
        std::vector<unsigned> sums(size_t(m_width), 0);
        int n = 0;
        for (int y = 0; y < m_height; y += step, ++n) {
            const uint8_t *line = xPlane + qint64(y) * xStride;
            for (int x = 0; x < m_width; ++x)
                sums[size_t(x)] += line[x];
        }
        xOut.resize(size_t(m_width));
        for (int x = 0; x < m_width; ++x)
            xOut[size_t(x)] = float(sums[size_t(x)]) / float(std::max(1, n));
        highPass(xOut);
    }
    void rowProfile(const uint8_t *xPlane, int xStride, std::vector<float> &xOut) const {
        const int step = std::max(1, m_width / 480);
        xOut.resize(size_t(m_height));
        for (int y = 0; y < m_height; ++y) {
            const uint8_t *line = xPlane + qint64(y) * xStride;
            unsigned s = 0;
            int n = 0;
            for (int x = 0; x < m_width; x += step, ++n)
                s += line[x];
            xOut[size_t(y)] = float(s) / float(std::max(1, n));
        }
        highPass(xOut);
    }
    // Takes out the profile's course over a sixteenth of its length.
    static void highPass(std::vector<float> &xP) {
        const int n = int(xP.size());
        const int r = std::max(2, n / 32);
        std::vector<double> prefix(size_t(n) + 1, 0.0);
        for (int i = 0; i < n; ++i)
            prefix[size_t(i) + 1] = prefix[size_t(i)] + xP[size_t(i)];
        std::vector<float> out(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            const int a = std::max(0, i - r), b = std::min(n, i + r + 1);
            out[size_t(i)] =
                xP[size_t(i)] - float((prefix[size_t(b)] - prefix[size_t(a)]) / (b - a));
        }
        xP = std::move(out);
    }
    // The shift within +-xRange that matches xNow to xRef best; 0 unless it
    // is clearly better than none (a flat picture has nothing to go by).
    static int best(const std::vector<float> &xNow, const std::vector<float> &xRef, int xRange) {
        const int n = int(xNow.size());
        if (n <= 4 * xRange) return 0;
        const auto cost = [&](int s) {
            double c = 0;
            for (int i = xRange; i < n - xRange; ++i) {
                const double v = xNow[size_t(i + s)] - xRef[size_t(i)];
                c += v * v;
            }
            return c;
        };
        const double still = cost(0);
        double bestCost = still;
        int bestShift = 0;
        for (int s = -xRange; s <= xRange; ++s) {
            if (s == 0) continue;
            const double c = cost(s);
            if (c < bestCost) {
                bestCost = c;
                bestShift = s;
            }
        }
        return bestCost < 0.9 * still ? bestShift : 0;
    }

    int m_width = 0, m_height = 0;
    std::vector<float> m_columns, m_rows, m_refColumns, m_refRows;
};

// The start of a frame as the player reports it: from the start of the
// file, rounded up to the whole millisecond.
qint64 wholeMs(double xSeconds) {
    if (!(xSeconds > 0)) return 0;
    return static_cast<qint64>(std::ceil(xSeconds * 1000.0 - 1e-6));
}

struct Decoding {
    AVFormatContext *format = nullptr;
    AVCodecContext *codec = nullptr;
    AVFrame *frame = nullptr;
    AVFrame *grey = nullptr;
    AVPacket *packet = nullptr;
    SwsContext *sws = nullptr;
    ~Decoding() {
        sws_freeContext(sws);
        av_packet_free(&packet);
        av_frame_free(&grey);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
};

Result failure(Outcome xOutcome, const QString &xMessage) {
    Result r;
    r.outcome = xOutcome;
    r.message = xMessage;
    return r;
}

} // namespace

Result extract(const QString &xFile, const std::function<void(double)> &xProgress,
               const std::atomic_bool *xCancel) {
    Decoding d;
    const QByteArray path = QFile::encodeName(xFile);
    if (avformat_open_input(&d.format, path.constData(), nullptr, nullptr) < 0 ||
        avformat_find_stream_info(d.format, nullptr) < 0)
        return failure(Outcome::Unreadable,
                       QStringLiteral("Das Video kann nicht gelesen werden:\n") + xFile);
    const AVCodec *decoder = nullptr;
    const int stream = av_find_best_stream(d.format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (stream < 0 || !decoder ||
        d.format->streams[stream]->disposition & AV_DISPOSITION_ATTACHED_PIC)
        return failure(Outcome::NoVideo, QStringLiteral("Die Datei enthält kein Bild:\n") + xFile);
    AVStream *st = d.format->streams[stream];
    for (unsigned i = 0; i < d.format->nb_streams; ++i)
        if (int(i) != stream) d.format->streams[i]->discard = AVDISCARD_ALL;
    d.codec = avcodec_alloc_context3(decoder);
    if (!d.codec || avcodec_parameters_to_context(d.codec, st->codecpar) < 0)
        return failure(Outcome::Unreadable,
                       QStringLiteral("Das Video kann nicht gelesen werden:\n") + xFile);
    d.codec->thread_count = 2;
    d.codec->pkt_timebase = st->time_base;
    // Deblocking is left out only where no other frame is predicted from
    // the picture: left out of reference frames, its small errors are
    // carried on from frame to frame until the next keyframe, and a still
    // bench seems to drift by several grey levels within a second or two.
    d.codec->skip_loop_filter = AVDISCARD_NONREF;
    // Only the brightness is used: an FFmpeg built with grey decoding leaves
    // out the colour planes' work; others ignore the flag.
    d.codec->flags |= AV_CODEC_FLAG_GRAY;
    if (avcodec_open2(d.codec, decoder, nullptr) < 0)
        return failure(Outcome::Unreadable,
                       QStringLiteral("Das Video kann nicht dekodiert werden:\n") + xFile);
    d.frame = av_frame_alloc();
    d.grey = av_frame_alloc();
    d.packet = av_packet_alloc();
    if (!d.frame || !d.grey || !d.packet)
        return failure(Outcome::Unreadable, QStringLiteral("Zu wenig Speicher."));

    const double base = av_q2d(st->time_base);
    const double origin =
        d.format->start_time == AV_NOPTS_VALUE ? 0.0 : double(d.format->start_time) / AV_TIME_BASE;
    const double duration =
        d.format->duration > 0 ? double(d.format->duration) / AV_TIME_BASE : 0.0;

    // The frames in decoding order, straight into the arrays they end up in:
    // no allocation per frame, and room for the expected number reserved so
    // that growing does not copy the pictures again and again.
    std::vector<double> seconds;
    std::vector<quint8> pictures;
    const double rate = av_q2d(st->avg_frame_rate);
    if (duration > 0 && rate > 0 && rate < 1000) {
        // A damaged header may claim hours at a high rate: beyond about an
        // hour the arrays grow as frames come.
        const size_t expected = size_t(std::min(duration * rate * 1.02 + 16, 100000.0));
        seconds.reserve(expected);
        pictures.reserve(expected * VideoSignatures::kCells);
    }
    double lastReported = -1;

    // The cells of a frame are taken in a thread of their own while the
    // decoder goes on with the next frames: decoding keeps both cores busy
    // and the cells do not wait for it nor it for them. Frames pass by
    // reference (no copy of the picture), at most a few at a time.
    struct Queue {
        std::mutex mutex;
        std::condition_variable changed;
        std::deque<AVFrame *> frames;
        bool done = false;
    } queue;
    constexpr size_t kQueued = 6;
    ShakeEstimate shake;
    std::thread cellWorker([&] {
        while (true) {
            AVFrame *frame = nullptr;
            {
                std::unique_lock lock(queue.mutex);
                queue.changed.wait(lock, [&] { return queue.done || !queue.frames.empty(); });
                if (queue.frames.empty()) return;
                frame = queue.frames.front();
                queue.frames.pop_front();
            }
            queue.changed.notify_all();
            const int w = frame->width, h = frame->height;
            const uint8_t *plane = frame->data[0];
            int stride = frame->linesize[0];
            bool usable = true;
            if (!lumaPlane(frame->format)) {
                d.sws =
                    sws_getCachedContext(d.sws, w, h, AVPixelFormat(frame->format), w, h,
                                         AV_PIX_FMT_GRAY8, SWS_POINT, nullptr, nullptr, nullptr);
                usable = d.sws != nullptr;
                if (usable && (d.grey->width != w || d.grey->height != h)) {
                    av_frame_unref(d.grey);
                    d.grey->format = AV_PIX_FMT_GRAY8;
                    d.grey->width = w;
                    d.grey->height = h;
                    usable = av_frame_get_buffer(d.grey, 0) >= 0;
                }
                if (usable) {
                    sws_scale(d.sws, frame->data, frame->linesize, 0, h, d.grey->data,
                              d.grey->linesize);
                    plane = d.grey->data[0];
                    stride = d.grey->linesize[0];
                }
            }
            quint8 out[VideoSignatures::kCells];
            if (usable) {
                const auto [dx, dy] = shake.shift(plane, stride, w, h);
                cellMeans(plane, stride, w, h, dx, dy, out);
            } else {
                std::fill(std::begin(out), std::end(out), quint8(0));
            }
            pictures.insert(pictures.end(), out, out + VideoSignatures::kCells);
            av_frame_free(&frame);
        }
    });
    const auto finishCells = [&] {
        {
            std::lock_guard lock(queue.mutex);
            queue.done = true;
        }
        queue.changed.notify_all();
        if (cellWorker.joinable()) cellWorker.join();
        for (AVFrame *f : queue.frames)
            av_frame_free(&f);
        queue.frames.clear();
    };

    const auto takeFrame = [&]() {
        const int w = d.frame->width, h = d.frame->height;
        if (w <= 0 || h <= 0) return;
        AVFrame *copy = av_frame_clone(d.frame);
        if (!copy) return;
        const int64_t ts = d.frame->best_effort_timestamp;
        const double sec = ts == AV_NOPTS_VALUE
                               ? (seconds.empty() ? 0.0 : seconds.back() + 1.0 / 25)
                               : double(ts) * base - origin;
        seconds.push_back(sec);
        {
            std::unique_lock lock(queue.mutex);
            queue.changed.wait(lock, [&] { return queue.frames.size() < kQueued; });
            queue.frames.push_back(copy);
        }
        queue.changed.notify_all();
        if (xProgress && duration > 0 && sec - lastReported >= duration / 200) {
            lastReported = sec;
            xProgress(std::clamp(sec / duration, 0.0, 1.0));
        }
    };
    const auto receive = [&]() {
        while (avcodec_receive_frame(d.codec, d.frame) == 0) {
            takeFrame();
            av_frame_unref(d.frame);
        }
    };

    while (true) {
        if (xCancel && xCancel->load()) {
            finishCells();
            return failure(Outcome::Cancelled, QStringLiteral("Die Analyse wurde abgebrochen."));
        }
        const int read = av_read_frame(d.format, d.packet);
        if (read < 0) break;
        if (d.packet->stream_index == stream) {
            // A damaged packet loses its frame, not the analysis.
            avcodec_send_packet(d.codec, d.packet);
            receive();
        }
        av_packet_unref(d.packet);
    }
    avcodec_send_packet(d.codec, nullptr);
    receive();
    finishCells();

    if (seconds.empty())
        return failure(Outcome::NoVideo,
                       QStringLiteral("Im Video ist kein Bild zu finden:\n") + xFile);
    // Decoders hand frames out in presentation order; a container with
    // broken time stamps may not. Two frames at one millisecond are one
    // position for the player: the first is kept.
    std::vector<int> order(seconds.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    const bool inOrder = std::is_sorted(seconds.begin(), seconds.end());
    if (!inOrder)
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return seconds[size_t(a)] < seconds[size_t(b)]; });
    Result r;
    r.outcome = Outcome::Done;
    VideoSignatures &sig = r.signatures;
    sig.frameMs.reserve(order.size());
    // In order (the usual case) the pictures move down in place; else they
    // are copied over in their new order.
    std::vector<quint8> sorted;
    std::vector<quint8> &target = inOrder ? pictures : sorted;
    if (!inOrder) target.resize(pictures.size());
    size_t kept = 0;
    for (const int i : order) {
        const qint64 ms = wholeMs(seconds[size_t(i)]);
        if (!sig.frameMs.empty() && ms <= sig.frameMs.back()) continue;
        sig.frameMs.push_back(ms);
        if (!inOrder || size_t(i) != kept)
            std::copy_n(pictures.begin() + qsizetype(i) * VideoSignatures::kCells,
                        VideoSignatures::kCells,
                        target.begin() + qsizetype(kept) * VideoSignatures::kCells);
        ++kept;
    }
    target.resize(kept * VideoSignatures::kCells);
    target.shrink_to_fit();
    sig.pictures = std::move(target);
    if (xProgress) xProgress(1.0);
    return r;
}

} // namespace SignatureExtraction
