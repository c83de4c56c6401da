// Seeking goes by the demuxer's index, which holds decoding times: with
// B-frames a keyframe is decoded before frames shown ahead of it, so a seek
// to a time may land on a keyframe shown after that time. Then the seek is
// repeated just before that keyframe's decoding time, which lands on the
// keyframe before it.
#include "player/frame_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <limits>

namespace {

// How far two times of the same frame may differ (time bases round).
constexpr double kSameFrame = 0.0005;

} // namespace

FrameDecoder::~FrameDecoder() {
    close();
}

void FrameDecoder::close() {
    sws_freeContext(m_sws);
    m_sws = nullptr;
    av_packet_free(&m_packet);
    av_frame_free(&m_frame);
    avcodec_free_context(&m_dec);
    avformat_close_input(&m_fmt);
    m_stream = -1;
    m_draining = false;
    m_seekDtsKnown = false;
    m_skipBeforeTs = std::numeric_limits<long long>::min();
}

bool FrameDecoder::open(const QString &file, int threads) {
    close();
    m_file = file;
    m_threads = threads;
    const QByteArray path = file.toUtf8();
    if (avformat_open_input(&m_fmt, path.constData(), nullptr, nullptr) < 0) return false;
    const AVCodec *codec = nullptr;
    if (avformat_find_stream_info(m_fmt, nullptr) < 0 ||
        (m_stream = av_find_best_stream(m_fmt, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0)) < 0 ||
        !codec) {
        close();
        return false;
    }
    AVStream *stream = m_fmt->streams[m_stream];
    for (unsigned i = 0; i < m_fmt->nb_streams; ++i)
        if (int(i) != m_stream) m_fmt->streams[i]->discard = AVDISCARD_ALL;
    m_dec = avcodec_alloc_context3(codec);
    if (!m_dec || avcodec_parameters_to_context(m_dec, stream->codecpar) < 0) {
        close();
        return false;
    }
    m_dec->thread_count = threads;
    m_dec->pkt_timebase = stream->time_base;
    if (avcodec_open2(m_dec, codec, nullptr) < 0) {
        close();
        return false;
    }
    m_frame = av_frame_alloc();
    m_packet = av_packet_alloc();
    m_timeBase = av_q2d(stream->time_base);
    m_startSec =
        m_fmt->start_time == AV_NOPTS_VALUE ? 0.0 : m_fmt->start_time / double(AV_TIME_BASE);
    if (!m_frame || !m_packet || !readFrame()) {
        close();
        return false;
    }
    m_firstSec = m_frameSec;
    int width = m_frame->width;
    const AVRational sar = m_frame->sample_aspect_ratio;
    if (sar.num > 0 && sar.den > 0) width = int(std::lround(double(width) * sar.num / sar.den));
    m_size = QSize(width, m_frame->height);
    return true;
}

QSize FrameDecoder::displaySize() const {
    return m_size;
}

bool FrameDecoder::seekTo(long long streamTs) {
    if (av_seek_frame(m_fmt, m_stream, streamTs, AVSEEK_FLAG_BACKWARD) < 0) return false;
    avcodec_flush_buffers(m_dec);
    m_draining = false;
    m_seekDtsKnown = false;
    return true;
}

bool FrameDecoder::rewind() {
    // Far before the first packet: the demuxer goes to its first keyframe.
    // Demuxers that refuse that are opened again.
    if (seekTo(std::llround((m_firstSec + m_startSec - 10.0) / m_timeBase)) && readFrame())
        return true;
    return open(m_file, m_threads);
}

bool FrameDecoder::seekBefore(double sec) {
    if (!isOpen()) return false;
    long long ts = std::llround((sec + m_startSec) / m_timeBase);
    for (int attempt = 0; attempt < 6; ++attempt) {
        if (sec <= m_firstSec + kSameFrame) break;
        if (!seekTo(ts) || !readFrame()) break;
        if (m_frameSec <= sec + kSameFrame) return true;
        // Landed on a keyframe shown after sec: try just before it.
        const long long before =
            m_seekDtsKnown ? m_seekDts - 1 : ts - std::llround(1.0 / m_timeBase);
        ts = std::min(before, ts - 1);
    }
    return rewind();
}

