/*
 * Tests the AI writer with no model configured: request validation messages, the local improve and
 * summarize operations, the shape of the request built for a model, and how a model's reply text
 * becomes checked blocks. Returned blocks carry generated ids, so strip_ids checks that each block
 * has a string id and removes it before the whole array is compared.
 */
#include "ai-writer.h"

#include <gtest/gtest.h>

using namespace slatewise::server;
using json = nlohmann::ordered_json;

namespace {
json strip_ids(json blocks) {
  for (auto& b : blocks) {
    // Each returned block must carry a string id.
    EXPECT_TRUE(b["id"].is_string());
    b.erase("id");
  }
  return blocks;
}
}  // namespace

TEST(AiWithoutModel, RequestsOfTheWrongShape) {
  AiWriter writer;
  struct Case {
    json body;
    int status;
    const char* error;
  };
  // Checks run in this order. A non-object body is refused first, then a missing, unknown or
  // non-string op, then missing input for that op. A whitespace-only prompt or selection counts as
  // missing, and generate with only context still asks for a prompt. Only after that do generate
  // and continue report the missing model with 503. summarize works without a model and returns
  // 422 when the context yields no sentences.
  const Case cases[] = {
      {json::array(), 400, "The request must be a JSON object."},
      {json::object(), 400, "Unknown AI operation."},
      {json{{"op", "dance"}}, 400, "Unknown AI operation."},
      {json{{"op", 1}}, 400, "Unknown AI operation."},
      {json{{"op", "generate"}, {"prompt", "  "}}, 400, "Enter a prompt first."},
      {json{{"op", "generate"}, {"context", "x"}}, 400, "Enter a prompt first."},
      {json{{"op", "improve"}, {"selection", "\n"}}, 400, "Select some text in the editor first."},
      {json{{"op", "summarize"}, {"context", 5}}, 400, "The request carries no document."},
      {json{{"op", "generate"}, {"prompt", "A poem"}}, 503, "The AI writer is not configured on this server."},
      {json{{"op", "continue"}, {"context", "Some text."}}, 503, "The AI writer is not configured on this server."},
      {json{{"op", "summarize"}, {"context", "\n"}}, 422, "There is nothing to summarize yet."},
  };
  for (const auto& c : cases) {
    auto reply = run_ai_operation(writer, c.body);
    EXPECT_EQ(reply.status, c.status) << c.body.dump();
    EXPECT_EQ(reply.body, (json{{"error", c.error}})) << c.body.dump();
  }
}

TEST(AiWithoutModel, ImproveFixesEachParagraphAndEscapesIt) {
  AiWriter writer;
  // From the expected output: the first letter of each line is capitalised, "a apple" becomes "an
  // apple", "<b>" is escaped, and a single line break becomes <br>. The blank line (\r\n\r\n)
  // starts a second block, and the double space is collapsed.
  auto reply = run_ai_operation(writer, json{{"op", "improve"}, {"selection", "i saw a apple <b>.\nsecond line\r\n\r\nNext  one."}});
  ASSERT_EQ(reply.status, 200) << reply.body.dump();
  EXPECT_EQ(strip_ids(reply.body["blocks"]),
            (json{{{"type", "text"}, {"html", "I saw an apple &lt;b&gt;.<br>Second line"}},
                  {{"type", "text"}, {"html", "Next one."}}}));
}

TEST(AiWithoutModel, SummarizeAnswersTextBlocks) {
  AiWriter writer;
  // The heading "# T" is left out because headings add no sentences. The remaining sentence is
  // escaped in the reply.
  auto reply = run_ai_operation(writer, json{{"op", "summarize"}, {"context", "# T\n\nOne <two>.\n"}});
  ASSERT_EQ(reply.status, 200);
  EXPECT_EQ(strip_ids(reply.body["blocks"]), (json{{{"type", "text"}, {"html", "One &lt;two&gt;."}}}));
}

TEST(ModelRequest, AsksForBlocksThroughAJsonSchema) {
  // The address points at port 1 and is never contacted; model_request only builds JSON. The third
  // value must not appear in the body, as the last check shows.
  ModelConfig config{"http://127.0.0.1:1/v1", "tiny", "secret", std::chrono::milliseconds(1000)};
  auto request = model_request(config, "generate", "A list of fruit");
  EXPECT_EQ(request["model"], "tiny");
  ASSERT_EQ(request["messages"].size(), 2u);
  EXPECT_EQ(request["messages"][0]["role"], "system");
  EXPECT_EQ(request["messages"][1], (json{{"role", "user"}, {"content", "A list of fruit"}}));
  EXPECT_EQ(request["response_format"]["type"], "json_schema");
  EXPECT_EQ(request["response_format"]["json_schema"]["name"], "blocks");
  // The schema makes a top-level "blocks" member required.
  EXPECT_EQ(request["response_format"]["json_schema"]["schema"]["required"], json{"blocks"});
  EXPECT_EQ(request.dump().find("secret"), std::string::npos) << "the key travels only in a header";
}

TEST(ModelContent, JsonBlocksOrMarkdown) {
  struct Case {
    const char* title;
    std::string content;
    json expected;
  };
  // An object with "blocks" keeps only valid blocks and sanitises their HTML, and a bare array is
  // accepted too. Text that is not JSON is read as markdown. A JSON object without "blocks" comes
  // back as one text block holding the raw reply, and blank text gives no blocks. 10,000 opening
  // brackets must come back as text instead of overflowing a parser.
  const Case cases[] = {
      {"blocks object", R"({"blocks":[{"type":"heading","level":1,"text":"T"},{"type":"bogus"},{"type":"text","html":"<b onclick=x>b</b>"}]})",
       {{{"type", "heading"}, {"level", 1}, {"text", "T"}}, {{"type", "text"}, {"html", "<b>b</b>"}}}},
      {"bare array", R"([{"type":"divider"}])", {{{"type", "divider"}}}},
      {"markdown", "# Title\n\n- one\n- two", {{{"type", "heading"}, {"level", 1}, {"text", "Title"}},
                                               {{"type", "list"}, {"items", {"one", "two"}}}}},
      {"JSON without blocks read as text", R"({"answer":1})", {{{"type", "text"}, {"html", "{\"answer\":1}"}}}},
      {"nothing", "  \n", json::array()},
      {"deep nesting is text, not a crash", std::string(10000, '['), {{{"type", "text"}, {"html", std::string(10000, '[')}}}},
  };
  for (const auto& c : cases) EXPECT_EQ(strip_ids(blocks_from_model_content(c.content)), c.expected) << c.title;
}
