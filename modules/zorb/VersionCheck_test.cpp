#include "zorb/VersionCheck.h"

#include "zorb/LogTelemetry.h"

#include "qf/Platform.h"
#include "qf/VFS.h"

#include "TestProcess.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Launch {
    const char* version;
    const wchar_t* launchURL;
    const char* launchSource;
    // The event as "type keyType1 value1".
    const char* event;
};

// Each test runs in a process of its own, which owns the mount of "/var":
// a folder of its own where the version file lives across its starts.
class VersionCheckFolder {
public:
    VersionCheckFolder() : m_Folder(zt::MakeTempDir("version-check") + "/var")
    {
        std::filesystem::create_directories(m_Folder);
        qf::VFS::GetVFS()->Clear();
        qf::VFS::GetVFS()->Mount(qf::Platform::GetFileSystem(), m_Folder.c_str(), "/var");
    }
    // One start: the check runs once and sends one event.
    void Start(const Launch& launch) const
    {
        std::vector<std::string> sent;
        qf::zorb::InstallTelemetrySink([&sent](const qf::zorb::TelemetryEvent& event) {
            sent.push_back(std::to_string(event.m_EventType) + " " + std::to_string(event.m_KeyType1) + " " +
                           std::string(event.m_Value1.begin(), event.m_Value1.end()));
        });
        const std::string version = launch.version;
        qf::zorb::RunVersionCheck(qf::String(version.begin(), version.end()), launch.launchURL, launch.launchSource);
        qf::zorb::InstallTelemetrySink(nullptr);
        EXPECT_EQ(sent, (std::vector<std::string> {launch.event}));
    }
    std::string Stored() const
    {
        std::ifstream in(m_Folder + "/last_version.txt", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    const std::string m_Folder;
};

TEST(VersionCheck, StartsInOneFolderTellFirstUpdateAndOrdinaryLaunches)
{
    zt::RunInChildProcess([] {
        VersionCheckFolder folder;
        const struct {
            Launch launch;
            const char* stored;
        } starts[] = {
            {{"1.0", L"", "", "10002 0 "}, "1.0"},
            {{"1.0", L"", "", "10000 0 "}, "1.0"},
            {{"1.1", L"", "", "10003 15 1.1"}, "1.1"},
            {{"1.1", L"", "remote", "10001 0 "}, "1.1"},
            {{"1.1", L"vn1001://store", "remote", "10009 0 "}, "1.1"},
            {{"1.10", L"", "", "10003 15 1.10"}, "1.10"},
        };
        for (const auto& start : starts) {
            SCOPED_TRACE(start.launch.event);
            folder.Start(start.launch);
            EXPECT_EQ(folder.Stored(), start.stored);
        }
    });
}

// A version longer than a short read still compares whole, so an unchanged
// long version is an ordinary launch, not an update at every start.
TEST(VersionCheck, ALongVersionIsComparedWhole)
{
    zt::RunInChildProcess([] {
        VersionCheckFolder folder;
        const std::string version = "1.0.0 (" + std::string(120, '7') + ")";
        folder.Start({version.c_str(), L"", "", "10002 0 "});
        folder.Start({version.c_str(), L"", "", "10000 0 "});
        EXPECT_EQ(folder.Stored(), version);
    });
}

// The file cannot be written (a folder stands in its place): every start is
// a first launch, and nothing fails.
TEST(VersionCheck, AnUnwritableFileCountsEachStartAsTheFirst)
{
    zt::RunInChildProcess([] {
        VersionCheckFolder folder;
        std::filesystem::create_directories(folder.m_Folder + "/last_version.txt");
        folder.Start({"1.0", L"", "", "10002 0 "});
        folder.Start({"1.0", L"", "", "10002 0 "});
    });
}

// The bridge's own entry mounts "/var" in the documents when the virtual
// file system lacks it and reads the platform's version.
TEST(VersionCheck, TheBridgesEntryKeepsTheFileInTheDocuments)
{
    zt::RunInChildProcess([] {
        qf::Platform* platform = qf::Platform::GetPlatform();
        ASSERT_NE(platform, nullptr);
        qf::VFS::GetVFS()->Clear();
        const std::string file = std::string(platform->GetDocumentPath().c_str()) + "/var/last_version.txt";
        std::filesystem::remove(file);
        qf::zorb::InitVersionCheck();
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        const qf::String version = platform->GetApplicationVersion();
        EXPECT_EQ(text.str(), std::string(version.begin(), version.end()));
    });
}

} // namespace
