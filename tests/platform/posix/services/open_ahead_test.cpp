#include "platform/posix/services/open_ahead.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/batch/relative_report_observer.h"
#include "core/batch/rename_batch.h"
#include "core/errors/exception.h"
#include "platform/posix/batch_case_files.h"
#include "platform/posix/read/descriptor_date_reader.h"
#include "platform/posix/services/posix_file_services.h"
#include "platform/posix/test_files.h"

// A batch whose files are opened ahead, on the command's services, against the same batch on
// the window's services, which open each file in its turn: on the same files, both must tell of
// every entry alike and leave the same names. The cases are those where a move of the batch
// changes what a later entry names, or a file is the batch's own twice.

namespace velmora {
namespace {

using testing::BatchResult;
using testing::CaseEntries;
using testing::CaseFiles;
using testing::FilesLeft;
using testing::LocalSeconds;
using testing::MakeFile;
using testing::NamesIn;
using testing::ReadFile;
using testing::RelativeReportObserver;
using testing::SecondsOfNewYear;
using testing::TempFolder;
using testing::WriteFile;

const std::int64_t kJan5 = LocalSeconds(2024, 1, 5, 9, 3, 7);

struct BatchCase {
  const char* Name;
  CaseFiles Make;
  CollisionChoice OnCollision = CollisionChoice::Keep;
};

std::size_t OpenDescriptors() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

BatchResult RunCase(const BatchCase& c, posix::PosixFileServices::LockHold hold,
                    const std::string& where = TempFolder::DefaultBase()) {
  const TempFolder folder(where);
  const std::string base = folder.Path() + "/";
  VectorBatchList list(CaseEntries(c.Make, folder.Path()));
  posix::PosixFileServices files(hold);
  RegionalFormats formats;
  SystemLocale locale;
  NoEraTextService eras;
  const NamingContext naming{formats, locale, eras};
  BatchSettings settings;
  settings.Moves.OnCollision = c.OnCollision;
  RelativeReportObserver observer(base);
  try {
    RunRenameBatch(list, settings, files, naming, kPosixPathSyntax, &observer);
  } catch (const Exception& error) {
    observer.lines.push_back("stopped: " + error.Message());
  }
  return BatchResult{observer.lines, FilesLeft(folder.Path(), c.Name,
                                               [](const std::string& bytes) { return bytes; })};
}

std::vector<std::string> Names(const std::string& stem, int count) {
  std::vector<std::string> names;
  for (int index = 0; index < count; ++index) {
    names.push_back(stem + std::to_string(index) + ".jpg");
  }
  return names;
}

const BatchCase kCases[] = {
    {"a file listed twice",
     [](const std::string& folder) {
       MakeFile(folder + "/a.jpg", kJan5, "a");
       return std::vector<std::string>{"a.jpg", "a.jpg"};
     }},
    {"two names of one file",
     [](const std::string& folder) {
       MakeFile(folder + "/a.jpg", kJan5, "a");
       std::filesystem::create_hard_link(folder + "/a.jpg", folder + "/b.jpg");
       return std::vector<std::string>{"a.jpg", "b.jpg"};
     }},
    {"a move makes the name of a later entry",
     [](const std::string& folder) {
       MakeFile(folder + "/a.jpg", kJan5, "a");
       return std::vector<std::string>{"a.jpg", "20240105090307.jpg"};
     }},
    {"a move frees the new name of a later entry",
     [](const std::string& folder) {
       MakeFile(folder + "/20240105090307.jpg", kJan5 + 1, "first");
       MakeFile(folder + "/y.jpg", kJan5, "second");
       return std::vector<std::string>{"20240105090307.jpg", "y.jpg"};
     }},
    {"a link and the file it names",
     [](const std::string& folder) {
       MakeFile(folder + "/a.jpg", kJan5, "a");
       std::filesystem::create_symlink("a.jpg", folder + "/link.jpg");
       return std::vector<std::string>{"link.jpg", "a.jpg", "link.jpg"};
     },
     CollisionChoice::Suffix},
    {"one stamp for many, numbered",
     [](const std::string& folder) {
       std::vector<std::string> names = Names("same", 12);
       for (const std::string& name : names) {
         MakeFile(folder + "/" + name, kJan5, name);
       }
       return names;
     },
     CollisionChoice::Suffix},
    {"more files than are opened ahead, some twice, some missing, a FIFO",
     [](const std::string& folder) {
       std::vector<std::string> names = Names("f", 300);
       for (std::size_t index = 0; index < names.size(); ++index) {
         if (index % 7 != 3) {
           MakeFile(folder + "/" + names[index], kJan5 + static_cast<std::int64_t>(index / 2),
                    names[index]);
         }
       }
       ::mkfifo((folder + "/fifo.jpg").c_str(), 0600);
       std::vector<std::string> entries;
       for (std::size_t index = 0; index < names.size(); ++index) {
         entries.push_back(names[index]);
         if (index % 10 == 0) {
           entries.push_back(names[index / 2]);
         }
         if (index == 150) {
           entries.push_back("fifo.jpg");
         }
       }
       return entries;
     },
     CollisionChoice::Suffix},
};

TEST(OpenAhead, BatchTellsAndLeavesWhatAnInTurnBatchDoes) {
  const std::size_t descriptors = OpenDescriptors();
  for (const BatchCase& c : kCases) {
    const BatchResult inTurn = RunCase(c, posix::PosixFileServices::LockHold::WhileOpened);
    const BatchResult ahead = RunCase(c, posix::PosixFileServices::LockHold::ThroughMove);
    EXPECT_EQ(ahead.Lines, inTurn.Lines) << c.Name;
    EXPECT_EQ(ahead.Files, inTurn.Files) << c.Name;
  }
  EXPECT_EQ(OpenDescriptors(), descriptors);
}

TEST(OpenAhead, BatchStoppedByAStampLeavesTheRestAsItWas) {
  // A year past 9999 ends the batch at its entry: the files after it, opened ahead, keep their
  // names and no lock. Only tmpfs keeps such a stamp.
  const TempFolder probe("/dev/shm");
  if (!testing::IsTmpfs(probe.Path())) {
    GTEST_SKIP() << "/dev/shm is not tmpfs";
  }
  const BatchCase stopped{"a stamp past 9999 halfway", [](const std::string& folder) {
                            std::vector<std::string> names = Names("f", 100);
                            for (std::size_t index = 0; index < names.size(); ++index) {
                              MakeFile(folder + "/" + names[index],
                                       kJan5 + static_cast<std::int64_t>(index), names[index]);
                            }
                            testing::SetWriteStamp(folder + "/f50.jpg", SecondsOfNewYear(10000));
                            return names;
                          }};
  const BatchResult inTurn =
      RunCase(stopped, posix::PosixFileServices::LockHold::WhileOpened, "/dev/shm");
  const BatchResult ahead =
      RunCase(stopped, posix::PosixFileServices::LockHold::ThroughMove, "/dev/shm");
  ASSERT_EQ(inTurn.Lines.size(), 51U);
  EXPECT_EQ(inTurn.Lines.back().rfind("stopped: ", 0), 0U) << inTurn.Lines.back();
  EXPECT_EQ(ahead.Lines, inTurn.Lines);
  EXPECT_EQ(ahead.Files, inTurn.Files);
}

// Whether this process holds a flock on the file of id, as /proc/locks tells without taking it.
bool LockedHere(const posix::FileId& id) {
  std::ifstream locks("/proc/locks");
  // Built by appending: GCC 12 warns, wrongly, of an overlap in "literal" + std::string&&.
  const std::string pid = std::string(" ").append(std::to_string(::getpid())).append(" ");
  const std::string inode = std::string(":").append(std::to_string(id.Inode)).append(" ");
  for (std::string line; std::getline(locks, line);) {
    if (line.find("FLOCK") != std::string::npos && line.find(pid) != std::string::npos &&
        line.find(inode) != std::string::npos) {
      return true;
    }
  }
  return false;
}

posix::FileId IdOf(const std::string& path) {
  struct statx stamps {};
  EXPECT_EQ(::statx(AT_FDCWD, path.c_str(), 0, STATX_INO, &stamps), 0);
  return posix::FileId::Of(stamps);
}

// Waits until the thread ahead holds the lock of id; false after 10 s. One sighting is enough:
// /proc/locks is read in pieces, and where other processes take and drop locks meanwhile (a
// benchmark holding thousands), a later read can pass over a line that is still there.
bool AwaitLock(const posix::FileId& id) {
  for (int tries = 0; tries < 10000; ++tries) {
    if (LockedHere(id)) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

TEST(OpenAhead, WhatTheBatchDoesNotTakeIsLetGo) {
  const TempFolder folder;
  const std::vector<std::string> paths{folder / "a.jpg", folder / "b.jpg", folder / "c.jpg"};
  for (const std::string& path : paths) {
    MakeFile(path, kJan5);
  }
  VectorBatchList list(paths);
  posix::OpenAhead ahead(list, 4);
  const posix::FileId c = IdOf(paths[2]);
  ASSERT_TRUE(AwaitLock(c));

  // Let go of at the caller's asking: the entry is then opened in its turn.
  ahead.Pause();
  EXPECT_TRUE(ahead.LetGo(c));
  EXPECT_FALSE(ahead.LetGo(c));
  ahead.Resume();
  EXPECT_TRUE(testing::HeldFile(paths[2]).Lock());

  // An entry the batch passes by (a dry run's file renamed earlier in it) is let go of too.
  const std::optional<posix::LockedFile> b = ahead.Take(paths[1]);
  ASSERT_TRUE(b.has_value());
  ::close(b->Descriptor);
  EXPECT_TRUE(testing::HeldFile(paths[0]).Lock());
  EXPECT_FALSE(ahead.Take(paths[2]).has_value());
  EXPECT_FALSE(ahead.Take(paths[2]).has_value());
}

// A reader of dates for the tests of the threads that read them: a file's date is the year its
// text begins with, read through the descriptor it is given, and the reader counts its files.
class YearInFile final : public posix::DescriptorDateReader {
 public:
  explicit YearInFile(std::atomic<int>& read) : read_(read) {}
  std::optional<LocalStampFields> TakenAtDescriptor(int descriptor, const std::string&,
                                                    std::string& whyNot) override {
    ++read_;
    char text[8] = {};
    if (::pread(descriptor, text, 4, 0) != 4) {
      whyNot = "no year";
      return std::nullopt;
    }
    LocalStampFields fields;
    fields.Year = std::stoll(text);
    fields.Month = 1;
    fields.Day = 1;
    return fields;
  }

 private:
  std::atomic<int>& read_;
};

class JpegsOnly final : public DatesWanted {
 public:
  bool WantsDate(const std::string& path) const override {
    return path.size() > 4 && path.compare(path.size() - 4, 4, ".jpg") == 0;
  }
};

TEST(OpenAhead, DatesAreReadAheadAndHandedOverWithTheirFiles) {
  const TempFolder folder;
  std::vector<std::string> paths;
  for (int index = 0; index < 200; ++index) {
    paths.push_back(folder / ("f" + std::to_string(index) + (index % 5 == 4 ? ".txt" : ".jpg")));
    WriteFile(paths.back(), std::to_string(2000 + index));
  }
  VectorBatchList list(paths);
  std::atomic<int> read{0};
  const JpegsOnly wanted;
  posix::OpenAhead ahead(
      list, 16,
      posix::DatesAhead{&wanted, [&read] { return std::make_unique<YearInFile>(read); }, 3});
  EXPECT_EQ(ahead.DateThreads(), 3U);
  // The ring's 16 entries are opened first, and the dates of their 13 JPEGs read, before any is
  // taken.
  for (int tries = 0; tries < 10000 && read < 13; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(read.load(), 13);
  int handedOver = 0;
  for (int index = 0; index < 200; ++index) {
    std::optional<posix::LockedFile> file = ahead.Take(paths[static_cast<std::size_t>(index)]);
    ASSERT_TRUE(file.has_value()) << index;
    if (index % 5 == 4) {
      EXPECT_FALSE(file->Date.has_value()) << index;  // none wanted
    } else if (file->Date) {
      ASSERT_TRUE(file->Date->Date.has_value()) << file->Date->WhyNot;
      EXPECT_EQ(file->Date->Date->Year, 2000 + index);
      ++handedOver;
    } else {
      // One not yet begun when its turn came is left to the caller.
      EXPECT_GE(index, 16);
    }
    ::close(file->Descriptor);
  }
  ahead.Stop();
  // Every date read went with its file.
  EXPECT_EQ(read.load(), handedOver);
  EXPECT_GE(handedOver, 13);
}

TEST(OpenAhead, AFileLetGoOrPassedByTakesItsDateAlong) {
  const TempFolder folder;
  std::vector<std::string> paths;
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}) {
    paths.push_back(folder / name);
    WriteFile(paths.back(), "2024");
  }
  VectorBatchList list(paths);
  std::atomic<int> read{0};
  const JpegsOnly wanted;
  posix::OpenAhead ahead(
      list, 8,
      posix::DatesAhead{&wanted, [&read] { return std::make_unique<YearInFile>(read); }, 2});
  ASSERT_TRUE(AwaitLock(IdOf(paths[3])));
  // Let go while its date may be under way: the reader finishes before the file is closed.
  ahead.Pause();
  EXPECT_TRUE(ahead.LetGo(IdOf(paths[1])));
  ahead.Resume();
  EXPECT_TRUE(testing::HeldFile(paths[1]).Lock());
  // a.jpg is passed by; b.jpg, let go, is opened in its turn, with no date of the one let go.
  EXPECT_FALSE(ahead.Take(paths[1]).has_value());
  std::optional<posix::LockedFile> c = ahead.Take(paths[2]);
  ASSERT_TRUE(c.has_value());
  ::close(c->Descriptor);
  EXPECT_TRUE(testing::HeldFile(paths[0]).Lock());
  ahead.Stop();
  EXPECT_TRUE(testing::HeldFile(paths[3]).Lock());
}

}  // namespace
}  // namespace velmora
