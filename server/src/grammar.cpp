/*
 * Finds spelling and grammar mistakes in a text and turns them into find-and-replace edits.
 * check_text splits the text into words, marks sentence starts and literal ranges (code, URLs,
 * paths), and runs each rule to collect byte-range candidates, keeping the first of any that
 * overlap. It then widens each candidate into text that occurs once in the whole input, merging
 * neighbours whose widened texts overlap. apply_edits places those edits back by their find text,
 * rightmost first. Spelling goes through a Speller; the Hunspell one lends pooled dictionary
 * instances to concurrent callers, while a caller-owned GrammarBudget caps the slow suggestion
 * calls.
 */
#include "grammar.h"

#include <hunspell/hunspell.hxx>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <map>
#include <optional>
#include <tuple>

#include "text.h"

namespace slatewise::server {

namespace {

// ---- characters and words ----

char32_t decode(std::string_view s, std::size_t i, std::size_t& length) {
  // Decodes the UTF-8 character at byte i and sets length to its byte count. Continuation bytes
  // are masked, not checked. A stray continuation byte, an unknown lead byte or a sequence cut off
  // by the end gives U+FFFD with length 1, so a scan always moves forward. Example: bytes C3 A9
  // take the two-byte branch, giving (0x03 << 6) | 0x29 = 0xE9.
  auto b = static_cast<unsigned char>(s[i]);
  auto cont = [&](std::size_t k) { return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) & 0x3F : 0; };
  if (b < 0x80) return length = 1, b;
  if ((b >> 5) == 0x6 && i + 1 < s.size()) return length = 2, ((b & 0x1F) << 6) | cont(1);
  if ((b >> 4) == 0xE && i + 2 < s.size()) return length = 3, ((b & 0x0F) << 12) | (cont(1) << 6) | cont(2);
  if ((b >> 3) == 0x1E && i + 3 < s.size())
    return length = 4, ((b & 0x07) << 18) | (cont(1) << 12) | (cont(2) << 6) | cont(3);
  return length = 1, 0xFFFD;
}

bool is_apostrophe(char32_t c) { return c == '\'' || c == 0x2019; }

// Below 0x80 only ASCII letters count, and 0x80 to 0xBF never do. From 0xC0 up, everything is a
// letter except × (0xD7), ÷ (0xF7) and the listed blocks. U+FFFD falls in the excluded FE00 to
// FFFF block, so an undecodable byte never joins a word.
bool is_letter(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  if (c < 0xC0 || c == 0xD7 || c == 0xF7) return false;
  if (c >= 0x2000 && c <= 0x2BFF) return false;  // punctuation, symbols, arrows
  if (c >= 0x3000 && c <= 0x303F) return false;
  if (c >= 0xFE00 && c <= 0xFFFF) return false;
  if (c >= 0x1F000) return false;  // emoji
  return true;
}

bool is_digit(char32_t c) { return c >= '0' && c <= '9'; }
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// One word of the checked text. [start, end) are byte offsets into that text, text is a copy of
// those bytes, and has_digit is set when any ASCII digit was read.
struct Word {
  std::size_t start, end;
  std::string text;
  bool has_digit = false;
};

// Runs of letters and digits, with apostrophes inside them.
std::vector<Word> split_words(std::string_view s) {
  // A word begins at any letter or digit. An apostrophe stays inside it only when a letter
  // follows, so "don't" and "90's" are single words while "dogs'" ends before its apostrophe.
  // Everything else separates words and is skipped one character at a time.
  std::vector<Word> words;
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t n;
    char32_t c = decode(s, i, n);
    if (!is_letter(c) && !is_digit(c)) {
      i += n;
      continue;
    }
    Word w{i, i, {}, false};
    while (i < s.size()) {
      c = decode(s, i, n);
      if (is_letter(c) || is_digit(c)) {
        w.has_digit = w.has_digit || is_digit(c);
        i += n;
      } else if (is_apostrophe(c) && i + n < s.size()) {
        std::size_t m;
        char32_t next = decode(s, i + n, m);
        if (!is_letter(next)) break;
        i += n;
      } else {
        break;
      }
    }
    w.end = i;
    w.text = std::string(s.substr(w.start, w.end - w.start));
    words.push_back(std::move(w));
  }
  return words;
}

// These helpers look at ASCII letters only. Non-ASCII bytes are neither upper nor lower case here,
// so "Émile" does not start upper.
bool all_lower(std::string_view w) {
  for (char c : w)
    if (c >= 'A' && c <= 'Z') return false;
  return true;
}

