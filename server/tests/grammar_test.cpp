/*
 * Exercises check_text, which turns text into GrammarEdit values holding the text to find, its
 * replacement, a category and a message. The rule tests pass no speller and expect only grammar,
 * punctuation and style edits. The spelling tests open the Hunspell dictionary and count a missing
 * one as a failure. Every result must also pass expect_findable, so an edit can be located by its
 * find text alone. GrammarBudget carries a deadline and a suggestion count that limit speller
 * suggestions while the rules still run.
 */
#include "grammar.h"

#include <gtest/gtest.h>

using namespace slatewise::server;

namespace {

// Each call builds a fresh default budget, so no case can use up suggestions or time for a later
// case.
std::vector<GrammarEdit> check(const std::string& text, Speller* speller = nullptr) {
  GrammarBudget budget;
  return check_text(text, speller, budget);
}

// Every edit must be placeable by its text alone: found once, and apart from the others.
void expect_findable(const std::string& text, const std::vector<GrammarEdit>& edits) {
  // Half-open [start, end) spans of the find texts already checked, used to reject overlaps.
  std::vector<std::pair<std::size_t, std::size_t>> ranges;
  for (const auto& e : edits) {
    auto at = text.find(e.find);
    ASSERT_NE(at, std::string::npos) << e.find;
    // Searching again from at + 1 also catches an overlapping second match, such as "a a" found
    // twice in "a a a".
    EXPECT_EQ(text.find(e.find, at + 1), std::string::npos) << "found twice: " << e.find;
    // Spans that only touch are allowed: at == b passes, so adjacent edits count as apart.
    for (auto [a, b] : ranges) EXPECT_TRUE(at >= b || at + e.find.size() <= a) << "overlap: " << e.find;
    ranges.emplace_back(at, at + e.find.size());
  }
}

}  // namespace

TEST(GrammarRules, FindPreciseProblems) {
  struct Case {
    const char* text;
    std::vector<GrammarEdit> expected;
  };
  const Case cases[] = {
      {"This is fine.", {}},
      {"We saw the the cat.", {{"the the", "the", "grammar", "Repeated word"}}},
      {"He had had enough, and that that was it.", {}},
      {"She ate a apple.", {{"a apple", "an apple", "grammar", "Use \"an\" before a vowel sound"}}},
      {"It took a hour.", {{"a hour", "an hour", "grammar", "Use \"an\" before a vowel sound"}}},
      {"An banana fell.", {{"An banana", "A banana", "grammar", "Use \"a\" before a consonant sound"}}},
      {"A university, a one-off, a European, an hour, an FBI agent, a 8.", {}},
      {"It works. then it stops.", {{"then", "Then", "grammar", "A sentence starts with a capital letter"}}},
      {"hello world.", {{"hello", "Hello", "grammar", "A sentence starts with a capital letter"}}},
      {"Use e.g. this one, etc. and so on... or not.", {}},
      {"Yes, i think i'm right.",
       {{"Yes, i", "Yes, I", "grammar", "\"I\" is always a capital letter"},
        {"i'm", "I'm", "grammar", "\"I\" is always a capital letter"}}},
      {"Step (i) and step ii.", {}},
      {"Two  spaces here.", {{"Two  spaces", "Two spaces", "style", "One space is enough"}}},
      {"Wait , what ?", {{"Wait ,", "Wait,", "punctuation", "No space before punctuation"},
                          {"what ?", "what?", "punctuation", "No space before punctuation"}}},
      {"Smile :) and wait ... and .NET", {}},
      {"You could of known.", {{"could of", "could have", "grammar", "\"of\" here should be \"have\""}}},
      {"You could of course go.", {}},
      {"It is better then that.", {{"better then", "better than", "grammar", "Use \"than\" for comparisons"}}},
      {"Thanks alot.", {{"alot", "a lot", "grammar", "\"a lot\" is two words"}}},
      {"Your welcome.", {{"Your welcome", "You're welcome", "grammar", "\"You're\" means \"you are\""}}},
      {"Code `the the` and `a  b` and https://x.org/the the", {}},
  };
  // EXPECT_EQ compares the whole vector, so the edits must come in text order with exact strings,
  // category and message.
  for (const auto& c : cases) {
    auto edits = check(c.text);
    EXPECT_EQ(edits, c.expected) << c.text;
    expect_findable(c.text, edits);
  }
}

