#pragma once
// A schedule file for the coordinated-mode cases, written to the temporary folder and deleted
// again when the object goes: ten state records, then an index table of n entries whose start
// times are spread over the device year in no order, right after the records or far into the
// file behind a gap of zeros.
#include <string>

namespace bench {

class ScheduleFile {
 public:
  // table_offset 0: the table right after the records.
  explicit ScheduleFile(int entries, unsigned long table_offset = 0);
  ~ScheduleFile();
  ScheduleFile(const ScheduleFile&) = delete;
  ScheduleFile& operator=(const ScheduleFile&) = delete;

  bool written() const { return written_; }
  const std::wstring& path() const { return path_; }
  // The path as the host keeps it in TObjectRec.ScheduleFile (the temporary folder's path is
  // plain ASCII here).
  std::string narrow_path() const;
  unsigned long size() const { return size_; }
  // Where the records end and the table (EntryCount, then the entries) begins.
  unsigned long records_end() const { return records_end_; }
  unsigned long table_offset() const { return table_offset_; }

 private:
  std::wstring path_;
  unsigned long size_ = 0, records_end_ = 0, table_offset_ = 0;
  bool written_ = false;
};

}  // namespace bench
