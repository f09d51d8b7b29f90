/*
 * Tests check_block and check_blocks: which members survive for each block type, which inputs are
 * refused outright, and that checked blocks get fresh ids placed first. Expected values leave out
 * the id because the checker adds one, which without_id removes before comparing.
 */
#include "blocks.h"

#include <gtest/gtest.h>

using namespace slatewise::server;
using json = nlohmann::ordered_json;

namespace {
json without_id(json block) {
  block.erase("id");
  return block;
}
}  // namespace

TEST(CheckBlock, KeepsKnownMembersOfTheRightTypes) {
  const json rows = json::array({json::array({"A", "B"}), json::array({"1", "2"})});
  struct Case {
    const char* title;
    json input;
    json expected;  // without the id
  };
  const Case cases[] = {
      {"heading", {{"type", "heading"}, {"level", 2}, {"text", "Hi"}, {"color", "#16a34a"}, {"align", "center"}},
       {{"type", "heading"}, {"level", 2}, {"text", "Hi"}, {"color", "#16a34a"}, {"align", "center"}}},
      {"unknown members dropped", {{"type", "divider"}, {"onload", "x"}}, {{"type", "divider"}}},
      {"wrong member types dropped",
       {{"type", "text"}, {"html", 5}, {"align", "middle"}}, {{"type", "text"}}},
      {"rich text sanitised", {{"type", "quote"}, {"html", "<script>x</script><b>y</b>"}},
       {{"type", "quote"}, {"html", "<b>y</b>"}}},
      {"callout colour must look like a colour",
       {{"type", "callout"}, {"html", "a"}, {"color", "red\"><script>"}, {"variant", "note"}},
       {{"type", "callout"}, {"html", "a"}, {"variant", "note"}}},
      {"list items: strings only, sanitised",
       {{"type", "list"}, {"items", {"<i>a</i>", 3, "<img src=x>b"}}, {"ordered", true}},
       {{"type", "list"}, {"items", {"<i>a</i>", "b"}}, {"ordered", true}}},
      {"todo items: objects only",
       {{"type", "todo"}, {"items", {{{"text", "a"}, {"done", true}}, "b", {{"text", 1}}}}},
       {{"type", "todo"}, {"items", {{{"text", "a"}, {"done", true}}, json::object()}}}},
      {"table", {{"type", "table"}, {"header", true}, {"rows", rows}, {"colWidths", {40, 60}}},
       {{"type", "table"}, {"header", true}, {"rows", rows}, {"colWidths", {40, 60}}}},
      {"image with a data URL", {{"type", "image"}, {"src", "data:image/png;base64,AAAA"}, {"width", 40}},
       {{"type", "image"}, {"src", "data:image/png;base64,AAAA"}, {"width", 40}}},
      {"columns cells checked",
       {{"type", "columns"}, {"count", 2}, {"cells", {{{"html", "<u>a</u><object>"}, {"align", "right"}}, nullptr,
                                                       {{"kind", "image"}, {"src", "javascript:x"}}}}},
       {{"type", "columns"}, {"count", 2},
        {"cells", {{{"kind", "text"}, {"html", "<u>a</u>"}, {"align", "right"}}, {{"kind", "text"}},
                   {{"kind", "image"}}}}}},
      {"code", {{"type", "code"}, {"lang", "js"}, {"code", "<b>x</b>"}},
       {{"type", "code"}, {"lang", "js"}, {"code", "<b>x</b>"}}},
  };
  for (const auto& c : cases) {
    auto checked = check_block(c.input);
    ASSERT_TRUE(checked) << c.title;
    EXPECT_EQ(without_id(*checked), c.expected) << c.title;
  }
}

TEST(CheckBlock, RefusesWhatCannotBeABlock) {
  // These are refused whole: non-objects, a missing, unknown or non-string type, a heading without
  // level or with level 4 or a string level, a table without rows or with a non-string cell or an
  // empty row, and an image without an acceptable src.
  const json inputs[] = {
      "text",
      json::array(),
      {{"html", "no type"}},
      {{"type", "video"}},
      {{"type", 3}},
      {{"type", "heading"}, {"text", "no level"}},
      {{"type", "heading"}, {"level", 4}},
      {{"type", "heading"}, {"level", "1"}},
      {{"type", "table"}},
      {{"type", "table"}, {"rows", json::array({json::array({"a", 1})})}},
      {{"type", "table"}, {"rows", json::array({json::array()})}},
      {{"type", "image"}, {"src", "javascript:alert(1)"}},
      {{"type", "image"}},
  };
  for (const auto& input : inputs) EXPECT_FALSE(check_block(input)) << input.dump();
}

TEST(CheckBlock, GivesEveryBlockAFreshId) {
  // Both input blocks have id "b1"; the unknown type is dropped, so two blocks remain and each
  // gets a new, distinct id.
  auto blocks = check_blocks(json::array({{{"id", "b1"}, {"type", "divider"}}, {{"id", "b1"}, {"type", "divider"}},
                                          {{"type", "nonsense"}}}));
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_NE(blocks[0]["id"], "b1");
  EXPECT_NE(blocks[0]["id"], blocks[1]["id"]);
  // ordered_json keeps insertion order, so this checks that the checker writes id first and then
  // type.
  EXPECT_EQ(blocks[0].begin().key(), "id") << "id and type come first";
  EXPECT_EQ(std::next(blocks[0].begin()).key(), "type");
}
