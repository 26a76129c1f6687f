#include "tools/gateway/mqtt/state_digest.h"

#include <openssl/evp.h>

#include <cstring>

namespace toran::gateway::mqtt {

std::optional<std::uint64_t> StateDigest(std::string_view message) {
  // Fetched once for the process: the implicit fetch of EVP_sha256() at every call costs a
  // look-up in the library's tables.
  static EVP_MD* const sha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  if (sha256 == nullptr) return std::nullopt;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(message.data(), message.size(), digest, &size, sha256, nullptr) != 1 ||
      size < sizeof(std::uint64_t))
    return std::nullopt;
  std::uint64_t first = 0;
  std::memcpy(&first, digest, sizeof first);
  return first;
}

}  // namespace toran::gateway::mqtt
