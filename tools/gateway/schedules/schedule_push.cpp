/*
 * Turns one pushed payload into the bytes of a compiled schedule file, or into a refusal with its
 * mistakes. CompilePush checks the size, then picks the form: a JSON object first, a compiled file
 * second, a text last. Accepted forms end in FromText, FromSun or FromFile, to which the JSON
 * fields lead as well. One CompiledPush is moved from step to step and gathers the id, source and
 * mistakes on the way, so a step must fill it before handing it to Refused.
 */
#include "tools/gateway/schedules/schedule_push.h"

#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include "exchange/schedule_file.h"
#include "host/text_file_check.h"
#include "host/text_words.h"
#include "tools/schedule/schedule_text.h"
#include "tools/schedule/sun/sun_schedule.h"

namespace toran::gateway::schedules {

namespace {

using Json = nlohmann::json;

// Only the file is cleared: the id, source and mistakes set before stay, so the answer can still
// name the request.
CompiledPush Refused(CompiledPush out, PushRefusal refusal, std::string detail) {
  out.refusal = refusal;
  out.detail = std::move(detail);
  out.file.clear();
  return out;
}

// Strict base64 (RFC 4648, padding required, no white space); nothing when the text is not.
std::optional<std::vector<std::uint8_t>> Base64(std::string_view text) {
  // Four characters carry three bytes, so a length such as 5 is refused at once; an empty text
  // passes and gives no bytes.
  if (text.size() % 4 != 0) return std::nullopt;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // An = is padding only as the last character, or as the one before it when both are =: "TQ=="
    // and "TWE=" pass, "TQ=A" does not.
    const bool pad = c == '=' && i + 2 >= text.size() && (i + 1 == text.size() || text[i + 1] == '=');
    if (!pad && !(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/'))
      return std::nullopt;
  }
  std::vector<std::uint8_t> bytes(text.size() / 4 * 3);
  const int n = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                static_cast<int>(text.size()));
  if (n < 0) return std::nullopt;
  // EVP_DecodeBlock counts padding as zero bytes: "TQ==" gives n = 3, and taking off 2 leaves the
  // single byte "M".
  std::size_t size = static_cast<std::size_t>(n);
  if (text.ends_with("==")) size -= 2;
  else if (text.ends_with("=")) size -= 1;
  bytes.resize(size);
  return bytes;
}

// Whether a text's first rule is one of the sun rules'.
bool LooksLikeSunRules(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    // A last line without a newline ends where the text does; pos then passes the size and the
    // loop stops.
    const std::size_t end = std::min(text.find('\n', pos), text.size());
    const std::string_view line = host::Trim(text.substr(pos, end - pos));
    pos = end + 1;
    if (line.empty() || line.front() == '#') continue;
    const std::vector<std::string_view> words = host::Words(line);
    for (const std::string_view rule :
         {"place", "utc_offset", "year", "dusk", "dawn", "night", "economy", "except"})
      if (!words.empty() && words.front() == rule) return true;
    // The first line that is neither blank nor a comment decides; later lines are not looked at.
    return false;
  }
  return false;
}

std::vector<ScheduleMistake> Mistakes(const std::vector<schedule::LineError>& errors) {
  std::vector<ScheduleMistake> out;
  for (const schedule::LineError& e : errors) out.push_back({e.line, e.message});
  return out;
}

CompiledPush FromText(CompiledPush out, std::string_view text) {
  const schedule::ParsedSchedule parsed = schedule::ParseScheduleText(text);
  if (!parsed.schedule) {
    out.mistakes = Mistakes(parsed.errors);
    return Refused(std::move(out), PushRefusal::kBadSchedule, "the schedule text has mistakes");
  }
  out.file = exchange::CompileSchedule(*parsed.schedule);
  return out;
}

CompiledPush FromSun(CompiledPush out, std::string_view text, std::chrono::sys_seconds now) {
  const schedule::sun::ParsedSunRules parsed = schedule::sun::ParseSunRules(text);
  if (!parsed.rules) {
    out.mistakes = Mistakes(parsed.errors);
    return Refused(std::move(out), PushRefusal::kBadSchedule, "the sun rules have mistakes");
  }
  // A year written in the rules wins; otherwise it is the calendar year of now, so 31 December
  // 2025 23:59 still gives 2025.
  const int year = parsed.rules->year.value_or(static_cast<int>(
      std::chrono::year_month_day{std::chrono::floor<std::chrono::days>(now)}.year()));
  const schedule::sun::SunSchedule built = schedule::sun::BuildSunSchedule(*parsed.rules, year);
  // Rules that parse can still fail for the year they are applied to; these mistakes come from the
  // build, not the parser.
  if (!built.schedule) {
    out.mistakes = Mistakes(built.errors);
    return Refused(std::move(out), PushRefusal::kBadSchedule,
                   "the sun of " + std::to_string(year) + " cannot satisfy the rules");
  }
  out.year = year;
  out.file = exchange::CompileSchedule(*built.schedule);
  return out;
}

CompiledPush FromFile(CompiledPush out, std::vector<std::uint8_t> bytes) {
  const exchange::ReadSchedule read = exchange::ReadScheduleFile(bytes);
  if (!read.error.empty()) {
    out.mistakes.push_back({0, read.error});
    return Refused(std::move(out), PushRefusal::kBadSchedule, "not a schedule file");
  }
  out.file = std::move(bytes);
  return out;
}

// A text's UTF-8 checked as the schedule tool checks a file's; the mark taken off.
std::optional<std::string> Utf8Text(std::string_view bytes, CompiledPush& out) {
  // A failure adds its mistake to out but sets no refusal; the caller does that with a detail of
  // its own.
  const host::CheckedText checked = host::CheckUtf8Text(bytes, "schedule");
  if (!checked.problem.empty()) {
    out.mistakes.push_back({checked.line, checked.problem});
    return std::nullopt;
  }
  return std::string(checked.text);
}

CompiledPush FromJson(CompiledPush out, const Json& j, std::chrono::sys_seconds now) {
  // The id is taken before the other fields, so that a refusal over one of them still carries it.
  if (const auto id = j.find("id"); id != j.end()) {
    const bool ok = (id->is_string() && !id->get_ref<const std::string&>().empty() &&
                     id->get_ref<const std::string&>().size() <= 128) ||
                    id->is_number_integer();
    if (!ok) return Refused(std::move(out), PushRefusal::kBadJson, "id: a string of 1 to 128 bytes or an integer");
    out.id = id->dump(-1, ' ', false, Json::error_handler_t::replace);
  }
  // Counts the fields that carry a schedule: text and sun together give 2, neither of them nor
  // file gives 0, and both counts are refused below. The loop also proves each such field a
  // string, which the get_ref calls further down rely on.
  int forms = 0;
  for (const auto& [key, value] : j.items()) {
    if (key == "id") continue;
    if (key == "coordinated") {
      if (!value.is_boolean())
        return Refused(std::move(out), PushRefusal::kBadJson, "coordinated: true or false");
      out.coordinated = value.get<bool>();
    } else if (key == "text" || key == "sun" || key == "file") {
      if (!value.is_string())
        return Refused(std::move(out), PushRefusal::kBadJson, key + ": a string");
      ++forms;
    } else {
      return Refused(std::move(out), PushRefusal::kBadJson, "unknown field \"" + key + "\"");
    }
  }
  if (forms != 1)
    return Refused(std::move(out), PushRefusal::kBadJson, "exactly one of text, sun and file");
  if (const auto text = j.find("text"); text != j.end()) {
    out.source = ScheduleSource::kText;
    const auto utf8 = Utf8Text(text->get_ref<const std::string&>(), out);
    if (!utf8) return Refused(std::move(out), PushRefusal::kBadSchedule, "the text is no UTF-8");
    return FromText(std::move(out), *utf8);
  }
  if (const auto sun = j.find("sun"); sun != j.end()) {
    out.source = ScheduleSource::kSun;
    const auto utf8 = Utf8Text(sun->get_ref<const std::string&>(), out);
    if (!utf8) return Refused(std::move(out), PushRefusal::kBadSchedule, "the rules are no UTF-8");
    return FromSun(std::move(out), *utf8, now);
  }
  // One form was present and it was neither text nor sun, so at("file") finds its key.
  out.source = ScheduleSource::kFile;
  auto bytes = Base64(j.at("file").get_ref<const std::string&>());
  if (!bytes) return Refused(std::move(out), PushRefusal::kBadBase64, "file: no base64");
  return FromFile(std::move(out), std::move(*bytes));
}

}  // namespace

