// talmira.log holds this run's report from its second line on: each line's
// bytes, its closing carriage return included, then a line feed. Nothing
// else: no heading, no end-of-file byte, no empty line after the last.
#include "publish/score_log.h"

#include "files/file_closing.h"
#include "files/line_output.h"

namespace talmira {

namespace {

constexpr int logSlot = 1;

}  // namespace

void publishReport(ConsoleWriter& console, const DataDirectory& directory,
                   const ReportLines& report, const HostFiles& read) {
  openOutput(dataFilePath(directory, "talmira.log"), logSlot, read.identities);
  for (int k = 2; k <= report.lineCount; ++k) {
    std::string_view line = report.lines[k].text();
    writeConsoleText(console, line, ConsoleText::fromDataFiles);
    writeOutput(logSlot, line);
    writeOutput(logSlot, "\n");
  }
  endConsoleLine(console);
  // A whole log (336 bytes at most) fits the buffer of its file, so the
  // close is its first flush: the echo is out before the old log is cut.
  writeOutConsole(console);
  closeFiles(logSlot);
}

}  // namespace talmira
