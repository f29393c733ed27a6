/*
 * Measures, with Google Benchmark, making a DateSerial from date and time fields, splitting one
 * back into fields, and the two in a row. Each benchmark draws from the same 4096 stamps made by
 * SampleStamps, cycling through them by index so that each iteration sees a different date. Each
 * benchmark reports one item per iteration.
 */
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "core/datetime/date_serial.h"

namespace {

struct Stamp {
  std::uint16_t Year, Month, Day, Hour, Minute, Second, Millisecond;
};

// File stamps spread over the years files really carry, so no branch of the day arithmetic is
// favoured by a single repeated date.
std::vector<Stamp> SampleStamps() {
  // The fixed seed makes every run draw the same stamps, so results compare across runs. Days stop
  // at 28, so that every month and day pair is a real date.
  std::mt19937 random(1601);
  std::uniform_int_distribution<int> year(1601, 2100), month(1, 12), day(1, 28), hour(0, 23),
      sixty(0, 59), milli(0, 999);
  std::vector<Stamp> stamps(4096);
  for (Stamp& s : stamps) {
    s = Stamp{static_cast<std::uint16_t>(year(random)),  static_cast<std::uint16_t>(month(random)),
              static_cast<std::uint16_t>(day(random)),   static_cast<std::uint16_t>(hour(random)),
              static_cast<std::uint16_t>(sixty(random)), static_cast<std::uint16_t>(sixty(random)),
              static_cast<std::uint16_t>(milli(random))};
  }
  return stamps;
}

velmora::DateSerial Make(const Stamp& s) {
  return velmora::MakeDateSerial(s.Year, s.Month, s.Day, s.Hour, s.Minute, s.Second, s.Millisecond);
}

void BM_MakeDateSerial(benchmark::State& state) {
  const std::vector<Stamp> stamps = SampleStamps();
  std::size_t i = 0;
  for (auto _ : state) {
    // i modulo the table size cycles through the 4096 stamps. DoNotOptimize keeps the result from
    // being discarded.
    benchmark::DoNotOptimize(Make(stamps[i++ % stamps.size()]));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MakeDateSerial);

void BM_SplitDateSerial(benchmark::State& state) {
  std::vector<velmora::DateSerial> values;
  // The values are made before the timed loop, so only the splitting is timed.
  for (const Stamp& s : SampleStamps()) values.push_back(Make(s));
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(velmora::SplitDateSerial(values[i++ % values.size()]));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SplitDateSerial);

// What the rename batch does per stamp: make the value, then split it for the name.
void BM_MakeThenSplitDateSerial(benchmark::State& state) {
  const std::vector<Stamp> stamps = SampleStamps();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(velmora::SplitDateSerial(Make(stamps[i++ % stamps.size()])));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MakeThenSplitDateSerial);

}  // namespace

BENCHMARK_MAIN();
