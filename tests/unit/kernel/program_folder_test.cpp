// The shipped program's start in its own folder: from any current directory the folder of the
// running file becomes the current one, also for the kernel's own idea of it, and a file beside
// the program is found by its plain name.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/kernel/current_dir.h"
#include "platform/kernel/program_folder.h"

namespace {

namespace fs = std::filesystem;

TEST(ProgramFolder, IsTheFolderOfTheRunningFile) {
    EXPECT_EQ(win::ProgramFolder(), fs::canonical(PROGRAM_FOLDER).string());
}

TEST(ProgramFolder, BecomesTheCurrentDirectoryFromElsewhere) {
    const fs::path folder = fs::canonical(PROGRAM_FOLDER);
    const fs::path beside = folder / "program_folder_test.txt";
    std::ofstream(beside) << "beside the program";
    ASSERT_EQ(chdir("/"), 0);
    ASSERT_TRUE(win::EnterProgramFolder());
    EXPECT_EQ(fs::current_path(), folder);
    EXPECT_STREQ(getenv("PWD"), folder.c_str());
    EXPECT_EQ(win::detail::CurrentHostFolder(), folder.string());
    std::string text;
    std::getline(std::ifstream("program_folder_test.txt"), text);
    EXPECT_EQ(text, "beside the program");
    fs::remove(beside);
}

}  // namespace
