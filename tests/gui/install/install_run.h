#pragma once
// One whole installation in a delivery folder of its own (SETUP.INI, SETUP.TXT, Code/), with a
// home folder of its own as drive C:, driven by the robot user from the welcome to the end.
#include <filesystem>
#include <string>
#include <vector>

#include "core/resource_ids.h"
#include "tests/gui/support/scratch_delivery.h"

class InstallRunTest : public ScratchDeliveryTest {
  protected:
    void SetUp() override;

    // A file below the delivery's Code folder, its folders created.
    void WriteSource(const std::string& relative, const std::string& bytes) const;
    // The same in SZDD form, compressed with mscompress, under its own name.
    void WriteCompressedSource(const std::string& relative, const std::string& bytes) const;

    // The run's installation log, the one file of $XDG_STATE_HOME/Setup, line by line; its path
    // in path when given.
    std::vector<std::string> LogLines(std::filesystem::path* path = nullptr) const;
    // Its lines after the heading, which ends with the destination: the entries, the outcome
    // and the totals.
    std::vector<std::string> LogBody() const;
};

// The lines of a text.
std::vector<std::string> LinesOf(const std::string& text);
// Setup's own lines on standard error, without the offscreen platform's notices.
std::vector<std::string> SetupLines(const std::string& text);

// "Text 0" to "Text 26", with line 18 and line 20 as the formats of the overwrite question.
std::vector<std::string> InstallTexts(std::size_t count = 27);
// Valid settings: source Code, the destination, a shortcut folder, the name "Book Files".
std::vector<std::string> InstallSettings(const std::string& destination,
                                         const std::string& shortcutFolder = "NULL",
                                         const std::string& compression = "UNCOMPRESSED");

// Welcome OK, then destination OK: the copy starts.
void StartInstallation(Robot& robot);
// The overwrite question after previous (nullptr for the first): the last one may still be on
// its way out when the next one opens. A failure of the case when none comes.
win::HWND NextQuestion(Robot& robot, win::HWND previous);
// The text that a line-18 format gives for a name.
inline std::string QuestionText(const std::string& name) {
    return "Replace '" + name + "' (100%)?";
}
// Some lines of text that compress well.
std::string Sample(char seed);
