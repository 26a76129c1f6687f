/*
 * Builds the gateway's topic names from the prefix and client id, and takes incoming command
 * topics apart again. Set, CommandFilter and ParseSetTopic share one shape and must change
 * together. The two checks at the end return a phrase that completes a caller's message, or an
 * empty string when the text is usable.
 */
#include "tools/gateway/mqtt/topics.h"

#include <charconv>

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
std::string Topics::Result(std::string_view level) const {
  return prefix_ + "/" + std::string(level) + "/set/result";
}
std::string Topics::GatewayStatus() const {
  return prefix_ + "/gateway/" + client_id_ + "/status";
}
std::string Topics::CommandFilter() const {
  // "+" stands for exactly one level, so the answers on .../set/result do not match this filter.
  return prefix_ + "/+/set";
}

namespace {

std::optional<int> PlainNumber(std::string_view text) {
  const std::string_view digits = text.starts_with('-') ? text.substr(1) : text;
  // Five digits cover the range and cannot overflow int; the range check below then refuses a
  // value such as 40000.
  if (digits.empty() || digits.size() > 5) return std::nullopt;
  // With the next check, this gives each number a single spelling: "07" and "-0" are not numbers.
  if (digits.size() > 1 && digits.front() == '0') return std::nullopt;
  if (text.starts_with('-') && digits == "0") return std::nullopt;
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < -32768 || value > 32767) return std::nullopt;
  return value;
}

}  // namespace

std::optional<SetTopic> ParseSetTopic(std::string_view prefix, std::string_view topic) {
  // The size is tested before the character is read. The slash test keeps prefix "toran/a" from
  // matching "toran/ab/5/set".
  if (!topic.starts_with(prefix) || topic.size() <= prefix.size() + 1 ||
      topic[prefix.size()] != '/')
    return std::nullopt;
  std::string_view rest = topic.substr(prefix.size() + 1);
  if (!rest.ends_with("/set")) return std::nullopt;
  rest.remove_suffix(4);
  // For prefix "toran/a", "toran/a/5/set" leaves "5", while "toran/a//set" leaves nothing and is
  // refused.
  if (rest.empty() || rest.find('/') != std::string_view::npos) return std::nullopt;
  // A level that is no plain number still gives a result, with number empty, so the caller can
  // tell it from a foreign topic.
  return SetTopic{std::string(rest), PlainNumber(rest)};
}

std::string LevelProblem(std::string_view level) {
  if (level.empty()) return "is empty";
  if (level.find('/') != std::string_view::npos) return "holds a \"/\"";
  if (level.find_first_of("+#") != std::string_view::npos)
    return "holds an MQTT wildcard (\"+\" or \"#\")";
  if (level.find('\0') != std::string_view::npos) return "holds a zero byte";
  return "";
}

std::string PrefixProblem(std::string_view prefix) {
  if (prefix.empty()) return "is empty";
  if (prefix.size() > 1000) return "is longer than 1000 bytes";
  if (prefix.starts_with('$')) return "starts with \"$\", which the broker keeps for itself";
  if (prefix.starts_with('/') || prefix.ends_with('/')) return "starts or ends with \"/\"";
  if (prefix.find("//") != std::string_view::npos) return "has an empty level (\"//\")";
  if (prefix.find_first_of("+#") != std::string_view::npos)
    return "holds an MQTT wildcard (\"+\" or \"#\")";
  if (prefix.find('\0') != std::string_view::npos) return "holds a zero byte";
  return "";
}

}  // namespace toran::gateway::mqtt
