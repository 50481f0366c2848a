// The standings fuzzer's own scanner of a page, strict to the markup that the program writes:
// the doctype, then elements nested properly (meta and link void, a closing slash only inside an
// svg), attributes in double quotes, no tag inside a title, and in text and attribute values no <,
// no
// >, no quote and no & but in one of the five references that the program writes; no apostrophe
// in text either (the program's own stand in attribute values). The style element's content is
// kept as it is. What a page is made of is compared with what the program writes for harmless
// names; the text of a few places is decoded, so that a name can be found there as it is.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace talmira::fuzz {

struct PageMarkup {
  std::set<std::string> elements;  // "svg": the elements; "svg viewBox": their attributes
  std::set<std::string> styles;    // the content of each style element
  std::string title;               // the head's title
  std::vector<std::string> heads;  // each h1 and h2
  std::vector<std::string> races;  // each th of a row's race, in the page's order
  std::vector<std::pair<int64_t, std::string>> legend;  // each legend item: data-race, text
};

// The page's markup; "" when it scans, else what breaks the rules above.
std::string scanPage(const std::string& page, PageMarkup& markup);

}  // namespace talmira::fuzz
