/*
 * Hashes a span of bytes with OpenSSL's one-call EVP_Digest and spells the result as 64 hex
 * characters, or as an empty string when the call fails.
 */
#include "tools/gateway/schedules/schedule_digest.h"

#include <openssl/evp.h>

namespace toran::gateway::schedules {

std::string Sha256Hex(std::span<const std::uint8_t> bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr) != 1) return {};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < size; ++i) {
    // The high half goes first: 0xA7 gives "a7".
    out.push_back(kHex[digest[i] >> 4]);
    out.push_back(kHex[digest[i] & 0x0F]);
  }
  return out;
}

}  // namespace toran::gateway::schedules
