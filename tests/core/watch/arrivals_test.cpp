#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/watch/arrivals.h"

// When an arrival settles and when its folder is quiet, on a clock of the test's own: each case
// is the story of a few files (when an event names each, and what a look at it finds at any
// moment), played as the watch's loop plays it, acting only when NextDue says something is due.

namespace velmora::watch {
namespace {

constexpr double kStep = 0.01;
constexpr double kEnd = 30;

Moment At(double seconds) {
  return Moment(static_cast<std::int64_t>(std::llround(seconds * 1e9)));
}

FileLook LookOf(std::uint64_t size, double written) {
  FileLook look;
  look.What = FileLook::Kind::File;
  look.Inode = 7;
  look.Size = size;
  look.Modified = At(written);
  look.Changed = At(written);
  return look;
}

// A file written from start to end, a byte every hundredth of a second.
std::function<FileLook(double)> Written(double start, double end) {
  return [start, end](double now) {
    const double last = std::clamp(now, start, end);
    return LookOf(static_cast<std::uint64_t>((last - start) * 100), last);
  };
}

// A file that stands whole from its arrival on.
std::function<FileLook(double)> Whole(double at) {
  return Written(at, at);
}

struct FileStory {
  std::string Name;
  std::vector<double> Namings;  // when events (or listings) name it
  std::function<FileLook(double)> LookAt;
};

// A writer's events: every tenth of a second from start to end.
std::vector<double> Writes(double start, double end) {
  std::vector<double> namings;
  for (double at = start; at < end - kStep / 2; at += 0.1) {
    namings.push_back(at);
  }
  namings.push_back(end);
  return namings;
}

struct Taken {
  double At = -1;  // -1: nothing was taken
  std::vector<std::string> Names;
};

Taken Play(double settle, const std::vector<FileStory>& files) {
  Arrivals arrivals(At(settle));
  constexpr FolderId kFolder = 3;
  for (int tick = 0; tick * kStep <= kEnd; ++tick) {
    const double now = tick * kStep;
    for (const FileStory& file : files) {
      for (const double naming : file.Namings) {
        if (std::fabs(naming - now) < kStep / 2) {
          arrivals.Named(kFolder, file.Name, At(now), file.LookAt(now));
        }
      }
    }
    const std::optional<Moment> due = arrivals.NextDue();
    if (!due || *due > At(now)) {
      continue;
    }
    arrivals.LookAtDue(At(now), [&](FolderId, const std::string& name) {
      const auto story = std::find_if(files.begin(), files.end(),
                                      [&](const FileStory& file) { return file.Name == name; });
      return story->LookAt(now);
    });
    std::vector<Arrivals::QuietFolder> quiet;
    arrivals.TakeQuiet(At(now), quiet);
    if (!quiet.empty()) {
      Taken taken{now, {}};
      for (const Arrivals::TakenFile& file : quiet.front().Files) {
        taken.Names.push_back(file.Name);
      }
      std::sort(taken.Names.begin(), taken.Names.end());
      return taken;
    }
  }
  return Taken{};
}

TEST(Arrivals, AFileIsTakenOnceItAndItsFolderHaveKeptStillForTheSettleTime) {
  struct Case {
    const char* What;
    std::vector<FileStory> Files;
    double TakenAt;  // with a settle time of one second; -1 for never
    std::vector<std::string> Names;
  };
  const auto gone = [](double at) {
    return [at](double now) { return now < at ? LookOf(1, 2) : FileLook{}; };
  };
  const auto folderAt = [](double at) {
    return [at](double now) {
      FileLook look = LookOf(0, at);
      look.What = now < at ? FileLook::Kind::File : FileLook::Kind::Folder;
      return look;
    };
  };
  const Case cases[] = {
      {"moved in whole (a copier's rename)", {{"a.jpg", {2}, Whole(2)}}, 3, {"a.jpg"}},
      {"a copy written for a second", {{"a.jpg", Writes(2, 3), Written(2, 3)}}, 4, {"a.jpg"}},
      {"appended to for two seconds", {{"a.jpg", Writes(2, 4), Written(2, 4)}}, 5, {"a.jpg"}},
      // Over a share nothing but the first listing names the file: two looks a settle time
      // apart must agree, the later one a settle time after the last change.
      {"written by another machine, no events", {{"a.jpg", {2}, Written(2, 4.5)}}, 6, {"a.jpg"}},
      {"a Live Photo whose video lands within the settle time",
       {{"IMG.HEIC", {2}, Whole(2)}, {"IMG.MOV", Writes(2.6, 2.9), Written(2.6, 2.9)}},
       3.9,
       {"IMG.HEIC", "IMG.MOV"}},
      {"a settled file waits for its folder's slow writer",
       {{"IMG.HEIC", {2}, Whole(2)}, {"IMG.MOV", Writes(2.5, 5), Written(2.5, 5)}},
       6,
       {"IMG.HEIC", "IMG.MOV"}},
      {"a file gone before it settled", {{"a.jpg", {2}, gone(2.5)}}, -1, {}},
      {"a name that became a folder", {{"a", {2, 2.2}, folderAt(2.2)}}, -1, {}},
      {"a file gone holds back its folder no longer",
       {{"a.jpg", {2}, Whole(2)}, {"b.jpg", {2.5}, gone(2.6)}},
       3.5,
       {"a.jpg"}},
  };
  for (const Case& c : cases) {
    const Taken taken = Play(1, c.Files);
    EXPECT_NEAR(taken.At, c.TakenAt, kStep * 1.5) << c.What;
    EXPECT_EQ(taken.Names, c.Names) << c.What;
  }
}

}  // namespace
}  // namespace velmora::watch
