// The program's command line: each option's value, repeated options, and the
// command lines that cannot be read.
#include "platform/linux/host/HostOptions.h"

#include "platform/linux/host/AppDelegate.h"
#include "qf/PlatformSettings.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Runs HostOptions::Parse on lists of words and compares the filled fields, or the exact error
// text, with what each command line should give. Every test goes through the local Parse helper,
// which builds argv from the words. The table tests take a fresh HostOptions and error for each
// row, while others parse into the same object several times and so also check that nothing is
// left over from the previous call. The debug-menu and device tests pass the parsed options on to
// IsDebugMenuOn and ApplyDevice, and the input-script test first writes its scripts to a temporary
// folder.
bool Parse(std::vector<std::string> words, HostOptions& out, qf::CString& error)
{
    // Stands in for argv[0], the program's name. It is inserted before any pointer is taken,
    // because growing the vector can move the strings.
    words.insert(words.begin(), "zebtown-engine");
    std::vector<char*> argv;
    // By reference: a pointer into a copy would dangle after each turn. The pointers stay good
    // only until this helper returns, since words is its own parameter, and no null pointer ends
    // the array, so the count passed below is the only bound.
    for (std::string& word : words)
        argv.push_back(word.data());
    return HostOptions::Parse(static_cast<int>(argv.size()), argv.data(), out, error);
}

} // namespace

TEST(HostOptions, EachOptionFillsItsField)
{
    HostOptions options;
    qf::CString error;
    ASSERT_TRUE(Parse({"--headless", "--frames", "60", "--screenshot", "out.png", "--root", "/r",
                       "--resources", "/res", "--message-box-answer", "1", "--launch-url", "zebtown://a",
                       "--launch-local-notification", "ALARM", "--launch-remote-notification", R"({"aps":{}})",
                       "--open-url", "u1", "--open-url", "u2", "--remote-notification", "{}", "--device-token",
                       "00aBff"},
                      options, error))
        << error;
    EXPECT_TRUE(options.m_Headless);
    EXPECT_FALSE(options.m_Help);
    EXPECT_EQ(options.m_Frames, 60);
    EXPECT_EQ(options.m_Screenshot, "out.png");
    EXPECT_EQ(options.m_Root, "/r");
    EXPECT_EQ(options.m_ResourcePath, "/res");
    // Compares the optional with a plain number, so an answer that was never set fails here too.
    EXPECT_EQ(options.m_MessageBoxAnswer, 1);
    // The three launch options end up in one map under AppDelegate's keys, apart from the URLs and
    // notifications that arrive later.
    EXPECT_EQ(options.m_LaunchOptions, (qf::LaunchOptions{{AppDelegate::kLaunchOptionsURLKey, "zebtown://a"},
                                                          {AppDelegate::kLaunchOptionsLocalNotificationKey, "ALARM"},
                                                          {AppDelegate::kLaunchOptionsRemoteNotificationKey,
                                                           R"({"aps":{}})"}}));
    EXPECT_EQ(options.m_OpenURLs, (std::vector<qf::CString>{"u1", "u2"}));
    EXPECT_EQ(options.m_RemoteNotifications, (std::vector<qf::CString>{"{}"}));
    // Two digits make one byte and either case is read: "00aBff" gives 00, AB, FF. The leading
    // zero byte must survive, which it would not if the token were handled as a C string.
    EXPECT_EQ(options.m_DeviceToken, (qf::ByteVector{0x00, 0xAB, 0xFF}));

    // The same object again: an empty command line has to bring every field checked below back to
    // its default, so Parse may not merely add to what it is given.
    ASSERT_TRUE(Parse({}, options, error));
    EXPECT_FALSE(options.m_Headless);
    EXPECT_EQ(options.m_Frames, 0);
    EXPECT_TRUE(options.m_LaunchOptions.empty());
    // Not given differs from any number, as 0 is a button index like others.
    EXPECT_FALSE(options.m_MessageBoxAnswer.has_value());
    ASSERT_TRUE(Parse({"--help"}, options, error));
    EXPECT_TRUE(options.m_Help);
}

