/*
 * Opens the port, then applies baud rate and frame format in turn, returning at the first error.
 * The step is written before each stage is tried, so it names the failed one; after success it
 * still holds the last stage and means nothing.
 */
#include "host/serial_port.h"

namespace toran::host {

asio::error_code OpenSerialPort(asio::serial_port& port, const LineConfig& line,
                                HostText* step) {
  using P = asio::serial_port_base;
  asio::error_code ec;
  *step = HostText::kLineCannotOpen;
  port.open(line.device, ec);
  if (ec) return ec;
  *step = HostText::kLineCannotSetBaud;
  port.set_option(P::baud_rate(line.baud), ec);
  if (ec) return ec;
  *step = HostText::kLineCannotSetFormat;
  const auto parity = line.parity == Parity::kNone   ? P::parity::none
                      : line.parity == Parity::kEven ? P::parity::even
                                                     : P::parity::odd;
  port.set_option(P::character_size(line.data_bits), ec);
  // Each option is tried only while no error stands, so a later success cannot overwrite the first
  // failure.
  if (!ec) port.set_option(P::parity(parity), ec);
  if (!ec)
    port.set_option(P::stop_bits(line.stop_bits == 2 ? P::stop_bits::two : P::stop_bits::one), ec);
  if (!ec) port.set_option(P::flow_control(P::flow_control::none), ec);
  return ec;
}

}  // namespace toran::host
