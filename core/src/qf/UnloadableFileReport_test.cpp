// The line that names a content file which does not load: once per file and
// fault from any number of threads at once, and again for another fault or
// for a file put in its place.
#include "qf/UnloadableFileReport.h"

#include "TestSupport.h"
#include "qf/LogBuffer.h"
#include "qf/VFS.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Collects what the channel delivers, from whichever thread delivers it.
class UnloadableRecordingListener : public qf::log::ILogListener {
public:
    void OnMessage(qf::log::LogBuffer*, qf::log::LogBuffer*, const char* text, int length) override
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        m_Text.append(text, size_t(length));
    }

    std::vector<std::string> Lines()
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        std::vector<std::string> lines;
        std::istringstream text(m_Text);
        for (std::string line; std::getline(text, line);)
            lines.push_back(line);
        std::sort(lines.begin(), lines.end());
        return lines;
    }

private:
    std::mutex m_Lock;
    std::string m_Text;
};

TEST(UnloadableFileReport, NamesEachFileOnceWhateverTheThreads)
{
    const std::string dir = zt::MakeTempDir("unloadable");
    const std::string a = "@" + dir + "/a.m3g";
    const std::string b = "@" + dir + "/b.m3g";
    ASSERT_TRUE(zt::WriteFile(dir + "/a.m3g", ""));
    ASSERT_TRUE(zt::WriteFile(dir + "/b.m3g", "b"));
    UnloadableRecordingListener listener;
    qf::log::LogBuffer channel("unloadable", &listener, true, false);
    qf::VFS& vfs = *qf::VFS::GetVFS();
    std::atomic<int> written{0};
    std::vector<std::thread> threads;
    for (int thread = 0; thread < 8; ++thread) {
        threads.emplace_back([&] {
            for (int round = 0; round < 50; ++round) {
                for (const std::string& path : {a, b}) {
                    if (qf::ReportUnloadableFile(channel, "scene file", vfs, qf::CString(path.c_str()),
                                                 "the file is empty"))
                        ++written;
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(written.load(), 2);
    EXPECT_EQ(listener.Lines(), (std::vector<std::string> {"scene file " + a + " does not load: the file is empty",
                                                           "scene file " + b + " does not load: the file is empty"}));

    // Another fault of the same file is named, and so is a file put in its
    // place; the same again is not.
    EXPECT_TRUE(qf::ReportUnloadableFile(channel, "scene file", vfs, qf::CString(a.c_str()), "not a scene file"));
    EXPECT_TRUE(qf::ReportUnloadableFile(channel, "animation file", vfs, qf::CString(a.c_str()), "not a scene file"));
    ASSERT_TRUE(zt::WriteFile(dir + "/a.m3g", "longer"));
    EXPECT_TRUE(qf::ReportUnloadableFile(channel, "scene file", vfs, qf::CString(a.c_str()), "the file is empty"));
    EXPECT_FALSE(qf::ReportUnloadableFile(channel, "scene file", vfs, qf::CString(a.c_str()), "the file is empty"));
    EXPECT_EQ(listener.Lines().size(), 5u);
}

} // namespace
