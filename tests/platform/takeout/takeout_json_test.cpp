#include "platform/takeout/takeout_json.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/posix/stamp_fields_list.h"
#include "platform/posix/test_files.h"
#include "platform/takeout/takeout_json_reader.h"

// The photoTakenTime of Takeout JSONs: the texts, parsed by nlohmann-json, and the files, read
// and shown in local time. The tests run with TZ=Europe/Berlin, whose clocks go an hour forward
// in summer.

namespace velmora {
namespace {

using testing::AsList;
using testing::TempFolder;
using testing::WriteFile;

TEST(ReadTakeoutTime, FindsTheTimestampOfPhotoTakenTimeOrSaysWhyNot) {
  struct Case {
    std::string Text;
    std::optional<std::int64_t> Seconds;
    std::string WhyNot;  // its start
  };
  const Case cases[] = {
      // As Takeout writes it: the seconds as a string, beside creationTime and a formatted text.
      {R"({"title": "IMG_1.jpg", "creationTime": {"timestamp": "1700000000"},
           "photoTakenTime": {"timestamp": "1546342496", "formatted": "1 Jan 2019"}})",
       1546342496, ""},
      {R"({"photoTakenTime": {"timestamp": 1546342496}})", 1546342496, ""},
      {R"({"photoTakenTime": {"formatted": "x", "timestamp": "-86400"}})", -86400, ""},
      {R"({"photoTakenTime": {"timestamp": "0"}})", 0, ""},
      // The first photoTakenTime counts, and only the root object's.
      {R"({"photoTakenTime": {"timestamp": "1"}, "photoTakenTime": {"timestamp": "2"}})", 1, ""},
      {R"({"a": {"photoTakenTime": {"timestamp": "1"}}})", std::nullopt,
       "no photoTakenTime.timestamp in it"},
      {R"({"photoTakenTime": {"a": {"timestamp": "1"}}})", std::nullopt,
       "no photoTakenTime.timestamp in it"},
      {R"([{"photoTakenTime": {"timestamp": "1"}}])", std::nullopt,
       "no photoTakenTime.timestamp in it"},
      {R"({"photoTakenTime": "1546342496"})", std::nullopt, "no photoTakenTime.timestamp in it"},
      {R"({"creationTime": {"timestamp": "1546342496"}})", std::nullopt,
       "no photoTakenTime.timestamp in it"},
      {"{}", std::nullopt, "no photoTakenTime.timestamp in it"},
      // A timestamp that is no count of seconds.
      {R"({"photoTakenTime": {"timestamp": "12a"}})", std::nullopt,
       "its photoTakenTime.timestamp, '12a', is no count of seconds"},
      {R"({"photoTakenTime": {"timestamp": ""}})", std::nullopt,
       "its photoTakenTime.timestamp, '', is no count of seconds"},
      {R"({"photoTakenTime": {"timestamp": 1.5}})", std::nullopt,
       "its photoTakenTime.timestamp, '1.5', is no count of seconds"},
      {R"({"photoTakenTime": {"timestamp": null}})", std::nullopt,
       "its photoTakenTime.timestamp, 'null', is no count of seconds"},
      {R"({"photoTakenTime": {"timestamp": "1234567890123456789"}})", std::nullopt,
       "its photoTakenTime.timestamp, '1234567890123456789', is no count of seconds"},
      {R"({"photoTakenTime": {"timestamp": 18446744073709551615}})", std::nullopt,
       "its photoTakenTime.timestamp, '18446744073709551615', is no count of seconds"},
      // A damaged JSON is a reason, whatever its damage.
      {R"({"photoTakenTime": {"timestamp": "1546342496")", std::nullopt,
       "no whole JSON (parse error at line 1, column 46: syntax error while parsing object"},
      {"", std::nullopt, "no whole JSON (parse error"},
      {"\xEF\xBB\xBF{}", std::nullopt, "no photoTakenTime.timestamp in it"},
      {"{\"title\": \"\xC3\"}", std::nullopt, "no whole JSON (parse error"},
      // Nested deeper than any stack of calls would take.
      {std::string(1 << 18, '['), std::nullopt, "no whole JSON (parse error"},
  };
  for (const Case& c : cases) {
    const takeout::TakeoutTime time = takeout::ReadTakeoutTime(c.Text);
    EXPECT_EQ(time.Seconds, c.Seconds) << c.Text.substr(0, 80);
    EXPECT_EQ(time.WhyNot.substr(0, c.WhyNot.size()), c.WhyNot) << c.Text.substr(0, 80);
    EXPECT_EQ(time.WhyNot.empty(), c.WhyNot.empty()) << c.Text.substr(0, 80) << time.WhyNot;
  }
}

TEST(TakeoutJsonReader, ShowsTheTimestampInLocalTimeByTheRulesOfItsDate) {
  TempFolder folder;
  // 1 January 2019 11:34:56 and 2 July 2019 12:00:00, UTC.
  WriteFile(folder / "winter.json", R"({"photoTakenTime": {"timestamp": "1546342496"}})");
  WriteFile(folder / "summer.json", R"({"photoTakenTime": {"timestamp": "1562068800"}})");
  // As large as a Takeout JSON may be, and one byte more.
  const std::string json = R"({"photoTakenTime": {"timestamp": "1546342496"}})";
  WriteFile(folder / "largest.json", json + std::string((1 << 20) - json.size(), ' '));
  WriteFile(folder / "larger.json", json + std::string((1 << 20) - json.size() + 1, ' '));
  WriteFile(folder / "far.json", R"({"photoTakenTime": {"timestamp": "999999999999999"}})");
  ASSERT_EQ(::mkfifo((folder / "fifo.json").c_str(), 0600), 0);

  TakeoutJsonReader reader;
  struct Case {
    const char* Name;
    std::vector<std::int64_t> Taken;  // empty for none
    std::string WhyNot;               // its start
  };
  const Case cases[] = {
      {"winter.json", {2019, 1, 1, 12, 34, 56, 0}, ""},
      {"summer.json", {2019, 7, 2, 14, 0, 0, 0}, ""},
      {"largest.json", {2019, 1, 1, 12, 34, 56, 0}, ""},
      {"larger.json", {}, "larger than the 1 MiB a Takeout JSON takes"},
      {"fifo.json", {}, "not a regular file"},
      {"gone.json", {}, "No such file or directory"},
  };
  for (const Case& c : cases) {
    std::string whyNot;
    const std::optional<LocalStampFields> taken = reader.TakenAt(folder / c.Name, whyNot);
    EXPECT_EQ(taken ? AsList(*taken) : std::vector<std::int64_t>{}, c.Taken) << c.Name;
    EXPECT_EQ(whyNot.substr(0, c.WhyNot.size()), c.WhyNot) << c.Name << ": " << whyNot;
  }
  // Past the calendar's years the fields are the zone's, for MakeDateSerial to refuse.
  std::string whyNot;
  const std::optional<LocalStampFields> far = reader.TakenAt(folder / "far.json", whyNot);
  ASSERT_TRUE(far) << whyNot;
  EXPECT_GT(far->Year, 9999);
}

}  // namespace
}  // namespace velmora
