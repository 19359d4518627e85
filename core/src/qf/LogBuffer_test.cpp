// Tests of the log channels: line collection and splitting, delivery of a
// partial line at shutdown, forwarding along chained channels, writing from
// several threads, and the process-wide channels.
#include "qf/Log.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iomanip>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using qf::log::LogBuffer;

// A copy of one OnMessage call, so a test can look at the text after the caller's buffer has
// changed or gone.
struct Message {
    LogBuffer* source;
    LogBuffer* channel;
    std::string text;
};

class LogRecordingListener : public qf::log::ILogListener {
public:
    void OnMessage(LogBuffer* source, LogBuffer* channel, const char* text, int length) override
    {
        // The length goes to the string constructor because the text may hold NULs: "a\0b\n" is
        // recorded as four characters, not cut to one.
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

// Each case is checked twice, once after the write and once after Shutdown, which separates the
// pieces a write delivers from those that wait as an unfinished line. A line holds kLineCapacity =
// 126 * 8 = 1008 characters.
TEST(LogBuffer, DeliversLinesInPiecesOfAtMost126)
{
    struct Case {
        const char* name;
        std::string written;
        // The pieces expected before Shutdown, in order of delivery.
        Texts whileOpen;
        // The pieces that Shutdown adds: the line still without its newline, split like a finished
        // one.
        Texts atShutdown;
    };
    const std::string x126(126, 'x');
    // Splitting by the numbers: 300 characters and a newline give 126 + 126 + 48, with the newline
    // on the last piece. 1008 characters followed by "yz" give eight pieces of 126 as soon as the
    // y no longer fits, and "yz" stays behind as a new partial line.
    const std::vector<Case> cases = {
        {"line", "abc\n", {"abc\n"}, {}},
        {"no newline yet", "abc", {}, {"abc"}},
        {"two lines and a tail", "a\nbc\nd", {"a\n", "bc\n"}, {"d"}},
        {"empty line", "\n", {"\n"}, {}},
        {"300 characters", std::string(300, 'x') + "\n", {x126, x126, std::string(48, 'x') + "\n"}, {}},
        {"126 and newline stay one piece", x126 + "\n", {x126 + "\n"}, {}},
        {"127 and newline", x126 + "y\n", {x126, "y\n"}, {}},
        // A line's pieces go out together, once the line is complete.
        {"127 without newline", x126 + "y", {}, {x126, "y"}},
        {"longer than a thread's line", std::string(LogBuffer::kLineCapacity, 'x') + "yz",
         Texts(LogBuffer::kLineCapacity / LogBuffer::kMaxPiece, x126), {"yz"}},
        {"a newline after a full line joins it", std::string(LogBuffer::kLineCapacity, 'x') + "\n",
         [&x126] {
             Texts pieces(LogBuffer::kLineCapacity / LogBuffer::kMaxPiece, x126);
             // A full line waits for the next character before it goes out. Here that is the
             // newline, so the eighth piece grows to 127 characters and no empty line follows it.
             pieces.back() += "\n";
             return pieces;
         }(),
         {}},
        {"lines after a full line", std::string(LogBuffer::kLineCapacity, 'x') + "y\n\nz\nw",
         [&x126] {
             Texts pieces(LogBuffer::kLineCapacity / LogBuffer::kMaxPiece, x126);
             // The y does not fit into the full line and starts a new one. The second newline in a
             // row is then a line of its own, while the w has no newline and stays until Shutdown.
             pieces.insert(pieces.end(), {"y\n", "\n", "z\n"});
             return pieces;
         }(),
         {"w"}},
        {"NUL inside a line", std::string("a\0b\n", 4), {std::string("a\0b\n", 4)}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogRecordingListener listener;
        LogBuffer channel("test", &listener, true, false);
        channel.GetStream() << c.written;
        EXPECT_EQ(listener.Texts(), c.whileOpen);
        // With no chaining, the channel written to is also the one delivering, so both pointers
        // must name it.
        for (const Message& message : listener.m_Messages) {
            EXPECT_EQ(message.source, &channel);
            EXPECT_EQ(message.channel, &channel);
        }

        channel.Shutdown();
        // The recorded messages are not cleared before Shutdown, so the expected list is both
        // parts joined. A piece delivered a second time would show up as an extra entry.
        Texts all = c.whileOpen;
        all.insert(all.end(), c.atShutdown.begin(), c.atShutdown.end());
        EXPECT_EQ(listener.Texts(), all);
        EXPECT_TRUE(channel.GetName().empty());
    }
}

// Two ways for a partial line to leave: by the destructor alone, and by Shutdown followed by the
// destructor, which must not repeat it. The listeners are declared outside the blocks because the
// destructor still calls them.
TEST(LogBuffer, DestructionDeliversPartialLineOnce)
{
    LogRecordingListener listener;
    {
        LogBuffer channel("test", &listener, true, false);
        channel.GetStream() << "tail";
    }
    EXPECT_EQ(listener.Texts(), Texts({"tail"}));

    LogRecordingListener afterShutdown;
    {
        LogBuffer channel("test", &afterShutdown, true, false);
        channel.GetStream() << "tail";
        channel.Shutdown();
        // This line must start afresh after Shutdown. If the delivered text were still held, it
        // would arrive as "tailmore\n".
        channel.GetStream() << "more\n";
    }
    // Shutdown drops only the name: the channel keeps collecting lines.
    EXPECT_EQ(afterShutdown.Texts(), Texts({"tail", "more\n"}));
}

TEST(LogBuffer, ChainedChannelForwardsOnlyWhenEnabled)
{
    for (bool enabled : {false, true}) {
        SCOPED_TRACE(enabled);
        LogRecordingListener listener;
        LogBuffer outer("outer", &listener, enabled, false);
        // Declared after outer and so destroyed first, since a channel's destructor may still
        // deliver to its listener.
        LogBuffer inner("inner", &outer, true, false);
        inner.GetStream() << "hello\n";
        if (!enabled) {
            EXPECT_TRUE(listener.m_Messages.empty());
            continue;
        }
        ASSERT_EQ(listener.m_Messages.size(), 1u);
        // Forwarding keeps the source, the channel written to, and replaces the delivering channel
        // with outer.
        EXPECT_EQ(listener.m_Messages[0].source, &inner);
        EXPECT_EQ(listener.m_Messages[0].channel, &outer);
        EXPECT_EQ(listener.m_Messages[0].text, "hello\n");
    }
}

// The text of line `index` of writer `writer`: long enough to be split into
// pieces, and different for every line.
std::string WriterLine(int writer, int index)
{
    std::ostringstream text;
    // The filler is 100 to 349 characters long and uses one letter per writer, so mixed text would
    // be visible. For writer 0, index 1 gives 16 + 137 = 153 characters, which go out as 126 and
    // 27 plus the newline. The longest lines stay far below the 1008 a thread's line holds, so
    // they must arrive unmixed.
    text << "writer " << writer << " line " << index << ' ' << std::string(100 + (index * 37) % 250, char('a' + writer));
    return text.str();
}

// Splits what the listener received into lines and checks that every
// writer's lines arrived whole and in order.
void ExpectWholeLinesInOrder(const std::vector<Message>& messages, int writers, int linesEach)
{
    // Pieces are joined before splitting at newlines because one line may span several messages. A
    // piece of another writer in between would spoil the comparison below.
    std::string all;
    for (const Message& message : messages)
        all += message.text;
    // The index expected next from each writer; a writer not seen yet starts at 0 through the
    // map's default value.
    std::map<int, int> next;
    std::istringstream in(all);
    std::string line;
    int count = 0;
    while (std::getline(in, line)) {
        int writer = -1;
        int index = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "writer %d line %d", &writer, &index), 2) << line;
        ASSERT_GE(writer, 0);
        ASSERT_LT(writer, writers);
        EXPECT_EQ(index, next[writer]++);
        EXPECT_EQ(line, WriterLine(writer, index));
        ++count;
    }
    // The order check cannot notice a writer whose last lines are missing, so the total is
    // compared too.
    EXPECT_EQ(count, writers * linesEach);
}

TEST(LogBuffer, LinesFromSeveralThreadsArriveWholeAndInOrder)
{
    constexpr int kWriters = 6;
    constexpr int kLines = 200;
    // The channel hands its listener one piece at a time, so this listener
    // needs no lock of its own.
    LogRecordingListener listener;
    LogBuffer channel("threads", &listener, true, false);
    std::vector<std::thread> writers;
    for (int writer = 0; writer < kWriters; ++writer) {
        writers.emplace_back([&channel, writer] {
            // Taken inside the thread because GetStream returns the stream of the calling thread.
            // The reference stays valid as the channel outlives the joined writers.
            std::ostream& out = channel.GetStream();
            for (int index = 0; index < kLines; ++index) {
                // Several insertions per line, with stream state (width) in
                // use, as ordinary logging code writes.
                const std::string text = WriterLine(writer, index);
                const std::string head = text.substr(0, text.find(" line "));
                out << head << " line " << std::setw(1) << index << text.substr(text.find(' ', head.size() + 6)) << "\n";
            }
        });
    }
    // The messages may be read without a lock only after the writers have ended.
    for (std::thread& writer : writers)
        writer.join();
    for (const Message& message : listener.m_Messages)
        EXPECT_LE(message.text.size(), size_t(LogBuffer::kMaxPiece + 1));
    ExpectWholeLinesInOrder(listener.m_Messages, kWriters, kLines);
}

// Each thread writes to an inner channel of its own, so the threads first meet in outer. The
// listener has no lock, so outer must pass on one piece at a time.
TEST(LogBuffer, ThreadsForwardingThroughOneChannelKeepTheirPieces)
{
    constexpr int kWriters = 4;
    constexpr int kLines = 100;
    LogRecordingListener listener;
    LogBuffer outer("outer", &listener, true, false);
    std::vector<std::thread> writers;
    for (int writer = 0; writer < kWriters; ++writer) {
        writers.emplace_back([&outer, writer] {
            LogBuffer inner("inner", &outer, true, false);
            // Lines are cut to 126 characters so that each makes exactly one piece, at most 127
            // with the newline. The message count can then be compared with 4 * 100 lines.
            for (int index = 0; index < kLines; ++index)
                inner.GetStream() << WriterLine(writer, index).substr(0, LogBuffer::kMaxPiece) << "\n";
        });
    }
    for (std::thread& writer : writers)
        writer.join();
    ASSERT_EQ(listener.m_Messages.size(), size_t(kWriters * kLines));
    for (const Message& message : listener.m_Messages)
        EXPECT_EQ(message.channel, &outer);
}

// A thread's end must neither deliver its unfinished line nor lose it; the channel keeps the text
// until Shutdown.
TEST(LogBuffer, PartialLinesOfEndedThreadsAreDeliveredAtShutdown)
{
    LogRecordingListener listener;
    LogBuffer channel("threads", &listener, true, false);
    std::vector<std::thread> writers;
    for (int writer = 0; writer < 4; ++writer)
        writers.emplace_back([&channel, writer] { channel.GetStream() << "tail " << writer; });
    for (std::thread& writer : writers)
        writer.join();
    EXPECT_TRUE(listener.m_Messages.empty());
    channel.Shutdown();
    Texts texts = listener.Texts();
    // The order in which the threads reached the channel is not fixed, so the texts are sorted
    // before comparing.
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, Texts({"tail 0", "tail 1", "tail 2", "tail 3"}));
    // Nothing is delivered twice.
    listener.m_Messages.clear();
    channel.Shutdown();
    EXPECT_TRUE(listener.m_Messages.empty());
}

