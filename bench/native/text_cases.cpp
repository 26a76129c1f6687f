// Text cases: GetParam's text logic for a check and for the clock, with the platform's formats
// (the native build's fixed ones) and a result buffer kept between calls, as the export keeps.
#include <string>

#include "bench/bench_objects.h"
#include "bench/native/cases.h"
#include "bench/native/floors.h"
#include "bench/native/table_reporter.h"
#include "presentation/param_text_rules.h"
#include "presentation/system_text_formats.h"

namespace bench {
namespace {

constexpr double kClockValue = 45823.5;  // 15 June 2025 12:00

void ParamTextCase(benchmark::State& state, int index) {
  fixture::HostObject object;
  SetUpQuietObject(object, kClockValue, 1);
  object.SetValue(toran::device::piTime, kClockValue);
  const toran::presentation::SystemTextFormats formats;
  std::string text;
  for (auto _ : state) {
    toran::presentation::BuildParamText(*object.get(), 0, index, formats, text);
    benchmark::DoNotOptimize(text.data());
  }
}

void CheckFloor(benchmark::State& state) {
  fixture::HostObject object;
  SetUpQuietObject(object, kClockValue, 1);
  static constexpr auto kPresent = toran::device::win1251(u8": Есть");
  CaptionAndSuffix(state, *object.get(), toran::device::piOutA1, kPresent.view());
}

// The clock's text costs at least its two conversions in the user's formats.
void ClockFloor(benchmark::State& state) {
  const toran::presentation::SystemTextFormats formats;
  for (auto _ : state) {
    double v = kClockValue;
    benchmark::DoNotOptimize(v);
    std::string time = formats.LongTime(v), date = formats.ShortDate(v);
    benchmark::DoNotOptimize(time.data());
    benchmark::DoNotOptimize(date.data());
  }
}

}  // namespace

void RegisterTextCases() {
  RegisterCase(
      "GetParam text, a check (BuildParamText)",
      [](benchmark::State& s) { ParamTextCase(s, toran::device::piOutA1); },
      "caption and suffix copied into a buffer", CheckFloor);
  RegisterCase(
      "GetParam text, the clock (BuildParamText)",
      [](benchmark::State& s) { ParamTextCase(s, toran::device::piTime); },
      "the long time and short date conversions alone", ClockFloor);
}

}  // namespace bench
