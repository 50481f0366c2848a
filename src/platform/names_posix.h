// What the naming half keeps for one run, and its reset.
#pragma once

namespace talmira {

// Forgets the working directory, which a run asks for once.
void forgetWorkingDirectory();

}  // namespace talmira
