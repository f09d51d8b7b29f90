#include "account-servers.h"

#include <gtest/gtest.h>

#include "content-policy.h"

namespace slatewise {

TEST(AccountServers, AcceptedOriginsComeBackNormalised) {
  const std::pair<const char*, const char*> cases[] = {
      {"https://accounts.example.org", "https://accounts.example.org"},
      {"https://accounts.example.org/", "https://accounts.example.org"},
      {"HTTPS://Accounts.Example.ORG:8443", "https://accounts.example.org:8443"},
      {"https://10.0.0.5:3000", "https://10.0.0.5:3000"},
      {"https://[2001:db8::1]:443", "https://[2001:db8::1]:443"},
      {"http://localhost:8080", "http://localhost:8080"},
      {"http://127.0.0.1:3001/", "http://127.0.0.1:3001"},
      {"http://127.10.20.30", "http://127.10.20.30"},
      {"http://[::1]:4000", "http://[::1]:4000"},
      {"https://a-b.c-d.example", "https://a-b.c-d.example"},
  };
  for (auto [text, origin] : cases) {
    auto result = account_server_origin(text);
    ASSERT_TRUE(result) << text << ": " << result.error();
    EXPECT_EQ(result.value(), origin) << text;
  }
}

TEST(AccountServers, AnythingButAnOriginIsRefusedWithItsReason) {
  const std::pair<const char*, const char*> cases[] = {
      {"http://accounts.example.org", "plain http is only for a loopback address"},
      {"http://192.168.1.20:3000", "plain http is only for a loopback address"},
      {"http://localhost.example.org", "plain http is only for a loopback address"},
      {"http://128.0.0.1", "plain http is only for a loopback address"},
      {"ftp://accounts.example.org", "not an https origin"},
      {"accounts.example.org", "not an https origin"},
      {"wss://accounts.example.org", "not an https origin"},
      {"*", "not an https origin"},
      {"https://*.example.org", "not a valid host"},
      {"https://accounts.example.org/api", "no path, query or fragment"},
      {"https://accounts.example.org//", "no path, query or fragment"},
      {"https://accounts.example.org?x=1", "no path, query or fragment"},
      {"https://user:secret@accounts.example.org", "no user name or password"},
      {"https://accounts.example.org:0", "the port must be"},
      {"https://accounts.example.org:65536", "the port must be"},
      {"https://accounts.example.org:", "the port must be"},
      {"https://accounts.example.org:+80", "the port must be"},
      {"https://", "not a valid host"},
      {"https://exa mple.org", "not a valid host"},
      {"https://example.org; script-src *", "not a valid host"},
      {"https://example.org 'unsafe-eval'", "not a valid host"},
      {"https://-bad.example.org", "not a valid host"},
      {"https://bad..example.org", "not a valid host"},
      {"https://999.1.1.1", "not a valid host"},
      {"https://127.0.0.01", "not a valid host"},
      {"http://[::2]:80", "plain http is only for a loopback address"},
      {"https://exämple.org", "not a valid host"},
  };
  for (auto [text, reason] : cases) {
    auto result = account_server_origin(text);
    ASSERT_FALSE(result) << text << " was accepted as " << result.value();
    EXPECT_NE(result.error().find(reason), std::string::npos) << text << ": " << result.error();
  }
}

TEST(AccountServers, FileLinesCommentsBlanksAndDuplicates) {
  auto servers = parse_account_servers(
      "# my servers\r\n"
      "  https://accounts.example.org  \r\n"
      "\n"
      "http://accounts.example.org\n"
      "\t\n"
      "HTTPS://ACCOUNTS.EXAMPLE.ORG/\n"
      "http://localhost:8080\n"
      "https://x.example/path");
  EXPECT_EQ(servers.origins, (std::vector<std::string>{"https://accounts.example.org", "http://localhost:8080"}));
  ASSERT_EQ(servers.ignored.size(), 2u);
  EXPECT_EQ(servers.ignored[0].rfind("line 4: plain http", 0), 0u) << servers.ignored[0];
  EXPECT_EQ(servers.ignored[1].rfind("line 8: an origin has no path", 0), 0u) << servers.ignored[1];
  EXPECT_TRUE(parse_account_servers("").origins.empty());
  EXPECT_TRUE(parse_account_servers("").ignored.empty());
}

TEST(AccountServers, OriginsAreAppendedToConnectSrcOnly) {
  std::string_view hashes[] = {"AAA="};
  std::vector<std::string> extra = {"https://accounts.example.org", "http://127.0.0.1:3001"};
  auto policy = content_security_policy(hashes, extra);
  EXPECT_EQ(policy,
            "default-src 'self'; img-src 'self' data: blob:; media-src 'self' data: blob:; "
            "style-src 'self' 'unsafe-inline'; script-src 'self' 'unsafe-inline' 'sha256-AAA='; "
            "font-src 'self' data:; connect-src 'self' https://api.slatewise.app http://localhost:3000 "
            "http://127.0.0.1:3000 https://accounts.example.org http://127.0.0.1:3001");
}

}  // namespace slatewise
