#pragma once
// A serial port opened with a line's settings (baud rate, data bits, parity, stop bits, no flow
// control): on Linux a tty through termios, on Windows a COM port through CreateFile and
// SetCommState, both by Asio. Shared by the host's lines and the standalone emulator.
#include <asio/serial_port.hpp>
#include <string>

#include "host/host_texts.h"
#include "host/line_config.h"

namespace toran::host {

// Opens and sets up the port; on failure returns the error and leaves in *step what failed
// (kLineCannotOpen "cannot open", kLineCannotSetBaud, kLineCannotSetFormat).
asio::error_code OpenSerialPort(asio::serial_port& port, const LineConfig& line, HostText* step);

}  // namespace toran::host
