#include "bench/windows/export_cases.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "bench/bench_objects.h"
#include "bench/table.h"
#include "bench/windows/batch_timer.h"
#include "bench/windows/schedule_file.h"
#include "bench/windows/tile_floor.h"
#include "platform/win32/unique_handle.h"

namespace bench {
namespace {

using toran::device::piMode;
using toran::device::piOut1;
using toran::device::piSetMode;
using toran::device::piSetOut1;
using toran::platform::SelectedObject;
using toran::platform::UniqueBitmap;
using toran::platform::UniqueDc;
using toran::platform::UniqueFile;

BatchPlan Plan(int calls, double scale, int batches) {
  return {std::max(1, static_cast<int>(calls * scale)), batches};
}

void Missing(const char* name) {
  PrintRow(name, -1, -1, "(not exported yet)");
}

// The least a decision on the local clock costs: one reading of it.
void ReadLocalClock() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  volatile WORD sink = t.wMilliseconds;
  (void)sink;
}

struct CoordinatedTimes {
  double case_seconds = -1, floor_seconds = -1;
};

// ConvertToOut in coordinated mode on a schedule of `entries` entries, beside the file access
// that the schedule needs at the least: the same open, the bytes the value needs (the header,
// the records, EntryCount and the entries) read into a buffer made before the timing, in one
// read when the table follows the records and else with one seek between two, and the close.
CoordinatedTimes CoordinatedCase(const PluginExports& dll, double scale, int batches, int entries,
                                 unsigned long table_offset) {
  char name[64];
  if (table_offset == 0)
    std::snprintf(name, sizeof name, "ConvertToOut coordinated, %d entr%s", entries,
                  entries == 1 ? "y" : "ies");
  else
    std::snprintf(name, sizeof name, "ConvertToOut coordinated, %d entries %lu KiB on", entries,
                  table_offset / 1024);
  if (dll.ConvertToOut == nullptr) return Missing(name), CoordinatedTimes{};
  const ScheduleFile schedule(entries, table_offset);
  if (!schedule.written())
    return PrintRow(name, -1, -1, "(schedule file not written)"), CoordinatedTimes{};
  fixture::HostObject object;
  SetUpQuietObject(object, LocalDateTimeNow(), 1);
  object.SetScheduleFile(schedule.narrow_path());
  object.SetValue(piSetMode, 1.0);
  object.SetValue(piMode, 1.0);
  std::uint8_t frame[256];
  std::uint8_t* buffer = frame;
  std::int32_t length = 0;
  // The first call takes the commanded outputs from the schedule; reported alike, they make
  // nothing due, so every call costs the schedule and the decision alone.
  for (int k = 0; k < 3; ++k) object.SetValue(piSetOut1 + k, -1.0);
  dll.ConvertToOut(object.get(), &buffer, &length);
  for (int k = 0; k < 3; ++k) {
    if (object.Value(piSetOut1 + k) == -1.0)
      return PrintRow(name, -1, -1, "(the schedule was not applied)"), CoordinatedTimes{};
    object.SetValue(piOut1 + k, object.Value(piSetOut1 + k));
  }

  const bool table_far = schedule.table_offset() > schedule.records_end();
  const DWORD table_bytes = schedule.size() - schedule.table_offset();
  std::vector<std::uint8_t> bytes(schedule.size());
  const std::wstring& path = schedule.path();
  DWORD read = 0;
  int sent = 0, short_reads = 0;
  const PairTimes t = TimePair(
      Plan(100, scale, batches),
      [&] { sent += dll.ConvertToOut(object.get(), &buffer, &length) != 0; },
      [&] {
        // the open a schedule file needs: for identification only, and a disk file's
        const UniqueFile file(
            CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION,
                        nullptr));
        short_reads += GetFileType(file.get()) != FILE_TYPE_DISK;
        if (!table_far) {
          ReadFile(file.get(), bytes.data(), schedule.size(), &read, nullptr);
          short_reads += read != schedule.size();
          return;
        }
        ReadFile(file.get(), bytes.data(), schedule.records_end(), &read, nullptr);
        LARGE_INTEGER to{};
        to.QuadPart = schedule.table_offset();
        SetFilePointerEx(file.get(), to, nullptr, FILE_BEGIN);
        ReadFile(file.get(), bytes.data() + schedule.table_offset(), table_bytes, &read, nullptr);
        short_reads += read != table_bytes;
      });
  PrintRow(name, t.case_seconds, t.floor_seconds,
           table_far ? "CreateFileW, GetFileType, ReadFile, seek, ReadFile, CloseHandle"
                     : "CreateFileW, GetFileType, one ReadFile, CloseHandle");
  if (sent != 0) std::printf("  (note: %d calls built a request)\n", sent);
  if (short_reads != 0) std::printf("  (note: %d floor reads came short)\n", short_reads);
  return {t.case_seconds, t.floor_seconds};
}

