#pragma once
// The folder of the running program file, which the shipped program makes its current
// directory: a file manager or a disc's autorun starts it elsewhere, and its delivery
// (SETUP.INI, SETUP.TXT, the source folder) lies beside it.
#include <optional>
#include <string>

namespace win {

// The folder of the file that selfLink names (/proc/self/exe), or where that cannot be read (no
// /proc) of argv[0] where it holds a slash, its links resolved; nullopt where neither tells.
std::optional<std::string> ProgramFolderFrom(const char* selfLink, const char* argv0);
// The folder of the running file: ProgramFolderFrom("/proc/self/exe", argv0).
std::optional<std::string> ProgramFolder(const char* argv0 = nullptr);

// Makes that folder the current directory (and $PWD, which names the current directory as it
// was reached). False, with the current directory unchanged, when that fails. Called before
// the current directory changes, since a relative argv[0] is read from it.
bool EnterProgramFolder(const char* argv0 = nullptr);

}  // namespace win
