#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/ports/opened_file.h"

namespace velmora::posix {

// LocalStampOf for many stamps: the same fields, without a call into the C library for each.
//
// The zone's file (the one localtime_r reads: TZ, else /etc/localtime) lists the instants at
// which its offset from UTC may change. Between two of them the offset is one number, which is
// asked of localtime_r once, at the first stamp that falls there, and checked at both ends of
// the period; a stamp is then its UTC second plus that offset, split by the civil calendar.
// Whatever the file cannot vouch for goes to localtime_r as before: a zone given as a rule rather
// than a file, a TZ that names no regular file of a zone file's size (a folder, a device, a FIFO),
// a zone that counts leap seconds, the times after the file's last change where its rule keeps
// changing the offset, the far edges of the calendar, and a period whose ends disagree with the
// library. Nothing is thrown for what the file holds or what TZ names.
class LocalTimeCache {
 public:
  // Reads the zone as it stands now; the C library must have read it too (tzset).
  LocalTimeCache();

  LocalStampFields LocalStampOf(std::int64_t seconds, std::uint32_t nanoseconds);

  // The instants, seconds since 1970, that bound the periods of one offset, in rising order:
  // the first and last bound the range the cache answers itself. Empty when it answers nothing.
  const std::vector<std::int64_t>& Bounds() const { return bounds_; }

 private:
  // Offsets are asked for lazily; kUnknown until then, kByLibrary when the check failed.
  static constexpr std::int64_t kUnknown = std::numeric_limits<std::int64_t>::min();
  static constexpr std::int64_t kByLibrary = kUnknown + 1;

  std::int64_t OffsetOfPeriod(std::size_t period);

  std::vector<std::int64_t> bounds_;   // period i is [bounds_[i], bounds_[i + 1])
  std::vector<std::int64_t> offsets_;  // per period: seconds east of UTC
  std::size_t lastPeriod_ = 0;
};

namespace detail {

// What a zone file says that the cache needs.
struct ZoneFileFacts {
  std::vector<std::int64_t> Transitions;  // in rising order
  bool HasLeapSeconds = false;
  // Whether the offset stays as it is after the last transition (forever, for a zone without
  // transitions): true when the file's closing rule has no daylight-saving part.
  bool FixedAfterLast = false;
};

// The largest file the cache reads. Installed zone files stay below 4 KB, and the tz project's own
// reader takes at most 2,000 transitions (some 35 KB in both blocks): a larger file is left to
// the library unread, which costs only speed.
inline constexpr std::int64_t kZoneFileSizeLimit = 1 << 20;

// Reads the bytes of a TZif file (version 1 to 4). False when they are none.
bool ReadZoneFile(const std::string& bytes, ZoneFileFacts& facts);

// The file localtime_r reads for the TZ value tz (null when TZ is not set); empty when it reads
// none (the value is a rule, or names UTC without a file).
std::string ZoneFilePath(const char* tz);

}  // namespace detail

}  // namespace velmora::posix
