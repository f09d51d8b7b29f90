#include "summary.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>

#include "markdown-reader.h"
#include "rich-text.h"
#include "text.h"

namespace slatewise::server {

namespace {

// A sentence ends at ".", "!" or "?" followed by a blank.
void split_sentences(const std::string& text, std::vector<std::string>& out) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A mark followed by anything other than a blank does not end a sentence, so "3.14" stays
    // whole. A mark at the very end of the text does end one. Example: "Hi. Bye!" gives "Hi." and
    // "Bye!".
    bool end = (text[i] == '.' || text[i] == '!' || text[i] == '?') && (i + 1 == text.size() || text[i + 1] == ' ');
    if (!end) continue;
    // Each piece is trimmed, which drops the blank after the previous mark. Pieces that are only
    // blanks are skipped.
    if (auto s = trim(std::string_view(text).substr(start, i + 1 - start)); !s.empty()) out.push_back(s);
    start = i + 1;
  }
  // Text after the last mark, with no closing punctuation, becomes a final sentence.
  if (auto s = trim(std::string_view(text).substr(std::min(start, text.size()))); !s.empty()) out.push_back(s);
}

std::vector<std::string> content_words(const std::string& sentence) {
  // Words of two letters or fewer are already dropped by flush, so the list only needs longer
  // common words, all in lowercase ASCII.
  static const std::set<std::string, std::less<>> stop = {
      "the",   "and",  "for",  "are",  "but",   "not",   "you",   "all",  "any",   "can",   "had",  "her",
      "was",   "one",  "our",  "out",  "has",   "have",  "his",   "how",  "its",   "may",   "new",  "now",
      "see",   "two",  "who",  "did",  "get",   "him",   "let",   "she",  "too",   "use",   "that", "with",
      "this",  "from", "they", "will", "would", "there", "their", "what", "about", "which", "when", "were",
      "them",  "been", "than", "then", "into",  "more",  "some",  "such", "only",  "also",  "very", "just",
      "your",  "each", "other", "these", "those", "over", "after", "where", "while", "being", "could", "should"};
  std::vector<std::string> words;
  std::string current;
  auto flush = [&] {
    // The length test counts bytes, so a single two-byte UTF-8 letter is still dropped.
    if (current.size() > 2 && !stop.contains(current)) words.push_back(current);
    current.clear();
  };
  for (char c : sentence) {
    // Bytes of 0x80 and above count as letters, so words in other scripts stay whole. Digits,
    // apostrophes and other punctuation split words, so "don't" gives "don" and "t".
    if (std::isalpha(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) >= 0x80)
      current += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    else
      flush();
  }
  // The last word has no separator after it, so it is flushed here.
  flush();
  return words;
}

}  // namespace

std::vector<std::string> document_sentences(std::string_view markdown) {
  std::vector<std::string> out;
  for (const auto& block : read_markdown(markdown)) {
    // Assumes each block from read_markdown carries string members; get_ref throws when a member
    // is not a string.
    const auto& type = block["type"].get_ref<const std::string&>();
    if (type == "text" || type == "quote" || type == "callout") {
      split_sentences(rich_text_to_plain_text(block["html"].get_ref<const std::string&>()), out);
    } else if (type == "list") {
      for (const auto& item : block["items"]) split_sentences(rich_text_to_plain_text(item.get_ref<const std::string&>()), out);
    } else if (type == "todo") {
      for (const auto& item : block["items"]) split_sentences(item["text"].get_ref<const std::string&>(), out);
    }
  }
  return out;
}

std::vector<std::string> summarize_sentences(const std::vector<std::string>& sentences) {
  // Returning early matters: keep below is at least 1, so ranked[0] would be read from an empty
  // vector.
  if (sentences.empty()) return {};
  std::vector<std::vector<std::string>> words;
  std::unordered_map<std::string, double> frequency;
  for (const auto& s : sentences) {
    words.push_back(content_words(s));
    // frequency counts the sentences a word appears in, not its occurrences, because the set
    // removes repeats within one sentence.
    for (const auto& w : std::set<std::string>(words.back().begin(), words.back().end())) frequency[w] += 1;
  }
  // Starting at 1 keeps the division below defined when no sentence has any content words; all
  // scores are then 0.
  double top = 1;
  for (const auto& [w, f] : frequency) top = std::max(top, f);

  std::vector<std::pair<double, std::size_t>> ranked;
  for (std::size_t i = 0; i < sentences.size(); ++i) {
    std::set<std::string> unique(words[i].begin(), words[i].end());
    double score = 0;
    // Each distinct word adds its frequency scaled against the most frequent word. Example: if
    // "cat" is in 2 sentences and the top word is also in 2, "cat" adds 1.0.
    for (const auto& w : unique) score += frequency[w] / top;
    // Long sentences hold more words without saying more per word.
    score /= std::sqrt(std::max<std::size_t>(words[i].size(), 1));
    ranked.emplace_back(score, i);
  }
  // stable_sort keeps earlier sentences ahead on equal scores.
  std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  // Keeps a quarter of the sentences, rounded up and clamped to 1..5. Examples: 1–4 sentences keep
  // 1, 9 keep 3, and 17 or more keep 5. keep never exceeds the sentence count, so ranked[k] stays
  // in range.
  std::size_t keep = std::clamp<std::size_t>((sentences.size() + 3) / 4, 1, 5);
  std::vector<std::size_t> chosen;
  for (std::size_t k = 0; k < keep; ++k) chosen.push_back(ranked[k].second);
  // Sorts the chosen indices back into text order.
  std::sort(chosen.begin(), chosen.end());
  std::vector<std::string> out;
  for (auto i : chosen) out.push_back(sentences[i]);
  return out;
}

}  // namespace slatewise::server
