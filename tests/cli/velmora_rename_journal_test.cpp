/*
 * Tests the journal and --undo of the built velmora-rename. A run records its moves in the
 * journal, which ReadJournal reads back here. Each --undo takes the newest run that is not yet
 * undone, moves its files back and adds an undo run of its own. The tests also damage the journal
 * by hand: they cut its end, change a checksum, write CRLF line ends, or add lines built with the
 * Encode functions and Sealed. They kill runs and undos part way, start two at once, and make the
 * journal unwritable through its mode, a file size limit or a full tmpfs. Where a test must hold
 * the program on a pipe, start two processes together or set a limit before exec, the helpers fork
 * the program themselves. A bare name in env, such as "HOME", leaves that variable unset, as the
 * case that ends in "neither XDG_STATE_HOME nor HOME is set" shows.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "command_runner.h"
#include "core/journal/journal_reader.h"
#include "core/journal/journal_record.h"
#include "file_access.h"
#include "platform/posix/test_files.h"

// The journal and --undo of the real velmora-rename, on real files. Every test names its journal
// with --journal or points XDG_STATE_HOME at a folder of its own.

namespace velmora {
namespace {

using testing::CommandResult;
using testing::Exists;
using testing::LocalSeconds;
using testing::MakeFile;
using testing::NamesIn;
using testing::ReadFile;
using testing::TempFolder;

const std::int64_t kJan5 = LocalSeconds(2024, 1, 5, 9, 3, 7);
const std::string kJan5Name = "20240105090307";

CommandResult RunRename(std::vector<std::string> args, const std::vector<std::string>& env = {}) {
  return testing::RunProgram(VELMORA_RENAME, std::move(args), {}, env);
}

// Parses the journal file as a whole, as the program left it.
std::vector<JournalRun> RunsIn(const std::string& journal) {
  return ReadJournal(ReadFile(journal));
}

// The permission bits of path, or 0 when stat fails, so a missing file fails a comparison with
// 0600 instead of failing the test.
unsigned ModeOf(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777U : 0U;
}

class Journal : public ::testing::Test {
 protected:
  // --journal is put in front, so the options given keep their order and the file arguments stay
  // last.
  std::vector<std::string> WithJournal(std::vector<std::string> args) const {
    args.insert(args.begin(), {"--journal", journal});
    return args;
  }

  TempFolder folder;
  TempFolder state;
  // Built from state, so it must stay declared after state.
  const std::string journal = state / "journal";
};

TEST_F(Journal, ARunAndItsUndoRestoreNamesAndContents) {
  MakeFile(folder / "a.jpg", kJan5, "a");
  MakeFile(folder / "b.png", LocalSeconds(2024, 7, 1, 12, 0, 0), "b");
  // c.txt is not renamed, so the journal records two moves, not three.
  MakeFile(folder / "c.txt", kJan5, "c");

  const CommandResult run =
      RunRename(WithJournal({folder / "a.jpg", folder / "b.png", folder / "c.txt"}));
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(NamesIn(folder.Path()),
            (std::vector<std::string>{kJan5Name + ".jpg", "20240701120000.png", "c.txt"}));

  const std::vector<JournalRun> runs = RunsIn(journal);
  ASSERT_EQ(runs.size(), 1U);
  EXPECT_EQ(runs[0].Header.Kind, "rename");
  // Folder is the run's working directory, which here is the test's own, not the folder of the
  // files.
  EXPECT_EQ(runs[0].Header.Folder, std::filesystem::current_path().string());
  ASSERT_EQ(runs[0].Moves.size(), 2U);
  EXPECT_EQ(runs[0].Moves[0].OldPath, folder / "a.jpg");
  EXPECT_EQ(runs[0].Moves[0].NewPath, folder / (kJan5Name + ".jpg"));
  EXPECT_TRUE(runs[0].Moves[0].Confirmed);

  // A dry undo moves nothing and records nothing; the names stay as the run left them.
  const CommandResult dry = RunRename(WithJournal({"--undo", "--dry-run"}));
  EXPECT_EQ(dry.Status, 0) << dry.Err;
  EXPECT_EQ(NamesIn(folder.Path()),
            (std::vector<std::string>{kJan5Name + ".jpg", "20240701120000.png", "c.txt"}));

  const CommandResult undo = RunRename(WithJournal({"--undo"}));
  EXPECT_EQ(undo.Status, 0) << undo.Err;
  // Files go back newest first: b.png was renamed after a.jpg, so it comes back first.
  const std::string backLines = folder / "20240701120000.png -> " + folder / "b.png\n" +
                                folder / (kJan5Name + ".jpg -> ") + folder / "a.jpg\n";
  const std::string ofRun =
      "; the run of " + runs[0].Header.Started + " in " + runs[0].Header.Folder;
  EXPECT_EQ(dry.Out, backLines + "2 to move back, 0 kept" + ofRun + " would be undone (dry run)\n");
  EXPECT_EQ(undo.Out, backLines + "2 moved back, 0 kept" + ofRun + " is undone\n");
  EXPECT_EQ(undo.Err, "");
  EXPECT_EQ(NamesIn(folder.Path()), (std::vector<std::string>{"a.jpg", "b.png", "c.txt"}));
  EXPECT_EQ(ReadFile(folder / "a.jpg"), "a");
  EXPECT_EQ(ReadFile(folder / "b.png"), "b");

  // The run is now undone, and the undo is not a run that can itself be undone, so this third call
  // finds nothing and ends with 1.
  const CommandResult again = RunRename(WithJournal({"--undo"}));
  EXPECT_EQ(again.Status, 1);
  EXPECT_EQ(again.Out, "");
  EXPECT_EQ(again.Err, "velmora-rename: nothing to undo: the journal " + journal +
                           " holds no run that moved files and is not undone yet\n");
}

TEST_F(Journal, ASecondUndoTakesTheRunBefore) {
  MakeFile(folder / "a.jpg", kJan5, "a");
  MakeFile(folder / "b.jpg", LocalSeconds(2024, 1, 6, 0, 0, 0), "b");
  ASSERT_EQ(RunRename(WithJournal({folder / "a.jpg"})).Status, 0);
  ASSERT_EQ(RunRename(WithJournal({folder / "b.jpg"})).Status, 0);
  // A run that renamed nothing leaves nothing to undo: a list's entry that names nothing keeps
  // its name with the reason.
  testing::WriteFile(state / "list", folder / "missing.jpg\n");
  ASSERT_EQ(RunRename(WithJournal({"--files-from", state / "list"})).Status, 0);

  // The first undo takes b.jpg's run; the run of the list moved nothing and is not taken.
  EXPECT_EQ(RunRename(WithJournal({"--undo"})).Status, 0);
  EXPECT_EQ(NamesIn(folder.Path()), (std::vector<std::string>{kJan5Name + ".jpg", "b.jpg"}));
  EXPECT_EQ(RunRename(WithJournal({"--undo"})).Status, 0);
  EXPECT_EQ(NamesIn(folder.Path()), (std::vector<std::string>{"a.jpg", "b.jpg"}));
  EXPECT_EQ(RunRename(WithJournal({"--undo"})).Status, 1);

  const std::vector<JournalRun> runs = RunsIn(journal);
  // The run of the list left no run in the journal, so the count is four.
  ASSERT_EQ(runs.size(), 4U);  // two renames, two undos
  EXPECT_TRUE(runs[0].Undone && runs[1].Undone);
  EXPECT_EQ(runs[2].Header.Kind, "undo-moves");
  // runs[2] is the first undo, and Undid holds the id of the run it took back, b.jpg's.
  EXPECT_EQ(runs[2].Undid, (std::vector<std::string>{runs[1].Header.Id}));
}

TEST_F(Journal, AFileWhoseOldNameIsTakenStaysToUndoUntilTheNameIsFree) {
  MakeFile(folder / "z.jpg", kJan5 - 60, "z");  // a run before, which waits its turn
  ASSERT_EQ(RunRename(WithJournal({folder / "z.jpg"})).Status, 0);
  for (const char* name : {"a.jpg", "b.png", "c.bmp"}) {
    MakeFile(folder / name, kJan5, name);
  }
  // All three are stamped kJan5, so they become 20240105090307 with their own extensions.
  ASSERT_EQ(RunRename(WithJournal({folder / "a.jpg", folder / "b.png", folder / "c.bmp"})).Status,
            0);
  // A new a.jpg takes the old name of the first move.
  MakeFile(folder / "a.jpg", kJan5, "another a");
  // The renamed png is moved away, so there is nothing under its new name to bring back.
  std::filesystem::rename(folder / (kJan5Name + ".png"), folder / "moved.png");
  // runs[0] is z.jpg's run; runs[1] is this batch.
  const JournalRun run = RunsIn(journal)[1];
  const std::string ofRun = "; the run of " + run.Header.Started + " in " + run.Header.Folder;
  const std::string takenJpg = "velmora-rename: kept " + folder / (kJan5Name + ".jpg") +
                               ": its old name " + folder / "a.jpg" + " is taken (File exists)\n";
  const std::string waits =
      " is not undone yet: 1 file to go back, which the next --undo tries "
      "again\n";

  const CommandResult undo = RunRename(WithJournal({"--undo"}));

  EXPECT_EQ(undo.Status, 0);
  // Only c.bmp goes back. The png is reported missing and the jpg's old name as taken; both count
  // as kept. The png does not count among the files still to go back.
  EXPECT_EQ(undo.Out, folder / (kJan5Name + ".bmp -> ") + folder / "c.bmp\n" +
                          "1 moved back, 2 kept" + ofRun + waits);
  EXPECT_EQ(undo.Err, "velmora-rename: kept " + folder / (kJan5Name + ".png") +
                          ": No such file or directory\n" + takenJpg);
  // z.jpg's run is untouched: kJan5 - 60 is 09:02:07, hence 20240105090207.jpg.
  EXPECT_EQ(NamesIn(folder.Path()),
            (std::vector<std::string>{"20240105090207.jpg", kJan5Name + ".jpg", "a.jpg", "c.bmp",
                                      "moved.png"}));
  EXPECT_EQ(ReadFile(folder / "a.jpg"), "another a");
  EXPECT_EQ(ReadFile(folder / (kJan5Name + ".jpg")), "a.jpg");

  // While the name is taken, the run stays the one to undo; the file that has gone is not tried
  // again, as nothing could bring it back.
  const CommandResult again = RunRename(WithJournal({"--undo", "--dry-run"}));
  EXPECT_EQ(again.Status, 0);
  EXPECT_EQ(again.Out, "0 to move back, 1 kept" + ofRun +
                           " would not be undone yet: 1 file could not go back (dry run)\n");
  EXPECT_EQ(again.Err, takenJpg);
  const CommandResult stillTaken = RunRename(WithJournal({"--undo"}));
  EXPECT_EQ(stillTaken.Out, "0 moved back, 1 kept" + ofRun + waits);
  EXPECT_EQ(stillTaken.Err, takenJpg);

  // Frees a.jpg's name, so the next undo can finish the run.
  std::filesystem::rename(folder / "a.jpg", folder / "another.jpg");
  const CommandResult freed = RunRename(WithJournal({"--undo"}));
  EXPECT_EQ(freed.Status, 0) << freed.Err;
  EXPECT_EQ(freed.Out, folder / (kJan5Name + ".jpg -> ") + folder / "a.jpg\n" +
                           "1 moved back, 0 kept" + ofRun + " is undone\n");
  EXPECT_EQ(freed.Err, "");
  EXPECT_EQ(ReadFile(folder / "a.jpg"), "a.jpg");

  // Now the run before; then nothing.
  const std::vector<JournalRun> runs = RunsIn(journal);
  // Two renames and three undos, and each undo names the same run.
  ASSERT_EQ(runs.size(), 5U);
  EXPECT_FALSE(runs[0].Undone);
  EXPECT_TRUE(runs[1].Undone);
  for (std::size_t undoRun = 2; undoRun < 5; ++undoRun) {
    EXPECT_EQ(runs[undoRun].Header.Kind, "undo-moves");
    EXPECT_EQ(runs[undoRun].Undid, (std::vector<std::string>{run.Header.Id}));
  }
  // Only now does z.jpg's run come up.
  EXPECT_EQ(RunRename(WithJournal({"--undo"})).Status, 0);
  EXPECT_TRUE(Exists(folder / "z.jpg"));
  EXPECT_EQ(RunRename(WithJournal({"--undo"})).Status, 1);
}

// A line as the journal writes it, from its body: its checksum, then the newline.
std::string Sealed(const std::string& body) {
  char crc[16];
  // " %08x\n" writes a space, at least eight lowercase hex digits and the newline; 16 bytes hold
  // that and the terminating zero.
  std::snprintf(crc, sizeof crc, " %08x\n", LineChecksum(body));
  return body + crc;
}

TEST_F(Journal, AMoveTheRunNeverMadeIsSettledAndTheNextUndoTakesTheRunBefore) {
  MakeFile(folder / "z.jpg", kJan5 - 60, "z");
  ASSERT_EQ(RunRename(WithJournal({folder / "z.jpg"})).Status, 0);
  // A run killed as it went: a moved, then b recorded as it was copied to another file system
  // and c as it was renamed, neither of which left its old name.
  MakeFile(folder / "A.jpg", kJan5, "a");
  MakeFile(folder / "b.jpg", kJan5, "b");
  MakeFile(folder / "c.jpg", kJan5, "c");
  // The hand-made run's id, written into its header and into each of its lines.
  const std::string id = "0123456789abcdef";
  // A move line for a.jpg to A.jpg whose first letter is set to kMovedLetter, recording that move
  // as made; the undo brings A.jpg back.
  std::string moved = EncodeMove(id, folder / "a.jpg", folder / "A.jpg");
  moved.front() = kMovedLetter;
  // Appended after z.jpg's run, so the hand-made run is the newest one.
  testing::WriteFile(
      journal,
      ReadFile(journal) +
          EncodeRunStart(RunHeader{id, kRenameRun, "2024-01-05T09:03:07Z", "1", folder.Path()}) +
          moved +
          EncodeMoveAcross(id, folder / "b.jpg", "/elsewhere/B.jpg", FileIdentity{1, kJan5, 0}) +
          EncodeMove(id, folder / "c.jpg", folder / "C.jpg"));

  const CommandResult undo = RunRename(WithJournal({"--undo"}));

  EXPECT_EQ(undo.Status, 0) << undo.Err;
  EXPECT_EQ(undo.Err, "");  // nothing to tell of a file that never left
  EXPECT_EQ(undo.Out, folder / "A.jpg -> " + folder / "a.jpg\n" +
                          "1 moved back, 0 kept; the run of 2024-01-05T09:03:07Z in " +
                          folder.Path() + " is undone\n");
  // Once the hand-made run is done, the next undo takes z.jpg's run, and all four old names are
  // back.
  const CommandResult before = RunRename(WithJournal({"--undo"}));
  EXPECT_EQ(before.Status, 0) << before.Err;
  EXPECT_EQ(NamesIn(folder.Path()), (std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg", "z.jpg"}));
  EXPECT_EQ(RunRename(WithJournal({"--undo"})).Status, 1);
}

TEST_F(Journal, AFieldOfNineteenDigitsIsALinePassedOverNotAnAbort) {
  for (const char* name : {"a.jpg", "b.png"}) {
    MakeFile(folder / name, kJan5, name);
  }
  ASSERT_EQ(RunRename(WithJournal({folder / "a.jpg", folder / "b.png"})).Status, 0);
  // A copy's stamp of 19 digits, its checksum right, between the run's lines.
  const std::vector<JournalRun> runs = RunsIn(journal);
  ASSERT_EQ(runs.size(), 1U);
  const std::string text = ReadFile(journal);
  // The index just past the second newline, where the third line starts, so the bad line sits
  // after the header and the first move.
  const std::size_t second = text.find('\n', text.find('\n') + 1) + 1;
  // Nineteen nines are more than a signed 64-bit integer holds.
  const std::string bad = "K " + runs[0].Header.Id + " /a /b 1 9999999999999999999.000000000";
  // Sealed gives the line a right checksum, so only its field can make it unreadable.
  testing::WriteFile(journal, text.substr(0, second) + Sealed(bad) + text.substr(second));

  const CommandResult undo = RunRename(WithJournal({"--undo"}));

  EXPECT_EQ(undo.Status, 0) << undo.Err;
  EXPECT_EQ(undo.Err, "velmora-rename: the journal " + journal +
                          ": 1 line passed over, damaged or of no known shape\n");
  // Both real moves still go back; the bad line costs nothing but the warning.
  EXPECT_NE(undo.Out.find("2 moved back, 0 kept"), std::string::npos) << undo.Out;
  EXPECT_EQ(NamesIn(folder.Path()), (std::vector<std::string>{"a.jpg", "b.png"}));
}

TEST_F(Journal, NoJournalAndDryRunRecordNothing) {
  MakeFile(folder / "a.jpg", kJan5);
  MakeFile(folder / "b.jpg", LocalSeconds(2024, 1, 6, 0, 0, 0));
  const std::string stateHome = "XDG_STATE_HOME=" + state.Path();

  // A dry run with XDG_STATE_HOME set, then a real one with --no-journal, which renames a.jpg.
  EXPECT_EQ(RunRename({"--dry-run", folder / "a.jpg"}, {stateHome}).Status, 0);
  EXPECT_EQ(RunRename({"--no-journal", folder / "a.jpg"}, {stateHome}).Status, 0);
  // A dry run does not create even a journal that is named.
  EXPECT_EQ(RunRename({"--dry-run", "--journal", journal, folder / "b.jpg"}).Status, 0);

  // The state folder stays empty: not even the velmora folder was made.
  EXPECT_EQ(NamesIn(state.Path()), std::vector<std::string>{});
  EXPECT_EQ(NamesIn(folder.Path()), (std::vector<std::string>{kJan5Name + ".jpg", "b.jpg"}));
  const CommandResult undo = RunRename({"--undo"}, {stateHome});
  EXPECT_EQ(undo.Status, 1);
  EXPECT_NE(undo.Err.find("nothing to undo"), std::string::npos) << undo.Err;
}

TEST_F(Journal, TheDefaultJournalIsInTheStateFolderMadePrivate) {
  struct Case {
    std::vector<std::string> Env;
    std::string Journal;  // below state
    std::string Made;     // the folder made for it, mode 0700
  };
  const Case cases[] = {
      {{"XDG_STATE_HOME=" + state / "xdg"}, "xdg/velmora/journal", "xdg/velmora"},
      {{"XDG_STATE_HOME", "HOME=" + state / "home"},
       "home/.local/state/velmora/journal",
       "home/.local/state"},
      // A relative XDG_STATE_HOME is no base directory.
      {{"XDG_STATE_HOME=relative", "HOME=" + state / "h2"},
       "h2/.local/state/velmora/journal",
       "h2/.local/state/velmora"},
  };
  // ++stamp gives the file of each pass a stamp of its own: kJan5 + 1, + 2, + 3.
  std::int64_t stamp = kJan5;
  for (const Case& c : cases) {
    const std::string file = folder / "a.jpg";
    MakeFile(file, ++stamp);
    // No --journal, so env alone decides where the journal goes.
    const CommandResult run = RunRename({file}, c.Env);
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(RunsIn(state / c.Journal).size(), 1U) << c.Journal;
    EXPECT_EQ(ModeOf(state / c.Journal), 0600U) << c.Journal;
    EXPECT_EQ(ModeOf(state / c.Made), 0700U) << c.Made;
    const CommandResult undo = RunRename({"--undo"}, c.Env);
    EXPECT_EQ(undo.Status, 0) << undo.Err;
    EXPECT_TRUE(Exists(file)) << c.Journal;
  }
  EXPECT_FALSE(Exists(folder / "relative"));

  // With both variables unset, the program has no place for a journal, ends with 1 and renames
  // nothing.
  const CommandResult noHome = RunRename({folder / "a.jpg"}, {"XDG_STATE_HOME", "HOME"});
  EXPECT_EQ(noHome.Status, 1);
  EXPECT_EQ(noHome.Err,
            "velmora-rename: cannot open the journal neither XDG_STATE_HOME nor HOME is set; "
            "nothing is renamed (--no-journal renames without one)\n");
  EXPECT_TRUE(Exists(folder / "a.jpg"));
}

TEST_F(Journal, AJournalThatCannotBeOpenedRenamesNothing) {
  MakeFile(folder / "a.jpg", kJan5);
  // The journal's folder does not exist and is not made, so the open fails before any move.
  const CommandResult result = RunRename({"--journal", state / "no/journal", folder / "a.jpg"});
  EXPECT_EQ(result.Status, 1);
  EXPECT_EQ(result.Err, "velmora-rename: cannot open the journal " + state / "no/journal" +
                            ": No such file or directory; nothing is renamed (--no-journal "
                            "renames without one)\n");
  EXPECT_TRUE(Exists(folder / "a.jpg"));
}

TEST_F(Journal, ATornLastRecordIsPassedOver) {
  for (const char* name : {"a.jpg", "b.png", "c.bmp"}) {
    MakeFile(folder / name, kJan5, name);
  }
  ASSERT_EQ(RunRename(WithJournal({folder / "a.jpg", folder / "b.png", folder / "c.bmp"})).Status,
            0);
  // As a kill in the middle of its copy leaves it: half a line, then the chunk's padding.
  std::string text = ReadFile(journal);
  // Cuts off the last 20 bytes, which are part of the last move's line.
  text.resize(text.size() - 20);
  testing::WriteFile(journal, text + std::string(4096, '\n'));

  const CommandResult undo = RunRename(WithJournal({"--undo"}));

  // a.jpg and b.png go back; c.bmp's record is lost, so it keeps its new name.
  EXPECT_EQ(undo.Status, 0) << undo.Err;
  EXPECT_NE(undo.Out.find("2 moved back, 0 kept"), std::string::npos) << undo.Out;
  EXPECT_EQ(undo.Err, "");  // a torn last record is no news
  EXPECT_EQ(NamesIn(folder.Path()),
            (std::vector<std::string>{kJan5Name + ".bmp", "a.jpg", "b.png"}));
}

TEST_F(Journal, ADamagedLineAmidGoodOnesIsNamedAndPassedOver) {
  for (const char* name : {"a.jpg", "b.png", "c.bmp"}) {
    MakeFile(folder / name, kJan5, name);
  }
  ASSERT_EQ(RunRename(WithJournal({folder / "a.jpg", folder / "b.png", folder / "c.bmp"})).Status,
            0);
  // Line 3, the second move: its checksum changed by one digit.
  const std::string text = ReadFile(journal);
  std::size_t lineEnd = 0;
  for (int line = 0; line < 3; ++line) {
    // Steps to the third newline: the first find starts at 0, and each later one starts one past
    // the newline before.
    lineEnd = text.find('\n', lineEnd + (line == 0 ? 0 : 1));
  }
  std::string damaged = text;
  // The character before the newline is the checksum's last digit. Setting it to '1' when it is
  // '0', and to '0' otherwise, changes it in every case.
  damaged[lineEnd - 1] = damaged[lineEnd - 1] == '0' ? '1' : '0';
  testing::WriteFile(journal, damaged);
  const std::size_t lineStart = damaged.rfind('\n', lineEnd - 1) + 1;
  const std::string line = damaged.substr(lineStart, lineEnd - lineStart);
  // The damaged line must be a move, so that its file is the one that stays renamed.
  ASSERT_EQ(line.substr(0, 2), "M ");

  const CommandResult undo = RunRename(WithJournal({"--undo"}));

  EXPECT_EQ(undo.Status, 0) << undo.Err;
  // One message names the line and its text, and one counts the lines passed over.
  EXPECT_EQ(undo.Err, "velmora-rename: the journal " + journal +
                          ": line 3 is damaged and passed over: " + line + "\n" +
                          "velmora-rename: the journal " + journal +
                          ": 1 line passed over, damaged or of no known shape\n");
  EXPECT_NE(undo.Out.find("2 moved back, 0 kept"), std::string::npos) << undo.Out;
  // The rest of the run came back; the file of the damaged line can be moved by hand.
  EXPECT_EQ(NamesIn(folder.Path()),
            (std::vector<std::string>{kJan5Name + ".png", "a.jpg", "c.bmp"}));
}

TEST_F(Journal, AJournalMadeCrLfSaysHowManyLinesItPassedOver) {
  MakeFile(folder / "a.jpg", kJan5, "a");
  MakeFile(folder / "b.png", kJan5, "b");
  ASSERT_EQ(RunRename(WithJournal({folder / "a.jpg", folder / "b.png"})).Status, 0);
  std::string crlf;
  for (const char byte : ReadFile(journal)) {
    crlf += byte == '\n' ? "\r\n" : std::string(1, byte);
  }
  testing::WriteFile(journal, crlf);

  const CommandResult undo = RunRename(WithJournal({"--undo"}));

  // With CRLF, the header and both moves are passed over, 3 lines, so the journal holds no run,
  // and the status is 1.
  EXPECT_EQ(undo.Status, 1);
  EXPECT_EQ(undo.Err, "velmora-rename: the journal " + journal +
                          ": 3 lines passed over, damaged or of no known shape\n"
                          "velmora-rename: nothing to undo: the journal " +
                          journal + " holds no run that moved files and is not undone yet\n");
}

TEST_F(Journal, SuffixPassesOverAnExistingNumberedNameAndIsUndone) {
  MakeFile(folder / (kJan5Name + ".jpg"), kJan5, "there");
  MakeFile(folder / (kJan5Name + "-1.jpg"), kJan5, "there-1");
  MakeFile(folder / "a.jpg", kJan5, "a");
  MakeFile(folder / "b.jpg", kJan5, "b");

  // 20240105090307.jpg and its -1 are taken, so a.jpg gets -2 and b.jpg gets -3.
  const CommandResult run =
      RunRename(WithJournal({"--on-collision", "suffix", folder / "a.jpg", folder / "b.jpg"}));

  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Out, folder / "a.jpg -> " + folder / (kJan5Name + "-2.jpg\n") +
                         folder / "b.jpg -> " + folder / (kJan5Name + "-3.jpg\n") +
                         "2 renamed, 0 kept, 0 passed over\n");
  EXPECT_EQ(ReadFile(folder / (kJan5Name + "-1.jpg")), "there-1");
  EXPECT_EQ(ReadFile(folder / (kJan5Name + "-3.jpg")), "b");

  ASSERT_EQ(RunRename(WithJournal({"--undo"})).Status, 0);
  // The undo returns a and b, and leaves the two files that were there before untouched.
  EXPECT_EQ(NamesIn(folder.Path()),
            (std::vector<std::string>{kJan5Name + "-1.jpg", kJan5Name + ".jpg", "a.jpg", "b.jpg"}));
  EXPECT_EQ(ReadFile(folder / "b.jpg"), "b");
  EXPECT_EQ(ReadFile(folder / (kJan5Name + ".jpg")), "there");
}

TEST_F(Journal, UsageErrorsOfTheNewOptions) {
  const std::vector<std::vector<std::string>> cases = {
      {"--undo", "a.jpg"},
      {"--undo", "--pattern", "yyyy"},
      {"--undo", "--no-journal"},
      {"--undo", "--on-collision", "keep"},
      {"--on-collision", "number", "a.jpg"},
      {"--journal", "", "a.jpg"},
      {"--journal", "j", "--no-journal", "a.jpg"},
      {"--at", "2024-01-05 09:03:07", "--undo"},
  };
  for (const auto& args : cases) {
    const CommandResult result = RunRename(args);
    // Each usage error ends with status 2 and points to --help.
    EXPECT_EQ(result.Status, 2) << ::testing::PrintToString(args) << result.Err;
    EXPECT_NE(result.Err.find("--help"), std::string::npos) << result.Err;
  }
  EXPECT_EQ(RunRename({"--on-collision", "number", "a.jpg"}).Err,
            "velmora-rename: --on-collision wants 'keep' or 'suffix', not 'number'\n"
            "Try 'velmora-rename --help' for more information.\n");
  const std::string help = testing::Unwrapped(RunRename({"--help"}).Out);
  EXPECT_NE(help.find("--undo"), std::string::npos);
  EXPECT_NE(help.find("the undo itself cannot be undone"), std::string::npos);
  EXPECT_NE(help.find("--on-collision"), std::string::npos);
}

// "f<i>.jpg", built by appending: GCC 12 at -O3 takes "f" + text (an insert at the front of a
// temporary) for an overlapping copy and warns -Wrestrict (GCC bug 105329).
std::string BatchFileName(int i) {
  std::string name(1, 'f');
  name += std::to_string(i);
  name += ".jpg";
  return name;
}

// Files f0.jpg ... in folder, each with its own stamp and its index as content; the list file
// of their paths.
std::string MakeBatch(const TempFolder& folder, int count) {
  std::string list;
  for (int i = 0; i < count; ++i) {
    const std::string path = folder / BatchFileName(i);
    MakeFile(path, kJan5 + i, std::to_string(i));
    list += path + "\n";
  }
  testing::WriteFile(folder / "list", list);
  return folder / "list";
}

// count + 1 names: the files, then the list MakeBatch wrote beside them. The ASSERT inside the
// loop ends only this function at the first wrong file.
void ExpectBatchRestored(const TempFolder& folder, int count) {
  EXPECT_EQ(NamesIn(folder.Path()).size(), static_cast<std::size_t>(count) + 1);
  for (int i = 0; i < count; ++i) {
    const std::string path = folder / BatchFileName(i);
    ASSERT_EQ(ReadFile(path), std::to_string(i)) << path;
  }
}

std::string ScratchBase() {
  // On a tmpfs, the batches of thousands of files are written to memory.
  return testing::IsTmpfs("/dev/shm") ? "/dev/shm" : TempFolder::DefaultBase();
}

// Starts the program with its standard output on a pipe; out is the reading end.
pid_t StartWithPipe(std::vector<std::string> args, int& out) {
  testing::TestStateHome();
  int fds[2];
  // Returns -1 when the pipe cannot be made, so callers check for a child above 0.
  if (::pipe(fds) != 0) {
    return -1;
  }
  // argv is built before the fork, so the child only redirects, sets its environment and execs.
  std::vector<char*> argv = testing::ArgvOf(VELMORA_RENAME, args);
  const pid_t child = ::fork();
  // In the child, standard output becomes the pipe's writing end, and both original ends are
  // closed. _exit(127) is reached only if exec fails.
  if (child == 0) {
    ::dup2(fds[1], 1);
    ::close(fds[0]);
    ::close(fds[1]);
    testing::SetChildEnvironment({});
    ::execv(VELMORA_RENAME, argv.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  // The parent has closed its writing end, so a read returns end of file once the child is gone.
  out = fds[0];
  return child;
}

TEST_F(Journal, UndoRestoresEveryFileOfARunKilledHalfWay) {
  constexpr int kFiles = 20'000;
  // The run is killed after 1, 3,000 and 12,000 lines of output.
  for (const std::size_t killAfter : {1U, 3'000U, 12'000U}) {
    TempFolder batch{ScratchBase()};
    const std::string list = MakeBatch(batch, kFiles);
    const std::string killedJournal = batch / "journal";
    int out = -1;
    const pid_t child = StartWithPipe({"--journal", killedJournal, "--files-from", list}, out);
    ASSERT_GT(child, 0);
    std::size_t lines = 0;
    std::string shown;
    char buffer[4096];
    // Reads whole chunks, so lines may pass killAfter before the kill.
    while (lines < killAfter) {
      const ssize_t got = ::read(out, buffer, sizeof buffer);
      if (got <= 0) {
        break;
      }
      for (ssize_t i = 0; i < got; ++i) {
        lines += buffer[i] == '\n' ? 1 : 0;
      }
      shown.append(buffer, static_cast<std::size_t>(got));
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(out);
    // A run that ended on its own would prove nothing about a kill.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended before the kill, after " << killAfter;
    EXPECT_EQ(shown.find("renamed,"), std::string::npos);
    std::size_t moved = 0;
    for (const JournalRun& run : RunsIn(killedJournal)) {
      moved += run.Moves.size();
    }
    // The journal holds at least as many moves as lines were shown: a move is recorded before its
    // line is printed.
    EXPECT_GE(moved, lines);
    EXPECT_LT(moved, static_cast<std::size_t>(kFiles)) << "the kill came after the last move";

    const CommandResult undo = RunRename({"--journal", killedJournal, "--undo"});
    EXPECT_EQ(undo.Status, 0) << undo.Err.substr(0, 2000);
    // The journal lies inside batch; it is removed so that the batch's names are only the files
    // and the list.
    std::filesystem::remove(killedJournal);
    ExpectBatchRestored(batch, kFiles);
  }
}

TEST_F(Journal, TwoRunsAtOnceKeepTheirRecordsApart) {
  constexpr int kFiles = 6'000;
  TempFolder first{ScratchBase()};
  TempFolder second{ScratchBase()};
  const std::string firstList = MakeBatch(first, kFiles);
  const std::string secondList = MakeBatch(second, kFiles);
  std::vector<std::string> firstArgs = {"--journal", journal, "--files-from", firstList};
  std::vector<std::string> secondArgs = {"--journal", journal, "--files-from", secondList};
  int firstOut = -1;
  int secondOut = -1;
  const pid_t one = StartWithPipe(firstArgs, firstOut);
  const pid_t two = StartWithPipe(secondArgs, secondOut);
  // Both are read to their ends, so neither waits on a full pipe.
  std::string shown[2];
  char buffer[65536];
  // Reads both pipes in turn until each reports its end. Each read blocks until that run writes or
  // ends.
  for (bool open[2] = {true, true}; open[0] || open[1];) {
    for (int i = 0; i < 2; ++i) {
      if (!open[i]) {
        continue;
      }
      const ssize_t got = ::read(i == 0 ? firstOut : secondOut, buffer, sizeof buffer);
      if (got <= 0) {
        open[i] = false;
      } else {
        shown[i].append(buffer, static_cast<std::size_t>(got));
      }
    }
  }
  EXPECT_EQ(testing::StatusOf(one), 0);
  EXPECT_EQ(testing::StatusOf(two), 0);
  ::close(firstOut);
  ::close(secondOut);

  const std::vector<JournalRun> runs = RunsIn(journal);
  ASSERT_EQ(runs.size(), 2U);
  EXPECT_NE(runs[0].Header.Id, runs[1].Header.Id);
  for (const JournalRun& run : runs) {
    ASSERT_EQ(run.Moves.size(), static_cast<std::size_t>(kFiles));
    const std::string& firstOld = run.Moves.front().OldPath;
    // Which folder a run belongs to is told by its first move; every later move must share that
    // prefix.
    const std::string& mine = firstOld.rfind(first.Path(), 0) == 0 ? first.Path() : second.Path();
    for (const JournalMove& move : run.Moves) {
      ASSERT_EQ(move.OldPath.rfind(mine, 0), 0U) << move.OldPath;
      ASSERT_TRUE(move.Confirmed);
    }
  }

  // Two undos, one for each run.
  EXPECT_EQ(RunRename(WithJournal({"--undo"})).Status, 0);
  EXPECT_EQ(RunRename(WithJournal({"--undo"})).Status, 0);
  ExpectBatchRestored(first, kFiles);
  ExpectBatchRestored(second, kFiles);
}

// Runs the program with its files limited to limit bytes and SIGXFSZ ignored, so that a write
// past the limit fails as on a full disk instead of killing the process.
CommandResult RunWithFileSizeLimit(rlim_t limit, std::vector<std::string> args) {
  testing::TestStateHome();
  TempFolder streams;
  std::vector<char*> argv = testing::ArgvOf(VELMORA_RENAME, args);
  const std::string out = streams / "out";
  const std::string err = streams / "err";
  const pid_t child = ::fork();
  if (child == 0) {
    const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Soft and hard limits are both set, so the program cannot raise its own. The limit also holds
    // for the out and err files.
    const struct rlimit size = {limit, limit};
    // Any failed step ends the child with 127 before exec.
    if (outFd < 0 || errFd < 0 || ::dup2(outFd, 1) < 0 || ::dup2(errFd, 2) < 0 ||
        ::signal(SIGXFSZ, SIG_IGN) == SIG_ERR || ::setrlimit(RLIMIT_FSIZE, &size) != 0) {
      ::_exit(127);
    }
    testing::SetChildEnvironment({});
    ::execv(VELMORA_RENAME, argv.data());
    ::_exit(127);
  }
  CommandResult result;
  // StatusOf waits for the child, so both files are complete when they are read.
  result.Status = testing::StatusOf(child);
  result.Out = ReadFile(out);
  result.Err = ReadFile(err);
  return result;
}

TEST_F(Journal, AFullJournalStopsTheBatchBeforeAMoveItCannotRecord) {
  constexpr int kFiles = 3'000;  // more than the first chunk of 64 KiB holds
  TempFolder batch{ScratchBase()};
  const std::string list = MakeBatch(batch, kFiles);

  // A limit of 100,000 bytes stops the journal part way through the batch.
  const CommandResult run =
      RunWithFileSizeLimit(100'000, {"--journal", journal, "--files-from", list});

  EXPECT_EQ(run.Status, 1);
  // The message says the run stopped before a move it could not record.
  EXPECT_NE(run.Err.find("cannot record the next move (File too large), so nothing more is "
                         "renamed"),
            std::string::npos)
      << run.Err;
  std::size_t moved = 0;
  for (const JournalRun& journalRun : RunsIn(journal)) {
    moved += journalRun.Moves.size();
  }
  EXPECT_GT(moved, 0U);
  EXPECT_LT(moved, static_cast<std::size_t>(kFiles));
  // Every file the batch moved is in the journal, so the undo brings back all of them.
  const CommandResult undo = RunRename(WithJournal({"--undo"}));
  EXPECT_EQ(undo.Status, 0) << undo.Err;
  ExpectBatchRestored(batch, kFiles);
}

// Reads out until at least lines lines have come, or to its end when lines is 0.
void ReadLines(int out, std::size_t lines) {
  std::size_t seen = 0;
  char buffer[65536];
  while (lines == 0 || seen < lines) {
    const ssize_t got = ::read(out, buffer, sizeof buffer);
    if (got <= 0) {
      return;
    }
    // Counts per chunk, so it may read beyond the lines asked for.
    seen += static_cast<std::size_t>(std::count(buffer, buffer + got, '\n'));
  }
}

TEST_F(Journal, NoUndoWhileTheRunOrAnUndoOfItStillRuns) {
  constexpr int kFiles = 20'000;
  TempFolder batch{ScratchBase()};
  const std::string list = MakeBatch(batch, kFiles);
  int out = -1;
  const pid_t run = StartWithPipe({"--journal", journal, "--files-from", list}, out);
  ASSERT_GT(run, 0);
  // The run has moved files, and its output is no longer read: it waits on the full pipe with its
  // journal open, as a run of 150,000 files is at work for a while.
  ReadLines(out, 100);
  std::vector<JournalRun> runs = RunsIn(journal);
  ASSERT_EQ(runs.size(), 1U);
  // The header's Process is the run's process id, which the refusal below names.
  EXPECT_EQ(runs[0].Header.Process, std::to_string(run));
  const std::string named =
      "the last run, of " + runs[0].Header.Started + " in " + runs[0].Header.Folder;

  // A dry undo is refused just like a real one.
  for (const bool dryRun : {true, false}) {
    const CommandResult undo =
        RunRename(WithJournal(dryRun ? std::vector<std::string>{"--undo", "--dry-run"}
                                     : std::vector<std::string>{"--undo"}));
    EXPECT_EQ(undo.Status, 1);
    EXPECT_EQ(undo.Out, "");
    EXPECT_EQ(undo.Err, "velmora-rename: " + named + " (process " + std::to_string(run) +
                            "), is still running; nothing is moved back\n");
  }
  // Drains the pipe, so the run can finish.
  ReadLines(out, 0);
  ::close(out);
  EXPECT_EQ(testing::StatusOf(run), 0);
  // The run renamed every file, and no undo is recorded: nothing went back while it ran.
  EXPECT_EQ(RunsIn(journal).size(), 1U);
  for (int i = 0; i < kFiles; ++i) {
    ASSERT_FALSE(Exists(batch / BatchFileName(i))) << i;
  }

  // An undo held the same way, and a second undo meanwhile.
  const pid_t undo = StartWithPipe({"--journal", journal, "--undo"}, out);
  ASSERT_GT(undo, 0);
  ReadLines(out, 100);
  const CommandResult second = RunRename(WithJournal({"--undo"}));
  EXPECT_EQ(second.Status, 1);
  // The refusal names the undo's process, not the run's.
  EXPECT_EQ(second.Err, "velmora-rename: an undo of " + named + ", is still running (process " +
                            std::to_string(undo) + "); nothing is moved back\n");
  ReadLines(out, 0);
  ::close(out);
  EXPECT_EQ(testing::StatusOf(undo), 0);
  ExpectBatchRestored(batch, kFiles);
  runs = RunsIn(journal);
  // The run and the one undo; the refused undos left nothing.
  ASSERT_EQ(runs.size(), 2U);
  EXPECT_TRUE(runs[0].Undone);
}

// Starts the program as soon as the pipe start is closed, with standard output and error in
// files of streams, so that two programs can start at the same moment.
pid_t StartOnSignal(std::vector<std::string> args, const int (&start)[2], const TempFolder& streams,
                    const std::string& name) {
  testing::TestStateHome();
  std::vector<char*> argv = testing::ArgvOf(VELMORA_RENAME, args);
  const std::string out = streams / (name + ".out");
  const std::string err = streams / (name + ".err");
  const pid_t child = ::fork();
  if (child == 0) {
    const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    char byte = 0;
    ::close(start[1]);
    if (outFd < 0 || errFd < 0 || ::dup2(outFd, 1) < 0 || ::dup2(errFd, 2) < 0 ||
        ::read(start[0], &byte, 1) < 0) {
      ::_exit(127);
    }
    testing::SetChildEnvironment({});
    ::execv(VELMORA_RENAME, argv.data());
    ::_exit(127);
  }
  // Returns without waiting; the caller lets both children go by closing both ends.
  return child;
}

TEST_F(Journal, TwoUndosAtOnceNeverBothTakeTheRun) {
  // Started together, each undo may find the other before or after it; whichever way, one
  // moves the files back and the other changes nothing, and no file is tried twice.
  constexpr int kFiles = 300;
  for (int attempt = 0; attempt < 8; ++attempt) {
    SCOPED_TRACE("attempt " + std::to_string(attempt));
    TempFolder batch{ScratchBase()};
    const std::string list = MakeBatch(batch, kFiles);
    // A journal for each attempt, so no attempt sees the runs of another.
    const std::string together = state / ("together-" + std::to_string(attempt));
    ASSERT_EQ(RunRename({"--journal", together, "--files-from", list}).Status, 0);
    TempFolder streams;
    int start[2];
    ASSERT_EQ(::pipe(start), 0);
    const pid_t one = StartOnSignal({"--journal", together, "--undo"}, start, streams, "one");
    const pid_t two = StartOnSignal({"--journal", together, "--undo"}, start, streams, "two");
    ::close(start[0]);
    ::close(start[1]);  // both go
    // Waits for both children before their files are read.
    const int statuses[2] = {testing::StatusOf(one), testing::StatusOf(two)};

    int undid = 0;
    for (int undo = 0; undo < 2; ++undo) {
      const std::string name = undo == 0 ? "one" : "two";
      const std::string out = ReadFile(streams / (name + ".out"));
      const std::string err = ReadFile(streams / (name + ".err"));
      // Neither undo may keep a file; that would mean both tried the same move.
      EXPECT_EQ(err.find("kept"), std::string::npos) << name << ": " << err.substr(0, 500);
      if (statuses[undo] == 0) {
        ++undid;
        EXPECT_NE(out.find(std::to_string(kFiles) + " moved back, 0 kept"), std::string::npos)
            << name << ": " << out.substr(out.size() > 200 ? out.size() - 200 : 0);
      } else {
        EXPECT_EQ(statuses[undo], 1) << name;
        EXPECT_EQ(out, "") << name;
        // The undo that gave way either found the other still running or found the run already
        // undone.
        EXPECT_TRUE(err.find(", is still running (process ") != std::string::npos ||
                    err.find("nothing to undo") != std::string::npos)
            << name << ": " << err;
      }
    }
    EXPECT_EQ(undid, 1);
    ExpectBatchRestored(batch, kFiles);
    // The undo that gave way left nothing of its own in the journal.
    EXPECT_EQ(RunsIn(together).size(), 2U);
  }
}

TEST_F(Journal, AnUndoKilledHalfWayIsTakenUpByTheNext) {
  constexpr int kFiles = 20'000;
  TempFolder batch{ScratchBase()};
  const std::string list = MakeBatch(batch, kFiles);
  ASSERT_EQ(RunRename(WithJournal({"--files-from", list})).Status, 0);
  int out = -1;
  const pid_t undo = StartWithPipe({"--journal", journal, "--undo"}, out);
  ASSERT_GT(undo, 0);
  ReadLines(out, 3'000);
  ::kill(undo, SIGKILL);
  ::waitpid(undo, nullptr, 0);
  ::close(out);
  std::vector<JournalRun> runs = RunsIn(journal);
  ASSERT_EQ(runs.size(), 2U);
  // Moves marked Settled by the killed undo, those it had brought back before the kill.
  const auto settled = static_cast<std::size_t>(std::count_if(
      runs[0].Moves.begin(), runs[0].Moves.end(), [](const JournalMove& m) { return m.Settled; }));
  EXPECT_GE(settled, 3'000U);
  EXPECT_LT(settled, static_cast<std::size_t>(kFiles));

  // Only what did not go back is tried again; the one file the kill may have caught in its move
  // is the only one that can be missing from its new name.
  const CommandResult next = RunRename(WithJournal({"--undo"}));
  EXPECT_EQ(next.Status, 0) << next.Err.substr(0, 2000);
  const std::size_t shown =
      static_cast<std::size_t>(std::count(next.Out.begin(), next.Out.end(), '\n'));
  // shown counts the closing line too. One file may have been caught by the kill, so the move
  // lines are kFiles - settled or one fewer.
  EXPECT_LE(shown - 1, kFiles - settled);
  EXPECT_GE(shown - 1, kFiles - settled - 1);
  // find and rfind agree only when "kept" appears once or not at all.
  EXPECT_EQ(next.Err.find("kept"), next.Err.rfind("kept")) << next.Err.substr(0, 2000);
  EXPECT_NE(next.Out.find(" is undone\n"), std::string::npos);
  ExpectBatchRestored(batch, kFiles);
  runs = RunsIn(journal);
  ASSERT_EQ(runs.size(), 3U);
  EXPECT_TRUE(runs[0].Undone);
}

// The command with its journal made read-only, for a process that has given up the right to
// write where the mode says no (root's, too).
CommandResult UndoOnReadOnlyJournal(const std::string& journal) {
  // DropFileAccessOverride is passed to RunProgram for this run only.
  return testing::RunProgram(VELMORA_RENAME, {"--journal", journal, "--undo"}, {}, {},
                             testing::DropFileAccessOverride);
}

CommandResult UndoOnFullJournal(const std::string& journal) {
  // The limit sits 1,000 bytes past the journal's size, and the undo must fail with "File too
  // large".
  return RunWithFileSizeLimit(std::filesystem::file_size(journal) + 1000,
                              {"--journal", journal, "--undo"});
}

// Runs a rename of two files into journal, then an undo through undo that the journal cannot
// record, and checks that nothing moved and the journal is as it was. The files are left for
// the undo that follows.
void ExpectUndoRefused(const TempFolder& folder, const std::string& journal,
                       CommandResult (*undo)(const std::string&), const std::string& why,
                       void (*refuse)(const std::string&) = nullptr) {
  MakeFile(folder / "a.jpg", kJan5, "a");
  MakeFile(folder / "b.png", kJan5, "b");
  ASSERT_EQ(RunRename({"--journal", journal, folder / "a.jpg", folder / "b.png"}).Status, 0);
  const std::vector<std::string> renamed = NamesIn(folder.Path());
  // The refuse hook runs after the rename and before the journal is read as before.
  if (refuse != nullptr) {
    refuse(journal);
  }
  const std::string before = ReadFile(journal);

  const CommandResult result = undo(journal);

  EXPECT_EQ(result.Status, 1) << journal;
  EXPECT_EQ(result.Out, "");
  EXPECT_EQ(result.Err, "velmora-rename: the journal " + journal + " cannot record the undo (" +
                            why + "), so nothing is moved back\n");
  EXPECT_EQ(NamesIn(folder.Path()), renamed);
  // The journal must be byte for byte as it was, so the refused undo wrote nothing to it.
  EXPECT_EQ(ReadFile(journal), before);
}

void ExpectUndoneNow(const TempFolder& folder, const std::string& journal) {
  const CommandResult undo = RunRename({"--journal", journal, "--undo"});
  EXPECT_EQ(undo.Status, 0) << undo.Err;
  EXPECT_EQ(NamesIn(folder.Path()), (std::vector<std::string>{"a.jpg", "b.png"}));
  // A second undo ends with 1, so the first undo finished the run.
  EXPECT_EQ(RunRename({"--journal", journal, "--undo"}).Status, 1);  // nothing left to retry
}

TEST_F(Journal, AnUndoTheJournalCannotRecordMovesNothing) {
  {
    TempFolder files;
    const std::string readOnly = state / "read-only";
    // chmod to 0400 makes the journal read-only between the rename and the undo; 0600 is restored
    // before it is undone.
    ExpectUndoRefused(files, readOnly, UndoOnReadOnlyJournal, "Permission denied",
                      [](const std::string& path) { ::chmod(path.c_str(), 0400); });
    ::chmod(readOnly.c_str(), 0600);
    ExpectUndoneNow(files, readOnly);
  }
  {
    TempFolder files;
    const std::string full = state / "full";
    ExpectUndoRefused(files, full, UndoOnFullJournal, "File too large");
    ExpectUndoneNow(files, full);
  }
}

// Mounts a tmpfs of size bytes on folder, in a mount namespace of this test's own (the programs
// it starts share it, and it goes with the process), so that a disk can run full for real.
// False, with errno, where the process may not mount.
bool MountSmallFileSystem(const std::string& folder, std::size_t size) {
  const std::string options = "size=" + std::to_string(size);
  // Making / private and recursive keeps the new mount from reaching the mount namespace outside.
  // The && chain stops at the first failed call, so errno is that call's.
  return ::unshare(CLONE_NEWNS) == 0 &&
         ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         ::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
}

CommandResult Undo(const std::string& journal) {
  return RunRename({"--journal", journal, "--undo"});
}

// Takes every block left on the file system of the journal: a file beside it, written until it
// is refused.
void FillUpBeside(const std::string& journal) {
  ASSERT_TRUE(testing::FillFileSystem(journal + "-filler")) << std::strerror(errno);
}

TEST_F(Journal, AnUndoOnAFullDiskMovesNothing) {
  TempFolder disk;
  // 1 MiB for the tmpfs.
  if (!MountSmallFileSystem(disk.Path(), std::size_t{1} << 20)) {
    GTEST_SKIP() << "this process cannot mount a file system of its own: " << std::strerror(errno);
  }
  const std::string onDisk = disk / "journal";
  ExpectUndoRefused(folder, onDisk, Undo, "No space left on device", FillUpBeside);
  // Removing the filler frees the space, so the next undo can be recorded.
  std::filesystem::remove(onDisk + "-filler");
  ExpectUndoneNow(folder, onDisk);
  ::umount2(disk.Path().c_str(), MNT_DETACH);
}

TEST_F(Journal, AJournalThatIsNoRegularFileIsRefusedAtOnce) {
  const std::string fifo = state / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  MakeFile(folder / "a.jpg", kJan5, "a");
  struct Case {
    std::string Journal;
    std::string Kind;
  };
  const Case cases[] = {
      {"/dev/zero", "a character device"},
      {"/dev/full", "a character device"},
      {fifo, "a FIFO"},
  };
  // A command that blocks is ended after a while, so that the test fails where it would hang.
  const auto guard = [] { ::alarm(10); };
  for (const Case& c : cases) {
    const std::string why = "not a regular file (" + c.Kind + ")";
    const CommandResult run = testing::RunProgram(
        VELMORA_RENAME, {"--journal", c.Journal, folder / "a.jpg"}, {}, {}, guard);
    EXPECT_EQ(run.Status, 1) << c.Journal;
    EXPECT_EQ(run.Err, "velmora-rename: cannot open the journal " + c.Journal + ": " + why +
                           "; nothing is renamed (--no-journal renames without one)\n");
    EXPECT_EQ(NamesIn(folder.Path()), std::vector<std::string>{"a.jpg"});
    for (const bool dryRun : {false, true}) {
      std::vector<std::string> args = {"--journal", c.Journal, "--undo"};
      if (dryRun) {
        args.emplace_back("--dry-run");
      }
      const CommandResult undo = testing::RunProgram(VELMORA_RENAME, args, {}, {}, guard);
      EXPECT_EQ(undo.Status, 1) << c.Journal;
      EXPECT_EQ(undo.Out, "");
      // An undo, dry or not, says "cannot read" where a rename says "cannot open".
      EXPECT_EQ(undo.Err,
                "velmora-rename: cannot read the journal " + c.Journal + ": " + why + "\n");
    }
  }
}

}  // namespace
}  // namespace velmora
