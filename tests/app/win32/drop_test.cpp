#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "core/errors/resource_strings.h"
#include "support/error_box_watcher.h"
#include "support/program_fixture.h"
#include "support/temp_folder.h"

// Run with TZ=UTC: a stamp's local time is its UTC time.
namespace velmora::win32 {
namespace {

using testing::Exists;
using testing::ReadWholeFile;
using testing::TempFolder;

class DropTest : public testing::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    ASSERT_TRUE(folder_.Valid());
  }

  // A file last written (and, under Wine, created) at the given UTC time.
  std::string Photo(const std::string& name, WORD year, WORD month, WORD day, WORD hour,
                    WORD minute, WORD second, const std::string& content = "") {
    const std::string path = folder_ / name;
    EXPECT_TRUE(testing::WriteWholeFile(path, content.empty() ? name : content)) << path;
    EXPECT_TRUE(
        testing::SetAllStamps(path, testing::UtcFileTime(year, month, day, hour, minute, second)));
    return path;
  }

  // A file stamped in the year 10000, on a file system that keeps such a stamp (Wine's view of
  // a Linux tmpfs does, ext4 clamps it); empty where there is none.
  std::string FutureFile() {
    if (!shm_.Valid()) return {};
    const std::string future = shm_ / "future.txt";
    if (!testing::Exists(future) && !testing::WriteWholeFile(future, "x")) return {};
    const FILETIME farStamp = testing::UtcFileTime(10000, 1, 1, 12, 0, 0);
    if (!testing::SetAllStamps(future, farStamp)) return {};
    if (testing::Ticks(*testing::LastWriteTime(future)) != testing::Ticks(farStamp)) return {};
    return future;
  }

  TempFolder folder_;
  TempFolder shm_{"Z:\\dev\\shm"};
};

struct RenameCase {
  const char* Name;
  const char* Renamed;  // nullptr: keeps its name
};

TEST_F(DropTest, ADropRenamesTheMatchingFilesInTheirFolder) {
  ASSERT_TRUE(CreateDirectoryA((folder_ / "trip.2024").c_str(), nullptr));
  const RenameCase cases[] = {
      {"a.jpg", "20240105090307.jpg"},
      {"upper.JPG", nullptr},  // case for case
      {"archive.tar.png", "20240105090308.png"},
      {".png", "20240105090309.png"},
      {"no dot", nullptr},
      {"trip.2024\\inside", nullptr},
      {"pic.bmp", "20240105090310.bmp"},
      {"ends in a dot.", nullptr},
  };
  std::vector<std::string> dropped;
  WORD second = 7;
  for (const RenameCase& c : cases) {
    dropped.push_back(Photo(c.Name, 2024, 1, 5, 9, 3, c.Renamed != nullptr ? second++ : 0));
  }
  const HDROP drop = Drop(dropped);

  for (const RenameCase& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.Renamed == nullptr) {
      EXPECT_TRUE(Exists(folder_ / c.Name));
    } else {
      EXPECT_FALSE(Exists(folder_ / c.Name));
      EXPECT_EQ(ReadWholeFile(folder_ / c.Renamed), c.Name);
    }
  }
  EXPECT_EQ(Form1->ListBox1->Count(), 0u);
  // DragFinish released the drop.
  EXPECT_EQ(GlobalSize(drop), 0u);
}

TEST_F(DropTest, TwoFilesWithTheSameNameKeepTheLaterOnesNameAndBothContents) {
  const std::string first = Photo("first.jpg", 2024, 1, 5, 9, 3, 7, "one");
  const std::string second = Photo("second.jpg", 2024, 1, 5, 9, 3, 7, "two");
  const std::string taken = Photo("20240105090308.png", 2024, 1, 5, 9, 3, 8, "three");
  const std::string third = Photo("third.png", 2024, 1, 5, 9, 3, 8, "four");
  Drop({first, second, third});
  EXPECT_EQ(ReadWholeFile(folder_ / "20240105090307.jpg"), "one");
  EXPECT_EQ(ReadWholeFile(second), "two");
  EXPECT_EQ(ReadWholeFile(taken), "three");
  EXPECT_EQ(ReadWholeFile(third), "four");
  EXPECT_EQ(Form1->ListBox1->Count(), 0u);
}

TEST_F(DropTest, ThePatternAndTheStampChoiceAreReadFromTheControls) {
  Form1->Edit1->SetText("yyyy-mm-dd hh-mm 'at' AMPM");
  SendMessageA(Form1->RadioButton1->Handle(), BM_CLICK, 0, 0);
  Pump();
  const std::string photo = Photo("p.png", 2023, 12, 31, 13, 45, 0);
  Drop({photo});
  // Wine keeps no birth time; its creation stamp is the last write, which names the file here.
  // The hour is on the 12-hour clock for the AMPM behind it, whose text is the locale's.
  EXPECT_TRUE(Exists(folder_ / "2023-12-31 01-45 at PM.png"));
}

