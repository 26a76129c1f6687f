// Loading the DLL leaves the host's process as it was: no thread is started, and the host's own
// vectored exception handler, last in the chain, still sees every exception raised after the
// load, the thread-naming exception included (a runtime's first-in-chain handler that ends the
// search for it would hide it from the host and its debugging tools).
//
// A plain program, built like the DLL with the win32 thread model compiler: the GoogleTest
// programs link the posix runtime, whose winpthreads would install that very handler in the
// test's own process. It prints one line per check and "N passed, N failed".
#include <windows.h>
// after windows.h, whose types it uses
#include <tlhelp32.h>

#include <cstdio>

#include "platform/win32/unique_handle.h"

namespace {

constexpr DWORD kThreadNameException = 0x406D1388;  // names a thread for a debugger
constexpr DWORD kHostException = 0xE0484F53;        // an application's own code

struct Seen {
  int thread_name = 0;
  int host = 0;
} seen;

LONG CALLBACK LastHandler(EXCEPTION_POINTERS* info) {
  const DWORD code = info->ExceptionRecord->ExceptionCode;
  if (code == kThreadNameException) {
    ++seen.thread_name;
    return EXCEPTION_CONTINUE_EXECUTION;
  }
  if (code == kHostException) {
    ++seen.host;
    return EXCEPTION_CONTINUE_EXECUTION;
  }
  return EXCEPTION_CONTINUE_SEARCH;
}

// Raises both exceptions once; true when the host's handler saw each of them.
bool HandlerSeesBoth() {
  seen = {};
  // The record a debugger reads: type 0x1000, the name, the thread (-1: this one), flags.
  const ULONG_PTR name_info[4] = {0x1000, reinterpret_cast<ULONG_PTR>("host worker"),
                                  static_cast<ULONG_PTR>(-1), 0};
  RaiseException(kThreadNameException, 0, 4, name_info);
  RaiseException(kHostException, 0, 0, nullptr);
  return seen.thread_name == 1 && seen.host == 1;
}

int ThreadsOfThisProcess() {
  const toran::platform::UniqueSnapshot snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
  if (!snapshot) return -1;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  int count = 0;
  for (BOOL more = Thread32First(snapshot.get(), &entry); more;
       more = Thread32Next(snapshot.get(), &entry)) {
    if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++count;
  }
  return count;
}

int passed = 0;
int failed = 0;

void Check(bool ok, const char* what) {
  std::printf("%s: %s\n", ok ? "ok" : "FAILED", what);
  ++(ok ? passed : failed);
}

}  // namespace

int main() {
  void* handler = AddVectoredExceptionHandler(0, &LastHandler);
  Check(handler != nullptr, "the host's handler is installed last in the chain");
  Check(HandlerSeesBoth(), "before the load, the host's handler sees both exceptions");

  const int threads_before = ThreadsOfThisProcess();
  HMODULE dll = LoadLibraryW(L"toran_01_razid.dll");
  Check(dll != nullptr, "toran_01_razid.dll loads");
  Check(ThreadsOfThisProcess() == threads_before, "the load starts no thread");
  Check(HandlerSeesBoth(), "after the load, the host's handler still sees both exceptions");

  using TextFn = const char*(__stdcall*)();
  const FARPROC found = dll != nullptr ? GetProcAddress(dll, "GetDescription") : nullptr;
  const auto describe = reinterpret_cast<TextFn>(reinterpret_cast<void*>(found));
  Check(describe != nullptr && describe()[0] != '\0', "the loaded DLL answers GetDescription");
  Check(HandlerSeesBoth(), "after a call, the host's handler still sees both exceptions");

  if (dll != nullptr) FreeLibrary(dll);
  if (handler != nullptr) RemoveVectoredExceptionHandler(handler);
  std::printf("%d passed, %d failed\n", passed, failed);
  return failed == 0 ? 0 : 1;
}
