#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::takeout {

// What a Takeout JSON says of the moment its photo was taken.
struct TakeoutTime {
  std::optional<std::int64_t> Seconds;  // photoTakenTime.timestamp: since 1970, UTC
  std::string WhyNot;                   // when there are none
};

// Reads the text of a JSON file that Google Takeout wrote beside a photo: an object whose
// "photoTakenTime" is an object whose "timestamp" counts seconds, as a string of digits (as
// Takeout writes it) or a number, a leading minus allowed. The text is parsed whole by
// nlohmann-json's SAX parser, which builds nothing of it and keeps no stack of its own on the
// call stack, so neither a deep nor a large text costs more than its length. A text that is no
// whole JSON, or that holds no such timestamp, gives its reason.
TakeoutTime ReadTakeoutTime(std::string_view text);

}  // namespace velmora::takeout
