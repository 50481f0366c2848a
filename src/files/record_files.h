// Binary record files: byte-addressed reading and writing with 1-based
// positions (position 1 is the first byte). A missing file is created empty,
// and a read that runs past the end fills the rest of its field with zero
// bytes. Each transfer is one system call at the slot's position, straight
// between the caller's field and the file. Every failure raises a RunFailure
// with its fixed text, and the failure of a file call also names the file and
// the system's reason.
#pragma once

#include "platform/platform.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace talmira {

// Opens for reading and writing; where that access is refused, for writing
// only, then for reading only. A file that turns out to be one of `excluded`
// fails as a refused open ("Path/File access error").
void openBinary(std::string_view name, int slot, std::span<const FileIdentity> excluded = {});
// Opens a file that is only read for reading only: tools that watch files
// take one that was open for writing as changed. A file that is no regular
// file (a device, a pipe, a directory), or whose open for reading only is
// refused, is opened as openBinary opens it and fails as it fails; a missing
// file is created empty, then opened for reading only.
void openBinaryForReading(std::string_view name, int slot);
// Opens an existing regular file for reading only, and never creates one: a
// missing file fails ("No such file or directory"), and so does one that is
// no regular file ("Not a regular file"), closed at once, a pipe without
// waiting for a writer.
void openBinaryExisting(std::string_view name, int slot);
// How a reader of files that it never writes opens them.
using ReadingOpen = void (*)(std::string_view name, int slot);
void seekTo(int slot, int32_t position);
void readField(int slot, uint8_t* field, uint16_t length);
void readFieldAt(int slot, int32_t position, uint8_t* field, uint16_t length);
void writeField(int slot, const uint8_t* field, uint16_t length);
void writeText(int slot, std::string_view text);
void writeFieldAt(int slot, int32_t position, const uint8_t* field, uint16_t length);
// Forces what was written to the slot's file to stable storage.
void flushToDisk(int slot);
// The length of the binary record file in the slot when it was opened, or
// locked, in bytes (0 for a device); what the run wrote since is not in it.
int64_t fileLengthAt(int slot);
// Takes the slot's file for this run alone, against every program that
// takes the same lock: waits while another holds it, as waitForLock does,
// then raises "Permission denied". A file opened for reading only is left
// unlocked, as is one on a file system that keeps no locks. The close gives
// the lock up.
void lockExclusively(int slot);
// The identity of the file in the slot; none for a device.
FileIdentity fileIdentityAt(int slot);

}  // namespace talmira
