#pragma once
// A whole run of the program through start-up: the configuration files that a case writes, and
// a robot user that answers every message box of start-up with OK and then leaves through the
// welcome and destination dialogs.
#include <string>
#include <vector>

#include "tests/gui/support/scratch_delivery.h"
#include "tests/support/valid_settings.h"

class SetupRunTest : public ScratchDeliveryTest {
  protected:
    // Runs the program; answers the expected number of start-up message boxes, then leaves.
    // Returns the exit status; the boxes shown are in m_log.
    int RunAnsweringMessages(std::size_t expectedMessages);

    std::vector<win::testing::MessageBoxRecord> m_log;
    // g_hMainWnd while each start-up message box was open.
    std::vector<win::HWND> m_mainWndDuringMessages;
};

// The title that message boxes carry: this program file's name without its extension.
std::string ProgramTitle();

// The texts of the message boxes shown, in order.
std::vector<std::string> Texts(const std::vector<win::testing::MessageBoxRecord>& log);