bool starts_upper(std::string_view w) { return !w.empty() && w[0] >= 'A' && w[0] <= 'Z'; }

// Capitals after the first letter (NASA, iPhone, McDonald): names and acronyms.
bool inner_capital(std::string_view w) {
  for (std::size_t i = 1; i < w.size(); ++i)
    if (w[i] >= 'A' && w[i] <= 'Z') return true;
  return false;
}

// Upper-cases only an ASCII first byte; any other word comes back unchanged.
std::string capitalize(std::string w) {
  if (!w.empty() && w[0] >= 'a' && w[0] <= 'z') w[0] = static_cast<char>(w[0] - 'a' + 'A');
  return w;
}

// Ranges of text that are code, addresses or names rather than prose: code spans
// between backticks, and any run without blanks that holds a URL, an e-mail address,
// a path or an identifier.
std::vector<std::pair<std::size_t, std::size_t>> literal_ranges(std::string_view s) {
  // First pass: each pair of backticks, from the opening to the closing one inclusive. An
  // unmatched backtick ends the pass without a range.
  std::vector<std::pair<std::size_t, std::size_t>> out;
  for (std::size_t i = 0; i < s.size();) {
    auto open = s.find('`', i);
    if (open == std::string_view::npos) break;
    auto close = s.find('`', open + 1);
    if (close == std::string_view::npos) break;
    out.emplace_back(open, close + 1);
    i = close + 1;
  }
  // Second pass: each blank-separated run is tested as a whole, so one URL-like character marks
  // the entire run, trailing punctuation included.
  for (std::size_t i = 0; i < s.size();) {
    while (i < s.size() && is_blank(s[i])) ++i;
    std::size_t start = i;
    while (i < s.size() && !is_blank(s[i])) ++i;
    auto run = s.substr(start, i - start);
    bool literal = run.find("://") != std::string_view::npos || starts_with_ci(run, "www.") ||
                   run.find('@') != std::string_view::npos || run.find_first_of("/\\_=<>{}#$%^~|") != std::string_view::npos;
    // A dot between two letters or digits: a domain, a file name, a version.
    for (std::size_t k = 1; !literal && k + 1 < run.size(); ++k)
      literal = run[k] == '.' && std::isalnum(static_cast<unsigned char>(run[k - 1])) &&
                std::isalnum(static_cast<unsigned char>(run[k + 1]));
    // Example: "example.com," is literal through its comma, since the dot sits between 'e' and
    // 'c'. "end." is not literal, as its dot has nothing after it.
    if (literal) out.emplace_back(start, i);
  }
  // Sorted and merged, for a binary search per word.
  std::sort(out.begin(), out.end());
  // Ranges that overlap or touch are joined, leaving disjoint ranges sorted by start, which the
  // search in in_range depends on.
  std::vector<std::pair<std::size_t, std::size_t>> merged;
  for (auto range : out) {
    if (!merged.empty() && range.first <= merged.back().second)
      merged.back().second = std::max(merged.back().second, range.second);
    else
      merged.push_back(range);
  }
  return merged;
}

// ---- candidate edits ----

struct Candidate {
  std::size_t start, end;  // the range replaced
  std::string replacement;
  // category and reason are set from string literals by every rule here, so the raw pointers stay
  // valid.
  const char* category;
  const char* reason;
};

// Everything the rules read, built once per check_text call. literal must be sorted and disjoint,
// and starts_sentence has one entry per word.
struct Context {
  std::string_view text;
  std::vector<Word> words;
  std::vector<std::pair<std::size_t, std::size_t>> literal;
  std::vector<bool> starts_sentence;  // per word

  bool in_range(std::size_t start, std::size_t end) const {
    // The last literal range starting before end is the only one that can overlap.
    auto after = std::upper_bound(literal.begin(), literal.end(), std::make_pair(end, std::size_t{0}));
    // upper_bound with (end, 0) skips every range starting at or after end. Example: with literal
    // [5,10) and a word at [10,14), the previous range is [5,10), and 10 > 10 fails, so a word
    // right after a literal is not inside it.
    return after != literal.begin() && std::prev(after)->second > start;
  }
  bool in_literal(const Word& w) const { return in_range(w.start, w.end); }
  // Needs i + 1 < words.size(); callers stop at the last word but one.
  std::string_view gap(std::size_t i) const {  // text between word i and word i + 1
    return text.substr(words[i].end, words[i + 1].start - words[i].end);
  }
};

