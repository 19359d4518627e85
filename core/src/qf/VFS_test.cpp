/*
 * Checks how virtual paths resolve by mounting real folders and comparing what comes back through
 * streams, memory maps, listings and file information. The small files hold text that names the
 * folder they came from, so a wrong mount or variant shows up as a wrong string. Tests fill the
 * folders first and mount them afterwards; the order of mounting decides which file wins. Scale
 * and device model are passed in explicitly, except in the test of the process-wide instance,
 * which compares against the platform object. That test runs in a child process because it shuts
 * the system down.
 */
#include "qf/Platform.h"
#include "qf/SKU.h"
#include "qf/System.h"
#include "qf/VFS.h"

#include "platform/posix/PosixFileSystem.h"

#include "TestProcess.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

class VFSTest : public testing::Test {
protected:
    VFSTest() : m_Root(zt::MakeTempDir("vfs")), m_Files(std::make_shared<qf::PosixFileSystem>()) {}

    // Writes a file below the test's folder, making its directories.
    void Put(const std::string& path, const std::string& bytes)
    {
        // Joined with a slash here, so m_Root and the paths given to the helpers carry none at the
        // join.
        const std::string full = m_Root + "/" + path;
        std::filesystem::create_directories(std::filesystem::path(full).parent_path());
        // An ASSERT leaves only this helper, not the calling test. It also needs a function that
        // returns void.
        ASSERT_TRUE(zt::WriteFile(full, bytes));
    }

    void MakeDirectory(const std::string& path) { std::filesystem::create_directories(m_Root + "/" + path); }

    void Mount(qf::VFS& vfs, const std::string& folder, const char* mountPoint)
    {
        // The mount point goes through untouched, so tests can pass forms such as "published" or
        // "/published/" and leave the normalising to the VFS.
        vfs.Mount(m_Files, (m_Root + "/" + folder).c_str(), mountPoint);
    }

    // The bytes the VFS reads at `path`; "<none>" when it opens nothing.
    static std::string Read(qf::VFS& vfs, const std::string& path)
    {
        std::unique_ptr<qf::IInputStream> stream = vfs.OpenInputStream(path.c_str());
        // The marker keeps a path that does not open apart from an empty file, which would read as
        // an empty string.
        if (!stream)
            return "<none>";
        const qf::ByteVector bytes = stream->Read();
        return std::string(bytes.begin(), bytes.end());
    }

    static std::string ReadMap(qf::VFS& vfs, const std::string& path)
    {
        qf::Ref<qf::MemoryMap> map = vfs.OpenMemoryMap(path.c_str());
        if (!map)
            return "<none>";
        // Built from address and length because mapped bytes have no terminating NUL. The copy is
        // made before the map's reference goes away.
        return std::string(reinterpret_cast<const char*>(map->GetAddress()), size_t(map->GetLength()));
    }

