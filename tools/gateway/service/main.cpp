// toran_gateway: serves every cabinet of a site as a Modbus TCP unit. It is a host, as the
// dispatch program is: one record per object, offered a send every 100 ms, the requests sent
// over the real lines, the replies given to the plug-in's reply decoding (the export files
// linked natively). Any Modbus client reads the records and commands mode and outputs.
//   toran_gateway SITE.conf [--exchange-log FILE] [--seconds N]
//   toran_gateway --check SITE.conf     the configuration checked and printed back, nothing run
//   toran_gateway --map-csv             the register map as CSV on standard output
//   toran_gateway --map-markdown        the register map as the README's table
//   toran_gateway --help
// SIGINT and SIGTERM stop it cleanly: lines closed, clients disconnected, exit code 0; SIGHUP
// reads the site file again (Gateway::Reload); SIGUSR1, SIGUSR2 and SIGALRM are logged; none of
// them ends it (process_signals.h).
// Under systemd (Type=notify) it tells the manager when it is ready, its counts, and feeds the
// watchdog from its loop (service_manager.h); its log is as the journal reads it (event_log.h).
#include <sys/resource.h>
#include <unistd.h>

#include <asio/io_context.hpp>
#include <asio/signal_set.hpp>
#include <asio/steady_timer.hpp>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/config_report.h"
#include "host/host_texts.h"
#include "host/line_capacity.h"
#include "host/log_file.h"
#include "host/whole_number.h"
#include "platform/clock.h"
#include "tools/gateway/event_log.h"
#include "tools/gateway/log_texts.h"
#include "tools/gateway/modbus/register_map.h"
#include "tools/gateway/service/gateway.h"
#include "tools/gateway/service/process_signals.h"
#include "tools/gateway/service/service_manager.h"
#include "tools/gateway/site.h"
#include "tools/gateway/service/site_file.h"

namespace {

using namespace toran::gateway;
using namespace toran::gateway::service;
using toran::host::HostText;
using toran::host::Say;

// The usage text, its key lists from the sections' own tables.
std::string UsageText() {
  return toran::host::Say(toran::host::HostText::kGatewayUsage,
                          {GatewayKeyNames(), toran::gateway::mqtt::MqttKeyNames()});
}

int Usage(const std::string& error) {
  std::fprintf(stderr, "toran_gateway: %s\n%s", error.c_str(), UsageText().c_str());
  return 2;
}

EventLog& TheLog() {
  static EventLog log(stdout, IsJournalStream(STDOUT_FILENO, std::getenv("JOURNAL_STREAM")),
                      [] { return toran::platform::LogTimeNow(); });
  return log;
}

void Log(const std::string& line) { TheLog().Write(line); }

// A thousand clients and the lines need more descriptors than a shell's usual soft limit.
void RaiseDescriptorLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
}

struct Options {
  std::string config;
  std::string exchange_log;
  double seconds = 0;
  bool check = false, map_csv = false, map_markdown = false, help = false;
};

std::string ParseOptions(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    const bool has_value = i + 1 < argc;
    if (a == "--help" || a == "-h") {
      o->help = true;
    } else if (a == "--map-csv") {
      o->map_csv = true;
    } else if (a == "--map-markdown") {
      o->map_markdown = true;
    } else if (a == "--check") {
      o->check = true;
    } else if (a == "--exchange-log") {
      if (!has_value) return Say(HostText::kGatewayNeedsFile);
      o->exchange_log = argv[++i];
    } else if (a == "--seconds") {
      if (!has_value) return Say(HostText::kGatewayNeedsSeconds);
      const std::string value = argv[++i];
      o->seconds = toran::host::ParseFinite(value).value_or(0);
      if (!(o->seconds > 0 && o->seconds <= 864000))
        return Say(HostText::kGatewayBadSeconds, {value});
    } else if (a.starts_with("-")) {
      return Say(HostText::kGatewayUnknownOption, {a});
    } else if (!o->config.empty()) {
      return Say(HostText::kGatewaySecondConfiguration, {a, o->config});
    } else {
      o->config = a;
    }
  }
  if (!o->help && !o->map_csv && !o->map_markdown && o->config.empty())
    return Say(HostText::kGatewayNoConfiguration);
  return "";
}

// The warnings of the file, for --check and the log.
void Warnings(const SiteFile& site, const std::function<void(const std::string&)>& say) {
  for (const std::string& w : toran::host::WarningLines(site.mistakes.warnings())) say(w);
}

