#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/regional/locale_source.h"

namespace velmora::testing {

// What one locale answers, as the Windows calls would: a value that does not fit its buffer
// (terminator included) fails like a missing one.
struct ScriptedLocale {
  std::map<std::uint32_t, std::string> Values = {};  // a type not listed fails
  std::uint32_t LocaleId = 0x0409;
  bool DoubleByte = false;
  std::optional<std::array<LeadByteRange, 6>> LeadBytes = std::nullopt;
  bool Utf8 = false;
};

// A locale source that plays a script: the thread's locale until UseUserDefaultLocale(), then
// the user's default. Every call is recorded, so tests can check what was asked and in which
// order.
class ScriptedLocaleSource final : public LocaleSource {
 public:
  struct Query {
    std::uint32_t Type;
    std::size_t BufferSize;
    friend bool operator==(const Query&, const Query&) = default;
  };

  explicit ScriptedLocaleSource(ScriptedLocale thread, ScriptedLocale userDefault = {})
      : current_(std::move(thread)), userDefault_(std::move(userDefault)) {}

  std::optional<std::string> LocaleInfo(std::uint32_t type, std::size_t bufferSize) override {
    Calls.push_back("LocaleInfo");
    Queries.push_back({type, bufferSize});
    auto it = current_.Values.find(type);
    if (it == current_.Values.end() || it->second.size() + 1 > bufferSize) {
      return std::nullopt;
    }
    return it->second;
  }
  std::uint32_t ThreadLocale() override {
    Calls.push_back("ThreadLocale");
    return current_.LocaleId;
  }
  bool DoubleByteEnabled() override {
    Calls.push_back("DoubleByteEnabled");
    return current_.DoubleByte;
  }
  std::optional<std::array<LeadByteRange, 6>> LeadByteRanges() override {
    Calls.push_back("LeadByteRanges");
    return current_.LeadBytes;
  }
  bool Utf8Text() override {
    Calls.push_back("Utf8Text");
    return current_.Utf8;
  }
  void UseUserDefaultLocale() override {
    Calls.push_back("UseUserDefaultLocale");
    current_ = userDefault_;
  }

  std::vector<std::string> Calls;
  std::vector<Query> Queries;

 private:
  ScriptedLocale current_;
  ScriptedLocale userDefault_;
};

}  // namespace velmora::testing
