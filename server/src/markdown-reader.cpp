/*
 * Converts Markdown text into a JSON array of block objects and renders inline Markdown as small
 * HTML. read_markdown splits the text into lines and gives them to Reader, which walks them with
 * one cursor. At each non-blank line Reader tries the block recognisers in turn, and the first
 * that matches appends a block and moves the cursor. When none matches, the line starts a
 * paragraph, which uses starts_block to find where the next block begins. Inline text goes through
 * inline_markdown_to_html, which escapes HTML before adding its own tags.
 */
#include "markdown-reader.h"

#include <functional>
#include <regex>
#include <vector>

#include "text.h"

namespace slatewise::server {

using json = nlohmann::ordered_json;

namespace {

using Lines = std::vector<std::string>;

// Lines longer than this skip every regex-based recogniser.
constexpr std::size_t max_rule_line = 2000;

// \n, \r\n and a lone \r each end a line. The result always has at least one line, and a trailing
// newline adds an empty last line.
std::vector<std::string> split_lines(std::string_view text) {
  Lines lines;
  std::string current;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(std::move(current));
      current.clear();
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      current += c;
    }
  }
  lines.push_back(std::move(current));
  return lines;
}

// The lookup ignores case, so "Tip" matches "tip" in the second entry. An unknown kind gets the
// same colour as the warning group.
const char* admonition_colour(std::string kind) {
  kind = ascii_lower(kind);
  static const std::vector<std::pair<const char*, std::vector<std::string>>> table = {
      {"#6b7280", {"note", "quote", "cite"}},
      {"#0ea5e9", {"abstract", "summary", "tldr", "tip", "hint", "important"}},
      {"#3b82f6", {"info", "todo"}},
      {"#10b981", {"success", "check", "done"}},
      {"#f59e0b", {"question", "help", "faq", "warning", "caution", "attention"}},
      {"#f43f5e", {"failure", "fail", "missing", "danger", "error", "bug"}},
      {"#a855f7", {"example"}},
  };
  for (const auto& [colour, kinds] : table)
    for (const auto& k : kinds)
      if (k == kind) return colour;
  return "#f59e0b";
}

// Replaces paired markers (** or *) around text that does not start with a blank by a tag.
std::string pair_markers(const std::string& text, std::string_view marker, std::string_view tag) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    auto open = text.find(marker, i);
    if (open == std::string::npos) break;
    auto inner = open + marker.size();
    // An opener followed by the end of text, a space or a doubled marker is copied as literal
    // text. For example, with "*" the text "2 * 3 *x*" keeps its first star and becomes "2 * 3
    // <i>x</i>".
    if (inner >= text.size() || text[inner] == ' ' || text.compare(inner, marker.size(), marker) == 0) {
      out.append(text, i, inner - i);
      i = inner;
      continue;
    }
    auto close = text.find(marker, inner);
    if (close == std::string::npos) break;  // no closing marker anywhere further on
    out.append(text, i, open - i);
    out += "<" + std::string(tag) + ">" + text.substr(inner, close - inner) + "</" + std::string(tag) + ">";
    i = close + marker.size();
  }
  out.append(text, i);
  return out;
}

// "[text](address)" becomes its text. Each step moves past one "](", so long runs of
// brackets stay linear.
std::string link_texts(const std::string& text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    auto close = text.find("](", i);
    if (close == std::string::npos) break;
    auto open = std::string::npos;
    // The nearest "[" before "](" opens the link text. The address runs to the first space or ")",
    // and it must end at ")" and be non-empty. So "see [docs](x.html)" gives "see docs", while
    // "[a](b c)" is kept whole because a space comes first.
    for (auto k = close; k > i && open == std::string::npos; --k)
      if (text[k - 1] == '[') open = k - 1;
    auto end = text.find_first_of(" )", close + 2);
    bool link = open != std::string::npos && open + 1 < close && end != std::string::npos &&
                text[end] == ')' && end > close + 2;
    if (!link) {
      out.append(text, i, close + 2 - i);
      i = close + 2;
      continue;
    }
    out.append(text, i, open - i);
    out.append(text, open + 1, close - open - 1);
    i = end + 1;
  }
  out.append(text, std::min(i, text.size()));
  return out;
}

// lines is held by reference, so the vector must outlive the Reader, as read_markdown's local
// does.
struct Reader {
  const Lines& lines;
  json blocks = json::array();
  std::size_t at = 0;

  static bool blank(const std::string& line) { return trim(line).empty(); }
  // std::regex recurses per character; longer lines are read as paragraph text.
  bool short_line(std::size_t i) const { return lines[i].size() <= max_rule_line; }

