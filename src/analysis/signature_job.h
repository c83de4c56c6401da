// The signatures of a video, from the cache or decoded anew, in a thread of
// their own: the window stays responsive, shows the progress and may cancel.
// A cancelled run writes nothing to the cache.
#pragma once

#include "analysis/video_signatures.h"

#include <QObject>

#include <atomic>
#include <thread>

namespace SignatureSource {

// Signatures of xFile: the cached ones when the cache holds them (for no
// more frames than the video can have), else decoded and then kept in the
// cache. Runs in the calling thread. xNotKept (may be null) hears why
// signatures just decoded could not be kept.
SignatureExtraction::Result obtain(const QString &xFile,
                                   const std::function<void(double)> &xProgress = {},
                                   const std::atomic_bool *xCancel = nullptr,
                                   bool *xFromCache = nullptr, QString *xNotKept = nullptr);

} // namespace SignatureSource

class SignatureJob : public QObject {
    Q_OBJECT
public:
    explicit SignatureJob(QObject *parent = nullptr);
    // Cancels a running analysis and waits for its thread.
    ~SignatureJob() override;

    // Starts the analysis of xFile; a running one is cancelled first.
    void start(const QString &xFile);
    void cancel();
    bool running() const { return m_thread.joinable(); }
    // After finished(): what came out (the signatures moved out by take()).
    const SignatureExtraction::Result &result() const { return m_result; }
    VideoSignatures takeSignatures() { return std::move(m_result.signatures); }
    bool fromCache() const { return m_fromCache; }
    // Why the signatures decoded by the last run could not be kept in the
    // cache (for the user); empty when they were, or came from it.
    QString notKept() const { return m_notKept; }

signals:
    // Share done in [0, 1]; delivered on the job's thread of creation.
    void progress(double share);
    void finished();

private:
    void join();

    std::thread m_thread;
    std::atomic_bool m_cancel{false};
    std::atomic_bool m_finished{false};
    SignatureExtraction::Result m_result;
    bool m_fromCache = false;
    QString m_notKept;
    // Written by the thread, taken over on the job's thread once it ended.
    SignatureExtraction::Result m_pending;
    bool m_pendingFromCache = false;
    QString m_pendingNotKept;
    int m_generation = 0;
};
