#include "core/journal/journal_reader.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace velmora {

namespace {

bool IsPadding(std::string_view line) {
  return std::all_of(line.begin(), line.end(), [](char byte) { return byte == '\0'; });
}

}  // namespace

std::vector<JournalRun> ReadJournal(std::string_view text) {
  std::vector<JournalRun> runs;
  std::unordered_map<std::string, std::size_t> indexOf;
  std::unordered_set<std::size_t> ended;  // runs cut short by a bad line
  // The run whose chunk the scan is in; none between a bad line and the next chunk's first line.
  std::optional<std::size_t> chunkRun;

  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      end = text.size();
    }
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (IsPadding(line)) {
      continue;
    }
    std::optional<ParsedRecord> record = ParseRecord(line);
    const auto endChunk = [&] {
      if (chunkRun) {
        ended.insert(*chunkRun);
      }
      chunkRun.reset();
    };
    if (!record) {
      endChunk();
      continue;
    }
    std::vector<std::string>& fields = record->Fields;
    const std::string& runId = fields[0];
    if (record->Letter == 'R') {
      if (indexOf.count(runId) != 0) {
        endChunk();  // an id is never reused: this line is not what it claims
        continue;
      }
      indexOf.emplace(runId, runs.size());
      chunkRun = runs.size();
      runs.push_back(JournalRun{{std::move(fields[0]), std::move(fields[1]), std::move(fields[2]),
                                 std::move(fields[3]), std::move(fields[4])},
                                {},
                                {}});
      continue;
    }
    if (record->Letter == 'C') {
      const auto found = indexOf.find(runId);
      chunkRun.reset();
      if (found != indexOf.end() && ended.count(found->second) == 0) {
        chunkRun = found->second;
      }
      continue;
    }
    if (!chunkRun || runs[*chunkRun].Header.Id != runId) {
      endChunk();
      continue;
    }
    JournalRun& run = runs[*chunkRun];
    if (record->Letter == 'U') {
      run.Undid.push_back(fields[1]);
      const auto undone = indexOf.find(fields[1]);
      if (undone != indexOf.end()) {
        runs[undone->second].Undone = true;
      }
      continue;
    }
    run.Moves.push_back(
        JournalMove{std::move(fields[1]), std::move(fields[2]), record->Letter == kMovedLetter});
  }
  return runs;
}

const JournalRun* LastRunToUndo(const std::vector<JournalRun>& runs) {
  for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
    if (run->Header.Kind == kRenameRun && !run->Undone && !run->Moves.empty()) {
      return &*run;
    }
  }
  return nullptr;
}

std::string EncodeRun(const JournalRun& run) {
  std::string text = EncodeRunStart(run.Header);
  // One line's storage serves every move: a pruned journal writes millions of them.
  std::string line;
  for (const JournalMove& move : run.Moves) {
    EncodeMove(line, run.Header.Id, move.OldPath, move.NewPath);
    if (move.Confirmed) {
      line.front() = kMovedLetter;
    }
    text += line;
  }
  for (const std::string& undone : run.Undid) {
    text += EncodeUndone(run.Header.Id, undone);
  }
  return text;
}

std::string EncodeNewestRuns(const std::vector<JournalRun>& runs, std::size_t byteLimit) {
  std::vector<std::string> kept;  // newest first
  std::size_t size = 0;
  for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
    std::string text = EncodeRun(*run);
    if (!kept.empty() && size + text.size() > byteLimit) {
      break;
    }
    size += text.size();
    kept.push_back(std::move(text));
  }
  std::string journal;
  journal.reserve(size);
  for (auto text = kept.rbegin(); text != kept.rend(); ++text) {
    journal += *text;
  }
  return journal;
}

}  // namespace velmora
