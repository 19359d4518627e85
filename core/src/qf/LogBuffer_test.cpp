// Tests of the log channels: line collection and splitting, delivery of a
// partial line at shutdown, forwarding along chained channels, and the
// process-wide channels.
#include "qf/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qf::log::LogBuffer;

struct Message {
    LogBuffer* source;
    LogBuffer* channel;
    std::string text;
};

class RecordingListener : public qf::log::ILogListener {
public:
    void OnMessage(LogBuffer* source, LogBuffer* channel, const char* text, int length) override
    {
        m_Messages.push_back({source, channel, std::string(text, length)});
    }

    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const Message& message : m_Messages)
            texts.push_back(message.text);
        return texts;
    }

    std::vector<Message> m_Messages;
};

using Texts = std::vector<std::string>;

TEST(LogBuffer, DeliversLinesInPiecesOfAtMost126)
{
    struct Case {
        const char* name;
        std::string written;
        Texts whileOpen;
        Texts atShutdown;
    };
    const std::string x126(126, 'x');
    const std::vector<Case> cases = {
        {"line", "abc\n", {"abc\n"}, {}},
        {"no newline yet", "abc", {}, {"abc"}},
        {"two lines and a tail", "a\nbc\nd", {"a\n", "bc\n"}, {"d"}},
        {"empty line", "\n", {"\n"}, {}},
        {"300 characters", std::string(300, 'x') + "\n", {x126, x126, std::string(48, 'x') + "\n"}, {}},
        {"126 and newline stay one piece", x126 + "\n", {x126 + "\n"}, {}},
        {"127 and newline", x126 + "y\n", {x126, "y\n"}, {}},
        {"127 without newline", x126 + "y", {x126}, {"y"}},
        {"NUL inside a line", std::string("a\0b\n", 4), {std::string("a\0b\n", 4)}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingListener listener;
        LogBuffer channel("test", &listener, true, false);
        channel.GetStream() << c.written;
        EXPECT_EQ(listener.Texts(), c.whileOpen);
        for (const Message& message : listener.m_Messages) {
            EXPECT_EQ(message.source, &channel);
            EXPECT_EQ(message.channel, &channel);
        }

        channel.Shutdown();
        Texts all = c.whileOpen;
        all.insert(all.end(), c.atShutdown.begin(), c.atShutdown.end());
        EXPECT_EQ(listener.Texts(), all);
        EXPECT_TRUE(channel.GetName().empty());
    }
}

TEST(LogBuffer, DestructionDeliversPartialLineOnce)
{
    RecordingListener listener;
    {
        LogBuffer channel("test", &listener, true, false);
        channel.GetStream() << "tail";
    }
    EXPECT_EQ(listener.Texts(), Texts({"tail"}));

    RecordingListener afterShutdown;
    {
        LogBuffer channel("test", &afterShutdown, true, false);
        channel.GetStream() << "tail";
        channel.Shutdown();
        channel.GetStream() << "more\n";
    }
    // Shutdown drops only the name: the channel keeps collecting lines.
    EXPECT_EQ(afterShutdown.Texts(), Texts({"tail", "more\n"}));
}

TEST(LogBuffer, ChainedChannelForwardsOnlyWhenEnabled)
{
    for (bool enabled : {false, true}) {
        SCOPED_TRACE(enabled);
        RecordingListener listener;
        LogBuffer outer("outer", &listener, enabled, false);
        LogBuffer inner("inner", &outer, true, false);
        inner.GetStream() << "hello\n";
        if (!enabled) {
            EXPECT_TRUE(listener.m_Messages.empty());
            continue;
        }
        ASSERT_EQ(listener.m_Messages.size(), 1u);
        EXPECT_EQ(listener.m_Messages[0].source, &inner);
        EXPECT_EQ(listener.m_Messages[0].channel, &outer);
        EXPECT_EQ(listener.m_Messages[0].text, "hello\n");
    }
}

TEST(LogBuffer, CallOperatorWritesNothing)
{
    RecordingListener listener;
    {
        LogBuffer channel("test", &listener, true, false);
        channel("value {0}\n", 42, 1.5, "text");
        channel();
    }
    EXPECT_TRUE(listener.m_Messages.empty());
}

TEST(LogBuffer, GlobalChannelsWriteUndecoratedToStandardError)
{
    struct Case {
        LogBuffer* channel;
        const char* name;
        bool breaks;
    };
    const Case cases[] = {
        {&qf::log::trace, "trace", false},
        {&qf::log::info, "info", false},
        {&qf::log::warn, "warn", false},
        {&qf::log::error, "error", false},
        {&qf::log::fatal, "fatal", true},
    };
    auto& console = qf::log::ConsoleListener::GetConsoleListener();
    EXPECT_EQ(&console, &qf::log::ConsoleListener::GetConsoleListener());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.channel->GetName(), c.name);
        EXPECT_TRUE(c.channel->IsEnabled());
        EXPECT_EQ(c.channel->AreBreaksEnabled(), c.breaks);
        EXPECT_EQ(c.channel->GetListener(), &console);
        EXPECT_TRUE(c.channel->IsLinked());

        testing::internal::CaptureStderr();
        c.channel->GetStream() << "line of " << c.name << "\n";
        console.OnMessage(nullptr, nullptr, "a\0b", 3);
        console.OnMessage(nullptr, nullptr, "ignored", -1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string("line of ") + c.name + "\n" + std::string("a\0b", 3));
    }
}

} // namespace