    static Names List(qf::VFS& vfs, const std::string& path)
    {
        Names names;
        vfs.ForEach(path.c_str(), [&](const qf::CString& name) { names.emplace_back(name.c_str()); });
        // Sorting makes the comparison independent of listing order. Duplicates are kept, so a
        // name reported once per mount instead of once in the union fails the test.
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string m_Root;
    // Shared by the mounts of a test. Repeated mounts are recognised by file system, path and
    // mount point, so it must be the same object each time.
    std::shared_ptr<qf::PosixFileSystem> m_Files;
};

TEST(VFSVariants, FollowTheContentScaleAndModel)
{
    struct Case {
        int scale;
        qf::DevicePlatform device;
        Names expected;
    };
    // The expected lists halve the scale as long as it is even and stop before 1: 8 gives 8x, 4x,
    // 2x, while 6 gives 6x, 3x and ends there because 3 is odd. Scales 0 and 1 give nothing. The
    // last case has scale 2 like the third but a different model, which alone empties the list.
    const Case cases[] = {
        {1, qf::DevicePlatformSimulator, {}},
        {0, qf::DevicePlatformSimulator, {}},
        {2, qf::DevicePlatformSimulator, {"2x"}},
        {3, qf::DevicePlatformiPhone5, {"3x"}},
        {4, qf::DevicePlatformiPad3, {"4x", "2x"}},
        {6, qf::DevicePlatformSimulator, {"6x", "3x"}},
        {8, qf::DevicePlatformSimulator, {"8x", "4x", "2x"}},
        {2, qf::DevicePlatformiPod4, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << ", model " << int(c.device));
        qf::VFS vfs(c.scale, c.device);
        Names variants;
        for (const qf::CString& variant : vfs.GetVariants())
            variants.emplace_back(variant.c_str());
        EXPECT_EQ(variants, c.expected);
    }
}

// x.sb exists in both folders, y.sb only in A and z.sb only in B, so one directory covers an
// override, a survivor and an addition.
TEST_F(VFSTest, LaterMountsWinFileByFileAndDirectoriesMerge)
{
    Put("A/data/x.sb", "A-x");
    Put("A/data/y.sb", "A-y");
    Put("A/fonts/f.ttf", "A-f");
    Put("B/data/x.sb", "B-x");
    Put("B/data/z.sb", "B-z");
    // Scale 1 has no variants, which keeps suffixes out of tests that are not about them.
    qf::VFS vfs(1, qf::DevicePlatformSimulator);
    Mount(vfs, "A", "/published");
    Mount(vfs, "B", "/published");

    EXPECT_EQ(Read(vfs, "/published/data/x.sb"), "B-x");
    EXPECT_EQ(Read(vfs, "/published/data/y.sb"), "A-y");
    EXPECT_EQ(Read(vfs, "/published/data/z.sb"), "B-z");
    EXPECT_EQ(Read(vfs, "/published/fonts/f.ttf"), "A-f");
    EXPECT_EQ(ReadMap(vfs, "/published/data/x.sb"), "B-x");
    // x.sb must appear once although both mounts provide it.
    EXPECT_EQ(List(vfs, "/published/data"), (Names{"x.sb", "y.sb", "z.sb"}));
    EXPECT_EQ(List(vfs, "/published"), (Names{"data", "fonts"}));
    EXPECT_EQ(List(vfs, "/"), (Names{"published"}));
    EXPECT_TRUE(vfs.DirectoryExists("/published/data"));
    EXPECT_TRUE(vfs.FileExists("/published/data/y.sb"));

    // The same mount again adds nothing: B's file still wins.
    Mount(vfs, "A", "/published/");
    // Had the repeated mount been laid on top again, this would read "A-x". The trailing slash
    // also shows that mount points are compared after normalising.
    EXPECT_EQ(Read(vfs, "/published/data/x.sb"), "B-x");
}

// The two names swap kinds: "thing" is a directory in A and a file in B, "other" the reverse.
// Nothing can be merged here, so the later mount has to take over the whole name.
TEST_F(VFSTest, AFileAndADirectoryReplaceEachOther)
{
    Put("A/thing/inner", "A-inner");
    Put("A/other", "A-other");
    Put("B/thing", "B-thing");
    Put("B/other/inner", "B-inner");
    qf::VFS vfs(1, qf::DevicePlatformSimulator);
    Mount(vfs, "A", "/p");
    Mount(vfs, "B", "/p");

    EXPECT_EQ(Read(vfs, "/p/thing"), "B-thing");
    // B's file hides the entire directory from A, including entries that B has no counterpart for.
    EXPECT_EQ(Read(vfs, "/p/thing/inner"), "<none>");
    EXPECT_FALSE(vfs.Exists("/p/thing/inner"));
    EXPECT_TRUE(vfs.DirectoryExists("/p/other"));
    EXPECT_EQ(Read(vfs, "/p/other/inner"), "B-inner");
}

TEST_F(VFSTest, AMountBelowAMountedDirectory)
{
    Put("res/textures/a.png", "res-a");
    Put("res/textures/b.png", "res-b");
    Put("res/data/d.sb", "res-d");
    Put("loose/b.png", "loose-b");
    Put("loose/c.png", "loose-c");
    qf::VFS vfs(1, qf::DevicePlatformSimulator);
    Mount(vfs, "res", "/published");
    // This mount point lies inside the directory already mounted from "res". The textures folder
    // must become a merge of both, while its sibling "data" still has to reach "res", which the
    // read of d.sb checks.
    Mount(vfs, "loose", "/published/textures");

    EXPECT_EQ(Read(vfs, "/published/textures/a.png"), "res-a");
    EXPECT_EQ(Read(vfs, "/published/textures/b.png"), "loose-b");
    EXPECT_EQ(Read(vfs, "/published/textures/c.png"), "loose-c");
    EXPECT_EQ(Read(vfs, "/published/data/d.sb"), "res-d");
    EXPECT_EQ(List(vfs, "/published/textures"), (Names{"a.png", "b.png", "c.png"}));
}

TEST_F(VFSTest, ContentScaleVariantsComeFromTheSameMount)
{
    Put("A/ui/b.png", "b");
    Put("A/ui/b~2x.png", "b-2x-bigger");
    Put("A/ui/c.png", "c");
    // Only A has a 2x form of d.png, but B, mounted later, owns the plain name. The variant is
    // looked for in B alone, so the read gives "B-d" and not the sharper picture of an overridden
    // file.
    Put("A/ui/d~2x.png", "A-d-2x");
    Put("B/ui/d.png", "B-d");
    qf::VFS vfs(2, qf::DevicePlatformSimulator);
    Mount(vfs, "A", "/published");
    Mount(vfs, "B", "/published");

    struct Case {
        const char* path;
        const char* read;
        const char* fileSystemPath;
    };
    const Case cases[] = {
        {"/published/ui/b.png", "b-2x-bigger", "A/ui/b~2x.png"},
        {"/published/ui/c.png", "c", "A/ui/c.png"},
        {"/published/ui/d.png", "B-d", "B/ui/d.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Read(vfs, c.path), c.read);
        EXPECT_EQ(ReadMap(vfs, c.path), c.read);
        std::shared_ptr<qf::IFileSystem> fileSystem;
        // The returned path must name the file a read would really open, so for b.png it includes
        // the "~2x" suffix.
        EXPECT_EQ(vfs.GetFileSystemPath(c.path, fileSystem), (m_Root + "/" + c.fileSystemPath).c_str());
        EXPECT_EQ(fileSystem, m_Files);
    }
    // File information is always the plain file's.
    qf::IFileSystem::FileInfo info;
    ASSERT_TRUE(vfs.GetFileInfo("/published/ui/b.png", info));
    // The plain file holds one byte and its variant eleven, so the size tells which one was asked.
    EXPECT_EQ(info.m_Size, 1);
}

TEST_F(VFSTest, PathsAreNormalisedBeforeResolving)
{
    Put("var/x", "var-x");
    Put("res/y", "res-y");
    qf::VFS vfs(1, qf::DevicePlatformSimulator);
    Mount(vfs, "var", "/var");
    // The missing leading slash is deliberate: a relative mount point counts from the root, as the
    // read of "/published/y" confirms.
    Mount(vfs, "res", "published");
    // In turn: a ".." that cancels a mounted folder, a ".." that cannot climb above the root, a
    // relative path with a ".", and doubled slashes. All must end at "/var/x".
    for (const char* path : {"/var/x", "/published/../var/x", "/../var/x", "var/./x", "//var//x"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(Read(vfs, path), "var-x");
    }
    EXPECT_EQ(Read(vfs, "/published/y"), "res-y");
}

TEST_F(VFSTest, PlatformPathsBypassTheMounts)
{
    Put("real/file", "real");
    Put("other/file", "mounted");
    qf::VFS vfs(2, qf::DevicePlatformSimulator);
    // Even a mount of everything does not catch "@" paths.
    Mount(vfs, "other", "/");
    const std::string platformPath = "@" + m_Root + "/real/file";
    EXPECT_EQ(Read(vfs, platformPath), "real");

    std::shared_ptr<qf::IFileSystem> fileSystem;
    EXPECT_EQ(vfs.GetFileSystemPath(platformPath.c_str(), fileSystem), (m_Root + "/real/file").c_str());
    // The platform's own file system is expected, not the m_Files object used for the mount.
    EXPECT_EQ(fileSystem, qf::Platform::GetFileSystem());

    std::unique_ptr<qf::IOutputStream> out = vfs.OpenOutputStream(("@" + m_Root + "/real/new").c_str());
    ASSERT_TRUE(out);
    out->Write("new", 3);
    // Closed before the rename, so that the bytes are written out when the moved file is read
    // back.
    out->Close();
    EXPECT_TRUE(vfs.Rename(("@" + m_Root + "/real/new").c_str(), ("@" + m_Root + "/real/moved").c_str()));
    EXPECT_EQ(zt::ReadFile(m_Root + "/real/moved"), "new");
    // An "@" path and a mounted path are never one mount.
    EXPECT_FALSE(vfs.Rename(("@" + m_Root + "/real/moved").c_str(), "/file2"));
}

TEST(SKU, GetFileSystemPathDropsTheMark)
{
    // Only a leading "@" is a mark. The one inside "a@b" belongs to the name, and "@" alone leaves
    // an empty path.
    const std::pair<const char*, const char*> cases[] = {
        {"@/abs/file", "/abs/file"}, {"@", ""}, {"/virtual/file", "/virtual/file"}, {"", ""}, {"a@b", "a@b"}};
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(qf::SKU::GetFileSystemPath(path), expected) << path;
}

TEST_F(VFSTest, MissingPathsAndAnEmptyNamespaceGiveNothing)
{
    Put("var/x", "x");
    qf::VFS mounted(1, qf::DevicePlatformSimulator);
    Mount(mounted, "var", "/var");
    qf::VFS empty(1, qf::DevicePlatformSimulator);
    struct Case {
        qf::VFS* vfs;
        const char* path;
        // Paths below a mount resolve (a file may be made there later).
        bool resolves;
    };
    // "/variable" begins with the text "/var" but is another component, so it must not match that
    // mount. "/var/x/below" lies under a plain file and still resolves, because a mount answers
    // for everything below its point.
    const Case cases[] = {
        {&mounted, "/published/x", false}, {&mounted, "/variable", false}, {&empty, "/var/x", false},
        {&mounted, "/var/missing", true},  {&mounted, "/var/x/below", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        qf::VFS& vfs = *c.vfs;
        EXPECT_EQ(vfs.OpenInputStream(c.path), nullptr);
        EXPECT_EQ(vfs.OpenMemoryMap(c.path), nullptr);
        EXPECT_TRUE(List(vfs, c.path).empty());
        EXPECT_FALSE(vfs.Exists(c.path));
        vfs.DeleteFile(c.path);
        // Starts non-null so that the check below proves a failed lookup resets it.
        std::shared_ptr<qf::IFileSystem> fileSystem = m_Files;
        EXPECT_EQ(vfs.GetFileSystemPath(c.path, fileSystem).empty(), !c.resolves);
        EXPECT_EQ(fileSystem != nullptr, c.resolves);
        // Limited to unresolved paths, since appending at "/var/missing" could create the file and
        // change the later checks.
        if (!c.resolves) {
            EXPECT_EQ(vfs.OpenOutputStreamAppend(c.path), nullptr);
            EXPECT_FALSE(vfs.Rename(c.path, "/var/y"));
            EXPECT_FALSE(vfs.Rename("/var/x", c.path));
            EXPECT_FALSE(vfs.Sync(c.path));
        }
    }
    // Deleting the missing paths, including one below x itself, must have left x alone.
    EXPECT_EQ(Read(mounted, "/var/x"), "x");
    // The empty namespace is an empty directory.
    EXPECT_TRUE(empty.DirectoryExists("/"));
    EXPECT_TRUE(List(empty, "/").empty());
}

TEST_F(VFSTest, DirectoriesOfTheTreeItself)
{
    Put("A/f", "1");
    Put("B/f", "2");
    qf::VFS vfs(1, qf::DevicePlatformSimulator);
    Mount(vfs, "A", "/one");
    Mount(vfs, "B", "/deep/two");

    EXPECT_EQ(List(vfs, "/"), (Names{"deep", "one"}));
    EXPECT_EQ(List(vfs, "/deep"), (Names{"two"}));
    qf::IFileSystem::FileInfo info;
    // A value to be left alone: a folder of the tree sets the directory flag and does not touch
    // the size.
    info.m_Size = 42;
    ASSERT_TRUE(vfs.GetFileInfo("/deep", info));
    EXPECT_TRUE(info.m_IsDirectory);
    EXPECT_EQ(info.m_Size, 42);
    EXPECT_EQ(vfs.OpenInputStream("/deep"), nullptr);
    EXPECT_EQ(vfs.OpenOutputStream("/deep"), nullptr);
    // "/deep" only leads to the mount at "/deep/two". No file system stands behind it, so there is
    // nowhere to create a file.
    EXPECT_EQ(vfs.OpenOutputStream("/deep/new"), nullptr);
    // Nothing below a folder of the tree is on a disk to sync.
    EXPECT_FALSE(vfs.Sync("/deep"));
    EXPECT_TRUE(vfs.Sync("/deep/two"));
    EXPECT_TRUE(vfs.Sync("/deep/two/f"));
    EXPECT_EQ(Read(vfs, "/deep/two/f"), "2");

    vfs.Clear();
    EXPECT_TRUE(List(vfs, "/").empty());
    EXPECT_EQ(Read(vfs, "/one/f"), "<none>");
    // The identical mount must work again after Clear. If its record had survived, this call would
    // count as a repeat and do nothing.
    Mount(vfs, "A", "/one");
    EXPECT_EQ(Read(vfs, "/one/f"), "1");
}

TEST_F(VFSTest, WritingDeletingAndRenamingBelowAMount)
{
    MakeDirectory("docs");
    MakeDirectory("temp");
    qf::VFS vfs(1, qf::DevicePlatformSimulator);
    Mount(vfs, "docs", "/var");
    Mount(vfs, "temp", "/tmp");

    // The "saves" folder does not exist yet; opening the stream has to create it.
    std::unique_ptr<qf::IOutputStream> out = vfs.OpenOutputStream("/var/saves/game.sb.tmp");
    ASSERT_TRUE(out);
    out->Write("saved", 5);
    out->Close();
    EXPECT_EQ(zt::ReadFile(m_Root + "/docs/saves/game.sb.tmp"), "saved");
    EXPECT_TRUE(vfs.Sync("/var/saves/game.sb.tmp"));
    EXPECT_TRUE(vfs.Sync("/var/saves"));
    EXPECT_FALSE(vfs.Sync("/var/saves/missing"));

    // Both mounts use the same file system object, yet the rename is refused because the mounts
    // differ. The source must stay in place, as the next rename needs it.
    EXPECT_FALSE(vfs.Rename("/var/saves/game.sb.tmp", "/tmp/game.sb"));
    EXPECT_TRUE(vfs.Rename("/var/saves/game.sb.tmp", "/var/saves/game.sb"));
    EXPECT_EQ(Read(vfs, "/var/saves/game.sb"), "saved");
    EXPECT_FALSE(vfs.Exists("/var/saves/game.sb.tmp"));

    vfs.DeleteFile("/var/saves/game.sb");
    EXPECT_FALSE(vfs.Exists("/var/saves/game.sb"));
}

TEST(VFSInstance, OneInstanceUntilShutdown)
{
    // The shutdown releases process-wide objects and GetVFS stays null afterwards, which would
    // break other tests run in the same process.
    zt::RunInChildProcess([] {
        qf::VFS* vfs = qf::VFS::GetVFS();
        ASSERT_NE(vfs, nullptr);
        EXPECT_EQ(qf::VFS::GetVFS(), vfs);
        const qf::Platform* platform = qf::Platform::GetPlatform();
        EXPECT_EQ(vfs->GetVariants(),
                  qf::VFS::MakeVariants(platform->GetDefaultContentScale(), platform->GetPhysicalDeviceType()));
        qf::System::ShutdownRegisteredItems();
        EXPECT_EQ(qf::VFS::GetVFS(), nullptr);
    });
}

} // namespace
