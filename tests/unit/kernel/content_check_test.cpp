/*
 * Checks content hashing first, over bytes in memory, the hexadecimal form and open files, then
 * uses those hashes to judge file copies. A copy test puts a size and hash in force by
 * constructing a win::ContentCheck, then calls win::CopyFile, which is not handed the check: it
 * applies through its scope alone. The check must therefore be alive when the copy runs. A refused
 * copy has to report a checksum error, keep the old target and leave no other file beside it.
 */
#include <fcntl.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/kernel/content_check.h"
#include "platform/kernel/content_hash.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/file_descriptor.h"
#include "platform/kernel/files.h"
#include "tests/support/random_bytes.h"
#include "tests/unit/kernel/temp_tree.h"

namespace {

using kernel_test::TempTree;

TEST(ContentHash, IsSha256InHexadecimal) {
    EXPECT_EQ(win::HashToHex(win::HashOf("")),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(win::HashToHex(win::HashOf("abc")),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // In pieces as at once.
    win::ContentHasher hasher;
    // The split into "a" and "bc" must not show in the result: only the joined bytes count.
    hasher.Add("a");
    hasher.Add("bc");
    EXPECT_EQ(hasher.Finish(), win::HashOf("abc"));
}

TEST(ContentHash, ReadsBackOnlyItsOwnHexadecimalForm) {
    const win::ContentHash hash = win::HashOf("abc");
    EXPECT_EQ(win::HashFromHex(win::HashToHex(hash)), hash);
    const std::string hex = win::HashToHex(hash);
    // In order: 63 digits, 65 digits, the right length in upper case, the right length with a
    // letter that is no digit, and nothing. The hash of "abc" starts with "ba", so the third
    // differs from the valid form only in case.
    for (const std::string& wrong :
         {hex.substr(1), hex + "0", "BA" + hex.substr(2), "g" + hex.substr(1), std::string()}) {
        EXPECT_FALSE(win::HashFromHex(wrong)) << wrong;
    }
}

class ContentHashOfFile : public TempTree {};

// Read whole in pieces, the hash of exactly the size asked for: a file shorter or longer gives
// none, whether it ends inside a piece or at its border.
TEST_F(ContentHashOfFile, HashesExactlyTheSizeAskedFor) {
    for (const std::size_t size :
         {std::size_t{0}, std::size_t{4096}, std::size_t{64} << 10, (std::size_t{1} << 20) + 7}) {
        const std::string content = RandomBytes(size, 5);
        const std::string path = WriteFile(Home("file.bin"), content);
        const win::FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
        ASSERT_GE(file.Get(), 0);
        // The calls share one descriptor with no seek between them, so each must give its result
        // wherever the one before left the file offset.
        EXPECT_EQ(win::HashOpenFileOfSize(file.Get(), size), win::HashOf(content)) << size;
        EXPECT_EQ(win::HashOpenFileOfSize(file.Get(), size + 1), std::nullopt) << size;
        // For an empty file size - 1 would wrap around to the largest std::size_t.
        if (size > 0) {
            EXPECT_EQ(win::HashOpenFileOfSize(file.Get(), size - 1), std::nullopt) << size;
        }
        const std::optional<win::HashedContent> whole = win::HashOpenFile(file.Get());
        ASSERT_TRUE(whole);
        EXPECT_EQ(whole->nSize, size);
        EXPECT_EQ(whole->hash, win::HashOf(content));
    }
}

class ContentCheck : public TempTree {
  protected:
    void SetUp() override {
        TempTree::SetUp();
        WriteFile(Home("dst/old.txt"), "the existing target");
    }
    static win::ExpectedContent Of(const std::string& bytes) {
        return {bytes.size(), win::HashOf(bytes)};
    }
};

// The sizes of the cases: one piece of the read-back; more than one; a large file, hashed beside
// its copy, at the border where that begins, a piece's multiple, and pieces and a few bytes.
constexpr std::size_t kSizes[] = {5000, (1 << 20) + 7, 4 << 20, 8 << 20, (9 << 20) + 4093};

TEST_F(ContentCheck, CommitsAFileThatHoldsTheExpectedBytes) {
    for (const std::size_t size : kSizes) {
        const std::string content = RandomBytes(size, 3);
        WriteFile(Home("src/old.txt"), content);
        // The check needs a name: an unnamed temporary would be destroyed at the end of this
        // statement, before the copy.
        const win::ContentCheck check(Of(content));
        ASSERT_TRUE(win::CopyFile("C:\\src\\old.txt", "C:\\dst\\old.txt", win::FALSE)) << size;
        EXPECT_EQ(ReadFile(Home("dst/old.txt")), content) << size;
    }
}

TEST_F(ContentCheck, RefusesAFileThatDiffersAndKeepsTheTarget) {
    for (const std::size_t size : kSizes) {
        const std::string content = RandomBytes(size, 4);
        struct Case {
            const char* what;
            win::ExpectedContent expected;
        };
        // The first case has the right hash and a size one too large, so only the size can refuse
        // it. The second expects a true prefix, 4000 of 5000 bytes, so the bytes after it must
        // count.
        std::vector<Case> cases = {
            {"longer than written", {content.size() + 1, win::HashOf(content)}},
            {"shorter than written", Of(content.substr(0, size - 1000))},
        };
        for (const std::size_t at : {std::size_t{0}, size / 2, size - 1}) {
            std::string flipped = content;
            // Flipping one bit always changes the byte and keeps the size, so only the hash can
            // tell. For 5000 bytes the places are 0, 2500 and 4999.
            flipped[at] ^= 0x10;
            cases.push_back({at == 0          ? "the first byte differs"
                             : at == size - 1 ? "the last byte differs"
                                              : "a byte in the middle differs",
                             Of(flipped)});
        }
        WriteFile(Home("src/old.txt"), content);
        for (const Case& c : cases) {
            const win::ContentCheck check(c.expected);
            // Cleared so that an error left by the case before can't pass for this one's.
            win::SetLastError(0);
            EXPECT_FALSE(win::CopyFile("C:\\src\\old.txt", "C:\\dst\\old.txt", win::FALSE))
                << c.what << ", " << size;
            EXPECT_EQ(win::GetLastError(), win::ERROR_CRC) << c.what << ", " << size;
            EXPECT_EQ(ReadFile(Home("dst/old.txt")), "the existing target") << c.what;
            EXPECT_EQ(Names(Home("dst")), std::vector<std::string>{"old.txt"}) << c.what;
        }
    }
    // The check ends with its scope.
    const std::string content = RandomBytes(5000, 4);
    // The last check expected over 9 MiB, so it would refuse these 5000 bytes if it were still in
    // force.
    WriteFile(Home("src/old.txt"), content);
    EXPECT_TRUE(win::CopyFile("C:\\src\\old.txt", "C:\\dst\\old.txt", win::FALSE));
    EXPECT_EQ(ReadFile(Home("dst/old.txt")), content);
}

}  // namespace
