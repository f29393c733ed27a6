/*
 * Runs the velmora-rename program on photos built with exiv2 and compares its output lines, error
 * lines and resulting folder against strings built by the fixture's Renamed, Kept and KeptWithout
 * helpers, whose formats must match the program's byte for byte. Most tests call MakeImport, which
 * fills the fixture's TempFolder and returns the paths in the order their lines are expected.
 * Other tests build their own files to reach stamps past the year 9999, a GBK locale and sparse 4
 * GiB files. The last test checks option conflicts and the help text.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "command_runner.h"
#include "locale_bytes.h"
#include "platform/exiv2/photo_files.h"
#include "platform/icu/locale_environment.h"
#include "platform/posix/test_files.h"

// velmora-rename --taken on photos whose metadata exiv2 wrote. The program runs with
// TZ=Europe/Berlin and LC_ALL=C.

namespace velmora {
namespace {

using testing::CommandResult;
using testing::LocalSeconds;
using testing::MakeFile;
using testing::MakeJpeg;
using testing::MakePhoto;
using testing::NamesIn;
using testing::PhotoFormat;
using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

constexpr char kDate[] = "Exif.Photo.DateTimeOriginal";
constexpr char kSubSec[] = "Exif.Photo.SubSecTimeOriginal";
constexpr char kXmpDate[] = "Xmp.exif.DateTimeOriginal";
// The exact date error text the program is expected to print; the GBK test converts it to that
// character set before comparing.
constexpr char kDateError[] = "日付に変換できない値が渡されました";
const std::int64_t kJan5 = LocalSeconds(2024, 1, 5, 9, 3, 7);

// Only the arguments vary; no input and no extra environment are passed.
CommandResult RunRename(std::vector<std::string> args) {
  return testing::RunProgram(VELMORA_RENAME, std::move(args));
}

class VelmoraRenameTaken : public ::testing::Test {
 protected:
  // The photos of one import: every kind of file --taken meets, in the order listed.
  std::vector<std::string> MakeImport() {
    // The SubSecTime value supplies the milliseconds, so the "zzz" part of a pattern gives 042
    // instead of 000.
    MakeJpeg(folder / "subsec.jpg", {{kDate, "2024:01:05 09:03:07"}, {kSubSec, "042"}});
    MakeJpeg(folder / "plain.jpg", {{kDate, "2023:06:30 18:00:01"}});
    MakePhoto(folder / "exif.png", PhotoFormat::Png, {{kDate, "2022:02:02 02:02:02"}});
    // The name keeps the wall clock 12:00:00 and drops the +09:00 offset, and ".7" gives 700
    // milliseconds: 20210701120000700.
    MakeJpeg(folder / "xmp.jpg", {{kXmpDate, "2021-07-01T12:00:00.7+09:00"}});
    MakeJpeg(folder / "none.jpg", {{"Exif.Image.Make", "Velmora"}});
    // An all-zero date is refused as empty or unknown rather than parsed.
    MakeJpeg(folder / "zeroed.jpg", {{kDate, "0000:00:00 00:00:00"}});
    MakeJpeg(folder / "feb30.jpg", {{kDate, "2024:02:30 10:00:00"}});
    MakeJpeg(folder / "whole.jpg", {{kDate, "2020:01:01 00:00:00"}, {"Exif.Image.Make", "V"}});
    // Only the first 40 bytes of a complete JPEG, so reading its metadata fails; whole.jpg is then
    // removed so it appears in no folder listing.
    WriteFile(folder / "truncated.jpg", ReadFile(folder / "whole.jpg").substr(0, 40));
    std::filesystem::remove(folder / "whole.jpg");
    // The fixed seed makes noise.jpg the same bytes on every run, matching neither an image nor a
    // video format.
    std::mt19937 random(5);
    std::string noise(2048, '\0');
    for (char& byte : noise) {
      byte = static_cast<char>(random());
    }
    WriteFile(folder / "noise.jpg", noise);
    // A .txt file is not among the renamed extensions, so it yields the "1 passed over" in the
    // totals.
    MakeFile(folder / "notes.txt", kJan5);
    std::vector<std::string> paths;
    // This order is the argument order, and so the order of the expected output and error lines.
    for (const char* name :
         {"subsec.jpg", "plain.jpg", "exif.png", "xmp.jpg", "none.jpg", "zeroed.jpg", "feb30.jpg",
          "truncated.jpg", "noise.jpg", "notes.txt"}) {
      paths.push_back(folder / name);
    }
    return paths;
  }

  std::string Renamed(const std::string& from, const std::string& to) const {
    return folder / from + " -> " + folder / to + "\n";
  }
  std::string Kept(const std::string& name, const std::string& reason) const {
    return "velmora-rename: kept " + folder / name + ": " + reason + "\n";
  }
  // A file --taken finds no date for: the metadata's reason, then those of the other sources.
  std::string KeptWithout(const std::string& name, const std::string& metadataReason) const {
    return Kept(name, TakenReason(metadataReason));
  }
  // Static so the GBK test can build the same reason around a converted message; the sources
  // appear in the order --taken tries them.
  static std::string TakenReason(const std::string& metadataReason) {
    return "metadata: " + metadataReason +
           "; takeout: no Takeout JSON of it in its folder; name: no date in its name";
  }

  TempFolder folder;
};

TEST_F(VelmoraRenameTaken, NamesEachPhotoAfterItsDateAndKeepsTheRestWithTheirReasons) {
  std::vector<std::string> args = MakeImport();
  // Options go before the paths; "zzz" appends three digits of milliseconds, 000 where the
  // metadata has none.
  args.insert(args.begin(), {"--taken", "--pattern", "yyyymmddhhnnsszzz"});

  const CommandResult result = RunRename(args);

  EXPECT_EQ(result.Status, 0);
  // Of ten files, four are renamed, five without a usable date are kept, and notes.txt is passed
  // over.
  EXPECT_EQ(result.Out, Renamed("subsec.jpg", "20240105090307042.jpg") +
                            Renamed("plain.jpg", "20230630180001000.jpg") +
                            Renamed("exif.png", "20220202020202000.png") +
                            Renamed("xmp.jpg", "20210701120000700.jpg") +
                            "4 renamed, 5 kept, 1 passed over\n");
  EXPECT_EQ(
      result.Err,
      KeptWithout("none.jpg", "no date taken in its metadata") +
          KeptWithout("zeroed.jpg", "its date taken is empty or unknown ('0000:00:00 00:00:00')") +
          KeptWithout("feb30.jpg", std::string("the date taken, 2024-02-30 10:00:00, is no valid "
                                               "date and time (") +
                                       kDateError + ")") +
          KeptWithout("truncated.jpg", "its metadata cannot be read: Failed to read image data") +
          KeptWithout("noise.jpg",
                      "neither an image of a format exiv2 reads nor a video of a format "
                      "libavformat reads"));
  // Kept files keep their old names beside the four new ones.
  EXPECT_EQ(NamesIn(folder.Path()),
            (std::vector<std::string>{"20210701120000700.jpg", "20220202020202000.png",
                                      "20230630180001000.jpg", "20240105090307042.jpg", "feb30.jpg",
                                      "noise.jpg", "none.jpg", "notes.txt", "truncated.jpg",
                                      "zeroed.jpg"}));
}

TEST_F(VelmoraRenameTaken, DryRunForeseesTheSameAndChangesNothing) {
  const std::vector<std::string> paths = MakeImport();
  std::vector<std::string> args = paths;
  args.insert(args.begin(), {"--taken", "--dry-run"});
  const std::vector<std::string> before = NamesIn(folder.Path());

  const CommandResult dry = RunRename(args);

  EXPECT_EQ(dry.Status, 0);
  // A dry run must leave every name in the folder as it was.
  EXPECT_EQ(NamesIn(folder.Path()), before);
  // Each date with the source that gave it.
  EXPECT_EQ(dry.Out.substr(0, dry.Out.find('\n') + 1),
            folder / "subsec.jpg -> " + folder / "20240105090307.jpg (metadata)\n");
  EXPECT_NE(dry.Out.find("4 to rename, 5 kept, 1 passed over (dry run)\n"), std::string::npos)
      << dry.Out;
}

TEST_F(VelmoraRenameTaken, TheFileSystemStampsAreStillReadFirst) {
  // Setting a stamp past the year 9999 needs tmpfs; other file systems may not store it.
  if (!testing::IsTmpfs("/dev/shm")) {
    GTEST_SKIP() << "no tmpfs at /dev/shm to hold stamps past the year 9999";
  }
  TempFolder shm{"/dev/shm"};
  MakeJpeg(shm / "a.jpg", {{kDate, "2024:01:05 09:03:07"}});
  MakeFile(shm / "far.txt", kJan5);
  // 10000-01-01 00:00 UTC is 01:00:00 in Berlin's winter time, the value the error line shows.
  ASSERT_TRUE(testing::SetWriteStamp(shm / "far.txt", 253402300800));  // 10000-01-01 UTC
  MakeJpeg(shm / "b.jpg", {{kDate, "2024:01:06 00:00:00"}});

  const CommandResult result =
      RunRename({"--taken", shm / "a.jpg", shm / "far.txt", shm / "b.jpg"});

  // Status 1 because the unreadable stamp stops the batch: b.jpg is never reached and a.jpg keeps
  // its new name.
  EXPECT_EQ(result.Status, 1);
  EXPECT_EQ(result.Out, shm / "a.jpg -> " + shm / "20240105090307.jpg\n" +
                            "1 renamed, 0 kept, 0 passed over\n");
  EXPECT_EQ(result.Err, "velmora-rename: " + shm / "far.txt" +
                            ": its last-write stamp, 10000-01-01 01:00:00, is no valid date and "
                            "time: " +
                            kDateError + "\nvelmora-rename: the batch stopped at " +
                            shm / "far.txt" + "; the files before it keep their new names\n");
}

TEST_F(VelmoraRenameTaken, ARefusedDateTakenIsWrittenInTheLocalesCharacterSet) {
  if (!testing::CLibraryHasLocale("zh_CN.GBK")) {
    GTEST_SKIP() << "the C library has no locale zh_CN.GBK (locale-gen)";
  }
  // C4 A3 is GBK's 模 (and in UTF-8 a "g" with a cedilla): the name stays these bytes.
  const std::string photo = folder / "\xC4\xA3.jpg";
  MakeJpeg(photo, {{kDate, "2024:02:30 10:00:00"}});

  // Only LC_ALL changes, so the program must write its message in GBK; BytesIn gives the expected
  // bytes in that set.
  const CommandResult result =
      testing::RunProgram(VELMORA_RENAME, {"--taken", photo}, {}, {"LC_ALL=zh_CN.GBK"});

  EXPECT_EQ(result.Status, 0);
  // An invalid date taken counts as a kept file with status 0, not as a failure of the run.
  EXPECT_EQ(result.Out, "0 renamed, 1 kept, 0 passed over\n");
  EXPECT_EQ(result.Err, "velmora-rename: kept " + photo + ": " +
                            TakenReason("the date taken, 2024-02-30 10:00:00, is no "
                                        "valid date and time (" +
                                        testing::BytesIn("GBK", kDateError) + ")") +
                            "\n");
}

TEST_F(VelmoraRenameTaken, AFileWithoutItsMetadataWhereItsFormatKeepsItCostsWhatANormalOneDoes) {
  // 4 GiB of nothing behind the start of a JPEG with its Exif segment's header (and that of an
  // empty TIFF directory), and behind a PNG's signature and header: a reader that scans for the
  // next marker or chunk reads it all (53 s for the JPEG), and one damaged file would hold up a
  // whole import.
  constexpr std::uint64_t kSize = std::uint64_t{4} << 30;
  MakeJpeg(folder / "a.jpg", {{kDate, "2024:01:05 09:03:07"}});
  MakeJpeg(folder / "b.jpg", {{kDate, "2024:01:06 09:03:07"}});
  MakePhoto(folder / "blank.png", PhotoFormat::Png, {});
  // 8 + 4 + 4 + 13 + 4 = 33 bytes, the PNG header up to the end of the IHDR chunk.
  constexpr std::size_t kIhdrEnd = 8 + 4 + 4 + 13 + 4;  // signature, IHDR length, type, data, CRC
  // The length 20 is given explicitly because the literal holds NUL bytes, which would end the
  // string early without it.
  const std::string heads[] = {std::string("\xFF\xD8\xFF\xE1\xFF\xFF"
                                           "Exif\0\0"
                                           "II*\0\x08\0\0\0",
                                           20),
                               ReadFile(folder / "blank.png").substr(0, kIhdrEnd)};
  const char* names[] = {"sparse.jpg", "sparse.png"};
  for (int index = 0; index < 2; ++index) {
    WriteFile(folder / names[index], heads[index]);
    // Extending to 4 GiB leaves a hole that reads as zeros, so the files take little disk space.
    ASSERT_EQ(::truncate((folder / names[index]).c_str(), static_cast<off_t>(kSize)), 0);
  }

  // Both runs share the same options, so the difference in bytes read comes from the two sparse
  // files alone.
  const CommandResult one = RunRename({"--taken", "--no-journal", folder / "a.jpg"});
  const CommandResult three = RunRename(
      {"--taken", "--no-journal", folder / "b.jpg", folder / "sparse.jpg", folder / "sparse.png"});

  EXPECT_EQ(one.Status, 0);
  EXPECT_EQ(three.Status, 0);
  EXPECT_EQ(three.Out,
            Renamed("b.jpg", "20240106090307.jpg") + "1 renamed, 2 kept, 0 passed over\n");
  EXPECT_EQ(three.Err, KeptWithout("sparse.jpg", "no date taken in its metadata") +
                           KeptWithout("sparse.png",
                                       "its metadata cannot be read: Failed to read input "
                                       "data"));
  // The two cost what a photo does: the head of each, the longest segment a JPEG can have and
  // the bytes that pass for nothing after it, where the old reader read 8 GiB.
  ASSERT_GT(one.BytesRead, 0U);
  // The bound allows 128 KiB per sparse file beyond the one-photo run, far below the 4 GiB each
  // would cost if read through.
  EXPECT_LT(three.BytesRead, one.BytesRead + 2 * (std::uint64_t{128} << 10))
      << one.BytesRead << " for one photo";
}

// Each conflicting stamp option ends with status 2 and the usage hint.
TEST(VelmoraRenameTakenCommandLine, ExcludesTheStampOptions) {
  for (const char* stamp : {"--created", "--modified"}) {
    const CommandResult result = RunRename({"--taken", stamp, "a.jpg"});
    EXPECT_EQ(result.Status, 2);
    EXPECT_EQ(result.Err, std::string("velmora-rename: --taken and ") + stamp +
                              " exclude each other\n"
                              "Try 'velmora-rename --help' for more information.\n");
  }
  // Only the status is checked for --at combined with --taken.
  EXPECT_EQ(RunRename({"--taken", "--at", "2024-01-05 09:03:07"}).Status, 2);
  const CommandResult help = RunRename({"--help"});
  // The help text must mention that no time zone is applied and show a recursive --taken example.
  EXPECT_NE(testing::Unwrapped(help.Out).find("no time zone applied"), std::string::npos);
  EXPECT_NE(help.Out.find("velmora-rename --taken -r"), std::string::npos);
}

}  // namespace
}  // namespace velmora