TEST(HostOptions, CommandLinesThatCannotBeReadAreRefused)
{
    // One refused command line and the whole message it must produce.
    struct Case {
        std::vector<std::string> words;
        const char* error;
    };
    // Numbers must use up their whole text: "12x", "2.5s" and even " 2" are refused.
    // 99999999999999999999 is beyond int64_t and 1e999 beyond double, and both are errors instead
    // of being cut to the largest value. "abc" fails for its odd length, "zz" for its digits.
    // "--timeout 0" comes with --until so that its value is what is refused, not the lack of
    // something to wait for. One bad --property refuses the line even after a good one.
    const Case cases[] = {
        {{"--bogus"}, "unknown option: --bogus"},
        {{"--frames"}, "missing value for --frames"},
        {{"--frames", "0"}, "--frames: expected a whole number of frames above 0"},
        {{"--frames", "-3"}, "--frames: expected a whole number of frames above 0"},
        {{"--frames", "12x"}, "--frames: expected a whole number of frames above 0"},
        {{"--frames", "99999999999999999999"}, "--frames: expected a whole number of frames above 0"},
        {{"--seconds"}, "missing value for --seconds"},
        {{"--seconds", "0"}, "--seconds: expected a number of seconds above 0"},
        {{"--seconds", "-1"}, "--seconds: expected a number of seconds above 0"},
        {{"--seconds", "x"}, "--seconds: expected a number of seconds above 0"},
        {{"--seconds", "2.5s"}, "--seconds: expected a number of seconds above 0"},
        {{"--seconds", " 2"}, "--seconds: expected a number of seconds above 0"},
        {{"--seconds", "nan"}, "--seconds: expected a number of seconds above 0"},
        {{"--seconds", "1e999"}, "--seconds: expected a number of seconds above 0"},
        {{"--screenshot", ""}, "--screenshot: expected a file name"},
        {{"--message-box-answer", "-2"}, "--message-box-answer: expected a button index, or -1"},
        {{"--launch-remote-notification", "[1]"}, "--launch-remote-notification: expected a JSON object"},
        {{"--remote-notification", "{\"aps\":"}, "--remote-notification: expected a JSON object"},
        {{"--device-token", "abc"}, "--device-token: expected an even number of hexadecimal digits"},
        {{"--device-token", "zz"}, "--device-token: expected an even number of hexadecimal digits"},
        {{"--device-token", ""}, "--device-token: expected an even number of hexadecimal digits"},
        {{"--property"}, "missing value for --property"},
        {{"--property", "RuckusServerURL"}, "--property: expected KEY=VALUE with a non-empty KEY"},
        {{"--property", ""}, "--property: expected KEY=VALUE with a non-empty KEY"},
        {{"--property", "=http://127.0.0.1:1"}, "--property: expected KEY=VALUE with a non-empty KEY"},
        {{"--property", "A=1", "--property", "=2"}, "--property: expected KEY=VALUE with a non-empty KEY"},
        {{"--until"}, "missing value for --until"},
        {{"--until", "lot"}, "--until: expected playing, saved or log:TEXT"},
        {{"--until", "log:"}, "--until: expected playing, saved or log:TEXT"},
        {{"--timeout", "0", "--until", "saved"}, "--timeout: expected a number of seconds above 0"},
        {{"--input-script", "/no/such/script.txt"}, "/no/such/script.txt: cannot be read (No such file or directory)"},
        // A run ends one way only.
        {{"--until", "saved", "--seconds", "9"},
         "--until and --input-script do not go with --frames or --seconds (use --timeout)"},
        {{"--frames", "9", "--until", "playing"},
         "--until and --input-script do not go with --frames or --seconds (use --timeout)"},
        {{"--timeout", "9"}, "--timeout needs --until or --input-script"},
    };
    for (const Case& c : cases) {
        HostOptions options;
        qf::CString error;
        EXPECT_FALSE(Parse(c.words, options, error)) << c.error;
        // The full text is compared, so rewording a message in Parse means changing the table as
        // well.
        EXPECT_EQ(error, c.error);
    }
}