// True only for a non-empty run of ASCII spaces, so a tab or newline between words makes it false.
bool is_spaces(std::string_view gap) { return !gap.empty() && gap.find_first_not_of(' ') == std::string_view::npos; }

using Rule = void (*)(const Context&, std::vector<Candidate>&);

void confusions(const Context& c, std::vector<Candidate>& out) {
  // A phrase of up to four words, whose length is marked by its first empty slot. not_before keeps
  // "could of course" from becoming "could have course".
  struct Phrase {
    std::array<std::string_view, 4> words;
    std::string_view replacement;
    const char* category;
    const char* reason;
    std::string_view not_before = {};  // the phrase is fine when this word follows
  };
  static const Phrase phrases[] = {
      {{"could", "of"}, "could have", "grammar", "\"of\" here should be \"have\"", "course"},
      {{"should", "of"}, "should have", "grammar", "\"of\" here should be \"have\"", "course"},
      {{"would", "of"}, "would have", "grammar", "\"of\" here should be \"have\"", "course"},
      {{"must", "of"}, "must have", "grammar", "\"of\" here should be \"have\"", "course"},
      {{"might", "of"}, "might have", "grammar", "\"of\" here should be \"have\"", "course"},
      {{"alot"}, "a lot", "grammar", "\"a lot\" is two words"},
      {{"irregardless"}, "regardless", "style", "Nonstandard word"},
      {{"more", "then"}, "more than", "grammar", "Use \"than\" for comparisons"},
      {{"less", "then"}, "less than", "grammar", "Use \"than\" for comparisons"},
      {{"better", "then"}, "better than", "grammar", "Use \"than\" for comparisons"},
      {{"worse", "then"}, "worse than", "grammar", "Use \"than\" for comparisons"},
      {{"rather", "then"}, "rather than", "grammar", "Use \"than\" for comparisons"},
      {{"fewer", "then"}, "fewer than", "grammar", "Use \"than\" for comparisons"},
      {{"greater", "then"}, "greater than", "grammar", "Use \"than\" for comparisons"},
      {{"your", "welcome"}, "you're welcome", "grammar", "\"You're\" means \"you are\""},
      {{"it's", "own"}, "its own", "grammar", "\"its\" is the possessive"},
      {{"for", "all", "intensive", "purposes"}, "for all intents and purposes", "clarity", "The phrase is \"intents and purposes\""},
  };
  for (std::size_t i = 0; i < c.words.size(); ++i) {
    for (const auto& p : phrases) {
      std::size_t n = 0;
      while (n < p.words.size() && !p.words[n].empty()) ++n;
      if (i + n > c.words.size()) continue;
      bool match = true;
      for (std::size_t k = 0; match && k < n; ++k) {
        // Words are compared lower-cased, each joined to the previous one by exactly one space. A
        // word holding byte 0xE2, the lead byte of U+2019 and of every character from U+2000 to
        // U+2FFF, never matches.
        auto word = ascii_lower(c.words[i + k].text);
        for (auto& ch : word)
          if (ch == '\xE2') match = false;  // a curly apostrophe: left to the exact table
        match = match && word == p.words[k] && (k == 0 || c.gap(i + k - 1) == " ");
      }
      // Only the phrase's first word is tested against the literal ranges.
      if (!match || c.in_literal(c.words[i])) continue;
      if (!p.not_before.empty() && i + n < c.words.size() && ascii_lower(c.words[i + n].text) == p.not_before) continue;
      std::string replacement(p.replacement);
      // The replacement follows the first word's capital, so "Could of" becomes "Could have", and
      // it covers the range of every word in the phrase.
      if (starts_upper(c.words[i].text)) replacement = capitalize(replacement);
      out.push_back({c.words[i].start, c.words[i + n - 1].end, replacement, p.category, p.reason});
    }
  }
}

void repeated_word(const Context& c, std::vector<Candidate>& out) {
  for (std::size_t i = 0; i + 1 < c.words.size(); ++i) {
    const auto& a = c.words[i];
    const auto& b = c.words[i + 1];
    auto word = ascii_lower(a.text);
    // Flags two words that are equal when lower-cased, with only spaces between them. Neither word
    // may hold a digit or sit inside a literal range.
    if (a.has_digit || !is_spaces(c.gap(i)) || word != ascii_lower(b.text) || c.in_literal(a) || c.in_literal(b))
      continue;
    if (word == "had" || word == "that" || word == "is") continue;  // "had had", "that that" are English
    // The whole pair is replaced by the first word as typed, so "The the" becomes "The".
    out.push_back({a.start, b.end, a.text, "grammar", "Repeated word"});
  }
}