  // An unclosed fence takes every remaining line as code. The text after the backticks becomes
  // lang, and the cursor moves past the closing fence.
  bool fence() {
    auto first = trim(lines[at]);
    if (!first.starts_with("```")) return false;
    json block = {{"type", "code"}, {"lang", trim(first.substr(3))}};
    std::string code;
    std::size_t i = at + 1;
    for (; i < lines.size() && trim(lines[i]) != "```"; ++i) code += (i > at + 1 ? "\n" : "") + lines[i];
    block["code"] = code;
    blocks.push_back(std::move(block));
    at = std::min(i + 1, lines.size());
    return true;
  }

  bool divider() {
    if (!short_line(at)) return false;
    static const std::regex rule(R"(^\s*(-{3,}|\*{3,}|_{3,})\s*$)");
    if (!std::regex_match(lines[at], rule)) return false;
    blocks.push_back({{"type", "divider"}});
    ++at;
    return true;
  }

  bool heading() {
    if (!short_line(at)) return false;
    static const std::regex head(R"(^\s*(#{1,3})\s+(.*)$)");
    // A heading wrapped in one coloured span is split into plain text and a lowercase colour.
    // "####" is not a heading, because #{1,3} must be followed by whitespace.
    static const std::regex span(R"(^<span style="color:\s*(#[0-9a-fA-F]{3,8})\s*;?\s*">([\s\S]*)</span>$)");
    std::smatch m;
    if (!std::regex_match(lines[at], m, head)) return false;
    auto text = trim(m[2].str());
    // A lone "#" with trailing spaces is not a heading, and the other recognisers get the line.
    if (text.empty()) return false;
    json block = {{"type", "heading"}, {"level", static_cast<int>(m[1].length())}};
    std::smatch s;
    if (std::regex_match(text, s, span)) {
      block["text"] = s[2].str();
      block["color"] = ascii_lower(s[1].str());
    } else {
      block["text"] = text;
    }
    blocks.push_back(std::move(block));
    ++at;
    return true;
  }

  // Consecutive ">" lines form one block, each stripped of ">" and one following space. When the
  // first line is a marker such as "[!warning] Title", the block becomes a callout whose first
  // line is the title, and a "+" or "-" after the marker is dropped. Lines are joined with <br>.
  bool quote() {
    if (!trim(lines[at]).starts_with(">")) return false;
    Lines body;
    for (; at < lines.size() && trim(lines[at]).starts_with(">"); ++at) {
      auto line = trim(lines[at]).substr(1);
      body.push_back(line.starts_with(" ") ? line.substr(1) : line);
    }
    static const std::regex marker(R"(^\[!([\w-]+)\][+-]?\s*(.*)$)");
    std::smatch m;
    json block;
    // body is never empty here, because the first line started with ">".
    if (body.front().size() <= max_rule_line && std::regex_match(body.front(), m, marker)) {
      block = {{"type", "callout"}, {"color", admonition_colour(m[1].str())}};
      auto title = m[2].str();
      body.erase(body.begin());
      if (!title.empty()) body.insert(body.begin(), title);
    } else {
      block = {{"type", "quote"}};
    }
    std::string html;
    for (std::size_t i = 0; i < body.size(); ++i) html += (i ? "<br>" : "") + inline_markdown_to_html(body[i]);
    block["html"] = html;
    blocks.push_back(std::move(block));
    return true;
  }

  bool todo() {
    if (!short_line(at)) return false;
    static const std::regex item(R"(^\s*[-*+]\s+\[([ xX])\]\s?(.*)$)");
    std::smatch m;
    if (!std::regex_match(lines[at], m, item)) return false;
    json items = json::array();
    // The block takes consecutive task lines, and an x in either case marks an item done.
    for (; at < lines.size() && short_line(at) && std::regex_match(lines[at], m, item); ++at)
      items.push_back({{"text", m[2].str()}, {"done", m[1].str() != " "}});
    blocks.push_back({{"type", "todo"}, {"items", std::move(items)}});
    return true;
  }

  bool list() {
    if (!short_line(at)) return false;
    static const std::regex bullet(R"(^\s*[-*+]\s+(.+)$)");
    static const std::regex number(R"(^\s*\d+[.)]\s+(.+)$)");
    std::smatch m;
    bool ordered = std::regex_match(lines[at], m, number);
    if (!ordered && !std::regex_match(lines[at], m, bullet)) return false;
    // A list continues only with lines of the same kind, so a switch between bullets and numbers
    // starts a new block.
    const auto& pattern = ordered ? number : bullet;
    static const std::regex task(R"(^\s*[-*+]\s+\[[ xX]\])");
    json items = json::array();
    for (; at < lines.size() && short_line(at) && std::regex_match(lines[at], m, pattern); ++at) {
      if (!ordered && std::regex_search(lines[at], task)) break;
      items.push_back(inline_markdown_to_html(trim(m[1].str())));
    }
    json block = {{"type", "list"}, {"items", std::move(items)}};
    if (ordered) block["ordered"] = true;
    blocks.push_back(std::move(block));
    return true;
  }

  // The outer bars are dropped once and the rest is split on every "|", so "| a | b |" gives {"a",
  // "b"}. Rows may have different cell counts.
  static std::vector<std::string> cells(const std::string& line) {
    auto row = trim(line);
    if (row.starts_with("|")) row.erase(0, 1);
    if (row.ends_with("|")) row.pop_back();
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
      auto bar = row.find('|', start);
      out.push_back(trim(row.substr(start, bar == std::string::npos ? std::string::npos : bar - start)));
      if (bar == std::string::npos) break;
      start = bar + 1;
    }
    return out;
  }

  bool table() {
    // The table needs a "|" line followed by a separator row such as "|---|:---:|". The separator
    // is skipped, and rows continue while lines start with "|".
    static const std::regex separator(R"(^\s*\|?\s*:?-{3,}:?\s*(\|\s*:?-{3,}:?\s*)*\|?\s*$)");
    if (!trim(lines[at]).starts_with("|") || at + 1 >= lines.size() || !short_line(at + 1) ||
        !std::regex_match(lines[at + 1], separator))
      return false;
    json rows = json::array();
    rows.push_back(cells(lines[at]));
    for (at += 2; at < lines.size() && trim(lines[at]).starts_with("|"); ++at) rows.push_back(cells(lines[at]));
    blocks.push_back({{"type", "table"}, {"header", true}, {"rows", std::move(rows)}, {"colWidths", nullptr}});
    return true;
  }

  bool image() {
    if (!short_line(at)) return false;
    static const std::regex picture(R"(^\s*!\[([^\]]*)\]\(([^)\s]+)\)\s*$)");
    std::smatch m;
    // The image must fill the whole line, and alt is added only when non-empty.
    if (!std::regex_match(lines[at], m, picture)) return false;
    json block = {{"type", "image"}, {"src", m[2].str()}};
    if (m[1].length()) block["alt"] = m[1].str();
    blocks.push_back(std::move(block));
    ++at;
    return true;
  }

  // The page's HTML forms for aligned images and columns carry layout, not text worth
  // keeping from a model; their lines are passed over.
  bool layout_html() {
    auto line = trim(lines[at]);
    if (!line.starts_with("<div") && line != "</div>") return false;
    ++at;
    return true;
  }

  // Probes by running the recognisers, then restores the cursor and drops any blocks they
  // appended, so only the answer remains.
  bool starts_block() {
    auto saved_at = at;
    auto saved = blocks.size();
    bool starts = heading() || fence() || divider() || quote() || todo() || list() || table() || image() ||
                  layout_html();
    at = saved_at;
    while (blocks.size() > saved) blocks.erase(blocks.size() - 1);
    return starts;
  }

  void paragraph() {
    std::string html;
    bool first = true;
    while (at < lines.size() && !blank(lines[at])) {
      // The first line is always taken, even when it looks like a block start. That happens only
      // when every recogniser declined it, for example "#" followed only by spaces, or a heading
      // longer than max_rule_line.
      if (!first && starts_block()) break;
      html += (first ? "" : "<br>") + inline_markdown_to_html(trim(lines[at]));
      first = false;
      ++at;
    }
    blocks.push_back({{"type", "text"}, {"html", html}});
  }

  json read() {
    while (at < lines.size()) {
      if (blank(lines[at])) {
        ++at;
        continue;
      }
      if (fence() || heading() || divider() || quote() || todo() || list() || table() || image() || layout_html())
        continue;
      paragraph();
    }
    return std::move(blocks);
  }
};

}  // namespace

