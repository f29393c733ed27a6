// Formats per second of FormatDateSerial, and the heap allocations each format makes: the
// formatter's own work allocates nothing, so only a result too long for the string's inline
// buffer costs one.
#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "allocation_counter.h"
#include "core/datetime/date_serial.h"
#include "core/naming/era_text_service.h"
#include "core/naming/format_date_serial.h"
#include "core/naming/naming_context.h"
#include "core/naming/regional_formats.h"
#include "core/naming/system_locale.h"

namespace {

using velmora::DateSerial;

// A spread of stamps, so that no branch sees one value only.
std::array<DateSerial, 8> Values() {
  return {velmora::MakeDateSerial(2024, 1, 5, 9, 3, 7, 0),
          velmora::MakeDateSerial(1999, 12, 31, 23, 59, 59, 999),
          velmora::MakeDateSerial(1601, 1, 1, 0, 0, 0, 0),
          velmora::MakeDateSerial(1899, 12, 29, 12, 0, 0, 0),
          velmora::MakeDateSerial(2038, 1, 19, 3, 14, 7, 250),
          velmora::MakeDateSerial(9999, 12, 31, 23, 59, 59, 999),
          velmora::MakeDateSerial(2000, 2, 29, 13, 30, 0, 0),
          velmora::MakeDateSerial(1970, 1, 1, 0, 0, 1, 0)};
}

void FormatPattern(benchmark::State& state, std::string_view pattern) {
  const velmora::RegionalFormats formats;
  const velmora::SystemLocale locale;
  velmora::NoEraTextService eras;
  const velmora::NamingContext context{formats, locale, eras};
  const std::array<DateSerial, 8> values = Values();
  std::size_t next = 0;
  std::size_t bytes = 0;
  const std::size_t allocationsBefore = AllocationCount();
  for (auto _ : state) {
    std::string text = velmora::FormatDateSerial(pattern, values[next], context);
    bytes += text.size();
    benchmark::DoNotOptimize(text);
    next = (next + 1) % values.size();
  }
  const auto formatsDone = static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations());
  state.counters["bytes/format"] = static_cast<double>(bytes) / formatsDone;
  state.counters["allocs/format"] =
      static_cast<double>(AllocationCount() - allocationsBefore) / formatsDone;
}

void BM_FormatDefaultPattern(benchmark::State& state) {
  FormatPattern(state, "yyyymmddhhnnss");
}
BENCHMARK(BM_FormatDefaultPattern);

// As long as the default pattern but without fields: the scan alone, no calendar split.
void BM_FormatFieldlessPattern(benchmark::State& state) {
  FormatPattern(state, "--------------");
}
BENCHMARK(BM_FormatFieldlessPattern);

void BM_FormatEmptyPattern(benchmark::State& state) {
  FormatPattern(state, "");
}
BENCHMARK(BM_FormatEmptyPattern);

// Every composite token and the names: two levels, month and day names, the hour rule.
void BM_FormatLongNestedPattern(benchmark::State& state) {
  FormatPattern(state, "dddddd tt c ddddd dddd, mmmm d 'at' hh:nn:ss.zzz AMPM (ddd mmm)");
}
BENCHMARK(BM_FormatLongNestedPattern);

}  // namespace

BENCHMARK_MAIN();