bool silent_h(const std::string& w) {
  static const std::array<std::string_view, 9> words = {"hour",  "hours",     "hourly",     "honest", "honestly",
                                                        "honor", "honorable", "honourable", "heir"};
  // Exact lower-case matches only; the caller lowers the word first.
  return std::find(words.begin(), words.end(), w) != words.end() || w == "honour" || w == "heirs";
}

// Words that start with a vowel letter but a consonant sound.
bool consonant_sound_vowel(const std::string& w) {
  // "eu" and "ewe" match as prefixes ("euro", "ewes"), while forms of "one" need an exact word or
  // a listed prefix, so "onerous" still takes "an".
  return w == "one" || w == "once" || w == "ones" || w.starts_with("oneself") || w.starts_with("eu") ||
         w.starts_with("ewe") || w.starts_with("one-");
}

void article(const Context& c, std::vector<Candidate>& out) {
  for (std::size_t i = 0; i + 1 < c.words.size(); ++i) {
    const auto& a = c.words[i];
    const auto& next = c.words[i + 1];
    auto article = ascii_lower(a.text);
    // Only a lone "a" or "an" followed by exactly one space is considered.
    if ((article != "a" && article != "an") || c.gap(i) != " ") continue;
    // Acronyms, numbers and single letters are read aloud in ways spelling cannot tell.
    if (next.has_digit || next.text.size() < 2 || !all_lower(next.text.substr(1)) || c.in_literal(next)) continue;
    // The next word needs at least two bytes, lower case after its first letter and no digit, so
    // "FBI" and "a 1" are skipped while "Apple" is checked.
    auto w = ascii_lower(next.text);
    char first = w[0];
    // 'u', 'h', 'x' and 'y' are in neither set, so before them only the silent-h list changes
    // anything: "a hour" becomes "an hour", but "an hotel" and "a umbrella" stay. Non-ASCII first
    // letters are left alone as well.
    bool vowel_letter = first == 'a' || first == 'e' || first == 'i' || first == 'o';
    bool consonant_letter = std::string_view("bcdfgjklmnpqrstvwz").find(first) != std::string_view::npos;
    std::string wanted;
    if (article == "a" && ((vowel_letter && !consonant_sound_vowel(w)) || silent_h(w))) wanted = "an";
    if (article == "an" && consonant_letter) wanted = "a";
    if (wanted.empty()) continue;
    if (starts_upper(a.text)) wanted = capitalize(wanted);
    // The edit spans both words and keeps the noun as typed, so "A apple" becomes "An apple". The
    // reason is picked by the new article's length, which is two bytes for "an" and "An".
    out.push_back({a.start, next.end, wanted + " " + next.text, "grammar",
                   wanted.size() == 2 ? "Use \"an\" before a vowel sound" : "Use \"a\" before a consonant sound"});
  }
}

void lower_case_i(const Context& c, std::vector<Candidate>& out) {
  for (const auto& w : c.words) {
    // Matches only the exact lower-case pronoun and its contractions, with a straight or curly
    // apostrophe.
    bool pronoun = w.text == "i" || w.text == "i'm" || w.text == "i've" || w.text == "i'll" || w.text == "i'd" ||
                   w.text == "i\u2019m" || w.text == "i\u2019ve" || w.text == "i\u2019ll" ||
                   w.text == "i\u2019d";
    if (!pronoun || c.in_literal(w)) continue;
    // "(i)" and "i." number things.
    if (w.start > 0 && c.text[w.start - 1] == '(') continue;
    // This also skips an i right before a full stop, as in "so do i."
    if (w.end < c.text.size() && (c.text[w.end] == ')' || c.text[w.end] == '.')) continue;
    out.push_back({w.start, w.start + 1, "I", "grammar", "\"I\" is always a capital letter"});
  }
}

