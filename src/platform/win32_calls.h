// The Win32 calls through which the file and name halves reach the system,
// as one table of plain function pointers holding the real calls. Tests put
// wrappers in their place to fail a chosen call with a chosen error code;
// nothing else in the program touches this table.
#pragma once

#include "platform/platform.h"

#include <windows.h>

#include <string>

namespace talmira {

struct Win32Calls {
  HANDLE(WINAPI* createFile)
  (LPCWSTR path, DWORD access, DWORD sharing, LPSECURITY_ATTRIBUTES security, DWORD disposition,
   DWORD attributes, HANDLE model);
  BOOL(WINAPI* readFile)(HANDLE file, LPVOID bytes, DWORD count, LPDWORD done, LPOVERLAPPED at);
  BOOL(WINAPI* writeFile)
  (HANDLE file, LPCVOID bytes, DWORD count, LPDWORD done, LPOVERLAPPED at);
  BOOL(WINAPI* setFilePointerEx)
  (HANDLE file, LARGE_INTEGER distance, PLARGE_INTEGER position, DWORD method);
  BOOL(WINAPI* setEndOfFile)(HANDLE file);
  BOOL(WINAPI* flushFileBuffers)(HANDLE file);
  BOOL(WINAPI* closeHandle)(HANDLE file);
  BOOL(WINAPI* lockFileEx)
  (HANDLE file, DWORD flags, DWORD reserved, DWORD countLow, DWORD countHigh, LPOVERLAPPED at);
  BOOL(WINAPI* unlockFileEx)
  (HANDLE file, DWORD reserved, DWORD countLow, DWORD countHigh, LPOVERLAPPED at);
  DWORD(WINAPI* getFileType)(HANDLE file);
  BOOL(WINAPI* getFileSizeEx)(HANDLE file, PLARGE_INTEGER size);
  // Asked for FileIdInfo (the file's identity), FileAttributeTagInfo (its
  // attributes and the tag of a reparse point) and FileBasicInfo.
  BOOL(WINAPI* getFileInformationByHandleEx)
  (HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID information, DWORD size);
  // Only ever given FileBasicInfo, to set a file's attributes.
  BOOL(WINAPI* setFileInformationByHandle)
  (HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID information, DWORD size);
  BOOL(WINAPI* getKernelObjectSecurity)
  (HANDLE object, SECURITY_INFORMATION parts, PSECURITY_DESCRIPTOR descriptor, DWORD size,
   LPDWORD needed);
  BOOL(WINAPI* setKernelObjectSecurity)
  (HANDLE object, SECURITY_INFORMATION parts, PSECURITY_DESCRIPTOR descriptor);
  BOOL(WINAPI* getVolumeInformationByHandle)
  (HANDLE file, LPWSTR name, DWORD nameSize, LPDWORD serial, LPDWORD longestComponent,
   LPDWORD flags, LPWSTR fileSystem, DWORD fileSystemSize);
  // Only ever asked to upper-case names, as the system compares them.
  int(WINAPI* lcMapStringEx)(LPCWSTR locale, DWORD flags, LPCWSTR from, int fromLength, LPWSTR to,
                             int toLength, LPNLSVERSIONINFO version, LPVOID reserved,
                             LPARAM handle);
  DWORD(WINAPI* getFileAttributes)(LPCWSTR path);
  UINT(WINAPI* getDriveType)(LPCWSTR root);
  DWORD(WINAPI* getCurrentDirectory)(DWORD length, LPWSTR buffer);
  // Asked by the host's names only for a drive alone ("D:"), which gives that
  // drive's current directory, never for a whole name; the tools' own files
  // are named as the system resolves them.
  DWORD(WINAPI* getFullPathName)(LPCWSTR name, DWORD length, LPWSTR buffer, LPWSTR* last);
  BOOL(WINAPI* moveFileEx)(LPCWSTR from, LPCWSTR to, DWORD flags);
  BOOL(WINAPI* deleteFile)(LPCWSTR path);
};

extern Win32Calls win32Calls;
extern const Win32Calls realWin32Calls;

// The one mapping of Windows' error codes onto the program's reasons.
OsFault faultOf(DWORD error);
// The fault of a refused open, creation or rename of `path`: CreateFileW
// does not open a directory as a file, it refuses the access.
OsFault openFault(DWORD error, const std::wstring& path);

}  // namespace talmira
