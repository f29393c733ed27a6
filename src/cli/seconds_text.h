#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::cli {

// The longest span --settle and --poll take: a day.
inline constexpr std::chrono::seconds kLongestSeconds{86'400};

// A number of seconds as written on a command line, whole or with a fraction ("5", "0.2",
// "1.25"), to the nanosecond; none for anything else, or for more than kLongestSeconds.
std::optional<std::chrono::nanoseconds> ParseSeconds(std::string_view text);

// A span as ParseSeconds reads it back: "5", "0.2", "1.25".
std::string SecondsText(std::chrono::nanoseconds span);

}  // namespace velmora::cli
