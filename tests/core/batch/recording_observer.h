#pragma once

// What a batch told of, in order, for the tests of the batch on real files. Header only, like
// the other test files.

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "core/batch/rename_batch.h"

namespace velmora::testing {

struct Event {
  std::string Kind;  // "renamed", "kept", "passed"
  std::string Path;
  std::string Detail;  // the new path, or the reason

  bool operator==(const Event&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Event& event) {
  return out << event.Kind << ' ' << event.Path << " [" << event.Detail << ']';
}

class RecordingObserver final : public BatchObserver {
 public:
  void Renamed(const std::string& path, const std::string& newPath) override {
    events.push_back({"renamed", path, newPath});
  }
  void Kept(const std::string& path, const std::string& reason) override {
    events.push_back({"kept", path, reason});
  }
  void PassedOver(const std::string& path) override { events.push_back({"passed", path, {}}); }
  void EntryHandled() override { ++entries; }

  std::vector<Event> events;
  std::size_t entries = 0;
};

}  // namespace velmora::testing
