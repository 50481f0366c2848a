// Children on Windows: CreateProcessW with the three standard handles
// redirected, the command line quoted so that the child's CommandLineToArgvW
// gives back exactly the arguments asked for.
#include "support/child_process.h"

#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/wide_text.h"

namespace talmira::test {

namespace {

HANDLE handleOf(Stream stream) { return reinterpret_cast<HANDLE>(stream); }

Stream streamOf(HANDLE handle) { return reinterpret_cast<Stream>(handle); }

[[noreturn]] void failWith(const std::string& what) {
  throw std::runtime_error(what + ": error " + std::to_string(GetLastError()));
}

// The quoting that CommandLineToArgvW and the C runtime undo: an argument
// without blanks, tabs or quotes stands as it is; any other is quoted, with
// the backslashes before a quote (and before the closing one) doubled.
void appendQuoted(std::wstring& line, const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) {
    line += argument;
    return;
  }
  line += L'"';
  size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

bool sameName(const std::wstring& entry, const std::wstring& prefix) {
  if (entry.size() < prefix.size()) return false;
  return std::equal(prefix.begin(), prefix.end(), entry.begin(),
                    [](wchar_t a, wchar_t b) { return std::towupper(a) == std::towupper(b); });
}

// The parent's environment with the changes made; names ignore letter case.
std::wstring environmentBlock(const std::vector<EnvChange>& changes) {
  std::vector<std::wstring> entries;
  wchar_t* strings = GetEnvironmentStringsW();
  for (const wchar_t* entry = strings; *entry != 0; entry += std::wcslen(entry) + 1) {
    entries.emplace_back(entry);
  }
  FreeEnvironmentStringsW(strings);
  for (const EnvChange& change : changes) {
    const std::wstring prefix = wideText(change.name) + L"=";
    std::erase_if(entries, [&](const std::wstring& entry) { return sameName(entry, prefix); });
    if (change.value) entries.push_back(prefix + wideText(*change.value));
  }
  std::wstring block;
  for (const std::wstring& entry : entries) {
    block += entry;
    block += L'\0';
  }
  block += L'\0';
  return block;
}

// Each stream the child gets is a duplicate that only it inherits; the
// parent's own handles are not inheritable. A missing stream (-1, which as a
// handle would name this process) leaves the child's one closed.
HANDLE inheritable(Stream stream) {
  if (stream == -1) return nullptr;
  HANDLE copy = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), handleOf(stream), GetCurrentProcess(), &copy, 0, TRUE,
                       DUPLICATE_SAME_ACCESS)) {
    failWith("cannot duplicate a standard handle");
  }
  return copy;
}

}  // namespace

ChildId startChild(const ProgramCommand& command, const ChildStreams& streams) {
  if (command.addressSpaceLimit != 0) {
    throw std::runtime_error("no address-space limit for " + command.program + " on Windows");
  }
  const std::wstring program = wideText(command.program);
  std::wstring line;
  appendQuoted(line, program);
  for (const std::string& argument : command.arguments) {
    line += L' ';
    appendQuoted(line, wideText(argument));
  }
  std::wstring environment = environmentBlock(command.environment);
  const std::wstring directory = wideText(command.workingDirectory);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = inheritable(streams.input);
  startup.hStdOutput = inheritable(streams.output);
  startup.hStdError = inheritable(streams.errors);
  PROCESS_INFORMATION process{};
  // Wine on a busy machine now and then fails a start with an internal error
  // and no process made; the start is tried again then.
  BOOL started = FALSE;
  DWORD error = ERROR_INTERNAL_ERROR;
  for (int attempt = 0; !started && error == ERROR_INTERNAL_ERROR && attempt < 5; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    started = CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE,
                             CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, environment.data(),
                             directory.empty() ? nullptr : directory.c_str(), &startup, &process);
    error = GetLastError();
  }
  for (HANDLE copy : {startup.hStdInput, startup.hStdOutput, startup.hStdError}) {
    if (copy != nullptr) CloseHandle(copy);
  }
  if (!started) {
    SetLastError(error);
    failWith("cannot start " + command.program);
  }
  CloseHandle(process.hThread);
  return streamOf(process.hProcess);
}

bool childHasEnded(ChildId child) {
  return WaitForSingleObject(handleOf(child), 0) != WAIT_TIMEOUT;
}

Stream endStreamOf(ChildId) { return -1; }

void killGroup(ChildId child) { TerminateProcess(handleOf(child), 1); }

ChildEnd reapChild(ChildId child) {
  ChildEnd end;
  WaitForSingleObject(handleOf(child), INFINITE);
  DWORD code = 0;
  if (GetExitCodeProcess(handleOf(child), &code)) end.exitStatus = static_cast<int>(code);
  CloseHandle(handleOf(child));
  return end;
}

bool readAvailable(Stream stream, std::string& sink) {
  char buffer[65536];
  while (true) {
    DWORD waiting = 0;
    if (!PeekNamedPipe(handleOf(stream), nullptr, 0, nullptr, &waiting, nullptr)) return false;
    if (waiting == 0) return true;
    DWORD got = 0;
    const DWORD wanted = std::min<DWORD>(waiting, sizeof buffer);
    if (!ReadFile(handleOf(stream), buffer, wanted, &got, nullptr) || got == 0) return false;
    sink.append(buffer, got);
  }
}

void waitReadable(const std::vector<Stream>& streams, std::chrono::milliseconds wait) {
  (void)streams;
  std::this_thread::sleep_for(std::min(wait, std::chrono::milliseconds(1)));
}

Pipe makeOutputPipe() {
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, nullptr, 65536)) failWith("cannot make a pipe");
  return Pipe{streamOf(readEnd), streamOf(writeEnd)};
}

Stream openInputStream(const std::string& path) {
  const std::wstring name = path.empty() ? L"NUL" : wideText(path);
  HANDLE file = CreateFileW(name.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) failWith("cannot open " + (path.empty() ? "NUL" : path));
  return streamOf(file);
}

void closeDescriptor(Stream& stream) {
  if (stream != -1) CloseHandle(handleOf(stream));
  stream = -1;
}

}  // namespace talmira::test
