// Where the frames of a video begin, read from the container without
// decoding: phone and action-camera videos change their frame rate while
// recording, so the n-th frame does not begin at n / rate.
#pragma once

#include <QList>
#include <QString>

#include <atomic>

namespace FrameIndex {

// The start of every frame of the file's video stream in media
// milliseconds, as the player reports them (rounded up to the whole
// millisecond), in presentation order. Empty when the file cannot be read,
// holds no video, or when every frame lies on the grid of nominalFps (then
// the grid says all). Reading stops, with an empty result, once cancel is
// set.
QList<qint64> variableFrameStarts(const QString &xFile, double xNominalFps,
                                  const std::atomic_bool *xCancel = nullptr);

// Whether frame starts deviate from the grid of xFps by more than a
// millisecond.
bool offTheGrid(const QList<qint64> &xStartsMs, double xFps);

} // namespace FrameIndex
