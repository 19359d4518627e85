// Only web and file URLs reach the opener, and they reach it as one argument,
// never through a shell.
#include "platform/linux/URLOpener.h"

#include "TestProcess.h"
#include "TestSupport.h"
#include "qf/Platform.h"
#include "qf/PlatformSettings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sys/stat.h>
#include <thread>

namespace {

// Checks which URLs are accepted, then starts a real script as the opener to see what arrives. The
// script records its arguments in a file, and the tests wait for that file because Open returns
// before the program has ended. The last test goes through the platform and its settings, first
// headless and then with the recording script.
TEST(URLOpener, OnlyHttpHttpsAndFileURLs)
{
    struct Case {
        const char* url;
        bool expected;
    };
    const Case cases[] = {
        {"http://example.org/", true},
        {"https://example.org/a?b=c&d=e", true},
        {"HTTPS://EXAMPLE.ORG", true},
        {"file:///home/zeb/documents/var/page.html", true},
        {"http://example.org/a;touch x$(id)`id`'\"", true}, // harmless as one argument
        {"ftp://example.org/", false},
        {"javascript:alert(1)", false},
        {"mailto:zeb@example.org", false},
        {"zebtown://open", false},
        {"httpx://example.org", false},
        {"http", false},
        {"http:", false},
        {"http://", false},
        {"http:example.org", false},
        {"file:/etc/passwd", false},
        {"-http://example.org", false},
        {" http://example.org", false},
        {"http://example.org/\nsecond line", false},
        {"http://example.org/\x7f", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qf::URLOpener::IsOpenable(c.url), c.expected) << c.url;
}

// An opener that writes its arguments, one a line, into `out`.
std::string MakeRecordingOpener(const std::string& folder, const std::string& out)
{
    std::string script = folder + "/opener";
    // The script prints the argument count and then each argument. It writes to a ".part" file and
    // renames it, so a reader that waits for the final name never sees half the output.
    zt::WriteFile(script, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + out + ".part'\nmv '" + out + ".part' '" +
                              out + "'\n");
    chmod(script.c_str(), 0700);
    return script;
}

// Looks every 5 ms for up to 30 seconds. After that it reads the path anyway and leaves the
// failure to the caller's comparison.
std::string WaitForFile(const std::string& path)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    struct stat status;
    while (stat(path.c_str(), &status) != 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return zt::ReadFile(path);
}

TEST(URLOpener, TheURLArrivesAsOneUntouchedArgument)
{
    std::string folder = zt::MakeTempDir("opener");
    std::string out = folder + "/arguments";
    std::string opener = MakeRecordingOpener(folder, out);
    // If a shell ever read this URL, the part after ";" would run touch and create the "pwned"
    // file.
    const std::string url = "https://example.org/a;touch${IFS}" + folder + "/pwned?q=$(id)&b='c'|`id`";
    ASSERT_TRUE(qf::URLOpener::Open(opener.c_str(), url.c_str()));
    // The leading 1 is the argument count, which proves that the URL was not split.
    EXPECT_EQ(WaitForFile(out), "1\n" + url + "\n");
    struct stat status;
    // Checked after the output has arrived, when the script has already handled the URL.
    EXPECT_NE(stat((folder + "/pwned").c_str(), &status), 0);

    // Three ways to fail: a refused scheme, a program that cannot be started and an empty program
    // name.
    EXPECT_FALSE(qf::URLOpener::Open(opener.c_str(), "ftp://example.org/"));
    EXPECT_FALSE(qf::URLOpener::Open((folder + "/no-such-opener").c_str(), "https://example.org/"));
    EXPECT_FALSE(qf::URLOpener::Open("", "https://example.org/"));
}

TEST(URLOpener, ThePlatformOpensThroughTheSettingsOrLogsWhenHeadless)
{
    // Run in a child process because the test changes the settings object that Get() hands out.
    zt::RunInChildProcess([] {
        std::string folder = zt::MakeTempDir("platform-opener");
        std::string out = folder + "/arguments";
        qf::PlatformSettings& settings = qf::PlatformSettings::Get();
        settings.m_URLOpener = MakeRecordingOpener(folder, out).c_str();
        qf::Platform* platform = qf::Platform::GetPlatform();
        ASSERT_NE(platform, nullptr);
        EXPECT_TRUE(platform->CanOpenURL(L"https://example.org/page"));
        EXPECT_FALSE(platform->CanOpenURL(L"sms:12345"));

        // The first half relies on headless being the starting state.
        ASSERT_TRUE(settings.m_Headless);
        zt::StderrCapture capture;
        platform->OpenURL(L"https://example.org/headless");
        platform->OpenURL(L"sms:12345");
        std::string logged = capture.Finish();
        EXPECT_NE(logged.find("Platform::OpenURL https://example.org/headless\n"), std::string::npos) << logged;
        // A refused URL is not logged as opened either.
        EXPECT_EQ(logged.find("sms:"), std::string::npos) << logged;
        struct stat status;
        EXPECT_NE(stat(out.c_str(), &status), 0);

        settings.m_Headless = false;
        // The wide character U+00E9 must reach the program as its two UTF-8 bytes, C3 A9.
        platform->OpenURL(L"https://example.org/caf\u00E9");
        EXPECT_EQ(WaitForFile(out), "1\nhttps://example.org/caf\xC3\xA9\n");
    });
}

} // namespace
