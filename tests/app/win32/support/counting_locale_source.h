#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/regional/locale_source.h"

namespace velmora::win32::testing {

// The system's locale source with a log of the calls the regional loader makes through it, so a
// test sees that a notice ran a reload, in which order, and through which source.
class CountingLocaleSource final : public LocaleSource {
 public:
  explicit CountingLocaleSource(LocaleSource& real) : real_(real) {}

  std::optional<std::string> LocaleInfo(std::uint32_t type, std::size_t bufferSize) override {
    log_.push_back("info");
    return real_.LocaleInfo(type, bufferSize);
  }
  std::uint32_t ThreadLocale() override {
    log_.push_back("thread");
    return real_.ThreadLocale();
  }
  bool DoubleByteEnabled() override { return real_.DoubleByteEnabled(); }
  std::optional<std::array<LeadByteRange, 6>> LeadByteRanges() override {
    return real_.LeadByteRanges();
  }
  bool Utf8Text() override { return real_.Utf8Text(); }
  void UseUserDefaultLocale() override {
    log_.push_back("user default");
    real_.UseUserDefaultLocale();
  }

  const std::vector<std::string>& Log() const { return log_; }
  void ClearLog() { log_.clear(); }

 private:
  LocaleSource& real_;
  std::vector<std::string> log_;
};

}  // namespace velmora::win32::testing
