// The part of a video's picture the analyst asked the proposals to look at,
// kept beside the video's signatures in the cache directory under the same
// key (size, modification time and first megabyte of the video), so that it
// is there again whenever the same video is analysed. The file is tiny text;
// it is written to a temporary file that is renamed over the old one, and
// read only as a regular file of a few bytes, never through a link.
#pragma once

#include <QByteArray>
#include <QRectF>
#include <QString>

namespace RegionStore {

// The file of key xKey (a video's cache key) in the cache directory.
QString pathFor(const QByteArray &xKey);
// The region kept for key xKey, in fractions of the picture; an empty
// rectangle when there is none or the file is not one this program wrote.
QRectF load(const QByteArray &xKey);
// Keeps xRegion (fractions of the picture, within it) for key xKey; an empty
// region removes what was kept. False when nothing could be written.
bool save(const QByteArray &xKey, const QRectF &xRegion);

// A rectangle in fractions of the picture cut to the picture; empty when
// nothing of it lies inside.
QRectF normalised(const QRectF &xRegion);

} // namespace RegionStore
