// Closing open files of either kind: the slots a phase names, and whatever
// is still open at the end of a run.
#pragma once

namespace talmira {

// Closes the listed slots, the last listed first; a slot that is not open
// is passed over. A line output file is written out first.
void closeFiles(int slot);
void closeFiles(int firstListed, int secondListed);
// Closes whatever is still open at the end of a run, writing out buffered
// output first. A failure here cannot be reported any more: the run is
// already ending, so it is passed over.
void closeAllFiles();

}  // namespace talmira
