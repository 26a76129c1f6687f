/*
 * Decides whether an exception belongs to the plug-in, and if so reports it and ends the process.
 * The handler gets nothing but the exception's data, so everything else it needs sits in one
 * file-wide state: the constructor fills it before registering the handler, and SetCall updates it
 * as the run moves on. Because that state is shared, only one FaultWatch may exist at a time.
 */
#include "tests/wine/robustness/fault_watch.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace robustness {
namespace {

// image_end is exclusive. The slots are not owned and must outlive the watch. call starts with a
// text so that a fault before the first SetCall still prints something.
struct WatchState {
  std::uintptr_t image_start = 0, image_end = 0;
  std::uint64_t seed = 0;
  std::vector<const GuardedSlot*> slots;
  PVOID handler = nullptr;
  char call[768] = "before the first case";
  std::uint64_t case_number = 0;
};
WatchState watch;

// A loaded module's handle is the address of its image, so the headers can be read straight from
// memory.
std::uintptr_t ImageSize(HMODULE module) {
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(module);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(
      reinterpret_cast<const std::uint8_t*>(module) + dos->e_lfanew);
  return nt->OptionalHeader.SizeOfImage;
}

void WriteError(const char* text) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, static_cast<DWORD>(strlen(text)), &written,
            nullptr);
}

// Where an access violation landed, when it is one of the guard pages.
std::string GuardHit(const EXCEPTION_RECORD& record) {
  // For an access violation, element 0 tells the kind of access and element 1 the address touched.
  if (record.ExceptionCode != EXCEPTION_ACCESS_VIOLATION || record.NumberParameters < 2) return {};
  const auto address = static_cast<std::uintptr_t>(record.ExceptionInformation[1]);
  for (const GuardedSlot* slot : watch.slots) {
    std::string hit = slot->DescribeGuardHit(address);
    if (!hit.empty()) {
      const char* kind = record.ExceptionInformation[0] == 1 ? "write to " : "read of ";
      return kind + hit;
    }
  }
  return {};
}

LONG CALLBACK OnException(EXCEPTION_POINTERS* info) {
  const EXCEPTION_RECORD& record = *info->ExceptionRecord;
  // Errors and warnings (a breakpoint, a misaligned datum) count; information such as a debug
  // string does not.
  if ((record.ExceptionCode & 0x80000000u) == 0) return EXCEPTION_CONTINUE_SEARCH;
  const auto at = reinterpret_cast<std::uintptr_t>(record.ExceptionAddress);
  const bool in_plugin = at >= watch.image_start && at < watch.image_end;
  const std::string hit = GuardHit(record);
  // A guard page hit counts even outside the image, for instance when a system routine overruns a
  // buffer the plug-in handed to it.
  if (!in_plugin && hit.empty()) return EXCEPTION_CONTINUE_SEARCH;
  char text[1400];
  // With the image at 0x10000000, a fault at 0x10001234 prints as the DLL's name +0x1234; outside
  // the image the full address is printed.
  std::snprintf(text, sizeof text,
                "\nrobustness: FAULT: exception 0x%08lX at %s+0x%lX%s%s\n"
                "  in %s\n  seed %llu; to repeat this case alone: robustness_test.exe "
                "--seed=%llu --case=%llu\n",
                static_cast<unsigned long>(record.ExceptionCode),
                in_plugin ? "toran_01_razid.dll" : "address 0",
                static_cast<unsigned long>(in_plugin ? at - watch.image_start : at),
                hit.empty() ? "" : ", ", hit.c_str(), watch.call,
                static_cast<unsigned long long>(watch.seed),
                static_cast<unsigned long long>(watch.seed),
                static_cast<unsigned long long>(watch.case_number));
  WriteError(text);
  // Ends the process without running destructors or DLL detach code.
  TerminateProcess(GetCurrentProcess(), 3);
  return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

FaultWatch::FaultWatch(HMODULE plugin, std::uint64_t seed, std::vector<const GuardedSlot*> slots) {
  watch.image_start = reinterpret_cast<std::uintptr_t>(plugin);
  watch.image_end = watch.image_start + ImageSize(plugin);
  watch.seed = seed;
  watch.slots = std::move(slots);
  // Registered last, since the handler reads the fields set above. The 1 puts it ahead of the
  // handlers already registered.
  watch.handler = AddVectoredExceptionHandler(1, &OnException);
}

FaultWatch::~FaultWatch() {
  // The handler goes first, so that it cannot run against the cleared slots.
  if (watch.handler != nullptr) RemoveVectoredExceptionHandler(watch.handler);
  watch.handler = nullptr;
  watch.slots.clear();
}

void FaultWatch::SetCall(std::uint64_t case_number, int call, const char* text) {
  watch.case_number = case_number;
  // Copies the text, so the caller's string need not live on; a long one is cut to fit.
  std::snprintf(watch.call, sizeof watch.call, "case %llu call %d: %s",
                static_cast<unsigned long long>(case_number), call, text);
}

const char* FaultWatch::Call() {
  return watch.call;
}

}  // namespace robustness
