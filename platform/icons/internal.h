#pragma once

#include <QList>
#include <QString>

#include "platform/core/result.h"
#include "platform/icons/bytereader.h"
#include "platform/icons/iconfile.h"

namespace platform::icons_detail {

// Largest width or height of an image we decode; larger ones are refused
// before any pixel memory is taken.
constexpr int kMaxImageSide = 1024;
// Largest number of pixels of all images of one icon together.
constexpr quint64 kMaxIconPixels = 16ull * 1024 * 1024;

// Decodes one icon image (a DIB with its AND mask, or a PNG). The reason is
// set on failure.
bool decodeIconImage(ByteView bytes, IconImage* out, QString* why);

// Parses a VS_VERSIONINFO resource.
bool parseVersionResource(ByteView bytes, VersionInfo* out, QString* why);

} // namespace platform::icons_detail
