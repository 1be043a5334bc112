#pragma once
// What `setup-tool check` reports: one finding a line, as text or as JSON.
#include <string>
#include <string_view>
#include <vector>

enum class Severity { Note, Warning, Error };

struct Finding {
    Severity severity = Severity::Error;
    std::string strFile;  // a path below the delivery: "SETUP.INI", "Code/README.TXT"
    int nLine = 0;        // the line as an editor numbers it, from 1; 0 for none
    std::string strMessage;
};

// "SETUP.INI:6: error: message", messages of several lines joined into one. With colour, the
// place is bold and the severity in its colour, as compilers show them on a terminal.
std::string FormatFinding(const Finding& finding, bool colour = false);
// True when what is written to the file descriptor should be coloured: it is a terminal,
// NO_COLOR is not set and TERM is not "dumb".
bool UseColour(int fd);
// {"findings": [...], "errors": n, "warnings": n, "notes": n}
std::string FormatFindingsJson(const std::vector<Finding>& findings);
// "0 errors, 1 warning, 3 notes"
std::string FormatSummary(const std::vector<Finding>& findings);
// By file, then by line (a finding of no line first); findings of one line keep their order.
void SortFindings(std::vector<Finding>& findings);
// The path of a file below the folder named as on the command line ("good" and "SETUP.INI" give
// "good/SETUP.INI"), so that an editor finds it from where the tool was run.
std::string PathBelowGiven(const std::string& given, const std::string& relative);
// True when there is anything but notes.
bool HasProblems(const std::vector<Finding>& findings);
