#include "core/batch/get_file_date_times.h"

#include <cstdint>
#include <limits>
#include <memory>

namespace velmora {

namespace {

// A field that does not fit 16 bits becomes 0xFFFF, which no calendar field accepts, so it is
// refused for the reason its own range gives instead of wrapping into a valid value.
template <typename Integer>
std::uint16_t CalendarField(Integer value) {
  constexpr std::uint16_t kRefused = std::numeric_limits<std::uint16_t>::max();
  if (value < 0 || static_cast<std::uint64_t>(value) >= kRefused) {
    return kRefused;
  }
  return static_cast<std::uint16_t>(value);
}

DateSerial MakeStamp(const LocalStampFields& fields) {
  return MakeDateSerial(CalendarField(fields.Year), CalendarField(fields.Month),
                        CalendarField(fields.Day), CalendarField(fields.Hour),
                        CalendarField(fields.Minute), CalendarField(fields.Second),
                        CalendarField(fields.Millisecond));
}

void CheckStamp(const LocalStampFields& fields) {
  CheckDateSerialFields(CalendarField(fields.Year), CalendarField(fields.Month),
                        CalendarField(fields.Day), CalendarField(fields.Hour),
                        CalendarField(fields.Minute), CalendarField(fields.Second),
                        CalendarField(fields.Millisecond));
}

// Which stamps become values; the rest are checked only.
struct MadeStamps {
  bool Creation;
  bool LastWrite;
  bool LastAccess;
};

std::optional<FileDateTimes> ReadDateTimes(const std::string& path, FileServices& files,
                                           MadeStamps made, std::string& whyNot) {
  // The opened file closes as it goes out of scope, also when MakeDateSerial raises.
  const std::unique_ptr<OpenedFile> file = files.OpenExclusive(path, whyNot);
  if (!file) {
    return std::nullopt;
  }
  const std::optional<FileStampFields> fields = file->ReadStamps(whyNot);
  if (!fields) {
    return std::nullopt;
  }
  FileDateTimes stamps;
  const auto take = [](const LocalStampFields& stamp, bool make, std::optional<DateSerial>& out) {
    if (make) {
      out = MakeStamp(stamp);
    } else {
      CheckStamp(stamp);
    }
  };
  if (fields->Creation) {
    take(*fields->Creation, made.Creation, stamps.Creation);
  }
  take(fields->LastWrite, made.LastWrite, stamps.LastWrite);
  take(fields->LastAccess, made.LastAccess, stamps.LastAccess);
  return stamps;
}

}  // namespace

std::optional<FileDateTimes> GetFileDateTimes(const std::string& path, FileServices& files,
                                              std::string& whyNot) {
  return ReadDateTimes(path, files, MadeStamps{true, true, true}, whyNot);
}

std::optional<FileDateTimes> GetFileDateTimes(const std::string& path, FileServices& files,
                                              StampChoice chosen, std::string& whyNot) {
  const bool creation = chosen == StampChoice::Creation;
  return ReadDateTimes(path, files, MadeStamps{creation, !creation, false}, whyNot);
}

}  // namespace velmora
