#include "platform/heif/heif_metadata_reader.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "platform/heif/libheif_library.h"
#include "platform/posix/base/system_error_text.h"

namespace velmora::heif {

namespace {

constexpr char kOverBudget[] = "its metadata takes more than the 16 MiB velmora reads of a photo";
constexpr char kCut[] = "it was cut short while it was read";
constexpr char kXmpType[] = "application/rdf+xml";

// The file as libheif reads it: the reader's position, what the reads may still take, and what
// went wrong with them.
//
// libheif 1.15 asserts that a read succeeds once it has asked for the file to reach its end
// (wait_for_file_size), and its asserts are compiled in: a failed read would end the process. So
// no read fails: a read the file cannot answer (an error of the system's, a file cut since its
// size was taken, a budget spent) hands over zeros and says so here, and what libheif made of
// them is not taken. The budget is kept where libheif asks, by telling it the file ends where
// the budget does, which it takes as a file cut short.
struct Source {
  posix::HeldFileReader& File;
  const std::uint64_t Size;
  std::uint64_t Budget;
  std::uint64_t Position = 0;
  std::uint64_t Handed = 0;
  int ReadError = 0;
  bool OverBudget = false;
  bool Cut = false;
};

Source& SourceOf(void* userdata) {
  return *static_cast<Source*>(userdata);
}

std::int64_t Position(void* userdata) {
  return static_cast<std::int64_t>(SourceOf(userdata).Position);
}

int Read(void* data, std::size_t size, void* userdata) {
  if (size == 0) {
    return 0;  // libheif asks for nothing, with no buffer, where an item is empty
  }
  Source& source = SourceOf(userdata);
  char* const into = static_cast<char*>(data);
  std::size_t got = 0;
  if (source.ReadError != 0 || source.Cut || source.OverBudget) {
    // Nothing more is read once a read went wrong: what libheif makes of it is not taken.
  } else if (size > source.Budget) {
    source.OverBudget = true;
  } else if (source.Position > source.Size || size > source.Size - source.Position) {
    source.Cut = true;
  } else {
    const std::int64_t read = source.File.ReadAt(source.Position, into, size);
    if (read < 0) {
      source.ReadError = source.File.ReadError();
    } else {
      got = static_cast<std::size_t>(read);
      source.Cut = got != size;
    }
  }
  std::memset(into + got, 0, size - got);
  source.Position += size;
  source.Budget -= std::min<std::uint64_t>(source.Budget, size);
  source.Handed += got;
  return 0;
}

int Seek(std::int64_t position, void* userdata) {
  Source& source = SourceOf(userdata);
  if (position < 0) {
    return 1;
  }
  source.Position = static_cast<std::uint64_t>(position);
  return 0;
}

heif_reader_grow_status WaitForFileSize(std::int64_t targetSize, void* userdata) {
  Source& source = SourceOf(userdata);
  if (targetSize < 0 || static_cast<std::uint64_t>(targetSize) > source.Size) {
    return heif_reader_grow_status_size_beyond_eof;
  }
  // A read from here to there would spend more than the budget.
  const std::uint64_t target = static_cast<std::uint64_t>(targetSize);
  if (target > source.Position && target - source.Position > source.Budget) {
    source.OverBudget = true;
    return heif_reader_grow_status_size_beyond_eof;
  }
  return heif_reader_grow_status_size_reached;
}

constexpr heif_reader kReader = {1, Position, Read, Seek, WaitForFileSize};

// The reason for what went wrong with the reads; empty when nothing did.
std::string TroubleText(const Source& source) {
  if (source.ReadError != 0) {
    return posix::SystemErrorText(source.ReadError);
  }
  if (source.OverBudget) {
    return kOverBudget;
  }
  return source.Cut ? std::string(kCut) : std::string();
}

}  // namespace

HeifReading HeifMetadataReader::Read(posix::HeldFileReader& file, std::uint64_t size,
                                     std::uint64_t budget) {
  lastBytesHanded_ = 0;
  HeifReading reading;
  const HeifCalls* heif = Libheif(reading.WhyNot);
  if (heif == nullptr) {
    reading.Outcome = HeifOutcome::Unavailable;
    return reading;
  }
  Source source{file, size, budget};
  struct Tally {
    const Source& From;
    std::uint64_t& Total;
    ~Tally() { Total = From.Handed; }
  } tally{source, lastBytesHanded_};

  const std::unique_ptr<heif_context, decltype(heif->FreeContext)> context(heif->AllocContext(),
                                                                           heif->FreeContext);
  if (!context) {
    throw std::bad_alloc();
  }
  // What libheif refuses, by its own words; what the reads met comes first.
  const auto refused = [&](const heif_error& error) {
    reading.WhyNot = TroubleText(source);
    reading.Outcome = reading.WhyNot.empty() ? HeifOutcome::Refused : HeifOutcome::Failed;
    if (reading.WhyNot.empty()) {
      reading.WhyNot = error.message != nullptr ? error.message : "libheif refuses it";
    }
    return reading;
  };
  heif_error error = heif->ReadFromReader(context.get(), &kReader, &source, nullptr);
  if (error.code != heif_error_Ok || !TroubleText(source).empty()) {
    return refused(error);
  }
  heif_image_handle* primary = nullptr;
  error = heif->PrimaryImage(context.get(), &primary);
  if (error.code != heif_error_Ok) {
    return refused(error);
  }
  const std::unique_ptr<heif_image_handle, decltype(heif->ReleaseImage)> image(primary,
                                                                               heif->ReleaseImage);

  for (const char* type : {"Exif", "mime"}) {
    const int count = heif->MetadataCount(image.get(), type);
    if (count <= 0) {
      continue;
    }
    std::vector<heif_item_id> ids(static_cast<std::size_t>(count));
    const int listed = heif->MetadataIds(image.get(), type, ids.data(), count);
    ids.resize(static_cast<std::size_t>(std::max(listed, 0)));
    for (const heif_item_id id : ids) {
      const bool exif = std::strcmp(type, "Exif") == 0;
      if (!exif) {
        const char* contentType = heif->MetadataContentType(image.get(), id);
        if (contentType == nullptr || std::strcmp(contentType, kXmpType) != 0) {
          continue;
        }
      }
      // libheif holds the items it read as it opened the file: their size is no claim.
      std::string data(heif->MetadataSize(image.get(), id), '\0');
      if (heif->Metadata(image.get(), id, data.data()).code != heif_error_Ok) {
        continue;
      }
      if (!TroubleText(source).empty()) {
        return refused(heif_error{});
      }
      if (!exif) {
        reading.Metadata.Xmp.push_back(std::move(data));
        continue;
      }
      // HEIF's Exif item begins with the offset, big-endian, of the TIFF header after it.
      if (data.size() < 4) {
        continue;
      }
      const std::uint32_t offset = static_cast<std::uint32_t>(
          static_cast<unsigned char>(data[0]) << 24 | static_cast<unsigned char>(data[1]) << 16 |
          static_cast<unsigned char>(data[2]) << 8 | static_cast<unsigned char>(data[3]));
      if (offset > data.size() - 4) {
        continue;
      }
      reading.Metadata.Exif.push_back(data.substr(4 + offset));
    }
  }
  reading.Outcome = HeifOutcome::Read;
  return reading;
}

}  // namespace velmora::heif
