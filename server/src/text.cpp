/*
 * ASCII-only helpers for trimming, lowercasing and case-insensitive prefix tests, a UTF-8 sequence
 * checker used by both the code-point counter and the validity test, and HTML element escaping.
 * Whitespace and case handling touch only ASCII bytes. Every byte of a multi-byte UTF-8 sequence
 * is 0x80 or above, so such text passes through unchanged.
 */
#include "text.h"

namespace slatewise::server {

namespace {
// Fixed ASCII set, independent of locale. Unicode spaces such as no-break space are not trimmed.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
// Only A–Z change; no other byte is touched.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

std::string trim(std::string_view text) {
  std::size_t start = 0, end = text.size();
  while (start < end && is_space(text[start])) ++start;
  while (end > start && is_space(text[end - 1])) --end;
  return std::string(text.substr(start, end - start));
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (auto& c : out) c = lower(c);
  return out;
}

std::string normalize_email(std::string_view email) { return ascii_lower(trim(email)); }

bool starts_with_ci(std::string_view text, std::string_view prefix) {
  // An empty prefix matches any text.
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (lower(text[i]) != lower(prefix[i])) return false;
  return true;
}

namespace {
// Length of the valid UTF-8 sequence at i, or 0 when the bytes there are not one.
std::size_t sequence_length(std::string_view s, std::size_t i) {
  auto b = static_cast<unsigned char>(s[i]);
  // Lead-byte patterns: 0xxxxxxx gives 1 byte, 110xxxxx gives 2, 1110xxxx gives 3 and 11110xxx
  // gives 4. A stray continuation byte (10xxxxxx) or 0xF8 and above gives 0.
  std::size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
  // A sequence cut short by the end of the text is invalid.
  if (n == 0 || i + n > s.size()) return 0;
  // Lead bytes 0xC0 and 0xC1 could only encode ASCII in two bytes, which is an overlong form.
  if (n == 2 && b < 0xC2) return 0;
  for (std::size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
  if (n == 3) {
    auto b1 = static_cast<unsigned char>(s[i + 1]);
    // E0 followed by a byte below A0 is overlong. ED followed by A0–BF would encode the UTF-16
    // surrogates U+D800–U+DFFF.
    if ((b == 0xE0 && b1 < 0xA0) || (b == 0xED && b1 >= 0xA0)) return 0;
  }
  if (n == 4) {
    auto b1 = static_cast<unsigned char>(s[i + 1]);
    // F0 followed by a byte below 90 is overlong. Leads above F4, or F4 followed by 90 or more,
    // would go past U+10FFFF.
    if ((b == 0xF0 && b1 < 0x90) || b > 0xF4 || (b == 0xF4 && b1 >= 0x90)) return 0;
  }
  return n;
}
}  // namespace

std::size_t utf8_length(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++count) {
    auto n = sequence_length(text, i);
    // A bad byte moves on by one and counts as one character. Example: "a\xFFb" counts 3.
    i += n ? n : 1;
  }
  return count;
}

bool valid_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    auto n = sequence_length(text, i);
    if (!n) return false;
    i += n;
  }
  return true;
}

std::string escape_html(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      // Quotes pass through unescaped. That is enough for element content.
      default: out += c;
    }
  }
  return out;
}

}  // namespace slatewise::server
