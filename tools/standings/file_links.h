// The relative addresses by which the page links the history and the feed, and the feed the
// page: a file's name, where it sits in the other's folder.
#pragma once

#include <string>
#include <string_view>

namespace talmira::tools {

// The bytes as a URI's path segment holds them (RFC 3986): the unreserved characters (letters,
// digits, "-", ".", "_", "~") as they are, every other byte as %XX with upper-case digits.
std::string percentEncoded(std::string_view bytes);

// The address of the file at `path` from the file at `from`: its name, percent-encoded, where
// the two sit in one folder by path (the same folder once "." and ".." are resolved, spelled
// alike); "" otherwise. A name that cannot be normalised raises its RunFailure.
std::string addressBeside(const std::string& from, const std::string& path);

}  // namespace talmira::tools