double FrameDecoder::keyframeBefore(double sec) const {
    if (!isOpen()) return -std::numeric_limits<double>::infinity();
    const AVIndexEntry *entry = avformat_index_get_entry_from_timestamp(
        m_fmt->streams[m_stream], std::llround((sec + m_startSec) / m_timeBase),
        AVSEEK_FLAG_BACKWARD);
    if (!entry) return -std::numeric_limits<double>::infinity();
    return entry->timestamp * m_timeBase - m_startSec;
}

void FrameDecoder::setSkipBefore(double sec) {
    if (!isOpen() || !std::isfinite(sec)) {
        m_skipBeforeTs = std::numeric_limits<long long>::min();
        return;
    }
    // Rounded down: a frame that starts at sec is never skipped.
    m_skipBeforeTs = std::llround(std::floor((sec + m_startSec) / m_timeBase));
}

bool FrameDecoder::next() {
    return isOpen() && readFrame();
}

bool FrameDecoder::readFrame() {
    for (;;) {
        const int got = avcodec_receive_frame(m_dec, m_frame);
        if (got == 0) {
            const long long pts =
                m_frame->pts != AV_NOPTS_VALUE ? m_frame->pts : m_frame->best_effort_timestamp;
            m_framePts = pts;
            m_frameSec = pts * m_timeBase - m_startSec;
            return true;
        }
        if (got != AVERROR(EAGAIN) || m_draining) return false;
        const int read = av_read_frame(m_fmt, m_packet);
        if (read < 0) {
            m_draining = true;
            avcodec_send_packet(m_dec, nullptr);
            continue;
        }
        if (m_packet->stream_index == m_stream) {
            if (!m_seekDtsKnown && m_packet->dts != AV_NOPTS_VALUE) {
                m_seekDts = m_packet->dts;
                m_seekDtsKnown = true;
            }
            // Decided packet by packet: the decoder's threads take the
            // setting over with each packet.
            m_dec->skip_frame = m_packet->pts != AV_NOPTS_VALUE && m_packet->pts < m_skipBeforeTs
                                    ? AVDISCARD_NONREF
                                    : AVDISCARD_DEFAULT;
            const int sent = avcodec_send_packet(m_dec, m_packet);
            av_packet_unref(m_packet);
            if (sent < 0 && sent != AVERROR(EAGAIN)) return false;
        } else {
            av_packet_unref(m_packet);
        }
    }
}

QImage FrameDecoder::picture(const QSize &size) {
    return isOpen() ? picture(m_frame, size) : QImage();
}

AVFrame *FrameDecoder::holdFrame() const {
    return isOpen() ? av_frame_clone(m_frame) : nullptr;
}

void FrameDecoder::releaseFrame(AVFrame *frame) {
    av_frame_free(&frame);
}

qint64 FrameDecoder::frameBytes() const {
    if (!isOpen()) return 0;
    const int bytes = av_image_get_buffer_size(AVPixelFormat(m_frame->format), m_frame->width,
                                               m_frame->height, 1);
    return bytes > 0 ? bytes : qint64(m_frame->width) * m_frame->height * 4;
}

QImage FrameDecoder::picture(const AVFrame *frame, const QSize &size) {
    if (!frame || size.isEmpty()) return QImage();
    m_sws = sws_getCachedContext(m_sws, frame->width, frame->height, AVPixelFormat(frame->format),
                                 size.width(), size.height(), AV_PIX_FMT_RGB0, SWS_BILINEAR,
                                 nullptr, nullptr, nullptr);
    if (!m_sws) return QImage();
    // The colour matrix the video says it uses; unsaid, what players assume
    // (BT.709 for HD, BT.601 below).
    int space = frame->colorspace;
    if (space == AVCOL_SPC_UNSPECIFIED || space == AVCOL_SPC_RGB)
        space = frame->height >= 720 ? AVCOL_SPC_BT709 : AVCOL_SPC_SMPTE170M;
    const int *coefficients = sws_getCoefficients(space);
    sws_setColorspaceDetails(m_sws, coefficients, frame->color_range == AVCOL_RANGE_JPEG,
                             coefficients, 1, 0, 1 << 16, 1 << 16);
    QImage image(size, QImage::Format_RGBX8888);
    uint8_t *planes[4] = {image.bits(), nullptr, nullptr, nullptr};
    int strides[4] = {int(image.bytesPerLine()), 0, 0, 0};
    sws_scale(m_sws, frame->data, frame->linesize, 0, frame->height, planes, strides);
    return image;
}
