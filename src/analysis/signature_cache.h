// The signatures of a video kept in the user's cache directory
// ($XDG_CACHE_HOME/zizivudiz/, ~/.cache/zizivudiz/ when that variable is
// unset or not an absolute path), so that a second request on the same video
// starts at once. A cache file is known by the video's size, modification
// time and a hash of its first megabyte: a video replaced or edited under
// the same name gets a new key.
//
// The cache is a place others may have tampered with. Files are written to
// a new file in the cache directory and renamed over the old name, so that a
// link found there is replaced, never followed; a cache directory that is a
// link, or not the user's own, is not used. A file is read only when it is a
// regular file (not a link, a pipe or a device) whose size is exactly the
// one its header declares, for no more frames than the video can have, and
// whose checksum matches; anything else counts as absent, so a cancelled or
// broken run leaves nothing a later run would trust. The arrays are read
// straight into the signatures' own vectors: a long video is held once.
#pragma once

#include "analysis/video_signatures.h"

#include <QByteArray>
#include <QString>

namespace SignatureCache {

// The cache directory: $XDG_CACHE_HOME/zizivudiz when XDG_CACHE_HOME is an
// absolute path, else ~/.cache/zizivudiz (a relative value is ignored, as
// the XDG base directory rules say).
QString directory();
// The key of the video xFile (size, modification time, hash of its first
// megabyte); empty when the file cannot be read.
QByteArray keyOf(const QString &xFile);
// The cache file of key xKey in directory().
QString pathFor(const QByteArray &xKey);

// The size of a cache file of xFrames frames; -1 when xFrames is negative
// or beyond what signatures can hold (their frames are counted in an int).
qint64 fileBytes(qint64 xFrames);

// Reads the signatures kept for key xKey, of at most xMaxFrames frames;
// false when there are none or the file is not one to trust.
bool load(const QByteArray &xKey, qint64 xMaxFrames, VideoSignatures &xOut);
// The same for the file xFile itself (not followed when it is a link).
bool loadFile(const QString &xFile, const QByteArray &xKey, qint64 xMaxFrames,
              VideoSignatures &xOut);

// Keeps the signatures for key xKey; false (and nothing written) when the
// cache directory cannot be used or written, with the reason for the user
// in xWhyNot (may be null).
bool save(const QByteArray &xKey, const VideoSignatures &xSignatures, QString *xWhyNot = nullptr);

} // namespace SignatureCache
