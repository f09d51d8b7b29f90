/*
 * Checks read_markdown, which turns markdown into a JSON array of block objects, each with a
 * "type" and its own fields. The expected values use ordered_json, so key order inside each block
 * must match as well. The cases cover headings, paragraphs with inline markup, lists, checklists,
 * quotes, callouts, fences, dividers and tables, along with line endings, escaping and HTML layout
 * that yields no block.
 */
#include "markdown-reader.h"

#include <gtest/gtest.h>

using namespace slatewise::server;
using json = nlohmann::ordered_json;

TEST(ReadMarkdown, ReadsTheFormsThePageWrites) {
  struct Case {
    const char* title;
    const char* markdown;
    json expected;
  };
  // Notable rules shown here: only levels one to three become headings, "#### four" stays
  // paragraph text, a heading colour is lower-cased, paragraph and quote lines join with <br>, a
  // link keeps only its text, a callout's title joins its body, an unclosed fence runs to the end,
  // and a table with no widths gets a null colWidths.
  const Case cases[] = {
      {"headings", "# One\n\n### Three\n\n#### four",
       {{{"type", "heading"}, {"level", 1}, {"text", "One"}},
        {{"type", "heading"}, {"level", 3}, {"text", "Three"}},
        {{"type", "text"}, {"html", "#### four"}}}},
      {"coloured heading", "## <span style=\"color:#4CC9F0\">Intro</span>",
       {{{"type", "heading"}, {"level", 2}, {"text", "Intro"}, {"color", "#4cc9f0"}}}},
      {"paragraph lines joined by line breaks", "a **b**\nc *d* `e*f`\n\nnext",
       {{{"type", "text"}, {"html", "a <b>b</b><br>c <i>d</i> <code>e*f</code>"}},
        {{"type", "text"}, {"html", "next"}}}},
      {"text is escaped", "1 < 2 & <script>",
       {{{"type", "text"}, {"html", "1 &lt; 2 &amp; &lt;script&gt;"}}}},
      {"lists", "- a\n- b\n1. c\n2. d",
       {{{"type", "list"}, {"items", {"a", "b"}}}, {{"type", "list"}, {"items", {"c", "d"}}, {"ordered", true}}}},
      {"checklist", "- [x] done\n- [ ] ",
       {{{"type", "todo"}, {"items", {{{"text", "done"}, {"done", true}}, {{"text", ""}, {"done", false}}}}}}},
      {"quote", "> a\n> b", {{{"type", "quote"}, {"html", "a<br>b"}}}},
      {"callout", "> [!TIP]- Title\n> body",
       {{{"type", "callout"}, {"color", "#0ea5e9"}, {"html", "Title<br>body"}}}},
      {"fence keeps its text", "```js\nlet a = 1;\n\n# not a heading\n```",
       {{{"type", "code"}, {"lang", "js"}, {"code", "let a = 1;\n\n# not a heading"}}}},
      {"unclosed fence runs to the end", "```\nx", {{{"type", "code"}, {"lang", ""}, {"code", "x"}}}},
      {"dividers", "---\n***", {{{"type", "divider"}}, {{"type", "divider"}}}},
      {"table", "| A | B |\n|---|---|\n| 1 | 2 |",
       {{{"type", "table"}, {"header", true},
         {"rows", json::array({json::array({"A", "B"}), json::array({"1", "2"})})}, {"colWidths", nullptr}}}},
      {"paragraph ends at a heading", "text\n# Head",
       {{{"type", "text"}, {"html", "text"}}, {{"type", "heading"}, {"level", 1}, {"text", "Head"}}}},
      {"CR LF and lone CR", "a\r\n\r\nb\rc",
       {{{"type", "text"}, {"html", "a"}}, {{"type", "text"}, {"html", "b<br>c"}}}},
      {"link text", "see [the docs](https://x.y/z) now", {{{"type", "text"}, {"html", "see the docs now"}}}},
      {"layout forms passed over", "<div style=\"text-align:center\"><img src=\"x\" alt=\"\" style=\"max-width:70%\"></div>",
       json::array()},
      {"empty", "", json::array()},
  };
  for (const auto& c : cases) EXPECT_EQ(read_markdown(c.markdown), c.expected) << c.title;
}

TEST(ReadMarkdown, LongLinesAreParagraphText) {
  // A 200000-character heading line comes back as paragraph text, so a line this long is never
  // read as a heading.
  std::string line = "# " + std::string(200000, 'a');
  auto blocks = read_markdown(line);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0]["type"], "text");
}
