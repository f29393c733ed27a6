/*
 * Checks DateInName against two tables of names. Each accepted form must yield its year, month,
 * day, time and, where the form carries them, milliseconds. Every rejected name must yield no
 * value. The rejected names cover digit runs too long or too short, dates not at the name's start,
 * impossible calendar dates or times, and other letter cases or separators.
 */
#include "core/taken/name_date.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

// The dates written in names, as a table: each form of the table in the code, and what is no
// date.

namespace velmora {
namespace {

// Date is the expected reading, and every row of the accepting table sets it.
struct Case {
  const char* Name;
  std::optional<LocalStampFields> Date;
};

// Builds the expected fields with the time parts defaulting to zero. A form that holds only a
// date, such as "IMG-20190101-WA0001.jpg", is therefore expected at midnight with no milliseconds.
LocalStampFields At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                    int millisecond = 0) {
  return LocalStampFields{year, month, day, hour, minute, second, millisecond};
}

TEST(DateInName, ReadsEachFormOfTheTable) {
  const Case cases[] = {
      {"IMG_20190101_123456.jpg", At(2019, 1, 1, 12, 34, 56)},
      {"VID_20190101_123456.mp4", At(2019, 1, 1, 12, 34, 56)},
      {"PXL_20230101_123456789.jpg", At(2023, 1, 1, 12, 34, 56, 789)},
      {"PXL_20230101_123456789.MP.jpg", At(2023, 1, 1, 12, 34, 56, 789)},
      {"20190101_123456.jpg", At(2019, 1, 1, 12, 34, 56)},
      {"Screenshot_20190101-123456.png", At(2019, 1, 1, 12, 34, 56)},
      {"Screenshot_20190101-123456_Chrome.jpg", At(2019, 1, 1, 12, 34, 56)},
      {"Screenshot 2019-01-01 at 12.34.56.png", At(2019, 1, 1, 12, 34, 56)},
      {"signal-2023-01-01-123456.jpg", At(2023, 1, 1, 12, 34, 56)},
      {"IMG-20190101-WA0001.jpg", At(2019, 1, 1)},
      {"VID-20190101-WA0012.mp4", At(2019, 1, 1)},
      // What comes after a whole date is the name's own.
      {"IMG_20190101_123456_1.jpg", At(2019, 1, 1, 12, 34, 56)},
      {"IMG_20190101_123456~2.jpg", At(2019, 1, 1, 12, 34, 56)},
      {"IMG_20190101_123456", At(2019, 1, 1, 12, 34, 56)},
      {"20240229_000000.jpg", At(2024, 2, 29)},
      {"IMG_99991231_235959.jpg", At(9999, 12, 31, 23, 59, 59)},
  };
  for (const Case& c : cases) {
    const std::optional<LocalStampFields> date = DateInName(c.Name);
    // ASSERT ends the test at the first name that is not read, so an empty result is never
    // dereferenced below.
    ASSERT_TRUE(date.has_value()) << c.Name;
    const LocalStampFields& want = *c.Date;
    // Both sides are written out as text so that a mismatch prints the whole date read next to the
    // expected one. For example, "PXL_20230101_123456789.jpg" must read as 2023-1-1 12:34:56.789.
    EXPECT_EQ(std::to_string(date->Year) + "-" + std::to_string(date->Month) + "-" +
                  std::to_string(date->Day) + " " + std::to_string(date->Hour) + ":" +
                  std::to_string(date->Minute) + ":" + std::to_string(date->Second) + "." +
                  std::to_string(date->Millisecond),
              std::to_string(want.Year) + "-" + std::to_string(want.Month) + "-" +
                  std::to_string(want.Day) + " " + std::to_string(want.Hour) + ":" +
                  std::to_string(want.Minute) + ":" + std::to_string(want.Second) + "." +
                  std::to_string(want.Millisecond))
        << c.Name;
  }
}

TEST(DateInName, TakesNoPartOfANumberNorADateThatIsNone) {
  const char* const names[] = {
      // Digits going on past the form, or short of it.
      "IMG_20190101_1234567.jpg",
      "IMG_201901011_123456.jpg",
      "IMG_2019010_123456.jpg",
      "PXL_20230101_1234567890.jpg",
      "PXL_20230101_12345678.jpg",
      "20190101_1234567.jpg",
      "120190101_123456.jpg",
      "IMG-201901011-WA0001.jpg",
      // Not at the start of the name.
      "x20190101_123456.jpg",
      "Copy of IMG_20190101_123456.jpg",
      // No valid date or time.
      "IMG_20191301_123456.jpg",
      "IMG_20190230_123456.jpg",
      "IMG_20230229_000000.jpg",
      "IMG_00000101_000000.jpg",
      "IMG_20190100_123456.jpg",
      "IMG_20190101_243456.jpg",
      "IMG_20190101_126056.jpg",
      "IMG_20190101_123460.jpg",
      "Screenshot 2019-02-30 at 12.34.56.png",
      "IMG-20191332-WA0001.jpg",
      // Another case, another separator, another shape.
      "img_20190101_123456.jpg",
      "IMG_2019-01-01_123456.jpg",
      "Screenshot_2019-01-01-123456.png",
      "signal-20230101-123456.jpg",
      "IMG_0001.JPG",
      "DSC01234.JPG",
      "",
  };
  // Each name here is rejected whole. "IMG_20230229_000000.jpg" fails because 2023 has no 29
  // February, while the accepting table reads "20240229_000000.jpg".
  for (const char* name : names) {
    EXPECT_FALSE(DateInName(name).has_value()) << name;
  }
}

}  // namespace
}  // namespace velmora
