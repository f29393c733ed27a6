/*
 * Tests velmora-rename's --notify and --into-pictures by running the built program with a chosen
 * environment, then comparing its exit status, its two streams and the calls a
 * NotificationRecorder saw. Files are made in TempFolders with MakeFile and stamped kJan5, so the
 * new names follow from that stamp. A recorder is built before the run that puts its Bin() on
 * PATH, and its Calls() are read once that run has ended. Where a test gives HOME, it leaves
 * XDG_CONFIG_HOME as a bare name, so that only HOME decides where the program looks.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "command_runner.h"
#include "platform/desktop/notification_recorder.h"
#include "platform/posix/test_files.h"

// velmora-rename as a file manager's menu entry runs it: --notify tells the outcome in a desktop
// notification, through a notify-send that a recorder on PATH stands in for (no notification
// server runs here), and --into-pictures sorts into the folder user-dirs.dirs names. The program
// runs with TZ=Europe/Berlin and LC_ALL=C.

namespace velmora {
namespace {

using testing::CommandResult;
using testing::LocalSeconds;
using testing::MakeFile;
using testing::NamesIn;
using testing::NotificationRecorder;
using testing::TempFolder;

// The stamp of every file made here. The default name is its local time as yyyymmddhhnnss, so
// a.jpg becomes 20240105090307.jpg.
const std::int64_t kJan5 = LocalSeconds(2024, 1, 5, 9, 3, 7);
// Expected in the notification's body where the name has the byte 0xFF, as
// ANameOfAnyBytesIsShownAsValidText checks.
const std::string kReplacement = "\xEF\xBF\xBD";

// Every test here names its environment, at least PATH or HOME, so env has no default.
CommandResult RunRename(std::vector<std::string> args, const std::vector<std::string>& env) {
  return testing::RunProgram(VELMORA_RENAME, std::move(args), {}, env);
}

// The whole argument list the program must pass to notify-send, compared as one vector with the
// recorded call. Runs that end in an error ask for critical urgency and the others for normal. The
// "--" keeps a summary or body that starts with a dash from being read as an option.
std::vector<std::string> NotifyArgs(const std::string& summary, const std::string& body,
                                    bool urgent) {
  return {"--app-name=Velmora",
          "--icon=velmora",
          urgent ? "--urgency=critical" : "--urgency=normal",
          "--",
          summary,
          body};
}

// A.jpg renamed, b.jpg kept (another file holds its new name), c.txt passed over.
void MakeBatch(const TempFolder& folder, const std::string& kept = "b.jpg") {
  MakeFile(folder / "a.jpg", kJan5, "first");
  // Same stamp as a.jpg, so its new name is the one a.jpg has just taken, and it is kept.
  MakeFile(folder / kept, kJan5, "second");
  // The .txt extension is not among those renamed by default, so this file is passed over.
  MakeFile(folder / "c.txt", kJan5);
}

// The same batch runs in two folders, once without and once with --notify. After the folder paths
// are made alike, the two runs' streams must match, so --notify adds only the notification.
TEST(VelmoraRenameNotify, ShowsTheOutcomeAndLeavesTheStreamsAsTheyAre) {
  TempFolder plain;
  TempFolder noticed;
  MakeBatch(plain);
  MakeBatch(noticed);
  const NotificationRecorder recorder;
  // --no-journal spares the runs a state folder. PATH holds only the recorder's folder, so the one
  // notify-send the program can find is the recorder.
  const auto run = [&](const TempFolder& folder, bool notify) {
    std::vector<std::string> args = {"--no-journal", folder / "a.jpg", folder / "b.jpg",
                                     folder / "c.txt"};
    if (notify) {
      args.insert(args.begin(), "--notify");
    }
    return RunRename(args, {"PATH=" + recorder.Bin()});
  };

  const CommandResult without = run(plain, false);
  const CommandResult with = run(noticed, true);

  EXPECT_EQ(with.Status, 0);
  // Rewrites every occurrence of noticed's path to plain's path, so that any remaining difference
  // comes from --notify and not from the folder names.
  const auto inPlain = [&](std::string text) {
    for (std::size_t at; (at = text.find(noticed.Path())) != std::string::npos;) {
      text.replace(at, noticed.Path().size(), plain.Path());
    }
    return text;
  };
  EXPECT_EQ(inPlain(with.Out), without.Out);
  EXPECT_EQ(inPlain(with.Err), without.Err);
  // The first line of standard error is the report that b.jpg was kept. With the program's prefix
  // taken off, that line is what the notification's body must hold.
  const std::string keptLine = with.Err.substr(0, with.Err.find('\n'));
  // An rfind at position 0 checks only the start of the line, so the reason after ": " is left
  // open.
  ASSERT_EQ(keptLine.rfind("velmora-rename: kept " + noticed / "b.jpg: ", 0), 0U) << with.Err;
  ASSERT_EQ(recorder.Calls().size(), 1U);
  // A kept file does not make the run urgent: it ended with status 0.
  EXPECT_EQ(recorder.Calls()[0].Args,
            NotifyArgs("1 renamed, 1 kept, 1 passed over",
                       keptLine.substr(std::string("velmora-rename: ").size()), false));
}

// Runs that print no closing count still send a notification. Its summary is the error, its body
// is empty and its urgency is critical.
TEST(VelmoraRenameNotify, ARunThatReportsNothingIsSummedUpByItsError) {
  TempFolder home;
  TempFolder state;
  MakeFile(home / "a.jpg", kJan5);
  struct Case {
    const char* Name;
    std::vector<std::string> Args;
    int Status;
    std::string Summary;
  };
  // home has no Pictures folder and no user-dirs.dirs, so --into-pictures names home/Pictures and
  // fails with status 2. state holds no journal, so --undo finds nothing and ends with 1.
  const Case cases[] = {
      {"no pictures folder",
       {"--notify", "--into-pictures", home / "a.jpg"},
       2,
       "--into-pictures wants an existing folder, not '" + home / "Pictures" + "'"},
      {"nothing to undo",
       {"--notify", "--journal", state / "journal", "--undo"},
       1,
       "nothing to undo: the journal " + state / "journal" +
           " holds no run that moved files and is not undone yet"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // A fresh recorder for each case, so Calls() holds only this case's call.
    const NotificationRecorder recorder;
    const CommandResult result =
        RunRename(c.Args, {"PATH=" + recorder.Bin(), "HOME=" + home.Path(), "XDG_CONFIG_HOME"});
    EXPECT_EQ(result.Status, c.Status);
    EXPECT_EQ(result.Out, "");
    // Said once on standard error, as without --notify.
    EXPECT_EQ(result.Err.rfind("velmora-rename: " + c.Summary + "\n", 0), 0U) << result.Err;
    // The second find starts one past the first match, so npos proves that the summary is printed
    // only once.
    EXPECT_EQ(result.Err.find(c.Summary, result.Err.find(c.Summary) + 1), std::string::npos)
        << result.Err;
    ASSERT_EQ(recorder.Calls().size(), 1U);
    EXPECT_EQ(recorder.Calls()[0].Args, NotifyArgs(c.Summary, "", true));
  }
}

// --help and --version print to standard output and end with 0, but they notify no one, even with
// --notify given first.
TEST(VelmoraRenameNotify, HelpAndVersionShowNothing) {
  const NotificationRecorder recorder;
  for (const char* mode : {"--help", "--version"}) {
    const CommandResult result = RunRename({"--notify", mode}, {"PATH=" + recorder.Bin()});
    EXPECT_EQ(result.Status, 0) << mode;
    EXPECT_NE(result.Out, "") << mode;
  }
  EXPECT_TRUE(recorder.Calls().empty());
}

TEST(VelmoraRenameNotify, WithoutANotificationTheCountJoinsStandardError) {
  TempFolder folder;
  TempFolder empty;
  const NotificationRecorder failing(1);
  // The same folder serves both passes. The renamed file is unlinked at the end of each pass, so
  // a.jpg can be made again under the same stamp.
  for (const std::string& path : {empty.Path(), failing.Bin()}) {
    SCOPED_TRACE(path == empty.Path() ? "no notify-send" : "notify-send finds no server");
    MakeFile(folder / "a.jpg", kJan5);
    const CommandResult result =
        RunRename({"--notify", "--no-journal", folder / "a.jpg"}, {"PATH=" + path});
    EXPECT_EQ(result.Status, 0);
    // Standard output is as it would be without --notify; the count is added to standard error
    // with the program's prefix.
    EXPECT_EQ(result.Out, folder / "a.jpg -> " + folder / "20240105090307.jpg\n" +
                              "1 renamed, 0 kept, 0 passed over\n");
    EXPECT_EQ(result.Err, "velmora-rename: 1 renamed, 0 kept, 0 passed over\n");
    ::unlink((folder / "20240105090307.jpg").c_str());
  }
  // Only the second pass puts the failing recorder on PATH, so it saw exactly one call.
  EXPECT_EQ(failing.Calls().size(), 1U);
}

TEST(VelmoraRenameNotify, ANameOfAnyBytesIsShownAsValidText) {
  TempFolder folder;
  // The name mixes markup characters with a byte that is no valid UTF-8. As the kept file, it is
  // named in the notification's body.
  const std::string name = "x&<y>\xFF.jpg";
  MakeBatch(folder, name);
  const NotificationRecorder recorder;

  const CommandResult result = RunRename(
      {"--notify", "--no-journal", folder / "a.jpg", folder / name}, {"PATH=" + recorder.Bin()});

  EXPECT_EQ(result.Status, 0);
  // Standard error has the bytes as they are; the notification valid UTF-8, its markup escaped.
  EXPECT_NE(result.Err.find(folder / name + ": "), std::string::npos) << result.Err;
  ASSERT_EQ(recorder.Calls().size(), 1U);
  const std::string body = recorder.Calls()[0].Args.back();
  // In the body, &, < and > come out as entities and the 0xFF byte as kReplacement, while the rest
  // of the path stands as it is.
  EXPECT_EQ(body.rfind("kept " + folder / "x&amp;&lt;y&gt;" + kReplacement + ".jpg: ", 0), 0U)
      << body;
}

// user-dirs.dirs names "$HOME/Bilder" as the pictures folder. With XDG_CONFIG_HOME unset, the
// program must find that file under HOME/.config and expand $HOME in it.
TEST(VelmoraRenameIntoPictures, SortsIntoThePicturesFolderOfUserDirsAndUndoes) {
  TempFolder home;
  TempFolder folder;
  TempFolder state;
  ::mkdir((home / ".config").c_str(), 0700);
  ::mkdir((home / "Bilder").c_str(), 0700);
  testing::WriteFile(home / ".config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
  MakeFile(folder / "IMG_0001.JPG", kJan5, "photo");
  const std::vector<std::string> env = {"HOME=" + home.Path(), "XDG_CONFIG_HOME"};

  // The quoted slashes in the pattern are literal, so the stamp gives 2024/01/20240105_090307,
  // which --mkdir creates under Bilder. The extension keeps its case, .JPG.
  const CommandResult result =
      RunRename({"--journal", state / "journal", "--extensions", "media", "--into-pictures",
                 "--mkdir", "--pattern", "yyyy'/'mm'/'yyyymmdd_hhnnss", folder / "IMG_0001.JPG"},
                env);

  EXPECT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(result.Out, folder / "IMG_0001.JPG -> " +
                            home / "Bilder/2024/01/20240105_090307.JPG\n" +
                            "1 renamed, 0 kept, 0 passed over\n");
  EXPECT_EQ(testing::ReadFile(home / "Bilder/2024/01/20240105_090307.JPG"), "photo");

  // The undo is given no --into-pictures; the journal alone takes the file back.
  const CommandResult undo = RunRename({"--journal", state / "journal", "--undo"}, env);
  EXPECT_EQ(undo.Status, 0) << undo.Err;
  EXPECT_EQ(NamesIn(folder.Path()), std::vector<std::string>{"IMG_0001.JPG"});
  // Bilder is left empty, so the 2024 folder that --mkdir made is gone as well.
  EXPECT_TRUE(NamesIn(home / "Bilder").empty());
}

}  // namespace
}  // namespace velmora
