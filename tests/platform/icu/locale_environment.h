#pragma once

#include <locale.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velmora::testing {

// The locale variables a test runs under, put back as they were when it ends. A variable not
// named is unset for the test, so the machine's own settings never leak in.
class LocaleEnvironment {
 public:
  struct Setting {
    const char* Variable;
    const char* Value;
  };

  explicit LocaleEnvironment(std::initializer_list<Setting> settings) {
    for (const char* variable : kVariables) {
      const char* old = std::getenv(variable);
      saved_.emplace_back(variable, old ? std::optional<std::string>(old) : std::nullopt);
      unsetenv(variable);
    }
    for (const Setting& setting : settings) {
      setenv(setting.Variable, setting.Value, 1);
    }
  }
  ~LocaleEnvironment() {
    for (const auto& [variable, value] : saved_) {
      if (value) {
        setenv(variable, value->c_str(), 1);
      } else {
        unsetenv(variable);
      }
    }
  }
  LocaleEnvironment(const LocaleEnvironment&) = delete;
  LocaleEnvironment& operator=(const LocaleEnvironment&) = delete;

 private:
  static constexpr const char* kVariables[] = {"LC_ALL", "LC_TIME", "LC_CTYPE", "LANG"};
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

// Whether the C library has the locale (its "@" modifier aside, which only ICU reads). A machine
// has the ones it generated (locale-gen), and a build machine may have none; a test that needs a
// character set of its own is skipped there rather than failed.
inline bool CLibraryHasLocale(const std::string& name) {
  const std::string plain = name.substr(0, name.find('@'));
  locale_t locale = newlocale(LC_ALL_MASK, plain.c_str(), static_cast<locale_t>(nullptr));
  if (locale == static_cast<locale_t>(nullptr)) return false;
  freelocale(locale);
  return true;
}

}  // namespace velmora::testing
