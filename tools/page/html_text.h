// Text from the data as HTML holds it.
#pragma once
#include <string>
#include <string_view>

namespace talmira::tools {

// The text with &, <, >, " and ' as character references, so that it stays text in an
// element's content and in a quoted attribute alike: no byte of a name can open a tag or end
// an attribute. The bytes are UTF-8 and pass through unchanged otherwise.
std::string escapeHtml(std::string_view text);

// Appends escapeHtml(text) to `out`, as the page is built in one text.
void appendEscapedHtml(std::string& out, std::string_view text);

}  // namespace talmira::tools
