#pragma once
// The native cases, each registered beside its floor (bench/native/table_reporter.h).

namespace bench {

void RegisterExchangeCases();
void RegisterTextCases();
void RegisterSunCases();

}  // namespace bench
