#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/ports/batch_list.h"

namespace velmora::cli {

// The command's batch list: the paths' bytes packed one after the other in blocks of a mebibyte,
// and for each entry where its bytes lie. A million paths of 60 bytes take about 72 MB this way
// (a string each took twice that, and a growing vector of them briefly three times). Nothing is
// ever moved once appended, so the list grows without copying what it holds.
class PackedBatchList final : public BatchList {
 public:
  void Append(std::string_view path);
  std::size_t Count() const override { return spans_.size(); }
  std::string Entry(std::size_t index) const override;
  void AssignEntry(std::size_t index, std::string& path) const override;
  void Clear() override;

 private:
  static constexpr std::size_t kBlockSize = std::size_t{1} << 20;

  struct Span {
    std::uint32_t Block;
    std::uint32_t Offset;
    std::uint32_t Length;
  };

  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t used_ = 0;  // bytes taken in the last block
  std::size_t lastBlockSize_ = 0;
  std::deque<Span> spans_;
};

}  // namespace velmora::cli
