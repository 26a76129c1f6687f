#pragma once
// One message of the command subscription, from its topic and payload to the cabinet's
// command and the answer: on the loop thread.
//   - a topic that is not <prefix>/<level>/set, a retained message (a command kept by the
//     broker, which every new subscription would bring again) or an empty one (what clears a
//     retained message) is not taken and not answered;
//   - a command with the id of one answered lately for the same cabinet is a redelivery: not
//     taken, not answered again;
//   - every other message gets one answer on <prefix>/<level>/set/result, and only a command
//     that is taken reaches the cabinet.
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "tools/gateway/mqtt/cabinet_source.h"
#include "tools/gateway/mqtt/command.h"
#include "tools/gateway/mqtt/recent_ids.h"
#include "tools/gateway/mqtt/topics.h"

namespace toran::gateway::mqtt {

struct CommandOutcome {
  std::optional<std::string> answer_topic;  // nothing: no answer
  std::string answer;
  std::string log;  // one line, for the gateway's log
  // For the journal: the cabinet a command was answered for, whether it was taken, and what
  // it was (the command, or why it was refused).
  std::optional<int> number;
  bool taken = false;
  std::string what;
};

class CommandHandler {
 public:
  CommandHandler(Topics topics, CabinetSource& site);
  CommandOutcome Handle(std::string_view topic, std::string_view payload, bool retained,
                        RecentIds::Clock::time_point now);
  // The site's cabinets changed (a reload): a command for one that is gone is refused as for
  // an unknown one, one that came is taken.
  void CabinetsChanged();

 private:
  std::array<int, 3> Commanded(int number) const;  // the outputs commanded now, as 0 or 1
  Topics topics_;
  CabinetSource& site_;
  std::set<int> numbers_;
  RecentIds recent_;
};

// The command in the log's words: "mode 2 outputs 1 0 1".
std::string CommandText(const CabinetCommand& command);

}  // namespace toran::gateway::mqtt