TEST(GrammarRules, FindTextGrowsUntilItIsUnique) {
  // "the the" occurs twice, so each of its edits carries a neighbouring word.
  std::string text = "the the start. Then a apple and a pear, the the end.";
  // "a apple" is already unique, so it keeps its bare find text, while each "the the" needs one
  // extra word to become unique.
  auto edits = check(text);
  expect_findable(text, edits);
  ASSERT_EQ(edits.size(), 3u);
  // The first repeat grows rightward to "start." and the second grows leftward to "pear,", and
  // each replacement keeps that neighbour unchanged.
  EXPECT_EQ(edits[0], (GrammarEdit{"the the start.", "the start.", "grammar", "Repeated word"}));
  EXPECT_EQ(edits[1].find, "a apple");
  EXPECT_EQ(edits[2], (GrammarEdit{"pear, the the", "pear, the", "grammar", "Repeated word"}));
  // Applying all three edits must rebuild the sentence with only the flagged words changed.
  EXPECT_EQ(apply_edits(text, edits), "the start. Then an apple and a pear, the end.");
}

TEST(GrammarRules, NeverThrowsAndStaysFindableOnOddText) {
  // Empty and blank-only text, runs of repeats, accented UTF-8, invalid bytes and a 3000-space
  // run. Here the only demand is no throw and findable edits.
  const std::string texts[] = {"", " ", "  ", "a", ".", "a a a a a a", "i i i", "the  the  the", "\xC3\xA9t\xC3\xA9  \xC3\xA9t\xC3\xA9",
                               std::string("\xFF\xFE broken utf8 ") + "a apple", "..  ,  ;", std::string(3000, ' ') + "x"};
  for (const auto& text : texts) expect_findable(text, check(text));
}

namespace {
// ADD_FAILURE records a non-fatal failure and still returns the null pointer, so each caller's
// ASSERT_TRUE is what stops the test.
std::unique_ptr<Speller> hunspell() {
  auto speller = open_hunspell_speller();
  if (!speller) ADD_FAILURE() << "the en_US Hunspell dictionary is missing (hunspell-en-us)";
  return speller;
}
}  // namespace

TEST(Spelling, MisspelledWordsGetTheFirstSuggestion) {
  auto speller = hunspell();
  ASSERT_TRUE(speller);
  // One misspelling gives exactly one edit, and its replacement is the speller's first suggestion.
  auto edits = check("The recieve button.", speller.get());
  ASSERT_EQ(edits.size(), 1u);
  EXPECT_EQ(edits[0], (GrammarEdit{"recieve", "receive", "spelling", "Possible spelling mistake"}));
  EXPECT_EQ(check("Teh cat.", speller.get()).at(0).replace, "The");
}

TEST(Spelling, LeavesCodeAddressesNamesAndAcronymsAlone) {
  auto speller = hunspell();
  ASSERT_TRUE(speller);
  // Every text hides a non-word inside code, a mail address, a link, an all-capitals word, a
  // mixed-case name, a word with digits or a file name. None of these may be flagged, and curly
  // apostrophes must not split contractions.
  const char* texts[] = {
      "Run `npm instal xyzzq` now.",
      "Mail qwzx@exmaple.com today.",
      "Open https://exmaple.org/qwzx today.",
      "The NASAQ and XKCDZ teams.",
      "Ask McQwzx about iQwzx.",
      "Version v2beta3 and file qwzx.txt here.",
      "Don\u2019t worry, it\u2019s fine.",
  };
  for (const char* text : texts) EXPECT_EQ(check(text, speller.get()), std::vector<GrammarEdit>{}) << text;
}

TEST(Spelling, SuggestionsStopAtTheDeadline) {
  auto speller = hunspell();
  ASSERT_TRUE(speller);
  GrammarBudget budget;
  // A deadline of now has already passed when checking starts, so no suggestion is asked for.
  budget.deadline = std::chrono::steady_clock::now();
  EXPECT_EQ(check_text("The recieve button.", speller.get(), budget), std::vector<GrammarEdit>{});
  EXPECT_EQ(check_text("We saw the the cat.", speller.get(), budget).size(), 1u) << "the rules still run";
}

TEST(Spelling, SuggestionsStopAtTheBudget) {
  auto speller = hunspell();
  ASSERT_TRUE(speller);
  GrammarBudget budget;
  // check_text takes the budget by reference and counts suggestions down in it.
  budget.suggestions = 2;
  // The text has five misspelt words but room for two suggestions, so at most two edits can appear
  // and the count ends at exactly zero, not below.
  auto edits = check_text("Qwzxa qwzxb recieve acheive beleive.", speller.get(), budget);
  EXPECT_LE(edits.size(), 2u);
  EXPECT_EQ(budget.suggestions, 0);
}
