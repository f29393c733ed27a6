#include "platform/exiv2/exiv2_photo_date_service.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/exiv2/photo_files.h"
#include "platform/posix/caught_standard_error.h"
#include "platform/posix/stamp_fields_list.h"
#include "platform/posix/test_files.h"

namespace velmora {
namespace {

using testing::AsList;
using testing::CaughtStandardError;
using testing::MakeJpeg;
using testing::MakePhoto;
using testing::PhotoFormat;
using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

constexpr char kDate[] = "Exif.Photo.DateTimeOriginal";
constexpr char kSubSec[] = "Exif.Photo.SubSecTimeOriginal";
constexpr char kXmpDate[] = "Xmp.exif.DateTimeOriginal";

class Exiv2PhotoDateServiceTest : public ::testing::Test {
 protected:
  TempFolder folder;
  Exiv2PhotoDateService photos;
};

TEST_F(Exiv2PhotoDateServiceTest, ReadsTheDateTakenOfEachFormat) {
  struct Case {
    const char* Name;
    PhotoFormat Format;
    testing::Metadata Metadata;
    std::vector<std::int64_t> Expected;
  };
  const Case cases[] = {
      {"exif.jpg", PhotoFormat::Jpeg, {{kDate, "2024:01:05 09:03:07"}}, {2024, 1, 5, 9, 3, 7, 0}},
      {"subsec.jpg",
       PhotoFormat::Jpeg,
       {{kDate, "2024:01:05 09:03:07"}, {kSubSec, "042"}},
       {2024, 1, 5, 9, 3, 7, 42}},
      {"subsec7.jpg",
       PhotoFormat::Jpeg,
       {{kDate, "2024:01:05 09:03:07"}, {kSubSec, "7"}},
       {2024, 1, 5, 9, 3, 7, 700}},
      {"subsec5.jpg",
       PhotoFormat::Jpeg,
       {{kDate, "2024:01:05 09:03:07"}, {kSubSec, "12345"}},
       {2024, 1, 5, 9, 3, 7, 123}},
      // exiv2 writes a PNG's Exif into a text chunk; cameras write an eXIf chunk.
      {"exif.png",
       PhotoFormat::Png,
       {{kDate, "2023:12:31 23:59:59"}},
       {2023, 12, 31, 23, 59, 59, 0}},
      {"exif-chunk.png", PhotoFormat::Png, {}, {2024, 1, 5, 9, 3, 7, 0}},
      {"xmp.jpg",
       PhotoFormat::Jpeg,
       {{kXmpDate, "2024-07-01T12:00:00.25+02:00"}},
       {2024, 7, 1, 12, 0, 0, 250}},
      {"xmp.png",
       PhotoFormat::Png,
       {{kXmpDate, "2024-07-01T12:00:00Z"}},
       {2024, 7, 1, 12, 0, 0, 0}},
      // The Exif date wins over the XMP one; an unknown Exif date gives way to it.
      {"both.jpg",
       PhotoFormat::Jpeg,
       {{kDate, "2024:01:05 09:03:07"}, {kXmpDate, "2020-01-01T00:00:00"}},
       {2024, 1, 5, 9, 3, 7, 0}},
      {"zeroed-exif.jpg",
       PhotoFormat::Jpeg,
       {{kDate, "0000:00:00 00:00:00"}, {kXmpDate, "2020-01-01T00:00:00"}},
       {2020, 1, 1, 0, 0, 0, 0}},
      // An offset tag is not applied.
      {"offset.jpg",
       PhotoFormat::Jpeg,
       {{kDate, "2024:01:05 09:03:07"}, {"Exif.Photo.OffsetTimeOriginal", "+09:00"}},
       {2024, 1, 5, 9, 3, 7, 0}},
  };
  testing::MakePngWithExifChunk(folder / "exif-chunk.png", {{kDate, "2024:01:05 09:03:07"}});
  for (const Case& c : cases) {
    if (c.Name != std::string("exif-chunk.png")) {
      MakePhoto(folder / c.Name, c.Format, c.Metadata);
    }
    std::string whyNot;
    const std::optional<LocalStampFields> taken = photos.TakenAt(folder / c.Name, whyNot);
    ASSERT_TRUE(taken) << c.Name << ": " << whyNot;
    EXPECT_EQ(AsList(*taken), c.Expected) << c.Name;
  }
}

TEST_F(Exiv2PhotoDateServiceTest, AFileWithoutAUsableDateHasItsReasonAndExiv2StaysSilent) {
  MakeJpeg(folder / "none.jpg", {{"Exif.Image.Make", "Velmora"}});
  MakeJpeg(folder / "zeroed.jpg", {{kDate, "0000:00:00 00:00:00"}});
  MakeJpeg(folder / "empty.jpg", {{kDate, ""}});
  MakeJpeg(folder / "other.jpg", {{kDate, "5 January 2024"}});
  MakeJpeg(folder / "xmp-day.jpg", {{kXmpDate, "2024-01-05"}});
  MakeJpeg(folder / "whole.jpg", {{kDate, "2024:01:05 09:03:07"}, {"Exif.Image.Make", "V"}});
  const std::string whole = ReadFile(folder / "whole.jpg");
  WriteFile(folder / "truncated.jpg", whole.substr(0, 40));
  std::mt19937 random(20240105);
  std::string noise(4096, '\0');
  for (char& byte : noise) {
    byte = static_cast<char>(random());
  }
  WriteFile(folder / "noise.jpg", noise);
  WriteFile(folder / "text.jpg", "not an image\n");
  ASSERT_EQ(::mkfifo((folder / "fifo.jpg").c_str(), 0600), 0);
  ::mkdir((folder / "folder.jpg").c_str(), 0700);

  struct Case {
    const char* Name;
    std::string Reason;  // the start of it
  };
  const Case cases[] = {
      {"none.jpg", "no date taken in its metadata"},
      {"zeroed.jpg", "its date taken is empty or unknown ('0000:00:00 00:00:00')"},
      {"empty.jpg", "its date taken is empty or unknown"},
      {"other.jpg", "its date taken '5 January 2024' is not an Exif date and time"},
      {"xmp-day.jpg", "its date taken '2024-01-05' is not an XMP date and time"},
      {"truncated.jpg", "its metadata cannot be read: "},
      {"noise.jpg", "not an image of a format exiv2 reads"},
      {"text.jpg", "its metadata cannot be read: corrupted image metadata"},
      {"fifo.jpg", "not a regular file"},
      {"folder.jpg", "Is a directory"},
      {"gone.jpg", "No such file or directory"},
  };
  CaughtStandardError caught(folder / "stderr");
  for (const Case& c : cases) {
    std::string whyNot;
    EXPECT_FALSE(photos.TakenAt(folder / c.Name, whyNot)) << c.Name;
    EXPECT_EQ(whyNot.substr(0, c.Reason.size()), c.Reason) << c.Name << ": " << whyNot;
  }
  EXPECT_EQ(caught.Release(), "");
}

TEST_F(Exiv2PhotoDateServiceTest, ExivErrorsNameTheListedPath) {
  MakeJpeg(folder / "whole.jpg", {{kDate, "2024:01:05 09:03:07"}, {"Exif.Image.Make", "V"}});
  const std::string whole = ReadFile(folder / "whole.jpg");
  // Every cut of the file gives a date or a reason, never an error that leaves the service.
  for (std::size_t size = 0; size < whole.size(); size += 7) {
    WriteFile(folder / "cut.jpg", whole.substr(0, size));
    std::string whyNot;
    const std::optional<LocalStampFields> taken = photos.TakenAt(folder / "cut.jpg", whyNot);
    EXPECT_TRUE(taken || !whyNot.empty()) << size;
    EXPECT_EQ(whyNot.find("/proc/self/fd"), std::string::npos) << whyNot;
  }
}

TEST_F(Exiv2PhotoDateServiceTest, ABigFileIsReadInPlaceAndNamedByItsPathInErrors) {
  // Past a megabyte the file is left to exiv2's own file reader instead of read whole.
  MakeJpeg(folder / "big.jpg", {{kDate, "2024:01:05 09:03:07"}, {kSubSec, "9"}});
  const std::string photo = ReadFile(folder / "big.jpg");
  WriteFile(folder / "big.jpg", photo + std::string(3 << 20, '\0'));
  // exiv2 finds no marker in the middle of a big file of zeros after a JPEG start.
  WriteFile(folder / "broken.jpg", photo.substr(0, 2) + std::string(3 << 20, '\0'));

  std::string whyNot;
  const std::optional<LocalStampFields> taken = photos.TakenAt(folder / "big.jpg", whyNot);
  ASSERT_TRUE(taken) << whyNot;
  EXPECT_EQ(AsList(*taken), (std::vector<std::int64_t>{2024, 1, 5, 9, 3, 7, 900}));
  EXPECT_FALSE(photos.TakenAt(folder / "broken.jpg", whyNot));
  EXPECT_EQ(whyNot.rfind("its metadata cannot be read: ", 0), 0U) << whyNot;
  EXPECT_EQ(whyNot.find("/proc/self/fd"), std::string::npos) << whyNot;
}

// A file of size bytes that begins with head and holds nothing after it: sparse, so that
// gigabytes cost no disk.
void MakeSparse(const std::string& path, const std::string& head, std::uint64_t size) {
  WriteFile(path, head);
  ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(size)), 0) << path;
}

