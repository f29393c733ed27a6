#include "platform/posix/time/local_time_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <optional>

#include "core/datetime/calendar_constants.h"
#include "core/datetime/detail/civil_days.h"
#include "platform/posix/base/unique_descriptor.h"
#include "platform/posix/time/local_stamp.h"

namespace velmora::posix {

namespace {

constexpr std::int64_t kSecondsPerDay = 86'400;

// The range the cache answers itself: from two days after 1 January of year 1 to two days before
// 1 January 10000, UTC, so that no offset (at most a day either way) takes a stamp out of the
// years 1 to 9999. Stamps beyond go to the library, which also decides how they fail.
constexpr std::int64_t kFirstCached = -62'135'596'800 + 2 * kSecondsPerDay;
constexpr std::int64_t kEndCached = 253'402'300'800 - 2 * kSecondsPerDay;

// The day number of 1 January 1970, where the system's seconds count from, in the core's count
// (1 January of year 1 is day 1), whose calendar split the cache takes.
constexpr std::int64_t kDayNumberOf1970 =
    std::int64_t{velmora::detail::DayCountOf(1970, 1, 1)} + kEpochDayNumber;
static_assert(kDayNumberOf1970 == 719'163);

// The civil date of a day counted from 1970, for days within [kFirstCached, kEndCached) plus a
// day either way: day numbers [1, 3'652'059], years 1 to 9999, which the split takes whole.
constexpr velmora::detail::CivilDate CivilDateOf1970Days(std::int64_t days) {
  return velmora::detail::CivilDateOf(static_cast<std::int32_t>(days + kDayNumberOf1970));
}

static_assert(CivilDateOf1970Days(0).Year == 1970 && CivilDateOf1970Days(0).Month == 1 &&
              CivilDateOf1970Days(0).Day == 1);
static_assert(CivilDateOf1970Days(-719'162).Year == 1 && CivilDateOf1970Days(-719'162).Month == 1 &&
              CivilDateOf1970Days(-719'162).Day == 1);
static_assert(CivilDateOf1970Days(11'016).Year == 2000 && CivilDateOf1970Days(11'016).Month == 2 &&
              CivilDateOf1970Days(11'016).Day == 29);
static_assert(CivilDateOf1970Days(kEndCached / kSecondsPerDay + 1).Year == 9999);

LocalStampFields FieldsAt(std::int64_t localSeconds, std::uint32_t nanoseconds) {
  // localSeconds lies in [kFirstCached - a day, kEndCached + a day]: the floor division and
  // the civil split stay in range.
  std::int64_t days = localSeconds / kSecondsPerDay;
  std::int64_t secondOfDay = localSeconds % kSecondsPerDay;
  if (secondOfDay < 0) {
    secondOfDay += kSecondsPerDay;
    --days;
  }
  const velmora::detail::CivilDate date = CivilDateOf1970Days(days);
  LocalStampFields fields;
  fields.Year = date.Year;
  fields.Month = date.Month;
  fields.Day = date.Day;
  fields.Hour = static_cast<int>(secondOfDay / 3'600);
  fields.Minute = static_cast<int>(secondOfDay / 60 % 60);
  fields.Second = static_cast<int>(secondOfDay % 60);
  fields.Millisecond = static_cast<int>(nanoseconds / 1'000'000U);
  return fields;
}

bool SameFields(const LocalStampFields& a, const LocalStampFields& b) {
  return a.Year == b.Year && a.Month == b.Month && a.Day == b.Day && a.Hour == b.Hour &&
         a.Minute == b.Minute && a.Second == b.Second && a.Millisecond == b.Millisecond;
}

// The offset localtime_r uses at that second; false when it gives none.
bool LibraryOffset(std::int64_t seconds, std::int64_t& offset) {
  const std::time_t time = static_cast<std::time_t>(seconds);
  std::tm local{};
  if (::localtime_r(&time, &local) == nullptr) {
    return false;
  }
  offset = local.tm_gmtoff;
  return true;
}

// Big-endian reads from a TZif file; false once past its end.
class ZoneBytes {
 public:
  explicit ZoneBytes(const std::string& bytes) : bytes_(bytes) {}

  bool Skip(std::size_t count) {
    if (count > bytes_.size() - position_) return false;
    position_ += count;
    return true;
  }
  bool Read(std::size_t width, std::int64_t& value) {
    if (width > bytes_.size() - position_) return false;
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < width; ++i) {
      bits = bits << 8 | static_cast<unsigned char>(bytes_[position_ + i]);
    }
    position_ += width;
    // Sign-extend a 4-byte value; an 8-byte one is already two's complement.
    value = width == 4 ? static_cast<std::int32_t>(static_cast<std::uint32_t>(bits))
                       : static_cast<std::int64_t>(bits);
    return true;
  }
  std::size_t Position() const { return position_; }

 private:
  const std::string& bytes_;
  std::size_t position_ = 0;
};

struct ZoneHeader {
  char Version = 0;
  std::int64_t IsUtCount = 0, IsStdCount = 0, LeapCount = 0, TimeCount = 0, TypeCount = 0,
               CharCount = 0;
};

bool ReadHeader(ZoneBytes& in, const std::string& bytes, ZoneHeader& header) {
  const std::size_t start = in.Position();
  if (!in.Skip(20) || bytes.compare(start, 4, "TZif") != 0) return false;
  header.Version = bytes[start + 4];
  return in.Read(4, header.IsUtCount) && in.Read(4, header.IsStdCount) &&
         in.Read(4, header.LeapCount) && in.Read(4, header.TimeCount) &&
         in.Read(4, header.TypeCount) && in.Read(4, header.CharCount) && header.TimeCount >= 0 &&
         header.TypeCount > 0 && header.LeapCount >= 0 && header.IsUtCount >= 0 &&
         header.IsStdCount >= 0 && header.CharCount >= 0;
}

// The bytes of a data block after the header, without the transitions (read separately).
std::size_t RestOfBlock(const ZoneHeader& header, std::size_t timeWidth) {
  return static_cast<std::size_t>(header.TimeCount) +  // the type of each transition
         static_cast<std::size_t>(header.TypeCount) * 6 +
         static_cast<std::size_t>(header.CharCount) +
         static_cast<std::size_t>(header.LeapCount) * (timeWidth + 4) +
         static_cast<std::size_t>(header.IsStdCount) + static_cast<std::size_t>(header.IsUtCount);
}

// Whether a POSIX TZ rule ("CET-1CEST,M3.5.0,M10.5.0/3") names a standard time and nothing
// after it ("UTC0", "<+09>-9"): such a rule never changes the offset.
bool RuleHasNoDaylightPart(const std::string& rule) {
  std::size_t position = 0;
  if (position < rule.size() && rule[position] == '<') {
    const std::size_t close = rule.find('>', position);
    if (close == std::string::npos) return false;
    position = close + 1;
  } else {
    const std::size_t start = position;
    while (position < rule.size() && ((rule[position] >= 'A' && rule[position] <= 'Z') ||
                                      (rule[position] >= 'a' && rule[position] <= 'z'))) {
      ++position;
    }
    if (position - start < 3) return false;
  }
  const std::size_t offsetStart = position;
  while (position < rule.size() &&
         (rule[position] == '+' || rule[position] == '-' || rule[position] == ':' ||
          (rule[position] >= '0' && rule[position] <= '9'))) {
    ++position;
  }
  return position > offsetStart && position == rule.size();
}

// The bytes of the file at path, when it is a regular file of at most kZoneFileSizeLimit bytes.
// TZ may name anything: a folder ("America", "Europe/"), a device (/dev/zero, which never ends), a
// FIFO, /proc/self/mem; the library takes what is no zone file as UTC. The descriptor, not the
// name, is asked what it is, so nothing put in the name's place between the two is read.
// O_NONBLOCK: a FIFO opens without waiting for a writer; O_NOCTTY: a terminal does not become ours.
// A file of the kernel's own (/proc) shows the size 0 and so gives no bytes, which is no zone file
// either.
std::optional<std::string> RegularFileBytes(const std::string& path) {
  const UniqueDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat info {};
  if (file.Get() < 0 || ::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode) ||
      info.st_size < 0 || info.st_size > detail::kZoneFileSizeLimit) {
    return std::nullopt;
  }
  std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t count = ::read(file.Get(), bytes.data() + got, bytes.size() - got);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return std::nullopt;  // an error, or a file cut short since the fstat
    got += static_cast<std::size_t>(count);
  }
  return bytes;
}

}  // namespace

namespace detail {

bool ReadZoneFile(const std::string& bytes, ZoneFileFacts& facts) {
  ZoneBytes in(bytes);
  ZoneHeader header;
  if (!ReadHeader(in, bytes, header)) return false;
  std::size_t timeWidth = 4;
  if (header.Version >= '2') {
    // The 64-bit block that follows the first one is what the library reads.
    if (!in.Skip(static_cast<std::size_t>(header.TimeCount) * 4 + RestOfBlock(header, 4)) ||
        !ReadHeader(in, bytes, header)) {
      return false;
    }
    timeWidth = 8;
  }
  facts = ZoneFileFacts{};
  facts.Transitions.reserve(static_cast<std::size_t>(header.TimeCount));
  for (std::int64_t i = 0; i < header.TimeCount; ++i) {
    std::int64_t at = 0;
    if (!in.Read(timeWidth, at)) return false;
    if (!facts.Transitions.empty() && at <= facts.Transitions.back()) return false;
    facts.Transitions.push_back(at);
  }
  if (!in.Skip(RestOfBlock(header, timeWidth))) return false;
  facts.HasLeapSeconds = header.LeapCount > 0;
  // Version 2 and later close with "\n" rule "\n"; the rule governs the times after the last
  // transition.
  if (header.Version >= '2' && in.Position() < bytes.size() && bytes[in.Position()] == '\n') {
    const std::size_t end = bytes.find('\n', in.Position() + 1);
    if (end != std::string::npos) {
      facts.FixedAfterLast =
          RuleHasNoDaylightPart(bytes.substr(in.Position() + 1, end - in.Position() - 1));
    }
  }
  return true;
}

std::string ZoneFilePath(const char* tz) {
  if (tz == nullptr) return "/etc/localtime";
  std::string name = *tz == '\0' ? "Universal" : tz;  // the library's own stand-in for ""
  if (!name.empty() && name.front() == ':') name.erase(0, 1);
  if (name.empty()) return {};
  if (name.front() == '/') return name;
  const char* folder = std::getenv("TZDIR");
  return std::string(folder != nullptr && *folder != '\0' ? folder : "/usr/share/zoneinfo") + "/" +
         name;
}

}  // namespace detail

LocalTimeCache::LocalTimeCache() {
  const std::string path = detail::ZoneFilePath(std::getenv("TZ"));
  if (path.empty()) return;
  const std::optional<std::string> bytes = RegularFileBytes(path);
  if (!bytes) return;
  detail::ZoneFileFacts facts;
  if (!detail::ReadZoneFile(*bytes, facts) || facts.HasLeapSeconds) return;

  bounds_.push_back(kFirstCached);
  for (const std::int64_t at : facts.Transitions) {
    if (at > kFirstCached && at < kEndCached) bounds_.push_back(at);
  }
  if (facts.FixedAfterLast) {
    bounds_.push_back(kEndCached);
  } else if (facts.Transitions.empty() || facts.Transitions.back() <= kFirstCached) {
    bounds_.clear();  // the rule decides every time
    return;
  }
  // Otherwise the last transition ends the range: past it the rule changes the offset.
  offsets_.assign(bounds_.size() - 1, kUnknown);
  if (offsets_.empty()) bounds_.clear();
}

std::int64_t LocalTimeCache::OffsetOfPeriod(std::size_t period) {
  std::int64_t& offset = offsets_[period];
  if (offset != kUnknown) return offset;
  const std::int64_t start = bounds_[period];
  const std::int64_t last = bounds_[period + 1] - 1;
  std::int64_t atStart = 0;
  std::int64_t atLast = 0;
  // Both ends must agree with the library, offset and fields, or the period is its to answer.
  if (LibraryOffset(start, atStart) && LibraryOffset(last, atLast) && atStart == atLast &&
      SameFields(FieldsAt(start + atStart, 0), posix::LocalStampOf(start, 0)) &&
      SameFields(FieldsAt(last + atLast, 0), posix::LocalStampOf(last, 0))) {
    offset = atStart;
  } else {
    offset = kByLibrary;
  }
  return offset;
}

LocalStampFields LocalTimeCache::LocalStampOf(std::int64_t seconds, std::uint32_t nanoseconds) {
  if (bounds_.empty() || seconds < bounds_.front() || seconds >= bounds_.back()) {
    return posix::LocalStampOf(seconds, nanoseconds);
  }
  // The stamps of one batch mostly fall in one period, so the last one is tried first.
  std::size_t period = lastPeriod_;
  if (seconds < bounds_[period] || seconds >= bounds_[period + 1]) {
    period = static_cast<std::size_t>(std::upper_bound(bounds_.begin(), bounds_.end(), seconds) -
                                      bounds_.begin()) -
             1;
    lastPeriod_ = period;
  }
  const std::int64_t offset = OffsetOfPeriod(period);
  if (offset == kByLibrary) return posix::LocalStampOf(seconds, nanoseconds);
  return FieldsAt(seconds + offset, nanoseconds);
}

}  // namespace velmora::posix
