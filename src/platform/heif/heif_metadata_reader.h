#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/posix/read/held_file_reader.h"

namespace velmora::heif {

// The metadata of a HEIF or AVIF file's primary image, as libheif finds it.
struct HeifMetadata {
  std::vector<std::string> Exif;  // TIFF blocks: each Exif item after its offset header
  std::vector<std::string> Xmp;   // XMP packets
};

// What came of a file.
enum class HeifOutcome {
  Read,         // libheif read the file: Metadata holds what it found, maybe nothing
  Refused,      // libheif takes the file for no HEIF it reads; WhyNot holds its words
  Unavailable,  // libheif cannot be loaded; WhyNot says why
  Failed,       // a read failed, or the budget was spent; WhyNot says which
};

struct HeifReading {
  HeifOutcome Outcome = HeifOutcome::Failed;
  HeifMetadata Metadata;
  std::string WhyNot;
};

// Reads the Exif and XMP items of the primary image of a HEIF or AVIF file with libheif, through
// a heif_reader of our own over a HeldFileReader: by pread on the descriptor held, never by a
// name, at most a budget of bytes handed over per file. libheif 1.15 reads the coded data of
// every image item when it opens a file (its whole picture, tiles and thumbnails), so a file
// costs about its size; the media service asks it only of the files exiv2 finds no date in.
// libheif parses untrusted bytes, so it sees them only through this reader, and every file gets
// its metadata or a reason; nothing is raised but what memory raises. Not thread-safe: one
// instance per thread.
class HeifMetadataReader {
 public:
  HeifReading Read(posix::HeldFileReader& file, std::uint64_t size, std::uint64_t budget);

  // The bytes handed to libheif for the last file: what a hostile file can make it read.
  std::uint64_t LastBytesHanded() const { return lastBytesHanded_; }

 private:
  std::uint64_t lastBytesHanded_ = 0;
};

}  // namespace velmora::heif
