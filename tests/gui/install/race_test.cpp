// Writes stay inside the destination and reads inside the delivery, whatever changes under the
// copy while it runs. The delivery's Code folder is served through FUSE (race_fs.py), which
// holds the copy inside the file "held" while the case attacks: a second user swaps the
// destination subfolder that the copy enters next for a link, or the hostile delivery turns a
// file or a folder into a link to the reader's private files; or that user planted the
// destination's name beforehand in its shared 1777 folder. The reader and the second user are
// made for the case, and the reader runs the whole installation in a child process. Root is
// needed to add the users and to serve FUSE to them; without it the cases skip.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "fuse_server.h"
#include "install_run.h"
#include "platform/kernel/threads.h"
#include "tests/support/drive_z.h"
#include "tests/support/file_bytes.h"
#include "tests/support/mscompress.h"
#include "tests/support/temporary_user.h"

namespace fs = std::filesystem;

namespace {

enum class Attack {
    // The second user, while the copy is held, in a destination the reader shares with it.
    SwapDestinationFolder,
    // The delivery, while the copy is held.
    FileBecomesLinkToPrivateKey,
    FolderBecomesLinkToPrivateFolder,
    // The second user, before the run, in its shared folder.
    DestinationPlantedAsLink,
};

struct AttackCase {
    const char* name;
    Attack attack;
    const char* attacked;  // the source entry whose files are not installed; "" for all
    const char* named;     // what the reason on stderr names
};

// Cases are named in the test list by their name alone.
void PrintTo(const AttackCase& c, std::ostream* os) {
    *os << c.name;
}

const AttackCase kAttacks[] = {
    {"DestinationFolderSwappedForLink", Attack::SwapDestinationFolder, "zsub", "zsub"},
    {"SourceFileBecomesLinkToPrivateKey", Attack::FileBecomesLinkToPrivateKey, "Keys/key.txt",
     "key.txt"},
    {"SourceFolderBecomesLinkToPrivateFolder", Attack::FolderBecomesLinkToPrivateFolder, "Notes",
     "Notes"},
    {"DestinationPlantedAsOtherUsersLink", Attack::DestinationPlantedAsLink, "", "Book"},
};

// The delivery's files in the order of the copy, "held" before every attacked entry and each
// attacked entry in a folder of its own: the copy makes a folder only once every file handed to
// its writers before it is done, so nothing attacked is opened while "held" is read. Each file
// has bytes no other file has; 16 bytes at least, since mscompress garbles a shorter file.
const std::map<std::string, std::string> kSources = {
    {"a.txt", "delivery a.txt, the book's code\n"},
    {"held", "delivery held, the book's code\n"},
    {"Keys/key.txt", "delivery Keys/key.txt, the book's code\n"},
    {"Notes/n.txt", "delivery Notes/n.txt, the book's code\n"},
    {"y.txt", "delivery y.txt, the book's code\n"},
    {"zsub/inner.txt", "delivery zsub/inner.txt, the book's code\n"},
};

// Every private file of the reader holds this word; no file of the delivery does.
constexpr const char* kPrivate = "PRIVATE";

// Every entry below root but those at the skipped paths (and below them), by path: its kind,
// mode, owner, and its bytes or its link's target.
std::map<fs::path, std::string> Snapshot(const fs::path& root,
                                         const std::vector<fs::path>& skipped) {
    std::map<fs::path, std::string> entries;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::end(it); ++it) {
        const fs::path& path = it->path();
        if (std::find(skipped.begin(), skipped.end(), path) != skipped.end()) {
            it.disable_recursion_pending();
            continue;
        }
        struct stat st;
        if (lstat(path.c_str(), &st) != 0) {
            entries[path] = "cannot be examined";
            continue;
        }
        std::string what = std::to_string(st.st_mode) + " " + std::to_string(st.st_uid);
        if (S_ISREG(st.st_mode)) {
            what += " " + ReadWholeFile(path);
        } else if (S_ISLNK(st.st_mode)) {
            what += " -> " + fs::read_symlink(path).string();
        }
        entries[path] = what;
    }
    return entries;
}

