// The tools' Russian in a real console. Each program runs on a console of this test's own (Wine
// makes one when there is an X display), and what it wrote is read back from the console's
// screen buffer: readable Russian, not the bytes of UTF-8 shown one by one, and the console's
// code page left as it was. To a pipe the same programs write their UTF-8 bytes unchanged.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/win32/unique_handle.h"

namespace {

namespace fs = std::filesystem;
using toran::platform::UniqueFile;
using toran::platform::UniqueKernelHandle;

std::wstring Folder() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  return fs::path(path).parent_path().wstring();
}

std::string Utf8(const std::wstring& wide) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr,
                                    0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n,
                      nullptr, nullptr);
  return out;
}

UniqueFile Inheritable(const wchar_t* name, DWORD access) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return UniqueFile(CreateFileW(name, access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                OPEN_EXISTING, 0, nullptr));
}

// Runs a program of the build's bin folder with out as its standard output and error and NUL
// as its input; its exit code, or -1 when it did not start or end within a minute.
long RunWith(const std::wstring& command, HANDLE out) {
  const UniqueFile input = Inheritable(L"NUL", GENERIC_READ);
  STARTUPINFOW start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = input.get();
  start.hStdOutput = out;
  start.hStdError = out;
  PROCESS_INFORMATION process{};
  std::wstring line = command;
  const std::wstring folder = Folder();
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, folder.c_str(),
                      &start, &process))
    return -1;
  const UniqueKernelHandle p(process.hProcess), t(process.hThread);
  if (WaitForSingleObject(p.get(), 60000) != WAIT_OBJECT_0) {
    TerminateProcess(p.get(), 1);
    return -1;
  }
  DWORD code = 0;
  GetExitCodeProcess(p.get(), &code);
  return static_cast<long>(code);
}

class ConsoleOutput : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A console of this process's own, whatever ctest gave it.
    FreeConsole();
    AllocConsole();
    // The file names hold Cyrillic too: the programs take them from the wide command line.
    work_ = fs::temp_directory_path() / L"console_output_test";
    fs::remove_all(work_);
    fs::create_directories(work_);
    Write(L"Парк.conf", "[object]\nname = Парк Победы\nnumber = 2\naddress = 02\n");
    Write(L"Ошибка.conf", "[object]\nname = Сквер\nnumber = 1\naddress = 01\npoll = вечно\n");
    Write(L"bad_schedule.txt", "before 0 0 0\nРасписание 1 1 1\n");
  }
  static void Write(const wchar_t* name, const std::string& text) {
    std::ofstream(work_ / name, std::ios::binary) << text;
  }
  static std::wstring Quoted(const wchar_t* name) {
    return L"\"" + (work_ / name).wstring() + L"\"";
  }

  void SetUp() override {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    const UniqueFile out = Inheritable(L"CONOUT$", GENERIC_READ | GENERIC_WRITE);
    ASSERT_TRUE(GetConsoleScreenBufferInfo(out.get(), &info))
        << "no console: under Wine a console needs an X display";
    // Wide enough that no message wraps; a Russian user's console shows bytes through the OEM
    // code page.
    ASSERT_TRUE(SetConsoleScreenBufferSize(out.get(), COORD{300, 200}));
    SetConsoleOutputCP(866);
  }

  // Clears the screen, runs the program on the console and returns what the screen shows,
  // its lines joined with "\n" and without their trailing blanks.
  std::wstring OnConsole(const std::wstring& command, long* code) {
    const UniqueFile out = Inheritable(L"CONOUT$", GENERIC_READ | GENERIC_WRITE);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(out.get(), &info);
    DWORD done = 0;
    FillConsoleOutputCharacterW(out.get(), L' ', info.dwSize.X * info.dwSize.Y, COORD{0, 0}, &done);
    SetConsoleCursorPosition(out.get(), COORD{0, 0});
    *code = RunWith(command, out.get());
    GetConsoleScreenBufferInfo(out.get(), &info);
    std::wstring screen;
    for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
      std::wstring row(static_cast<std::size_t>(info.dwSize.X), L' ');
      DWORD n = 0;
      ReadConsoleOutputCharacterW(out.get(), row.data(), info.dwSize.X, COORD{0, y}, &n);
      row.resize(n);
      row.erase(row.find_last_not_of(L' ') + 1);
      screen += row + L"\n";
    }
    return screen;
  }

  // The bytes the program writes to a pipe.
  std::string ToPipe(const std::wstring& command, long* code) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE read = nullptr, write = nullptr;
    if (!CreatePipe(&read, &write, &inherit, 0)) return {};
    const UniqueKernelHandle r(read);
    SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
    {
      const UniqueKernelHandle w(write);
      *code = RunWith(command, w.get());
    }
    std::string bytes;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(r.get(), buffer, sizeof buffer, &got, nullptr) && got > 0)
      bytes.append(buffer, got);
    return bytes;
  }

  static fs::path work_;
};

fs::path ConsoleOutput::work_;

// The faults: UTF-8 bytes shown through the console's code page ("Рџ..."), or through Wine's
// C runtime one by one ("Ð\x9f..."); a code page changed for the run and left so for the shell.
TEST_F(ConsoleOutput, EachProgramWritesReadableRussian) {
  struct Row {
    const char* name;
    std::wstring command;
    std::wstring shown;  // a part of what the console must show
    long code;           // the exit code; -2: any but 0
  } rows[] = {
      {"describe_device", L"describe_device.exe", L"Device type: ТОРАН-1 без счетчика", 0},
      {"host_simulator --check", L"host_simulator.exe --check " + Quoted(L"Парк.conf"),
       L"name = Парк Победы", 0},
      {"host_simulator, a mistake on standard error",
       L"host_simulator.exe " + Quoted(L"Ошибка.conf") + L" --seconds 1",
       L"Ошибка.conf:5: bad value \"вечно\" for poll (seconds, above 0)", 2},
      {"cabinet_emulator, a mistake on standard error",
       L"cabinet_emulator.exe " + Quoted(L"Ошибка.conf") + L" --listen tcp:127.0.0.1:4999",
       L"Ошибка.conf:5: bad value \"вечно\" for poll (seconds, above 0)", 2},
      {"toran_schedule",
       L"toran_schedule.exe compile " + Quoted(L"bad_schedule.txt") + L" " +
           Quoted(L"bad_schedule.bin"),
       L"Расписание", -2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    long code = 0;
    const std::wstring screen = OnConsole(row.command, &code);
    EXPECT_NE(screen.find(row.shown), std::wstring::npos) << Utf8(screen);
    if (row.code == -2)
      EXPECT_GT(code, 0);
    else
      EXPECT_EQ(code, row.code) << Utf8(screen);
    EXPECT_EQ(GetConsoleOutputCP(), 866u) << "the console's code page was not left as it was";
  }
}

TEST_F(ConsoleOutput, APipeGetsTheUtf8BytesUnchanged) {
  struct Row {
    const char* name;
    std::wstring command;
    std::string bytes;  // UTF-8
  } rows[] = {
      {"describe_device", L"describe_device.exe", "Device type: ТОРАН-1 без счетчика\r\n"},
      {"host_simulator --check", L"host_simulator.exe --check " + Quoted(L"Парк.conf"),
       "name = Парк Победы\r\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    long code = 0;
    const std::string bytes = ToPipe(row.command, &code);
    EXPECT_EQ(code, 0);
    EXPECT_NE(bytes.find(row.bytes), std::string::npos) << bytes;
  }
}

}  // namespace