// The bytes of a JPEG from its start to the end of its first segment that holds Exif.
std::string UpToTheExifSegment(const std::string& jpeg) {
  std::size_t at = 2;
  while (at + 4 <= jpeg.size()) {
    const std::size_t length = std::size_t{static_cast<unsigned char>(jpeg[at + 2])} << 8 |
                               static_cast<unsigned char>(jpeg[at + 3]);
    if (static_cast<unsigned char>(jpeg[at + 1]) == 0xE1) {
      return jpeg.substr(0, at + 2 + length);
    }
    at += 2 + length;
  }
  return {};
}

TEST_F(Exiv2PhotoDateServiceTest,
       AFileWithoutItsMetadataWhereItsFormatKeepsItCostsWhatANormalOneDoes) {
  // 4 GiB of nothing behind what a format begins with: a reader that scans for the next marker
  // or chunk byte by byte would read them all.
  constexpr std::uint64_t kSize = std::uint64_t{4} << 30;
  MakeJpeg(folder / "dated.jpg", {{kDate, "2024:01:05 09:03:07"}, {kSubSec, "5"}});
  const std::string dated = UpToTheExifSegment(ReadFile(folder / "dated.jpg"));
  ASSERT_FALSE(dated.empty());
  testing::MakePngWithExifChunk(folder / "dated.png", {{kDate, "2024:01:05 09:03:07"}});
  const std::string png = ReadFile(folder / "dated.png");
  const std::size_t idat = png.find("IDAT");
  ASSERT_NE(idat, std::string::npos);
  constexpr std::size_t kIhdrEnd = 8 + 4 + 4 + 13 + 4;  // signature, IHDR length, type, data, CRC

  struct Case {
    const char* Name;
    std::string Head;
    std::string Reason;  // the start of it; empty for the date below
  };
  const Case cases[] = {
      // Exif's header and an empty TIFF directory, which exiv2 reads as no tags at all.
      {"exif-header.jpg",
       std::string("\xFF\xD8\xFF\xE1\xFF\xFF"
                   "Exif\0\0"
                   "II*\0\x08\0\0\0",
                   20),
       "no date taken in its metadata"},
      {"exif-header-then-nothing.jpg",
       std::string("\xFF\xD8\xFF\xE1\xFF\xFF"
                   "Exif\0\0",
                   12),
       "its metadata cannot be read: "},
      {"start.jpg", "\xFF\xD8", "its metadata cannot be read: "},
      {"signature-and-header.png", png.substr(0, kIhdrEnd), "its metadata cannot be read: "},
      // What the format keeps where it keeps it counts, whatever follows.
      {"dated-then-nothing.jpg", dated, ""},
      // An image data chunk that claims the rest of the file: its metadata lie before it.
      {"dated-with-huge-image-data.png",
       png.substr(0, idat - 4) + std::string("\x7F\xFF\xFF\xFF"
                                             "IDAT",
                                             8),
       ""},
  };
  for (const Case& c : cases) {
    MakeSparse(folder / c.Name, c.Head, kSize);
    std::string whyNot;
    const std::optional<LocalStampFields> taken = photos.TakenAt(folder / c.Name, whyNot);
    if (c.Reason.empty()) {
      ASSERT_TRUE(taken) << c.Name << ": " << whyNot;
      EXPECT_EQ(AsList(*taken)[0], 2024) << c.Name;
    } else {
      EXPECT_FALSE(taken) << c.Name;
      EXPECT_EQ(whyNot.substr(0, c.Reason.size()), c.Reason) << c.Name << ": " << whyNot;
    }
    // A segment of the largest size and the bytes a reader passes over after it, at most.
    EXPECT_LT(photos.LastBytesRead(), std::uint64_t{128} << 10) << c.Name;
    EXPECT_GT(photos.LastBytesRead(), 0U) << c.Name;
  }
}

