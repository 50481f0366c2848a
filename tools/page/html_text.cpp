/*
 * Escapes text for HTML in one pass over its bytes, the returning form built on the appending one.
 */
#include "page/html_text.h"

namespace talmira::tools {

std::string escapeHtml(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  appendEscapedHtml(escaped, text);
  return escaped;
}

// The text must not view `out` itself, whose storage may move as it grows.
void appendEscapedHtml(std::string& out, std::string_view text) {
  // The runs between the characters to escape go in whole.
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char* reference = nullptr;
    switch (text[i]) {
      case '&': reference = "&amp;"; break;
      case '<': reference = "&lt;"; break;
      case '>': reference = "&gt;"; break;
      case '"': reference = "&quot;"; break;
      case '\'': reference = "&#39;"; break;
      // This continues the for loop, so an ordinary byte just lengthens the pending run.
      default: continue;
    }
    out.append(text.substr(start, i - start));
    out += reference;
    start = i + 1;
  }
  // For "a<b" the loop has appended "a" and "&lt;", and this adds "b".
  out.append(text.substr(start));
}

}  // namespace talmira::tools
