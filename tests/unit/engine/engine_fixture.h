#pragma once
// A temporary drive C: for the engine: $HOME is a fresh folder, emptied before every case. The
// copy gets its options from the case and tells a recording fake observer what it does.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/copy_observer.h"
#include "engine/copy_options.h"
#include "platform/kernel/events.h"

class FakeObserver : public CopyObserver {
  public:
    struct Question {
        OverwriteQuestion question;
        std::string strCurrentDir;  // host path of the current directory while asked
    };
    struct File {
        std::string strFileName;
        std::string strTarget;
    };

    win::HWND Window() const override { return nullptr; }
    void ShowFile(const std::string& strFileName, const std::string& strTarget) override;
    void ShowPosition(int nPosition) override;
    OverwriteAnswer AskOverwrite(const OverwriteQuestion& question) override;
    void EntryDone(const EntryReport& report) override { entries.push_back(report); }

    std::vector<Question> questions;
    std::vector<File> files;           // as shown, in order
    std::vector<int> positions;        // of the bar, as told, in order
    std::vector<EntryReport> entries;  // what became of each entry, as told, in order
    // Called with every file shown, after it is recorded, when set: the copy is between two
    // files there.
    std::function<void(const std::string& strFileName, const std::string& strTarget)> onShowFile;
    // The answer to each question; OK when not set.
    std::function<OverwriteAnswer(const OverwriteQuestion&)> answer;
    // Called with every position told, after it is recorded, when set.
    std::function<void(int)> onPosition;
};

OverwriteAnswer Answer(DialogResult result, bool bYesToAll = false);

class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The copy's options into strDest, plain, with this case's own cancel event and flag.
    CopyOptions Options(const std::string& strDest = "C:\\dest");

    static std::filesystem::path Home();
    // Writes a file below $HOME, creating its folders.
    static void Write(const std::filesystem::path& relative, const std::string& bytes);
    static std::string Read(const std::filesystem::path& relative);
    // Every entry below a folder of $HOME, relative to it; folders end in "/".
    static std::set<std::string> Tree(const std::filesystem::path& relative);
    // Makes $HOME/relative the current directory.
    static void EnterFolder(const std::filesystem::path& relative);
    // Sets the last-write time of a file, in seconds since 1970.
    static void SetWriteTime(const std::filesystem::path& relative, long seconds);

    FakeObserver m_observer;
    win::CEvent m_evCancel;
    std::atomic<win::BOOL> m_bCancelled{win::FALSE};
};
