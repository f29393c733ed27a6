#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "core/naming/format_date_serial.h"

namespace velmora::naming_detail {

// The one fixed output area of a formatting call, shared by all its levels. A write keeps what
// still fits and silently drops the rest, even in the middle of a double-byte character: the
// limit is a byte count, and the caller takes the bytes as they are.
class FormatOutput {
 public:
  void Write(std::string_view bytes) {
    const std::size_t kept = std::min(bytes.size(), bytes_.size() - size_);
    std::copy_n(bytes.data(), kept, bytes_.data() + size_);
    size_ += kept;
  }

  void Write(char byte) {
    if (size_ < bytes_.size()) bytes_[size_++] = byte;
  }

  // ASCII decimal digits, padded on the left with "0" up to width and never cut.
  void WriteNumber(unsigned value, std::size_t width) {
    std::array<char, 10> digits{};  // 2^32 - 1 has 10 digits
    std::size_t count = 0;
    do {
      digits[digits.size() - ++count] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    for (std::size_t pad = count; pad < width; ++pad) Write('0');
    Write(std::string_view(digits.data() + digits.size() - count, count));
  }

  std::string_view Text() const { return std::string_view(bytes_.data(), size_); }

 private:
  std::array<char, kFormatOutputLimit> bytes_;
  std::size_t size_ = 0;
};

}  // namespace velmora::naming_detail
