// Password rules and Argon2id hashing.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace slatewise::server {

constexpr std::size_t min_password_chars = 8;
// Longer passwords are refused rather than hashed: nobody types them, and they only cost time.
constexpr std::size_t max_password_bytes = 4096;

bool password_long_enough(std::string_view password);

// Argon2id with libsodium's interactive limits; nullopt when the hash could not be made
// (out of memory). Concurrent hashes are bounded by the number of cores, so a burst of
// sign-ins queues instead of taking 64 MB each at once.
std::optional<std::string> hash_password(std::string_view password);

// Constant-time check; a malformed stored hash is a mismatch.
bool verify_password(std::string_view password, const std::string& stored_hash);

// Checks against a hash of a random password, so an unknown account takes as long to
// refuse as a wrong password.
void verify_against_decoy(std::string_view password);

}  // namespace slatewise::server
