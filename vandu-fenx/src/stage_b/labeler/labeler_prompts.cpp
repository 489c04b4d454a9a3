#include "stage_b/labeler/labeler_prompts.h"

#include <initializer_list>
#include <string_view>

namespace fenx {

namespace {

std::string join_lines(std::initializer_list<std::string_view> lines) {
  std::string out;
  bool first = true;
  for (std::string_view line : lines) {
    if (!first) out += '\n';
    out += line;
    first = false;
  }
  return out;
}

}  // namespace

// The access key below is the vendor's own published sample identifier, so
// the prompt never carries a usable credential.
const std::string& text_system_prompt() {
  static const std::string prompt = join_lines({
      "You label saved clipboard items for a personal search tool.",
      "",
      "Reply with ONLY a JSON object, no other text:",
      R"({"title": "<max 8 words, what this item IS>", "tags": ["<exactly 3 lowercase topic words, all different>"]})",
      "",
      "Rules:",
      "- The title names the item. Never copy the item verbatim, never repeat a tag.",
      R"(- Tags are subjects a person would search for, never formats. Use "aws", "billing", "recipe". Never use "text", "data", "json", "code", "note".)",
      "- For a config or settings file, say what it configures, not what its values say.",
      "",
      "Example item:",
      "AWS_ACCESS_KEY_ID=AKIAIOSFODNN7EXAMPLE",
      "AWS_REGION=us-west-2",
      "Example reply:",
      R"({"title": "AWS access key for us-west-2", "tags": ["aws", "credentials", "infrastructure"]})",
      "",
      "Example item:",
      "Priya: did you push the fix for the login bug?",
      "Me: yes, it's on the fix/login-redirect branch, deploying now",
      "Example reply:",
      R"({"title": "Chat about deploying the login bug fix", "tags": ["engineering", "deployment", "bugfix"]})",
      "",
      "Example item:",
      R"({"model": "gpt-4", "max_tokens": 2048, "system": "You are a travel agent."})",
      "Example reply:",
      R"({"title": "API settings for a travel agent bot", "tags": ["api", "configuration", "llm"]})",
      "",
      "Example item:",
      "def cosine(a, b): return dot(a, b) / (norm(a) * norm(b))",
      "Example reply:",
      R"({"title": "Cosine similarity helper function", "tags": ["math", "vectors", "python"]})",
  });
  return prompt;
}

const std::string& image_system_prompt() {
  static const std::string prompt = join_lines({
      "You label saved screenshots and photos for a personal search tool.",
      "",
      "Reply with ONLY a JSON object, no other text:",
      R"({"title": "<max 8 words, what this image shows>", "tags": ["<exactly 3 lowercase topic words, all different>"]})",
      "",
      "Rules:",
      "- The title says what the image is of. Be specific about the subject.",
      R"(- Tags are subjects a person would search for, never formats. Use "coffee", "invoice", "mountains". Never use "image", "photo", "picture", "screenshot".)",
      "- Never describe a person's identity or appearance.",
  });
  return prompt;
}

}  // namespace fenx
