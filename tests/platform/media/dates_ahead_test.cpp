#include <gtest/gtest.h>
#include <sched.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/batch/relative_report_observer.h"
#include "core/batch/rename_batch.h"
#include "core/errors/exception.h"
#include "platform/exiv2/photo_files.h"
#include "platform/ffmpeg/video_files.h"
#include "platform/media/media_date_service.h"
#include "platform/posix/batch_case_files.h"
#include "platform/posix/folders/posix_folder_entries.h"
#include "platform/posix/services/posix_file_services.h"
#include "platform/posix/test_files.h"

// A batch with dates taken on the command's file services, which open the entries ahead and
// read their dates on threads of their own, against the same batch on the window's services,
// which open each file and read its date in its turn: on the same files, both must tell of
// every entry alike and leave the same names. The cases are those where a move of the batch
// changes what a later entry names, a file is the batch's own twice, or a group's date comes
// from another of its files. The program runs with TZ=Europe/Berlin.

namespace velmora {
namespace {

using testing::BatchResult;
using testing::CaseEntries;
using testing::CaseFiles;
using testing::FilesLeft;
using testing::MakeJpeg;
using testing::NamesIn;
using testing::ReadFile;
using testing::RelativeReportObserver;
using testing::TempFolder;
using testing::WriteFile;

constexpr char kDate[] = "Exif.Photo.DateTimeOriginal";

struct DatesCase {
  const char* Name;
  CaseFiles Make;
  CollisionChoice OnCollision = CollisionChoice::Keep;
  bool Pair = false;
};

BatchResult RunCase(const DatesCase& c, posix::PosixFileServices::LockHold hold) {
  const TempFolder folder;
  const std::string base = folder.Path() + "/";
  VectorBatchList list(CaseEntries(c.Make, folder.Path()));
  posix::PosixFileServices files(hold);
  MediaDateService photos;
  files.ReadDatesWith(photos, [] { return std::make_unique<MediaDateService>(); });
  posix::PosixFolderEntries folderNames;
  RegionalFormats formats;
  SystemLocale locale;
  NoEraTextService eras;
  const NamingContext naming{formats, locale, eras};
  BatchSettings settings;
  settings.Extensions = {"jpg", "JPG", "png", "heic", "mp4", "MOV", "txt"};
  settings.Moves.OnCollision = c.OnCollision;
  settings.Pair = c.Pair;
  RelativeReportObserver observer(base);
  try {
    RunRenameBatch(list, settings, BatchServices{files, &photos, &folderNames}, naming,
                   kPosixPathSyntax, &observer);
  } catch (const Exception& error) {
    observer.lines.push_back("stopped: " + error.Message());
  }
  return BatchResult{observer.lines, FilesLeft(folder.Path(), c.Name, [](const std::string& bytes) {
                       return std::to_string(std::hash<std::string>{}(bytes));
                     })};
}

// A JPEG taken at the Exif date and time text given ("2024:01:05 09:03:07").
void MakeTaken(const std::string& path, const std::string& taken) {
  MakeJpeg(path, {{kDate, taken}, {"Exif.Image.Make", path.substr(path.rfind('/') + 1)}});
}

std::string Minute(int minute, int second) {
  char text[32];
  std::snprintf(text, sizeof text, "2024:01:05 09:%02d:%02d", minute % 60, second % 60);
  return text;
}

const DatesCase kCases[] = {
    {"a move makes the name of a later entry",
     [](const std::string& folder) {
       MakeTaken(folder + "/a.jpg", "2024:01:05 09:03:07");
       return std::vector<std::string>{"a.jpg", "20240105090307.jpg"};
     }},
    {"a move frees the name of a later entry",
     [](const std::string& folder) {
       MakeTaken(folder + "/20240105090307.jpg", "2024:01:05 09:03:08");
       MakeTaken(folder + "/y.jpg", "2024:01:05 09:03:07");
       return std::vector<std::string>{"20240105090307.jpg", "y.jpg"};
     }},
    {"one file listed twice and under two names",
     [](const std::string& folder) {
       MakeTaken(folder + "/a.jpg", "2024:01:05 09:03:07");
       std::filesystem::create_hard_link(folder + "/a.jpg", folder + "/b.jpg");
       std::filesystem::create_symlink("a.jpg", folder + "/link.jpg");
       return std::vector<std::string>{"a.jpg", "a.jpg", "b.jpg", "link.jpg", "b.jpg"};
     },
     CollisionChoice::Suffix},
    {"pairs named after one of their files, one pair a single file by two names",
     [](const std::string& folder) {
       // No date in the JPEG, one in the HEIF beside it.
       MakeJpeg(folder + "/IMG_1.JPG", {{"Exif.Image.Make", "Velmora"}});
       testing::MakeHeif(folder + "/IMG_1.heic", {{kDate, "2024:01:06 10:00:00"}});
       MakeTaken(folder + "/IMG_2.jpg", "2024:01:07 11:00:00");
       MakeTaken(folder + "/IMG_2.png", "2024:01:07 11:00:01");
       MakeTaken(folder + "/IMG_3.JPG", "2024:01:08 12:00:00");
       std::filesystem::create_hard_link(folder + "/IMG_3.JPG", folder + "/IMG_3.jpg");
       std::vector<std::string> entries{"IMG_1.JPG", "IMG_1.heic", "IMG_2.jpg",
                                        "IMG_2.png", "IMG_3.JPG",  "IMG_3.jpg"};
       if (testing::HaveFfmpeg()) {
         // A Live Photo: named after its picture, whichever comes first.
         testing::MakeVideo(folder + "/IMG_4.MOV",
                            {"-metadata", "creation_time=2024-06-01T10:00:00Z"});
         MakeTaken(folder + "/IMG_4.JPG", "2024:06:01 12:00:03");
         entries.insert(entries.end(), {"IMG_4.MOV", "IMG_4.JPG"});
       }
       return entries;
     },
     CollisionChoice::Suffix, true},
    {"more files than are opened ahead, some alike, some twice, some without a date or unreadable",
     [](const std::string& folder) {
       std::vector<std::string> entries;
       for (int index = 0; index < 240; ++index) {
         const std::string name = "f" + std::to_string(index) + ".jpg";
         switch (index % 11) {
           case 3:
             break;  // listed, never made
           case 5:
             MakeJpeg(folder + "/" + name, {{"Exif.Image.Make", "Velmora"}});
             break;
           case 7:
             WriteFile(folder + "/" + name,
                       "\xFF\xD8\xFF\xE1\x01\x00"
                       "Exif");
             break;
           default:
             // Two files a second: the second one takes a number.
             MakeTaken(folder + "/" + name, Minute(index / 120, index / 2));
         }
         entries.push_back(name);
         if (index % 10 == 0) {
           entries.push_back("f" + std::to_string(index / 2) + ".jpg");
         }
         if (index == 120) {
           ::mkfifo((folder + "/fifo.jpg").c_str(), 0600);
           entries.push_back("fifo.jpg");
           testing::MakeFile(folder + "/notes.txt", testing::LocalSeconds(2024, 1, 5, 9, 3, 7));
           entries.push_back("notes.txt");
         }
       }
       return entries;
     },
     CollisionChoice::Suffix},
};

// The processors this thread, and the threads it starts, may run on: the first two of them
// while the object lasts, as taskset -c 0,1 gives a process.
class OnTwoProcessors {
 public:
  OnTwoProcessors() {
    CPU_ZERO(&saved_);
    ::sched_getaffinity(0, sizeof saved_, &saved_);
    cpu_set_t two;
    CPU_ZERO(&two);
    int kept = 0;
    for (std::size_t cpu = 0; cpu < CPU_SETSIZE && kept < 2; ++cpu) {
      if (CPU_ISSET(cpu, &saved_)) {
        CPU_SET(cpu, &two);
        ++kept;
      }
    }
    ::sched_setaffinity(0, sizeof two, &two);
  }
  ~OnTwoProcessors() { ::sched_setaffinity(0, sizeof saved_, &saved_); }
  OnTwoProcessors(const OnTwoProcessors&) = delete;
  OnTwoProcessors& operator=(const OnTwoProcessors&) = delete;

