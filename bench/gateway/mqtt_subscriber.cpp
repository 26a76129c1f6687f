// The scale benchmark's subscriber: every state of a filter received over libmosquitto (QoS 1)
// and looked at without a JSON tree, so that it keeps up with 100,000 cabinets:
//   bench_mqtt_subscriber PORT FILTER
// Commands on standard input, one a line; each answer is one line on standard output:
//   measure   the latencies collected from now on (the old ones dropped)
//   mark      the cabinets counted afresh from now on (for a republish)
//   report    "states gaps cabinets marked_cabinets marked_last_epoch latencies p50_ms p99_ms
//             state_bytes"
//   dump FILE each cabinet's state topic and the replies count of its last state, one a line
//   quit
// A latency is the time from a state's last_exchange (stamped when the reply was taken) to its
// receipt, for each state whose replies count went up. A gap is a reply whose state never came:
// the count went up by more than one from one state of a cabinet to its next.
#include <mosquitto.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

double Now() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The integer after "key": in a JSON text; false when there is none.
bool IntAfter(std::string_view text, std::string_view key, long long* out) {
  const std::size_t at = text.find(key);
  if (at == std::string_view::npos) return false;
  std::size_t i = at + key.size();
  while (i < text.size() && (text[i] == ' ' || text[i] == ':')) ++i;
  if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
  *out = std::strtoll(std::string(text.substr(i, 20)).c_str(), nullptr, 10);
  return true;
}

// "2026-12-25T02:22:06.245+03:00" after "last_exchange": as seconds since the epoch.
bool TimeAfter(std::string_view text, std::string_view key, double* out) {
  const std::size_t at = text.find(key);
  if (at == std::string_view::npos) return false;
  std::size_t i = at + key.size();
  while (i < text.size() && (text[i] == ' ' || text[i] == ':')) ++i;
  if (i >= text.size() || text[i] != '"') return false;
  const std::string iso(text.substr(i + 1, 40));
  int y, mo, d, h, mi, oh = 0, om = 0;
  double s;
  char sign = '+';
  if (std::sscanf(iso.c_str(), "%d-%d-%dT%d:%d:%lf%c%d:%d", &y, &mo, &d, &h, &mi, &s, &sign, &oh,
                  &om) < 6)
    return false;
  std::tm t{};
  t.tm_year = y - 1900;
  t.tm_mon = mo - 1;
  t.tm_mday = d;
  t.tm_hour = h;
  t.tm_min = mi;
  const double offset = (sign == '-' ? -1 : 1) * (oh * 3600.0 + om * 60.0);
  *out = static_cast<double>(timegm(&t)) + s - (sign == 'Z' ? 0 : offset);
  return true;
}

struct Seen {
  long long replies = -1;
};

struct State {
  std::mutex mutex;
  std::unordered_map<std::string, Seen> cabinets;
  std::unordered_set<std::string> marked;
  bool marking = false, measuring = false;
  double marked_last = 0;
  long long states = 0, gaps = 0, bytes = 0;
  std::vector<double> latencies;
};

void OnMessage(mosquitto*, void* data, const mosquitto_message* m) {
  const double now = Now();
  auto* state = static_cast<State*>(data);
  const std::string_view topic = m->topic;
  if (!topic.ends_with("/state") || m->payloadlen <= 0) return;
  const std::string_view text(static_cast<const char*>(m->payload),
                              static_cast<std::size_t>(m->payloadlen));
  long long replies = -1;
  IntAfter(text, "\"replies\"", &replies);
  double exchange = 0;
  const bool has_time = TimeAfter(text, "\"last_exchange\"", &exchange);
  std::lock_guard lock(state->mutex);
  ++state->states;
  state->bytes += m->payloadlen;
  Seen& seen = state->cabinets[std::string(topic)];
  if (seen.replies >= 0 && replies > seen.replies) {
    state->gaps += replies - seen.replies - 1;
    if (state->measuring && has_time) state->latencies.push_back(1000 * (now - exchange));
  }
  if (replies >= 0) seen.replies = replies;
  if (state->marking && state->marked.insert(std::string(topic)).second) state->marked_last = now;
}

void OnConnect(mosquitto* m, void* data, int rc) {
  if (rc == 0) mosquitto_subscribe(m, nullptr, static_cast<const char*>(data), 1);
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(p / 100 * static_cast<double>(v.size())))];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return std::fprintf(stderr, "usage: bench_mqtt_subscriber PORT FILTER\n"), 2;
  static char filter[512];
  std::snprintf(filter, sizeof filter, "%s", argv[2]);
  State state;
  mosquitto_lib_init();
  mosquitto* m = mosquitto_new(nullptr, true, &state);
  if (m == nullptr) return 1;
  mosquitto_connect_callback_set(m, [](mosquitto* mq, void*, int rc) { OnConnect(mq, filter, rc); });
  mosquitto_message_callback_set(m, &OnMessage);
  mosquitto_reconnect_delay_set(m, 1, 1, false);
  if (mosquitto_connect(m, "127.0.0.1", std::atoi(argv[1]), 60) != MOSQ_ERR_SUCCESS ||
      mosquitto_loop_start(m) != MOSQ_ERR_SUCCESS)
    return std::fprintf(stderr, "bench_mqtt_subscriber: cannot connect\n"), 1;
  std::string command;
  while (std::getline(std::cin, command) && command != "quit") {
    std::lock_guard lock(state.mutex);
    if (command == "measure") {
      state.measuring = true;
      state.latencies.clear();
      std::printf("ok\n");
    } else if (command == "mark") {
      state.marking = true;
      state.marked.clear();
      state.marked_last = 0;
      std::printf("ok\n");
    } else if (command == "report") {
      std::printf("%lld %lld %zu %zu %.3f %zu %.1f %.1f %lld\n", state.states, state.gaps,
                  state.cabinets.size(), state.marked.size(), state.marked_last,
                  state.latencies.size(), Percentile(state.latencies, 50),
                  Percentile(state.latencies, 99), state.bytes);
    } else if (command.starts_with("dump ")) {
      std::FILE* f = std::fopen(command.substr(5).c_str(), "w");
      if (f != nullptr) {
        for (const auto& [topic, seen] : state.cabinets)
          std::fprintf(f, "%s %lld\n", topic.c_str(), seen.replies);
        std::fclose(f);
      }
      std::printf("ok\n");
    } else {
      std::printf("?\n");
    }
    std::fflush(stdout);
  }
  mosquitto_disconnect(m);
  mosquitto_loop_stop(m, false);
  mosquitto_destroy(m);
  mosquitto_lib_cleanup();
  return 0;
}