// The coordinated case over the table sizes around the head's first read (1,000 entries fit
// it, 1,100 do not), up to 100,000 entries, and a table far into the file; then how much each
// entry adds to the call and to its floor.
void CoordinatedCases(const PluginExports& dll, double scale, int batches) {
  CoordinatedTimes smallest, largest;
  for (const int entries : {1, 1000, 1100, 10000, 100000}) {
    const CoordinatedTimes t = CoordinatedCase(dll, scale, batches, entries, 0);
    if (entries == 1) smallest = t;
    largest = t;
  }
  CoordinatedCase(dll, scale, batches, 1000, 1024 * 1024);
  if (smallest.case_seconds > 0 && largest.case_seconds > 0 && largest.floor_seconds > 0)
    std::printf("  growth per entry from 1 to 100000 entries: %s in the call, %s in the floor\n",
                TimeText((largest.case_seconds - smallest.case_seconds) / 99999).c_str(),
                TimeText((largest.floor_seconds - smallest.floor_seconds) / 99999).c_str());
}

void NothingDueCase(const PluginExports& dll, double scale, int batches) {
  const char* name = "ConvertToOut, nothing due";
  if (dll.ConvertToOut == nullptr) return Missing(name);
  fixture::HostObject object;
  SetUpQuietObject(object, LocalDateTimeNow(), 1);
  std::uint8_t frame[256];
  std::uint8_t* buffer = frame;
  std::int32_t length = 0;
  int sent = 0;
  const PairTimes t = TimePair(
      Plan(20000, scale, batches),
      [&] { sent += dll.ConvertToOut(object.get(), &buffer, &length) != 0; }, ReadLocalClock);
  PrintRow(name, t.case_seconds, t.floor_seconds, "GetLocalTime");
  if (sent != 0) std::printf("  (note: %d calls built a request)\n", sent);
}

void ReplyCase(const PluginExports& dll, double scale, int batches) {
  const char* name = "ConvertToIn, one reply";
  if (dll.ConvertToIn == nullptr) return Missing(name);
  fixture::HostObject object;
  SetUpQuietObject(object, LocalDateTimeNow(), 1);
  int refused = 0;
  const PairTimes t = TimePair(
      Plan(20000, scale, batches),
      [&] { refused += dll.ConvertToIn(object.get(), kReply.data(), kReply.size()) == 0; },
      ReadLocalClock);
  PrintRow(name, t.case_seconds, t.floor_seconds, "GetLocalTime");
  if (refused != 0) std::printf("  (note: %d replies refused)\n", refused);
}

void TileCase(const PluginExports& dll, double scale, int batches) {
  const char* name = "GetPicture, one tile";
  if (dll.GetPicture == nullptr) return Missing(name);
  // The host's map: a 32-bit bitmap of 800 x 600 selected into a memory DC.
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = 800;
  info.bmiHeader.biHeight = -600;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const UniqueDc map_dc(CreateCompatibleDC(nullptr));
  const UniqueBitmap map(CreateDIBSection(map_dc.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!map_dc || !map) return PrintRow(name, -1, -1, "(no map bitmap)");
  const SelectedObject map_selected(map_dc.get(), map.get());
  PatBlt(map_dc.get(), 0, 0, 800, 600, WHITENESS);

  fixture::HostObject object;
  SetUpQuietObject(object, LocalDateTimeNow(), 17);
  object.SetValue(toran::device::piFault, 1.0);  // a second line: "Нет связи!"
  static constexpr wchar_t kName[] = L"Шкаф освещения, ул. Садовая";
  const PairTimes t = TimePair(
      Plan(200, scale, batches), [&] { dll.GetPicture(object.get(), map_dc.get(), 100, 100, 0); },
      [&] { DrawTileFloor(map_dc.get(), 100, 100, 200, kName, L"Нет связи!", L"17"); });
  PrintRow(name, t.case_seconds, t.floor_seconds, "the tile's GDI work, made per call");
}

}  // namespace

double LocalDateTimeNow() {
  SYSTEMTIME local;
  GetLocalTime(&local);
  FILETIME file;
  SystemTimeToFileTime(&local, &file);
  const double ticks = static_cast<double>(static_cast<std::uint64_t>(file.dwHighDateTime) << 32 |
                                           file.dwLowDateTime);
  // 109205 days from 1 January 1601 to 30 December 1899.
  return ticks / 1e7 / 86400.0 - 109205.0;
}

void RunExportCases(const PluginExports& exports, double scale, int batches,
                    const std::string& filter) {
  using Case = void (*)(const PluginExports&, double, int);
  struct Named {
    const char* name;
    Case run;
  };
  static constexpr Named kCases[] = {{"ConvertToOut coordinated", CoordinatedCases},
                                     {"ConvertToOut, nothing due", NothingDueCase},
                                     {"ConvertToIn", ReplyCase},
                                     {"GetPicture", TileCase}};
  for (const Named& c : kCases)
    if (std::string(c.name).find(filter) != std::string::npos) c.run(exports, scale, batches);
}

}  // namespace bench
