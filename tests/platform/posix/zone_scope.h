#pragma once

// The process's zone for the life of an object, for the tests of what reads local time.

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace velmora::testing {

// Sets TZ (or unsets it, for null) and has the C library read it; puts back what was there.
class ZoneScope {
 public:
  explicit ZoneScope(const char* zone) {
    if (const char* previous = std::getenv("TZ")) before_ = previous;
    if (zone != nullptr) {
      ::setenv("TZ", zone, 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }
  ~ZoneScope() {
    if (before_) {
      ::setenv("TZ", before_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }
  ZoneScope(const ZoneScope&) = delete;
  ZoneScope& operator=(const ZoneScope&) = delete;

 private:
  std::optional<std::string> before_;
};

}  // namespace velmora::testing
