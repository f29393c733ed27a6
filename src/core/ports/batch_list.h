#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace velmora {

// The batch list: the only store of the paths of a batch, one path (its exact bytes) an entry,
// in the order appended. The window's list box is one; the command keeps its own.
class BatchList {
 public:
  virtual ~BatchList() = default;
  virtual std::size_t Count() const = 0;
  virtual std::string Entry(std::size_t index) const = 0;
  // The same into path, whose storage a list may keep: the batch takes every entry in turn.
  virtual void AssignEntry(std::size_t index, std::string& path) const { path = Entry(index); }
  virtual void Clear() = 0;
};

class VectorBatchList final : public BatchList {
 public:
  VectorBatchList() = default;
  explicit VectorBatchList(std::vector<std::string> entries) : entries_(std::move(entries)) {}

  void Append(std::string path) { entries_.push_back(std::move(path)); }
  std::size_t Count() const override { return entries_.size(); }
  std::string Entry(std::size_t index) const override { return entries_.at(index); }
  void AssignEntry(std::size_t index, std::string& path) const override {
    path = entries_.at(index);
  }
  void Clear() override { entries_.clear(); }
  const std::vector<std::string>& Entries() const { return entries_; }

 private:
  std::vector<std::string> entries_;
};

}  // namespace velmora
