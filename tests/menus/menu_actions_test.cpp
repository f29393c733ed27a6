#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cli/command_runner.h"
#include "platform/desktop/notification_recorder.h"
#include "platform/exiv2/photo_files.h"
#include "platform/posix/test_files.h"

// The menu entries the package gives Dolphin and Nemo, as `cmake --install` puts them: each
// action's command line, taken from its installed file, run as its file manager runs it on real
// photos with awkward names, and the names on disk after it. notify-send is a recorder on PATH:
// no notification server runs here. The program runs with TZ=Europe/Berlin and LC_ALL=C.

namespace velmora {
namespace {

using testing::CommandResult;
using testing::NamesIn;
using testing::NotificationRecorder;
using testing::TempFolder;

// The program found on PATH, or empty.
std::string Found(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string list = path != nullptr ? path : "/usr/bin:/bin";
  for (std::size_t start = 0; start <= list.size();) {
    const std::size_t end = std::min(list.find(':', start), list.size());
    const std::string candidate = list.substr(start, end - start) + "/" + program;
    if (::access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    start = end + 1;
  }
  return {};
}

// The value of key in group of a key file, as written (its escapes left as they are).
std::optional<std::string> KeyIn(const std::string& file, const std::string& group,
                                 const std::string& key) {
  const std::string text = testing::ReadFile(file);
  std::size_t at = text.find("\n[" + group + "]\n");
  if (text.rfind("[" + group + "]\n", 0) == 0) {
    at = 0;
  } else if (at == std::string::npos) {
    return std::nullopt;
  }
  for (at = text.find('\n', at + 1); at != std::string::npos && at + 1 < text.size();
       at = text.find('\n', at + 1)) {
    const std::string line = text.substr(at + 1, text.find('\n', at + 1) - at - 1);
    if (!line.empty() && line.front() == '[') {
      break;
    }
    if (line.rfind(key + "=", 0) == 0) {
      return line.substr(key.size() + 1);
    }
  }
  return std::nullopt;
}

class MenuActions : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    prefix_ = new TempFolder;
    const std::string command = std::string("'") + VELMORA_CMAKE + "' --install '" +
                                VELMORA_BUILD_DIR + "' --component menus --prefix '" +
                                prefix_->Path() + "' >/dev/null";
    installed_ = std::system(command.c_str()) == 0;
    // A command that gio starts is left behind when gio ends: this process takes it in, so the
    // test can wait for it.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
  }
  static void TearDownTestSuite() { delete prefix_; }