// Walks back over ASCII letters and dots from the dot. Example: in "e.g. the" the dot at 3 gives
// "e.g", a known abbreviation. A run of one letter or none, such as an initial, also counts.
bool abbreviation_before(std::string_view text, std::size_t dot) {
  std::size_t start = dot;
  while (start > 0 && (std::isalpha(static_cast<unsigned char>(text[start - 1])) || text[start - 1] == '.')) --start;
  auto word = ascii_lower(text.substr(start, dot - start));
  static const std::array<std::string_view, 14> known = {"e.g", "i.e", "etc", "vs", "cf", "approx", "mr",
                                                         "mrs", "ms",  "dr",  "st",  "no", "al",  "fig"};
  return word.size() <= 1 || std::find(known.begin(), known.end(), word) != known.end();
}

// Words that start a sentence: the first word of the text, or one after end marks
// and spaces. An ellipsis or an abbreviation's dot does not end a sentence for sure.
std::vector<bool> sentence_starts(std::string_view text, const std::vector<Word>& words) {
  std::vector<bool> out(words.size(), false);
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i == 0) {
      // The first word starts a sentence when trim leaves nothing of the text before it.
      out[i] = trim(text.substr(0, words[i].start)).empty();
      continue;
    }
    auto between = text.substr(words[i - 1].end, words[i].start - words[i - 1].end);
    // marks is the leading run of '.', '!' and '?' in the gap, and rest is what follows it. rest
    // must be one or more spaces, so a newline or a closing quote after the mark starts no
    // sentence. Example: "Hi!  there" gives marks "!" and a rest of two spaces, which starts a
    // sentence. "Dr. Smith" does not, because its dot closes "dr".
    auto marks = between.substr(0, between.find_first_not_of(".!?"));
    auto rest = between.substr(marks.size());
    out[i] = !marks.empty() && marks.find("..") == std::string_view::npos && is_spaces(rest) &&
             !(marks == "." && abbreviation_before(text, words[i - 1].end));
  }
  return out;
}

bool plain_lower_word(const Word& w) {
  // Accepts a word that starts with an ASCII lower-case letter and has no digit and no ASCII
  // capital anywhere.
  return !w.text.empty() && w.text[0] >= 'a' && w.text[0] <= 'z' && !w.has_digit && all_lower(w.text);
}

void sentence_capital(const Context& c, std::vector<Candidate>& out) {
  for (std::size_t i = 0; i < c.words.size(); ++i) {
    const auto& w = c.words[i];
    if (!c.starts_sentence[i] || !plain_lower_word(w) || c.in_literal(w)) continue;
    if (w.text == "i" || w.text.starts_with("i'") || w.text.starts_with("i\u2019")) continue;  // the pronoun rule
    // Only the first byte becomes its capital; the rest of the word is untouched.
    out.push_back({w.start, w.start + 1, std::string(1, static_cast<char>(w.text[0] - 'a' + 'A')), "grammar",
                   "A sentence starts with a capital letter"});
  }
}

void doubled_spaces(const Context& c, std::vector<Candidate>& out) {
  for (std::size_t i = 0; i < c.text.size();) {
    // Only space runs that begin right after a non-blank character count, so indentation, a run at
    // the very start, and runs after a tab or newline are left alone.
    if (c.text[i] != ' ' || i == 0 || is_blank(c.text[i - 1])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < c.text.size() && c.text[end] == ' ') ++end;
    // A run of two or more spaces with a non-blank character after it becomes one space, while
    // spaces before a line end or the text's end are kept. Example: "a  b" gives the range [1,3)
    // replaced by " ".
    if (end - i >= 2 && end < c.text.size() && !is_blank(c.text[end]) && !c.in_range(i, end))
      out.push_back({i, end, " ", "style", "One space is enough"});
    i = end;
  }
}

void space_before_punctuation(const Context& c, std::vector<Candidate>& out) {
  for (std::size_t i = 0; i + 1 < c.words.size() + 1 && i < c.words.size(); ++i) {
    // For each word, skips the spaces after it and looks at the first character past them.
    auto after = c.words[i].end;
    std::size_t p = after;
    while (p < c.text.size() && c.text[p] == ' ') ++p;
    // No space, or only spaces up to the end of the text, leaves nothing to remove.
    if (p == after || p >= c.text.size()) continue;
    char mark = c.text[p];
    if (std::string_view(",.;:!?").find(mark) == std::string_view::npos) continue;
    if (mark == '.' && p + 1 < c.text.size() && c.text[p + 1] == '.') continue;  // an ellipsis
    if (p + 1 < c.text.size() && !is_blank(c.text[p + 1])) continue;  // ".NET", " :)"
    // The literal test covers the mark as well as the spaces.
    if (c.in_range(after, p + 1)) continue;
    // The candidate deletes just the spaces and keeps the mark, so "Hello , world" gives [5,6)
    // replaced by "".
    out.push_back({after, p, "", "punctuation", "No space before punctuation"});
  }
}

