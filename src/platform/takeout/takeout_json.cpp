#include "platform/takeout/takeout_json.h"

#include <cstddef>
#include <limits>
#include <nlohmann/json.hpp>

namespace velmora::takeout {

namespace {

using Json = nlohmann::json;

constexpr char kPhotoTakenTime[] = "photoTakenTime";
constexpr char kTimestamp[] = "timestamp";
constexpr char kNoTimestamp[] = "no photoTakenTime.timestamp in it";

// Follows the parser's events to the one value wanted: the root object's "photoTakenTime", and
// in it "timestamp". depth_ counts the containers open; a key is kept only where it names the
// next value of the root object or of photoTakenTime.
class TimestampFinder final : public nlohmann::json_sax<Json> {
 public:
  bool null() override { return Value("null"); }
  bool boolean(bool value) override { return Value(value ? "true" : "false"); }
  bool number_integer(number_integer_t value) override {
    if (AtTimestamp()) {
      Take(value);
    }
    return Value("");
  }
  bool number_unsigned(number_unsigned_t value) override {
    if (AtTimestamp() &&
        value <= static_cast<number_unsigned_t>(std::numeric_limits<std::int64_t>::max())) {
      Take(static_cast<std::int64_t>(value));
    }
    return Value(std::to_string(value));
  }
  bool number_float(number_float_t, const string_t& text) override { return Value(text); }
  bool string(string_t& value) override {
    if (AtTimestamp()) {
      TakeDigits(value);
    }
    return Value(value);
  }
  bool binary(binary_t&) override { return Value(""); }
  bool start_object(std::size_t) override {
    ++depth_;
    if (depth_ == 2 && key_ == kPhotoTakenTime && !inPhotoTakenTime_ && !done_) {
      inPhotoTakenTime_ = true;
    }
    key_.clear();
    return true;
  }
  bool end_object() override {
    if (depth_ == 2 && inPhotoTakenTime_) {
      inPhotoTakenTime_ = false;
      done_ = true;  // the first photoTakenTime is the one
    }
    --depth_;
    key_.clear();
    return true;
  }
  bool start_array(std::size_t) override {
    ++depth_;
    key_.clear();
    return true;
  }
  bool end_array() override {
    --depth_;
    key_.clear();
    return true;
  }
  bool key(string_t& name) override {
    if (depth_ == 1 || (depth_ == 2 && inPhotoTakenTime_)) {
      key_ = name;
    }
    return true;
  }
  bool parse_error(std::size_t, const std::string&,
                   const nlohmann::detail::exception& error) override {
    // "[json.exception.parse_error.101] parse error at line 1, ...": the part after the tag.
    const std::string text = error.what();
    const std::size_t tagEnd = text.find("] ");
    damage_ = tagEnd == std::string::npos ? text : text.substr(tagEnd + 2);
    return false;
  }

  const std::optional<std::int64_t>& Seconds() const { return seconds_; }
  const std::optional<std::string>& Unread() const { return unread_; }
  const std::string& Damage() const { return damage_; }

 private:
  bool AtTimestamp() const {
    return depth_ == 2 && inPhotoTakenTime_ && key_ == kTimestamp && !seconds_ && !unread_;
  }
  // A value that is no count of seconds where the timestamp stands is told as it reads.
  bool Value(const std::string& text) {
    if (AtTimestamp()) {
      unread_ = text;
    }
    key_.clear();
    return true;
  }
  void Take(std::int64_t seconds) { seconds_ = seconds; }
  void TakeDigits(const std::string& text) {
    const bool negative = !text.empty() && text.front() == '-';
    const std::size_t first = negative ? 1 : 0;
    // At most 18 digits: no overflow, and far past any calendar's years.
    if (text.size() == first || text.size() - first > 18) {
      return;
    }
    std::int64_t value = 0;
    for (std::size_t at = first; at < text.size(); ++at) {
      if (text[at] < '0' || text[at] > '9') {
        return;
      }
      value = value * 10 + (text[at] - '0');
    }
    seconds_ = negative ? -value : value;
  }

  std::size_t depth_ = 0;
  bool inPhotoTakenTime_ = false;
  bool done_ = false;
  std::string key_;
  std::optional<std::int64_t> seconds_;
  std::optional<std::string> unread_;  // the text of a timestamp that is no count of seconds
  std::string damage_;
};

}  // namespace

TakeoutTime ReadTakeoutTime(std::string_view text) {
  TimestampFinder finder;
  const bool whole = Json::sax_parse(text.begin(), text.end(), &finder);
  if (!whole) {
    return {std::nullopt, "no whole JSON (" + finder.Damage() + ")"};
  }
  if (finder.Seconds()) {
    return {finder.Seconds(), {}};
  }
  if (finder.Unread()) {
    return {std::nullopt,
            "its photoTakenTime.timestamp, '" + *finder.Unread() + "', is no count of seconds"};
  }
  return {std::nullopt, kNoTimestamp};
}

}  // namespace velmora::takeout
