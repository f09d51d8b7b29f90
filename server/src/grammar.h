// Spelling (Hunspell) and a small set of precise grammar rules. Every edit's `find` is
// text exactly as it stands in the checked text and occurs there once, and no two edits
// of one text overlap, so each can be placed back by its text alone.
#pragma once
#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace slatewise::server {

struct GrammarEdit {
  std::string find;
  std::string replace;
  std::string category;  // "spelling", "grammar", "punctuation", "clarity" or "style"
  std::string reason;
  bool operator==(const GrammarEdit&) const = default;
};

class Speller {
 public:
  virtual ~Speller() = default;
  virtual bool correct(const std::string& word) = 0;
  // The best suggestion, or "" when there is none.
  virtual std::string suggest(const std::string& word) = 0;
};

// Hunspell with the en_US dictionary from /usr/share/hunspell (or the folder named by
// SLATEWISE_DICTIONARY_DIR); one instance per thread. Null when the dictionary is missing.
std::unique_ptr<Speller> open_hunspell_speller();

struct GrammarBudget {
  // Suggestions are the slow part of spelling; past this many, or past the deadline,
  // misspelled words of the request are no longer reported (a later check finds them).
  int suggestions = 100;
  std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
};

// speller may be null (no spelling edits).
std::vector<GrammarEdit> check_text(std::string_view text, Speller* speller, GrammarBudget& budget);

// The text with edits made by check_text applied.
std::string apply_edits(std::string_view text, const std::vector<GrammarEdit>& edits);

}  // namespace slatewise::server
