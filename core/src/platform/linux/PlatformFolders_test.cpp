// Where documents, caches, the temporary folder and the content are found.
#include "platform/linux/PlatformFolders.h"

#include "TestProcess.h"
#include "TestSupport.h"
#include "qf/Platform.h"
#include "qf/PlatformSettings.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Checks the choice of folders first on paper and then on a real disk. Resolve is run on a table
// of invented settings and environments, so nothing on the machine matters to it. The tests that
// go through Platform or PlatformFolders::Get run in a child process, because Get settles the
// folders once per process and the changed settings and variables must not reach other tests.
// PrepareRoot and HasPublishedContent are tried directly on temporary folders.
TEST(PlatformFolders, ResolvedFromSettingsEnvironmentAndXDG)
{
    using Env = std::map<std::string, std::string>;
    struct Case {
        const char* root;      // the setting
        const char* resources; // the setting
        Env env;
        const char* documents;
        const char* caches;
        const char* temp;
        const char* resourcesExpected;
        bool shared;
    };
    // The first row has the settings beat both ZEBTOWN variables and lose their trailing slashes;
    // in the second ZEBTOWN_ROOT beats XDG_DATA_HOME. In the third "/c/" must come out as
    // "/c/zebtown". The last shows that an empty ZEBTOWN_ROOT counts as unset.
    const Case cases[] = {
        {"/r/", "/content/", {{"ZEBTOWN_ROOT", "/env"}, {"ZEBTOWN_RESOURCES", "/res"}},
         "/r/documents", "/r/caches", "/r/tmp", "/content", false},
        {"", "", {{"ZEBTOWN_ROOT", "/env"}, {"ZEBTOWN_RESOURCES", "/res"}, {"XDG_DATA_HOME", "/d"}},
         "/env/documents", "/env/caches", "/env/tmp", "/res", false},
        {"", "", {{"XDG_DATA_HOME", "/d"}, {"XDG_CACHE_HOME", "/c/"}, {"TMPDIR", "/t"}},
         "/d/zebtown", "/c/zebtown", "/t/zebtown-1000", "/build/content", true},
        // Relative XDG folders are ignored, as XDG says; no TMPDIR means /tmp.
        {"", "", {{"XDG_DATA_HOME", "rel"}, {"XDG_CACHE_HOME", ""}, {"TMPDIR", "tmp"}},
         "/home/zeb/.local/share/zebtown", "/home/zeb/.cache/zebtown", "/tmp/zebtown-1000", "/build/content", true},
        {"", "", {{"ZEBTOWN_ROOT", ""}}, "/home/zeb/.local/share/zebtown", "/home/zeb/.cache/zebtown",
         "/tmp/zebtown-1000", "/build/content", true},
    };
    for (const Case& c : cases) {
        qf::PlatformSettings settings;
        settings.m_Root = c.root;
        settings.m_ResourcePath = c.resources;
        // Answers as getenv does: null for a name not in the map, but an empty string for one that
        // is there without a value, so the rows can test both.
        auto environment = [&c](const char* name) -> const char* {
            auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        };
        // The home folder is given with a trailing slash, and the expected
        // "/home/zeb/.local/share/zebtown" shows that it is trimmed.
        qf::PlatformFolders folders = qf::PlatformFolders::Resolve(settings, environment, "/home/zeb/", 1000,
                                                                   "/build/content");
        SCOPED_TRACE(std::string(c.root) + " " + c.documents);
        EXPECT_EQ(folders.m_Documents, c.documents);
        EXPECT_EQ(folders.m_Caches, c.caches);
        EXPECT_EQ(folders.m_Temp, c.temp);
        EXPECT_EQ(folders.m_Resources, c.resourcesExpected);
        EXPECT_EQ(folders.m_TempIsShared, c.shared);
    }
}

