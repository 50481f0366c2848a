// Line output files: sequential output through a 512-byte buffer. The
// file's earlier content is cut away at the first flush, so once closed it
// holds exactly what was written since the open. Every failure raises a
// RunFailure with its fixed text.
#pragma once

#include "files/file_slots.h"
#include "platform/platform.h"

#include <span>
#include <string_view>

namespace talmira {

// A file that turns out to be one of `excluded` fails as a refused open
// ("Path/File access error"), its earlier content untouched.
void openOutput(std::string_view name, int slot, std::span<const FileIdentity> excluded = {});
void writeOutput(int slot, std::string_view bytes);

// Writes a line output file's buffer out, cutting the file first if still
// due; a write that comes up short gives OsFault::noRoom. writeOutOutputBuffer
// raises the failure. Neither makes the bytes durable, as flushToDisk does.
OsFault writeOutBuffer(OpenSlot& open);
void writeOutOutputBuffer(int slot);

}  // namespace talmira
