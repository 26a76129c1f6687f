// Exchange exports: they read the platform (clocks, schedule files), call the exchange code and
// turn every outcome into the host's result. No exception leaves them.
#include <windows.h>

#include "exchange/reply.h"
#include "exchange/request.h"
#include "platform/clock.h"
#include "platform/exchange_clocks.h"
#include "platform/schedule_files.h"
#include "plugin/exports.h"

extern "C" {

std::int32_t TORAN_STDCALL ConvertToOut(toran::TObjectRec* object, std::uint8_t** buffer,
                                        std::int32_t* length) {
  try {
    if (object == nullptr) return 0;
    toran::platform::SystemExchangeClocks clocks;
    toran::platform::SystemScheduleFiles files;
    toran::exchange::FileSchedule schedule(files);
    const toran::exchange::RequestResult result =
        toran::exchange::BuildRequest(*object, buffer, length, clocks, schedule);
    switch (result.outcome) {
      case toran::exchange::RequestOutcome::Sent:
        return -1;
      case toran::exchange::RequestOutcome::ScheduleUnopenable:
        // The export has no error result: no frame, and the system's reason for the host to
        // ask GetLastError about.
        SetLastError(result.system_error);
        return 0;
      default:
        return 0;
    }
  } catch (...) {
    return 0;
  }
}

std::uint8_t TORAN_STDCALL ConvertToIn(toran::TObjectRec* object, const std::uint8_t* bytes,
                                       std::int32_t count) {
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
