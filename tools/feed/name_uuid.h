// Name-based UUIDs of version 8 (RFC 9562, its SHA-256 example): the ids of the feed and its
// entries, which never change for the same name.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace talmira::tools {

using UuidBytes = std::array<std::uint8_t, 16>;

// The namespace of the feed's names, a random UUID of its own.
constexpr UuidBytes feedNamespace = {0xe2, 0x3a, 0xb9, 0x55, 0xeb, 0x07, 0x40, 0x3f,
                                     0x98, 0x69, 0x9c, 0x17, 0x87, 0x90, 0xe5, 0x84};

// The first 16 bytes of the SHA-256 of the namespace's bytes and the name's, with the version
// (8) and the variant (binary 10) set, in the lower-case hex form "5c146b14-3c52-8afd-...".
std::string nameUuid(const UuidBytes& space, std::string_view name);

}  // namespace talmira::tools
