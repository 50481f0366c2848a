// The report as one message for each race that takes part, appended to the
// host's outgoing message files.
#pragma once

#include "hostdata/data_directory.h"
#include "hostdata/host_readers.h"
#include "scoring/report_lines.h"
#include "scoring/standings.h"

#include <cstdint>

namespace talmira {

// Adds 13 to every byte of every line, in place, and gives the total length.
// Raises "Illegal function call" for a byte of 243 or more, which the host's
// form cannot hold.
int16_t encodeReportLines(ReportLines& report);

// A message file that is one of the host files read, or mess.ext that is
// messpnt.ext, fails at its open before a byte is written to it.
void appendHostMessages(const DataDirectory& directory, const Standings& standings,
                        const ReportLines& encoded, int16_t totalLength, const HostFiles& read);

}  // namespace talmira
