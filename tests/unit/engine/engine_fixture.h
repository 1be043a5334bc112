#pragma once
// A temporary drive C: for the engine: $HOME is a fresh folder, emptied before every case, and
// the interface calls that the engine declares are answered by recording fakes.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/overwrite_question.h"

struct FakeInterface {
    struct Question {
        OverwriteQuestion question;
        std::string strCurrentDir;  // host path of the current directory while asked
    };
    std::vector<Question> questions;
    // The answer to each question; OK when not set.
    std::function<OverwriteAnswer(const OverwriteQuestion&)> answer;
    int nCancelledShown = 0;
    int nFinishedShown = 0;
};

extern FakeInterface g_fake;

class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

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
};

OverwriteAnswer Answer(int nResult, bool bYesToAll = false);
