// The writer pool on its own: every file copied or expanded whole, the results taken back in
// the order the files were handed out, a failed or refused file told in its place, and a stop
// that leaves named only the files before some point of that order.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "engine/writer_pool.h"
#include "platform/kernel/content_hash.h"
#include "platform/kernel/errors.h"
#include "tests/support/file_bytes.h"
#include "tests/support/mscompress.h"
#include "tests/support/random_bytes.h"
#include "tests/support/scratch_folder.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::shared_ptr<const win::FileDescriptor> OpenFolder(const fs::path& path) {
    return std::make_shared<win::FileDescriptor>(
        open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

// The two sides of a copy, and the jobs of its files by name.
struct Copy {
    explicit Copy(const char* name) : scratch(name) {
        fs::create_directories(source);
        fs::create_directories(target);
        targetFolder = OpenFolder(target);
    }

    // The job of a source file, opened as the worker opens it.
    WriteJob Job(const std::string& name, bool compressed = false) const {
        WriteJob job;
        job.source = win::FileDescriptor(open((source / name).c_str(), O_RDONLY | O_CLOEXEC));
        EXPECT_TRUE(job.source.IsOpen()) << name;
        fstat(job.source.Get(), &job.st);
        job.target = win::TargetSlot{targetFolder, target.string(), {}};
        job.target.entry.name = name;
        job.target.entry.exists = lstat((target / name).c_str(), &job.target.entry.st) == 0;
        job.bCompressed = compressed;
        return job;
    }

    // Takes every result, oldest first.
    static std::vector<WriteResult> TakeAll(WriterPool& pool) {
        std::vector<WriteResult> results;
        while (!pool.Empty()) {
            if (std::optional<WriteResult> result = pool.TakeOldest(50ms)) {
                results.push_back(*result);
            }
        }
        return results;
    }

    ScratchFolder scratch;
    fs::path source = scratch / "source";
    fs::path target = scratch / "target";
    std::shared_ptr<const win::FileDescriptor> targetFolder;
};

struct PoolShape {
    const char* name;
    int writers;
    std::size_t window;
};

void PrintTo(const PoolShape& shape, std::ostream* out) {
    *out << shape.name;
}

class WriterPoolTest : public testing::TestWithParam<PoolShape> {};

// Plain and SZDD files of many sizes, a read-only file in a target's place and a file whose
// bytes the manifest does not list among them: each result in its place, every other file
// whole.
TEST_P(WriterPoolTest, WritesEveryFileAndTellsEachInOrder) {
    const PoolShape& shape = GetParam();
    Copy copy("writer-pool");
    const std::atomic<win::BOOL> cancelled{win::FALSE};
    WriterPool pool(shape.writers, shape.window, cancelled);

    struct Expected {
        std::string name;
        std::string bytes;  // what the target must hold
        WriteStatus status;
        win::DWORD error;
    };
    std::vector<Expected> expected;
    std::size_t taken = 0;
    const auto check = [&](const WriteResult& result) {
        const Expected& file = expected[taken++];
        EXPECT_EQ(result.status, file.status) << file.name;
        EXPECT_EQ(result.error, file.error) << file.name;
        if (file.status == WriteStatus::Written) {
            EXPECT_EQ(result.bytes, std::int64_t(file.bytes.size())) << file.name;
        }
    };
    for (int i = 0; i < 60; ++i) {
        const std::string name = "file" + std::to_string(i) + ".dat";
        const std::size_t size = i % 10 == 9 ? std::size_t{3} << 20 : std::size_t(i) * 701;
        const bool compressed = i % 7 == 3;
        // Compressed files hold text with repeats, so that their form differs from their bytes.
        const std::string bytes =
            compressed ? std::string(size, 'a') + "text" : RandomBytes(size, std::uint64_t(i));
        WriteWholeFile(copy.source / name, bytes);
        if (compressed) {
            MscompressInPlace(copy.source / name);
        }
        std::string there;  // what the target holds after the copy when it fails
        if (i == 17) {
            there = "kept";
            WriteWholeFile(copy.target / name, there);
            fs::permissions(copy.target / name, fs::perms::owner_read);
        }
        WriteJob job = copy.Job(name, compressed);
        WriteStatus status = WriteStatus::Written;
        win::DWORD error = win::ERROR_SUCCESS;
        if (i == 17) {
            status = WriteStatus::Failed;
            error = win::ERROR_ACCESS_DENIED;
        } else if (i == 29) {
            job.expected = win::ExpectedContent{bytes.size(), win::HashOf("other bytes")};
            status = WriteStatus::Failed;
            error = win::ERROR_CRC;
        } else if (i % 5 == 0) {
            job.expected = win::ExpectedContent{bytes.size(), win::HashOf(bytes)};
        }
        expected.push_back({name, status == WriteStatus::Written ? bytes : there, status, error});
        pool.Submit(std::move(job));
        // A full window gives the oldest result back before another file goes out.
        if (pool.Full()) {
            std::optional<WriteResult> result;
            while (!(result = pool.TakeOldest(50ms))) {
            }
            check(*result);
            EXPECT_EQ(expected.size() - taken, shape.window - 1);
        }
    }
    for (const WriteResult& result : Copy::TakeAll(pool)) {
        check(result);
    }
    EXPECT_EQ(taken, expected.size());
    for (const Expected& file : expected) {
        SCOPED_TRACE(file.name);
        if (file.bytes.empty() && file.status != WriteStatus::Written) {
            EXPECT_FALSE(fs::exists(copy.target / file.name));
        } else {
            EXPECT_EQ(ReadWholeFile(copy.target / file.name), file.bytes);
        }
    }
    EXPECT_EQ(pool.BytesInFlight(), 0);
}

INSTANTIATE_TEST_SUITE_P(Shapes, WriterPoolTest,
                         testing::Values(PoolShape{"OneWriter", 1, 4},
                                         PoolShape{"FourWriters", 4, 16},
                                         PoolShape{"MoreWritersThanWindow", 8, 3}),
                         [](const testing::TestParamInfo<PoolShape>& info) {
                             return info.param.name;
                         });

// A cancel while a large file is written: what is named is the files before some point of the
// order, every one after it is given up and an existing target there stays as it was.
TEST(WriterPoolStop, NamesOnlyTheFilesBeforeThePointOfTheCancel) {
    for (int round = 0; round < 5; ++round) {
        Copy copy("writer-pool-stop");
        std::atomic<win::BOOL> cancelled{win::FALSE};
        WriterPool pool(4, 64, cancelled);
        const int count = 40;
        for (int i = 0; i < count; ++i) {
            const std::string name = "f" + std::to_string(i);
            WriteWholeFile(copy.source / name,
                           RandomBytes(i == 3 ? std::size_t{48} << 20 : 4096, std::uint64_t(i)));
            WriteWholeFile(copy.target / name, "old");
        }
        // Three files written and taken back, then the large one and the rest handed out and
        // the cancel at once: the large one cannot be whole by then.
        std::vector<WriteResult> results;
        for (int i = 0; i < 3; ++i) {
            pool.Submit(copy.Job("f" + std::to_string(i)));
        }
        while (results.size() < 3) {
            if (std::optional<WriteResult> result = pool.TakeOldest(50ms)) {
                results.push_back(*result);
            }
        }
        for (int i = 3; i < count; ++i) {
            pool.Submit(copy.Job("f" + std::to_string(i)));
        }
        cancelled = win::TRUE;
        for (const WriteResult& result : Copy::TakeAll(pool)) {
            results.push_back(result);
        }
        ASSERT_EQ(results.size(), std::size_t(count));
        for (int i = 0; i < count; ++i) {
            SCOPED_TRACE("f" + std::to_string(i));
            const WriteStatus status = results[std::size_t(i)].status;
            EXPECT_EQ(status, i < 3 ? WriteStatus::Written : WriteStatus::Stopped);
            const bool replaced = ReadWholeFile(copy.target / ("f" + std::to_string(i))) != "old";
            EXPECT_EQ(replaced, status == WriteStatus::Written);
        }
        // Nothing but the files: no temporary file of a file given up is left.
        EXPECT_EQ(std::distance(fs::directory_iterator(copy.target), fs::directory_iterator()),
                  count);
    }
}

// A pool stopped before it starts names nothing; one destroyed with files out gives them up.
TEST(WriterPoolStop, StoppedOrDestroyedPoolNamesNothingMore) {
    Copy copy("writer-pool-stopped");
    const std::atomic<win::BOOL> cancelled{win::FALSE};
    for (int i = 0; i < 8; ++i) {
        WriteWholeFile(copy.source / ("f" + std::to_string(i)), std::string(100, 'x'));
    }
    {
        WriterPool pool(2, 8, cancelled);
        pool.Stop();
        for (int i = 0; i < 4; ++i) {
            pool.Submit(copy.Job("f" + std::to_string(i)));
        }
        for (const WriteResult& result : Copy::TakeAll(pool)) {
            EXPECT_EQ(result.status, WriteStatus::Stopped);
            EXPECT_EQ(result.error, win::ERROR_REQUEST_ABORTED);
        }
    }
    {
        WriterPool pool(2, 8, cancelled);
        for (int i = 4; i < 8; ++i) {
            pool.Submit(copy.Job("f" + std::to_string(i)));
        }
    }
    for (const auto& entry : fs::directory_iterator(copy.target)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "f4" || name == "f5" || name == "f6" || name == "f7") << name;
    }
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(fs::exists(copy.target / ("f" + std::to_string(i))));
    }
}

}  // namespace

namespace {

// A folder on a local disk gets a writer a core, four at most; one on FAT through FUSE, whose
// driver writes one file at a time, gets one.
TEST(WritersFor, OneIntoFatThroughFuseElseOneACoreUpToFour) {
    ScratchFolder scratch("writers-for");
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    EXPECT_EQ(WritersFor(scratch.Path().string(), scratch.Path().string()),
              int(std::min(cores, 4u)));
    const fs::path image = scratch / "stick.img";
    const fs::path stick = scratch / "stick";
    fs::create_directories(stick);
    const std::string mount = "truncate -s 16M '" + image.string() + "' && mkfs.fat '" +
                              image.string() + "' >/dev/null 2>&1 && fusefat -o rw+ '" +
                              image.string() + "' '" + stick.string() + "' >/dev/null 2>&1";
    if (std::system(mount.c_str()) != 0) {
        GTEST_SKIP() << "no fusefat mount here (needs dosfstools, fusefat and /dev/fuse)";
    }
    const int writers = WritersFor(stick.string(), scratch.Path().string());
    umount2(stick.c_str(), MNT_DETACH);
    EXPECT_EQ(writers, 1);
}

}  // namespace
