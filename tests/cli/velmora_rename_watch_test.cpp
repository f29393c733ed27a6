#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/command_runner.h"
#include "cli/running_watch.h"
#include "platform/posix/test_files.h"

// velmora-rename --watch with real writers: a file appended to, a large cp, a copier's
// temporary name, a folder moved in, a Live Photo and a sidecar that land apart, bursts, a stop
// and a restart, an --undo beside it, its own renames, and the listing of --poll. The program
// runs with TZ=Europe/Berlin and LC_ALL=C; every wait ends as soon as what it waits for is
// there, and only a hang reaches its limit.

namespace velmora {
namespace {

using namespace std::chrono_literals;
using testing::Exists;
using testing::MakeFile;
using testing::NamesIn;
using testing::Occurrences;
using testing::RunningWatch;
using testing::TempFolder;
using testing::WaitUntil;

std::int64_t At(int hour, int minute, int second) {
  return testing::LocalSeconds(2024, 6, 1, hour, minute, second);
}

testing::CommandResult RunCommand(std::vector<std::string> args) {
  return testing::RunProgram(VELMORA_RENAME, std::move(args));
}

// A watch of args, once its first run is over.
class Watch {
 public:
  explicit Watch(std::vector<std::string> args) : watch_(VELMORA_RENAME, std::move(args)) {
    started_ =
        WaitUntil([this] { return watch_.Watching() || watch_.Ended(); }) && watch_.Watching();
  }
  RunningWatch* operator->() { return &watch_; }
  bool Started() const { return started_; }

