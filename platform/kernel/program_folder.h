#pragma once
// The folder of the running program file, which the shipped program makes its current
// directory: a file manager or a disc's autorun starts it elsewhere, and its delivery
// (SETUP.INI, SETUP.TXT, the source folder) lies beside it.
#include <optional>
#include <string>

namespace win {

// The folder of /proc/self/exe; nullopt where the kernel does not tell.
std::optional<std::string> ProgramFolder();

// Makes that folder the current directory (and $PWD, which names the current directory as it
// was reached). False, with the current directory unchanged, when that fails.
bool EnterProgramFolder();

}  // namespace win
