// One whole installation of the delivery in the current folder (SETUP.INI, SETUP.TXT, the source
// folder), timed, with the peak resident memory of the process:
//
//   bench_install gui [time-out seconds = 600]
//       the whole program, driven by the robot user: welcome OK, destination OK; timed from
//       the press of OK in the destination dialog to the finished dialog (which it then
//       closes). HOME names drive C:, as for the program.
//   bench_install engine <destination> <0|1 compressed> [writers]
//       the engine alone, with no window: the destination path, the measure of the tree, the
//       tree copy and the final sync, as the worker and the completion run them; writers, when
//       given, sets the copy's writers (0 as the system allows, -1 none: all on the worker).
//
// Prints one line: "seconds <wall time> peak_kib <peak resident KiB>", for the engine alone
// followed by "sync_seconds <the final sync's part of it>". Exits non-zero when the run did not
// end in the finished dialog, or a copy failed.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "core/resource_ids.h"
#include "engine/copy_observer.h"
#include "engine/copy_progress.h"
#include "engine/copy_tree.h"
#include "engine/destination_path.h"
#include "engine/manifest_check.h"
#include "platform/kernel/files.h"
#include "platform/kernel/paths.h"
#include "platform/testing/robot.h"
#include "res/setup_resources.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    std::string mode;
    int timeoutSeconds = 600;
    std::string destination;
    bool compressed = false;
    int writers = 0;
};

Options s_options;
double s_seconds = -1;
double s_syncSeconds = -1;  // the engine alone's final sync

// The high-water mark of this program's own memory: unlike getrusage's, it does not start from
// the resident size of the process that started it.
long PeakKib() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::atol(line.c_str() + 6);
        }
    }
    return -1;
}

// The engine alone has no window: nothing is shown, and an existing file is replaced.
class NoScreen : public CopyObserver {
  public:
    win::HWND Window() const override { return nullptr; }
    void ShowFile(const std::string&, const std::string&) override {}
    void ShowPosition(int) override {}
    OverwriteAnswer AskOverwrite(const OverwriteQuestion&) override {
        return {DialogResult::Ok, win::FALSE};
    }
    void CopyBegins(const DeliveryFacts&) override {}
    void ShowStopMessage(const std::string&) override {}
};

double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

TEST(BenchInstall, WholeProgram) {
    if (s_options.mode != "gui") {
        GTEST_SKIP() << "engine alone";
    }
    const int timeoutMs = s_options.timeoutSeconds * 1000;
    win::testing::Robot::Run(
        SetupResources(),
        [&](win::testing::Robot& robot) {
            robot.Press(robot.WaitForDialog(IDD_WELCOME), win::IDOK);
            const win::HWND destination = robot.WaitForDialog(IDD_DESTINATION);
            const Clock::time_point start = Clock::now();
            robot.Press(destination, win::IDOK);
            const win::HWND finished = robot.WaitForDialog(IDD_FINISHED, timeoutMs);
            s_seconds = Since(start);
            robot.Press(finished, win::IDOK);
        },
        timeoutMs + 30000);
}

TEST(BenchInstall, EngineAlone) {
    if (s_options.mode != "engine") {
        GTEST_SKIP() << "whole program";
    }
    win::CEvent evCancel;
    const std::atomic<win::BOOL> bCancelled{win::FALSE};
    const Clock::time_point start = Clock::now();
    // As the worker does: the delivery's manifest, when it has one, read in the start directory.
    const std::optional<ManifestParse> manifest = ReadDeliveryManifest();
    // As the worker does: the destination made and held open, the copy writing through it.
    const std::unique_ptr<win::TargetFolder> destination =
        OpenDestinationPath(s_options.destination);
    ASSERT_TRUE(destination);
    const CopyOptions options{.strSource = "Code",
                              .strDest = s_options.destination,
                              .bCompressed = s_options.compressed,
                              .evCancel = evCancel,
                              .bCancelled = bCancelled,
                              .pManifest = manifest ? &*manifest : nullptr,
                              .pDestination = destination.get(),
                              .nWriters = s_options.writers};
    NoScreen observer;
    ASSERT_TRUE(win::SetCurrentDirectory(options.strSource.c_str()));
    // As the worker does, with no window to show the progress in.
    CopyOutcome outcome;
    {
        const win::BackgroundWriteBack writeBack(options.strDest.c_str());
        outcome = CopyWithProgress(options, observer);
    }
    const Clock::time_point syncStart = Clock::now();
    win::SyncFileSystem(options.strDest.c_str());
    s_syncSeconds = Since(syncStart);
    s_seconds = Since(start);
    EXPECT_FALSE(outcome.bFailed);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: bench_install gui [time-out s] | engine <dest> <0|1> [writers]\n");
        return 2;
    }
    s_options.mode = argv[1];
    if (s_options.mode == "gui" && argc > 2) {
        s_options.timeoutSeconds = std::atoi(argv[2]);
    } else if (s_options.mode == "engine" && argc > 3) {
        s_options.destination = argv[2];
        s_options.compressed = std::atoi(argv[3]) != 0;
        s_options.writers = argc > 4 ? std::atoi(argv[4]) : 0;
    } else if (s_options.mode != "gui") {
        std::fprintf(stderr,
                     "usage: bench_install gui [time-out s] | engine <dest> <0|1> [writers]\n");
        return 2;
    }
    ::testing::GTEST_FLAG(brief) = true;
    const int status = RUN_ALL_TESTS();
    if (status != 0 || s_seconds < 0) {
        return 1;
    }
    std::printf("seconds %.6f peak_kib %ld", s_seconds, PeakKib());
    if (s_syncSeconds >= 0) {
        std::printf(" sync_seconds %.6f", s_syncSeconds);
    }
    std::printf("\n");
    return 0;
}
