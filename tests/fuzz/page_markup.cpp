/*
 * Scans a page in one pass, with a Scan carrying the position, the stack of open elements and the
 * first error. The loop in scanPage looks at the next byte and hands over to readText, readEndTag
 * or readStartTag, each of which moves the position past what it took or fails. Start tags push an
 * element and may mark it for capture, end tags pop it, and text in between goes to the innermost
 * element so marked.
 */
#include "page_markup.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace talmira::fuzz {

namespace {

constexpr std::string_view doctype = "<!DOCTYPE html>\n";

// The places whose text is kept.
enum class Capture { none, title, head, race, legend };

// The place is kept as an index because the lists in the markup grow during the scan, which could
// leave a pointer dangling.
struct Open {
  std::string name;
  Capture capture = Capture::none;
  size_t index = 0;  // into the list that the capture fills
};

struct Scan {
  const std::string& page;
  PageMarkup& markup;
  size_t at = 0;
  std::vector<Open> open;
  std::string wrong;

  // Keeps the first message only, and returns false so that a reader can return the call itself.
  bool fail(const std::string& what) {
    if (wrong.empty()) wrong = what + " at byte " + std::to_string(at);
    return false;
  }
  bool inside(std::string_view name) const {
    return std::any_of(open.begin(), open.end(), [&](const Open& o) { return o.name == name; });
  }
};

// Whether the page goes on with `text` at `at`, compared a byte at a time: libFuzzer would take
// each memcmp for a comparison of the code under test.
bool goesOnWith(const std::string& page, size_t at, std::string_view text) {
  // The min keeps the unsigned subtraction from wrapping when at lies past the end; nothing is
  // left then, and the answer is false.
  if (page.size() - std::min(at, page.size()) < text.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (page[at + i] != text[i]) return false;
  }
  return true;
}

bool nameCharacter(char c, bool first) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (!first && ((c >= '0' && c <= '9') || c == '-' || c == ':'));
}

std::string nameAt(Scan& scan) {
  const size_t start = scan.at;
  while (scan.at < scan.page.size() && nameCharacter(scan.page[scan.at], scan.at == start)) {
    ++scan.at;
  }
  return scan.page.substr(start, scan.at - start);
}

// Text up to `end` (a < or a closing quote), its references decoded.
bool decodedText(Scan& scan, char end, std::string& text) {
  static constexpr std::array<std::pair<std::string_view, char>, 5> references = {
      {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}}};
  const std::string& page = scan.page;
  // Stops on the end character without taking it, and also succeeds where the page runs out, so a
  // caller that needs the end character has to check for it.
  while (scan.at < page.size() && page[scan.at] != end) {
    const char c = page[scan.at];
    // An apostrophe is the program's own inside a quoted attribute value (the policy's sources).
    if (c == '<' || c == '>' || c == '"' || (c == '\'' && end == '<')) {
      return scan.fail("a bare " + std::string(1, c));
    }
    if (c != '&') {
      text += c;
      ++scan.at;
      continue;
    }
    const auto found = std::find_if(references.begin(), references.end(), [&](const auto& r) {
      return goesOnWith(page, scan.at, r.first);
    });
    if (found == references.end()) return scan.fail("an & that begins no reference");
    // Decoded once only, as the scan goes on behind the reference: &amp;lt; gives the text &lt;
    // and not a bare <.
    text += found->second;
    scan.at += found->first.size();
  }
  return true;
}

std::string* captured(Scan& scan) {
  // Innermost first; an element without a capture passes the search on to the one around it, so
  // text in a nested element still counts for the heading or race cell that holds it.
  for (auto o = scan.open.rbegin(); o != scan.open.rend(); ++o) {
    switch (o->capture) {
      case Capture::none: continue;
      case Capture::title: return &scan.markup.title;
      case Capture::head: return &scan.markup.heads[o->index];
      case Capture::race: return &scan.markup.races[o->index];
      case Capture::legend: return &scan.markup.legend[o->index].second;
    }
  }
  return nullptr;
}

bool readText(Scan& scan) {
  std::string text;
  if (!decodedText(scan, '<', text)) return false;
  if (std::string* into = captured(scan)) *into += text;
  return true;
}

bool readEndTag(Scan& scan) {
  scan.at += 2;
  const std::string name = nameAt(scan);
  if (scan.at >= scan.page.size() || scan.page[scan.at] != '>')
    return scan.fail("a broken end tag");
  ++scan.at;
  // Only the innermost open element may be closed, which is what enforces proper nesting.
  if (scan.open.empty() || scan.open.back().name != name) {
    return scan.fail("</" + name + "> closes no open " + name);
  }
  scan.open.pop_back();
  return true;
}

