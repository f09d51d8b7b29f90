/*
 * Turns what a user typed for an account server into a normalised origin, or into a reason for
 * refusal, and reads a whole file of them. account_server_origin lower-cases the text, takes off
 * the scheme and one trailing slash, and splits off a port. It then checks the host as a name, an
 * IPv4 address or a bracketed IPv6 literal, and allows plain http only for loopback hosts.
 * parse_account_servers runs each meaningful line through it.
 */
#include "account-servers.h"

#include <algorithm>
#include <cctype>

namespace slatewise {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_alnum(char c) { return is_digit(c) || (c >= 'a' && c <= 'z'); }

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Dotted labels of letters, digits and inner hyphens (host is already lower case).
bool is_host_name(std::string_view host) {
  // 253 is the longest whole name and 63 the longest label. An empty label, as in "a..b" or after
  // a trailing dot, fails below.
  if (host.empty() || host.size() > 253) return false;
  std::size_t start = 0;
  while (start <= host.size()) {
    std::size_t end = host.find('.', start);
    if (end == std::string_view::npos) end = host.size();
    std::string_view label = host.substr(start, end - start);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
    if (!std::all_of(label.begin(), label.end(), [](char c) { return is_alnum(c) || c == '-'; })) return false;
    start = end + 1;
  }
  // A last label of digits alone makes an address, which must then be a valid one.
  std::string_view last = host.substr(host.rfind('.') == std::string_view::npos ? 0 : host.rfind('.') + 1);
  return !std::all_of(last.begin(), last.end(), is_digit);
}

// Four decimal parts of 0 to 255; the first one returned through `first`.
bool is_ipv4(std::string_view host, int& first) {
  int parts = 0;
  std::size_t start = 0;
  while (start <= host.size()) {
    std::size_t end = host.find('.', start);
    if (end == std::string_view::npos) end = host.size();
    std::string_view part = host.substr(start, end - start);
    if (part.empty() || part.size() > 3 || !std::all_of(part.begin(), part.end(), is_digit)) return false;
    if (part.size() > 1 && part.front() == '0') return false;  // no octal look-alikes
    int value = std::stoi(std::string(part));
    if (value > 255) return false;
    if (parts == 0) first = value;
    if (++parts > 4) return false;
    start = end + 1;
  }
  return parts == 4;
}

bool is_ipv6_literal(std::string_view host) {
  // Checks only the characters inside the brackets and that a colon is among them, not the full
  // address grammar.
  if (host.size() < 4 || host.front() != '[' || host.back() != ']') return false;
  std::string_view inner = host.substr(1, host.size() - 2);
  return std::all_of(inner.begin(), inner.end(), [](char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || c == ':' || c == '.'; }) &&
         inner.find(':') != std::string_view::npos;
}

bool is_loopback(std::string_view host) {
  int first = 0;
  // Loopback is exactly "localhost", exactly "[::1]", or a valid IPv4 address whose first part is
  // 127.
  return host == "localhost" || host == "[::1]" || (is_ipv4(host, first) && first == 127);
}

}  // namespace

Result<std::string> account_server_origin(std::string_view text) {
  // Lower-casing the whole text first makes the scheme match case-insensitive and gives the
  // returned origin its lower case.
  std::string origin = lower(text);
  std::string_view rest = origin;
  std::string_view scheme;
  for (std::string_view candidate : {"https://", "http://"}) {
    if (rest.substr(0, candidate.size()) == candidate) {
      scheme = candidate.substr(0, candidate.size() - 3);
      rest.remove_prefix(candidate.size());
      break;
    }
  }
  if (scheme.empty()) return Error{"not an https origin, nor http on a loopback address"};
  if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
  if (rest.find_first_of("/?#") != std::string_view::npos) return Error{"an origin has no path, query or fragment"};
  if (rest.find('@') != std::string_view::npos) return Error{"an origin carries no user name or password"};

  std::string_view host = rest;
  std::string_view port;
  std::size_t colon = rest.rfind(':');
  // A colon counts as the port separator only if no "]" follows it. "[::1]:8080" splits at the
  // last colon into "[::1]" and "8080", while "[::1]" alone keeps its colons in the host.
  if (colon != std::string_view::npos && rest.find(']', colon) == std::string_view::npos) {
    host = rest.substr(0, colon);
    port = rest.substr(colon + 1);
    // At most five digits reach stoi, so the conversion can't overflow. "0" and "65536" are
    // refused.
    if (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), is_digit) || std::stoi(std::string(port)) < 1 ||
        std::stoi(std::string(port)) > 65535)
      return Error{"the port must be a number from 1 to 65535"};
  }
  int first = 0;
  if (!is_host_name(host) && !is_ipv4(host, first) && !is_ipv6_literal(host)) return Error{"not a valid host name or address"};
  if (scheme == "http" && !is_loopback(host)) return Error{"plain http is only for a loopback address; use https"};

  std::string out = std::string(scheme) + "://" + std::string(host);
  if (!port.empty()) out.append(":").append(port);
  return out;
}

AccountServers parse_account_servers(std::string_view text) {
  AccountServers servers;
  int number = 0;
  std::size_t start = 0;
  // A final newline ends the loop without adding an empty line. Line numbers count from 1 and
  // include skipped lines, so the messages match the file.
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    // Spaces, tabs and a carriage return from Windows line endings are trimmed first, so an
    // indented "#" line is still a comment.
    if (line.empty() || line.front() == '#') continue;
    auto origin = account_server_origin(line);
    if (!origin) {
      servers.ignored.push_back("line " + std::to_string(number) + ": " + origin.error());
      continue;
    }
    if (std::find(servers.origins.begin(), servers.origins.end(), origin.value()) == servers.origins.end())
      servers.origins.push_back(origin.value());
  }
  return servers;
}

}  // namespace slatewise