const char* SourceName(ScheduleSource source) {
  switch (source) {
    case ScheduleSource::kText:
      return "text";
    case ScheduleSource::kSun:
      return "sun";
    case ScheduleSource::kFile:
      return "file";
    case ScheduleSource::kSiteFile:
      return "site_file";
  }
  return "text";
}

const char* PushRefusalCode(PushRefusal refusal) {
  switch (refusal) {
    case PushRefusal::kNone:
      return "none";
    case PushRefusal::kBadJson:
      return "bad_json";
    case PushRefusal::kBadBase64:
      return "bad_base64";
    case PushRefusal::kBadSchedule:
      return "bad_schedule";
    case PushRefusal::kTooLarge:
      return "too_large";
    case PushRefusal::kUnknownCabinet:
      return "unknown_cabinet";
    case PushRefusal::kReadOnly:
      return "read_only";
    case PushRefusal::kNoFolder:
      return "no_schedule_folder";
    case PushRefusal::kNotWritten:
      return "not_written";
  }
  // The switch names each refusal, so only a value outside the enumeration gets here.
  return "bad_json";
}

CompiledPush CompilePush(std::string_view payload, std::chrono::sys_seconds now) {
  CompiledPush out;
  try {
    // Checked before anything is parsed. The limit itself is allowed: 262144 bytes pass, 262145
    // are refused.
    if (payload.size() > kMaxPushBytes)
      return Refused(std::move(out), PushRefusal::kTooLarge,
                     std::to_string(payload.size()) + " bytes, at most " +
                         std::to_string(kMaxPushBytes));
    // A JSON object; a NUL or anything after it is no JSON object.
    const std::string_view trimmed = host::Trim(payload);
    // An opening brace settles the form: a payload that begins so and fails as JSON is refused,
    // not tried as a file or a text.
    if (trimmed.starts_with("{")) {
      // The parser takes a NUL for the end of its input, so whatever follows one would go
      // unnoticed without this check.
      if (trimmed.find('\0') != std::string_view::npos)
        return Refused(std::move(out), PushRefusal::kBadJson, "a NUL byte in the JSON");
      const Json j = Json::parse(trimmed.begin(), trimmed.end(), nullptr, false);
      if (j.is_discarded() || !j.is_object())
        return Refused(std::move(out), PushRefusal::kBadJson, "no JSON object");
      return FromJson(std::move(out), j, now);
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(payload.data());
    // Failing as a schedule file is no mistake yet: the error is dropped and the bytes are tried
    // as text. The whole payload is read, not the trimmed view, since a compiled file must keep
    // its bytes as they stand.
    if (exchange::ReadScheduleFile({bytes, payload.size()}).error.empty()) {
      out.source = ScheduleSource::kFile;
      return FromFile(std::move(out), {bytes, bytes + payload.size()});
    }
    const auto utf8 = Utf8Text(payload, out);
    if (!utf8) return Refused(std::move(out), PushRefusal::kBadSchedule, "neither a schedule file nor UTF-8 text");
    if (LooksLikeSunRules(*utf8)) {
      out.source = ScheduleSource::kSun;
      return FromSun(std::move(out), *utf8, now);
    }
    out.source = ScheduleSource::kText;
    return FromText(std::move(out), *utf8);
  } catch (const std::exception& e) {
    // An exception from a step above ends as bad_json, with its own words as the detail.
    return Refused(std::move(out), PushRefusal::kBadJson, e.what());
  }
}

}  // namespace toran::gateway::schedules