TEST(HostOptions, SecondsTakeAPositiveNumberWithFractions)
{
    struct Case {
        const char* value;
        double seconds;
    };
    // Whole numbers and fractions both pass; 0.01 shows that the bound is above zero, not one
    // second or more.
    for (const Case& c : {Case{"2.5", 2.5}, Case{"8", 8.0}, Case{"0.01", 0.01}}) {
        HostOptions options;
        qf::CString error;
        ASSERT_TRUE(Parse({"--seconds", c.value}, options, error)) << c.value << ": " << error;
        EXPECT_DOUBLE_EQ(options.m_Seconds, c.seconds);
    }
    HostOptions options;
    qf::CString error;
    // Without --seconds the field stays 0, which means no limit; that is why 0 is refused as a
    // given value.
    ASSERT_TRUE(Parse({"--headless"}, options, error));
    EXPECT_EQ(options.m_Seconds, 0.0);
}

TEST(HostOptions, ARunWaitsForEveryUntilOrForItsInputScript)
{
    HostOptions options;
    qf::CString error;
    // Only the first "log:" is the prefix. The text to wait for is "Time: synchronised", with its
    // own colon, and Describe gives the whole wait back.
    ASSERT_TRUE(Parse({"--until", "playing", "--until", "log:Time: synchronised", "--timeout", "90"}, options, error))
        << error;
    ASSERT_EQ(options.m_Until.size(), 2u);
    EXPECT_EQ(options.m_Until[0].Describe(), "playing");
    EXPECT_EQ(options.m_Until[1].Describe(), "log:Time: synchronised");
    EXPECT_DOUBLE_EQ(options.m_Timeout, 90.0);
    EXPECT_TRUE(options.IsWaiting());

    const std::string dir = zt::MakeTempDir("options-script");
    ASSERT_TRUE(zt::WriteFile(dir + "/ok.txt", "wait playing\ntap 5 5\n"));
    // A tap with one coordinate, to be refused by its line number further down.
    ASSERT_TRUE(zt::WriteFile(dir + "/bad.txt", "tap 5\n"));
    // The object still holds the two waits parsed above. They have to be dropped first, as --until
    // and a script exclude each other.
    ASSERT_TRUE(Parse({"--input-script", dir + "/ok.txt"}, options, error)) << error;
    ASSERT_TRUE(options.m_InputScript);
    // One command for each line of ok.txt: the wait and the tap.
    EXPECT_EQ(options.m_InputScript->m_Commands.size(), 2u);
    EXPECT_EQ(options.m_InputScriptPath, (dir + "/ok.txt").c_str());
    EXPECT_TRUE(options.IsWaiting());
    // A script and --until both wait: one run, one way of waiting.
    EXPECT_FALSE(Parse({"--input-script", dir + "/ok.txt", "--until", "saved"}, options, error));
    EXPECT_EQ(error, "--until does not go with --input-script (the script waits with wait)");
    // The script is read before the run, and its fault names the line.
    EXPECT_FALSE(Parse({"--input-script", dir + "/bad.txt"}, options, error));
    EXPECT_EQ(error, (dir + "/bad.txt:1: expected tap X Y, tap X Y on log TEXT or tap at NAME").c_str());

    // After a script and two refused command lines, a plain one must leave neither waits nor a
    // script behind.
    ASSERT_TRUE(Parse({"--headless"}, options, error));
    EXPECT_FALSE(options.IsWaiting());
}

TEST(HostOptions, PropertiesKeepEveryEntryInCommandLineOrder)
{
    using Entries = std::vector<std::pair<qf::CString, qf::CString>>;
    struct Case {
        std::vector<std::string> words;
        Entries expected;
    };
    // "Empty=" is accepted with an empty value, whereas an empty key is an error, as the table of
    // refused lines shows.
    const Case cases[] = {
        {{}, {}},
        {{"--property", "RuckusServerURL=http://127.0.0.1:8079"}, {{"RuckusServerURL", "http://127.0.0.1:8079"}}},
        // Only the first "=" splits: a URL's query keeps its own.
        {{"--property", "GameAssetBaseURL=http://h/assets/?a=b"}, {{"GameAssetBaseURL", "http://h/assets/?a=b"}}},
        {{"--property", "Empty="}, {{"Empty", ""}}},
        // Repeated: both kept in order, so applying them lets the last win.
        {{"--property", "A=1", "--headless", "--property", "B=2", "--property", "A=3"},
         {{"A", "1"}, {"B", "2"}, {"A", "3"}}},
    };
    for (const Case& c : cases) {
        HostOptions options;
        qf::CString error;
        ASSERT_TRUE(Parse(c.words, options, error)) << error;
        // Compares count and order as well: with A=1, B=2, A=3, merging the two A entries or
        // sorting them by key would fail.
        EXPECT_EQ(options.m_Properties, c.expected);
    }
}

