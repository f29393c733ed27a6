/*
 * Tests HeifMetadataReader. It hands a HEIF or AVIF file to libheif through a
 * posix::HeldFileReader that has read the file's head, and returns the Exif and XMP blocks with an
 * outcome of Read, Refused or Failed and a reason. Exiv2PhotoDateService::TakenFromBlocks then
 * parses those blocks, so files that exiv2 cannot date on its own still get their date taken. A
 * budget caps the bytes handed to libheif, and LastBytesHanded reports them. LoadLibheif is tried
 * both on a missing library and on the real soname.
 */
#include "platform/heif/heif_metadata_reader.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/exiv2/exiv2_photo_date_service.h"
#include "platform/exiv2/photo_files.h"
#include "platform/heif/libheif_library.h"
#include "platform/posix/base/unique_descriptor.h"
#include "platform/posix/stamp_fields_list.h"
#include "platform/posix/test_files.h"

// libheif's reading of the HEIF and AVIF files that exiv2 finds no date in, on the files
// heif-enc made (files/make_files.sh), through a HeldFileReader as the command reads them, and
// exiv2's parse of the metadata libheif gives.

namespace velmora {
namespace {

using testing::AsList;
using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

// The folder comes from a macro set at build time.
const std::string kFiles = VELMORA_HEIF_FILES;
// 16 shifted left by 20 bits is 16 × 1048576 = 16777216 bytes, which is the 16 MiB named in the
// budget failure text.
constexpr std::uint64_t kBudget = std::uint64_t{16} << 20;

// A file opened and read as the media service reads it.
class HeldFile {
 public:
  // reader_ is declared after descriptor_, so the file is opened before the reader takes its
  // descriptor; if the two fields were swapped, the reader would get a descriptor that is not open
  // yet.
  explicit HeldFile(const std::string& path)
      : descriptor_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)), reader_(descriptor_.Get()) {}
  posix::HeldFileReader& Reader() { return reader_; }
  // An unknown size becomes 0, and the reason is dropped.
  std::uint64_t Size() {
    std::string whyNot;
    return reader_.Size(whyNot).value_or(0);
  }

 private:
  posix::UniqueDescriptor descriptor_;
  posix::HeldFileReader reader_;
};

// The head must be read before Read, as the service does. EXPECT_TRUE, rather than ASSERT, lets
// the read go on after a failed head.
heif::HeifReading Read(const std::string& path, std::uint64_t budget = kBudget) {
  HeldFile file(path);
  std::string whyNot;
  EXPECT_TRUE(file.Reader().ReadHead(whyNot)) << path << ": " << whyNot;
  heif::HeifMetadataReader reader;
  return reader.Read(file.Reader(), file.Size(), budget);
}

TEST(HeifMetadataReader, FindsTheDateTakenOfTheFilesExivFindsNoneIn) {
  struct Case {
    const char* Name;
    const char* ExivReason;  // exiv2 0.27's, reading the file itself
    std::vector<std::int64_t> Taken;
  };
  const Case cases[] = {
      {"small.heic", "no date taken in its metadata", {2025, 5, 9, 11, 38, 44, 823}},
      {"damaged-icc.heic",
       "its metadata cannot be read: Not a valid ICC Profile",
       {2025, 5, 9, 11, 38, 44, 823}},
      {"xmp.heic", "no date taken in its metadata", {2021, 7, 1, 12, 0, 0, 700}},
  };
  Exiv2PhotoDateService photos;
  for (const Case& c : cases) {
    const std::string path = kFiles + "/" + c.Name;
    std::string whyNot;
    // exiv2 alone must fail with exactly this reason, so each case is a file that only the libheif
    // path can date.
    EXPECT_FALSE(photos.TakenAt(path, whyNot)) << c.Name;
    EXPECT_EQ(whyNot, c.ExivReason) << c.Name;

    const heif::HeifReading reading = Read(path);
    ASSERT_EQ(reading.Outcome, heif::HeifOutcome::Read) << c.Name << ": " << reading.WhyNot;
    // The milliseconds are the last field, 823 or 700, so the fraction survives this path.
    const std::optional<LocalStampFields> taken =
        photos.TakenFromBlocks(reading.Metadata.Exif, reading.Metadata.Xmp, whyNot);
    ASSERT_TRUE(taken) << c.Name << ": " << whyNot;
    EXPECT_EQ(AsList(*taken), c.Taken) << c.Name;
  }
}

