#include "core/journal/undo_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/posix/posix_file_services.h"
#include "platform/posix/test_files.h"

// The undo on real files in a temporary folder.

namespace velmora {
namespace {

using testing::MakeFile;
using testing::NamesIn;
using testing::ReadFile;
using testing::TempFolder;

class RecordingUndo final : public UndoObserver {
 public:
  void MovedBack(const std::string& newPath, const std::string& oldPath) override {
    events.push_back(newPath + " -> " + oldPath);
  }
  void Kept(const std::string& newPath, const std::string& reason) override {
    events.push_back("kept " + newPath + ": " + reason);
  }
  std::vector<std::string> events;
};

TEST(UndoRun, MovesBackNewestFirstAndKeepsWhatCannotGoBack) {
  TempFolder folder;
  PosixFileServices files;
  // The run moved a->A, b->B, c->C, d->D (and was stopped as it moved e->E); since then a's old
  // name is taken by a new file and B has gone.
  MakeFile(folder / "A", 0, "a");
  MakeFile(folder / "a", 0, "new a");
  MakeFile(folder / "C", 0, "c");
  MakeFile(folder / "D", 0, "d");
  MakeFile(folder / "e", 0, "e");  // the move never happened
  JournalRun run;
  for (const char* name : {"a", "b", "c", "d"}) {
    const std::string upper(1, static_cast<char>(name[0] - 'a' + 'A'));
    run.Moves.push_back({folder / name, folder / upper, true});
  }
  run.Moves.push_back({folder / "e", folder / "E", false});
  RecordingUndo observer;

  const UndoSummary summary = UndoRun(run, files, &observer);

  EXPECT_EQ(summary.MovedBack, 2U);
  EXPECT_EQ(summary.Kept, 3U);
  EXPECT_EQ(
      observer.events,
      (std::vector<std::string>{
          "kept " + folder / "E" +
              ": No such file or directory; the run ended as it moved this file, which may "
              "never have left its old name",
          folder / "D" + " -> " + folder / "d",
          folder / "C" + " -> " + folder / "c",
          "kept " + folder / "B" + ": No such file or directory",
          "kept " + folder / "A" + ": its old name " + folder / "a" + " is taken (File exists)",
      }));
  EXPECT_EQ(NamesIn(folder.Path()), (std::vector<std::string>{"A", "a", "c", "d", "e"}));
  EXPECT_EQ(ReadFile(folder / "a"), "new a");
  EXPECT_EQ(ReadFile(folder / "A"), "a");
  EXPECT_EQ(ReadFile(folder / "d"), "d");
}

}  // namespace
}  // namespace velmora