bool IsFolder(const qf::CString& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

TEST(PlatformFolders, ThePlatformMakesItsFoldersBelowTheRootSetting)
{
    zt::RunInChildProcess([] {
        std::string root = zt::MakeTempDir("root");
        // Must be set before GetPlatform, since the folders are fixed on first use. "player" does
        // not exist yet, so the parent has to be created along with the three folders.
        qf::PlatformSettings::Get().m_Root = (root + "/player").c_str();
        qf::Platform* platform = qf::Platform::GetPlatform();
        ASSERT_NE(platform, nullptr);
        EXPECT_EQ(platform->GetDocumentPath(), (root + "/player/documents").c_str());
        EXPECT_EQ(qf::Platform::GetDocumentPathStatic(), platform->GetDocumentPath());
        EXPECT_EQ(platform->GetCachePath(), (root + "/player/caches").c_str());
        EXPECT_EQ(platform->GetTempPath(), (root + "/player/tmp").c_str());
        for (const qf::CString& path : {platform->GetDocumentPath(), platform->GetCachePath(), platform->GetTempPath()})
            EXPECT_TRUE(IsFolder(path)) << path;
        EXPECT_GT(platform->GetDeviceFreeSpace(), 0u);
    });
}

TEST(PlatformFolders, ASharedTemporaryFolderThatIsNotOursIsNotUsed)
{
    zt::RunInChildProcess([] {
        // Without a root, the temporary folder lies in TMPDIR, where someone
        // prepared one under our name that others may write to.
        std::string shared = zt::MakeTempDir("shared");
        // With a root in the environment the temporary folder would lie below it and not count as
        // shared, and the ownership check would never run.
        unsetenv("ZEBTOWN_ROOT");
        setenv("TMPDIR", shared.c_str(), 1);
        // The very name Resolve will choose for this user, so Get finds it already there.
        std::string prepared = shared + "/zebtown-" + std::to_string(getuid());
        ASSERT_EQ(mkdir(prepared.c_str(), 0777), 0);
        // mkdir's mode is cut by the umask: under 022 the folder would end up as 0755, which
        // passes as private. chmod makes it truly writable by others.
        ASSERT_EQ(chmod(prepared.c_str(), 0777), 0);
        const qf::PlatformFolders& folders = qf::PlatformFolders::Get();
        EXPECT_NE(folders.m_Temp, prepared.c_str());
        // rfind from position 0 is a test for the beginning: the replacement keeps the refused
        // name and adds "-" and a random ending.
        EXPECT_EQ(folders.m_Temp.rfind((prepared + "-").c_str(), 0), 0u) << folders.m_Temp;
        struct stat status;
        ASSERT_EQ(lstat(folders.m_Temp.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0700u);
    });
}

TEST(PlatformFolders, PrepareRootMakesAMissingFolderAndRefusesOneThatCannotHoldFiles)
{
    const std::string dir = zt::MakeTempDir("prepare-root");
    ASSERT_TRUE(zt::WriteFile(dir + "/file", "x"));
    // 0500 lets the owner list and enter the folder but not create anything in it.
    ASSERT_EQ(mkdir((dir + "/read-only").c_str(), 0500), 0);
    struct Case {
        std::string root;
        bool ready;
        const char* reason; // the start of the reason when refused
    };
    // "/nested/twice/" covers a missing parent and a trailing slash at once. "/file" gets through
    // mkdir as existing and is caught by the folder test, while "/file/below" fails in mkdir
    // itself.
    std::vector<Case> cases = {
        {dir, true, ""},
        {dir + "/new", true, ""},
        {dir + "/nested/twice/", true, ""},
        {dir + "/file", false, "not a folder"},
        {dir + "/file/below", false, "cannot be created"},
        {"", false, "no folder named"},
    };
    // An administrator may write into any folder, whatever its mode says.
    if (geteuid() != 0) {
        // This folder exists, so creation succeeds and only the trial file exposes it; the next
        // case already fails when the subfolder is made.
        cases.push_back({dir + "/read-only", false, "not writable"});
        cases.push_back({dir + "/read-only/below", false, "cannot be created"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.root);
        qf::CString reason;
        EXPECT_EQ(qf::PlatformFolders::PrepareRoot(c.root.c_str(), reason), c.ready) << reason.c_str();
        if (c.ready) {
            struct stat status;
            ASSERT_EQ(stat(c.root.c_str(), &status), 0);
            EXPECT_TRUE(S_ISDIR(status.st_mode));
            // The write check leaves nothing behind.
            EXPECT_EQ(zt::RunCommand("test -z \"$(ls -A " + c.root + " | grep zebtown)\""), 0);
        } else {
            // Only the start is compared, because the text in parentheses comes from strerror and
            // depends on the system.
            EXPECT_EQ(std::string(reason.c_str()).rfind(c.reason, 0), 0u) << reason.c_str();
        }
    }
}

TEST(PlatformFolders, PublishedContentIsAFolderNamedPublished)
{
    const std::string dir = zt::MakeTempDir("published");
    ASSERT_EQ(mkdir((dir + "/with").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((dir + "/with/published").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((dir + "/file").c_str(), 0700), 0);
    // The right name on a plain file: existing is not enough, it has to be a folder.
    ASSERT_TRUE(zt::WriteFile(dir + "/file/published", "x"));
    EXPECT_TRUE(qf::PlatformFolders::HasPublishedContent((dir + "/with").c_str()));
    EXPECT_TRUE(qf::PlatformFolders::HasPublishedContent((dir + "/with/").c_str()));
    // The parent holds "with" and "file" but no "published" of its own, so the search must not go
    // deeper.
    EXPECT_FALSE(qf::PlatformFolders::HasPublishedContent(dir.c_str()));
    EXPECT_FALSE(qf::PlatformFolders::HasPublishedContent((dir + "/file").c_str()));
    EXPECT_FALSE(qf::PlatformFolders::HasPublishedContent((dir + "/missing").c_str()));
}

} // namespace
