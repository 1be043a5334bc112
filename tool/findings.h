#pragma once
// What `setup-tool check` reports: one finding a line, as text or as JSON.
#include <string>
#include <string_view>
#include <vector>

enum class Severity { Note, Warning, Error };

struct Finding {
    Severity severity = Severity::Error;
    std::string strFile;  // "SETUP.INI", "SETUP.TXT" or a path below the source folder
    int nLine = 0;        // the line as an editor numbers it, from 1; 0 for none
    std::string strMessage;
};

// "SETUP.INI:6: error: message", messages of several lines joined into one.
std::string FormatFinding(const Finding& finding);
// {"findings": [...], "errors": n, "warnings": n, "notes": n}
std::string FormatFindingsJson(const std::vector<Finding>& findings);
// True when there is anything but notes.
bool HasProblems(const std::vector<Finding>& findings);
