// Arbitrary pattern bytes, lead-byte sets, regional values, era answers and valid values: the
// formatter must neither crash nor write more than its output area holds.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "core/datetime/date_serial.h"
#include "core/errors/exception.h"
#include "core/naming/era_text_service.h"
#include "core/naming/format_date_serial.h"
#include "core/naming/naming_context.h"
#include "core/naming/regional_formats.h"
#include "core/naming/system_locale.h"

namespace {

using velmora::DateSerial;

// Regional texts stay short so that most of the input goes to the pattern.
constexpr std::size_t kMaxFieldLength = 24;

// Answers each picture with a text drawn once from the input, or fails it, or raises.
class FuzzedEraService final : public velmora::EraTextService {
 public:
  explicit FuzzedEraService(FuzzedDataProvider& data) {
    for (Answer& answer : answers_) {
      answer.Kind = data.ConsumeIntegralInRange<int>(0, 2);
      answer.Text = data.ConsumeRandomLengthString(kMaxFieldLength);
    }
  }

  std::optional<std::string> EraText(std::uint16_t year, std::uint16_t month, std::uint16_t day,
                                     std::string_view picture) override {
    // Only a date that a valid value splits into ever reaches the service.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31) std::abort();
    const Answer& answer = answers_[picture == "gg" ? 0 : picture == "yy" ? 1 : 2];
    if (answer.Kind == 0) return std::nullopt;
    if (answer.Kind == 1) throw velmora::Exception("no era");
    return answer.Text;
  }

 private:
  struct Answer {
    int Kind = 0;  // 0 fails, 1 raises, 2 answers Text
    std::string Text;
  };
  std::array<Answer, 3> answers_;
};

velmora::SystemLocale FuzzedLocale(FuzzedDataProvider& data) {
  velmora::SystemLocale locale;
  locale.FarEastLocale = data.ConsumeBool();
  for (std::size_t byte = 0; byte < 256; byte += 8) {
    const auto bits = data.ConsumeIntegral<std::uint8_t>();
    for (std::size_t bit = 0; bit < 8; ++bit)
      locale.LeadByteSet[byte + bit] = ((bits >> bit) & 1u) != 0;
  }
  // The languages with a rule of their own come up often; the rest is any 10-bit number.
  constexpr std::array<std::uint16_t, 3> kRuledLanguages = {0x11, 0x04, 0x09};
  const auto language = data.ConsumeIntegralInRange<std::uint16_t>(0, 0x3FF + 3);
  locale.PrimaryLanguage = language > 0x3FF ? kRuledLanguages[language - 0x400u] : language;
  locale.SubLanguage = data.ConsumeIntegralInRange<std::uint8_t>(0, 0x3F);
  locale.Utf8Text = data.ConsumeBool();
  return locale;
}

velmora::RegionalFormats FuzzedFormats(FuzzedDataProvider& data) {
  velmora::RegionalFormats formats;
  if (!data.ConsumeBool()) return formats;  // the fallback values
  formats.DateSep = data.ConsumeIntegral<char>();
  formats.TimeSep = data.ConsumeIntegral<char>();
  for (std::string* text :
       {&formats.ShortDatePattern, &formats.LongDatePattern, &formats.ShortTimePattern,
        &formats.LongTimePattern, &formats.AmText, &formats.PmText}) {
    *text = data.ConsumeRandomLengthString(kMaxFieldLength);
  }
  for (std::string& name : formats.ShortMonthNames)
    name = data.ConsumeRandomLengthString(kMaxFieldLength);
  for (std::string& name : formats.LongMonthNames)
    name = data.ConsumeRandomLengthString(kMaxFieldLength);
  for (std::string& name : formats.ShortDayNames)
    name = data.ConsumeRandomLengthString(kMaxFieldLength);
  for (std::string& name : formats.LongDayNames)
    name = data.ConsumeRandomLengthString(kMaxFieldLength);
  return formats;
}

// Any value MakeDateSerial makes; a day past the month's end falls back to the 28th.
DateSerial FuzzedValue(FuzzedDataProvider& data) {
  const auto year = data.ConsumeIntegralInRange<std::uint16_t>(1, 9999);
  const auto month = data.ConsumeIntegralInRange<std::uint16_t>(1, 12);
  const auto day = data.ConsumeIntegralInRange<std::uint16_t>(1, 31);
  const auto hour = data.ConsumeIntegralInRange<std::uint16_t>(0, 23);
  const auto minute = data.ConsumeIntegralInRange<std::uint16_t>(0, 59);
  const auto second = data.ConsumeIntegralInRange<std::uint16_t>(0, 59);
  const auto millisecond = data.ConsumeIntegralInRange<std::uint16_t>(0, 999);
  try {
    return velmora::MakeDateSerial(year, month, day, hour, minute, second, millisecond);
  } catch (const velmora::EConvertError&) {
    return velmora::MakeDateSerial(year, month, 28, hour, minute, second, millisecond);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  FuzzedDataProvider data(bytes, size);
  const velmora::SystemLocale locale = FuzzedLocale(data);
  const velmora::RegionalFormats formats = FuzzedFormats(data);
  const DateSerial value = FuzzedValue(data);
  FuzzedEraService eras(data);
  const std::string pattern = data.ConsumeRemainingBytesAsString();

  const std::string text =
      velmora::FormatDateSerial(pattern, value, velmora::NamingContext{formats, locale, eras});
  if (text.size() > velmora::kFormatOutputLimit) std::abort();
  return 0;
}