// Some tools write a PNG's text and Exif after its image data, where exiv2 reads them too. They
// are found by the chunks' lengths: the image data between is never read, even where it claims
// 2 GiB (sparse, so that nothing is on the disk).
TEST_F(Exiv2PhotoDateServiceTest, APngsExifAfterItsImageDataIsReadWithoutTheImageData) {
  testing::MakePngWithExifChunk(folder / "before.png", {{kDate, "2024:01:05 09:03:07"}});
  const std::string png = ReadFile(folder / "before.png");
  constexpr std::size_t kIhdrEnd = 8 + 4 + 4 + 13 + 4;  // signature, IHDR length, type, data, CRC
  const std::size_t exifStart = png.find("eXIf") - 4;
  const std::size_t exifEnd = png.find("IDAT") - 4;
  const std::string exif = png.substr(exifStart, exifEnd - exifStart);
  const std::string rest = png.substr(exifEnd);  // the image data and the end
  const std::size_t iend = rest.rfind("IEND") - 4;
  testing::WriteFile(folder / "after.png",
                     png.substr(0, kIhdrEnd) + rest.substr(0, iend) + exif + rest.substr(iend));

  constexpr std::uint64_t kHuge = 0x7FFFFFFFU;
  const std::string hugeHead =
      png.substr(0, kIhdrEnd) + std::string("\x7F\xFF\xFF\xFF", 4) + "IDAT";
  const std::string tail = std::string(4, '\0') + exif + rest.substr(iend);
  const int out =
      ::open((folder / "huge.png").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(out, 0);
  ASSERT_EQ(::pwrite(out, hugeHead.data(), hugeHead.size(), 0),
            static_cast<ssize_t>(hugeHead.size()));
  ASSERT_EQ(::pwrite(out, tail.data(), tail.size(), static_cast<off_t>(hugeHead.size() + kHuge)),
            static_cast<ssize_t>(tail.size()));
  ::close(out);

  for (const char* name : {"after.png", "huge.png"}) {
    std::string whyNot;
    const std::optional<LocalStampFields> taken = photos.TakenAt(folder / name, whyNot);
    ASSERT_TRUE(taken) << name << ": " << whyNot;
    EXPECT_EQ(AsList(*taken)[0], 2024) << name;
    EXPECT_LT(photos.LastBytesRead(), std::uint64_t{128} << 10) << name;
  }
}

TEST_F(Exiv2PhotoDateServiceTest, WhatExivReadsOfAFileIsBudgeted) {
  // An XMP packet's start, then 4 GiB of nothing: exiv2 reads such a file whole.
  MakeSparse(folder / "packet.xmp", "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n",
             std::uint64_t{4} << 30);
  std::string whyNot;
  EXPECT_FALSE(photos.TakenAt(folder / "packet.xmp", whyNot));
  EXPECT_EQ(whyNot, "its metadata takes more than the 16 MiB velmora reads of a photo");
  EXPECT_LE(photos.LastBytesRead(),
            Exiv2PhotoDateService::kReadBudget + posix::HeldFileReader::kHeadBytes);
}

TEST_F(Exiv2PhotoDateServiceTest, ReadsThroughADescriptorItIsGiven) {
  MakeJpeg(folder / "held.jpg", {{kDate, "2024:01:05 09:03:07"}});
  const int held = ::open((folder / "held.jpg").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  // The offset is elsewhere and the name gone: neither matters, and neither changes.
  ASSERT_EQ(::lseek(held, 10, SEEK_SET), 10);
  ASSERT_EQ(::unlink((folder / "held.jpg").c_str()), 0);
  std::string whyNot;
  const std::optional<LocalStampFields> taken =
      photos.TakenAtDescriptor(held, folder / "held.jpg", whyNot);
  ASSERT_TRUE(taken) << whyNot;
  EXPECT_EQ(AsList(*taken), (std::vector<std::int64_t>{2024, 1, 5, 9, 3, 7, 0}));
  EXPECT_EQ(::lseek(held, 0, SEEK_CUR), 10);
  ::close(held);
}

TEST_F(Exiv2PhotoDateServiceTest, ReadsTheIsoBaseMediaFormats) {
  // Debian's exiv2 0.27 is built with BMFF support (HEIF, AVIF, CR3), off until it is asked for.
  ASSERT_TRUE(Exiv2PhotoDateService::ReadsBmff());
  testing::MakeHeif(folder / "photo.heic", {{kDate, "2024:01:05 09:03:07"}, {kSubSec, "5"}});
  std::string whyNot;
  const std::optional<LocalStampFields> taken = photos.TakenAt(folder / "photo.heic", whyNot);
  ASSERT_TRUE(taken) << whyNot;
  EXPECT_EQ(AsList(*taken), (std::vector<std::int64_t>{2024, 1, 5, 9, 3, 7, 500}));
}

}  // namespace
}  // namespace velmora
