/*
 * Tests ReadVideoDateText and UtcSecondsOf. ReadVideoDateText sorts a metadata date text into
 * Date, DayOnly, Other or Unknown, and splits a Date into stamp fields, nanoseconds and an
 * optional offset in minutes. UtcSecondsOf turns a zoned Date into seconds since 1970. The first
 * test covers the shapes that are accepted and the second the texts that are refused. The third
 * covers the calendar checks, which the reader leaves to the conversion.
 */
#include "platform/ffmpeg/video_date_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/posix/stamp_fields_list.h"

namespace velmora::ffmpeg {
namespace {

using velmora::testing::AsList;

TEST(VideoDateText, ReadsTheDatesLibavformatAndPhonesWrite) {
  struct Case {
    std::string Text;
    std::vector<std::int64_t> Fields;
    std::uint32_t Nanoseconds;
    std::optional<int> Offset;
  };
  // Fields are year, month, day, hour, minute, second and milliseconds. The milliseconds are the
  // fraction cut to three digits: .123456 gives 123 and 123456000 ns, and ten nines keep only nine
  // digits, so nothing rounds into the next second. Offsets keep their sign: +0200 gives 120,
  // -05:00 gives -300, and a bare +09 gives 540, with the seconds left out. Z gives offset 0, and
  // a text with no zone gives no offset.
  const Case cases[] = {
      // A phone's own key: the offset is read, and left to the caller.
      {"2024-06-01T12:00:00+0200", {2024, 6, 1, 12, 0, 0, 0}, 0, 120},
      {"2024-06-01T12:00:00.987-05:00", {2024, 6, 1, 12, 0, 0, 987}, 987000000, -300},
      {"2024-06-01T12:00+09", {2024, 6, 1, 12, 0, 0, 0}, 0, 540},
      // libavformat's creation_time, to the microsecond; the fraction is cut, never rounded.
      {"2024-06-01T10:00:00.000000Z", {2024, 6, 1, 10, 0, 0, 0}, 0, 0},
      {"2024-06-01T10:00:00.123456Z", {2024, 6, 1, 10, 0, 0, 123}, 123456000, 0},
      {"2024-06-01T10:00:00.9999999999Z", {2024, 6, 1, 10, 0, 0, 999}, 999999999, 0},
      {"2024-06-01T10:00:00.7Z", {2024, 6, 1, 10, 0, 0, 700}, 700000000, 0},
      // An AVI's IDIT as libavformat gives it, with the chunk's line end and padding.
      {"2003-03-10 15:04:43", {2003, 3, 10, 15, 4, 43, 0}, 0, std::nullopt},
      {std::string("2003-03-10 15:04:43\n\0", 21), {2003, 3, 10, 15, 4, 43, 0}, 0, std::nullopt},
      // Only the digits are checked here.
      {"2024-02-30T25:61:61Z", {2024, 2, 30, 25, 61, 61, 0}, 0, 0},
  };
  for (const Case& c : cases) {
    const VideoDateText date = ReadVideoDateText(c.Text);
    // ASSERT_EQ returns from the whole test, so the first case that is not a Date also hides every
    // case after it.
    ASSERT_EQ(date.Kind, VideoDateKind::Date) << c.Text;
    // AsList turns the stamp fields into a vector, so that all seven compare at once.
    EXPECT_EQ(AsList(date.Fields), c.Fields) << c.Text;
    EXPECT_EQ(date.Nanoseconds, c.Nanoseconds) << c.Text;
    EXPECT_EQ(date.OffsetMinutes, c.Offset) << c.Text;
  }
}

TEST(VideoDateText, TellsTheTextsThatAreNoDateAndTime) {
  struct Case {
    std::string Text;
    VideoDateKind Kind;
  };
  // Unknown is for texts that hold no date: empty, blanks only, or stamps of all zeros. DayOnly is
  // a date with no time, even with a line end after it. Other is any text close to, but not
  // exactly, an accepted shape: a one-digit or five-digit offset, a dot with no digits, a minute
  // with a letter, a named zone, or a doubled Z.
  const Case cases[] = {
      {"", VideoDateKind::Unknown},
      {"0000-00-00T00:00:00Z", VideoDateKind::Unknown},
      {"0000-00-00 00:00:00", VideoDateKind::Unknown},
      {"    ", VideoDateKind::Unknown},
      {"2024-06-01", VideoDateKind::DayOnly},
      {"2024-06-01\n", VideoDateKind::DayOnly},
      {"yesterday", VideoDateKind::Other},
      {"2024", VideoDateKind::Other},
      {"2024/06/01 12:00:00", VideoDateKind::Other},
      {"2024-06-01X12:00:00", VideoDateKind::Other},
      {"2024-06-01T12", VideoDateKind::Other},
      {"2024-06-01T12:0a:00", VideoDateKind::Other},
      {"2024-06-01T12:00:", VideoDateKind::Other},
      {"2024-06-01T12:00:00.", VideoDateKind::Other},
      {"2024-06-01T12:00:00.Z", VideoDateKind::Other},
      {"2024-06-01T12:00:00+2", VideoDateKind::Other},
      {"2024-06-01T12:00:00+02:0", VideoDateKind::Other},
      {"2024-06-01T12:00:00+02000", VideoDateKind::Other},
      {"2024-06-01T12:00:00 GMT", VideoDateKind::Other},
      {"2024-06-01T12:00:00ZZ", VideoDateKind::Other},
      {"Sat Jun  1 12:00:00 2024", VideoDateKind::Other},
  };
  for (const Case& c : cases) {
    const VideoDateText date = ReadVideoDateText(c.Text);
    EXPECT_EQ(date.Kind, c.Kind) << "'" << c.Text << "'";
    // No refused text gives an offset, not even one such as +2 that carries a sign.
    EXPECT_EQ(date.OffsetMinutes, std::nullopt) << c.Text;
  }
}

TEST(VideoDateText, AZonedDateIsAnInstant) {
  struct Case {
    const char* Text;
    std::optional<std::int64_t> Seconds;
  };
  // The first three texts land on the same second because the offset is taken off the wall clock:
  // 12:00 at +0200 minus 120 minutes is 10:00 UTC, as is 05:30 at -04:30. Times before 1970 give
  // negative seconds, and second 60 counts as second 59. A day the month lacks, hour 24, minute
  // 60, month or day 0, year 0 and any text with no zone give no instant.
  const Case cases[] = {
      {"2024-06-01T10:00:00.000000Z", 1717236000},
      {"2024-06-01T12:00:00+0200", 1717236000},
      {"2024-06-01T05:30:00-04:30", 1717236000},
      {"1970-01-01T00:00:00Z", 0},
      {"1969-12-31T23:59:59Z", -1},
      {"1904-01-01T00:00:00Z", -2082844800},
      {"2024-02-29T00:00:00Z", 1709164800},
      {"2016-12-31T23:59:60Z", 1483228799},  // the leap second, as the second before it
      {"9999-12-31T23:59:59Z", 253402300799},
      {"2023-02-29T00:00:00Z", std::nullopt},
      {"2024-04-31T00:00:00Z", std::nullopt},
      {"2024-13-01T00:00:00Z", std::nullopt},
      {"2024-00-01T00:00:00Z", std::nullopt},
      {"2024-06-00T00:00:00Z", std::nullopt},
      {"2024-06-01T24:00:00Z", std::nullopt},
      {"2024-06-01T23:60:00Z", std::nullopt},
      {"0000-01-01T00:00:00Z", std::nullopt},
      {"2024-06-01 10:00:00", std::nullopt},  // no zone: a wall clock, no instant
      {"2024-06-01", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UtcSecondsOf(ReadVideoDateText(c.Text)), c.Seconds) << c.Text;
  }
}

}  // namespace
}  // namespace velmora::ffmpeg
