#include "cabinet/cabinet_keys.h"

namespace toran::cabinet {

std::optional<std::string> TellCabinet(CabinetBehaviour& told, const CabinetBehaviour& configured,
                                       std::int16_t number, char key) {
  switch (key) {
    case 'F': {
      const std::uint16_t code = configured.fault_code != 0 ? configured.fault_code : 5;
      // Any code already set, not just the configured one, is cleared.
      told.fault_code = told.fault_code == 0 ? code : 0;
      return "reports fault code " + std::to_string(told.fault_code);
    }
    case 'T':
      told.tamper_open = !told.tamper_open;
      return told.tamper_open ? "tamper contact open" : "tamper contact closed";
    case 'C': {
      // OutA1 is in the model's name table, so this lookup is never empty; it gives bit 2, the
      // value 4.
      const std::uint16_t checks =
          configured.failed_checks != 0 ? configured.failed_checks : *CheckBitByName("OutA1");
      told.failed_checks = told.failed_checks == 0 ? checks : 0;
      std::string names;
      // The names come from checks, since told.failed_checks is already 0 when the signals are set
      // right.
      for (int bit = 0; bit < 12; ++bit)
        if ((checks >> bit & 1) != 0) names.append(names.empty() ? "" : " ").append(CheckName(bit));
      return told.failed_checks != 0 ? "the check signals " + names + " are the wrong way round"
                                     : "all phase checks agree again (" + names + " set right)";
    }
    case 'L':
      told.link_lost = !told.link_lost;
      // Drops the reply limit: with a limit of 3 already reached, the fourth reply would otherwise
      // lose the link again.
      told.answers_before_link_loss = -1;
      return told.link_lost ? "link lost: stops answering" : "link back: answers again";
    case 'R':
      ++told.repoll_replies;
      return "its next reply asks for a repoll (RepollFlag 1: the next request at once)";
    case 'G':
      ++told.garbled_replies;
      return "its next reply is garbled on the line";
    case 'H':
      ++told.short_replies;
      return "its next reply is cut short to " + std::to_string(told.short_length) + " bytes";
    case 'A':
      ++told.foreign_replies;
      return "its next reply comes from another cabinet (number " + std::to_string(number + 1) +
             ")";
    case 'D':
      ++told.late_replies;
      return "its next reply comes late, after the next request";
    default:
      return std::nullopt;
  }
}

}  // namespace toran::cabinet