 private:
  RunningWatch watch_;
  bool started_ = false;
};

// Writes path in pieces, a piece every tenth of a second for seconds, through one descriptor
// kept open, as a slow download does; after each pause, whether path still bore its name.
bool AppendSlowly(const std::string& path, std::chrono::milliseconds span) {
  const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  bool stayed = file >= 0;
  const std::string piece(4096, 'x');
  for (auto written = 0ms; written < span && stayed; written += 100ms) {
    stayed = ::write(file, piece.data(), piece.size()) == static_cast<ssize_t>(piece.size());
    std::this_thread::sleep_for(100ms);
    stayed = stayed && Exists(path);
  }
  ::close(file);
  return stayed;
}

std::uintmax_t SizeOf(const std::string& path) {
  return std::filesystem::file_size(path);
}

// Whether a file written now takes a later second as its last write than the file at path: the
// clock the kernel stamps files with has gone past that second.
bool StampsLaterThan(const std::string& path) {
  struct stat file {};
  timespec now{};
  return ::stat(path.c_str(), &file) == 0 && ::clock_gettime(CLOCK_REALTIME_COARSE, &now) == 0 &&
         now.tv_sec > file.st_mtim.tv_sec;
}

TEST(Watch, AFileBeingWrittenIsTakenOnlyOnceItsWriterStops) {
  TempFolder in;
  Watch watch({"--watch", "--settle", "0.5", in.Path()});
  ASSERT_TRUE(watch.Started()) << watch->Err();
  EXPECT_TRUE(AppendSlowly(in / "download.jpg", 1500ms)) << "taken while it was written";
  ASSERT_TRUE(WaitUntil([&] { return !Exists(in / "download.jpg"); })) << watch->Err();
  const std::vector<std::string> names = NamesIn(in.Path());
  ASSERT_EQ(names.size(), 1U);
  EXPECT_EQ(SizeOf(in / names.front()), 15U * 4096);

  // A large file copied in with cp lands whole under its new name.
  TempFolder elsewhere;
  const std::string source = elsewhere / "large.jpg";
  ASSERT_EQ(std::system(("head -c 64M /dev/urandom > '" + source + "'").c_str()), 0);
  // Named by its last write, as the first file is: copied within that file's second, it would
  // claim the same name.
  ASSERT_TRUE(WaitUntil([&] { return StampsLaterThan(in / names.front()); }));
  ASSERT_EQ(std::system(("cp '" + source + "' '" + in.Path() + "/large.jpg'").c_str()), 0);
  ASSERT_TRUE(WaitUntil([&] { return !Exists(in / "large.jpg"); })) << watch->Err();
  ASSERT_TRUE(WaitUntil([&] { return NamesIn(in.Path()).size() == 2; }));
  std::string copy;
  for (const std::string& name : NamesIn(in.Path())) {
    copy = name != names.front() ? name : copy;
  }
  EXPECT_EQ(std::system(("cmp -s '" + source + "' '" + in.Path() + "/" + copy + "'").c_str()), 0);
  EXPECT_EQ(watch->Stop(), 0);
  EXPECT_EQ(watch->Err().find("kept"), std::string::npos) << watch->Err();
}

TEST(Watch, HiddenAndTemporaryNamesAreNeverTakenAndTheCopiersRenameIs) {
  // Every one of them has an extension of the list: only its name keeps it.
  const std::vector<std::string> never = {".IMG_1.jpg",
                                          "IMG_2.jpg.part",
                                          "IMG_3.jpg.crdownload",
                                          "IMG_4.jpg.tmp",
                                          "IMG_5.jpg.!sync",
                                          "~$IMG_6.jpg",
                                          ".syncthing.IMG_7.jpg.tmp",
                                          ".IMG_8.jpg.velmora-partial",
                                          ".IMG_9.jpg.Xa3b9Q"};
  TempFolder in;
  MakeFile(in / ".before.jpg", At(9, 0, 0));
  MakeFile(in / "before.jpg.part", At(9, 0, 0));
  Watch watch({"--watch", "--settle", "0.2", "--extensions",
               "jpg,part,crdownload,tmp,!sync,velmora-partial,Xa3b9Q", in.Path()});
  ASSERT_TRUE(watch.Started()) << watch->Err();
  for (std::size_t index = 0; index < never.size(); ++index) {
    MakeFile(in / never[index], At(10, 0, static_cast<int>(index)));
  }
  // A file that is taken shows that the names before it were seen and passed over.
  MakeFile(in / "IMG_10.jpg", At(10, 0, 10));
  ASSERT_TRUE(WaitUntil([&] { return Exists(in / "20240601100010.jpg"); })) << watch->Err();
  for (const std::string& name : never) {
    EXPECT_TRUE(Exists(in / name)) << name;
  }
  EXPECT_TRUE(Exists(in / ".before.jpg"));
  EXPECT_TRUE(Exists(in / "before.jpg.part"));
  // rsync and the browsers rename the whole file to its own name: that name arrives.
  ASSERT_EQ(::rename((in / "IMG_2.jpg.part").c_str(), (in / "IMG_2.jpg").c_str()), 0);
  ASSERT_EQ(::rename((in / ".IMG_9.jpg.Xa3b9Q").c_str(), (in / "IMG_9.jpg").c_str()), 0);
  EXPECT_TRUE(WaitUntil([&] { return !Exists(in / "IMG_2.jpg") && !Exists(in / "IMG_9.jpg"); }))
      << watch->Out() << watch->Err();
  EXPECT_EQ(watch->Stop(), 0);
  EXPECT_EQ(Occurrences(watch->Out(), " -> "), 3U) << watch->Out();
}

TEST(Watch, AFolderMadeOrMovedIntoTheTreeIsWatchedAndItsFilesTaken) {
  TempFolder in;
  TempFolder elsewhere;
  Watch watch({"--watch", "-r", "--settle", "0.2", in.Path()});
  ASSERT_TRUE(watch.Started()) << watch->Err();
  std::filesystem::create_directories(elsewhere / "trip/day2");
  std::filesystem::create_directories(elsewhere / "trip/.thumbnails");
  MakeFile(elsewhere / "trip/a.jpg", At(8, 0, 0));
  MakeFile(elsewhere / "trip/day2/b.jpg", At(8, 0, 1));
  MakeFile(elsewhere / "trip/.thumbnails/c.jpg", At(8, 0, 2));
  ASSERT_EQ(::rename((elsewhere / "trip").c_str(), (in / "trip").c_str()), 0);
  ASSERT_TRUE(WaitUntil([&] {
    return Exists(in / "trip/20240601080000.jpg") && Exists(in / "trip/day2/20240601080001.jpg");
  })) << watch->Err();
  // The folders moved in are watched from now on, and so is one made there.
  MakeFile(in / "trip/day2/late.jpg", At(8, 0, 3));
  std::filesystem::create_directories(in / "new/deeper");
  MakeFile(in / "new/deeper/d.jpg", At(8, 0, 4));
  EXPECT_TRUE(WaitUntil([&] {
    return Exists(in / "trip/day2/20240601080003.jpg") &&
           Exists(in / "new/deeper/20240601080004.jpg");
  })) << watch->Err();
  EXPECT_TRUE(Exists(in / "trip/.thumbnails/c.jpg")) << "a hidden folder is no inbox";
  EXPECT_EQ(watch->Stop(), 0);
}

TEST(Watch, AFolderRemovedAndMadeAgainAtItsPathIsWatchedAgain) {
  TempFolder in;
  std::filesystem::create_directories(in / "day");
  Watch watch({"--watch", "-r", "--settle", "0.2", in.Path()});
  ASSERT_TRUE(watch.Started()) << watch->Err();
  // The new folder is another one even where it bears the inode the old one left, as ext4
  // gives an inode freed a moment ago to the next folder made.
  watch->Pause();
  ASSERT_EQ(::rmdir((in / "day").c_str()), 0);
  ASSERT_EQ(::mkdir((in / "day").c_str(), 0755), 0);
  watch->Resume();
  MakeFile(in / "day/a.jpg", At(8, 0, 0));
  EXPECT_TRUE(WaitUntil([&] { return Exists(in / "day/20240601080000.jpg"); })) << watch->Err();
  EXPECT_EQ(watch->Stop(), 0);
}

TEST(Watch, ACompanionThatLandsApartFromItsFileSharesItsName) {
  TempFolder in;
  Watch watch({"--watch", "--pair", "--extensions", "HEIC,MOV,jpg", "--settle", "0.4", in.Path()});
  ASSERT_TRUE(watch.Started()) << watch->Err();
  // Within the settle time the folder is not quiet yet: one batch takes both.
  MakeFile(in / "IMG_1.HEIC", At(12, 0, 0));
  std::this_thread::sleep_for(100ms);
  MakeFile(in / "IMG_1.MOV", At(11, 59, 58));
  ASSERT_TRUE(WaitUntil([&] { return Occurrences(watch->Out(), " renamed, ") == 2; }))
      << watch->Err();
  EXPECT_NE(watch->Out().find("2 renamed, 0 kept"), std::string::npos) << watch->Out();
  EXPECT_TRUE(Exists(in / "20240601120000.HEIC"));
  EXPECT_TRUE(Exists(in / "20240601120000.MOV"));

  // Long after: the video follows its picture's new name, not its own date.
  MakeFile(in / "IMG_2.HEIC", At(13, 0, 0));
  ASSERT_TRUE(WaitUntil([&] { return Exists(in / "20240601130000.HEIC"); })) << watch->Err();
  MakeFile(in / "IMG_2.MOV", At(12, 59, 57));
  // And a photo's sidecars, beside its stem and beside its whole name.
  MakeFile(in / "IMG_3.jpg", At(14, 0, 0));
  ASSERT_TRUE(WaitUntil([&] { return Exists(in / "20240601140000.jpg"); })) << watch->Err();
  MakeFile(in / "IMG_3.xmp", At(15, 0, 0));
  MakeFile(in / "IMG_3.jpg.xmp", At(15, 0, 0));
  EXPECT_TRUE(WaitUntil([&] {
    return Exists(in / "20240601130000.MOV") && Exists(in / "20240601140000.xmp") &&
           Exists(in / "20240601140000.jpg.xmp");
  })) << watch->Out()
      << watch->Err();
  EXPECT_EQ(watch->Stop(), 0);
  EXPECT_EQ(NamesIn(in.Path()).size(), 7U);
}

// A burst of files, each with a stamp of its own; their names once renamed.
std::vector<std::string> WriteBurst(const TempFolder& in, int count) {
  std::vector<std::string> renamed;
  for (int index = 0; index < count; ++index) {
    const std::int64_t stamp = At(6, 0, 0) + index;
    MakeFile(in / ("IMG_" + std::to_string(10000 + index) + ".jpg"), stamp);
    renamed.push_back(std::to_string(stamp));
  }
  return renamed;
}

bool AllRenamed(const TempFolder& in, std::size_t count) {
  const std::vector<std::string> names = NamesIn(in.Path());
  return names.size() == count && std::none_of(names.begin(), names.end(), [](const auto& name) {
           return name.rfind("IMG_", 0) == 0;
         });
}

constexpr int kBurst = 10000;

TEST(Watch, ABurstOfThousandsIsHandledWholeAndEachFileOnce) {
  TempFolder in;
  Watch watch({"--watch", "--settle", "0.3", in.Path()});
  ASSERT_TRUE(watch.Started()) << watch->Err();
  WriteBurst(in, kBurst);
  ASSERT_TRUE(WaitUntil([&] { return AllRenamed(in, kBurst); })) << watch->Err();
  ASSERT_TRUE(WaitUntil([&] {
    return Occurrences(watch->Out(), " renamed, ") >= 2;
  }));  // the first run's count, then the burst's
  EXPECT_EQ(watch->Stop(), 0);
  EXPECT_EQ(Occurrences(watch->Out(), " -> "), static_cast<std::size_t>(kBurst));
  EXPECT_EQ(watch->Err().find("kept"), std::string::npos) << watch->Err();
}

TEST(Watch, AStopEndsItAtOnceWithStatusZeroAndARestartTakesTheRest) {
  for (const int signal : {SIGINT, SIGTERM}) {
    TempFolder in;
    Watch idle({"--watch", in.Path()});
    ASSERT_TRUE(idle.Started()) << idle->Err();
    EXPECT_EQ(idle->Stop(signal), 0) << signal;
  }
  TempFolder in;
  {
    Watch watch({"--watch", "--settle", "0.2", in.Path()});
    ASSERT_TRUE(watch.Started()) << watch->Err();
    WriteBurst(in, kBurst);
    // Stopped as its batch begins: the group at hand is finished, the rest waits.
    ASSERT_TRUE(WaitUntil([&] { return watch->Out().find(" -> ") != std::string::npos; }));
    EXPECT_EQ(watch->Stop(SIGTERM), 0) << watch->Err();
  }
  MakeFile(in / "while-down.jpg", At(5, 0, 0));
  Watch again({"--watch", "--settle", "0.2", in.Path()});
  ASSERT_TRUE(again.Started()) << again->Err();
  EXPECT_TRUE(AllRenamed(in, kBurst + 1)) << again->Err();
  EXPECT_TRUE(Exists(in / "20240601050000.jpg"));
  EXPECT_EQ(again->Stop(), 0);
}

TEST(Watch, AnUndoBesideItPutsTheLastBatchBackAndTheFilesStayPut) {
  TempFolder in;
  TempFolder state;
  const std::string journal = state / "journal";
  Watch watch({"--watch", "--settle", "0.3", "--journal", journal, in.Path()});
  ASSERT_TRUE(watch.Started()) << watch->Err();
  MakeFile(in / "a.jpg", At(7, 0, 0));
  ASSERT_TRUE(WaitUntil([&] { return Exists(in / "20240601070000.jpg"); })) << watch->Err();

  const testing::CommandResult undo = RunCommand({"--journal", journal, "--undo"});
  EXPECT_EQ(undo.Status, 0) << undo.Err;
  ASSERT_TRUE(Exists(in / "a.jpg")) << undo.Out << undo.Err;
  // A file that arrives after the undo is taken: the watch has seen what came before it.
  std::this_thread::sleep_for(1s);
  MakeFile(in / "b.jpg", At(7, 0, 1));
  ASSERT_TRUE(WaitUntil([&] { return Exists(in / "20240601070001.jpg"); })) << watch->Err();
  EXPECT_TRUE(Exists(in / "a.jpg")) << watch->Out();
  // Changed since, it is taken again.
  ASSERT_TRUE(testing::SetWriteStamp(in / "a.jpg", At(7, 0, 2)));
  EXPECT_TRUE(WaitUntil([&] { return Exists(in / "20240601070002.jpg"); })) << watch->Err();
  EXPECT_EQ(watch->Stop(), 0);
}

TEST(Watch, ItsOwnRenamesNeverComeBack) {
  TempFolder in;
  std::filesystem::create_directories(in / "sorted");
  // The folder of --into spelled otherwise than the watch walks to it.
  Watch watch({"--watch", "-r", "--settle", "0.2", "--extensions", "jpg", "--into",
               in.Path() + "/./sorted", "--mkdir", "--pattern", "yyyy\"/\"mm\"/\"yyyymmddhhnnss",
               in.Path()});
  ASSERT_TRUE(watch.Started()) << watch->Err();
  Watch inPlace({"--watch", "--settle", "0.2", "--extensions", "png", in.Path()});
  ASSERT_TRUE(inPlace.Started()) << inPlace->Err();
  MakeFile(in / "a.jpg", At(16, 0, 0));
  MakeFile(in / "a.png", At(16, 0, 1));
  ASSERT_TRUE(WaitUntil([&] {
    return Exists(in / "sorted/2024/06/20240601160000.jpg") && Exists(in / "20240601160001.png");
  })) << watch->Err()
      << inPlace->Err();
  // A later arrival shows the events of the renames before it have been read.
  MakeFile(in / "b.jpg", At(16, 0, 2));
  MakeFile(in / "b.png", At(16, 0, 3));
  ASSERT_TRUE(WaitUntil([&] {
    return Exists(in / "sorted/2024/06/20240601160002.jpg") && Exists(in / "20240601160003.png");
  })) << watch->Err()
      << inPlace->Err();
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(watch->Stop(), 0);
  EXPECT_EQ(inPlace->Stop(), 0);
  EXPECT_EQ(Occurrences(watch->Out(), " -> "), 2U) << watch->Out();
  EXPECT_EQ(Occurrences(inPlace->Out(), " -> "), 2U) << inPlace->Out();
  EXPECT_EQ(watch->Err().find("kept"), std::string::npos) << watch->Err();
  EXPECT_EQ(inPlace->Err().find("kept"), std::string::npos) << inPlace->Err();
}

TEST(Watch, PollListsTheFoldersAtItsIntervalAndWaitsForAWriterItHearsNothingFrom) {
  TempFolder in;
  Watch watch({"--watch", "--poll", "0.2", "--settle", "0.5", in.Path()});
  ASSERT_TRUE(watch.Started()) << watch->Err();
  EXPECT_TRUE(AppendSlowly(in / "share.jpg", 1500ms)) << "taken while it was written";
  ASSERT_TRUE(WaitUntil([&] { return !Exists(in / "share.jpg"); })) << watch->Err();
  MakeFile(in / "c.jpg", At(17, 0, 0));
  EXPECT_TRUE(WaitUntil([&] { return Exists(in / "20240601170000.jpg"); })) << watch->Err();
  EXPECT_EQ(watch->Stop(), 0);
  EXPECT_EQ(Occurrences(watch->Out(), " -> "), 2U) << watch->Out();
}

// The value of the first line of the unit that begins with key ("ExecStart="), unquoted as
// systemd reads a line put in double quotes whole.
std::string UnitLine(const std::string& unit, const std::string& key) {
  std::size_t at = unit.find("\n" + key);
  at = at == std::string::npos ? std::string::npos : at + 1;
  if (at == std::string::npos) {
    return {};
  }
  return unit.substr(at + key.size(), unit.find('\n', at) - at - key.size());
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream split(text);
  for (std::string word; split >> word;) {
    words.push_back(word);
  }
  return words;
}

TEST(Watch, TheUserUnitsCommandWatchesTheFolderItsInstanceNames) {
  const std::string unit = testing::ReadFile(VELMORA_WATCH_UNIT);
  const std::string environment = UnitLine(unit, "Environment=\"VELMORA_WATCH_OPTIONS=");
  ASSERT_FALSE(environment.empty()) << unit;
  const std::vector<std::string> options = Words(environment.substr(0, environment.size() - 1));
  // As systemd runs it: the options split at whitespace, %f the instance's path; the settle
  // time shortened for the test.
  std::vector<std::string> command = Words(UnitLine(unit, "ExecStart="));
  ASSERT_GE(command.size(), 4U) << unit;
  EXPECT_EQ(command.front(), "@CMAKE_INSTALL_FULL_BINDIR@/velmora-rename");
  TempFolder in;
  std::vector<std::string> args;
  for (std::size_t index = 1; index < command.size(); ++index) {
    if (command[index] == "$VELMORA_WATCH_OPTIONS") {
      args.insert(args.end(), options.begin(), options.end());
      args.insert(args.end(), {"--settle", "0.2"});
    } else {
      args.push_back(command[index] == "%f" ? in.Path() : command[index]);
    }
  }
  Watch watch(args);
  ASSERT_TRUE(watch.Started()) << watch->Err();
  MakeFile(in / "IMG_20240601_123456.jpg", At(9, 0, 0));
  EXPECT_TRUE(WaitUntil([&] { return Exists(in / "20240601123456.jpg"); })) << watch->Err();
  EXPECT_EQ(watch->Stop(), 0);

  // systemd takes the unit as it is written, where it finds the program it names.
  if (std::system("command -v systemd-analyze > /dev/null") == 0) {
    TempFolder units;
    std::string named = unit;
    named.replace(named.find("@CMAKE_INSTALL_FULL_BINDIR@/velmora-rename"),
                  std::string("@CMAKE_INSTALL_FULL_BINDIR@/velmora-rename").size(), VELMORA_RENAME);
    testing::WriteFile(units / "velmora-watch@home-me-Sync.service", named);
    EXPECT_EQ(std::system(("systemd-analyze verify --man=no '" + units.Path() +
                           "/velmora-watch@home-me-Sync.service'")
                              .c_str()),
              0);
  }
}

TEST(Watch, OnlyFoldersAreWatched) {
  TempFolder in;
  MakeFile(in / "a.jpg", At(9, 0, 0));
  const testing::CommandResult file = RunCommand({"--watch", in / "a.jpg"});
  EXPECT_EQ(file.Status, 2);
  EXPECT_NE(file.Err.find("--watch wants folders (a symbolic link to one is not followed), not '" +
                          in.Path() + "/a.jpg'"),
            std::string::npos)
      << file.Err;
  std::filesystem::create_directory_symlink(in.Path(), in / "link");
  EXPECT_EQ(RunCommand({"--watch", in / "link"}).Status, 2);
  EXPECT_TRUE(Exists(in / "a.jpg"));
}

}  // namespace
}  // namespace velmora
