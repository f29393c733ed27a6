// Arbitrary journal bytes, as a damaged disk or another program may leave them: the reader must
// neither crash nor read a run that it would not write again the same way.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/journal/journal_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  velmora::JournalFaults faults;
  const std::vector<velmora::JournalRun> runs = velmora::ReadJournal(text, &faults);
  // Every damaged line is a line passed over, and lies within the text.
  if (faults.Damaged.size() > faults.Rejected) {
    std::abort();
  }
  for (const velmora::DamagedLine& line : faults.Damaged) {
    if (line.Number == 0 || line.Text.empty() || line.Text.size() > size) {
      std::abort();
    }
  }
  static_cast<void>(velmora::LastRunToUndo(runs));
  for (const velmora::JournalRun& run : runs) {
    const std::vector<velmora::JournalRun> again = velmora::ReadJournal(velmora::EncodeRun(run));
    if (again.size() != 1 || again[0].Moves.size() != run.Moves.size() ||
        again[0].Header.Folder != run.Header.Folder || again[0].Undid != run.Undid) {
      std::abort();
    }
    for (std::size_t i = 0; i < run.Moves.size(); ++i) {
      if (again[0].Moves[i].OldPath != run.Moves[i].OldPath ||
          again[0].Moves[i].NewPath != run.Moves[i].NewPath ||
          again[0].Moves[i].Confirmed != run.Moves[i].Confirmed ||
          again[0].Moves[i].Gone != run.Moves[i].Gone) {
        std::abort();
      }
    }
  }
  static_cast<void>(velmora::EncodeNewestRuns(runs, size / 2));
  return 0;
}
