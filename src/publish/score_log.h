// The standings on the console and in the score log talmira.log.
#pragma once

#include "console/console_writer.h"
#include "hostdata/data_directory.h"
#include "hostdata/host_readers.h"
#include "scoring/report_lines.h"

namespace talmira {

// Echoes report lines 2 to lineCount and one closing empty line, and
// rewrites the log with the same lines, each followed by a line feed. A log
// that is one of the host files read fails at its open and stays untouched.
void publishReport(ConsoleWriter& console, const DataDirectory& directory,
                   const ReportLines& report, const HostFiles& read);

}  // namespace talmira
