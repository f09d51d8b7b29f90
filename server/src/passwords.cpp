/*
 * Hashes and checks passwords in libsodium's crypto_pwhash string format, and passes each hash or
 * verify through one process-wide counting semaphore sized to the core count, with a minimum of
 * one. SlotGuard holds a slot for the length of one libsodium call and gives it back on every exit
 * path. verify_against_decoy builds a hash of 32 random bytes once and verifies against it, so a
 * refusal costs one verify whether or not a stored hash exists.
 */
#include "passwords.h"

#include <sodium.h>

#include <semaphore>
#include <thread>

#include "text.h"

namespace slatewise::server {

namespace {

std::counting_semaphore<>& hash_slots() {
  // A function-local static is made once, on first use, whatever the static initialisation order;
  // hardware_concurrency may report 0, hence the max.
  static std::counting_semaphore<> slots(std::max(1u, std::thread::hardware_concurrency()));
  return slots;
}

struct SlotGuard {
  SlotGuard() { hash_slots().acquire(); }
  ~SlotGuard() { hash_slots().release(); }
  SlotGuard(const SlotGuard&) = delete;
  SlotGuard& operator=(const SlotGuard&) = delete;
};

}  // namespace

bool password_long_enough(std::string_view password) { return utf8_length(password) >= min_password_chars; }

std::optional<std::string> hash_password(std::string_view password) {
  if (sodium_init() < 0) return std::nullopt;
  char out[crypto_pwhash_STRBYTES];
  SlotGuard slot;
  if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    return std::nullopt;
  return std::string(out);
}

bool verify_password(std::string_view password, const std::string& stored_hash) {
  if (sodium_init() < 0) return false;
  SlotGuard slot;
  return crypto_pwhash_str_verify(stored_hash.c_str(), password.data(), password.size()) == 0;
}

void verify_against_decoy(std::string_view password) {
  // Built once by the first caller; concurrent first callers wait for that one hash instead of
  // each making their own.
  static const std::string decoy = [] {
    unsigned char random[32];
    randombytes_buf(random, sizeof random);
    return hash_password(std::string_view(reinterpret_cast<const char*>(random), sizeof random)).value_or("");
  }();
  verify_password(password, decoy);
}

}  // namespace slatewise::server
