// Log channels: the line collector, forwarding between chained channels, and
// the five process-wide channels.
#include "qf/LogBuffer.h"

#include "qf/ConsoleListener.h"
#include "qf/Platform.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <optional>

namespace qf::log {

bool LogBuffer::LogBreaksEnabled = true;

namespace {

bool s_LogDebug = false;

std::atomic<std::uint64_t> s_NextThread{1};
// This thread's identity among writers: unlike std::thread::id it is never
// reused, so a new thread never continues a line that an ended one left.
thread_local std::uint64_t s_Thread = 0;

// Releases the ending thread's lines in every channel.
struct ThreadExit {
    ~ThreadExit() { LogBuffer::ReleaseThread(s_Thread); }
};
thread_local ThreadExit s_ThreadExit;

std::uint64_t ThisThread()
{
    if (s_Thread == 0) {
        s_Thread = s_NextThread.fetch_add(1, std::memory_order_relaxed);
        // Taking the address constructs the object, so its destructor runs
        // when this thread ends.
        (void)&s_ThreadExit;
    }
    return s_Thread;
}

} // namespace

struct LogBuffer::ThreadLine {
    explicit ThreadLine(LogBuffer* channel, std::uint64_t thread) : m_Thread(thread), m_Stream(channel) {}

    // 0 once the thread has ended and only its partial line remains.
    std::uint64_t m_Thread;
    std::ostream m_Stream;
    int m_Length = 0;
    char m_Text[kLineCapacity + 1];
};

// The process-wide list of channels, in order of construction. Its ends and
// lock are never destroyed, so a channel with static storage can unlink at
// any point of process exit.
struct LogChannelList {
    LogBuffer* m_First = nullptr;
    LogBuffer* m_Last = nullptr;
    std::mutex m_Lock;

    static LogChannelList& Get()
    {
        static LogChannelList* s_List = new LogChannelList;
        return *s_List;
    }

    void Append(LogBuffer* channel)
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        channel->m_PrevChannel = m_Last;
        channel->m_NextChannel = nullptr;
        if (m_Last)
            m_Last->m_NextChannel = channel;
        else
            m_First = channel;
        m_Last = channel;
    }

    void Remove(LogBuffer* channel)
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        if (channel->m_PrevChannel)
            channel->m_PrevChannel->m_NextChannel = channel->m_NextChannel;
        else
            m_First = channel->m_NextChannel;
        if (channel->m_NextChannel)
            channel->m_NextChannel->m_PrevChannel = channel->m_PrevChannel;
        else
            m_Last = channel->m_PrevChannel;
        channel->m_NextChannel = nullptr;
        channel->m_PrevChannel = nullptr;
    }

    void ReleaseThread(std::uint64_t thread)
    {
        // The list lock keeps every channel alive during the walk; nothing
        // is delivered here, so no listener runs under it.
        std::lock_guard<std::mutex> guard(m_Lock);
        for (LogBuffer* channel = m_First; channel; channel = channel->m_NextChannel) {
            std::lock_guard<std::recursive_mutex> lineGuard(channel->m_Lock);
            auto& lines = channel->m_Lines;
            for (size_t i = 0; i < lines.size();) {
                if (lines[i]->m_Thread != thread) {
                    ++i;
                } else if (lines[i]->m_Length > 0) {
                    lines[i]->m_Thread = 0;
                    ++i;
                } else {
                    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
                }
            }
        }
    }
};

LogBuffer::LogBuffer(const char* name, ILogListener* listener, bool enabled, bool breaksEnabled)
    : m_Name(name ? name : "")
    , m_Enabled(enabled)
    , m_BreaksEnabled(breaksEnabled)
    , m_Listener(listener ? listener : &ConsoleListener::GetConsoleListener())
    , m_NextChannel(nullptr)
    , m_PrevChannel(nullptr)
{
    LogChannelList::Get().Append(this);
}

LogBuffer::~LogBuffer()
{
    // Text written without a final newline is still the writers' text.
    {
        std::lock_guard<std::recursive_mutex> guard(m_Lock);
        DeliverAllLocked();
    }
    LogChannelList::Get().Remove(this);
}

void LogBuffer::ReleaseThread(std::uint64_t thread)
{
    if (thread != 0)
        LogChannelList::Get().ReleaseThread(thread);
}

LogBuffer::ThreadLine& LogBuffer::LineOfThisThread()
{
    const std::uint64_t thread = ThisThread();
    for (const std::unique_ptr<ThreadLine>& line : m_Lines) {
        if (line->m_Thread == thread)
            return *line;
    }
    m_Lines.push_back(std::make_unique<ThreadLine>(this, thread));
    return *m_Lines.back();
}

std::ostream& LogBuffer::GetStream()
{
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    return LineOfThisThread().m_Stream;
}

LogBuffer::int_type LogBuffer::overflow(int_type ch)
{
    if (traits_type::eq_int_type(ch, traits_type::eof()))
        return traits_type::eof();
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    PutLocked(traits_type::to_char_type(ch));
    return ch;
}

