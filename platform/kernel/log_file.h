#pragma once
// A run's log on the reader's disk: the state folder it goes to, and a file that only grows,
// each line (or block of whole lines) handed to the kernel whole as it is written, so that a
// killed run leaves every line written before.
#include <string>
#include <string_view>

#include "platform/kernel/file_descriptor.h"
#include "platform/kernel/types.h"

namespace win {

// $XDG_STATE_HOME where it is an absolute path, else $HOME/.local/state; empty without either.
std::string StateFolder();

class LogFile {
  public:
    LogFile() = default;

    // A new file stem + ext in folder, its missing folders made (mode 0700), never an existing
    // one: stem-2, stem-3, ... where the name is taken. Not open on failure, with the last error.
    static LogFile CreateIn(const std::string& folder, const std::string& stem,
                            const std::string& ext);

    bool IsOpen() const { return m_fd.IsOpen(); }
    const std::string& Path() const { return m_strPath; }
    // The line and its line end in one write; false, with the last error, when it was refused.
    bool WriteLine(std::string_view line) const;
    // Whole lines, each with its line end, in one write (as many as it takes to hand them all
    // over); false, with the last error, when it was refused.
    bool WriteLines(std::string_view lines) const;

  private:
    FileDescriptor m_fd;
    std::string m_strPath;
};

}  // namespace win
