#pragma once
// The host's exchange log: one line per frame that crossed the line, with its bytes in
// hexadecimal and its fields decoded, so that an integrator can read what was sent and why a
// reply was taken or refused. Platform-neutral: the caller supplies the time text.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace toran::host {

std::string HexBytes(std::span<const std::uint8_t> bytes);

// "address "12" number 5 clock 15.06 12:00:00/2025 mode 2 outputs 1 0 1", or why the bytes
// are no request.
std::string DescribeRequest(std::span<const std::uint8_t> frame);

// "clock ... mode 2 outputs 1 0 1 fault 0 checks A:1111 B:0001 C:1111 tamper 0 repoll 0";
// the check groups list input, intermediate, output 1 and output 2 signals of each phase.
std::string DescribeReply(std::span<const std::uint8_t> frame);

// time  object  direction  N bytes: hex | fields | verdict
std::string LogLine(std::string_view time, std::string_view object, std::string_view direction,
                    std::span<const std::uint8_t> bytes, std::string_view fields,
                    std::string_view verdict);

}  // namespace toran::host
