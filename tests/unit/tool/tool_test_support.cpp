/*
 * Prepares copies of the example delivery and runs the tool on them through the shell. RunTool and
 * RunToolIn each build a command line and hand it to RunCommand, which collects standard output
 * and returns the exit status. The first merges standard error into that output, while the second
 * keeps it apart by way of a file in the working folder. ExampleLines and Join undo each other, so
 * a test can change one line of a configuration file and write it back with WriteText.
 */
#include "tests/unit/tool/tool_test_support.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "tests/support/file_bytes.h"

namespace tooltest {
namespace fs = std::filesystem;

void CopyExample(const std::string& folder) {
    const fs::path source = EXAMPLE_SOURCE_DIR;
    fs::create_directories(folder);
    for (const char* name : {"SETUP.INI", "SETUP.TXT"}) {
        // Throws if the file is already there, so the folder must not yet hold a delivery.
        fs::copy_file(source / name, fs::path(folder) / name);
    }
    fs::copy(source / "Code", fs::path(folder) / "Code", fs::copy_options::recursive);
}

std::vector<std::string> SplitCrLf(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find("\r\n", start);
        end = end == std::string::npos ? text.size() : end;
        lines.push_back(text.substr(start, end - start));
        // Behind a last line without CR LF this passes the end and stops the loop. "a\r\nb" and
        // "a\r\nb\r\n" both give a and b, so Join adds a last line end that was missing.
        start = end + 2;
    }
    return lines;
}

std::vector<std::string> ExampleLines(const std::string& name) {
    return SplitCrLf(ReadText((fs::path(EXAMPLE_SOURCE_DIR) / name).string()));
}

std::string Join(const std::vector<std::string>& lines, const std::string& end) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + end;
    }
    return text;
}

void WriteText(const std::string& path, const std::string& text) {
    WriteWholeFile(path, text);
}

std::string ReadText(const std::string& path) {
    return ReadWholeFile(path);
}

int CountFindings(const std::vector<Finding>& findings, Severity severity, const std::string& file,
                  int line, const std::string& text) {
    int count = 0;
    for (const Finding& f : findings) {
        // File and line must match exactly, the message only in part.
        if (f.severity == severity && f.strFile == file && f.nLine == line &&
            f.strMessage.find(text) != std::string::npos) {
            ++count;
        }
    }
    return count;
}

void ExpectOnlyNotes(const std::vector<Finding>& findings) {
    for (const Finding& finding : findings) {
        EXPECT_EQ(finding.severity, Severity::Note) << FormatFinding(finding);
    }
}

int RunCommand(const std::string& command, std::string* out) {
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        throw std::runtime_error("cannot run " + command);
    }
    std::array<char, 4096> buffer;
    std::string text;
    // Reads to the end before pclose, so that the command can write all its output. Appending by
    // count keeps zero bytes.
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) {
        text.append(buffer.data(), n);
    }
    const int status = pclose(pipe);
    if (out) {
        *out = text;
    }
    // A command ended by a signal has no exit status and gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunTool(const std::string& arguments, std::string* out) {
    return RunCommand(std::string("'") + SETUP_TOOL + "' " + arguments + " 2>&1", out);
}

int RunToolIn(const std::string& folder, const std::string& arguments, std::string& out,
              std::string& err, const std::string& before) {
    // Should be an absolute path, since the shell changes folder before it opens the file while
    // ReadText runs in the test's own. Only the tool's standard error goes there, not that of cd
    // or before.
    const std::string errFile = folder + "/.stderr";
    // Without the runtime folder of a desktop session, where Qt would speak of it.
    const int status = RunCommand(
        "cd '" + folder + "' && " + (before.empty() ? "" : before + " && ") +
            "env -u XDG_RUNTIME_DIR '" + SETUP_TOOL + "' " + arguments + " 2>'" + errFile + "'",
        &out);
    err = ReadText(errFile);
    // Removed so that it does not turn up among the files a test looks at afterwards.
    fs::remove(errFile);
    return status;
}

std::string Golden(const std::string& name) {
    return ReadText((fs::path(TOOL_FIXTURE_DIR) / name).string());
}

}  // namespace tooltest