TEST(HeifMetadataReader, GivesTheExifItemFromItsTiffHeaderAndTheXmpPacket) {
  const heif::HeifReading avif = Read(kFiles + "/small.avif");
  ASSERT_EQ(avif.Outcome, heif::HeifOutcome::Read) << avif.WhyNot;
  ASSERT_EQ(avif.Metadata.Exif.size(), 1U);
  EXPECT_TRUE(avif.Metadata.Exif[0].rfind("MM\0*", 0) == 0 ||
              avif.Metadata.Exif[0].rfind("II*\0", 0) == 0);
  EXPECT_TRUE(avif.Metadata.Xmp.empty());
  const heif::HeifReading xmp = Read(kFiles + "/xmp.heic");
  ASSERT_EQ(xmp.Outcome, heif::HeifOutcome::Read) << xmp.WhyNot;
  EXPECT_TRUE(xmp.Metadata.Exif.empty());
  ASSERT_EQ(xmp.Metadata.Xmp.size(), 1U);
  // The XMP packet comes back as text, so its date, with its fraction and offset, can be searched
  // for directly.
  EXPECT_NE(xmp.Metadata.Xmp[0].find("2021-07-01T12:00:00.7+09:00"), std::string::npos);
}

TEST(HeifMetadataReader, RefusesWhatIsNoHeifItReadsAndReadsNoMoreThanItsBudget) {
  TempFolder folder;
  // A file of metadata alone, which exiv2 reads, libheif takes for no picture.
  testing::MakeHeif(folder / "metadata.heic", {{"Exif.Photo.DateTimeOriginal", "2024:01:06"}});
  const std::string whole = ReadFile(kFiles + "/damaged-icc.heic");
  WriteFile(folder / "cut.heic", whole.substr(0, whole.size() / 2));
  // A fixed seed makes the same 2000 noise bytes on every run.
  std::mt19937 random(1);
  std::string noise = whole.substr(0, 32);
  for (int count = 0; count < 2000; ++count) {
    noise += static_cast<char>(random());
  }
  WriteFile(folder / "noise.heic", noise);
  WriteFile(folder / "empty.heic", "");
  for (const char* name : {"metadata.heic", "cut.heic", "noise.heic", "empty.heic"}) {
    const heif::HeifReading reading = Read(folder / name);
    EXPECT_EQ(reading.Outcome, heif::HeifOutcome::Refused) << name << ": " << reading.WhyNot;
    EXPECT_FALSE(reading.WhyNot.empty()) << name;
  }

  // libheif 1.15 reads a whole file as it opens it: a budget below the size stops it.
  HeldFile file(kFiles + "/damaged-icc.heic");
  std::string whyNot;
  ASSERT_TRUE(file.Reader().ReadHead(whyNot));
  heif::HeifMetadataReader reader;
  // A budget of 600 bytes, below the file's size, makes the read fail rather than be refused. The
  // reason is the fixed 16 MiB text, not the number that was passed.
  const heif::HeifReading spent = reader.Read(file.Reader(), file.Size(), 600);
  EXPECT_EQ(spent.Outcome, heif::HeifOutcome::Failed);
  EXPECT_EQ(spent.WhyNot, "its metadata takes more than the 16 MiB velmora reads of a photo");
  // At most the budget is handed over. The same reader then reads the file under the full budget
  // and hands exactly its size, so LastBytesHanded counts only the last read.
  EXPECT_LE(reader.LastBytesHanded(), 600U);
  EXPECT_EQ(reader.Read(file.Reader(), file.Size(), kBudget).Outcome, heif::HeifOutcome::Read);
  EXPECT_EQ(reader.LastBytesHanded(), file.Size());
}

TEST(LoadLibheif, SaysWhatItCannotLoad) {
  heif::HeifCalls calls;
  std::string whyNot;
  // A library that cannot be opened gives the reason prefix and leaves AllocContext null; the same
  // calls then load from the real soname.
  EXPECT_FALSE(heif::detail::LoadLibheif("libheif-that-is-not.so.1", calls, whyNot));
  EXPECT_EQ(whyNot.rfind("libheif cannot be loaded: ", 0), 0U) << whyNot;
  EXPECT_EQ(calls.AllocContext, nullptr);
  EXPECT_TRUE(heif::detail::LoadLibheif(heif::detail::LibheifSoname(), calls, whyNot)) << whyNot;
}

}  // namespace
}  // namespace velmora
