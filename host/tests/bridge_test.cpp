#include "bridge.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <optional>
#include <vector>

namespace slatewise {

namespace {

// Records what reached the platform side, answering each call at once.
struct Recorder {
  std::vector<std::string> calls;
  HostServices services() {
    return {
        [this](const std::string& url, BridgeReply reply) { calls.push_back("open " + url); reply(std::string("null")); },
        [this](const std::string& path, BridgeReply reply) { calls.push_back("reveal " + path); reply(std::string("null")); },
        [this](BridgeReply reply) { calls.push_back("get"); reply(std::string("\"tok\"")); },
        [this](const std::string& token, BridgeReply reply) { calls.push_back("set " + token); reply(std::string("null")); },
        [this](BridgeReply reply) { calls.push_back("delete"); reply(std::string("null")); },
        [this](const std::string& name, BridgeReply reply) { calls.push_back("dialog " + name); reply(std::string(R"({"cancelled":true})")); },
        [this](const std::string& text, BridgeReply reply) { calls.push_back("write " + text); reply(std::string("null")); },
        [this](WindowTheme theme, BridgeReply reply) {
          calls.push_back("theme " + std::string(window_theme_name(theme)));
          reply(std::string("null"));
        },
    };
  }
};

struct Outcome {
  int replies = 0;
  std::optional<std::string> value;
  std::string error;
};

Outcome send(std::string_view message, Recorder& recorder) {
  Outcome outcome;
  handle_bridge_message(message, recorder.services(), [&](Result<std::string> result) {
    ++outcome.replies;
    if (result) outcome.value = result.value();
    else outcome.error = result.error();
  });
  return outcome;
}

}  // namespace

TEST(Bridge, GrantedOperationsReachThePlatform) {
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {R"({"op":"open-url","args":{"url":"https://example.com/"}})", "open https://example.com/", "null"},
      {R"({"op":"open-url","args":{"url":"mailto:a@b.c"}})", "open mailto:a@b.c", "null"},
      {R"({"op":"reveal-item","args":{"path":"/tmp"}})", "reveal /tmp", "null"},
      {R"({"op":"credential-get"})", "get", "\"tok\""},
      {R"({"op":"credential-get","args":{}})", "get", "\"tok\""},
      {R"({"op":"credential-set","args":{"token":"abc\u00e9"}})", "set abc\xc3\xa9", "null"},
      {R"({"op":"credential-delete"})", "delete", "null"},
      {R"({"op":"save-dialog","args":{"suggestedName":"Field notes.md"}})", "dialog Field notes.md", R"({"cancelled":true})"},
      {R"({"op":"save-dialog","args":{"suggestedName":"../a/b\\c\u0001.md"}})", "dialog -a-b-c-.md", R"({"cancelled":true})"},
      {R"({"op":"save-dialog","args":{"suggestedName":"..."}})", "dialog document.md", R"({"cancelled":true})"},
      {R"({"op":"save-write","args":{"text":"# T\n\u00e9"}})", "write # T\n\xc3\xa9", "null"},
      {R"({"op":"theme-set","args":{"theme":"light"}})", "theme light", "null"},
      {R"({"op":"theme-set","args":{"theme":"dark"}})", "theme dark", "null"},
  };
  for (const auto& [message, call, value] : cases) {
    Recorder recorder;
    auto outcome = send(message, recorder);
    EXPECT_EQ(outcome.replies, 1) << message;
    EXPECT_EQ(outcome.value.value_or("<refused: " + outcome.error + ">"), value) << message;
    EXPECT_EQ(recorder.calls, std::vector<std::string>{call}) << message;
  }
}

TEST(Bridge, RefusalsNeverReachThePlatform) {
  const std::pair<std::string, const char*> cases[] = {
      {"", "malformed"},
      {"not json", "malformed"},
      {"[1,2]", "expected an object"},
      {"\"open-url\"", "expected an object"},
      {"42", "expected an object"},
      {"null", "expected an object"},
      {"{}", "\"op\" must be a string"},
      {R"({"op":7})", "\"op\" must be a string"},
      {R"({"op":"open-url","args":{"url":"x"},"extra":1})", "unexpected member"},
      {R"({"op":"format-disk"})", "unknown operation: format-disk"},
      {R"({"op":"open-path","args":{"path":"/bin/sh"}})", "not permitted"},
      {R"({"op":"open-url"})", "missing argument \"url\""},
      {R"({"op":"open-url","args":{"url":42}})", "must be a string"},
      {R"({"op":"open-url","args":{"url":null}})", "must be a string"},
      {R"({"op":"open-url","args":["https://example.com"]})", "\"args\" must be an object"},
      {R"({"op":"open-url","args":{"url":"https://a.b","with":"x"}})", "unexpected argument"},
      {R"({"op":"open-url","args":{"url":"file:///etc/passwd"}})", "cannot be opened"},
      {R"j({"op":"open-url","args":{"url":"javascript:alert(1)"}})j", "cannot be opened"},
      {R"({"op":"open-url","args":{"url":"https://a.b/\u0000x"}})", "control characters"},
      {R"({"op":"open-url","args":{"url":"https://a.b/\nx"}})", "control characters"},
      {R"({"op":"reveal-item","args":{"path":"relative"}})", "absolute"},
      {R"({"op":"credential-set","args":{"token":""}})", "token must be"},
      {R"({"op":"credential-set","args":{}})", "missing argument"},
      {R"({"op":"credential-get","args":{"token":"x"}})", "unexpected argument"},
      {R"({"op":"theme-set","args":{"theme":"Light"}})", "must be \"light\" or \"dark\""},
      {R"({"op":"theme-set","args":{"theme":"#fff"}})", "must be \"light\" or \"dark\""},
      {R"({"op":"theme-set"})", "missing argument \"theme\""},
      {R"({"op":"open-url","args":{"url":"https://a.b"})", "malformed"},
      {R"({"op":"\ud800"})", "malformed"},
      {std::string(100000, '[') + std::string(100000, ']'), "nested too deeply"},
      {R"({"op":"save-dialog","args":{}})", "missing argument \"suggestedName\""},
      {R"({"op":"save-dialog","args":{"suggestedName":"a","path":"/etc/passwd"}})", "unexpected argument"},
      {R"({"op":"save-dialog","args":{"suggestedName":")" + std::string(1025, 'x') + R"("}})", "at most 1024 bytes"},
      {R"({"op":"save-write","args":{"text":7}})", "must be a string"},
      {R"({"op":"save-write","args":{"text":"x","path":"/etc/passwd"}})", "unexpected argument"},

  };
  for (const auto& [message, reason] : cases) {
    Recorder recorder;
    auto outcome = send(message, recorder);
    EXPECT_EQ(outcome.replies, 1) << message.substr(0, 80);
    EXPECT_FALSE(outcome.value.has_value()) << message.substr(0, 80);
    EXPECT_NE(outcome.error.find(reason), std::string::npos) << message.substr(0, 80) << " -> " << outcome.error;
    EXPECT_TRUE(recorder.calls.empty()) << message.substr(0, 80);
  }
}

TEST(Bridge, ADocumentOfManyMegabytesCrossesInOneWrite) {
  const std::string text(8u << 20, 'x');
  Recorder recorder;
  auto outcome = send(R"({"op":"save-write","args":{"text":")" + text + R"("}})", recorder);
  EXPECT_EQ(outcome.value.value_or(outcome.error), "null");
  ASSERT_EQ(recorder.calls.size(), 1u);
  EXPECT_EQ(recorder.calls[0].size(), text.size() + 6);
}

TEST(Bridge, MessagesBeyondTheLimitAreRefusedUnread) {
  // Reserved, never touched: the size alone must refuse it.
  const std::size_t size = 600u << 20;
  void* pages = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  ASSERT_NE(pages, MAP_FAILED);
  Recorder recorder;
  auto outcome = send(std::string_view(static_cast<const char*>(pages), size), recorder);
  munmap(pages, size);
  EXPECT_EQ(outcome.replies, 1);
  EXPECT_NE(outcome.error.find("too large"), std::string::npos) << outcome.error;
  EXPECT_TRUE(recorder.calls.empty());
}

TEST(BridgeReply, AnswersExactlyOnceWhoeverHoldsIt) {
  std::vector<std::string> answers;
  auto sink = [&](Result<std::string> result) { answers.push_back(result ? result.value() : "error: " + result.error()); };

  {
    BridgeReply reply(sink);
    BridgeReply moved = std::move(reply);
    moved(std::string("1"));
    moved(std::string("2"));  // a second answer never reaches the page
    reply(std::string("3"));  // nor one through the moved-from holder
  }
  EXPECT_EQ(answers, std::vector<std::string>{"1"});

  answers.clear();
  { BridgeReply dropped(sink); }
  EXPECT_EQ(answers, std::vector<std::string>{"error: the host dropped the request"});

  answers.clear();
  {
    BridgeReply first(sink);
    BridgeReply second(sink);
    second(std::string("answered"));
    second = std::move(first);  // takes over the unanswered one; nothing is answered twice
  }
  EXPECT_EQ(answers, (std::vector<std::string>{"answered", "error: the host dropped the request"}));

  answers.clear();
  void* data = BridgeReply(sink).release_to_callback();
  EXPECT_TRUE(answers.empty());
  BridgeReply::adopt_from_callback(data)(std::string("late"));
  EXPECT_EQ(answers, std::vector<std::string>{"late"});
}

}  // namespace slatewise
