// A compact description of every frame of a video, the material the
// proposals of measuring points are found in: for each frame its start in
// media milliseconds (as the player reports it, so that variable frame rates
// stay exact) and a small greyscale picture of 64 x 36 cells, each the mean
// brightness of its part of the picture.
//
// Why cells this small: what ends a work element is often small - a hand,
// a part laid down, a lamp - and an analyst films a bench from a metre or
// two away, so the moving part may be a thirtieth of the picture's width.
// At 64 x 36 such a part still covers a few cells fully, while sensor noise
// and compression average out within each cell. A camera held by hand or
// standing on a bench shakes by a few pixels, which on a textured bench
// changes the cells' means more than a small hand does: every frame's shift
// against the first is estimated from the picture's row and column profiles
// and the cells are taken where the first frame's cells were. Brightness
// (drift, flicker, exposure steps) is left as it is; whoever compares
// pictures deals with it. 2304 bytes a frame keep a 10-minute video at 25
// frames per second near 35 MB in memory and on disk.
#pragma once

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <functional>
#include <vector>

struct VideoSignatures {
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 36;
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
