// The MQTT client against Debian's mosquitto broker on 127.0.0.1, started and stopped by the
// test with a configuration of its own, a stand-in for the host loop and libmosquitto as the
// other clients: the retained state at the connection and at a change, a command answered
// once, the broker down at the start, the broker restarted with a command waiting in the
// gateway's session, and the gateway's offline at Stop.
#include "tools/gateway/mqtt/mqtt_client.h"

#include <gtest/gtest.h>
#include <mosquitto.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <asio/executor_work_guard.hpp>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>

#include "mqtt_fake_site.h"

// POSIX leaves the declaration of environ to the program; the spawned broker gets this
// environment.
extern char** environ;

namespace {

using namespace toran::gateway;
using namespace toran::gateway::mqtt;
using toran::gateway::mqtt::testing::FakeSite;
using namespace std::chrono_literals;
using Json = nlohmann::json;
namespace fs = std::filesystem;

// Binding to port 0, which the zeroed address holds, makes the kernel pick an unused port, and
// getsockname reads back which one. The socket is closed again because the broker has to bind that
// port itself.
int FreePort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
  ::close(s);
  return ntohs(a.sin_port);
}

// mosquitto with the test's configuration: one listener on 127.0.0.1, anonymous clients, the
// sessions and retained messages kept on disk across its restarts.
class Broker {
 public:
  // Writes the configuration but starts nothing. The folder must exist already, as ofstream
  // creates none. The stream is a temporary, so the file is closed at the end of the statement,
  // before Start can hand it to the broker. Both runs of a restarted broker read this same file
  // and so share port and store.
  Broker(fs::path dir, int port) : dir_(std::move(dir)), port_(port) {
    std::ofstream(dir_ / "mosquitto.conf")
        << "listener " << port_ << " 127.0.0.1\nallow_anonymous true\npersistence true\n"
        << "persistence_location " << dir_.string() << "/\nlog_dest file " << dir_.string()
        << "/broker.log\nlog_type all\n"
        // Started by root, the broker would take the account "mosquitto", which cannot
        // write into the test's folder.
        << "user " << ::getpwuid(::geteuid())->pw_name << "\n";
  }
  ~Broker() { Stop(); }
  // Spawns the broker and returns once a connection succeeds, after at most 100 tries 50 ms apart,
  // about 5 s. The gtest assertions here leave just this function, which must return void for
  // them; the calling test goes on.
  void Start() {
    const std::string conf = (dir_ / "mosquitto.conf").string();
    // conf is a named string because argv keeps a pointer into it until the spawn. posix_spawn
    // does not search PATH, so the macro has to give the broker's path.
    const char* argv[] = {TORAN_MOSQUITTO_BROKER, "-c", conf.c_str(), nullptr};
    ASSERT_EQ(posix_spawn(&pid_, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    // Listening once a client can connect.
    for (int i = 0; i < 100; ++i) {
      // A new socket for each try: POSIX leaves the state of a socket unspecified after a failed
      // connect.
      const int s = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_port = htons(static_cast<std::uint16_t>(port_));
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      const bool up = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
      ::close(s);
      if (up) return;
      std::this_thread::sleep_for(50ms);
    }
    // pid_ stays set here, so the destructor still ends a broker that runs without listening.
    FAIL() << "the broker does not listen on " << port_;
  }
  // SIGTERM lets mosquitto shut down in order and save its sessions and retained messages. Waiting
  // for its end also reaps the process, and a Start that follows finds the store written and the
  // old process gone.
  void Stop() {
    // Makes Stop harmless before Start and when repeated, as the destructor does after a test's
    // own Stop. It also keeps kill from ever getting -1, which would signal every process this
    // user may signal.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  fs::path dir_;
  int port_;
  pid_t pid_ = -1;
};

// The broker sets the retain flag on a message it delivers from its store to a new subscription,
// and clears it on one it passes on live to an existing subscription. That is how a test tells the
// two apart.
struct Received {
  std::string topic, payload;
  bool retained;
};

// Another client of the broker (Debian's libmosquitto, its own network thread): what it
// receives on its subscription, and what it publishes.
class Peer {
 public:
  Peer(int port, const std::string& filter, const char* id) {
    mosquitto_lib_init();
    m_ = mosquitto_new(id, true, this);
    mosquitto_message_callback_set(m_, [](mosquitto*, void* self, const mosquitto_message* msg) {
      auto* p = static_cast<Peer*>(self);
      std::lock_guard lock(p->mutex_);
      p->received_.push_back({msg->topic,
                              std::string(static_cast<const char*>(msg->payload), msg->payloadlen),
                              msg->retain});
    });
    mosquitto_connect(m_, "127.0.0.1", port, 30);
    if (!filter.empty()) mosquitto_subscribe(m_, nullptr, filter.c_str(), 1);
    mosquitto_loop_start(m_);
  }
  ~Peer() {
    mosquitto_disconnect(m_);
    mosquitto_loop_stop(m_, false);
    mosquitto_destroy(m_);
  }
  void Publish(const std::string& topic, const std::string& payload) {
    mosquitto_publish(m_, nullptr, topic.c_str(), static_cast<int>(payload.size()), payload.data(),
                      1, false);
  }
  // For each topic: the messages received as retained (at the subscription) and live.
  std::map<std::string, std::pair<int, int>> Counts() {
    std::lock_guard lock(mutex_);
    std::map<std::string, std::pair<int, int>> out;
    for (const auto& r : received_) ++(r.retained ? out[r.topic].first : out[r.topic].second);
    return out;
  }
  std::vector<Received> On(const std::string& topic) {
    std::lock_guard lock(mutex_);
    std::vector<Received> out;
    for (const auto& r : received_)
      if (r.topic == topic) out.push_back(r);
    return out;
  }

 private:
  mosquitto* m_;
  std::mutex mutex_;
  std::vector<Received> received_;
};

class MqttClientTest : public ::testing::Test {
 protected:
  // Prepares folder, port and settings but starts neither broker nor client, since the tests
  // differ in when, or whether, the broker comes up.
  void SetUp() override {
    // Process id and test name keep tests that run side by side apart. Whatever an earlier run
    // left is removed first, as a stored session or retained message would change the results.
    dir_ = fs::temp_directory_path() /
           ("mqtt_client_test_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    port_ = FreePort();
    broker_ = std::make_unique<Broker>(dir_, port_);
    settings_.url = "mqtt://127.0.0.1:" + std::to_string(port_);
    settings_.host = "127.0.0.1";
    settings_.port = port_;
    settings_.client_id = "gw-test";
    settings_.topic_prefix = "toran/test";
    settings_.keep_alive = 5;
  }
  void TearDown() override {
    // The client goes before the broker, and here rather than with the fixture's members: log_ and
    // log_mutex_ are declared after client_ and would be destroyed before it, while its log
    // callback uses both.
    client_.reset();
    broker_.reset();
    // Done after the broker has ended, because it writes into this folder. After a failure its log
    // and configuration stay for a look.
    if (!HasFailure()) fs::remove_all(dir_);
  }
  // An empty string from Start means success, which does not include a connection: the tests
  // without a broker pass this assertion too. The last callback answers 180 for any time, so the
  // results do not depend on the machine's time zone data.
  void StartClient() {
    client_ = std::make_unique<MqttClient>(
        settings_, site_,
        [this](const std::string& line) {
          std::lock_guard lock(log_mutex_);
          log_.push_back(line);
        },
        [](std::chrono::sys_seconds) { return std::optional<int>(180); });
    ASSERT_EQ(client_->Start(), "");
  }
  // Runs the loop thread (this one) until done() holds or the time is up.
  bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds most = 10s) {
    // A context whose work ran out stopped; the host loop's never does.
    site_.context().restart();
    // Without the guard a context with nothing to do would return from run_for at once and count
    // as stopped, and handlers posted later would not run.
    auto guard = asio::make_work_guard(site_.context());
    const auto end = std::chrono::steady_clock::now() + most;
    while (std::chrono::steady_clock::now() < end) {
      // The condition is checked between slices of 20 ms on the thread that runs the handlers, so
      // it can read what they write, such as site_.commands, without a lock.
      site_.context().run_for(20ms);
      if (done()) return true;
    }
    return done();
  }
  std::string Log() {
    std::lock_guard lock(log_mutex_);
    std::string all;
    for (const auto& l : log_) all += l + "\n";
    return all;
  }

  fs::path dir_;
  int port_ = 0;
  std::unique_ptr<Broker> broker_;
  MqttSettings settings_;
  FakeSite site_{{7, 8}};
  std::unique_ptr<MqttClient> client_;
  std::mutex log_mutex_;
  std::vector<std::string> log_;
};

TEST_F(MqttClientTest, PublishesTheStateRetainedAndEachChangeOnce) {
  broker_->Start();
  StartClient();
  Peer watcher(port_, "toran/test/#", "watcher");
  // Each topic read with back() below is waited for here, since back() on an empty vector is
  // undefined.
  ASSERT_TRUE(RunUntil([&] {
    return !watcher.On("toran/test/7/state").empty() &&
           !watcher.On("toran/test/8/status").empty() &&
           !watcher.On("toran/test/gateway/gw-test/status").empty();
  })) << Log();
  EXPECT_EQ(watcher.On("toran/test/gateway/gw-test/status").back().payload, "online");
  EXPECT_EQ(watcher.On("toran/test/8/status").back().payload, "online");
  EXPECT_EQ(Json::parse(watcher.On("toran/test/7/state").back().payload)["name"], "Шкаф 7");

  // A change: the new state once; the same state told again is not published again.
  site_.Change(7, [](CabinetSnapshot& c) { c.values[3] = 1.0; });
  // Changes nothing, so the client has to notice that the state equals the one it published last.
  site_.Change(7, [](CabinetSnapshot&) {});
  site_.Change(8, [](CabinetSnapshot& c) { c.online = false; });
  ASSERT_TRUE(RunUntil([&] {
    return watcher.On("toran/test/7/state").size() >= 2 &&
           !watcher.On("toran/test/8/status").empty() &&
           watcher.On("toran/test/8/status").back().payload == "offline";
  })) << Log();
  // A condition that is never true just runs the loop for the given time. Here a wrong third state
  // would get 500 ms to arrive before the count is taken.
  RunUntil([] { return false; }, 500ms);
  const auto states = watcher.On("toran/test/7/state");
  // Two: the first state and the change. An assertion that ends the test, because states[1] is
  // read next. values[3] shows up as "out1".
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(Json::parse(states[1].payload)["parameters"]["out1"]["value"], 1);

  // A client that subscribes later gets the retained state.
  Peer late(port_, "toran/test/+/state", "late");
  ASSERT_TRUE(RunUntil([&] { return late.On("toran/test/8/state").size() == 1; }));
  // The flag proves that the message came from the broker's store; the content must be the latest
  // state, with the cabinet offline.
  EXPECT_TRUE(late.On("toran/test/8/state")[0].retained);
  EXPECT_EQ(Json::parse(late.On("toran/test/8/state")[0].payload)["online"], false);
}

TEST_F(MqttClientTest, ACommandIsTakenAndAnsweredOnce) {
  broker_->Start();
  StartClient();
  Peer dispatcher(port_, "toran/test/+/set/result", "dispatcher");
  ASSERT_TRUE(RunUntil([&] { return Log().find("connected to") != std::string::npos; }));
  // Leaves time for the subscriptions to take effect. The commands are not retained, so the broker
  // would drop one that nobody subscribes to yet.
  RunUntil([] { return false; }, 300ms);
  // One valid command and one with a mode out of range, for two cabinets, so that the answers come
  // on separate topics.
  dispatcher.Publish("toran/test/7/set", R"({"mode": 2, "outputs": [1, 0, 1], "id": "r1"})");
  dispatcher.Publish("toran/test/8/set", R"({"mode": 9, "id": "r2"})");
  ASSERT_TRUE(RunUntil([&] {
    return !dispatcher.On("toran/test/7/set/result").empty() &&
           !dispatcher.On("toran/test/8/set/result").empty();
  })) << Log();
  RunUntil([] { return false; }, 500ms);
  ASSERT_EQ(dispatcher.On("toran/test/7/set/result").size(), 1u);
  // Compared as parsed JSON, so that the order of the keys and the spacing do not matter.
  EXPECT_EQ(Json::parse(dispatcher.On("toran/test/7/set/result")[0].payload),
            Json::parse(R"({"id": "r1", "result": "taken"})"));
  ASSERT_EQ(dispatcher.On("toran/test/8/set/result").size(), 1u);
  EXPECT_EQ(Json::parse(dispatcher.On("toran/test/8/set/result")[0].payload)["reason"],
            "out_of_range");
  // The refused command for cabinet 8 must not have reached the site.
  ASSERT_EQ(site_.commands.size(), 1u);
  EXPECT_EQ(site_.commands[0].first, 7);
  EXPECT_EQ(site_.commands[0].second.mode, 2);
}

// A reload: the removed cabinet's retained state and status cleared and a command for it
// refused as for an unknown one, the added one published and commanded, in the same session;
// a reload while the broker is away clears them once it is back.
TEST_F(MqttClientTest, AReloadClearsARemovedCabinetAndPublishesAnAddedOne) {
  broker_->Start();
  StartClient();
  Peer watcher(port_, "toran/test/#", "watcher");
  ASSERT_TRUE(RunUntil([&] { return !watcher.On("toran/test/8/status").empty(); })) << Log();
  site_.SetNumbers({7, 9});
  client_->CabinetsChanged({8}, {9}, {}, {});
  watcher.Publish("toran/test/8/set", R"({"mode": 1, "id": "gone"})");
  watcher.Publish("toran/test/9/set", R"({"mode": 1, "id": "new"})");
  ASSERT_TRUE(RunUntil([&] {
    return !watcher.On("toran/test/9/state").empty() &&
           !watcher.On("toran/test/8/set/result").empty() &&
           !watcher.On("toran/test/9/set/result").empty();
  })) << Log();
  EXPECT_EQ(watcher.On("toran/test/8/state").back().payload, "");
  EXPECT_EQ(watcher.On("toran/test/8/status").back().payload, "");
  EXPECT_EQ(Json::parse(watcher.On("toran/test/8/set/result")[0].payload)["reason"],
            "unknown_cabinet");
  EXPECT_EQ(Json::parse(watcher.On("toran/test/9/set/result")[0].payload)["result"], "taken");
  EXPECT_EQ(Log().find("connected to"), Log().rfind("connected to")) << "a second connection";
  // Nothing retained is left of cabinet 8 for a client that comes later.
  Peer late(port_, "toran/test/+/status", "late");
  ASSERT_TRUE(RunUntil([&] { return !late.On("toran/test/9/status").empty(); }));
  RunUntil([] { return false; }, 300ms);
  EXPECT_TRUE(late.On("toran/test/8/status").empty());

  // A reload while the broker is away: cleared at the next connection.
  broker_->Stop();
  ASSERT_TRUE(RunUntil([&] { return Log().find("is lost") != std::string::npos; })) << Log();
  site_.SetNumbers({9});
  client_->CabinetsChanged({7}, {}, {}, {});
  broker_->Start();
  ASSERT_TRUE(RunUntil([&] { return Log().find("the broker kept the session") != std::string::npos; }))
      << Log();
  Peer later(port_, "toran/test/+/status", "later");
  ASSERT_TRUE(RunUntil([&] { return !later.On("toran/test/9/status").empty(); }));
  RunUntil([] { return false; }, 300ms);
  EXPECT_TRUE(later.On("toran/test/7/status").empty());
}

TEST_F(MqttClientTest, TheBrokerDownAtTheStartIsTriedAgainWhileTheLoopGoesOn) {
  StartClient();
  // The loop thread is not held up: a change is taken while the broker is away.
  const auto start = std::chrono::steady_clock::now();
  site_.Change(7, [](CabinetSnapshot& c) { c.values[4] = 1.0; });
  // Long enough for two failed tries: one at the start, announcing 1 s, and one about 1 s later,
  // announcing 2 s. The limit below leaves 1 s of slack; a connection attempt that blocked the
  // loop would use it up.
  RunUntil([] { return false; }, 2500ms);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3500ms);
  const std::string before = Log();
  EXPECT_NE(before.find("cannot connect to " + settings_.url), std::string::npos) << before;
  EXPECT_NE(before.find("next try in 1 s"), std::string::npos) << before;
  EXPECT_NE(before.find("next try in 2 s"), std::string::npos) << before;

  broker_->Start();
  Peer watcher(port_, "toran/test/#", "watcher");
  // More than the usual 10 s, because the pause between tries has grown by now.
  ASSERT_TRUE(RunUntil([&] { return !watcher.On("toran/test/7/state").empty(); }, 15s)) << Log();
  // values[4] was set while the broker was away and shows up as "out2", so the state published
  // after the connection must be the current one.
  EXPECT_EQ(
      Json::parse(watcher.On("toran/test/7/state").back().payload)["parameters"]["out2"]["value"],
      1);
}

TEST_F(MqttClientTest, ABrokerRestartKeepsTheSessionAndTheCommandWaitingInIt) {
  broker_->Start();
  StartClient();
  ASSERT_TRUE(RunUntil([&] { return Log().find("connected to") != std::string::npos; }));
  RunUntil([] { return false; }, 300ms);
  broker_->Stop();
  ASSERT_TRUE(RunUntil([&] { return Log().find("is lost") != std::string::npos; })) << Log();
  broker_->Start();
  // Subscribed before the command goes in: the answer is not retained, and the gateway may be
  // back within a second.
  Peer results(port_, "toran/test/+/set/result", "results");
  Peer watcher(port_, "toran/test/+/state", "watcher");
  // Published into the gateway's session before the gateway is back.
  {
    Peer dispatcher(port_, "", "dispatcher-early");
    dispatcher.Publish("toran/test/7/set", R"({"outputs": [0, 1, 0], "id": "early"})");
    RunUntil([] { return false; }, 500ms);
  }
  ASSERT_TRUE(RunUntil([&] { return !results.On("toran/test/7/set/result").empty(); }, 15s))
      << Log();
  RunUntil([] { return false; }, 500ms);
  EXPECT_EQ(results.On("toran/test/7/set/result").size(), 1u);
  EXPECT_EQ(site_.commands.size(), 1u);
  EXPECT_NE(Log().find("the broker kept the session"), std::string::npos) << Log();
  EXPECT_FALSE(watcher.On("toran/test/7/state").empty());
}

// A connection's republish goes a window at a time, the next part as the broker acknowledges:
// with more cabinets than the window, every cabinet's state reaches a subscriber, at the
// first connection and again after the broker's restart (a part lost with the connection, or
// a count of the library's messages that never goes down, would leave some out).
TEST_F(MqttClientTest, ARepublishOfMoreCabinetsThanItsWindowReachesEveryCabinet) {
  std::vector<int> numbers;
  for (int n = 1; n <= static_cast<int>(kRepublishWindow * 5 / 2); ++n) numbers.push_back(n);
  FakeSite many(numbers);
  MqttClient client(settings_, many, nullptr,
                    [](std::chrono::sys_seconds) { return std::optional<int>(180); });
  const auto run_until = [&](const std::function<bool()>& done) {
    many.context().restart();
    auto guard = asio::make_work_guard(many.context());
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (!done() && std::chrono::steady_clock::now() < end) many.context().run_for(20ms);
    return done();
  };
  // Every cabinet's state: once in all on a fresh broker, or at least once live.
  const auto every = [&](Peer& peer, bool live) {
    const auto counts = peer.Counts();
    for (const int n : numbers) {
      const auto it = counts.find("toran/test/" + std::to_string(n) + "/state");
      if (it == counts.end()) return false;
      if (live ? it->second.second < 1 : it->second.first + it->second.second != 1) return false;
    }
    return true;
  };
  broker_->Start();
  Peer first(port_, "toran/test/+/state", "first");
  ASSERT_EQ(client.Start(), "");
  ASSERT_TRUE(run_until([&] { return every(first, false); }));

  // The client's next try comes a second after the loss, with the loop: the subscriber is
  // there by then.
  broker_->Stop();
  ASSERT_TRUE(run_until([&] { return !client.connected(); }));
  broker_->Start();
  Peer second(port_, "toran/test/+/state", "second");
  ASSERT_TRUE(run_until([&] { return client.connected() && every(second, true); }));
}

TEST_F(MqttClientTest, StopPublishesTheGatewaysOffline) {
  broker_->Start();
  StartClient();
  Peer watcher(port_, "toran/test/gateway/+/status", "watcher");
  ASSERT_TRUE(RunUntil([&] { return !watcher.On("toran/test/gateway/gw-test/status").empty(); }));
  const auto start = std::chrono::steady_clock::now();
  // The loop does not run during this call, so Stop has to finish without any help from the host's
  // context.
  client_->Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  // back() can be used at once, since the wait above has already seen a first status.
  ASSERT_TRUE(RunUntil(
      [&] { return watcher.On("toran/test/gateway/gw-test/status").back().payload == "offline"; }));
  EXPECT_NE(Log().find("disconnected from"), std::string::npos) << Log();
}

TEST_F(MqttClientTest, StopWithoutABrokerEndsAtOnce) {
  StartClient();
  // Time for the first try to fail, so that Stop comes while the client has no connection on which
  // to say goodbye.
  RunUntil([] { return false; }, 300ms);
  const auto start = std::chrono::steady_clock::now();
  client_->Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
}

}  // namespace
