// Extractive summary: the highest-ranked sentences of a text, in their original order.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace slatewise::server {

// Sentences of the document's paragraphs, quotes, callouts and list items.
std::vector<std::string> document_sentences(std::string_view markdown);

// Picks about a quarter of the sentences (one to five) by how many of the text's
// frequent words they hold, and returns them in text order.
std::vector<std::string> summarize_sentences(const std::vector<std::string>& sentences);

}  // namespace slatewise::server
