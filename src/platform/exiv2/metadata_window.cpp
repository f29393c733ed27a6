#include "platform/exiv2/metadata_window.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace velmora::exiv2 {

namespace {

// Bytes that are no marker which a JPEG reader lets pass between two segments. exiv2 passes
// over any number; none belong there, and a few are what damaged files hold.
constexpr std::uint64_t kPassedOver = 4096;
// What exiv2 reads past the marker that ends its walk, for its look at a segment (36 bytes).
constexpr std::uint64_t kPastTheLastMarker = 64;

constexpr unsigned char kStartOfScan = 0xDA;
constexpr unsigned char kEndOfImage = 0xD9;

constexpr std::string_view kPngSignature("\x89PNG\r\n\x1A\n", 8);
// IEND with no data and its CRC, as every PNG ends.
constexpr std::string_view kPngEnd("\0\0\0\0IEND\xAE\x42\x60\x82", 12);

// Reads count bytes at offset; false when they are not all there or the read fails (error then
// set).
bool ReadBytes(posix::HeldFileReader& file, std::uint64_t offset, unsigned char* into,
               std::size_t count, bool& error) {
  const std::int64_t got = file.ReadAt(offset, into, count);
  error = got < 0;
  return got == static_cast<std::int64_t>(count);
}

std::optional<FileWindow> JpegWindow(posix::HeldFileReader& file, std::uint64_t size) {
  const std::uint64_t limit = std::min(size, kWindowLimit);
  const auto endAt = [&](std::uint64_t end) { return FileWindow{std::min(end, limit), {}}; };
  bool error = false;
  unsigned char byte = 0;
  // Invariant: [0, at) is walked: the start of image, then whole segments, each with the bytes
  // before its marker that a reader passes over.
  std::uint64_t at = 2;
  while (true) {
    // As exiv2 finds the next marker: everything up to a 0xFF, then every 0xFF, passed over.
    const std::uint64_t gapEnd = std::min(limit, at + kPassedOver);
    std::uint64_t scan = at;
    bool marker = false;
    bool fill = false;  // past the first 0xFF
    for (; scan < gapEnd; ++scan) {
      if (!ReadBytes(file, scan, &byte, 1, error)) {
        return error ? std::nullopt : std::optional(endAt(scan));  // shorter than it was
      }
      fill = fill || byte == 0xFF;
      if (fill && byte != 0xFF) {
        marker = true;
        break;
      }
    }
    if (!marker) {
      return endAt(gapEnd);  // no marker where one is due: what exiv2 would pass over, then the end
    }
    const std::uint64_t afterMarker = scan + 1;
    if (byte == kStartOfScan || byte == kEndOfImage) {
      return endAt(afterMarker + kPastTheLastMarker);
    }
    // Any other marker is read as a segment that gives its length, as exiv2 reads it.
    unsigned char length[2] = {};
    if (!ReadBytes(file, afterMarker, length, sizeof length, error)) {
      return error ? std::nullopt : std::optional(endAt(limit));
    }
    const std::uint64_t segment = std::uint64_t{length[0]} << 8 | length[1];  // [0, 65535]
    if (segment < 2) {
      return endAt(afterMarker + kPastTheLastMarker);  // exiv2 gives up at it
    }
    at = afterMarker + segment;
    if (at >= limit) {
      return endAt(limit);
    }
  }
}

bool IsChunkType(const unsigned char* type) {
  return std::all_of(type, type + 4, [](unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  });
}

// The chunks after the image data that can hold a date: text (XMP, or Exif as a raw profile)
// and Exif.
bool IsMetadataChunk(std::string_view type) {
  return type == "tEXt" || type == "zTXt" || type == "iTXt" || type == "eXIf";
}

// How many chunks after the image data are looked at: a picture of many small IDAT chunks has a
// few thousand, and a file of nothing but empty chunk headers stays bounded.
constexpr std::size_t kMostChunksAfterImage = 1 << 16;

std::optional<FileWindow> PngWindow(posix::HeldFileReader& file, std::uint64_t size) {
  const std::uint64_t limit = std::min(size, kWindowLimit);
  bool error = false;
  // Invariant: [0, at) is the signature and whole chunks. Before the image data, all of them are
  // the window; once it began (at imageStart), only the metadata chunks gathered in after are.
  std::uint64_t at = kPngSignature.size();
  std::optional<std::uint64_t> imageStart;
  std::string after;
  const auto withAfter = [&]() {
    after += kPngEnd;
    return FileWindow{*imageStart, std::move(after)};
  };
  for (std::size_t chunks = 0; !imageStart || chunks < kMostChunksAfterImage; ++chunks) {
    unsigned char header[8] = {};
    if (!ReadBytes(file, at, header, sizeof header, error)) {
      // A file cut in a chunk's header: exiv2 meets its end as it would.
      if (error) {
        return std::nullopt;
      }
      return imageStart ? std::optional(withAfter()) : std::optional(FileWindow{limit, {}});
    }
    const std::uint64_t length = std::uint64_t{header[0]} << 24 | std::uint64_t{header[1]} << 16 |
                                 std::uint64_t{header[2]} << 8 | header[3];  // [0, 2^32)
    const std::string_view type(reinterpret_cast<const char*>(header + 4), 4);
    if (!IsChunkType(header + 4)) {
      // No chunk where one is due: the end of the window.
      return imageStart ? std::optional(withAfter()) : std::optional(FileWindow{at, {}});
    }
    const std::uint64_t next = at + 8 + length + 4;  // the data and its CRC
    if (!imageStart) {
      if (type == "IDAT") {
        imageStart = at;
      } else if (type == "IEND" || next >= limit) {
        return FileWindow{std::min(next, limit), {}};
      }
    } else if (type == "IEND" || next > size) {
      break;
    } else if (IsMetadataChunk(type)) {
      // Within the same budget as the whole window.
      const std::uint64_t chunk = next - at;
      if (*imageStart + after.size() + chunk > kWindowLimit) {
        break;
      }
      const std::size_t start = after.size();
      after.resize(start + static_cast<std::size_t>(chunk));
      if (!ReadBytes(file, at, reinterpret_cast<unsigned char*>(after.data() + start),
                     static_cast<std::size_t>(chunk), error)) {
        if (error) {
          return std::nullopt;
        }
        after.resize(start);
        break;
      }
    }
    at = next;
  }
  return withAfter();
}

}  // namespace

std::optional<FileWindow> MetadataWindow(posix::HeldFileReader& file, std::uint64_t size) {
  const std::string_view head = file.Head();
  if (head.size() >= 2 && static_cast<unsigned char>(head[0]) == 0xFF &&
      static_cast<unsigned char>(head[1]) == 0xD8) {
    return JpegWindow(file, size);
  }
  if (head.substr(0, kPngSignature.size()) == kPngSignature) {
    return PngWindow(file, size);
  }
  return FileWindow{size, {}};
}

}  // namespace velmora::exiv2