TEST(LogBuffer, ListenerWritingBackToItsChannelStartsAFreshLine)
{
    struct Echo : qf::log::ILogListener {
        void OnMessage(LogBuffer* source, LogBuffer*, const char* text, int length) override
        {
            m_Texts.emplace_back(text, length);
            // Echoes only the first message after the list was empty. The text is recorded before
            // writing back, so the nested call sees a size of 2 and stops; without this test each
            // echo would cause another.
            if (m_Texts.size() == 1)
                source->GetStream() << "echo\n";
        }
        Texts m_Texts;
    } echo;
    LogBuffer channel("echo", &echo, true, false);
    channel.GetStream() << "first\n";
    EXPECT_EQ(echo.m_Texts, Texts({"first\n", "echo\n"}));

    // The echo comes between the lines of one write, and the rest of the
    // write starts after it.
    echo.m_Texts.clear();
    // Clearing the list arms the echo again. "one\n" is delivered and the echo goes out inside
    // that delivery, then "two\n" follows. "thr" stays held until the next write completes it as
    // "three\n".
    channel.GetStream() << "one\ntwo\nthr";
    channel.GetStream() << "ee\n";
    EXPECT_EQ(echo.m_Texts, Texts({"one\n", "echo\n", "two\n", "three\n"}));
}

