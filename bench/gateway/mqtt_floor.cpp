// The MQTT floor: a plain libmosquitto publisher of the gateway's own messages (captured from
// the broker by the benchmark) as fast as it can, as the gateway publishes them: MQTT 3.1.1,
// clean session off, TCP_NODELAY, no limit in flight, QoS 1, retained, the library driven on
// this one thread
// (mosquitto_socket with poll, loop_read, loop_write), at most 100 messages unacknowledged.
//   bench_mqtt_floor PORT MESSAGES_FILE COUNT [IN_FLIGHT]
// IN_FLIGHT: the library's limit of messages in flight, 0 (the default here, as the gateway
// sets it) for none, 20 for the library's own default.
// MESSAGES_FILE: one message a line, its topic, a tab, its payload (JSON has no raw newline).
// Prints "COUNT CPU_US_PER_MESSAGE MESSAGES_PER_SECOND" (CPU: this process, user and system).
#include <mosquitto.h>
#include <poll.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

struct State {
  bool connected = false;
  long long acknowledged = 0;
};

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// One turn of the loop: what the socket holds read, what the library holds written.
bool Pump(mosquitto* m, int timeout_ms) {
  const int fd = mosquitto_socket(m);
  if (fd < 0) return false;
  pollfd p{fd, static_cast<short>(POLLIN | (mosquitto_want_write(m) ? POLLOUT : 0)), 0};
  if (poll(&p, 1, timeout_ms) > 0) {
    if ((p.revents & (POLLIN | POLLERR | POLLHUP)) && mosquitto_loop_read(m, 1) != MOSQ_ERR_SUCCESS)
      return false;
    if (mosquitto_want_write(m) && mosquitto_loop_write(m, 1) != MOSQ_ERR_SUCCESS) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: bench_mqtt_floor PORT MESSAGES_FILE COUNT [IN_FLIGHT]\n");
    return 2;
  }
  const int port = std::atoi(argv[1]);
  const long long count = std::atoll(argv[3]);
  const int in_flight = argc == 5 ? std::atoi(argv[4]) : 0;
  std::vector<std::pair<std::string, std::string>> messages;
  std::ifstream in(argv[2]);
  for (std::string line; std::getline(in, line);) {
    const auto tab = line.find('\t');
    if (tab != std::string::npos) messages.emplace_back(line.substr(0, tab), line.substr(tab + 1));
  }
  if (messages.empty() || count <= 0) {
    std::fprintf(stderr, "bench_mqtt_floor: no messages\n");
    return 2;
  }
  mosquitto_lib_init();
  State state;
  mosquitto* m = mosquitto_new("bench-mqtt-floor", false, &state);
  mosquitto_int_option(m, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
  mosquitto_int_option(m, MOSQ_OPT_TCP_NODELAY, 1);
  mosquitto_int_option(m, MOSQ_OPT_SEND_MAXIMUM, in_flight);
  mosquitto_connect_callback_set(m, [](mosquitto*, void* s, int rc) {
    static_cast<State*>(s)->connected = rc == 0;
  });
  mosquitto_publish_callback_set(m, [](mosquitto*, void* s, int) {
    ++static_cast<State*>(s)->acknowledged;
  });
  if (mosquitto_connect(m, "127.0.0.1", port, 60) != MOSQ_ERR_SUCCESS) {
    std::fprintf(stderr, "bench_mqtt_floor: cannot connect to 127.0.0.1:%d\n", port);
    return 1;
  }
  while (!state.connected)
    if (!Pump(m, 1000)) return 1;
  const double cpu0 = CpuSeconds();
  const auto t0 = std::chrono::steady_clock::now();
  const long long first = state.acknowledged;
  long long sent = 0;
  while (state.acknowledged - first < count) {
    while (sent < count && sent - (state.acknowledged - first) < 100) {
      const auto& [topic, payload] = messages[static_cast<std::size_t>(sent) % messages.size()];
      if (mosquitto_publish(m, nullptr, topic.c_str(), static_cast<int>(payload.size()),
                            payload.data(), 1, true) != MOSQ_ERR_SUCCESS)
        return 1;
      ++sent;
    }
    if (!Pump(m, 1000)) return 1;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const double cpu = CpuSeconds() - cpu0;
  std::printf("%lld %.2f %.0f\n", count, 1e6 * cpu / static_cast<double>(count),
              static_cast<double>(count) / seconds);
  mosquitto_disconnect(m);
  mosquitto_destroy(m);
  mosquitto_lib_cleanup();
  return 0;
}
