/*
 * Gets a video's signatures from the cache or by decoding, and SignatureJob runs that on a worker
 * thread. obtain accepts cached signatures only up to the video's frame bound, and saves fresh
 * ones only when the file's key is unchanged after decoding. start cancels and joins any earlier
 * run, then numbers the new run with a generation. The thread fills the m_pending fields and
 * queues a handover to the job's thread, which drops stale generations, moves the result into
 * m_result and emits finished().
 */
#include "analysis/signature_job.h"

#include "analysis/frame_bound.h"
#include "analysis/signature_cache.h"

#include <QMetaObject>

namespace SignatureSource {

SignatureExtraction::Result obtain(const QString &xFile,
                                   const std::function<void(double)> &xProgress,
                                   const std::atomic_bool *xCancel, bool *xFromCache,
                                   QString *xNotKept) {
    if (xFromCache) *xFromCache = false;
    const QByteArray key = SignatureCache::keyOf(xFile);
    // An empty key means the file cannot be keyed for the cache, so it is reported unreadable
    // without trying to decode it.
    if (key.isEmpty()) {
        SignatureExtraction::Result r;
        r.outcome = SignatureExtraction::Outcome::Unreadable;
        r.message = QStringLiteral("Das Video kann nicht gelesen werden:\n") + xFile;
        return r;
    }
    SignatureExtraction::Result r;
    const qint64 maxFrames = FrameBound::ofVideo(xFile);
    // The frame bound rejects a cache entry holding more frames than this video can have.
    if (SignatureCache::load(key, maxFrames, r.signatures)) {
        r.outcome = SignatureExtraction::Outcome::Done;
        if (xFromCache) *xFromCache = true;
        if (xProgress) xProgress(1.0);
        return r;
    }
    r = SignatureExtraction::extract(xFile, xProgress, xCancel);
    // The video may have changed while it was read: its signatures are then
    // of neither version and are not kept; nor are more frames than a later
    // run would read.
    if (r.outcome == SignatureExtraction::Outcome::Done && SignatureCache::keyOf(xFile) == key &&
        r.signatures.frameCount() <= maxFrames)
        SignatureCache::save(key, r.signatures, xNotKept);
    return r;
}

} // namespace SignatureSource

SignatureJob::SignatureJob(QObject *parent) : QObject(parent) {}

SignatureJob::~SignatureJob() {
    // Cancelling first makes the join wait only until the extraction notices the flag, not for a
    // whole decode.
    cancel();
    join();
}

void SignatureJob::join() {
    if (m_thread.joinable()) m_thread.join();
}

void SignatureJob::cancel() {
    m_cancel = true;
}

void SignatureJob::start(const QString &xFile) {
    cancel();
    // Joining before the fields are reset ensures no earlier thread still writes m_pending.
    join();
    m_cancel = false;
    m_finished = false;
    m_result = SignatureExtraction::Result();
    m_fromCache = false;
    m_notKept.clear();
    // Calls queued by an earlier run carry its generation and are ignored once a newer start() has
    // run.
    const int generation = ++m_generation;
    m_thread = std::thread([this, xFile, generation] {
        bool fromCache = false;
        QString notKept;
        m_pending = SignatureSource::obtain(
            xFile,
            [this, generation](double share) {
                QMetaObject::invokeMethod(
                    this,
                    [this, share, generation] {
                        if (generation == m_generation) emit progress(share);
                    },
                    Qt::QueuedConnection);
            },
            &m_cancel, &fromCache, &notKept);
        m_pendingFromCache = fromCache;
        m_pendingNotKept = notKept;
        // The pending result is complete before the call is queued; the
        // event queue hands it over to the thread of the job.
        QMetaObject::invokeMethod(
            this,
            [this, generation] {
                // A newer start() has reset the job, so this result is dropped.
                if (generation != m_generation) return;
                // The thread has done all but return, so this join takes little time and makes
                // running() false.
                join();
                m_result = std::move(m_pending);
                m_fromCache = m_pendingFromCache;
                m_notKept = m_pendingNotKept;
                m_finished = true;
                emit finished();
            },
            Qt::QueuedConnection);
    });
}
