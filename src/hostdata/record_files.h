// Every file of a run is opened, read, written and closed through here.
//
// Open files live in numbered slots, 1 to 255. Two kinds of open file:
//  - a binary record file: byte-addressed reading and writing with 1-based
//    positions (position 1 is the first byte); a missing file is created
//    empty, and a read that runs past the end fills the rest of its field
//    with zero bytes. Each transfer is one system call at the slot's
//    position, straight between the caller's field and the file.
//  - a line output file: sequential output through a 512-byte buffer; the
//    earlier content is cut away at the first flush, so once closed the file
//    holds exactly what was written since the open.
// Every failure raises a RunFailure with its fixed text.
#pragma once

#include <cstdint>
#include <string_view>

namespace talmira {

inline constexpr int firstSlot = 1;
inline constexpr int lastSlot = 255;

void openBinary(std::string_view name, int slot);
void seekTo(int slot, int32_t position);
void readField(int slot, uint8_t* field, uint16_t length);
void readFieldAt(int slot, int32_t position, uint8_t* field, uint16_t length);
void writeField(int slot, const uint8_t* field, uint16_t length);
void writeText(int slot, std::string_view text);
void writeFieldAt(int slot, int32_t position, const uint8_t* field, uint16_t length);
// Forces what was written to the slot's file to stable storage.
void flushToDisk(int slot);
// The length of the binary record file in the slot when it was opened, in
// bytes (0 for a device); what the run wrote since is not in it.
int64_t fileLengthAt(int slot);

void openOutput(std::string_view name, int slot);
void writeOutput(int slot, std::string_view bytes);

// Closes the listed slots, the last listed first; a slot that is not open
// is passed over.
void closeFiles(int slot);
void closeFiles(int firstListed, int secondListed);
// Closes whatever is still open at the end of a run, writing out buffered
// output first. A failure here cannot be reported any more: the run is
// already ending, so it is passed over.
void closeAllFiles();

}  // namespace talmira
