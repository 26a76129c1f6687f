// The gateway's benchmark programs over loopback, with libmodbus on both ends of the floor:
//   bench_modbus_reads --plain-server PORT
//       a plain libmodbus server answering every request from a fixed mapping (the floor):
//       one client at a time, modbus_receive and modbus_reply in a loop
//   bench_modbus_reads --reads PORT UNIT COUNT
//       COUNT reads of the 80 input registers of UNIT, one after another, by a libmodbus
//       client; prints "requests/s p50_us p99_us"
#include <modbus/modbus.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kInputs = 80;

int PlainServer(int port) {
  modbus_t* context = modbus_new_tcp("127.0.0.1", port);
  modbus_mapping_t* mapping = modbus_mapping_new_start_address(0, 3, 0, 26, 0, 4, 0, kInputs);
  if (context == nullptr || mapping == nullptr) return 1;
  for (int i = 0; i < kInputs; ++i) mapping->tab_input_registers[i] = static_cast<uint16_t>(i * 31);
  const int listener = modbus_tcp_listen(context, 1);
  if (listener < 0) return std::perror("modbus_tcp_listen"), 1;
  std::printf("listening\n");
  std::fflush(stdout);
  std::vector<uint8_t> request(MODBUS_TCP_MAX_ADU_LENGTH);
  for (;;) {
    int socket = listener;  // modbus_tcp_accept takes the listening socket, sets the client's
    if (modbus_tcp_accept(context, &socket) < 0) continue;
    for (;;) {
      const int n = modbus_receive(context, request.data());
      if (n < 0) break;
      if (n > 0) modbus_reply(context, request.data(), n, mapping);
    }
    modbus_close(context);  // the client's socket
  }
}

int Reads(int port, int unit, int count) {
  modbus_t* context = modbus_new_tcp("127.0.0.1", port);
  if (context == nullptr || modbus_connect(context) != 0) return std::perror("connect"), 1;
  modbus_set_slave(context, unit);
  uint16_t registers[kInputs];
  std::vector<double> micros;
  micros.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < 200; ++i) modbus_read_input_registers(context, 0, kInputs, registers);
  const auto begin = std::chrono::steady_clock::now();
  for (int i = 0; i < count; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    if (modbus_read_input_registers(context, 0, kInputs, registers) != kInputs)
      return std::fprintf(stderr, "read %d failed: %s\n", i, modbus_strerror(errno)), 1;
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  std::sort(micros.begin(), micros.end());
  std::printf("%.0f %.1f %.1f\n", count / seconds, micros[micros.size() / 2],
              micros[micros.size() * 99 / 100]);
  modbus_close(context);
  modbus_free(context);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--plain-server") == 0) return PlainServer(std::atoi(argv[2]));
  if (argc == 5 && std::strcmp(argv[1], "--reads") == 0)
    return Reads(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
  std::fprintf(stderr, "usage: bench_modbus_reads --plain-server PORT | --reads PORT UNIT COUNT\n");
  return 2;
}
