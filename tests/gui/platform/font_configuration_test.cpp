// The shipped program's font configuration: a broken FONTCONFIG_FILE says nothing and changes
// nothing, the system's fonts stay in reach, and Arial is served by Liberation Sans.
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/gui/font_configuration.h"
#include "tests/support/private_mounts.h"

namespace {

// The tests ask fontconfig which family it would serve for a requested name, after the program's
// own configuration is installed. The lookup applies the configuration's substitutions, then the
// defaults, then takes the best match, and copies the family name out before the match that owns
// it is destroyed. One test runs in this process; the other forks a child, which reports by its
// exit status and by what it writes to a pipe.
std::string FamilyServing(const char* family) {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::string served;
    FcChar8* name = nullptr;
    if (match != nullptr && FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch) {
        served = reinterpret_cast<const char*>(name);
    }
    FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return served;
}

TEST(FontConfiguration, ABrokenConfigurationFileIsPassedOverInSilence) {
    setenv("FONTCONFIG_FILE", "/nonexistent/fonts.conf", 1);
    testing::internal::CaptureStderr();
    win::UseOwnFontConfiguration();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    FcFontSet* fonts = FcConfigGetFonts(nullptr, FcSetSystem);
    ASSERT_NE(fonts, nullptr);
    // Matching falls back to another family when the one asked for is absent, so a different name
    // back means that the font is not installed.
    if (FamilyServing("Liberation Sans") != "Liberation Sans") {
        GTEST_SKIP() << "this system has no Liberation Sans (fonts-liberation2)";
    }
    EXPECT_GT(fonts->nfont, 0) << "the system's fonts are out of reach";
    EXPECT_EQ(FamilyServing("Arial"), "Liberation Sans");
    EXPECT_EQ(FamilyServing("ARIAL"), "Liberation Sans");
}

// A system without a font configuration (a minimal one), with a broken FONTCONFIG_FILE too:
// the configuration's own alias serves Arial, and nothing is said.
TEST(FontConfiguration, WithoutTheSystemsConfigurationArialIsStillLiberationSans) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Redirected before anything else, so that whatever the child says on stderr reaches the
        // parent.
        dup2(ends[1], STDERR_FILENO);
        // An empty tmpfs over /etc/fonts hides the system's configuration from the child.
        if (!EnterPrivateMounts() || mount("none", "/etc/fonts", "tmpfs", 0, nullptr) != 0) {
            _exit(77);
        }
        setenv("FONTCONFIG_FILE", "/nonexistent/fonts.conf", 1);
        win::UseOwnFontConfiguration();
        const bool own = FamilyServing("Liberation Sans") == "Liberation Sans";
        // 78 means the font is missing, 0 that Arial is served as expected, 1 that it is not.
        // _exit ends the child without running the exit handlers it inherited from the test
        // program.
        _exit(!own ? 78 : FamilyServing("Arial") == "Liberation Sans" ? 0 : 1);
    }
    // While the parent holds a write end open, read would never report the end of the data.
    close(ends[1]);
    std::string said;
    char buffer[512];
    ssize_t got = 0;
    // Drained before waitpid: a child blocked on a full pipe would never exit.
    while ((got = read(ends[0], buffer, sizeof buffer)) > 0) {
        said.append(buffer, static_cast<std::size_t>(got));
    }
    close(ends[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) {
        GTEST_SKIP() << "no private mount of /etc/fonts here";
    }
    if (WEXITSTATUS(status) == 78) {
        GTEST_SKIP() << "this system has no Liberation Sans (fonts-liberation2)";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0) << "Arial is not served by Liberation Sans";
    EXPECT_EQ(said, "");
}

}  // namespace
