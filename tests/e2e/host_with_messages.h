// A game of eleven races, all taking part, whose message files already hold
// two turns' messages, with a record of the calls one clean run makes on its
// files: the ground on which faults are put into whole runs.
#pragma once

#include "game_fixture.h"
#include "support/fault_env.h"
#include "support/host_files.h"
#include "support/message_promise.h"

#include <string>
#include <vector>

namespace talmira::test {

struct HostWithMessages {
  static constexpr int races = 11;
  // The five host files, then the message index, the texts and the log.
  static constexpr const char* names[8] = {hostFiles[0], hostFiles[1], hostFiles[2],
                                           hostFiles[3], hostFiles[4], "messpnt.ext",
                                           "mess.ext",   "talmira.log"};

  HostWithMessages();

  const std::string& oldIndex() const { return files[5]; }
  const std::string& oldTexts() const { return files[6]; }
  int16_t oldCount() const { return wordAt(oldIndex(), 1); }

  // Puts every file back as it was after the two turns.
  void restore() const;

  int callsOf(const std::string& kind) const;
  const FaultLogEntry& call(const std::string& kind, int ordinal) const;
  // The ordinal of the first call of `kind` on `file` after `skip` such calls.
  int ordinalOf(const std::string& kind, const std::string& file, int skip = 0) const;

  RunResult runWith(const FaultSpec& fault) const;

  // The message files keep their promise after a run that may have failed:
  // they count the old messages, or the old and all eleven new ones. Gives
  // the count, or -1 when the promise is broken.
  int16_t expectCountedAsBefore(const std::string& what) const;
  // Entries from..to (counted from 0) are messages of the report, back to back.
  void expectMessages(const std::string& index, const std::string& texts, int16_t from, int16_t to,
                      const std::string& what) const;
  // A clean run appends its eleven messages, keeping the promise over what
  // the files counted before it, `counted` messages.
  void expectCleanRunRecovers(int16_t counted, const std::string& what) const;

  TempDir dir;
  std::string files[8];     // as the two turns left them
  std::string messageText;  // the encoded report every new message carries
  NewMessages newMessages;  // those of a run: each turn's recipients, with that text
  std::vector<FaultLogEntry> calls;
};

}  // namespace talmira::test
