#include "support/program_run.h"

#include <algorithm>

namespace talmira::test {

RunResult runProgram(const RunRequest& request) {
  Stream input = openInputStream(request.inputFile);
  Pipe output{};
  Pipe errors{};
  ChildId pid = -1;
  try {
    output = makeOutputPipe();
    errors = makeOutputPipe();
    pid = startChild(request.command, ChildStreams{input, output.writeEnd, errors.writeEnd, -1});
  } catch (...) {
    for (Stream* fd :
         {&input, &output.readEnd, &output.writeEnd, &errors.readEnd, &errors.writeEnd}) {
      closeDescriptor(*fd);
    }
    throw;
  }
  closeDescriptor(input);
  closeDescriptor(output.writeEnd);
  closeDescriptor(errors.writeEnd);
  // The pipes close a moment before the child can be seen to have ended:
  // the wait below ends with the child itself, not a slice later.
  Stream ended = endStreamOf(pid);

  RunResult result;
  const Clock::time_point deadline = Clock::now() + request.timeout;
  auto readBoth = [&] {
    if (output.readEnd >= 0 && !readAvailable(output.readEnd, result.out))
      closeDescriptor(output.readEnd);
    if (errors.readEnd >= 0 && !readAvailable(errors.readEnd, result.err))
      closeDescriptor(errors.readEnd);
  };
  while (!childHasEnded(pid)) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
      killGroup(pid);
      result.timedOut = true;
      break;
    }
    // Pipe activity wakes us at once; the end itself is seen on the next slice.
    waitReadable({output.readEnd, errors.readEnd, ended},
                 std::min(left, std::chrono::milliseconds(10)));
    readBoth();
  }
  // Everything the program wrote is in the pipes now. A pipe still open
  // after that is held by a leftover child.
  readBoth();
  if (output.readEnd >= 0 || errors.readEnd >= 0) killGroup(pid);
  closeDescriptor(output.readEnd);
  closeDescriptor(errors.readEnd);
  closeDescriptor(ended);
  const ChildEnd end = reapChild(pid);
  result.exitStatus = end.exitStatus;
  result.signal = end.signal;
  return result;
}

}  // namespace talmira::test
