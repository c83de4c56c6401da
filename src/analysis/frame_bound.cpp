/*
 * Opens the video with libavformat, picks its best video stream and takes the larger of the
 * header's frame count and its duration times frame rate, then doubles it and adds 100, capped by
 * the file size in bytes. When the file cannot be opened or yields no positive estimate, the size
 * alone is the bound; a path that is not a regular file gives 0.
 */
#include "analysis/frame_bound.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavformat/avformat.h>
}

namespace FrameBound {

qint64 ofVideo(const QString &xFile) {
    const QFileInfo info(xFile);
    if (!info.isFile()) return 0;
    const qint64 bySize = info.size();
    AVFormatContext *format = nullptr;
    const QByteArray path = QFile::encodeName(xFile);
    if (avformat_open_input(&format, path.constData(), nullptr, nullptr) < 0) return bySize;
    qint64 byHeader = -1;
    if (avformat_find_stream_info(format, nullptr) >= 0) {
        const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (stream >= 0) {
            const AVStream *st = format->streams[stream];
            double seconds = 0;
            if (st->duration > 0)
                seconds = double(st->duration) * av_q2d(st->time_base);
            else if (format->duration > 0)
                seconds = double(format->duration) / AV_TIME_BASE;
            // For example, 10 s at 25 fps gives 250 frames and so a bound of 600, unless the file
            // has fewer bytes.
            const double rate = std::max(av_q2d(st->avg_frame_rate), av_q2d(st->r_frame_rate));
            double frames = std::max<double>(0, double(st->nb_frames));
            if (seconds > 0 && rate > 0) frames = std::max(frames, seconds * rate);
            // Twice the count the header gives, and some: variable frame
            // rates and estimated durations are not exact.
            if (frames > 0 && std::isfinite(frames))
                byHeader = qint64(std::min(frames * 2 + 100, double(bySize)));
        }
    }
    avformat_close_input(&format);
    return byHeader > 0 ? byHeader : bySize;
}

} // namespace FrameBound
