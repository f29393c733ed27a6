#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "cli/host_services.h"
#include "cli/own_texts.h"
#include "cli/parse_command_line.h"
#include "cli/running_watch.h"
#include "cli/watch_command.h"
#include "core/regional/regional_values.h"
#include "platform/posix/test_files.h"
#include "platform/posix/watch/inotify_folder_events.h"

// What a watch does when the system's events fail it, which this machine cannot make happen
// without changing limits every other program shares: a queue that overflows (events lost, an
// overflow told), and the limit of watches met. A source of events stands in front of the real
// inotify one and loses or refuses what a small queue or a low limit would; the watch runs in
// this process, with the real host services and files, and a SIGTERM ends it.

namespace velmora {
namespace {

using namespace std::chrono_literals;
using testing::Exists;
using testing::MakeFile;
using testing::TempFolder;
using testing::WaitUntil;

class SmallQueue final : public watch::FolderEvents {
 public:
  explicit SmallQueue(std::size_t watches) : watches_(watches) {}

  watch::WatchOutcome Watch(const std::string& path, watch::FolderId& id,
                            std::string& whyNot) override {
    if (watched_ == watches_) {
      whyNot = "fs.inotify.max_user_watches = " + std::to_string(watches_);
      return watch::WatchOutcome::Limit;
    }
    ++watched_;
    return real_.Watch(path, id, whyNot);
  }
  void Unwatch(watch::FolderId id) override { real_.Unwatch(id); }
  void Wait(std::optional<watch::Span> timeout, bool forEvents, watch::Wakeup& wakeup) override {
    real_.Wait(timeout, forEvents, wakeup);
    // A full queue keeps the first events and tells of the overflow after them.
    const std::size_t kept = queue_.load();
    if (wakeup.Events.size() > kept) {
      wakeup.Events.resize(kept);
      wakeup.Overflowed = true;
      ++overflows_;
    }
  }
  bool StopAsked() const override { return real_.StopAsked(); }
  std::string QueueLimit() const override { return "fs.inotify.max_queued_events = 2"; }

  std::atomic<std::size_t> queue_{static_cast<std::size_t>(-1)};
  std::atomic<int> overflows_{0};

 private:
  posix::InotifyFolderEvents real_;
  std::size_t watches_;
  std::size_t watched_ = 0;
};

// The watch of args on a thread of its own until Stop.
class InProcessWatch {
 public:
  InProcessWatch(std::vector<std::string> args, SmallQueue& events)
      : host_(cli::MakeHostServices()) {
    const auto parsed = cli::ParseCommandLine(args, cli::CommandBuild::Posix);
    options_ = std::get<cli::CommandOptions>(parsed);
    thread_ = std::thread([this, &events] {
      RegionalValues regional(host_->Locale(), host_->Eras());
      regional.Load();
      const NamingContext naming = regional.Context();
      const cli::OwnTexts texts(*host_);
      status_ = cli::WatchFolders(options_, *host_, events, 200ms, naming, texts,
                                  cli::RunStreams{out_, err_, err_, false, false});
    });
  }
  ~InProcessWatch() { Stop(); }
  InProcessWatch(const InProcessWatch&) = delete;
  InProcessWatch& operator=(const InProcessWatch&) = delete;

  // Asks the watch to end, as a service manager does, and waits for it; its exit status.
  int Stop() {
    if (thread_.joinable()) {
      ::raise(SIGTERM);
      thread_.join();
    }
    return status_;
  }
  // Once stopped.
  std::string Out() const { return out_.str(); }
  std::string Err() const { return err_.str(); }

 private:
  std::unique_ptr<cli::HostServices> host_;
  cli::CommandOptions options_;
  std::ostringstream out_;
  std::ostringstream err_;
  int status_ = -1;
  std::thread thread_;
};

std::int64_t At(int second) {
  return testing::LocalSeconds(2024, 6, 1, 10, 0, second);
}

TEST(WatchEvents, AnOverflowListsTheFoldersAgainAndTakesWhatTheLostEventsTold) {
  TempFolder in;
  std::filesystem::create_directories(in / "sub");
  MakeFile(in / "there-before.jpg", At(0));
  SmallQueue events(100);
  InProcessWatch watch({"--watch", "-r", "--settle", "0.2", in.Path()}, events);
  ASSERT_TRUE(WaitUntil([&] { return Exists(in / "20240601100000.jpg"); }));
  // From now on each wakeup keeps the first of its events only.
  events.queue_ = 1;
  for (int second = 1; second <= 20; ++second) {
    MakeFile((second % 2 == 0 ? in / "sub/" : in / "") + "IMG_" + std::to_string(second) + ".jpg",
             At(second));
  }
  std::filesystem::create_directories(in / "sub/made-meanwhile");
  MakeFile(in / "sub/made-meanwhile/IMG_21.jpg", At(21));
  EXPECT_TRUE(WaitUntil([&] {
    for (int second = 1; second <= 20; ++second) {
      if (!Exists((second % 2 == 0 ? in / "sub/" : in / "") + "202406011000" +
                  (second < 10 ? "0" : "") + std::to_string(second) + ".jpg")) {
        return false;
      }
    }
    return Exists(in / "sub/made-meanwhile/20240601100021.jpg");
  }));
  events.queue_ = static_cast<std::size_t>(-1);
  EXPECT_EQ(watch.Stop(), 0);
  EXPECT_GT(events.overflows_.load(), 0);
  EXPECT_NE(watch.Err().find("file events were lost, as the queue of inotify events overflowed "
                             "(fs.inotify.max_queued_events = 2); the watched folders are "
                             "listed again"),
            std::string::npos)
      << watch.Err();
  // None renamed twice: the first run's file and the twenty-one that arrived.
  EXPECT_EQ(testing::Occurrences(watch.Out(), " -> "), 22U) << watch.Out() << watch.Err();
}

TEST(WatchEvents, AtTheLimitOfWatchesTheFoldersLeftAreListedAtIntervals) {
  TempFolder in;
  for (const char* folder : {"a", "b", "c"}) {
    std::filesystem::create_directories(in / folder);
  }
  MakeFile(in / "first.jpg", At(0));
  SmallQueue events(2);  // the root and a
  InProcessWatch watch({"--watch", "-r", "--settle", "0.2", in.Path()}, events);
  // The folders are held before the first run begins.
  ASSERT_TRUE(WaitUntil([&] { return Exists(in / "20240601100000.jpg"); }));
  for (const char* folder : {"a", "b", "c"}) {
    MakeFile(in / (std::string(folder) + "/IMG_1.jpg"), At(folder[0] - 'a' + 1));
  }
  std::filesystem::create_directories(in / "c/d");
  MakeFile(in / "c/d/IMG_1.jpg", At(4));
  EXPECT_TRUE(WaitUntil([&] {
    return Exists(in / "a/20240601100001.jpg") && Exists(in / "b/20240601100002.jpg") &&
           Exists(in / "c/20240601100003.jpg") && Exists(in / "c/d/20240601100004.jpg");
  }));
  EXPECT_EQ(watch.Stop(), 0);
  EXPECT_NE(watch.Err().find(in.Path() + "/b cannot be watched for events: the limit of inotify "
                                         "watches is reached (fs.inotify.max_user_watches = 2); "
                                         "it and the folders after it are listed every 0.2 s "
                                         "instead"),
            std::string::npos)
      << watch.Err();
  EXPECT_EQ(testing::Occurrences(watch.Out(), " -> "), 5U) << watch.Out();
}

}  // namespace
}  // namespace velmora
