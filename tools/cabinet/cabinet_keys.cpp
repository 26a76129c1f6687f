/*
 * Turns one key into a change of a cabinet's live behaviour and a sentence that says what changed.
 */
#include "tools/cabinet/cabinet_keys.h"

namespace toran::tools {

std::optional<std::string> TellCabinet(CabinetBehaviour& told, const CabinetBehaviour& configured,
                                       char key) {
  switch (key) {
    case 'F': {
      // Any fault code other than 0 counts as on, so the key clears it whatever it is. With none
      // configured, the first F sets 5 and the second sets 0.
      const std::uint16_t code = configured.fault_code != 0 ? configured.fault_code : 5;
      told.fault_code = told.fault_code == 0 ? code : 0;
      return "reports fault code " + std::to_string(told.fault_code);
    }
    case 'T':
      told.tamper_open = !told.tamper_open;
      return told.tamper_open ? "tamper contact open" : "tamper contact closed";
    case 'C': {
      const std::uint16_t checks =
          configured.failed_checks != 0 ? configured.failed_checks : *CheckBitByName("OutA1");
      told.failed_checks = told.failed_checks == 0 ? checks : 0;
      return told.failed_checks != 0 ? "a phase check fails" : "all phase checks agree";
    }
    case 'L':
      told.link_lost = !told.link_lost;
      // Both directions reset this count to -1, so an earlier value does not stay beside the
      // dispatcher's choice.
      told.answers_before_link_loss = -1;
      return told.link_lost ? "link lost: stops answering" : "link back: answers again";
    case 'R':
      // Presses add up: two before the next reply leave the count two higher.
      ++told.repoll_replies;
      return "its next reply asks for a repoll";
    case 'G':
      ++told.garbled_replies;
      return "its next reply is garbled on the line";
    default:
      return std::nullopt;
  }
}

}  // namespace toran::tools
