#pragma once
// Helpers of the tool's tests: a scratch copy of the example delivery to break, and files
// written byte for byte.
#include <string>
#include <vector>

#include "tests/support/scratch_folder.h"
#include "tests/unit/kernel/lz_test_support.h"
#include "tool/findings.h"

namespace tooltest {

using lztest::Bytes;

// A scratch folder whose paths are plain strings, as the tool's options and messages take them.
class TempDir {
  public:
    std::string path() const { return m_folder.Path().string(); }
    std::string operator/(const std::string& relative) const { return path() + "/" + relative; }

  private:
    ScratchFolder m_folder{"tool-test"};
};

// SETUP.INI, SETUP.TXT and Code/ of the example, copied into folder.
void CopyExample(const std::string& folder);

// The lines of a text that ends each in CR LF (the last may lack it).
std::vector<std::string> SplitCrLf(const std::string& text);
// The lines of a configuration file of the example; Join puts them back with CR LF.
std::vector<std::string> ExampleLines(const std::string& name);
std::string Join(const std::vector<std::string>& lines, const std::string& end = "\r\n");

void WriteText(const std::string& path, const std::string& text);
std::string ReadText(const std::string& path);

// How often a finding of this severity, file and line whose message holds the text occurs.
int CountFindings(const std::vector<Finding>& findings, Severity severity, const std::string& file,
                  int line, const std::string& text);

// Fails the test for every finding that is more than a note.
void ExpectOnlyNotes(const std::vector<Finding>& findings);

// Runs a command of the shell; its exit status, its standard output in out.
int RunCommand(const std::string& command, std::string* out = nullptr);

// Runs the program with the arguments (each quoted); its exit status, output in out.
int RunTool(const std::string& arguments, std::string* out = nullptr);

// Runs the program in folder, so that the arguments may name folders as a publisher would;
// its exit status, standard output in out and standard error in err. A shell command given as
// before runs first in the same shell ("umask 077").
int RunToolIn(const std::string& folder, const std::string& arguments, std::string& out,
              std::string& err, const std::string& before = "");

// A file of tests/fixtures/tool, whole.
std::string Golden(const std::string& name);

}  // namespace tooltest
