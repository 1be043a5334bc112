/*
 * Records what a copy reports and gives each test case an emptied home folder to work in. The
 * observer logs a call first and then runs the case's hook, so a hook can already read its own
 * entry. File helpers join their paths to the home folder, so they work whatever the current
 * directory, which belongs to the whole process and which EnterFolder moves.
 */
#include "engine_fixture.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>

#include "tests/support/file_bytes.h"
#include "tests/support/scratch_folder.h"

namespace fs = std::filesystem;

void FakeObserver::ShowFile(const std::string& strFileName, const std::string& strTarget) {
    files.push_back({strFileName, strTarget});
    if (onShowFile) {
        onShowFile(strFileName, strTarget);
    }
}

void FakeObserver::ShowPosition(int nPosition) {
    positions.push_back(nPosition);
    if (onPosition) {
        onPosition(nPosition);
    }
}

OverwriteAnswer FakeObserver::AskOverwrite(const OverwriteQuestion& question) {
    // The current directory is noted at the moment of asking, so cases can check which source
    // folder the copy stood in. With no answer set, the reply is OK without Yes To All.
    questions.push_back({question, fs::current_path().string()});
    return answer ? answer(question) : Answer(DialogResult::Ok);
}

OverwriteAnswer Answer(DialogResult result, bool bYesToAll) {
    OverwriteAnswer answer;
    answer.result = result;
    answer.bYesToAll = bYesToAll ? win::TRUE : win::FALSE;
    return answer;
}

namespace {

// One home folder for the whole process, named in $HOME before the first case reads it.
struct HomeScratch {
    HomeScratch() { setenv("HOME", folder.Path().c_str(), 1); }
    ScratchFolder folder{"setup-engine"};
};

const fs::path& HomeFolder() {
    static const HomeScratch home;
    return home.folder.Path();
}

// Initialising this constant calls HomeFolder during start-up, which creates the scratch folder
// and sets HOME.
const bool kHomeReady = !HomeFolder().empty();

}  // namespace

void EngineTest::SetUp() {
    ASSERT_TRUE(kHomeReady);
    fs::current_path(Home());
    for (const fs::directory_entry& entry : fs::directory_iterator(Home())) {
        // A case may leave a folder without owner rights, and its contents could then not be
        // removed; only top-level entries get them back.
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(entry.path());
    }
}

CopyOptions EngineTest::Options(const std::string& strDest) {
    return CopyOptions{
        .strSource = "src", .strDest = strDest, .evCancel = m_evCancel, .bCancelled = m_bCancelled};
}

void EngineTest::TearDown() {
    fs::current_path(Home());
}

fs::path EngineTest::Home() {
    return HomeFolder();
}

void EngineTest::Write(const fs::path& relative, const std::string& bytes) {
    WriteWholeFile(Home() / relative, bytes);
}

std::string EngineTest::Read(const fs::path& relative) {
    return ReadWholeFile(Home() / relative);
}

// Paths are relative to the given folder and folders end in a slash: Sub/b.txt gives "Sub/" and
// "Sub/b.txt". A missing folder gives the same empty set as an empty one.
std::set<std::string> EngineTest::Tree(const fs::path& relative) {
    std::set<std::string> entries;
    const fs::path root = Home() / relative;
    if (!fs::exists(root)) {
        return entries;
    }
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        std::string name = fs::relative(entry.path(), root).generic_string();
        if (entry.is_directory() && !entry.is_symlink()) {
            name += '/';
        }
        entries.insert(name);
    }
    return entries;
}

void EngineTest::EnterFolder(const fs::path& relative) {
    fs::create_directories(Home() / relative);
    fs::current_path(Home() / relative);
}

void EngineTest::SetWriteTime(const fs::path& relative, long seconds) {
    // The first element is the access time, the second the modification time.
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (Home() / relative).c_str(), times, 0), 0);
}
