// A small reader of the Markdown the page writes (headings, paragraphs, lists,
// checklists, quotes and callouts, fences, dividers, tables, images), used when a model
// answers in Markdown instead of blocks, and to read the text of a document to summarise.
#pragma once
#include <nlohmann/json.hpp>
#include <string_view>

namespace slatewise::server {

// Block records in document order (ids left to check_block).
nlohmann::ordered_json read_markdown(std::string_view markdown);

// One line of inline Markdown as rich text: escaped, with bold, italic, code spans and
// link texts; everything else stays literal.
std::string inline_markdown_to_html(std::string_view line);

}  // namespace slatewise::server