TEST(HostOptions, TheDebugMenuSwitchIsOffUnlessGiven)
{
    struct Case {
        std::vector<std::string> words;
        bool on;
    };
    // The switch counts as one more entry in the same ordered list, so "--debug-menu" followed by
    // DebugMenu=0 is off and the reverse order is on. A value that is not one of the accepted
    // words, such as "yes please", means off and is not an error.
    const Case cases[] = {
        {{}, false},
        {{"--headless"}, false},
        {{"--debug-menu"}, true},
        {{"--property", "DebugMenu=1"}, true},
        {{"--property", "DebugMenu=true"}, true},
        {{"--property", "DebugMenu=0"}, false},
        {{"--property", "DebugMenu=yes please"}, false},
        // The last entry wins, as it does for every property.
        {{"--debug-menu", "--property", "DebugMenu=0"}, false},
        {{"--property", "DebugMenu=0", "--debug-menu"}, true},
        {{"--property", "OtherKey=1"}, false},
    };
    for (const Case& c : cases) {
        HostOptions options;
        qf::CString error;
        ASSERT_TRUE(Parse(c.words, options, error)) << error;
        // The last word names the failing row; the row without words needs the check, since back()
        // on an empty vector is undefined.
        EXPECT_EQ(HostOptions::IsDebugMenuOn(options), c.on) << (c.words.empty() ? "" : c.words.back());
    }
}

TEST(HostOptions, TheDebugMenuRequestsAreKeptInOrder)
{
    HostOptions options;
    qf::CString error;
    ASSERT_TRUE(Parse({"--debug-menu", "--debug-menu-open", "Core/Renderer", "--debug-menu-choose", "Core/A",
                       "--debug-menu-choose", "Game/B"},
                      options, error))
        << error;
    // Has to stop the test when unset, because the next line reads through the optional.
    ASSERT_TRUE(options.m_DebugMenuOpen.has_value());
    EXPECT_EQ(*options.m_DebugMenuOpen, "Core/Renderer");
    EXPECT_EQ(options.m_DebugMenuChoose, (std::vector<qf::CString>{"Core/A", "Game/B"}));

    // An empty folder is a value of its own: the optional is set and holds "", unlike an option
    // that was not given.
    ASSERT_TRUE(Parse({"--debug-menu-open", ""}, options, error)) << "the top level";
    EXPECT_EQ(*options.m_DebugMenuOpen, "");
    // An entry to choose has no such top level, so an empty one is refused.
    EXPECT_FALSE(Parse({"--debug-menu-choose", ""}, options, error));
    EXPECT_FALSE(Parse({"--debug-menu-open"}, options, error)) << "a value is needed";
}

TEST(HostOptions, ADeviceModelIsReportedAndAPhonesGivesAPhonesScreen)
{
    // The arguments, then the model and the screen size expected in the settings.
    const struct {
        std::vector<std::string> m_Args;
        const char* m_Model;
        int32_t m_Width;
        int32_t m_Height;
    } cases[] = {
        {{}, "", 768, 1024},
        {{"--device", "iPhone4,1"}, "iPhone4,1", 320, 480},
        {{"--device", "iPad3,4"}, "iPad3,4", 768, 1024},
        {{"--device", "x86_64"}, "x86_64", 768, 1024},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_Model);
        HostOptions options;
        qf::CString error;
        ASSERT_TRUE(Parse(c.m_Args, options, error)) << error;
        // New settings for each row, so the 320 x 480 of the phone row cannot carry over to the
        // iPad row, which expects the untouched 768 x 1024.
        qf::PlatformSettings settings;
        HostOptions::ApplyDevice(options, settings);
        EXPECT_EQ(settings.m_ModelIdentifier, c.m_Model);
        EXPECT_EQ(settings.m_ScreenWidth, c.m_Width);
        EXPECT_EQ(settings.m_ScreenHeight, c.m_Height);
    }
    HostOptions options;
    qf::CString error;
    // An empty m_DeviceModel already means the machine's own, so an empty value could not be told
    // from no option and is refused.
    EXPECT_FALSE(Parse({"--device", ""}, options, error));
    EXPECT_EQ(error, "--device: expected a device model identifier");
}