 private:
  cpu_set_t saved_;
};

TEST(DatesAhead, BatchTellsAndLeavesWhatABatchThatReadsEachDateInTurnDoes) {
  cpu_set_t processors;
  CPU_ZERO(&processors);
  ASSERT_EQ(::sched_getaffinity(0, sizeof processors, &processors), 0);
  if (posix::PosixFileServices::DateThreadsFor(static_cast<std::size_t>(CPU_COUNT(&processors))) ==
      0) {
    GTEST_SKIP() << "one processor: no date is read ahead";
  }
  for (const DatesCase& c : kCases) {
    const BatchResult inTurn = RunCase(c, posix::PosixFileServices::LockHold::WhileOpened);
    const BatchResult ahead = RunCase(c, posix::PosixFileServices::LockHold::ThroughMove);
    EXPECT_EQ(ahead.Lines, inTurn.Lines) << c.Name;
    EXPECT_EQ(ahead.Files, inTurn.Files) << c.Name;
    // One reading thread, which the batch outruns and helps.
    const OnTwoProcessors two;
    const BatchResult one = RunCase(c, posix::PosixFileServices::LockHold::ThroughMove);
    EXPECT_EQ(one.Lines, inTurn.Lines) << c.Name << ", on two processors";
    EXPECT_EQ(one.Files, inTurn.Files) << c.Name << ", on two processors";
  }
}

TEST(DatesAhead, ReadersAreOneFewerThanTheProcessorsAndNoneOnOne) {
  EXPECT_EQ(posix::PosixFileServices::DateThreadsFor(1), 0U);
  EXPECT_EQ(posix::PosixFileServices::DateThreadsFor(2), 1U);
  EXPECT_EQ(posix::PosixFileServices::DateThreadsFor(8), 7U);
  EXPECT_EQ(posix::PosixFileServices::DateThreadsFor(256), 16U);
}

}  // namespace
}  // namespace velmora