// The style element's content, raw text up to its end tag.
bool readStyle(Scan& scan) {
  size_t end = scan.at;
  while (end < scan.page.size() && !goesOnWith(scan.page, end, "</style>")) ++end;
  if (end == scan.page.size()) return scan.fail("a style element without its end");
  scan.markup.styles.insert(scan.page.substr(scan.at, end - scan.at));
  // The position is left on the end tag, which the main loop reads next and so pops the style
  // element.
  scan.at = end;
  return true;
}

void startCapture(Scan& scan, Open& element,
                  const std::vector<std::pair<std::string, std::string>>& attributes) {
  auto has = [&](const char* name, const char* value) {
    return std::find(attributes.begin(), attributes.end(),
                     std::pair<std::string, std::string>(name, value)) != attributes.end();
  };
  // The element itself is not on the stack yet, so the top is its parent.
  const std::string parent = scan.open.empty() ? "" : scan.open.back().name;
  if (element.name == "title" && parent == "head") {
    element.capture = Capture::title;
  } else if (element.name == "h1" || element.name == "h2") {
    element.capture = Capture::head;
    element.index = scan.markup.heads.size();
    scan.markup.heads.emplace_back();
  } else if (element.name == "th" && has("scope", "row") && has("class", "race")) {
    element.capture = Capture::race;
    element.index = scan.markup.races.size();
    scan.markup.races.emplace_back();
  } else if (element.name == "li" && !attributes.empty() && attributes[0].first == "data-race") {
    // The race number is taken from the first attribute, so data-race has to stand there.
    element.capture = Capture::legend;
    element.index = scan.markup.legend.size();
    int64_t race = 0;
    for (const char c : attributes[0].second) race = race * 10 + (c - '0');
    scan.markup.legend.emplace_back(race, "");
  }
}

bool readStartTag(Scan& scan) {
  const std::string& page = scan.page;
  ++scan.at;
  Open element{nameAt(scan), Capture::none, 0};
  if (element.name.empty()) return scan.fail("a < that opens no tag");
  if (!scan.open.empty() && scan.open.back().name == "title") return scan.fail("a tag in a title");
  scan.markup.elements.insert(element.name);
  std::vector<std::pair<std::string, std::string>> attributes;
  bool closed = false;
  for (;;) {
    if (goesOnWith(page, scan.at, ">")) {
      ++scan.at;
      break;
    }
    if (goesOnWith(page, scan.at, "/>")) {
      scan.at += 2;
      closed = true;
      break;
    }
    // Exactly one space goes before each attribute: a second space, or one before the closing >,
    // leaves an empty name and fails below.
    if (!goesOnWith(page, scan.at, " ")) return scan.fail("a tag broken off");
    ++scan.at;
    std::string name = nameAt(scan);
    if (name.empty()) return scan.fail("an attribute without a name");
    std::string value;
    // An attribute without a value is allowed and keeps "".
    if (goesOnWith(page, scan.at, "=\"")) {
      scan.at += 2;
      if (!decodedText(scan, '"', value)) return false;
      if (scan.at >= page.size()) return scan.fail("an attribute value without its end");
      ++scan.at;
    }
    scan.markup.elements.insert(element.name + " " + name);
    attributes.emplace_back(std::move(name), std::move(value));
  }
  if (closed) {
    // A self-closed element is never pushed, as no end tag will follow; the svg has to be open
    // already, so a self-closed svg does not count as its own surroundings.
    return scan.inside("svg") || scan.fail("a closing slash outside an svg");
  }
  // These have no end tag, so pushing them would break the nesting.
  if (element.name == "meta" || element.name == "link") return true;
  startCapture(scan, element, attributes);
  scan.open.push_back(std::move(element));
  // The name is read from the stack because element has been moved from. A style's content is
  // taken at once, before the main loop could treat it as text and reject a bare > or quote in it.
  return scan.open.back().name != "style" || readStyle(scan);
}

}  // namespace

// Adds to what markup already holds, and on an error leaves in it what was gathered up to there.
std::string scanPage(const std::string& page, PageMarkup& markup) {
  Scan scan{page, markup, 0, {}, {}};
  if (!goesOnWith(page, 0, doctype)) return "no doctype at the start";
  scan.at = doctype.size();
  while (scan.at < page.size()) {
    bool read = false;
    if (page[scan.at] != '<') {
      read = readText(scan);
    } else if (goesOnWith(page, scan.at, "</")) {
      read = readEndTag(scan);
    } else {
      read = readStartTag(scan);
    }
    if (!read) return scan.wrong;
    // With no element open, a single line feed must be all that is left. Text ahead of the first
    // element fails here too, since it leaves the stack empty.
    if (scan.open.empty() && (page.size() != scan.at + 1 || page[scan.at] != '\n')) {
      return scan.fail("anything but a line end after the html element"), scan.wrong;
    }
    if (scan.open.empty()) break;
  }
  if (!scan.open.empty()) return "the page ends inside " + scan.open.back().name;
  return "";
}

}  // namespace talmira::fuzz
