#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cli/host_services.h"
#include "cli/run_command.h"
#include "core/journal/journal_reader.h"
#include "core/journal/journal_record.h"
#include "platform/posix/journal/mapped_journal_file.h"
#include "platform/posix/test_files.h"

// One process that runs batch after batch with one host, as a watch will: each batch finds the
// folders as they stand then, records a journal run of its own and lets go of it as it ends.

namespace velmora {
namespace {

using testing::LocalSeconds;
using testing::MakeFile;
using testing::NamesIn;
using testing::TempFolder;
using testing::WriteFile;

struct Outcome {
  int Status = -1;
  std::string Out;
  std::string Err;
};

Outcome RunInProcess(cli::HostServices& host, const std::vector<std::string>& args) {
  std::ostringstream out;
  std::ostringstream err;
  Outcome outcome;
  outcome.Status = cli::RunCommand(args, host, out, err);
  outcome.Out = out.str();
  outcome.Err = err.str();
  return outcome;
}

// Whether the journal holds a run that still writes, as an undo started now would see it.
bool AnyRunWrites(const std::string& journal) {
  posix::MappedJournalFile file(journal);
  std::string text;
  std::string whyNot;
  EXPECT_TRUE(file.ReadAll(text, whyNot)) << whyNot;
  for (const JournalRun& run : ReadJournal(text)) {
    if (file.IsWriting(run.Offset)) {
      return true;
    }
  }
  return false;
}

TEST(BatchAfterBatch, EachBatchFindsTheFoldersAnewKeepsItsOwnRunAndIsUndoneOnItsOwn) {
  TempFolder photos;
  TempFolder state;
  const std::string journal = state / "journal";
  const std::vector<std::string> batch = {"--journal", journal, "-r", photos.Path()};
  const std::vector<std::string> undo = {"--journal", journal, "--undo"};
  const std::unique_ptr<cli::HostServices> host = cli::MakeHostServices();

  MakeFile(photos / "a.jpg", LocalSeconds(2024, 1, 5, 9, 3, 7));
  WriteFile(photos / "a.xmp", "edits of a");
  const Outcome first = RunInProcess(*host, batch);
  ASSERT_EQ(first.Status, 0) << first.Err;
  EXPECT_EQ(first.Out.substr(first.Out.rfind('\n', first.Out.size() - 2) + 1),
            "2 renamed, 0 kept, 0 passed over\n");
  EXPECT_FALSE(AnyRunWrites(journal));

  // The second batch walks the folder the first walked, and lists the sidecars of a folder the
  // first listed before it moved anything.
  MakeFile(photos / "b.jpg", LocalSeconds(2024, 1, 6, 10, 0, 0));
  WriteFile(photos / "b.xmp", "edits of b");
  const Outcome second = RunInProcess(*host, batch);
  ASSERT_EQ(second.Status, 0) << second.Err;
  EXPECT_EQ(NamesIn(photos.Path()),
            (std::vector<std::string>{"20240105090307.jpg", "20240105090307.xmp",
                                      "20240106100000.jpg", "20240106100000.xmp"}));
  EXPECT_FALSE(AnyRunWrites(journal));

  std::vector<JournalRun> runs = ReadJournal(testing::ReadFile(journal));
  ASSERT_EQ(runs.size(), 2U);
  EXPECT_NE(runs[0].Header.Id, runs[1].Header.Id);
  for (const JournalRun& run : runs) {
    EXPECT_EQ(run.Header.Kind, kRenameRun);
    EXPECT_EQ(run.Moves.size(), 2U);
  }

  const Outcome undoSecond = RunInProcess(*host, undo);
  ASSERT_EQ(undoSecond.Status, 0) << undoSecond.Err;
  EXPECT_EQ(
      NamesIn(photos.Path()),
      (std::vector<std::string>{"20240105090307.jpg", "20240105090307.xmp", "b.jpg", "b.xmp"}));
  const Outcome undoFirst = RunInProcess(*host, undo);
  ASSERT_EQ(undoFirst.Status, 0) << undoFirst.Err;
  EXPECT_EQ(NamesIn(photos.Path()), (std::vector<std::string>{"a.jpg", "a.xmp", "b.jpg", "b.xmp"}));
  EXPECT_EQ(testing::ReadFile(photos / "a.xmp"), "edits of a");
  EXPECT_EQ(testing::ReadFile(photos / "b.xmp"), "edits of b");

  const Outcome nothingLeft = RunInProcess(*host, undo);
  EXPECT_EQ(nothingLeft.Status, 1);
  EXPECT_NE(nothingLeft.Err.find("nothing to undo"), std::string::npos) << nothingLeft.Err;
}

}  // namespace
}  // namespace velmora
