// Arbitrary journal bytes, as a damaged disk or another program may leave them: the reader must
// neither crash nor read a run that it would not write again the same way.
//
// The first byte chooses how the rest is read. Even: as it stands, so that torn and damaged
// lines are met as a kill or a disk leaves them. Odd: every line of it sealed with the checksum
// it lacks, so that the fuzzer reaches the fields behind the checksum (a stamp of 19 digits, a
// path of odd escapes, records in odd orders) as though the journal had written them.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/journal/journal_reader.h"
#include "core/journal/journal_record.h"

namespace {

// text with each line ending in the checksum of what stands before it.
std::string Sealed(std::string_view text) {
  std::string sealed;
  sealed.reserve(text.size() + text.size() / 4 + 16);
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view body = text.substr(0, end);
    char checksum[16];
    std::snprintf(checksum, sizeof checksum, " %08x\n",
                  static_cast<unsigned>(velmora::LineChecksum(body)));
    sealed.append(body).append(checksum);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return sealed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string sealed = (data[0] & 1U) != 0 ? Sealed(input) : std::string();
  const std::string_view text = (data[0] & 1U) != 0 ? std::string_view(sealed) : input;
  velmora::JournalFaults faults;
  const std::vector<velmora::JournalRun> runs = velmora::ReadJournal(text, &faults);
  // Every damaged line is a line passed over, and lies within the text.
  if (faults.Damaged.size() > faults.Rejected) {
    std::abort();
  }
  for (const velmora::DamagedLine& line : faults.Damaged) {
    if (line.Number == 0 || line.Text.empty() || line.Text.size() > text.size()) {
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
      const velmora::JournalMove& read = run.Moves[i];
      const velmora::JournalMove& back = again[0].Moves[i];
      if (back.OldPath != read.OldPath || back.NewPath != read.NewPath ||
          back.Confirmed != read.Confirmed || back.Gone != read.Gone || back.Kind != read.Kind ||
          back.Across != read.Across || !(back.Identity == read.Identity)) {
        std::abort();
      }
    }
  }
  static_cast<void>(velmora::EncodeNewestRuns(runs, text.size() / 2));
  return 0;
}
