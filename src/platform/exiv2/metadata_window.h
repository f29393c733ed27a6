#pragma once

#include <cstdint>
#include <optional>

#include "platform/exiv2/held_file_io.h"
#include "platform/posix/read/held_file_reader.h"

namespace velmora::exiv2 {

// The most of a file that a window on its metadata spans: room for a phone's extended XMP (a
// depth map and the picture before its edit) before a JPEG's first scan.
inline constexpr std::uint64_t kWindowLimit = std::uint64_t{16} << 20;

// What exiv2 is let read of a file of size bytes, by the format its first bytes (file's head)
// name, so that a file that does not hold its metadata where its format keeps it costs what a
// normal one does rather than a read of the whole file:
// - a JPEG (FF D8, as exiv2 tells one): its segments in order up to its first scan (SOS) or its
//   end (EOI), walked by their lengths as exiv2 walks them; the window ends where no marker
//   comes within 4 KiB after a segment, which exiv2 would have scanned to the end of the file
//   for;
// - a PNG (its signature): its chunks up to the first of its image data (IDAT), then the text and
//   Exif chunks that follow the image data (which some tools write after it, and exiv2 reads
//   wherever they stand), found by the chunks' lengths without reading the image data, and an end
//   chunk (IEND) of the window's own; the window ends before a chunk whose type is no four
//   letters;
// - anything else: the whole file, read where exiv2 asks.
// No window spans more than kWindowLimit. None when a read fails (file.ReadError() tells why).
std::optional<FileWindow> MetadataWindow(posix::HeldFileReader& file, std::uint64_t size);

}  // namespace velmora::exiv2
