#pragma once
// The schedule tool's file access, the same on Linux and Windows: a whole file read, and a file
// written so that nothing of the user's is lost: never over the input it was made from, and
// through a temporary file in the same folder that is renamed into place only when it is whole,
// so a failed write leaves the old file as it was. Failures carry the system's reason.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace toran::schedule {

// The path that UTF-8 text names (the tool takes its arguments as UTF-8): on Windows its wide
// form, never made through the system's ANSI code page, so that any Unicode name is kept.
std::filesystem::path PathOfUtf8(std::string_view utf8);

// The file's bytes; nothing, with the reason in *error in the user's language ("a folder, not
// a file", or the system's "No such file or directory"), when it cannot be read.
std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::filesystem::path& path,
                                                       std::string* error);

// Writes bytes as target. Refuses, with the reason in *error, when target is one of inputs (the
// same path or the same file by another name) or a read-only file, and when the write or the
// rename fails; target is then as it was.
bool WriteFileReplacing(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                        const std::vector<std::filesystem::path>& inputs, std::string* error);

// Whether two paths name one file: the same path, or one existing file by two names.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace toran::schedule
