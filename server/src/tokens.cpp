/*
 * Mints random access tokens, hashes them for storage, and extracts them from Authorization header
 * values. new_token and bearer_token agree on the token's shape, 43 unpadded base64url characters,
 * so a header can be rejected before any hashing. token_hash gives the lowercase hex form that
 * storage looks up.
 */
#include "tokens.h"

#include <sodium.h>

#include "text.h"

namespace slatewise::server {

namespace {
constexpr std::size_t token_bytes = 32;
// 32 bytes are 256 bits. Unpadded base64 needs ceil(256/6) = 43 characters for them.
constexpr std::size_t token_chars = 43;

bool base64url_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}
}  // namespace

std::string new_token() {
  // sodium_init may be called on every use; it returns a negative value only on failure.
  if (sodium_init() < 0) std::abort();  // no randomness: refusing to mint guessable tokens
  unsigned char random[token_bytes];
  randombytes_buf(random, sizeof random);
  // The encoded length includes the terminating NUL, so out holds the 43 characters plus the
  // terminator.
  char out[sodium_base64_ENCODED_LEN(token_bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING)];
  sodium_bin2base64(out, sizeof out, random, sizeof random, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  return std::string(out);
}

std::string token_hash(std::string_view token) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(token.data()), token.size());
  char hex[crypto_hash_sha256_BYTES * 2 + 1];
  // The 32-byte digest becomes 64 hex characters plus a NUL.
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  return std::string(hex);
}

std::optional<std::string> bearer_token(std::string_view header) {
  constexpr std::string_view scheme = "Bearer ";
  if (!starts_with_ci(header, scheme)) return std::nullopt;  // schemes ignore case
  auto token = header.substr(scheme.size());
  // Anything but exactly the token after one "Bearer " fails: a trailing blank, a second space
  // after the scheme, or a wrong length.
  if (token.size() != token_chars) return std::nullopt;
  for (char c : token)
    if (!base64url_char(c)) return std::nullopt;
  return std::string(token);
}

}  // namespace slatewise::server
