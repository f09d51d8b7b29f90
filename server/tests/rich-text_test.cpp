/*
 * Tests sanitize_rich_text, which keeps a small set of formatting elements and removes everything
 * else. Kept elements lose every attribute except a span's colour. Script and style go with their
 * content, other elements are unwrapped, and stray <, > and & are escaped. Unclosed or misnested
 * tags are closed in order. Its output must sanitize to itself and contain no "<script".
 * rich_text_to_plain_text strips tags and decodes references.
 */
#include "rich-text.h"

#include <gtest/gtest.h>

using namespace slatewise::server;

TEST(SanitizeRichText, KeepsTheSubsetAndNothingElse) {
  struct Case {
    const char* title;
    const char* input;
    const char* expected;
  };
  // A span keeps only its color declaration, written again as "color:value" in double quotes. A
  // colour holding a quote is dropped and leaves a bare <span>. A tag left unterminated drops the
  // rest of the input.
  const Case cases[] = {
      {"plain text", "hello", "hello"},
      {"allowed elements", "<b>a</b><strong>b</strong><i>c</i><em>d</em><u>e</u><code>f</code>",
       "<b>a</b><strong>b</strong><i>c</i><em>d</em><u>e</u><code>f</code>"},
      {"line break without end tag", "a<br/>b<BR>c", "a<br>b<br>c"},
      {"blocks and lists", "<p>x</p><div><ul><li>1</li></ul><ol><li>2</li></ol></div>",
       "<p>x</p><div><ul><li>1</li></ul><ol><li>2</li></ol></div>"},
      {"script removed with content", "a<script>alert(1)</script>b", "ab"},
      {"style removed with content", "a<style>b{}</style>c", "ac"},
      {"upper-case script", "<SCRIPT>x</SCRIPT>y", "y"},
      {"unclosed script drops the rest", "a<script>alert(1)", "a"},
      {"unknown element unwrapped", "<a href=\"javascript:x\">link</a>", "link"},
      {"image dropped", "<img src=x onerror=alert(1)>after", "after"},
      {"event attribute dropped", "<b onclick=\"x()\">b</b>", "<b>b</b>"},
      {"span colour kept", "<span style=\"color: #FF0000; font-size: 9px\">r</span>",
       "<span style=\"color:#FF0000\">r</span>"},
      {"colour after another declaration", "<span style='background:red;COLOR : rgb(1, 2, 3)'>r</span>",
       "<span style=\"color:rgb(1, 2, 3)\">r</span>"},
      {"span without colour", "<span style=\"font-weight:bold\" class=\"x\">r</span>", "<span>r</span>"},
      {"colour that would break out of the attribute", "<span style='color:red\"><script>'>r</span>", "<span>r</span>"},
      {"comments dropped", "a<!-- <b>x</b> -->b", "ab"},
      {"doctype dropped", "<!DOCTYPE html>a", "a"},
      {"unclosed elements closed", "<b><i>x", "<b><i>x</i></b>"},
      {"stray end tag ignored", "x</b>y", "xy"},
      {"misnested closed in order", "<b><i>x</b>y</i>", "<b><i>x</i></b>y"},
      {"bare less-than escaped", "a < b and 1<2", "a &lt; b and 1&lt;2"},
      {"greater-than escaped", "a > b", "a &gt; b"},
      {"references kept, bare ampersand escaped", "&amp; &lt; &#39; &#x41; & AT&T", "&amp; &lt; &#39; &#x41; &amp; AT&amp;T"},
      {"unterminated tag drops the rest", "a<b class=\"x", "a"},
  };
  for (const auto& c : cases) EXPECT_EQ(sanitize_rich_text(c.input), c.expected) << c.title;
}

TEST(SanitizeRichText, IsIdempotentOnHostilePayloads) {
  // Each payload splits, nests or breaks a tag in a way meant to leave markup behind after one
  // pass.
  const char* payloads[] = {
      "<scr<script>ipt>alert(1)</script>",
      "<<b>b>x</b>",
      "<b <i>x</i>",
      "<svg><script>x</script></svg>",
      "<span style=\"color:red\"<b>x</b>",
      "<textarea><b>x</b></textarea>y",
      "</p></div></ul><li>x",
  };
  for (const char* p : payloads) {
    auto once = sanitize_rich_text(p);
    // Sanitizing the output a second time must change nothing, so one pass is already final.
    EXPECT_EQ(sanitize_rich_text(once), once) << p;
    EXPECT_EQ(once.find("<script"), std::string::npos) << p;
  }
}

TEST(RichTextToPlainText, DropsTagsAndDecodesReferences) {
  EXPECT_EQ(rich_text_to_plain_text("<b>Tom</b> &amp; <i>Jerry</i>&nbsp;&lt;3"), "Tom & Jerry <3");
  // A <br> becomes one space, so the lines around it do not run together.
  EXPECT_EQ(rich_text_to_plain_text("one.<br>Two"), "one. Two");
}
