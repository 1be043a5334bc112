/*
 * Makes reproducible inputs for compression tests, runs the command-line compressor and expander
 * on files, and runs a test body where no disk space is left. The byte makers return exactly the
 * size asked for, so a test can aim at a boundary. A shell command that fails becomes an
 * exception, while the full-disk helper forks and reports only through an exit status.
 */
#include "tests/unit/kernel/lz_test_support.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>

#include "tests/support/file_bytes.h"
#include "tests/support/mscompress.h"
#include "tests/support/private_mounts.h"
#include "tests/support/random_bytes.h"

namespace lztest {
namespace fs = std::filesystem;

Bytes ReadBytes(const std::string& path) {
    return ReadWholeFileBytes(path);
}

void WriteBytes(const std::string& path, const Bytes& data) {
    WriteWholeFile(path, data);
}

Bytes RandomBytes(std::size_t size, unsigned seed) {
    const std::string bytes = ::RandomBytes(size, seed);
    return Bytes(bytes.begin(), bytes.end());
}

// Each word is followed by a blank three times in four and otherwise by a random letter, so
// matches are frequent but irregular.
Bytes Text(std::size_t size, unsigned seed) {
    static const char* const words[] = {"int", "main", "return", "while", "(", ")",     "{",
                                        "}",   ";",    "    ",   "\r\n",  "x", "printf"};
    std::mt19937 random(seed);
    Bytes bytes;
    while (bytes.size() < size) {
        const std::string word = words[random() % std::size(words)];
        bytes.insert(bytes.end(), word.begin(), word.end());
        bytes.push_back(random() % 4 ? ' ' : std::uint8_t('a' + random() % 26));
    }
    // The last word may overshoot, so the surplus is cut.
    bytes.resize(size);
    return bytes;
}

// The loop ends only by growth: block must hold at least one byte unless size is 0.
Bytes Repeated(const Bytes& block, std::size_t size) {
    Bytes bytes;
    while (bytes.size() < size) {
        bytes.insert(bytes.end(), block.begin(), block.end());
    }
    bytes.resize(size);
    return bytes;
}

Bytes ToBytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// Looks at the name itself, so a link to nothing still counts as existing.
bool Exists(const std::string& path) {
    std::error_code ignored;
    return fs::exists(fs::symlink_status(path, ignored));
}

std::vector<std::string> TempFilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        if (name.find(".setup-partial-") != std::string::npos) {
            names.push_back(name);
        }
    }
    return names;
}

namespace {
std::string Quoted(const std::string& path) {
    return "'" + path + "'";
}

void Run(const std::string& command) {
    if (std::system(command.c_str()) != 0) {
        throw std::runtime_error("failed: " + command);
    }
}
}  // namespace

std::string MsCompress(const std::string& path) {
    return MscompressBeside(path).string();
}

Bytes MsExpand(const std::string& path) {
    std::string out = path + ".msexpand";
    Run("msexpand <" + Quoted(path) + " >" + Quoted(out) + " 2>/dev/null");
    Bytes bytes = ReadBytes(out);
    fs::remove(out);
    return bytes;
}

// The length is stored low byte first: 300 becomes 0x2C, 0x01, 0, 0.
Bytes SzddHeader(std::uint32_t length, std::uint8_t mode) {
    return {'S',
            'Z',
            'D',
            'D',
            0x88,
            0xF0,
            0x27,
            0x33,
            mode,
            0,
            std::uint8_t(length),
            std::uint8_t(length >> 8),
            std::uint8_t(length >> 16),
            std::uint8_t(length >> 24)};
}

namespace {
void FillUp(const std::string& path) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    static const char block[4096] = {};
    while (write(fd, block, sizeof block) > 0) {
    }
    close(fd);
}
}  // namespace

int RunInFullTmpfs(const std::string& folder, const std::string& targetContents,
                   const std::function<int()>& check) {
    // Pending stdio text would otherwise be copied into the child and could be printed twice.
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        if (!EnterPrivateMounts() ||
            mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=256k,mode=0700") != 0) {
            _exit(kUnavailable);
        }
        // The target must come before the filler, which leaves no room for it.
        WriteBytes(folder + "/target", ToBytes(targetContents));
        FillUp(folder + "/filler");
        // Leaves without the parent's exit handlers; only the low eight bits of the result
        // survive.
        _exit(check());
    }
    int status = 0;
    // A failed fork or a child killed by a signal gives -1, which no exit status (0 to 255) can
    // equal.
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

}  // namespace lztest
