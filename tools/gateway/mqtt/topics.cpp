/*
 * Builds the gateway's topics from the prefix and takes arriving ones apart again. The Topics
 * methods only join text, so a prefix or client id that PrefixProblem or LevelProblem would refuse
 * passes through them unnoticed. The two parsers cut the prefix and the ending off a topic, accept
 * the rest when it is one level, and leave it to PlainNumber whether that level is a cabinet's id.
 */
#include "tools/gateway/mqtt/topics.h"

#include "host/site_config.h"
#include "host/whole_number.h"

namespace toran::gateway::mqtt {

std::string Topics::State(int number) const {
  return prefix_ + "/" + std::to_string(number) + "/state";
}
std::string Topics::Status(int number) const {
  return prefix_ + "/" + std::to_string(number) + "/status";
}
std::string Topics::Set(int number) const {
  return prefix_ + "/" + std::to_string(number) + "/set";
}
// Takes the level as text, so that a command on a level that is no id, such as "abc", can be
// answered too.
std::string Topics::Result(std::string_view level) const {
  return prefix_ + "/" + std::string(level) + "/set/result";
}
std::string Topics::GatewayStatus() const {
  return prefix_ + "/gateway/" + client_id_ + "/status";
}
// "+" stands for one level: toran/x/7/set matches, toran/x/7/set/result and toran/x/group/a/set do
// not.
std::string Topics::CommandFilter() const {
  return prefix_ + "/+/set";
}

// Refusing "07" and "-0" leaves each id one spelling, so two different topics cannot name the same
// cabinet.
std::optional<int> PlainNumber(std::string_view text) {
  const std::string_view digits = text.starts_with('-') ? text.substr(1) : text;
  if (digits.empty() || digits.size() > 10) return std::nullopt;
  if (digits.size() > 1 && digits.front() == '0') return std::nullopt;
  if (text.starts_with('-') && digits == "0") return std::nullopt;
  return host::ParseWholeAs<int>(text, host::kLowestId, host::kHighestId);
}


// Under toran/x, "toran/x/7/set" gives level "7"; "toran/x//set" leaves an empty level and
// "toran/x/7/schedule/set" leaves "7/schedule", both refused. The size is tested first so that
// topic[prefix.size()] exists.
std::optional<SetTopic> ParseSetTopic(std::string_view prefix, std::string_view topic) {
  if (!topic.starts_with(prefix) || topic.size() <= prefix.size() + 1 ||
      topic[prefix.size()] != '/')
    return std::nullopt;
  std::string_view rest = topic.substr(prefix.size() + 1);
  if (!rest.ends_with("/set")) return std::nullopt;
  rest.remove_suffix(4);
  if (rest.empty() || rest.find('/') != std::string_view::npos) return std::nullopt;
  return SetTopic{std::string(rest), PlainNumber(rest)};
}

std::optional<CentreTopic> ParseCentreTopic(std::string_view prefix, std::string_view topic,
                                            std::string_view leaf) {
  if (!topic.starts_with(prefix) || topic.size() <= prefix.size() + 1 ||
      topic[prefix.size()] != '/')
    return std::nullopt;
  std::string_view rest = topic.substr(prefix.size() + 1);
  const std::string tail = "/" + std::string(leaf);
  if (!rest.ends_with(tail)) return std::nullopt;
  rest.remove_suffix(tail.size());
  CentreTopic out;
  if (rest.starts_with("group/")) {
    rest.remove_prefix(6);
    out.group = true;
  }
  if (rest.empty() || rest.find('/') != std::string_view::npos) return std::nullopt;
  out.level = std::string(rest);
  // A group named "7" stays a name: number is left empty, so it cannot be taken for cabinet 7.
  if (!out.group) out.number = PlainNumber(rest);
  return out;
}

host::HostText LevelProblem(std::string_view level) {
  using host::HostText;
  if (level.empty()) return HostText::kTopicEmpty;
  if (level.find('/') != std::string_view::npos) return HostText::kTopicSlash;
  if (level.find_first_of("+#") != std::string_view::npos) return HostText::kTopicWildcard;
  if (level.find('\0') != std::string_view::npos) return HostText::kTopicZero;
  return HostText::kCount;
}

host::HostText PrefixProblem(std::string_view prefix) {
  using host::HostText;
  if (prefix.empty()) return HostText::kTopicEmpty;
  if (prefix.size() > 1000) return HostText::kTopicTooLong;
  if (prefix.starts_with('$')) return HostText::kTopicDollar;
  // Tested before "//", so that "/" and "//" count as a slash at an end and "a//b" as an empty
  // level.
  if (prefix.starts_with('/') || prefix.ends_with('/')) return HostText::kTopicSlashEnds;
  if (prefix.find("//") != std::string_view::npos) return HostText::kTopicEmptyLevel;
  if (prefix.find_first_of("+#") != std::string_view::npos) return HostText::kTopicWildcard;
  if (prefix.find('\0') != std::string_view::npos) return HostText::kTopicZero;
  return HostText::kCount;
}

}  // namespace toran::gateway::mqtt
