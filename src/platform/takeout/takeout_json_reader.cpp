#include "platform/takeout/takeout_json_reader.h"

#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/base/system_error_text.h"
#include "platform/posix/read/file_to_read.h"
#include "platform/takeout/takeout_json.h"

namespace velmora {

namespace {

constexpr char kTooLarge[] = "larger than the 1 MiB a Takeout JSON takes";
static_assert(TakeoutJsonReader::kLargestJson == std::uint64_t{1} << 20, "kTooLarge names it");

}  // namespace

std::optional<LocalStampFields> TakeoutJsonReader::TakenAt(const std::string& path,
                                                           std::string& whyNot) {
  const posix::UniqueDescriptor file = posix::OpenRegularFileToRead(path, whyNot);
  if (file.Get() < 0) {
    return std::nullopt;
  }
  // One byte more than the limit tells a larger file, whatever its size, after that many.
  text_.resize(static_cast<std::size_t>(kLargestJson) + 1);
  std::size_t got = 0;
  while (got < text_.size()) {
    const std::size_t wanted = text_.size() - got;
    const ssize_t read = ::pread(file.Get(), text_.data() + got, wanted, static_cast<off_t>(got));
    if (read < 0 && errno == EINTR) {
      continue;
    }
    if (read < 0) {
      whyNot = posix::SystemErrorText(errno);
      return std::nullopt;
    }
    got += static_cast<std::size_t>(read);
    // A regular file reads short only at its end: one read takes a JSON whole.
    if (static_cast<std::size_t>(read) < wanted) {
      break;
    }
  }
  if (got > kLargestJson) {
    whyNot = kTooLarge;
    return std::nullopt;
  }
  const takeout::TakeoutTime time = takeout::ReadTakeoutTime(std::string_view(text_.data(), got));
  if (!time.Seconds) {
    whyNot = time.WhyNot;
    return std::nullopt;
  }
  if (!localTime_) {
    // The C library reads the zone first, so that the cache reads the one it reads.
    ::tzset();
    localTime_.emplace();
  }
  return localTime_->LocalStampOf(*time.Seconds, 0);
}

}  // namespace velmora
