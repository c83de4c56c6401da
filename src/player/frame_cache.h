// Decoded frames around the paused position, scaled to the size they are
// shown at, so that a step or seek among them needs no decoding. A thread of
// its own fills the cache with a second decoder beside libmpv: the current
// group of pictures up to the position, the groups before it while memory
// allows, and a few frames after it. The pictures are held as long as the
// player stays paused, within a memory bound.
//
// Frames are known by their times as libmpv reports them; two frames are
// neighbours only when decoded one after the other, so steps among cached
// frames are exact whatever the frame rate does.
#pragma once

#include <QImage>
#include <QMutex>
#include <QObject>
#include <QSize>
#include <QString>
#include <QWaitCondition>

#include <thread>
#include <vector>

class FrameDecoder;
struct AVFrame;

class FrameCache : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 DefaultLimit = 256ll * 1024 * 1024;

    explicit FrameCache(QObject *parent = nullptr);
    ~FrameCache() override;

    // The bound of the pictures' memory in bytes.
    void setLimit(qint64 bytes);
    qint64 limit() const;
    // The medium to decode; an empty name releases it.
    void setFile(const QString &file);
    // Fills around the frame that contains sec, with pictures of size.
    // Frames cached at another size are dropped.
    void fillAround(double sec, const QSize &size);
    // Drops every frame and the decoder (playback does not use them).
    void release();
    // Quick: a centre not cached is decoded only as far as it takes to show
    // it, not the frames before it that a step back would want; nor are
    // frames added around it (the centre moves on soon: scrubbing).
    void setQuick(bool quick);

    enum class Lookup {
        Found,   // the frame is cached
        Missing, // not cached (yet)
        None,    // there is no such frame: before the first, after the last
    };
    // The frame offset frames (-1, 0 or +1) from the cached frame at time
    // sec: its time and picture.
    Lookup neighbour(double sec, int offset, double *frameSec, QImage *picture) const;
    // The cached frame that contains time sec, when the frame after it is
    // cached too (or it is the last frame).
    bool containing(double sec, double *frameSec, QImage *picture) const;
    // The filler is at work.
    bool busy() const;
    int frameCount() const;
    qint64 bytes() const;

signals:
    // Frames came, or the filler went idle. Emitted on the filler's thread.
    void changed();

private:
    struct Entry {
        double sec = 0;
        QImage image;
        bool linked = false; // the entry before it is its preceding frame
        bool last = false;   // no frame follows
    };

    void run();
    void fillOnce(quint64 generation);
    bool decodeTowards(quint64 generation, double center);
    bool decodeRun(quint64 generation, int mode, double from, double goal);
    void insert(double sec, const QImage &image, bool linked, bool last);
    void evict();
    int indexOf(double sec) const;
    int indexContaining(double sec) const;
    int indexNear(double sec) const;
    bool stale(quint64 generation) const;
    int framesWanted(int *ahead, int *behind) const;

    mutable QMutex m_mutex;
    QWaitCondition m_wake;
    std::vector<Entry> m_frames; // by time
    QString m_file;
    QSize m_size;
    double m_center = 0;
    double m_firstSec = -1; // the time of the medium's first frame, once known
    qint64 m_limit = DefaultLimit;
    quint64 m_generation = 0; // changes when work under way is no more of use
    quint64 m_request = 0;    // counts the wishes
    quint64 m_served = 0;     // the wish the filler has served last
    bool m_wanted = false;
    bool m_busy = false;
    bool m_stop = false;
    bool m_quick = false;
    // The filler's window while it decodes towards a centre not cached yet.
    double m_runLow = 1, m_runHigh = 0;

    // Touched by the filler's thread only.
    FrameDecoder *m_decoder = nullptr;     // forward: the centre and ahead
    FrameDecoder *m_backDecoder = nullptr; // the groups behind
    QString m_openFile;
    QSize m_pictureSize;  // the cache's size as the filler saw it
    double m_frameDuration = 0.04;
    bool m_cursorValid = false; // the decoder stands on m_cursorSec
    double m_cursorSec = 0;

    std::thread m_thread;
};
