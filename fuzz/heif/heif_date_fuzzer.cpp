// Arbitrary bytes as a HEIF file that exiv2 found no date in: libheif, through the reader of
// our own over the held descriptor, must answer its metadata or a reason for every input, raise
// nothing, end nothing, and be handed no more than its budget; exiv2 must parse whatever
// metadata libheif gives into a date or a reason.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/exiv2/exiv2_photo_date_service.h"
#include "platform/heif/heif_metadata_reader.h"
#include "platform/posix/read/held_file_reader.h"

namespace {

// The input's file: in memory, so each input costs no disk I/O, and read through its descriptor
// as the batch's own descriptors are.
int Scratch() {
  static const int descriptor = ::memfd_create("velmora-heif-fuzz", MFD_CLOEXEC);
  if (descriptor < 0) std::abort();
  return descriptor;
}

// Small enough that the inputs the fuzzer makes reach it.
constexpr std::uint64_t kBudget = 64 * 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  static velmora::Exiv2PhotoDateService photos;
  static velmora::heif::HeifMetadataReader reader;
  const int file = Scratch();
  if (::ftruncate(file, 0) != 0) std::abort();
  if (size > 0 && ::pwrite(file, bytes, size, 0) != static_cast<ssize_t>(size)) std::abort();

  velmora::posix::HeldFileReader held(file);
  std::string whyNot;
  if (!held.ReadHead(whyNot)) std::abort();
  const velmora::heif::HeifReading reading = reader.Read(held, size, kBudget);
  if (reader.LastBytesHanded() > kBudget) std::abort();
  if (reading.Outcome != velmora::heif::HeifOutcome::Read) {
    if (reading.WhyNot.empty()) std::abort();  // every refusal has its reason
    return 0;
  }
  const std::optional<velmora::LocalStampFields> taken =
      photos.TakenFromBlocks(reading.Metadata.Exif, reading.Metadata.Xmp, whyNot);
  if (!taken && whyNot.empty()) std::abort();
  return 0;
}