std::streamsize LogBuffer::xsputn(const char* text, std::streamsize count)
{
    // A line written piece by piece would otherwise take the lock for every
    // character. The text goes into the line a run at a time, as PutLocked
    // would take it character by character: a run ends at a newline (which
    // may take the slot past a full line) or where the line is full. A text
    // that may make more than one piece goes to the console in one write,
    // still under the lock so that the channel's order holds on the error
    // stream; a short line alone needs no hold.
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    std::optional<ConsoleWriteHold> hold;
    if (count > kMaxPiece) {
        hold.emplace();
    } else if (count > 1) {
        const void* newline = std::memchr(text, '\n', static_cast<size_t>(count - 1));
        if (newline)
            hold.emplace();
    }
    std::streamsize done = 0;
    while (done < count) {
        // Looked up again after each delivery, as PutLocked does.
        ThreadLine& line = LineOfThisThread();
        const char* run = text + done;
        const size_t left = static_cast<size_t>(count - done);
        const size_t room = static_cast<size_t>(kLineCapacity - line.m_Length);
        const void* newline = std::memchr(run, '\n', std::min(left, room + 1));
        if (newline) {
            const size_t length = static_cast<size_t>(static_cast<const char*>(newline) - run) + 1;
            std::memcpy(line.m_Text + line.m_Length, run, length);
            line.m_Length += static_cast<int>(length);
            done += static_cast<std::streamsize>(length);
            DeliverLocked(line);
            continue;
        }
        if (room == 0) {
            DeliverLocked(line);
            continue;
        }
        const size_t length = std::min(left, room);
        std::memcpy(line.m_Text + line.m_Length, run, length);
        line.m_Length += static_cast<int>(length);
        done += static_cast<std::streamsize>(length);
    }
    return count;
}

void LogBuffer::PutLocked(char c)
{
    // The line is looked up for each character: a listener that a delivered
    // line reaches may write to this channel in turn.
    ThreadLine& line = LineOfThisThread();
    if (c == '\n') {
        line.m_Text[line.m_Length++] = c;
        DeliverLocked(line);
        return;
    }
    if (line.m_Length >= kLineCapacity)
        DeliverLocked(line);
    line.m_Text[line.m_Length++] = c;
}

void LogBuffer::DeliverLocked(ThreadLine& line)
{
    if (line.m_Length == 0)
        return;
    // The text goes out from a copy and the line is emptied first, so a
    // listener that writes back to this channel starts a fresh line instead
    // of changing the text it is reading.
    char text[kLineCapacity + 1];
    const int length = line.m_Length;
    std::memcpy(text, line.m_Text, static_cast<size_t>(length));
    line.m_Length = 0;
    // Pieces of kMaxPiece characters; a newline ending the text joins the
    // last piece. They go out one after another under the channel's lock,
    // so no other thread's text comes between them.
    const int body = text[length - 1] == '\n' ? length - 1 : length;
    int offset = 0;
    do {
        int piece = std::min(kMaxPiece, body - offset);
        if (offset + piece == body)
            piece = length - offset;
        char copy[kMaxPiece + 2];
        std::memcpy(copy, text + offset, static_cast<size_t>(piece));
        copy[piece] = '\0';
        m_Listener->OnMessage(this, this, copy, piece);
        offset += piece;
    } while (offset < length);
}

void LogBuffer::DeliverAllLocked()
{
    // Indexes, not iterators: a listener writing back may add lines.
    for (size_t i = 0; i < m_Lines.size(); ++i)
        DeliverLocked(*m_Lines[i]);
    // Lines of ended threads have nothing more to hold.
    for (size_t i = 0; i < m_Lines.size();) {
        if (m_Lines[i]->m_Thread == 0 && m_Lines[i]->m_Length == 0)
            m_Lines.erase(m_Lines.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
}

void LogBuffer::OnMessage(LogBuffer* source, LogBuffer*, const char* text, int length)
{
    if (!m_Enabled)
        return;
    // Several channels may forward here from their own threads; the lock
    // hands this channel's listener one piece at a time.
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    m_Listener->OnMessage(source, this, text, length);
}

ILogListener* LogBuffer::SetListener(ILogListener* listener)
{
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    DeliverAllLocked();
    ILogListener* previous = m_Listener;
    m_Listener = listener ? listener : &ConsoleListener::GetConsoleListener();
    return previous;
}

void LogBuffer::Shutdown()
{
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    DeliverAllLocked();
    CString().swap(m_Name);
}

void LogBuffer::BreakExecution()
{
    if (LogBreaksEnabled)
        Platform::DebuggerBreak();
}

void LogBuffer::DebugInit()
{
}

void LogBuffer::DebugShutdown()
{
    s_LogDebug = false;
}

LogBuffer trace("trace", nullptr, true, false);
LogBuffer info("info", nullptr, true, false);
LogBuffer warn("warn", nullptr, true, false);
LogBuffer error("error", nullptr, true, false);
LogBuffer fatal("fatal", nullptr, true, true);

} // namespace qf::log
