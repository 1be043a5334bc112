// The shipped program's start in its own folder: from any current directory the folder of the
// running file becomes the current one, also for the kernel's own idea of it, and a file beside
// the program is found by its plain name.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/kernel/current_dir.h"
#include "platform/kernel/program_folder.h"
#include "tests/support/scratch_folder.h"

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

// Without /proc (the link cannot be read), argv[0] tells where it holds a slash: read from the
// current directory, links resolved as the kernel's link would be.
TEST(ProgramFolder, WithoutProcComesFromTheProgramsPath) {
    const ScratchFolder scratch("program-folder");
    const fs::path disc = fs::canonical(scratch.Path());
    fs::create_directories(disc / "disc/sub");
    std::ofstream(disc / "disc/sub/Setup") << "program";
    std::ofstream(disc / "Setup") << "a file of the current directory, not the program";
    fs::create_directories(disc / "elsewhere");
    fs::create_symlink(disc / "disc/sub/Setup", disc / "elsewhere/Setup");
    ASSERT_EQ(chdir(disc.c_str()), 0);
    const char* const noProc = "/nonexistent-proc/self/exe";
    const std::string absolute = (disc / "disc/sub/Setup").string();
    struct Case {
        const char* argv0;
        std::optional<std::string> folder;
    };
    const Case cases[] = {
        {"disc/sub/Setup", (disc / "disc/sub").string()},
        {"./disc/sub/../sub/Setup", (disc / "disc/sub").string()},
        {absolute.c_str(), (disc / "disc/sub").string()},
        {"elsewhere/Setup", (disc / "disc/sub").string()},
        {"Setup", std::nullopt},               // found on PATH: no place in it
        {"disc/missing/Setup", std::nullopt},  // names no file
        {nullptr, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(win::ProgramFolderFrom(noProc, c.argv0), c.folder)
            << (c.argv0 != nullptr ? c.argv0 : "no argv[0]");
    }
    // Where the link can be read, it wins over argv[0].
    EXPECT_EQ(win::ProgramFolderFrom("/proc/self/exe", "disc/sub/Setup"),
              fs::canonical(PROGRAM_FOLDER).string());
    ASSERT_EQ(chdir("/"), 0);
}

}  // namespace
