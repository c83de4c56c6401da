#include "analysis/video_signatures.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstdlib>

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

// The mean of each cell of a greyscale plane. Tall cells are sampled on
// about 16 rows, each summed whole across every cell it passes: contiguous
// bytes the compiler sums in vector registers, enough pixels to average out
// the noise, and a 1080p frame costs a small fraction of its decoding. A
// picture smaller than the grid lends its pixels to several cells.
void cellMeans(const uint8_t *xPlane, int xStride, int xWidth, int xHeight, quint8 *xOut) {
    constexpr int W = VideoSignatures::kWidth;
    constexpr int H = VideoSignatures::kHeight;
    int columns[W + 1];
    for (int cx = 0; cx <= W; ++cx)
        columns[cx] = int(qint64(cx) * xWidth / W);
    for (int cy = 0; cy < H; ++cy) {
        const int y0 = std::min(xHeight - 1, int(qint64(cy) * xHeight / H));
        const int y1 = std::max(y0 + 1, int(qint64(cy + 1) * xHeight / H));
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
    // Deblocking changes edges by a grey level or two, nothing a 32 x 18
    // average sees; leaving it out saves a good part of the decoding.
    d.codec->skip_loop_filter = AVDISCARD_ALL;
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
    bool decodeError = false;

    const auto takeFrame = [&]() {
        const int w = d.frame->width, h = d.frame->height;
        if (w <= 0 || h <= 0) return;
        const int64_t ts = d.frame->best_effort_timestamp;
        const double sec = ts == AV_NOPTS_VALUE
                               ? (seconds.empty() ? 0.0 : seconds.back() + 1.0 / 25)
                               : double(ts) * base - origin;
        quint8 cells[VideoSignatures::kCells];
        if (lumaPlane(d.frame->format)) {
            cellMeans(d.frame->data[0], d.frame->linesize[0], w, h, cells);
        } else {
            d.sws = sws_getCachedContext(d.sws, w, h, AVPixelFormat(d.frame->format), w, h,
                                         AV_PIX_FMT_GRAY8, SWS_POINT, nullptr, nullptr, nullptr);
            if (!d.sws) return;
            if (d.grey->width != w || d.grey->height != h) {
                av_frame_unref(d.grey);
                d.grey->format = AV_PIX_FMT_GRAY8;
                d.grey->width = w;
                d.grey->height = h;
                if (av_frame_get_buffer(d.grey, 0) < 0) return;
            }
            sws_scale(d.sws, d.frame->data, d.frame->linesize, 0, h, d.grey->data,
                      d.grey->linesize);
            cellMeans(d.grey->data[0], d.grey->linesize[0], w, h, cells);
        }
        seconds.push_back(sec);
        pictures.insert(pictures.end(), cells, cells + VideoSignatures::kCells);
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
        if (xCancel && xCancel->load())
            return failure(Outcome::Cancelled, QStringLiteral("Die Analyse wurde abgebrochen."));
        const int read = av_read_frame(d.format, d.packet);
        if (read < 0) break;
        if (d.packet->stream_index == stream) {
            // A damaged packet loses its frame, not the analysis.
            if (avcodec_send_packet(d.codec, d.packet) < 0) decodeError = true;
            receive();
        }
        av_packet_unref(d.packet);
    }
    avcodec_send_packet(d.codec, nullptr);
    receive();
    Q_UNUSED(decodeError);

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
