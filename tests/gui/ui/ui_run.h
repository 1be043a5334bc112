#pragma once
// A whole run of the program whose delivery folder holds a Code folder, and what the cases of
// the dialogs read from the running program.
#include <filesystem>
#include <string>
#include <vector>

#include "core/resource_ids.h"
#include "tests/gui/support/scratch_delivery.h"
#include "tests/support/drive_z.h"

class UiRunTest : public ScratchDeliveryTest {
  protected:
    void SetUp() override;
};

// Seven valid settings with the given destination and size.
std::vector<std::string> SettingsFor(const std::string& destination,
                                     const std::string& size = "60000");
inline const char kDefaultDestination[] = "C:\\Books\\Quorind";

// The process's current directory, read on the interface thread.
std::string CurrentDirectory(Robot& robot);
// g_strDest, read on the interface thread.
std::string Destination(Robot& robot);
// True while the window exists.
bool WindowExists(Robot& robot, win::HWND window);
// The open file dialog's window, for a screenshot.
win::HWND FileDialogWindow(Robot& robot);
