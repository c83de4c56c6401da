// The signatures of a video kept in the user's cache directory
// ($XDG_CACHE_HOME/zizivudiz/), so that a second request on the same video
// starts at once. A cache file is known by the video's size, modification
// time and a hash of its first megabyte: a video replaced or edited under
// the same name gets a new key. Files are written whole or not at all
// (QSaveFile), and one that does not read back completely with a matching
// checksum counts as absent, so a cancelled or broken run leaves nothing a
// later run would trust.
#pragma once

#include "analysis/video_signatures.h"

#include <QByteArray>
#include <QString>

namespace SignatureCache {

// $XDG_CACHE_HOME/zizivudiz (or the platform's generic cache location).
QString directory();
// The key of the video xFile (size, modification time, hash of its first
// megabyte); empty when the file cannot be read.
QByteArray keyOf(const QString &xFile);
// The cache file of key xKey in directory().
QString pathFor(const QByteArray &xKey);
// Reads the signatures kept for key xKey; false when there are none or the
// file is damaged.
bool load(const QByteArray &xKey, VideoSignatures &xOut);
// Keeps the signatures for key xKey; false (and nothing written) when the
// cache directory cannot be written.
bool save(const QByteArray &xKey, const VideoSignatures &xSignatures);

} // namespace SignatureCache
