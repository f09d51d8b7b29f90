/*
 * Cleans untrusted editor blocks into a fixed shape. check_block looks up a per-type checker in a
 * table built once, on first use. The checker copies only known members that have the right type,
 * range or form, sanitizes rich-text html, and can reject the block. Each accepted block is
 * rebuilt from scratch with a fresh id, so incoming ids and unknown members never pass.
 * check_blocks drops rejected blocks instead of failing the whole array.
 */
#include "blocks.h"

#include <sodium.h>

#include <array>
#include <functional>
#include <map>

#include "rich-text.h"
#include "text.h"

namespace slatewise::server {

using json = nlohmann::ordered_json;

namespace {

// A JSON null counts as absent, so {"text": null} is treated like having no text member.
const json* member(const json& block, const char* name) {
  auto it = block.find(name);
  return it == block.end() || it->is_null() ? nullptr : &*it;
}

// A member of the wrong type is left out silently rather than rejecting the block.
void copy_string(const json& from, json& to, const char* name) {
  if (auto v = member(from, name); v && v->is_string()) to[name] = *v;
}

void copy_bool(const json& from, json& to, const char* name) {
  if (auto v = member(from, name); v && v->is_boolean()) to[name] = *v;
}

// Both bounds are inclusive: with 1 and 100, a width of 0 or 100.5 is dropped and 100 is kept.
void copy_number(const json& from, json& to, const char* name, double low, double high) {
  if (auto v = member(from, name); v && v->is_number() && v->get<double>() >= low && v->get<double>() <= high)
    to[name] = *v;
}

void copy_align(const json& from, json& to) {
  if (auto v = member(from, "align"); v && v->is_string()) {
    const auto& a = v->get_ref<const std::string&>();
    if (a == "left" || a == "center" || a == "right") to["align"] = a;
  }
}

void copy_rich_text(const json& from, json& to, const char* name) {
  if (auto v = member(from, name); v && v->is_string()) to[name] = sanitize_rich_text(v->get_ref<const std::string&>());
}

// A colour is only ever placed in a style attribute, so only colour-shaped text passes.
void copy_colour(const json& from, json& to) {
  auto v = member(from, "color");
  if (!v || !v->is_string()) return;
  const auto& c = v->get_ref<const std::string&>();
  // The colour must be 1 to 64 characters, each from the allowed set: "rgb(1, 2, 3)" passes, while
  // "red;x" stops at the semicolon.
  if (c.empty() || c.size() > 64) return;
  for (char ch : c)
    if (!(std::isalnum(static_cast<unsigned char>(ch)) || ch == '#' || ch == '(' || ch == ')' || ch == ',' ||
          ch == '.' || ch == '%' || ch == ' '))
      return;
  to["color"] = c;
}

// Embedded pictures and web addresses only: no script or file URLs.
bool acceptable_src(const json* v) {
  if (!v || !v->is_string()) return false;
  const auto& s = v->get_ref<const std::string&>();
  return starts_with_ci(s, "data:image/") || starts_with_ci(s, "https://") || starts_with_ci(s, "http://");
}

using Checker = std::function<bool(const json& from, json& to)>;

const std::map<std::string, Checker, std::less<>>& checkers() {
  static const std::map<std::string, Checker, std::less<>> table = {
      {"heading",
       [](const json& f, json& t) {
         auto level = member(f, "level");
         // level must be a JSON integer from 1 to 3; a level of 2.0 or 4 rejects the whole
         // heading.
         if (!level || !level->is_number_integer() || level->get<int>() < 1 || level->get<int>() > 3) return false;
         t["level"] = level->get<int>();
         copy_string(f, t, "text");
         copy_colour(f, t);
         copy_align(f, t);
         return true;
       }},
      {"text",
       [](const json& f, json& t) {
         copy_rich_text(f, t, "html");
         copy_align(f, t);
         return true;
       }},
      {"callout",
       [](const json& f, json& t) {
         copy_rich_text(f, t, "html");
         copy_colour(f, t);
         copy_string(f, t, "variant");
         copy_align(f, t);
         return true;
       }},
      {"quote",
       [](const json& f, json& t) {
         copy_rich_text(f, t, "html");
         copy_align(f, t);
         return true;
       }},
      {"list",
       [](const json& f, json& t) {
         json items = json::array();
         // Non-string items are skipped and the rest sanitized; items is always written, and is
         // empty if none remain.
         if (auto v = member(f, "items"); v && v->is_array())
           for (const auto& item : *v)
             if (item.is_string()) items.push_back(sanitize_rich_text(item.get_ref<const std::string&>()));
         t["items"] = std::move(items);
         copy_bool(f, t, "ordered");
         return true;
       }},
      {"todo",
       [](const json& f, json& t) {
         json items = json::array();
         if (auto v = member(f, "items"); v && v->is_array())
           for (const auto& item : *v) {
             // Non-object entries are skipped; each kept entry holds only a string text and a
             // boolean done.
             if (!item.is_object()) continue;
             json out = json::object();
             copy_string(item, out, "text");
             copy_bool(item, out, "done");
             items.push_back(std::move(out));
           }
         t["items"] = std::move(items);
         return true;
       }},
      {"table",
       [](const json& f, json& t) {
         auto rows = member(f, "rows");
         // Unlike lists, tables are strict: no rows, an empty or non-array row, or a non-string
         // cell rejects the whole block.
         if (!rows || !rows->is_array() || rows->empty()) return false;
         json out = json::array();
         for (const auto& row : *rows) {
           if (!row.is_array() || row.empty()) return false;
           json cells = json::array();
           for (const auto& cell : row) {
             if (!cell.is_string()) return false;
             cells.push_back(cell);
           }
           out.push_back(std::move(cells));
         }
         copy_bool(f, t, "header");
         t["rows"] = std::move(out);
         if (auto w = member(f, "colWidths"); w && w->is_array()) {
           bool numbers = true;
           // Widths are kept only if every entry is a positive number; an empty array qualifies.
           for (const auto& x : *w) numbers = numbers && x.is_number() && x.get<double>() > 0;
           if (numbers) t["colWidths"] = *w;
         }
         return true;
       }},
      {"image",
       [](const json& f, json& t) {
         // A missing or unacceptable src rejects the image block.
         if (!acceptable_src(member(f, "src"))) return false;
         t["src"] = *member(f, "src");
         copy_string(f, t, "alt");
         copy_number(f, t, "width", 1, 100);
         copy_align(f, t);
         return true;
       }},
      {"columns",
       [](const json& f, json& t) {
         // A count outside 1 to 2 is left out rather than rejecting the block.
         copy_number(f, t, "count", 1, 2);
         json cells = json::array();
         if (auto v = member(f, "cells"); v && v->is_array())
           for (const auto& cell : *v) {
             json out = json::object();
             // Only an object whose kind equals "image" becomes an image cell, and it is kept even
             // when its src is refused; every other entry, object or not, becomes a text cell.
             if (cell.is_object() && member(cell, "kind") && *member(cell, "kind") == "image") {
               out["kind"] = "image";
               if (acceptable_src(member(cell, "src"))) out["src"] = *member(cell, "src");
               copy_string(cell, out, "alt");
               copy_number(cell, out, "width", 1, 100);
             } else {
               out["kind"] = "text";
               if (cell.is_object()) copy_rich_text(cell, out, "html");
             }
             if (cell.is_object()) copy_align(cell, out);
             cells.push_back(std::move(out));
           }
         t["cells"] = std::move(cells);
         return true;
       }},
      {"code",
       [](const json& f, json& t) {
         copy_string(f, t, "lang");
         copy_string(f, t, "code");
         return true;
       }},
      {"divider", [](const json&, json&) { return true; }},
  };
  return table;
}

}  // namespace

std::string fresh_block_id() {
  // Ids are "s" plus 12 characters drawn uniformly from the 36 digits and lowercase letters, 13
  // characters in all.
  static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string id = "s";
  for (int i = 0; i < 12; ++i) id += digits[randombytes_uniform(36)];
  return id;
}

std::optional<json> check_block(const json& block) {
  if (!block.is_object()) return std::nullopt;
  auto type = member(block, "type");
  if (!type || !type->is_string()) return std::nullopt;
  auto checker = checkers().find(type->get_ref<const std::string&>());
  if (checker == checkers().end()) return std::nullopt;
  json out = json::object();
  // The id and type are set before the checker runs, so in the ordered JSON they come first.
  out["id"] = fresh_block_id();
  out["type"] = *type;
  if (!checker->second(block, out)) return std::nullopt;
  return out;
}

json check_blocks(const json& blocks) {
  json out = json::array();
  // Anything but an array gives an empty array.
  if (!blocks.is_array()) return out;
  for (const auto& block : blocks)
    if (auto checked = check_block(block)) out.push_back(std::move(*checked));
  return out;
}

}  // namespace slatewise::server
