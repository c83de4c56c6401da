// One video stream decoded with FFmpeg's libraries beside libmpv: frames in
// presentation order with their times as libmpv reports them (the stream's
// time less the start time of the file), and pictures scaled to a size.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <limits>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

class FrameDecoder {
public:
    FrameDecoder() = default;
    ~FrameDecoder();
    FrameDecoder(const FrameDecoder &) = delete;
    FrameDecoder &operator=(const FrameDecoder &) = delete;

    // threads: decoding threads, 0 for as many as there are cores.
    bool open(const QString &file, int threads);
    void close();
    bool isOpen() const { return m_dec != nullptr; }

    // The time of the stream's first frame (read when opened).
    double firstFrameSec() const { return m_firstSec; }
    // The picture size the video is shown at (sample aspect applied).
    QSize displaySize() const;

    // Positions the decoder on a frame at or before sec (the first frame of
    // the stream if none is): that frame is the one decoded last.
    bool seekBefore(double sec);
    // The decoding time of the keyframe that seekBefore(sec) starts from
    // first, by the demuxer's index; -infinity when the index does not tell.
    double keyframeBefore(double sec) const;
    // Decodes the next frame in presentation order; false at the end of the
    // stream or on an error.
    bool next();
    // The time of the frame decoded last.
    double frameSec() const { return m_frameSec; }
    // Frames no other frame refers to are not decoded while their time lies
    // before sec (they would only be thrown away); a seek to a time gets
    // there sooner. Frames at or after sec are all decoded. Holds until
    // changed; -infinity decodes every frame. Lowered while decoding on
    // (without a seek), frames on their way may lack what pastSkip promises.
    void setSkipBefore(double sec);
    // The frame decoded last lies at or after the time set by setSkipBefore:
    // when the frame before it does too, no frame between them was left out.
    bool pastSkip() const { return m_framePts >= m_skipBeforeTs; }
    // The frame decoded last, scaled to size as RGBX (Format_RGBX8888).
    QImage picture(const QSize &size);
    // A reference to the frame decoded last (to be scaled later), and its
    // release; the bytes a frame takes as decoded.
    AVFrame *holdFrame() const;
    static void releaseFrame(AVFrame *frame);
    QImage picture(const AVFrame *frame, const QSize &size);
    qint64 frameBytes() const;

private:
    bool seekTo(long long streamTs);
    bool rewind();
    bool readFrame();

    AVFormatContext *m_fmt = nullptr;
    AVCodecContext *m_dec = nullptr;
    AVFrame *m_frame = nullptr;
    AVPacket *m_packet = nullptr;
    SwsContext *m_sws = nullptr;
    QString m_file;
    int m_threads = 0;
    int m_stream = -1;
    double m_timeBase = 0; // seconds per tick of the stream
    double m_startSec = 0; // the file's start time, which libmpv subtracts
    double m_firstSec = 0;
    QSize m_size;
    double m_frameSec = 0;
    long long m_framePts = 0;
    // In ticks of the stream; the lowest value skips nothing.
    long long m_skipBeforeTs = std::numeric_limits<long long>::min();
    long long m_seekDts = 0; // decoding time of the first packet after a seek
    bool m_seekDtsKnown = false;
    bool m_draining = false; // the demuxer is exhausted: the decoder drains
};