void spelling(const Context& c, Speller* speller, GrammarBudget& budget, std::vector<Candidate>& out) {
  if (!speller) return;
  for (std::size_t i = 0; i < c.words.size(); ++i) {
    const auto& w = c.words[i];
    // Skips words that hold digits, have under two characters as utf8_length counts them, run over
    // 40 bytes, have a capital after the first letter, or sit inside a literal range.
    if (w.has_digit || utf8_length(w.text) < 2 || w.text.size() > 40 || inner_capital(w.text) || c.in_literal(w))
      continue;
    std::string word = w.text;
    bool curly = false;
    // Each three-byte U+2019 becomes an ASCII apostrophe before the lookup, and curly records this
    // so the suggestion can be turned back.
    for (std::size_t k; (k = word.find("\u2019")) != std::string::npos; curly = true) word.replace(k, 3, "'");
    if (speller->correct(word)) continue;
    // Lookups always run, and only suggestions spend the budget. The budget is the caller's
    // object, passed by reference, so one budget can span many check_text calls. Once it is spent
    // or past its deadline, a misspelled word gets no edit.
    if (budget.suggestions <= 0 || std::chrono::steady_clock::now() > budget.deadline) continue;
    --budget.suggestions;
    // A capital that only starts the word is usually the sentence's; the dictionary's
    // suggestions for the lower-case word are the better ones then.
    bool capitalized = starts_upper(word) && all_lower(word.substr(1));
    auto suggestion = speller->suggest(capitalized ? ascii_lower(word) : word);
    if (capitalized) suggestion = capitalize(suggestion);
    // An empty suggestion, or one equal to the word, gives no edit. Example: for "Teh" the
    // dictionary is asked about "teh", and a suggestion of "the" comes back as "The".
    if (suggestion.empty() || suggestion == word) continue;
    if (curly)
      for (std::size_t k; (k = suggestion.find('\'')) != std::string::npos;) suggestion.replace(k, 1, "\u2019");
    // At a sentence start the suggestion takes the capital the sentence rule would give.
    if (c.starts_sentence[i] && plain_lower_word(w)) suggestion = capitalize(suggestion);
    // Spelling runs before sentence_capital, so at a sentence start this capitalised edit holds
    // the first byte, and the separate capital candidate is dropped as overlapping.
    out.push_back({w.start, w.end, suggestion, "spelling", "Possible spelling mistake"});
  }
}

// ---- making edits findable ----

std::size_t occurrences(std::string_view text, std::string_view part) {
  // Counts overlapping matches by restarting one byte after each, so "aa" occurs twice in "aaa".
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

bool word_byte(char c) {
  auto b = static_cast<unsigned char>(c);
  // ASCII letters and digits, the apostrophe, and every byte of a multi-byte UTF-8 character count
  // as word bytes.
  return std::isalnum(b) || b >= 0x80 || c == '\'';
}

// The range as shown to the user and searched by the page: whole words, blanks with a
// word on each side, and then grown by whole neighbouring runs until the text in it
// occurs only once.
std::pair<std::size_t, std::size_t> unique_range(std::string_view text, std::size_t start, std::size_t end) {
  // Each grow step takes the blanks on that side and then one whole run of non-blank bytes.
  auto grow_left = [&] {
    while (start > 0 && is_blank(text[start - 1])) --start;
    while (start > 0 && !is_blank(text[start - 1])) --start;
  };
  auto grow_right = [&] {
    while (end < text.size() && is_blank(text[end])) ++end;
    while (end < text.size() && !is_blank(text[end])) ++end;
  };
  // First the range is widened to whole words wherever it cuts through one.
  if (start < end && !is_blank(text[start]))
    while (start > 0 && word_byte(text[start - 1]) && word_byte(text[start])) --start;
  if (start < end && !is_blank(text[end - 1]))
    while (end < text.size() && word_byte(text[end]) && word_byte(text[end - 1])) ++end;
  // A range made only of blanks, such as a doubled space, takes in the word on each side.
  if (trim(text.substr(start, end - start)).empty()) {
    grow_left();
    grow_right();
  }
  bool left = true;
  // Then the range grows left and right in turn, or only on the side with room, until its text
  // occurs once or it covers the whole text. Example: in "the cat and the dog" the second "the" at
  // [12,15) occurs twice, and one left step gives "and the" at [8,15), which is unique.
  while (occurrences(text, text.substr(start, end - start)) > 1 && (start > 0 || end < text.size())) {
    if ((left && start > 0) || end >= text.size()) grow_left();
    else grow_right();
    left = !left;
  }
  return {start, end};
}

// Finding a unique text costs a scan of the whole text, so a pathological block stops
// here; a second check after applying finds the rest.
constexpr std::size_t max_edits_per_text = 100;


}  // namespace

