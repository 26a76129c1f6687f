#pragma once
// The exchange code's clocks, read from the OS when it asks for them.
#include "exchange/clocks.h"
#include "platform/clock.h"

namespace toran::exchange {

class SystemExchangeClocks final : public exchange::ExchangeClocks {
 public:
  exchange::LocalTime LocalNow() override { return platform::LocalNow(); }
  std::chrono::sys_seconds LocalStandardNow() override { return platform::LocalStandardNow(); }
};

}  // namespace toran::exchange
