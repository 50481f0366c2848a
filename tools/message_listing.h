#pragma once

#include <ostream>
#include <string>
#include <vector>

// The host's two message files as read from disk, with the names under which they were found.
struct MessageFiles {
  std::string indexName;
  std::vector<unsigned char> index;
  std::string textName;
  std::vector<unsigned char> text;
};

// Writes the listing described at the top of talmira_messages.cpp to out. Returns true when the
// count and everything it counts are sound.
bool listMessages(const MessageFiles& files, std::ostream& out);