// The line is split at pairs of backticks. Text outside them is escaped, then gets link texts and
// emphasis, while code spans are only escaped. An unpaired backtick stays literal. Bold runs
// before italic so that "**" is not read as two italics, and markers never pair across a code
// span. For example, "**a** `*b*`" gives "<b>a</b> <code>*b*</code>".
std::string inline_markdown_to_html(std::string_view line) {
  // Code spans first, so markers inside them stay literal.
  std::string out;
  std::size_t i = 0;
  std::string text(line);
  while (i < text.size()) {
    auto open = text.find('`', i);
    auto close = open == std::string::npos ? std::string::npos : text.find('`', open + 1);
    std::string before = text.substr(i, (close == std::string::npos ? text.size() : open) - i);
    before = escape_html(before);
    before = link_texts(before);
    before = pair_markers(before, "**", "b");
    before = pair_markers(before, "__", "b");
    before = pair_markers(before, "*", "i");
    out += before;
    if (close == std::string::npos) break;
    out += "<code>" + escape_html(text.substr(open + 1, close - open - 1)) + "</code>";
    i = close + 1;
  }
  return out;
}

// Empty or all-blank input gives an empty array.
json read_markdown(std::string_view markdown) {
  auto lines = split_lines(markdown);
  return Reader{lines}.read();
}

}  // namespace slatewise::server
