// The copy with its files written on the worker, by one writer and by a pool of them: the same
// labels in the same order, the same questions at the same positions of the bar with the same
// answers taking effect, the same outcome and the same tree, run after run.
#include <sys/stat.h>
#include <sys/types.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "engine/copy_progress.h"
#include "engine/copy_tree.h"
#include "engine_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/mscompress.h"
#include "tests/support/random_bytes.h"

namespace fs = std::filesystem;

namespace {

// What a run showed, asked and left behind.
struct RunLog {
    std::vector<std::string> labels;     // file name and target, as shown
    std::vector<std::string> questions;  // file name, sizes and the bar's position when asked
    bool bFailed = false;
    bool bStopped = false;
    bool bYesToAll = false;
    std::map<std::string, std::string> tree;  // below dest: path and bytes ("/" for a folder)

    bool operator==(const RunLog&) const = default;
};

void PrintTo(const RunLog& log, std::ostream* out) {
    *out << "labels:";
    for (const std::string& label : log.labels) {
        *out << ' ' << label;
    }
    *out << "; questions:";
    for (const std::string& question : log.questions) {
        *out << ' ' << question;
    }
    *out << "; failed " << log.bFailed << ", stopped " << log.bStopped << ", yes to all "
         << log.bYesToAll << "; " << log.tree.size() << " entries";
}

struct Scenario {
    const char* name;
    bool compressed;
    // Writes the source tree below src and what dest holds before the copy.
    std::function<void()> make;
    // The answer to the n-th question (from 0).
    std::function<OverwriteAnswer(int)> answer;
};

void PrintTo(const Scenario& scenario, std::ostream* out) {
    *out << scenario.name;
}

fs::path HomeFolder() {
    return std::getenv("HOME");
}

void WriteBelowHome(const std::string& relative, const std::string& bytes) {
    fs::create_directories((HomeFolder() / relative).parent_path());
    WriteWholeFile(HomeFolder() / relative, bytes);
}

// Files of many sizes in three folders, and a dot-folder left behind.
void ManyFiles(bool older) {
    for (int i = 0; i < 90; ++i) {
        const std::string path = "F" + std::to_string(i % 3) + "/file" + std::to_string(i);
        const std::size_t size = i == 40 ? std::size_t{3} << 20 : std::size_t(i) * 97;
        WriteBelowHome("src/" + path, RandomBytes(size, std::uint64_t(i)));
        if (older && i % 4 == 1) {
            WriteBelowHome("dest/" + path, "older");
        }
    }
    WriteBelowHome("src/.hidden/left", "behind");
}

class CopyWritersTest : public EngineTest, public testing::WithParamInterface<Scenario> {
  protected:
    RunLog CopyWith(int writers) {
        const Scenario& scenario = GetParam();
        fs::current_path(Home());
        for (const char* folder : {"src", "dest"}) {
            fs::remove_all(Home() / folder);
        }
        scenario.make();
        if (scenario.compressed) {
            for (const fs::directory_entry& entry :
                 fs::recursive_directory_iterator(Home() / "src")) {
                if (entry.is_regular_file()) {
                    MscompressInPlace(entry.path());
                }
            }
        }
        fs::create_directories(Home() / "dest");
        m_observer = FakeObserver();
        RunLog log;
        int asked = 0;
        m_observer.answer = [&](const OverwriteQuestion& question) {
            log.questions.push_back(question.strFileName + " " + std::to_string(question.nSize1) +
                                    "/" + std::to_string(question.nSize2) + " at " +
                                    std::to_string(m_observer.positions.back()));
            return scenario.answer(asked++);
        };
        EnterFolder("src");
        CopyOptions options = Options();
        options.bCompressed = scenario.compressed;
        options.nWriters = writers;
        const CopyOutcome outcome = CopyWithProgress(options, m_observer);
        fs::current_path(Home());
        for (const FakeObserver::File& file : m_observer.files) {
            log.labels.push_back(file.strFileName + " -> " + file.strTarget);
        }
        log.bFailed = outcome.bFailed;
        log.bStopped = outcome.bStopped;
        log.bYesToAll = outcome.bYesToAll;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(Home() / "dest")) {
            const std::string path = fs::relative(entry.path(), Home() / "dest").string();
            log.tree[path] = entry.is_directory() ? "/" : Read("dest/" + path);
        }
        return log;
    }
};

TEST_P(CopyWritersTest, OnePoolOrOneWriterDoesWhatTheWorkerDoes) {
    const RunLog onTheWorker = CopyWith(-1);
    EXPECT_FALSE(onTheWorker.labels.empty());
    for (const int writers : {1, 4, 4, 4}) {
        SCOPED_TRACE(std::to_string(writers) + " writers");
        EXPECT_EQ(CopyWith(writers), onTheWorker);
    }
}

OverwriteAnswer AlwaysOk(int) {
    return Answer(DialogResult::Ok);
}

const Scenario kScenarios[] = {
    {"Fresh", false, [] { ManyFiles(false); }, AlwaysOk},
    // No, OK in turn, then Yes To All at the fifth question: nothing more is asked.
    {"AnswersInTurn", false, [] { ManyFiles(true); },
     [](int n) {
         return n == 4 ? Answer(DialogResult::Ok, true)
                       : Answer(n % 2 == 0 ? DialogResult::Cancel : DialogResult::Ok);
     }},
    {"Compressed", true, [] { ManyFiles(true); },
     [](int n) { return Answer(n % 3 == 0 ? DialogResult::Cancel : DialogResult::Ok); }},
    // A read-only target and a pipe in a file's place fail; the copy goes on past them.
    {"Refusals", false,
     [] {
         ManyFiles(false);
         WriteBelowHome("dest/F1/file7", "kept");
         chmod((HomeFolder() / "dest/F1/file7").c_str(), 0444);
         mkfifo((HomeFolder() / "src/F2/pipe").c_str(), 0644);
     },
     AlwaysOk},
    // Two names that differ in case only: the second is asked about the first's copy.
    {"CaseTwins", false,
     [] {
         for (int i = 0; i < 40; ++i) {
             WriteBelowHome("src/A/n" + std::to_string(i), std::to_string(i));
         }
         WriteBelowHome("src/A/Data.txt", "upper");
         WriteBelowHome("src/A/DATA.TXT", "shouting");
     },
     [](int n) { return Answer(n == 0 ? DialogResult::Cancel : DialogResult::Ok); }},
};

INSTANTIATE_TEST_SUITE_P(Scenarios, CopyWritersTest, testing::ValuesIn(kScenarios),
                         [](const testing::TestParamInfo<Scenario>& info) {
                             return info.param.name;
                         });

}  // namespace
