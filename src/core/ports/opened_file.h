#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace velmora {

// A stamp's calendar fields in local time as the system gives them. The year is wide so that a
// year the calendar fields cannot hold is refused rather than wrapped into a valid one.
struct LocalStampFields {
  std::int64_t Year = 0;
  int Month = 0;
  int Day = 0;
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
  int Millisecond = 0;
};

struct FileStampFields {
  std::optional<LocalStampFields> Creation;  // none where the file system records no birth time
  LocalStampFields LastWrite;
  LocalStampFields LastAccess;
};

class PhotoDateService;

// A file held open, exclusively, while its stamps are read. Destroying it closes the file.
class OpenedFile {
 public:
  virtual ~OpenedFile() = default;
  // The stamps, each turned into local time by the rules in force at its own date. No value when
  // they cannot be read; whyNot then says why in the system's own words.
  virtual std::optional<FileStampFields> ReadStamps(std::string& whyNot) = 0;
  // The moment the photo or video was taken, as photos would tell it of the file at path (its
  // listed path, which names it in the reasons). Services that hold a reader of their own read
  // it through this file as it is held, or give what was read of it ahead of its turn; the
  // others leave it to photos, which opens path itself.
  virtual std::optional<LocalStampFields> TakenAt(const std::string& path, PhotoDateService& photos,
                                                  std::string& whyNot);
};

}  // namespace velmora
