// A compact description of every frame of a video, the material the
// proposals of measuring points are found in: for each frame its start in
// media milliseconds (as the player reports it, so that variable frame rates
// stay exact) and a small greyscale picture of 32 x 18 cells, each the mean
// brightness of its part of the picture.
//
// Why a thumbnail: an element's end is a place in the workplace (a hand at a
// station, a part in a fixture), and a place is what a coarse picture keeps
// while sensor noise and compression averages out over the cells. 576 bytes
// a frame keep a 10-minute video at 25 frames per second below 9 MB in
// memory and on disk. Motion (the mean change from the frame before) is
// derived from the thumbnails when needed instead of being stored.
#pragma once

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <functional>
#include <vector>

struct VideoSignatures {
    static constexpr int kWidth = 32;
    static constexpr int kHeight = 18;
    static constexpr int kCells = kWidth * kHeight;

    std::vector<qint64> frameMs;  // start of each frame, ms, ascending
    std::vector<quint8> pictures; // kCells bytes per frame, row by row

    int frameCount() const { return int(frameMs.size()); }
    bool isEmpty() const { return frameMs.empty(); }
    const quint8 *picture(int xFrame) const {
        return pictures.data() + size_t(xFrame) * size_t(kCells);
    }
    // The mean absolute change of frame xFrame's cells from the frame before
    // (0 for the first frame), in grey levels.
    double motion(int xFrame) const;
    // The frame shown at media time xMs: the last one starting at or before
    // it (0 before the first).
    int frameAt(qint64 xMs) const;
};

namespace SignatureExtraction {

enum class Outcome { Done, Cancelled, NoVideo, Unreadable };

struct Result {
    Outcome outcome = Outcome::Unreadable;
    QString message; // why not, for the user
    VideoSignatures signatures;
};

// Decodes the video stream of xFile and describes every frame. xProgress
// (may be empty) hears the share done in [0, 1]; xCancel (may be null) stops
// the work, which then gives Outcome::Cancelled and no signatures.
Result extract(const QString &xFile, const std::function<void(double)> &xProgress = {},
               const std::atomic_bool *xCancel = nullptr);

} // namespace SignatureExtraction
