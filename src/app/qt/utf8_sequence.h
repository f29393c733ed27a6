#pragma once

#include <cstddef>
#include <string_view>

namespace velmora::utf8 {

// Length of the UTF-8 sequence that opens text: 1 to 4 for a well-formed sequence, 1 for a byte
// that opens none (a stray continuation byte, an invalid lead, a sequence cut short), so that
// malformed text still splits into characters.
std::size_t LeadingSequenceLength(std::string_view text);

// Length of the UTF-8 sequence that ends text, with the same rule for malformed bytes.
std::size_t TrailingSequenceLength(std::string_view text);

}  // namespace velmora::utf8