TEST_F(DropTest, APatternWithABackslashMovesTheFileIntoAnExistingSubfolder) {
  ASSERT_TRUE(CreateDirectoryA((folder_ / "2024").c_str(), nullptr));
  Form1->Edit1->SetText("yyyy'\\'mmdd");
  const std::string inside = Photo("a.jpg", 2024, 1, 5, 9, 3, 7);
  const std::string missing = Photo("b.jpg", 2025, 2, 6, 9, 3, 7);
  Drop({inside, missing});
  EXPECT_TRUE(Exists(folder_ / "2024\\0105.jpg"));
  EXPECT_TRUE(Exists(missing));
}

// A dropped path longer than the 260 bytes of the drop's buffer is listed cut; the cut path
// names no file the ANSI calls can open, so it is passed over without a word.
TEST_F(DropTest, APathLongerThanTheBufferIsPassedOver) {
  const std::string longPath = folder_ / (std::string(300, 'x') + ".jpg");
  testing::ErrorBoxWatcher watcher(GetCurrentThreadId(), Window(), 2000);
  Drop({longPath});
  EXPECT_FALSE(watcher.Result().Seen);
  EXPECT_EQ(Form1->ListBox1->Count(), 0u);
}

TEST_F(DropTest, ADropWithoutPathsRunsTheBatchOverWhatTheListHolds) {
  Drop({});
  EXPECT_EQ(Form1->ListBox1->Count(), 0u);
}

// A stamp after 9999 ends the batch with the date error of MakeDateSerial, also on an entry whose
// extension does not match; the box shows it, the list keeps every entry, and after the box the
// program goes on and the next drop handles the kept entries first.
TEST_F(DropTest, AnErrorShowsTheBoxKeepsTheListAndTheNextDropGoesOn) {
  const std::string future = FutureFile();
  if (future.empty()) GTEST_SKIP() << "no file system here keeps a stamp past 9999";
  const std::string before = Photo("before.jpg", 2024, 1, 5, 9, 3, 7);
  const std::string after = Photo("after.jpg", 2024, 1, 5, 9, 3, 8);

  testing::SeenErrorBox seen;
  {
    testing::ErrorBoxWatcher watcher(GetCurrentThreadId(), Window());
    Drop({before, future, after});
    seen = watcher.Result();
  }
  ASSERT_TRUE(seen.Seen);
  EXPECT_EQ(seen.Title, App().Title());
  EXPECT_EQ(seen.Text, std::string(resource_strings::kDateEncodeError) + ".");
  EXPECT_EQ(seen.Owner, Window());
  EXPECT_FALSE(seen.MainWindowEnabled);

  EXPECT_TRUE(IsWindowEnabled(Window()));
  EXPECT_EQ(ListEntries(), (std::vector<std::string>{before, future, after}));
  EXPECT_TRUE(Exists(folder_ / "20240105090307.jpg"));
  EXPECT_TRUE(Exists(after));

  // The stamp mended, the next drop runs over the kept entries first, then its own.
  ASSERT_TRUE(testing::SetAllStamps(future, testing::UtcFileTime(2024, 1, 5, 9, 3, 9)));
  const std::string next = Photo("next.bmp", 2024, 1, 5, 9, 3, 10);
  Drop({next});
  EXPECT_TRUE(Exists(folder_ / "20240105090308.jpg"));
  EXPECT_TRUE(Exists(folder_ / "20240105090310.bmp"));
  EXPECT_TRUE(Exists(future));
  EXPECT_EQ(Form1->ListBox1->Count(), 0u);
}

// An error that escapes a message handler inside the running loop is shown, and the loop goes
// on: the window closes afterwards as usual, with exit status 0.
TEST_F(DropTest, TheLoopGoesOnAfterAnError) {
  const std::string future = FutureFile();
  if (future.empty()) GTEST_SKIP() << "no file system here keeps a stamp past 9999";
  PostMessageA(Window(), WM_DROPFILES, reinterpret_cast<WPARAM>(testing::MakeShellDrop({future})),
               0);
  testing::ErrorBoxWatcher watcher(GetCurrentThreadId(), Window(), 15000, true);
  EXPECT_EQ(program_->Run(SW_SHOWNORMAL), 0);
  EXPECT_TRUE(watcher.Result().Seen);
  EXPECT_FALSE(IsWindow(Window()));
}

// A path the file services cannot open (gone, a folder, held by another) is passed over
// without a word, matching or not.
TEST_F(DropTest, AFileThatCannotBeOpenedIsPassedOverSilently) {
  const std::string held = Photo("held.jpg", 2024, 1, 5, 9, 3, 7);
  HANDLE holder = CreateFileA(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(CreateDirectoryA((folder_ / "album.png").c_str(), nullptr));
  const std::string fine = Photo("fine.bmp", 2024, 1, 5, 9, 3, 8);
  testing::ErrorBoxWatcher watcher(GetCurrentThreadId(), Window(), 2000);
  Drop({held, folder_ / "gone.jpg", folder_ / "album.png", fine});
  EXPECT_FALSE(watcher.Result().Seen);
  CloseHandle(holder);
  EXPECT_TRUE(Exists(held));
  EXPECT_TRUE(Exists(folder_ / "album.png"));
  EXPECT_TRUE(Exists(folder_ / "20240105090308.bmp"));
  EXPECT_EQ(Form1->ListBox1->Count(), 0u);
}

}  // namespace
}  // namespace velmora::win32