TEST(LogBuffer, CallOperatorWritesNothing)
{
    // Checked after the channel's destruction, so that text left as a partial line would be
    // noticed as well.
    LogRecordingListener listener;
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
    // Breaks are enabled for the fatal channel alone.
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
        // The console takes null channels and goes by the length, so the NUL is written too. The
        // negative length in the next call must write nothing.
        console.OnMessage(nullptr, nullptr, "a\0b", 3);
        console.OnMessage(nullptr, nullptr, "ignored", -1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string("line of ") + c.name + "\n" + std::string("a\0b", 3));
    }
}

// The error stream pointed at a socket that keeps each write apart, so that
// a test sees how many writes reached it and what each held.
class ConsoleWrites {
public:
    ConsoleWrites()
    {
        // Empties the stream's buffer first, so that earlier output does not land in the socket
        // and count as a write.
        std::fflush(stderr);
        // SOCK_SEQPACKET keeps message boundaries; a stream socket could merge two writes into one
        // read. The first socket takes the place of descriptor 2, the second is read by Take.
        m_Ready = socketpair(AF_UNIX, SOCK_SEQPACKET, 0, m_Sockets) == 0;
        m_Saved = m_Ready ? dup(2) : -1;
        m_Ready = m_Ready && m_Saved >= 0 && dup2(m_Sockets[0], 2) == 2;
    }
    ~ConsoleWrites()
    {
        // Tests m_Saved rather than m_Ready, so the copy is also closed when the setup failed
        // after dup.
        if (m_Saved >= 0) {
            dup2(m_Saved, 2);
            close(m_Saved);
        }
        for (int socket : m_Sockets) {
            if (socket >= 0)
                close(socket);
        }
    }
    bool IsReady() const { return m_Ready; }
    // The writes that arrived since the last call, each whole.
    Texts Take()
    {
        Texts writes;
        // A packet longer than the buffer would be cut off. The longest write here is 200 + 1 + 5
        // = 206 bytes.
        char buffer[4096];
        for (;;) {
            // MSG_DONTWAIT makes recv fail once nothing is waiting, which ends the loop instead of
            // blocking the test.
            const ssize_t got = recv(m_Sockets[1], buffer, sizeof(buffer), MSG_DONTWAIT);
            if (got <= 0)
                return writes;
            writes.emplace_back(buffer, static_cast<size_t>(got));
        }
    }

private:
    int m_Sockets[2] = {-1, -1};
    int m_Saved = -1;
    bool m_Ready = false;
};