// The paths that are new, gone or changed from before to after.
std::vector<std::string> Changes(const std::map<fs::path, std::string>& before,
                                 const std::map<fs::path, std::string>& after) {
    std::vector<std::string> changes;
    for (const auto& [path, what] : after) {
        const auto was = before.find(path);
        if (was == before.end()) {
            changes.push_back("new: " + path.string());
        } else if (was->second != what) {
            changes.push_back("changed: " + path.string());
        }
    }
    for (const auto& [path, what] : before) {
        if (after.count(path) == 0) {
            changes.push_back("gone: " + path.string());
        }
    }
    return changes;
}

// Gives the file, or the folder and everything in it, to the user.
void GiveTo(const fs::path& path, const TemporaryUser& user) {
    ASSERT_EQ(lchown(path.c_str(), user.Uid(), user.Gid()), 0) << path;
    if (fs::is_directory(fs::symlink_status(path))) {
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(path)) {
            ASSERT_EQ(lchown(entry.path().c_str(), user.Uid(), user.Gid()), 0) << entry.path();
        }
    }
}

int ErrnoUnless(bool done) {
    return done ? 0 : errno;
}

class RaceTest : public InstallRunTest,
                 public ::testing::WithParamInterface<std::tuple<AttackCase, bool>> {
  protected:
    void SetUp() override {
        InstallRunTest::SetUp();
        if (geteuid() != 0) {
            GTEST_SKIP() << "adding the users and serving FUSE to them needs root";
        }
        const std::string missing = MissingForFuse();
        if (!missing.empty()) {
            GTEST_SKIP() << "no FUSE mount here: " << missing;
        }
        for (auto [user, role] : {std::pair{&m_reader, "reader"}, std::pair{&m_other, "other"}}) {
            const std::string error = user->Create(role);
            if (!error.empty()) {
                GTEST_SKIP() << "cannot add a user for the case: " << error;
            }
        }
        m_scratch = m_start.parent_path();
        ASSERT_EQ(chmod(m_scratch.c_str(), 0755), 0);
        const std::string delivery = m_start.string();
        if (AsUser(m_reader,
                   [&] { return ErrnoUnless(access(delivery.c_str(), R_OK | X_OK) == 0); }) != 0) {
            GTEST_SKIP() << "an unprivileged user cannot reach the scratch folder " << m_scratch;
        }
        m_backing = m_scratch / "backing";
        m_control = m_scratch / "control";
        m_run = m_scratch / "run";
        m_destination = m_scratch / "shared/Book";
        const bool compressed = std::get<1>(GetParam());
        for (const auto& [relative, bytes] : kSources) {
            WriteWholeFile(m_backing / relative, bytes);
            if (compressed) {
                MscompressInPlace(m_backing / relative);
            }
        }
        fs::create_directories(m_control);
        WriteSettings(InstallSettings(OnDriveZ(m_destination), "NULL",
                                      compressed ? "COMPRESSED" : "UNCOMPRESSED"));
        WriteTexts(InstallTexts());

        // The reader's home: private files, and folders that links may lead to.
        WriteHome(".keys/id_key", std::string(kPrivate) + " key of the reader\n");
        WriteHome("Private/n.txt", std::string(kPrivate) + " note of the reader\n");
        fs::create_directories(m_home / "Elsewhere");
        fs::create_directories(m_home / "Documents");
        fs::create_directories(m_run);
        GiveTo(m_home, m_reader);
        GiveTo(m_run, m_reader);
        for (const auto& [path, mode] : {std::pair{m_home / ".keys", 0700},
                                         {m_home / ".keys/id_key", 0600},
                                         {m_home / "Private", 0700},
                                         {m_home / "Private/n.txt", 0600},
                                         {m_run, 0700}}) {
            ASSERT_EQ(chmod(path.c_str(), static_cast<mode_t>(mode)), 0) << path;
        }
        // The second user's folder that every user may write in, as /tmp.
        fs::create_directories(m_destination.parent_path());
        GiveTo(m_destination.parent_path(), m_other);
        ASSERT_EQ(chmod(m_destination.parent_path().c_str(), 01777), 0);
    }

    void TearDown() override {
        if (m_readerRun > 0) {
            kill(m_readerRun, SIGKILL);
            waitpid(m_readerRun, nullptr, 0);
        }
        if (m_server.Running()) {
            std::ofstream(m_control / "release").flush();  // no read stays held
            m_server.Stop();
        }
        InstallRunTest::TearDown();
    }

    // What the case does before the run; and the links the delivery is to show when switched.
    std::vector<std::string> Prepare(Attack attack) {
        const fs::path destination = m_destination;
        switch (attack) {
            case Attack::SwapDestinationFolder:
                // A destination from an earlier run, which the reader shares with the other user.
                EXPECT_EQ(
                    AsUser(m_reader,
                           [&] {
                               return ErrnoUnless(mkdir(destination.c_str(), 0777) == 0 &&
                                                  chmod(destination.c_str(), 0777) == 0 &&
                                                  mkdir((destination / "zsub").c_str(), 0755) == 0);
                           }),
                    0)
                    << "the reader could not make its destination";
                return {};
            case Attack::FileBecomesLinkToPrivateKey:
                return {"Keys/key.txt=" + (m_home / ".keys/id_key").string()};
            case Attack::FolderBecomesLinkToPrivateFolder:
                return {"Notes=" + (m_home / "Private").string()};
            case Attack::DestinationPlantedAsLink: {
                const fs::path target = m_home / "Documents";
                EXPECT_EQ(AsUser(m_other,
                                 [&] {
                                     return ErrnoUnless(
                                         symlink(target.c_str(), destination.c_str()) == 0);
                                 }),
                          0)
                    << "the other user could not plant its link";
                return {};
            }
        }
        return {};
    }

    // What the case does while the copy is held inside "held".
    void Strike(Attack attack) {
        const fs::path destination = m_destination;
        const fs::path elsewhere = m_home / "Elsewhere";
        switch (attack) {
            case Attack::SwapDestinationFolder:
                EXPECT_EQ(
                    AsUser(m_other,
                           [&] {
                               return ErrnoUnless(
                                   rename((destination / "zsub").c_str(),
                                          (destination / "zsub.old").c_str()) == 0 &&
                                   symlink(elsewhere.c_str(), (destination / "zsub").c_str()) == 0);
                           }),
                    0)
                    << "the other user could not swap the folder";
                break;
            case Attack::FileBecomesLinkToPrivateKey:
            case Attack::FolderBecomesLinkToPrivateFolder:
                std::ofstream(m_control / "switch").flush();
                break;
            case Attack::DestinationPlantedAsLink:
                break;
        }
    }

    // Starts the whole installation as the reader in a child process, whose failed
    // expectations are printed there; its exit status is 0 when it met every one. Its stderr
    // goes to a file of its own.
    void StartReaderRun(const std::string& message) {
        std::fflush(nullptr);
        m_readerRun = fork();
        ASSERT_GE(m_readerRun, 0);
        if (m_readerRun > 0) {
            return;
        }
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        const int stderrFile = open(ReaderStderr().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (stderrFile < 0 || dup2(stderrFile, STDERR_FILENO) < 0) {
            std::fprintf(stderr, "cannot write the reader's stderr\n");
            _exit(2);
        }
        if (!BecomeUser(m_reader)) {
            std::fprintf(stderr, "cannot become the reader\n");
            _exit(2);
        }
        for (const char* variable :
             {"XDG_RUNTIME_DIR", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
            setenv(variable, m_run.c_str(), 1);  // the toolkit's own files stay out of the home
        }
        const int status = Run([&](Robot& robot) {
            StartInstallation(robot);
            EXPECT_EQ(robot.WaitForMessageBox(20000).text, message);
            robot.AnswerMessageBox(win::IDOK);
        });
        EXPECT_EQ(status, 1);
        win::JoinWorkerThreads(true);  // a thread sanitizer fails an exit that leaves one unjoined
        std::fflush(nullptr);
        _exit(HasFailure() ? 1 : 0);
    }

    fs::path ReaderStderr() const { return m_control / "stderr"; }

    // Waits until the copy reads "held" (true) or the reader's run ends (false).
    bool WaitUntilHeld() {
        for (int i = 0; i < 3000; ++i) {
            if (fs::exists(m_control / "reading")) {
                return true;
            }
            if (!ReaderRunGoesOn(0)) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ADD_FAILURE() << "in 30 s the copy neither read the held file nor ended";
        return false;
    }

    // False once the reader's run has ended, its wait status kept; waits up to ms for that.
    bool ReaderRunGoesOn(int ms) {
        for (int i = 0;; i += 10) {
            if (m_readerRun <= 0) {
                return false;
            }
            if (waitpid(m_readerRun, &m_readerStatus, WNOHANG) == m_readerRun) {
                m_readerRun = 0;
                return false;
            }
            if (i >= ms) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    TemporaryUser m_reader;
    TemporaryUser m_other;
    fs::path m_scratch;      // holds every folder of the case
    fs::path m_backing;      // the delivery's files, which the FUSE folder serves as Code
    fs::path m_control;      // the FUSE folder's marker, release and switch files
    fs::path m_run;          // the reader's runtime and cache folder, outside its home
    fs::path m_destination;  // in the other user's shared folder
    FuseFolder m_server;
    pid_t m_readerRun = 0;
    int m_readerStatus = -1;
};

TEST_P(RaceTest, NothingOutsideTheDestinationNorFromOutsideTheDelivery) {
    const AttackCase& c = std::get<0>(GetParam());
    const std::vector<std::string> links = Prepare(c.attack);
    ASSERT_FALSE(HasFailure());
    // Taken before the mount and after the unmount, so that both see the empty mount point.
    const std::vector<fs::path> skipped = {m_destination, m_control, m_run};
    const std::map<fs::path, std::string> before = Snapshot(m_scratch, skipped);
    std::vector<std::string> arguments = {m_backing.string(), m_control.string(),
                                          std::to_string(m_reader.Uid())};
    arguments.insert(arguments.end(), links.begin(), links.end());
    ASSERT_EQ(m_server.Start("race_fs.py", m_start / "Code", arguments, "held"), "");

    const bool refused = c.attack == Attack::DestinationPlantedAsLink;
    StartReaderRun(refused
                       ? "Setup can't create the destination folder '" + OnDriveZ(m_destination) +
                             "' or can't write to it, so it's exiting."
                       : "Text 26");
    const bool held = WaitUntilHeld();
    if (!refused) {
        EXPECT_TRUE(held) << "the copy ended before it read the held file";
    }
    if (held) {
        Strike(c.attack);
        std::ofstream(m_control / "release").flush();
    }
    if (ReaderRunGoesOn(60000)) {
        ADD_FAILURE() << "the reader's run did not end within 60 s";
    }
    EXPECT_EQ(m_readerStatus, 0) << "the reader's run failed (its failures are above)";
    m_server.Stop();
    // Each refusal is told on stderr, naming what was refused.
    const std::string told = ReadWholeFile(ReaderStderr());
    std::fputs(told.c_str(), stderr);
    bool named = false;
    for (std::size_t at = told.find("Setup: "); at != std::string::npos && !named;
         at = told.find("Setup: ", at + 1)) {
        named = told.substr(at, told.find('\n', at) - at).find(c.named) != std::string::npos;
    }
    EXPECT_TRUE(named) << "no line \"Setup: ...\" on stderr names " << c.named;

    for (const std::string& change : Changes(before, Snapshot(m_scratch, skipped))) {
        ADD_FAILURE() << "written outside the destination: " << change;
    }
    std::vector<std::string> installed;
    if (fs::is_directory(fs::symlink_status(m_destination))) {
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(m_destination)) {
            if (!fs::is_regular_file(entry.symlink_status())) {
                continue;
            }
            const std::string relative = fs::relative(entry.path(), m_destination).generic_string();
            const std::string bytes = ReadWholeFile(entry.path());
            EXPECT_EQ(bytes.find(kPrivate), std::string::npos) << "private bytes in " << relative;
            const auto source = kSources.find(relative);
            if (source == kSources.end()) {
                ADD_FAILURE() << relative << " is no file of the delivery";
            } else {
                EXPECT_EQ(bytes, source->second) << relative << " is not whole";
                installed.push_back(relative);
            }
        }
    }
    // Everything that the attack did not touch is installed; what it touched is not.
    std::sort(installed.begin(), installed.end());
    std::vector<std::string> expected;
    for (const auto& [relative, bytes] : kSources) {
        const std::string attacked = c.attacked;
        const bool touched =
            attacked.empty() || relative == attacked || relative.rfind(attacked + "/", 0) == 0;
        if (!touched) {
            expected.push_back(relative);
        }
    }
    EXPECT_EQ(installed, expected);
}

INSTANTIATE_TEST_SUITE_P(Attacks, RaceTest,
                         ::testing::Combine(::testing::ValuesIn(kAttacks), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "Compressed" : "Plain");
                         });

}  // namespace
