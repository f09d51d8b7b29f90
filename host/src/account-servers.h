// Account servers the user adds for a self-hosted server: the file "account-servers" in the
// host's configuration folder, one origin per line, admitted to the page's connect-src.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "result.h"

namespace slatewise {

// "https://host[:port]", or "http://host[:port]" for a loopback host (localhost, 127.0.0.0/8,
// [::1]); one trailing "/" is allowed. The origin comes back with scheme and host in lower case
// and without the "/". Anything else (a path, a query, user info, spaces, wildcards, another
// scheme, plain http to another machine) is refused with the reason.
Result<std::string> account_server_origin(std::string_view text);

struct AccountServers {
  std::vector<std::string> origins;  // in file order, each once
  std::vector<std::string> ignored;  // one message per refused line: "line N: reason"
};

// Blank lines and lines starting with "#" are skipped; every other line is one origin.
AccountServers parse_account_servers(std::string_view text);

}  // namespace slatewise