  void SetUp() override {
    ASSERT_TRUE(installed_) << "cmake --install --component menus failed";
    ASSERT_EQ(::symlink(VELMORA_RENAME, (recorder_.Bin() + "/velmora-rename").c_str()), 0);
    ::mkdir((home_ / ".config").c_str(), 0700);
    ::mkdir((home_ / "Bilder").c_str(), 0700);
    testing::WriteFile(home_ / ".config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
  }

  static std::string Installed(const std::string& path) { return *prefix_ / path; }

  // What the launched command gets: the recorder and velmora-rename first on PATH, a home
  // of its own with its pictures folder, a journal of its own.
  std::vector<std::string> Environment() const {
    return {"PATH=" + recorder_.Bin() + ":/usr/bin:/bin", "HOME=" + home_.Path(), "XDG_CONFIG_HOME",
            "XDG_STATE_HOME=" + state_.Path()};
  }

  // Dolphin runs an action's Exec by freedesktop.org's desktop entry format, %F standing for the
  // paths of the selection, each an argument of its own. KIO's parser cannot run here (no KDE
  // Frameworks); GLib's of the same format does: gio launch of an entry with that Exec.
  void RunAsDolphin(const std::string& exec, const std::vector<std::string>& paths) {
    TempFolder entry;
    testing::WriteFile(entry / "action.desktop",
                       "[Desktop Entry]\nType=Application\nName=action\nExec=" + exec + "\n");
    std::vector<std::string> args = {"launch", entry / "action.desktop"};
    args.insert(args.end(), paths.begin(), paths.end());
    const std::size_t before = recorder_.Calls().size();
    const CommandResult launched = testing::RunProgram(gio_, args, {}, Environment());
    ASSERT_EQ(launched.Status, 0) << launched.Err;
    // gio ends once the command has started; the command's notification says it is done.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (recorder_.Calls().size() == before) {
      ASSERT_LT(std::chrono::steady_clock::now(), limit) << "no notification from " << exec;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    int status = 0;
    ::waitpid(static_cast<pid_t>(recorder_.Calls().back().Parent), &status, 0);
  }

  // Nemo (5.6, as Debian 12 has it) writes each path of the selection into the Exec line in its
  // place, within the double quotes of Quote=double and with \, ", $ and ` escaped, and runs the
  // line with g_spawn_command_line_async: split as a shell splits it, with no expansion. With
  // those four escaped in double quotes, /bin/sh splits it into the same arguments.
  void RunAsNemo(const std::string& exec, const std::vector<std::string>& paths) {
    std::string selection;
    for (const std::string& path : paths) {
      selection += selection.empty() ? "\"" : " \"";
      for (const char byte : path) {
        if (byte == '\\' || byte == '"' || byte == '$' || byte == '`') {
          selection += '\\';
        }
        selection += byte;
      }
      selection += '"';
    }
    std::string line = exec;
    const std::size_t token = line.find("%F");
    if (token != std::string::npos) {
      line.replace(token, 2, selection);
    }
    const CommandResult run =
        testing::RunProgram("/bin/sh", {"-c", "exec " + line}, {}, Environment());
    EXPECT_EQ(run.Status, 0) << run.Err;
  }

  std::string LastSummary() const {
    const auto calls = recorder_.Calls();
    return calls.empty() ? std::string() : calls.back().Args.at(4);
  }

  TempFolder photos_;
  TempFolder home_;
  TempFolder state_;
  NotificationRecorder recorder_;
  const std::string gio_ = Found("gio");

 private:
  static TempFolder* prefix_;
  static bool installed_;
};

TempFolder* MenuActions::prefix_ = nullptr;
bool MenuActions::installed_ = false;

const char kServiceMenu[] = "share/kio/servicemenus/velmora-rename.desktop";
const char* const kNemoActions[] = {"velmora-rename-taken", "velmora-sort-dated", "velmora-undo"};

TEST_F(MenuActions, TheServiceMenuIsAValidDesktopEntryThatKdeFrameworksReads) {
  const std::string file = Installed(kServiceMenu);
  struct stat status {};
  ASSERT_EQ(::stat(file.c_str(), &status), 0) << file;
  // Owned by root once packaged, a service menu needs no executable bit.
  EXPECT_EQ(status.st_mode & 0777, 0644U);
  EXPECT_EQ(KeyIn(file, "Desktop Entry", "MimeType"), "image/*;video/*;inode/directory;");
  EXPECT_EQ(KeyIn(file, "Desktop Entry", "Actions"), "rename-taken;sort-dated;undo;");
  EXPECT_EQ(KeyIn(file, "Desktop Entry", "X-KDE-ServiceTypes"), "KonqPopupMenu/Plugin");
  EXPECT_EQ(KeyIn(file, "Desktop Entry", "X-KDE-Protocols"), "file");
  for (const char* action : {"rename-taken", "sort-dated", "undo"}) {
    EXPECT_TRUE(KeyIn(file, std::string("Desktop Action ") + action, "Name")) << action;
    EXPECT_TRUE(KeyIn(file, std::string("Desktop Action ") + action, "Exec")) << action;
  }
  const std::string validate = Found("desktop-file-validate");
  if (validate.empty()) {
    GTEST_SKIP() << "desktop-file-validate is not installed (desktop-file-utils)";
  }
  const CommandResult result = testing::RunProgram(validate, {file});
  EXPECT_EQ(result.Status, 0) << result.Out << result.Err;
  EXPECT_EQ(result.Out + result.Err, "");
}

TEST_F(MenuActions, EachNemoActionHasTheKeysNemoAsksFor) {
  for (const char* name : kNemoActions) {
    SCOPED_TRACE(name);
    const std::string file = Installed(std::string("share/nemo/actions/") + name + ".nemo_action");
    for (const char* key : {"Name", "Exec", "Selection", "Extensions"}) {
      EXPECT_TRUE(KeyIn(file, "Nemo Action", key)) << key;
    }
    const std::string exec = KeyIn(file, "Nemo Action", "Exec").value_or("");
    if (exec.find("%F") != std::string::npos) {
      // The selection's paths, each in double quotes.
      EXPECT_EQ(KeyIn(file, "Nemo Action", "Quote"), "double");
      EXPECT_NE(exec.find(" -- %F"), std::string::npos) << exec;
    }
  }
}

// Photos whose names hold what a shell or a file manager could get wrong, each taken at a second
// of its own, and a folder with a space that holds one more.
struct Selection {
  std::vector<std::string> Paths;   // as the file manager hands them over
  std::vector<std::string> Before;  // the names in the photos' folder
};

Selection MakeAwkwardPhotos(const TempFolder& photos) {
  const std::vector<std::string> names = {
      "a b.jpg",       "quote\"d.JPG",       "it's $HOME `x` \\back.jpeg",
      "new\nline.jpg", "\xFF\xFE latin.jpg", "100%F %f.jpg",
  };
  Selection selection;
  ::mkdir((photos / "my folder").c_str(), 0755);
  for (std::size_t index = 0; index <= names.size(); ++index) {
    const std::string path =
        index < names.size() ? photos / names[index] : photos / "my folder/in folder.jpg";
    testing::MakeJpeg(
        path, {{"Exif.Photo.DateTimeOriginal", "2024:06:01 12:00:0" + std::to_string(index)}});
    if (index < names.size()) {
      selection.Paths.push_back(path);
    }
  }
  selection.Paths.push_back(photos / "my folder");
  selection.Before = NamesIn(photos.Path());
  return selection;
}

TEST_F(MenuActions, EachActionRenamesAwkwardNamesAsTheFileManagerHandsThemOver) {
  const Selection selection = MakeAwkwardPhotos(photos_);
  const std::vector<std::string> renamed = {
      "20240601120000.jpg", "20240601120001.JPG", "20240601120002.jpeg",
      "20240601120003.jpg", "20240601120004.jpg", "20240601120005.jpg",
      "my folder"};
  const std::vector<std::string> sorted = {
      "20240601_120000.jpg", "20240601_120001.JPG", "20240601_120002.jpeg", "20240601_120003.jpg",
      "20240601_120004.jpg", "20240601_120005.jpg", "20240601_120006.jpg"};
  const std::string menu = Installed(kServiceMenu);
  const auto dolphin = [&](const char* action) {
    return KeyIn(menu, std::string("Desktop Action ") + action, "Exec").value_or("");
  };
  const auto nemo = [&](const char* action) {
    return KeyIn(Installed(std::string("share/nemo/actions/velmora-") + action + ".nemo_action"),
                 "Nemo Action", "Exec")
        .value_or("");
  };
  for (const bool asDolphin : {true, false}) {
    SCOPED_TRACE(asDolphin ? "Dolphin" : "Nemo");
    if (asDolphin && gio_.empty()) {
      std::cout << "skipped Dolphin: gio is not installed (libglib2.0-bin)\n";
      continue;
    }
    const auto run = [&](const std::string& exec, const std::vector<std::string>& paths) {
      asDolphin ? RunAsDolphin(exec, paths) : RunAsNemo(exec, paths);
    };

    run(asDolphin ? dolphin("rename-taken") : nemo("rename-taken"), selection.Paths);
    EXPECT_EQ(NamesIn(photos_.Path()), renamed);
    EXPECT_EQ(NamesIn(photos_ / "my folder"), std::vector<std::string>{"20240601120006.jpg"});
    EXPECT_EQ(LastSummary(), "7 renamed, 0 kept, 0 passed over");

    run(asDolphin ? dolphin("undo") : nemo("undo"), {});
    EXPECT_EQ(NamesIn(photos_.Path()), selection.Before);
    EXPECT_EQ(LastSummary().rfind("7 moved back, 0 kept; the run of ", 0), 0U) << LastSummary();

    run(asDolphin ? dolphin("sort-dated") : nemo("sort-dated"), selection.Paths);
    EXPECT_EQ(NamesIn(photos_.Path()), std::vector<std::string>{"my folder"});
    EXPECT_EQ(NamesIn(home_ / "Bilder/2024/06"), sorted);
    EXPECT_EQ(LastSummary(), "7 renamed, 0 kept, 0 passed over");

    run(asDolphin ? dolphin("undo") : nemo("undo"), {});
    EXPECT_EQ(NamesIn(photos_.Path()), selection.Before);
    EXPECT_EQ(NamesIn(photos_ / "my folder"), std::vector<std::string>{"in folder.jpg"});
    EXPECT_TRUE(NamesIn(home_ / "Bilder").empty()) << "the folders the sort made are gone";
  }
  EXPECT_EQ(recorder_.Calls().size(), gio_.empty() ? 4U : 8U);
}

}  // namespace
}  // namespace velmora
