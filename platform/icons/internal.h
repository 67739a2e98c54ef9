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
// Largest number of image bytes of one icon together: a PNG costs time in its
// bytes, not its pixels, so entries naming one large PNG again and again are
// bounded by this, not by the pixels.
constexpr quint64 kMaxIconBytes = 4 * kMaxIconPixels;

// Decodes one icon image (a DIB with its AND mask, or a PNG).
Result<IconImage> decodeIconImage(ByteView bytes);

// Parses a VS_VERSIONINFO resource.
Result<VersionInfo> parseVersionResource(ByteView bytes);

} // namespace platform::icons_detail
