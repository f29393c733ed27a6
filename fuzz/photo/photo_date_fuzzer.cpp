// Arbitrary bytes as an image file: the photo-date service must answer a date or a reason for
// every input, raise nothing and write nothing of exiv2's to standard error. The same bytes go
// to the readers of the date texts, which the service hands whatever a file's metadata holds.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/exiv2/date_taken_text.h"
#include "platform/exiv2/exiv2_photo_date_service.h"

namespace {

// A scratch file of this process, on tmpfs where there is one, so each input costs no disk I/O.
std::string ScratchPath() {
  const char* base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  return std::string(base) + "/velmora-photo-fuzz-" + std::to_string(::getpid()) + ".jpg";
}

void RemoveScratch();

const std::string& Scratch() {
  static const std::string path = [] {
    std::atexit(RemoveScratch);
    return ScratchPath();
  }();
  return path;
}

void RemoveScratch() {
  std::remove(Scratch().c_str());
}

void CheckReading(const velmora::exiv2::DateTakenReading& reading) {
  using velmora::exiv2::DateTakenKind;
  if (reading.Kind != DateTakenKind::Date) return;
  const velmora::LocalStampFields& f = reading.Fields;
  // Every field comes from two or four digits; the milliseconds from three.
  if (f.Year < 0 || f.Year > 9999 || f.Month < 0 || f.Month > 99 || f.Day < 0 || f.Day > 99 ||
      f.Hour < 0 || f.Hour > 99 || f.Minute < 0 || f.Minute > 99 || f.Second < 0 || f.Second > 99 ||
      f.Millisecond < 0 || f.Millisecond > 999) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  static velmora::Exiv2PhotoDateService photos;
  const std::string_view text(reinterpret_cast<const char*>(bytes), size);
  CheckReading(velmora::exiv2::ReadXmpDateTime(text));
  CheckReading(velmora::exiv2::ReadExifDateTime(text.substr(0, size / 2), text.substr(size / 2)));

  std::FILE* file = std::fopen(Scratch().c_str(), "wb");
  if (file == nullptr) std::abort();
  if (size > 0 && std::fwrite(bytes, 1, size, file) != size) std::abort();
  std::fclose(file);
  std::string whyNot;
  const std::optional<velmora::LocalStampFields> taken = photos.TakenAt(Scratch(), whyNot);
  if (!taken && whyNot.empty()) std::abort();  // every file without a date has its reason
  return 0;
}
