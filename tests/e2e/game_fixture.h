// A game host's data directory made by the tests: the five host files with
// the races, participation, turn and planets a test asks for, and the
// running of the built talmira on it.
#pragma once

#include "support/build_kind.h"
#include "support/failure_report.h"
#include "support/host_game.h"
#include "support/program_run.h"
#include "support/stored_bytes.h"
#include "support/temp_dir.h"

#include <cstdint>
#include <string>
#include <vector>

namespace talmira::test {

// Three of eleven races taking part (1 Ashvari, 4 Brennic, 7 Corvane) in
// turn 3, each owning planet 1, 2 or 3: on the ring, at the centre, far out.
Game threeRaceGame();

bool endsWith(const std::string& text, const std::string& tail);

// Runs build/talmira with these arguments, standard input from /dev/null.
RunResult runTalmira(const std::vector<std::string>& arguments,
                     const std::string& workingDirectory = "",
                     const std::vector<EnvChange>& environment = {});

// The title block for a data directory as the console shows it (with at
// most 58 bytes of directory text).
std::string titleBlock(const std::string& directoryText);

}  // namespace talmira::test