// Records the pieces the console shows it.
class ConsoleObserver : public qf::log::ILogListener {
public:
    ConsoleObserver() { qf::log::ConsoleListener::GetConsoleListener().SetObserver(this); }
    // Sets null rather than an earlier observer, so two of these must not overlap.
    ~ConsoleObserver() override { qf::log::ConsoleListener::GetConsoleListener().SetObserver(nullptr); }
    void OnMessage(LogBuffer*, LogBuffer*, const char* text, int length) override
    {
        // Pieces may come from another thread, as in the hold part of the test below.
        std::lock_guard<std::mutex> hold(m_Lock);
        m_Pieces.emplace_back(text, static_cast<size_t>(length));
    }
    Texts Take()
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        Texts pieces;
        // Leaves the list empty, so the next call returns just what came after this one.
        pieces.swap(m_Pieces);
        return pieces;
    }

private:
    std::mutex m_Lock;
    Texts m_Pieces;
};

TEST(LogBuffer, ATextOfManyLinesReachesTheConsoleInOneWriteAndTheObserverPieceByPiece)
{
    ConsoleWrites writes;
    ASSERT_TRUE(writes.IsReady());
    ConsoleObserver observer;
    // The null listener sends the channel to the console listener, which the observer watches.
    LogBuffer channel("console test", nullptr, true, false);
    const std::string longLine(200, 'x');
    struct Case {
        const char* m_Name;
        Texts m_Inserts;
        Texts m_Writes;
        Texts m_Pieces;
    };
    // The cases share one channel and depend on their order: the third leaves "and a part"
    // unfinished and the fourth ends it. The long line shows the difference between the two views:
    // one write of 206 bytes, but pieces of 126, 75 and 5 characters.
    const Case cases[] = {
        {"three lines at once", {"one\ntwo\nthree\n"}, {"one\ntwo\nthree\n"}, {"one\n", "two\n", "three\n"}},
        {"a long line and a short one",
         {longLine + "\nnext\n"},
         {longLine + "\nnext\n"},
         {std::string(126, 'x'), std::string(74, 'x') + "\n", "next\n"}},
        {"a line ended by a later insert", {"begun ", "ended\nand a part"}, {"begun ended\n"}, {"begun ended\n"}},
        {"the part ended", {" line\n"}, {"and a part line\n"}, {"and a part line\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        for (const std::string& insert : c.m_Inserts)
            channel.GetStream().write(insert.data(), static_cast<std::streamsize>(insert.size()));
        EXPECT_EQ(writes.Take(), c.m_Writes);
        EXPECT_EQ(observer.Take(), c.m_Pieces);
    }

    // A hold belongs to its thread: another thread's line goes out at once,
    // this thread's when the hold ends.
    {
        const qf::log::ConsoleWriteHold hold;
        channel.GetStream() << "held 1\n";
        std::thread other([&channel] { channel.GetStream() << "other\n"; });
        // Joined while the hold is still in place, so the other line must have gone out despite
        // it.
        other.join();
        channel.GetStream() << "held 2\n";
        EXPECT_EQ(writes.Take(), Texts({"other\n"}));
        EXPECT_EQ(observer.Take(), Texts({"other\n"})) << "a held piece is shown once it is written";
    }
    // The end of the block released the hold: both lines leave in a single write, yet the observer
    // still gets them as two pieces.
    EXPECT_EQ(writes.Take(), Texts({"held 1\nheld 2\n"}));
    EXPECT_EQ(observer.Take(), Texts({"held 1\n", "held 2\n"}));
}

} // namespace
