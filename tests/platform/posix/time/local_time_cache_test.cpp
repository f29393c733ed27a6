#include "platform/posix/time/local_time_cache.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/posix/base/unique_descriptor.h"
#include "platform/posix/test_files.h"
#include "platform/posix/time/local_stamp.h"
#include "platform/posix/zone_scope.h"

// The cache against localtime_r itself (LocalStampOf), zone by zone, at every bound of its
// periods and at instants spread over the calendar.

namespace velmora::posix {
namespace {

using velmora::testing::ZoneScope;
std::string Shown(const LocalStampFields& f) {
  std::ostringstream out;
  out << f.Year << '-' << f.Month << '-' << f.Day << ' ' << f.Hour << ':' << f.Minute << ':'
      << f.Second << '.' << f.Millisecond;
  return out.str();
}

// The instants to compare in a zone: around every bound, and a spread from before year 1 to
// after 9999.
std::vector<std::int64_t> ProbesFor(const LocalTimeCache& cache, std::mt19937_64& random) {
  std::vector<std::int64_t> probes;
  const std::vector<std::int64_t>& bounds = cache.Bounds();
  for (std::size_t i = 0; i < bounds.size(); ++i) {
    for (const std::int64_t delta : {-86'400, -3'601, -1, 0, 1, 3'599, 86'399}) {
      probes.push_back(bounds[i] + delta);
    }
    if (i + 1 < bounds.size()) probes.push_back(bounds[i] + (bounds[i + 1] - bounds[i]) / 2);
  }
  std::uniform_int_distribution<std::int64_t> calendar(-62'200'000'000, 253'500'000'000);
  for (int i = 0; i < 200; ++i) probes.push_back(calendar(random));
  for (const std::int64_t fixed :
       {std::int64_t{-62'135'596'800}, std::int64_t{-11'644'473'600}, std::int64_t{-1},
        std::int64_t{0}, std::int64_t{1'704'445'387}, std::int64_t{2'145'916'800},
        std::int64_t{253'402'300'799}, std::int64_t{253'402'300'800}}) {
    probes.push_back(fixed);
  }
  return probes;
}

// Compares the cache with the library in zone; the number of instants that differ.
int Differences(const char* zone, std::mt19937_64& random, std::size_t* probed = nullptr,
                bool* answered = nullptr) {
  const ZoneScope scope(zone);
  LocalTimeCache cache;
  if (answered != nullptr) *answered = !cache.Bounds().empty();
  int differences = 0;
  const std::vector<std::int64_t> probes = ProbesFor(cache, random);
  for (const std::int64_t seconds : probes) {
    const std::uint32_t nanoseconds = static_cast<std::uint32_t>(random() % 1'000'000'000U);
    const LocalStampFields got = cache.LocalStampOf(seconds, nanoseconds);
    const LocalStampFields want = LocalStampOf(seconds, nanoseconds);
    if (Shown(got) != Shown(want)) {
      if (++differences <= 3) {
        ADD_FAILURE() << "TZ=" << (zone != nullptr ? zone : "(unset)") << " at " << seconds
                      << ": cache " << Shown(got) << ", localtime_r " << Shown(want);
      }
    }
  }
  if (probed != nullptr) *probed = probes.size();
  return differences;
}

// Every zone the system lists, by its name in zone.tab.
std::vector<std::string> ListedZones() {
  std::ifstream table("/usr/share/zoneinfo/zone.tab");
  std::vector<std::string> zones;
  std::string line;
  while (std::getline(table, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string code, coordinates, name;
    if (fields >> code >> coordinates >> name) zones.push_back(name);
  }
  return zones;
}

TEST(LocalTimeCache, SameFieldsAsLocaltimeInEveryListedZone) {
  const std::vector<std::string> zones = ListedZones();
  if (zones.empty()) GTEST_SKIP() << "no /usr/share/zoneinfo/zone.tab";
  std::mt19937_64 random(12);
  std::size_t total = 0;
  std::size_t answered = 0;
  for (const std::string& zone : zones) {
    std::size_t probed = 0;
    bool byCache = false;
    EXPECT_EQ(Differences(zone.c_str(), random, &probed, &byCache), 0) << zone;
    total += probed;
    answered += byCache ? 1 : 0;
  }
  EXPECT_GT(total, zones.size() * 200);
  // The comparison means something only where the cache answers itself: in every zone.
  EXPECT_EQ(answered, zones.size());
}

TEST(LocalTimeCache, SameFieldsAsLocaltimeForEveryWayOfNamingTheZone) {
  std::mt19937_64 random(34);
  const char* const ways[] = {
      nullptr,                           // /etc/localtime
      "",                                // UTC
      ":",                               // UTC as well
      "Europe/Berlin",                   // by name, below the zone folder
      ":America/New_York",               // the same with the optional colon
      "/usr/share/zoneinfo/Asia/Tokyo",  // by its full path
      "EST5EDT",                         // a rule that is also a file
      "XYZ3ABC,M3.2.0,M11.1.0",          // a rule, no file: the library alone answers
      "<+0330>-3:30",                    // a fixed rule in angle brackets
      "Etc/GMT-14",                      // the farthest offset
      "Australia/Lord_Howe",             // a daylight shift of half an hour
      "Europe/Dublin",                   // negative daylight saving in the file
      "right/Europe/Berlin",             // leap seconds: the library alone answers
      "No/Such/Zone",                    // the library falls back to UTC
  };
  for (const char* zone : ways) {
    EXPECT_EQ(Differences(zone, random), 0) << (zone != nullptr ? zone : "(unset)");
  }
}

// TZ values that name something other than a regular file of a zone file's size. The library
// takes each as UTC; the cache answers nothing itself, so every stamp is the library's.
TEST(LocalTimeCache, LeavesWhatIsNoZoneFileItMayReadToTheLibrary) {
  const testing::TempFolder folder;
  const std::string fifo = folder / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The library waits at a FIFO until it has read a zone file's header (44 bytes). The test is
  // the writer: it gives the library more bytes than that, none of them a zone file's, and keeps
  // its end open, so a cache that read the FIFO would wait for ever.
  const UniqueDescriptor writer(::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
  ASSERT_GE(writer.Get(), 0);
  // A real zone file past the size limit; what the library makes of it, the cache leaves to it.
  const std::string large = folder / "large";
  testing::WriteFile(large,
                     testing::ReadFile("/usr/share/zoneinfo/Europe/Berlin") +
                         std::string(static_cast<std::size_t>(detail::kZoneFileSizeLimit), '\n'));
  const std::string values[] = {
      "America",   "posix",     "Europe/",     ":America", "/proc/self/mem",
      "/dev/zero", "/dev/null", folder.Path(), fifo,       large,
  };
  std::mt19937_64 random(56);
  for (const std::string& value : values) {
    if (value == fifo) {
      const std::string text(64, 'x');
      ASSERT_EQ(::write(writer.Get(), text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    bool answered = true;
    std::size_t probed = 0;
    EXPECT_EQ(Differences(value.c_str(), random, &probed, &answered), 0) << value;
    EXPECT_FALSE(answered) << value;
    EXPECT_GE(probed, 200U) << value;
  }

  // Below the limit the same zone file is read and answered from.
  const std::string copy = folder / "Berlin";
  testing::WriteFile(copy, testing::ReadFile("/usr/share/zoneinfo/Europe/Berlin"));
  bool answered = false;
  EXPECT_EQ(Differences(copy.c_str(), random, nullptr, &answered), 0);
  EXPECT_TRUE(answered);
}

TEST(LocalTimeCache, AnswersItselfInsideTheFilesPeriods) {
  const ZoneScope scope("Europe/Berlin");
  const LocalTimeCache cache;
  ASSERT_GT(cache.Bounds().size(), 100U);
  // The 2024 summer-time change lies inside the range the cache answers.
  EXPECT_LE(cache.Bounds().front(), 1'711'846'800);
  EXPECT_GT(cache.Bounds().back(), 1'711'846'800);
  const ZoneScope rule("XYZ3ABC,M3.2.0,M11.1.0");
  EXPECT_TRUE(LocalTimeCache().Bounds().empty());
}

TEST(ZoneFile, PathAsTheLibraryFindsIt) {
  EXPECT_EQ(detail::ZoneFilePath(nullptr), "/etc/localtime");
  const char* folder = std::getenv("TZDIR");
  const std::string base = folder != nullptr && *folder != '\0' ? folder : "/usr/share/zoneinfo";
  EXPECT_EQ(detail::ZoneFilePath(""), base + "/Universal");
  EXPECT_EQ(detail::ZoneFilePath(":Europe/Berlin"), base + "/Europe/Berlin");
  EXPECT_EQ(detail::ZoneFilePath("/tmp/zone"), "/tmp/zone");
  EXPECT_EQ(detail::ZoneFilePath(":"), "");
}

TEST(ZoneFile, RefusesWhatIsNoZoneFile) {
  detail::ZoneFileFacts facts;
  EXPECT_FALSE(detail::ReadZoneFile("", facts));
  EXPECT_FALSE(detail::ReadZoneFile("TZif2 but cut short", facts));
  EXPECT_FALSE(detail::ReadZoneFile(std::string(200, 'x'), facts));
}

}  // namespace
}  // namespace velmora::posix
