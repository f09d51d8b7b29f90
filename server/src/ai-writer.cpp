/*
 * Runs the AI writer's generate, continue, summarize and improve operations on a JSON request.
 * run_ai_operation picks the input member each operation needs. With a configured model, it sends
 * a chat request built by model_request and turns the answer into checked blocks. With no model,
 * it summarizes or fixes grammar locally and refuses the other two operations with 503. Every
 * reply body is either {"blocks": [...]} holding blocks with fresh ids, or an error.
 */
#include "ai-writer.h"

#include "blocks.h"
#include "json-body.h"
#include "markdown-reader.h"
#include "summary.h"
#include "text.h"

namespace slatewise::server {

using json = nlohmann::ordered_json;

namespace {

// Sent after the operation's instruction in the system message, to describe the block shapes the
// answer should use.
const char* const block_format =
    "Answer with a JSON object {\"blocks\": [...]} whose entries are blocks of a document editor. "
    "Each block has a \"type\" and the members of its type: "
    "heading: level (1, 2 or 3), text (plain text); "
    "text, quote: html; callout: html, color (CSS colour); "
    "list: items (array of html strings), ordered (boolean); "
    "todo: items (array of {text, done}); "
    "table: rows (array of rows, each an array of plain-text cells), header (boolean); "
    "code: lang, code; divider: no members. "
    "html is inline rich text using only b, strong, i, em, u, code, br, p, div, ul, ol, li and span "
    "with a style=\"color:...\" attribute. Do not include ids.";

// Any other op, which in run_ai_operation can only be "improve", gets the rewrite instruction.
const char* instruction(const std::string& op) {
  if (op == "generate") return "Write a new document as asked in the user's message.";
  if (op == "continue")
    return "The user's message is a document in Markdown. Write what comes next: new blocks that continue it "
           "in the same voice, without repeating it.";
  if (op == "summarize") return "The user's message is a document in Markdown. Summarise it in a few short blocks.";
  return "The user's message is a passage of text. Rewrite it clearly and correctly, keeping its meaning.";
}

json block_schema() {
  json string = {{"type", "string"}};
  return {
      {"type", "object"},
      {"properties",
       {{"blocks",
         {{"type", "array"},
          {"items",
           {{"type", "object"},
            {"properties",
             {{"type",
               {{"type", "string"},
                {"enum", {"heading", "text", "callout", "quote", "list", "todo", "table", "code", "divider"}}}},
              {"level", {{"type", "integer"}, {"minimum", 1}, {"maximum", 3}}},
              {"text", string},
              {"html", string},
              {"color", string},
              {"items", {{"type", "array"}}},
              {"ordered", {{"type", "boolean"}}},
              {"header", {{"type", "boolean"}}},
              {"rows", {{"type", "array"}, {"items", {{"type", "array"}, {"items", string}}}}},
              {"lang", string},
              {"code", string}}},
            {"required", {"type"}}}}}}}},
      {"required", {"blocks"}}};
}

Reply blocks_reply(json blocks) { return {200, json{{"blocks", std::move(blocks)}}}; }

// Each block gets a fresh id; the html must already be escaped.
json text_block(const std::string& html) { return {{"id", fresh_block_id()}, {"type", "text"}, {"html", html}}; }

Reply summarize_here(const std::string& context) {
  auto chosen = summarize_sentences(document_sentences(context));
  // If no sentence is chosen, the reply is 422 rather than an empty block list.
  if (chosen.empty()) return error_reply(422, "There is nothing to summarize yet.");
  json blocks = json::array();
  // Sentences are escaped, since a text block's html is read as rich text.
  for (const auto& sentence : chosen) blocks.push_back(text_block(escape_html(sentence)));
  return blocks_reply(std::move(blocks));
}

// Paragraphs (split at blank lines) with their spelling and grammar fixed; lines inside
// a paragraph stay apart as line breaks.
Reply improve_here(const std::string& selection, Speller* speller) {
  json blocks = json::array();
  // One budget is shared by every line of the request.
  GrammarBudget budget;
  std::string normal;
  // Line endings are unified first: a CRLF pair or a lone CR becomes one LF, so "a\r\nb\rc"
  // becomes "a\nb\nc".
  for (std::size_t i = 0; i < selection.size(); ++i) {
    if (selection[i] == '\r') {
      normal += '\n';
      if (i + 1 < selection.size() && selection[i + 1] == '\n') ++i;
    } else {
      normal += selection[i];
    }
  }
  std::size_t start = 0;
  // Paragraphs are split at each blank line and trimmed, and empty ones are skipped. So
  // "a\n\n\n\nb" gives two blocks, "a" and "b", and a trailing blank line ends the loop on an
  // empty remainder.
  while (start <= normal.size()) {
    auto end = normal.find("\n\n", start);
    auto paragraph = trim(std::string_view(normal).substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (!paragraph.empty()) {
      std::string html;
      std::size_t line_start = 0;
      // Lines within a paragraph are not trimmed; each is fixed on its own and then joined with
      // <br>.
      while (line_start <= paragraph.size()) {
        auto line_end = paragraph.find('\n', line_start);
        auto line = std::string(paragraph.substr(line_start, line_end == std::string::npos ? std::string::npos : line_end - line_start));
        // A fix can uncover another ("the the end" needs its capital once the repeat is
        // gone), so the checker runs again on its own result a few times.
        std::string fixed = line;
        for (int pass = 0; pass < 3; ++pass) {
          auto edits = check_text(fixed, speller, budget);
          if (edits.empty()) break;
          fixed = apply_edits(fixed, edits);
        }
        // Escaping comes after the fixes, so the edits apply to the raw text.
        html += (html.empty() ? "" : "<br>") + escape_html(fixed);
        if (line_end == std::string::npos) break;
        line_start = line_end + 1;
      }
      blocks.push_back(text_block(html));
    }
    if (end == std::string::npos) break;
    start = end + 2;
  }
  if (blocks.empty()) return error_reply(400, "Select some text in the editor first.");
  return blocks_reply(std::move(blocks));
}

}  // namespace

json model_request(const ModelConfig& config, const std::string& op, const std::string& input) {
  // The system message joins the instruction and the block format; the user message is the input,
  // unchanged.
  return {{"model", config.model},
          {"messages",
           {{{"role", "system"}, {"content", std::string(instruction(op)) + " " + block_format}},
            {{"role", "user"}, {"content", input}}}},
          {"response_format", {{"type", "json_schema"}, {"json_schema", {{"name", "blocks"}, {"schema", block_schema()}}}}}};
}

json blocks_from_model_content(const std::string& content) {
  auto value = parse_json(content);
  // The content is read three ways, in order: an object with a blocks array, then a bare array,
  // then the text as Markdown. Each result passes through check_blocks, so ids are replaced and
  // unknown blocks dropped.
  if (value && value->is_object() && value->contains("blocks") && (*value)["blocks"].is_array())
    return check_blocks((*value)["blocks"]);
  if (value && value->is_array()) return check_blocks(*value);
  return check_blocks(read_markdown(content));
}

Reply run_ai_operation(const AiWriter& writer, const json& body) {
  if (!body.is_object()) return error_reply(400, "The request must be a JSON object.");
  auto op_it = body.find("op");
  if (op_it == body.end() || !op_it->is_string()) return error_reply(400, "Unknown AI operation.");
  const auto& op = op_it->get_ref<const std::string&>();
  // generate reads prompt, continue and summarize read context, and improve reads selection;
  // anything else is an unknown operation.
  const char* input_name = op == "generate" ? "prompt"
                           : op == "continue" || op == "summarize" ? "context"
                           : op == "improve" ? "selection"
                                             : nullptr;
  if (!input_name) return error_reply(400, "Unknown AI operation.");
  auto input_it = body.find(input_name);
  // A missing or non-string input gets a message specific to the operation.
  if (input_it == body.end() || !input_it->is_string()) {
    if (op == "generate") return error_reply(400, "Enter a prompt first.");
    if (op == "improve") return error_reply(400, "Select some text in the editor first.");
    return error_reply(400, "The request carries no document.");
  }
  const auto& input = input_it->get_ref<const std::string&>();
  // Blank prompts and selections are refused here, whether or not a model is configured.
  if (op == "generate" && trim(input).empty()) return error_reply(400, "Enter a prompt first.");
  if (op == "improve" && trim(input).empty()) return error_reply(400, "Select some text in the editor first.");

  if (!writer.model) {
    if (op == "summarize") return summarize_here(input);
    if (op == "improve") return improve_here(input, writer.speller);
    return error_reply(503, "The AI writer is not configured on this server.");
  }

  // Only a generate prompt is trimmed before sending; documents and selections go as given.
  auto answer = ask_model(*writer.model, model_request(*writer.model, op, op == "generate" ? trim(input) : input));
  using Outcome = ModelAnswer::Outcome;
  // Unreachable and refused share one 502, while a timeout gets 504.
  switch (answer.outcome) {
    case Outcome::timed_out: return error_reply(504, "The AI writer took too long to answer. Try again.");
    case Outcome::unreachable:
    case Outcome::refused: return error_reply(502, "The AI writer is not available right now. Try again later.");
    case Outcome::unreadable: return error_reply(502, "The AI writer's answer could not be read. Try again.");
    case Outcome::answered: break;
  }
  auto blocks = blocks_from_model_content(answer.content);
  // An answer that leaves no usable block after checking is also treated as unreadable.
  if (blocks.empty()) return error_reply(502, "The AI writer's answer could not be read. Try again.");
  return blocks_reply(std::move(blocks));
}

}  // namespace slatewise::server
