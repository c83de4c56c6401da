// How many frames a video can have at most, from what its container says
// (duration, frame rate, number of frames) and from its size (every frame
// takes at least a byte of the file). A cached description of the video
// claiming more frames is not read: a damaged or planted cache file cannot
// make the program allocate more than the video could ever need.
#pragma once

#include <QString>
#include <QtGlobal>

namespace FrameBound {

// The most frames the video xFile can hold; 0 when it is not a readable file.
qint64 ofVideo(const QString &xFile);

} // namespace FrameBound