std::string apply_edits(std::string_view text, const std::vector<GrammarEdit>& edits) {
  std::vector<std::pair<std::size_t, const GrammarEdit*>> placed;
  // Each edit lands at the first occurrence of its find text; an edit whose find is absent is
  // skipped.
  for (const auto& e : edits)
    if (auto at = text.find(e.find); at != std::string_view::npos) placed.emplace_back(at, &e);
  // Rightmost first, so each replacement shifts only text after the positions still waiting.
  std::sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::string out(text);
  for (auto [at, e] : placed) out.replace(at, e->find.size(), e->replace);
  return out;
}

std::vector<GrammarEdit> check_text(std::string_view text, Speller* speller, GrammarBudget& budget) {
  auto words = split_words(text);
  auto starts = sentence_starts(text, words);
  // Context holds views and offsets into text, so text must outlive every rule call below.
  Context c{text, std::move(words), literal_ranges(text), std::move(starts)};
  // In order of precedence: where two rules touch the same text, the earlier one speaks.
  static const Rule rules[] = {confusions, repeated_word, article, lower_case_i};
  std::vector<Candidate> candidates;
  for (auto rule : rules) rule(c, candidates);
  // spelling takes the speller and the budget, so it sits outside the rules array, but its place
  // in this sequence still sets its precedence.
  spelling(c, speller, budget, candidates);
  sentence_capital(c, candidates);
  doubled_spaces(c, candidates);
  space_before_punctuation(c, candidates);

  // Ranges taken so far, by start; a candidate that overlaps one is dropped.
  std::map<std::size_t, std::size_t> taken;
  std::vector<Candidate> accepted;
  for (auto& candidate : candidates) {
    // Candidates are tested in the order the rules produced them, so the earlier rule keeps
    // contested text. A zero-length range counts as one byte.
    auto start = candidate.start, end = std::max(candidate.end, candidate.start + 1);
    auto next = taken.lower_bound(start);
    // next is the first taken range starting at or after start, and it overlaps when it starts
    // before end. The range before it overlaps when it ends after start. Example: a repeated "the
    // the" at [0,7) blocks the sentence-capital candidate [0,1) for the same text.
    if (next != taken.end() && next->first < end) continue;
    if (next != taken.begin() && std::prev(next)->second > start) continue;
    taken.emplace(start, end);
    accepted.push_back(std::move(candidate));
  }
  // Sorted by position so groups can be built left to right, with each group's parts in text
  // order.
  std::sort(accepted.begin(), accepted.end(), [](const auto& a, const auto& b) { return a.start < b.start; });

  // Each edit's text grows until it is unique; edits whose texts then overlap become
  // one edit, so none is lost and the page can place every one by its text.
  struct Group {
    std::size_t start, end;
    std::vector<const Candidate*> parts;
  };
  std::vector<Group> groups;
  for (const auto& candidate : accepted) {
    auto [start, end] = unique_range(text, candidate.start, candidate.end);
    Group group{start, end, {&candidate}};
    // Accepted ranges never overlap, but their widened ranges can. While the new group reaches
    // into the last one, the two merge, the union is widened again, and the check repeats against
    // the group before.
    while (!groups.empty() && group.start < groups.back().end) {
      auto& previous = groups.back();
      previous.parts.insert(previous.parts.end(), group.parts.begin(), group.parts.end());
      std::tie(group.start, group.end) =
          unique_range(text, std::min(previous.start, group.start), std::max(previous.end, group.end));
      // The earlier group's parts come first, which keeps parts sorted by start.
      group.parts = std::move(previous.parts);
      groups.pop_back();
    }
    groups.push_back(std::move(group));
    // Building stops soon after the cap, and the loop below emits at most max_edits_per_text
    // edits.
    if (groups.size() > max_edits_per_text) break;
  }

  std::vector<GrammarEdit> edits;
  for (const auto& g : groups) {
    if (edits.size() == max_edits_per_text) break;
    std::string replace;
    std::string reason;
    std::size_t at = g.start;
    // replace is the group's text with each part's range swapped for its replacement, and the text
    // between parts is copied as it is. Example: for "i'm" with a part [s, s+1) replaced by "I",
    // replace is "I" followed by "'m".
    for (const auto* part : g.parts) {
      replace.append(text.substr(at, part->start - at));
      replace += part->replacement;
      at = part->end;
      // Distinct reasons are joined with "; ", each appearing once, and the category comes from
      // the first part.
      if (reason.find(part->reason) == std::string::npos) reason += (reason.empty() ? "" : "; ") + std::string(part->reason);
    }
    replace.append(text.substr(at, g.end - at));
    std::string find(text.substr(g.start, g.end - g.start));
    // A group whose replacement equals its text gives no edit.
    if (find != replace) edits.push_back({std::move(find), std::move(replace), g.parts.front()->category, reason});
  }
  return edits;
}

