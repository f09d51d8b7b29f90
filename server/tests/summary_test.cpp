/*
 * Tests document_sentences, which pulls prose sentences out of markdown while skipping headings
 * and code, and summarize_sentences. The summary picks the sentences most central to the text,
 * about a quarter of them, and returns them in their original order.
 */
#include "summary.h"

#include <gtest/gtest.h>

using namespace slatewise::server;

TEST(DocumentSentences, TakesProseFromTheDocumentsBlocks) {
  auto sentences = document_sentences(
      "# Title\n\nFirst one. Second **one**!\n\n- Item one\n- [ ] task\n\n```\ncode. here\n```\n\n> Quoted & said.");
  // Inline markup is stripped and an & stays literal. List and task items count as sentences
  // without their end punctuation, and the checkbox is removed.
  EXPECT_EQ(sentences, (std::vector<std::string>{"First one.", "Second one!", "Item one", "task", "Quoted & said."}))
      << "headings and code are not prose";
}

TEST(SummarizeSentences, PicksTheCentralSentencesInTextOrder) {
  std::vector<std::string> sentences = {
      "Gardens need water every day in summer.",
      "My cousin owns a red bicycle.",
      "Water the garden early so the water reaches the roots.",
      "The weather was cloudy on Tuesday.",
      "A garden with mulch keeps water longer.",
      "Trains leave the station hourly.",
      "Dry gardens lose plants quickly without water.",
      "Penguins live in the south.",
  };
  auto summary = summarize_sentences(sentences);
  ASSERT_EQ(summary.size(), 2u);  // a quarter of eight
  // "ater" matches both "water" and "Water", the theme the central sentences share.
  for (const auto& s : summary) EXPECT_NE(s.find("ater"), std::string::npos) << s;
  // In their original order.
  auto first = std::find(sentences.begin(), sentences.end(), summary[0]);
  auto second = std::find(sentences.begin(), sentences.end(), summary[1]);
  EXPECT_LT(first, second);
}

TEST(SummarizeSentences, SizesWithTheText) {
  EXPECT_TRUE(summarize_sentences({}).empty());
  // A single sentence gives itself, so a quarter of one still rounds up to one.
  EXPECT_EQ(summarize_sentences({"Only one."}), std::vector<std::string>{"Only one."});
  std::vector<std::string> many(40, "Same words again.");
  // Forty sentences give five, not a quarter's ten, so the size stops growing at five here.
  EXPECT_EQ(summarize_sentences(many).size(), 5u);
}
