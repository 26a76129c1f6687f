// Exchange exports: they read the platform (clocks, schedule files), call the exchange code and
// turn every outcome into the host's result. No exception leaves them, and each runs under the
// default floating-point state. The thread's last error is the system's: GetLastError on
// Windows, errno in a native program.
#if defined(_WIN32)
#include <windows.h>
#else
#include <cerrno>
#endif

#include "exchange/reply.h"
#include "exchange/request.h"
#include "platform/clock.h"
#include "exchange/system_exchange_clocks.h"
#include "exchange/system_schedule_files.h"
#include "platform/floating_point_scope.h"
#include "host_interface/exports.h"

namespace {

#if defined(_WIN32)
using SystemError = DWORD;
constexpr SystemError kNoError = ERROR_SUCCESS;
void SetThreadLastError(SystemError code) { SetLastError(code); }
#else
using SystemError = int;
constexpr SystemError kNoError = 0;
void SetThreadLastError(SystemError code) { errno = code; }
#endif

// The result 0 has several reasons; only the unopenable schedule file leaves a system code for
// GetLastError. Every other return clears it, so that a host can tell an error from a quiet call
// (a missing schedule file would otherwise leave the not-found code of its test behind).
std::int32_t BuildRequestFrame(toran::TObjectRec* object, std::uint8_t** buffer,
                               std::int32_t* length, SystemError& last_error) {
  last_error = kNoError;
  if (object == nullptr) return 0;
  toran::exchange::SystemExchangeClocks clocks;
  toran::exchange::SystemScheduleFiles files;
  toran::exchange::FileSchedule schedule(files);
  const toran::exchange::RequestResult result =
      toran::exchange::BuildRequest(*object, buffer, length, clocks, schedule);
  switch (result.outcome) {
    case toran::exchange::RequestOutcome::Sent:
      return -1;
    case toran::exchange::RequestOutcome::ScheduleUnopenable:
      // The export has no error result: no frame, and the system's reason for the host to
      // ask GetLastError about.
      last_error = static_cast<SystemError>(result.system_error);
      return 0;
    default:
      return 0;
  }
}

}  // namespace

extern "C" {

std::int32_t TORAN_STDCALL ConvertToOut(toran::TObjectRec* object, std::uint8_t** buffer,
                                        std::int32_t* length) {
  SystemError last_error = kNoError;
  std::int32_t result = 0;
  {
    const toran::platform::DefaultFloatingPointScope fp;
    try {
      result = BuildRequestFrame(object, buffer, length, last_error);
    } catch (...) {
      result = 0;
      last_error = kNoError;
    }
  }
  SetThreadLastError(last_error);
  return result;
}

std::uint8_t TORAN_STDCALL ConvertToIn(toran::TObjectRec* object, const std::uint8_t* bytes,
                                       std::int32_t count) {
  const toran::platform::DefaultFloatingPointScope fp;
  try {
    if (object == nullptr) return 0;
    const toran::exchange::ReplyVerdict verdict =
        toran::exchange::DecodeReply(*object, bytes, count, toran::platform::LocalNow());
    return verdict == toran::exchange::ReplyVerdict::Taken ? 255 : 0;
  } catch (...) {
    return 0;
  }
}

}  // extern "C"