// ---- Hunspell ----

namespace {

// SLATEWISE_DICTIONARY_DIR, when set and non-empty, is tried before /usr/share/hunspell. A folder
// is chosen only when it holds both en_US.aff and en_US.dic.
std::optional<std::filesystem::path> dictionary_dir() {
  std::vector<std::filesystem::path> dirs;
  if (const char* env = std::getenv("SLATEWISE_DICTIONARY_DIR"); env && *env) dirs.emplace_back(env);
  dirs.emplace_back("/usr/share/hunspell");
  for (const auto& d : dirs)
    if (std::filesystem::exists(d / "en_US.aff") && std::filesystem::exists(d / "en_US.dic")) return d;
  return std::nullopt;
}

// Hunspell keeps per-call state, so each call borrows an instance of its own from a
// small pool; loading the dictionary takes a while, so instances are kept and reused.
class HunspellSpeller final : public Speller {
 public:
  // One instance is loaded up front, so the first call finds one idle.
  explicit HunspellSpeller(std::filesystem::path dir) : dir_(std::move(dir)) { idle_.push_back(load()); }

  bool correct(const std::string& word) override {
    Lease lease(*this);
    // The lease returns the instance to the pool when it goes out of scope, after spell has run.
    return lease->spell(word);
  }
  std::string suggest(const std::string& word) override {
    Lease lease(*this);
    auto list = lease->suggest(word);
    // Only Hunspell's first suggestion is kept.
    return list.empty() ? std::string() : list.front();
  }

 private:
  std::unique_ptr<Hunspell> load() const {
    return std::make_unique<Hunspell>((dir_ / "en_US.aff").c_str(), (dir_ / "en_US.dic").c_str());
  }

  struct Lease {
    // Takes the most recently returned idle instance under the lock. When none is idle, a new one
    // is loaded after the lock is released, so a slow load does not hold up other callers.
    explicit Lease(HunspellSpeller& owner) : owner_(owner) {
      {
        std::lock_guard lock(owner_.mutex_);
        if (!owner_.idle_.empty()) {
          instance_ = std::move(owner_.idle_.back());
          owner_.idle_.pop_back();
        }
      }
      if (!instance_) instance_ = owner_.load();
    }
    // Every borrowed or newly loaded instance goes back to the pool, so the pool grows to the
    // largest number of overlapping calls and never shrinks.
    ~Lease() {
      std::lock_guard lock(owner_.mutex_);
      owner_.idle_.push_back(std::move(instance_));
    }
    // Copying is deleted so each instance is returned exactly once.
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Hunspell* operator->() { return instance_.get(); }

    HunspellSpeller& owner_;
    std::unique_ptr<Hunspell> instance_;
  };

  std::filesystem::path dir_;
  // mutex_ guards idle_ only; each instance is used outside the lock by the one lease holding it.
  std::mutex mutex_;
  std::vector<std::unique_ptr<Hunspell>> idle_;
};

}  // namespace

// Null when no candidate folder holds the dictionary files; otherwise the pool starts with one
// loaded instance.
std::unique_ptr<Speller> open_hunspell_speller() {
  auto dir = dictionary_dir();
  if (!dir) return nullptr;
  return std::make_unique<HunspellSpeller>(*dir);
}

}  // namespace slatewise::server
