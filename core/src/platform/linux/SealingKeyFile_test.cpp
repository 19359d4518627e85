// The sealing key file: made owner-only and kept, a file that holds no key
// replaced, and processes that make it at the same moment ending with one key.
#include "platform/linux/SealingKeyFile.h"

#include "TestProcess.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// A test sets the process's file mode mask.
ZT_EACH_TEST_ALONE(SealingKeyFile);

namespace {

using qf::SealingKeyFile;

// Runs the key file code against real folders and compares the key it returns with the bytes, mode
// and type of what is on disk. The first tests take one process through making, replacing, keeping
// and failing to make the key. The last one forks several processes that race for the same path
// and report their keys through pipes. The helpers turn keys, folder listings and modes into
// values that can be compared directly.
std::string KeyString(const SealingKeyFile::Key& key)
{
    return std::string(key.begin(), key.end());
}

// Sorted because readdir promises no order. A folder that cannot be opened gives an empty list.
std::vector<std::string> FolderNames(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* directory = opendir(folder.c_str())) {
        while (dirent* entry = readdir(directory)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        closedir(directory);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Uses lstat, so a symbolic link is reported as a link and not as its target. Zero means that
// nothing could be examined.
mode_t ModeOf(const std::string& path)
{
    struct stat status;
    return lstat(path.c_str(), &status) == 0 ? status.st_mode : 0;
}

TEST(SealingKeyFile, MakesAnOwnerOnlyKeyOnceAndKeepsIt)
{
    // The "var" folder does not exist yet, so LoadOrCreate has to make it as well.
    const std::string folder = zt::MakeTempDir("sealingkey") + "/var";
    const std::string path = folder + "/sealing.key";
    // A permissive umask must not widen the key file.
    const mode_t saved = umask(0);
    const std::optional<SealingKeyFile::Key> made = SealingKeyFile::LoadOrCreate(path.c_str());
    // Restored before the first assertion, because a failing ASSERT returns from the test at once.
    umask(saved);
    ASSERT_TRUE(made);
    EXPECT_EQ(ModeOf(path) & 0777, 0600u);
    EXPECT_EQ(ModeOf(folder) & 0777, 0700u);
    EXPECT_EQ(zt::ReadFile(path), KeyString(*made));
    // Only the key: the temporary file it was written to is gone.
    EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"sealing.key"});
    // The second call finds a whole key and must return it, not make another.
    EXPECT_EQ(SealingKeyFile::LoadOrCreate(path.c_str()), made);
}

TEST(SealingKeyFile, ReplacesAFileThatHoldsNoKey)
{
    const std::string folder = zt::MakeTempDir("sealingkeybad");
    const std::string path = folder + "/sealing.key";
    const std::string elsewhere = folder + "/elsewhere";
    struct Case {
        const char* name;
        std::string bytes;
        bool link;
    };
    const Case cases[] = {
        {"empty", "", false},
        {"one byte short", std::string(31, 'k'), false},
        {"one byte long", std::string(33, 'k'), false},
        // A link is never followed: its target keeps its bytes.
        {"a link to a key-sized file", std::string(32, 'k'), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left; removing a link leaves its target alone. In the
        // first case there is nothing to remove, so the result is ignored.
        unlink(path.c_str());
        if (c.link) {
            ASSERT_TRUE(zt::WriteFile(elsewhere, c.bytes));
            ASSERT_EQ(symlink(elsewhere.c_str(), path.c_str()), 0);
        } else {
            ASSERT_TRUE(zt::WriteFile(path, c.bytes));
        }
        const std::optional<SealingKeyFile::Key> key = SealingKeyFile::LoadOrCreate(path.c_str());
        ASSERT_TRUE(key);
        // The old bytes must not survive in the key. For the link this also shows that the
        // key-sized target was not taken as the key.
        EXPECT_NE(KeyString(*key), c.bytes);
        EXPECT_TRUE(S_ISREG(ModeOf(path)));
        EXPECT_EQ(ModeOf(path) & 0777, 0600u);
        EXPECT_EQ(zt::ReadFile(path), KeyString(*key));
        if (c.link) {
            EXPECT_EQ(zt::ReadFile(elsewhere), c.bytes);
        }
    }
}

TEST(SealingKeyFile, KeepsAWholeKeyAndNarrowsItToItsOwner)
{
    const std::string path = zt::MakeTempDir("sealingkeywide") + "/sealing.key";
    // Exactly kKeySize bytes, so the file counts as a whole key and is kept.
    const std::string stored(32, 's');
    ASSERT_TRUE(zt::WriteFile(path, stored));
    // Set with chmod so that the umask has no say. The bits 0644 & 077 leave 044, which is what
    // makes the reader narrow the mode to 0600.
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    const std::optional<SealingKeyFile::Key> key = SealingKeyFile::LoadOrCreate(path.c_str());
    ASSERT_TRUE(key);
    EXPECT_EQ(KeyString(*key), stored);
    EXPECT_EQ(ModeOf(path) & 0777, 0600u);
}

TEST(SealingKeyFile, FolderThatCannotBeMadeGivesNoKey)
{
    const std::string file = zt::MakeTempDir("sealingkeynofolder") + "/file";
    ASSERT_TRUE(zt::WriteFile(file, "x"));
    // The parent of "var" is a regular file, so mkdir fails with an error other than EEXIST and no
    // key is tried.
    EXPECT_EQ(SealingKeyFile::LoadOrCreate((file + "/var/sealing.key").c_str()), std::nullopt);
}

// Several processes released at the same moment each load or make the key
// and report it; all must report the key that ends up in the file, whether
// the file was missing or held no key.
TEST(SealingKeyFile, ProcessesMakingItAtOnceEndWithOneKey)
{
    constexpr int kProcesses = 4;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        const std::string folder = zt::MakeTempDir("sealingkeyrace") + "/var";
        const std::string path = folder + "/sealing.key";
        // Odd rounds start from a five-byte file and so take the replacing path; even rounds start
        // with no folder and take the linking path.
        if (round % 2 == 1) {
            ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
            ASSERT_TRUE(zt::WriteFile(path, "short"));
        }
        // Nothing is ever written to this pipe. Its end of file is the starting signal.
        int start[2];
        ASSERT_EQ(pipe(start), 0);
        std::vector<pid_t> children;
        std::vector<int> results;
        for (int i = 0; i < kProcesses; ++i) {
            int result[2];
            ASSERT_EQ(pipe(result), 0);
            // Flushed before the fork, or output still buffered could be printed by the child too.
            std::fflush(nullptr);
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                // A child that kept its own copy of the write end would never see the end of file
                // it waits for.
                close(start[1]);
                close(result[0]);
                char go;
                // Blocks until the parent closes its end: all start together.
                while (read(start[0], &go, 1) < 0 && errno == EINTR) {
                }
                const std::optional<SealingKeyFile::Key> key = SealingKeyFile::LoadOrCreate(path.c_str());
                if (key && write(result[1], key->data(), key->size()) != ssize_t(key->size()))
                    _exit(2);
                // _exit leaves without running the parent's exit handlers in the child. The status
                // is 0 with a key, 1 without one and 2 when the key could not be reported.
                _exit(key ? 0 : 1);
            }
            // With the parent's copy closed, a child that dies without reporting gives an end of
            // file below and not a read that hangs.
            close(result[1]);
            children.push_back(child);
            results.push_back(result[0]);
        }
        close(start[0]);
        // Closes the last write end and so releases all the children.
        close(start[1]);
        std::vector<std::string> keys;
        for (int i = 0; i < kProcesses; ++i) {
            int status = 0;
            // Waiting before reading cannot block the child, because 32 bytes fit in the pipe's
            // buffer.
            ASSERT_EQ(waitpid(children[i], &status, 0), children[i]);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            char bytes[SealingKeyFile::kKeySize];
            EXPECT_EQ(read(results[i], bytes, sizeof(bytes)), ssize_t(sizeof(bytes)));
            close(results[i]);
            keys.emplace_back(bytes, sizeof(bytes));
        }
        const std::string stored = zt::ReadFile(path);
        ASSERT_EQ(stored.size(), SealingKeyFile::kKeySize);
        for (const std::string& key : keys)
            EXPECT_EQ(key, stored);
        // The processes that lost the race must have removed their temporary files too.
        EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"sealing.key"});
    }
}

} // namespace
