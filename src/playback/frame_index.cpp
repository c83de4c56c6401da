/*
 * Lists a video's frame start times by reading the container's packets with libavformat, without
 * decoding. Timestamps of the best video stream are shifted by the file's start time, sorted, and
 * rounded up to whole milliseconds. The list is returned only when offTheGrid finds a start off
 * the nominal grid.
 */
#include "playback/frame_index.h"

#include <QFile>

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
}

namespace FrameIndex {

namespace {

// The 1e-6 slack keeps a start of 40.0000001 ms at 40 instead of rounding it up to 41. Negative,
// zero or NaN seconds give 0.
qint64 toWholeMs(double xSeconds) {
    if (!(xSeconds > 0)) return 0;
    return static_cast<qint64>(std::ceil(xSeconds * 1000.0 - 1e-6));
}

} // namespace

// Without a valid rate, any start counts as off the grid. Example: at 25 fps, frame 3 belongs at
// 120 ms, so a start of 122 ms deviates by 2 and returns true.
bool offTheGrid(const QList<qint64> &xStartsMs, double xFps) {
    if (!(xFps > 0)) return !xStartsMs.isEmpty();
    for (qsizetype k = 0; k < xStartsMs.size(); ++k) {
        const double grid = double(k) * 1000.0 / xFps;
        if (std::abs(double(xStartsMs.at(k)) - grid) > 1.0) return true;
    }
    return false;
}

QList<qint64> variableFrameStarts(const QString &xFile, double xNominalFps,
                                  const std::atomic_bool *xCancel) {
    AVFormatContext *format = nullptr;
    const QByteArray path = QFile::encodeName(xFile);
    if (avformat_open_input(&format, path.constData(), nullptr, nullptr) < 0) return {};
    QList<double> seconds;
    if (avformat_find_stream_info(format, nullptr) >= 0) {
        const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (stream >= 0) {
            const AVRational base = format->streams[stream]->time_base;
            // The player counts time from the start of the file.
            const double origin = format->start_time == AV_NOPTS_VALUE
                                      ? 0
                                      : double(format->start_time) / AV_TIME_BASE;
            AVPacket *packet = av_packet_alloc();
            while (packet && av_read_frame(format, packet) >= 0) {
                if (packet->stream_index == stream) {
                    // A packet without a pts falls back to its dts.
                    const int64_t pts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
                    if (pts != AV_NOPTS_VALUE) seconds << double(pts) * av_q2d(base) - origin;
                }
                av_packet_unref(packet);
                if (xCancel && xCancel->load()) {
                    // Once cancelled, the caller gets an empty list, the same as for an unreadable
                    // file.
                    seconds.clear();
                    break;
                }
            }
            av_packet_free(&packet);
        }
    }
    avformat_close_input(&format);
    // Packets come in decoding order; frames are shown in time order.
    std::sort(seconds.begin(), seconds.end());
    QList<qint64> starts;
    starts.reserve(seconds.size());
    for (double s : seconds)
        starts << toWholeMs(s);
    if (!offTheGrid(starts, xNominalFps)) return {};
    return starts;
}

} // namespace FrameIndex
