#include "tools/gateway/mqtt/state_digest.h"

#include <openssl/evp.h>

#include <cstring>
#include <memory>

namespace toran::gateway::mqtt {

namespace {

struct FreeMd {
  void operator()(EVP_MD* md) const { EVP_MD_free(md); }
};
struct FreeContext {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

// The digest fetched once and one context used again for every message: a context made
// and freed for each (what EVP_Digest does) costs more than the 2 KB's digest.
struct Sha256 {
  std::unique_ptr<EVP_MD, FreeMd> md{EVP_MD_fetch(nullptr, "SHA256", nullptr)};
  std::unique_ptr<EVP_MD_CTX, FreeContext> context{EVP_MD_CTX_new()};
};

}  // namespace

std::optional<std::uint64_t> StateDigest(std::string_view message) {
  thread_local Sha256 sha;
  if (!sha.md || !sha.context) return std::nullopt;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_DigestInit_ex2(sha.context.get(), sha.md.get(), nullptr) != 1 ||
      EVP_DigestUpdate(sha.context.get(), message.data(), message.size()) != 1 ||
      EVP_DigestFinal_ex(sha.context.get(), digest, &size) != 1 || size < sizeof(std::uint64_t))
    return std::nullopt;
  std::uint64_t first = 0;
  std::memcpy(&first, digest, sizeof first);
  return first;
}

}  // namespace toran::gateway::mqtt
