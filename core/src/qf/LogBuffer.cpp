// Log channels: the line collector, forwarding between chained channels, and
// the five process-wide channels.
#include "qf/LogBuffer.h"

#include "qf/ConsoleListener.h"
#include "qf/Platform.h"

#include <cstring>
#include <mutex>

namespace qf::log {

bool LogBuffer::LogBreaksEnabled = true;

namespace {

bool s_LogDebug = false;

} // namespace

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
};

LogBuffer::LogBuffer(const char* name, ILogListener* listener, bool enabled, bool breaksEnabled)
    : m_Name(name ? name : "")
    , m_Enabled(enabled)
    , m_BreaksEnabled(breaksEnabled)
    , m_LineLength(0)
    , m_Stream(this)
    , m_Listener(listener ? listener : &ConsoleListener::GetConsoleListener())
    , m_NextChannel(nullptr)
    , m_PrevChannel(nullptr)
{
    m_Line[0] = '\0';
    LogChannelList::Get().Append(this);
}

LogBuffer::~LogBuffer()
{
    // Text written without a final newline is still the caller's text.
    Deliver();
    LogChannelList::Get().Remove(this);
}

LogBuffer::int_type LogBuffer::overflow(int_type ch)
{
    if (traits_type::eq_int_type(ch, traits_type::eof()))
        return traits_type::eof();
    const char c = traits_type::to_char_type(ch);
    if (c == '\n') {
        m_Line[m_LineLength++] = c;
        Deliver();
        return ch;
    }
    if (m_LineLength >= kMaxPiece)
        Deliver();
    m_Line[m_LineLength++] = c;
    m_Line[m_LineLength] = '\0';
    return ch;
}

void LogBuffer::Deliver()
{
    if (m_LineLength == 0)
        return;
    // The piece goes out from a copy and the line is emptied first, so a
    // listener that writes back to this channel starts a fresh line instead
    // of changing the text it is reading.
    char piece[sizeof(m_Line)];
    const int length = m_LineLength;
    std::memcpy(piece, m_Line, length);
    piece[length] = '\0';
    m_LineLength = 0;
    m_Line[0] = '\0';
    m_Listener->OnMessage(this, this, piece, length);
}

void LogBuffer::OnMessage(LogBuffer* source, LogBuffer*, const char* text, int length)
{
    if (m_Enabled)
        m_Listener->OnMessage(source, this, text, length);
}

void LogBuffer::Shutdown()
{
    Deliver();
    CString().swap(m_Name);
    m_LineLength = 0;
    m_Line[0] = '\0';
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
