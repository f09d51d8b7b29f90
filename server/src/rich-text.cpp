/*
 * Rewrites untrusted HTML into a restricted subset in one left-to-right scan, and flattens rich
 * text into plain text. sanitize_rich_text copies plain text and keeps well-formed character
 * references through copy_ampersand. It escapes stray '<' and '>', skips comments and
 * declarations, and parses each tag with read_tag. Allowed tags are written again without
 * attributes, except that a span keeps a colour that passes safe_colour; other tags are unwrapped,
 * and the dropped ones disappear with their content. A stack of open names lets a closing tag also
 * close everything opened after its match, and whatever is still open is closed at the end.
 */
#include "rich-text.h"

#include <array>
#include <cctype>
#include <vector>

#include "text.h"

namespace slatewise::server {

namespace {

constexpr std::array<std::string_view, 13> allowed = {"b", "strong", "i", "em", "u", "code", "br",
                                                      "p", "div", "ul", "ol", "li", "span"};
// Dropped together with everything inside them.
constexpr std::array<std::string_view, 9> dropped = {"script", "style", "textarea", "title", "xmp",
                                                     "iframe", "noembed", "noframes", "noscript"};

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& list, std::string_view name) {
  for (auto item : list)
    if (item == name) return true;
  return false;
}

// ASCII-only tests that do not depend on the locale, unlike isalpha or isspace.
bool letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

struct Tag {
  std::string name;  // lower case
  bool closing = false;
  std::string style;  // the raw style attribute, when present
  std::size_t end = 0;  // index just past '>'
};

// Reads the tag starting at text[at] == '<'; nullopt-like (end == 0) when it is not a tag.
Tag read_tag(std::string_view text, std::size_t at) {
  Tag tag;
  std::size_t i = at + 1;
  if (i < text.size() && text[i] == '/') {
    tag.closing = true;
    ++i;
  }
  // A '<' followed by a non-letter, as in "<3" or "< b", leaves name empty and end 0, so the
  // caller escapes the '<'.
  if (i >= text.size() || !letter(text[i])) return tag;
  std::size_t name_start = i;
  while (i < text.size() && !space(text[i]) && text[i] != '/' && text[i] != '>') ++i;
  tag.name = ascii_lower(text.substr(name_start, i - name_start));
  // Each pass skips spaces and slashes, then either finds '>' or reads one attribute, so a
  // self-closing "/>" ends the tag just as '>' does.
  while (i < text.size()) {
    while (i < text.size() && (space(text[i]) || text[i] == '/')) ++i;
    if (i >= text.size()) break;
    if (text[i] == '>') {
      tag.end = i + 1;
      return tag;
    }
    std::size_t attr_start = i;
    while (i < text.size() && !space(text[i]) && text[i] != '/' && text[i] != '>' && text[i] != '=') ++i;
    if (i == attr_start) ++i;  // a stray '=' as an attribute name
    auto attr = ascii_lower(text.substr(attr_start, i - attr_start));
    while (i < text.size() && space(text[i])) ++i;
    std::string value;
    if (i < text.size() && text[i] == '=') {
      ++i;
      while (i < text.size() && space(text[i])) ++i;
      if (i < text.size() && (text[i] == '"' || text[i] == '\'')) {
        char quote = text[i++];
        auto close = text.find(quote, i);
        // An unclosed quote returns end 0 with a name set, which the caller treats as swallowing
        // the rest of the input.
        if (close == std::string_view::npos) return tag;
        value = std::string(text.substr(i, close - i));
        i = close + 1;
      } else {
        // An unquoted value runs to the next space or '>', so in "a=b>" the value is "b" and the
        // tag ends at '>'.
        std::size_t v = i;
        while (i < text.size() && !space(text[i]) && text[i] != '>') ++i;
        value = std::string(text.substr(v, i - v));
      }
    }
    // Only the first style attribute is kept; every other attribute is parsed only so that it can
    // be skipped.
    if (attr == "style" && tag.style.empty()) tag.style = value;
  }
  return tag;  // unterminated: not a tag
}

bool safe_colour(std::string_view value) {
  // Only letters, digits and the punctuation of colour notations such as "#a0b0c0", "rgb(1, 2, 3)"
  // or "hsl(10 20% 30% / 0.5)" pass; quotes, semicolons, colons and angle brackets never do.
  if (value.empty() || value.size() > 64) return false;
  for (char c : value)
    if (!(letter(c) || (c >= '0' && c <= '9') || c == '#' || c == '(' || c == ')' || c == ',' || c == '.' ||
          c == '%' || c == ' ' || c == '-' || c == '+' || c == '/'))
      return false;
  return true;
}

// The value of the first "color" declaration in a style attribute, or "" when none.
std::string colour_of(std::string_view style) {
  std::size_t start = 0;
  // Using <= also examines a trailing empty piece; for "font-weight:bold; color: red" the second
  // piece gives "red".
  while (start <= style.size()) {
    auto end = style.find(';', start);
    auto declaration = style.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    auto colon = declaration.find(':');
    if (colon != std::string_view::npos && ascii_lower(trim(declaration.substr(0, colon))) == "color") {
      auto value = trim(declaration.substr(colon + 1));
      // A colour that fails safe_colour yields "" without looking at later declarations.
      return safe_colour(value) ? value : std::string();
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return {};
}

// Keeps a character reference as it is; a bare '&' becomes "&amp;".
std::size_t copy_ampersand(std::string_view text, std::size_t at, std::string& out) {
  std::size_t i = at + 1;
  if (i < text.size() && text[i] == '#') {
    ++i;
    bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
    if (hex) ++i;
    std::size_t digits = i;
    // Up to 8 digits: "&#65;" and "&#x41;" are copied as written, while "&#;" becomes "&amp;" and
    // the main loop then copies "#;" as text.
    while (i < text.size() && i - digits < 8 &&
           (std::isdigit(static_cast<unsigned char>(text[i])) || (hex && std::isxdigit(static_cast<unsigned char>(text[i])))))
      ++i;
    if (i > digits && i < text.size() && text[i] == ';') {
      out.append(text.substr(at, i + 1 - at));
      return i + 1;
    }
  } else {
    // Names have up to 32 letters or digits, so "&copy;" is kept but "&copy" with no ';' is
    // escaped.
    std::size_t name = i;
    while (i < text.size() && i - name < 32 && (letter(text[i]) || std::isdigit(static_cast<unsigned char>(text[i])))) ++i;
    if (i > name && i < text.size() && text[i] == ';') {
      out.append(text.substr(at, i + 1 - at));
      return i + 1;
    }
  }
  out += "&amp;";
  // Only the '&' is consumed; the characters after it go through the main loop.
  return at + 1;
}

}  // namespace

std::string sanitize_rich_text(std::string_view html) {
  std::string out;
  out.reserve(html.size());
  // Names of allowed elements already written but not yet closed, innermost last.
  std::vector<std::string> open;
  std::size_t i = 0;
  while (i < html.size()) {
    char c = html[i];
    if (c == '&') {
      i = copy_ampersand(html, i, out);
      continue;
    }
    if (c == '>') {
      out += "&gt;";
      ++i;
      continue;
    }
    if (c != '<') {
      out += c;
      ++i;
      continue;
    }
    // A comment with no "-->" drops everything after it.
    if (html.substr(i, 4) == "<!--") {
      auto close = html.find("-->", i + 4);
      i = close == std::string_view::npos ? html.size() : close + 3;
      continue;
    }
    // Declarations and processing instructions such as "<!DOCTYPE html>" or "<?xml ...?>" are
    // dropped up to the first '>'.
    if (i + 1 < html.size() && (html[i + 1] == '!' || html[i + 1] == '?')) {
      auto close = html.find('>', i);
      i = close == std::string_view::npos ? html.size() : close + 1;
      continue;
    }
    auto tag = read_tag(html, i);
    if (tag.end == 0) {
      if (!tag.name.empty()) break;  // an unterminated tag swallows the rest, as in HTML
      out += "&lt;";
      ++i;
      continue;
    }
    i = tag.end;
    if (!tag.closing && contains(dropped, tag.name)) {
      // The search runs over a lowercase copy, so "<script>x</SCRIPT>" finds "</script" and i
      // moves past its '>'; with no closing tag, the rest of the input is dropped.
      auto rest = ascii_lower(html.substr(i));
      auto close = rest.find("</" + tag.name);
      if (close == std::string::npos) break;
      auto end = rest.find('>', close);
      i = end == std::string::npos ? html.size() : i + end + 1;
      continue;
    }
    if (!contains(allowed, tag.name)) continue;
    if (tag.closing) {
      // A closing tag with no open match is ignored, so a lone "</b>" writes nothing.
      bool is_open = false;
      for (const auto& name : open) is_open = is_open || name == tag.name;
      if (!is_open) continue;
      // Elements opened after the match are closed too: "<b><i>x</b>" gives "<b><i>x</i></b>".
      while (!open.empty()) {
        auto name = open.back();
        open.pop_back();
        out += "</" + name + ">";
        if (name == tag.name) break;
      }
      continue;
    }
    // br is void, so it is never pushed on the stack.
    if (tag.name == "br") {
      out += "<br>";
      continue;
    }
    if (tag.name == "span") {
      auto colour = colour_of(tag.style);
      out += colour.empty() ? "<span>" : "<span style=\"color:" + colour + "\">";
    } else {
      out += "<" + tag.name + ">";
    }
    open.push_back(tag.name);
  }
  // Elements left open are closed innermost first, so every opening tag written has a closing tag.
  while (!open.empty()) {
    out += "</" + open.back() + ">";
    open.pop_back();
  }
  return out;
}

}  // namespace slatewise::server

namespace slatewise::server {

std::string rich_text_to_plain_text(std::string_view html) {
  static const std::pair<std::string_view, std::string_view> references[] = {
      {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&nbsp;", " "}};
  std::string out;
  for (std::size_t i = 0; i < html.size();) {
    if (html[i] == '<') {
      auto close = html.find('>', i);
      // An unclosed '<' ends the text, and everything after it is dropped.
      if (close == std::string_view::npos) break;
      // Up to four lowercase characters of the tag are enough to spot "<br", "</p", "</di" and
      // "</li".
      auto name = ascii_lower(html.substr(i, std::min<std::size_t>(4, close - i)));
      // Line and paragraph boundaries keep words apart.
      if (name.starts_with("<br") || name.starts_with("</p") || name.starts_with("</di") || name.starts_with("</li"))
        out += ' ';
      i = close + 1;
      continue;
    }
    if (html[i] == '&') {
      bool matched = false;
      for (auto [ref, text] : references)
        if (html.substr(i, ref.size()) == ref) {
          out += text;
          i += ref.size();
          matched = true;
          break;
        }
      // An '&' that is not in the table, such as the one in "&copy;", is copied as it stands.
      if (matched) continue;
    }
    out += html[i++];
  }
  return out;
}

}  // namespace slatewise::server