int Check(const SiteFile& site) {
  std::vector<toran::host::ObjectConfig> objects;
  for (const SiteObject& o : site.objects) {
    std::printf("%s\n", toran::host::SettingsText(o.config, o.schedule_shown).c_str());
    objects.push_back(o.config);
  }
  std::printf("%s", GatewayText(site.gateway, objects).c_str());
  // The MQTT client's settings as it read them: its password never shown.
  if (site.mqtt)
    for (const std::string& line : toran::gateway::mqtt::MqttSettingsReport(*site.mqtt))
      std::printf("%s\n", line.c_str());
  std::printf("\n%s\n", toran::host::CapacityText(objects).c_str());
  std::printf("%s", toran::host::PassedOverText(site.passed_over).c_str());
  Warnings(site, [](const std::string& w) { std::printf("# %s\n", w.c_str()); });
  std::printf("%s\n", toran::host::Say(toran::host::HostText::kCheckDone,
                                       {std::to_string(site.objects.size())})
                          .c_str());
  return 0;
}

int Run(const Options& o, SiteFile file) {
  toran::host::UniqueFile exchange_log;
  if (!o.exchange_log.empty()) {
    toran::host::OpenedLog opened = toran::host::OpenLogForWriting(o.exchange_log);
    if (!opened.file)
      return Usage(Say(HostText::kGatewayCannotWriteLog, {o.exchange_log, opened.error}));
    exchange_log = std::move(opened.file);
  }
  RaiseDescriptorLimit();
  std::signal(SIGPIPE, SIG_IGN);
  Warnings(file, [](const std::string& w) { Log(Warning(w)); });
  // The gateway's parts and threads, and the order in which they stop (gateway.h).
  Gateway gateway(std::move(file), &Log, exchange_log.get());
  asio::io_context& context = gateway.context();
  ProcessSignals process_signals(context, &Log);  // SIGHUP and the like: never fatal
  if (!gateway.Start()) return 1;
  // The manager hears of the lines and the servers from here on; the loop feeds the watchdog.
  ServiceManager service(context, [&] { return gateway.Counts(); });
  service.Ready();
  // SIGHUP and the management request "reload": the site file read again, the manager told.
  const auto reload = [&] {
    service.Reloading();
    Log(Notice(Say(LogText::kReloadReading, {o.config})));
    std::string why = gateway.Reload(ReadSiteFile(o.config));
    service.Reloaded();
    return why;
  };
  process_signals.OnHangUp([reload] { reload(); });
  gateway.OnReloadRequest(reload);
  const auto stop = [&](const std::string& why) {
    Log(Notice(Say(LogText::kStopping, {why})));
    service.Stopping();
    gateway.Stop();
  };
  asio::signal_set signals(context, SIGINT, SIGTERM);
  signals.async_wait([&](const asio::error_code& ec, int number) {
    if (!ec) stop(number == SIGINT ? "SIGINT" : "SIGTERM");
  });
  asio::steady_timer end(context);
  if (o.seconds > 0) {
    end.expires_after(std::chrono::milliseconds(static_cast<long long>(o.seconds * 1000)));
    end.async_wait([&](const asio::error_code& ec) {
      if (!ec) stop(Say(LogText::kRunTimeOver));
    });
  }
  gateway.Run();
  Log(Say(LogText::kStopped));
  return 0;
}

int Main(int argc, char** argv) {
  Options o;
  if (const std::string error = ParseOptions(argc, argv, &o); !error.empty()) return Usage(error);
  if (o.help) return std::fputs(UsageText().c_str(), stdout), 0;
  if (o.map_csv) return std::fputs(toran::gateway::modbus::MapCsv().c_str(), stdout), 0;
  if (o.map_markdown)
    return std::fputs(toran::gateway::modbus::MapMarkdown().c_str(), stdout), 0;
  SiteFile site = ReadSiteFile(o.config);
  if (!site.ok()) {
    // Every mistake with its line, the warnings after them, then the closing line.
    for (const std::string& e : toran::host::ErrorLines(site.mistakes.errors()))
      std::fprintf(stderr, "%s\n", e.c_str());
    Warnings(site, [](const std::string& w) { std::fprintf(stderr, "%s\n", w.c_str()); });
    std::fprintf(stderr, "toran_gateway: %s\n",
                 toran::host::Say(toran::host::HostText::kConfigHasErrors).c_str());
    return 2;
  }
  if (o.check) return Check(site);
  return Run(o, std::move(site));
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Main(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "toran_gateway: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "toran_gateway: unexpected failure\n");
  }
  return 1;
}
