// Log channels: named output streams that collect what is written to them
// into lines and hand each line (in pieces of at most 126 characters) to a
// listener. A channel is itself a listener, so channels can be chained.
#pragma once

#include "qf/String.h"
#include "qf/SystemShutdownItem.h"

#include <ostream>
#include <streambuf>

namespace qf::log {

class LogBuffer;

// Receives the pieces of text that a channel delivers.
class ILogListener {
public:
    virtual ~ILogListener() = default;
    // `source` is the channel the text was written to, `channel` the one
    // delivering it; `text` holds `length` bytes and is not NUL-terminated
    // for the listener's sake.
    virtual void OnMessage(LogBuffer* source, LogBuffer* channel, const char* text, int length) = 0;
};

class LogBuffer : public std::basic_streambuf<char>, public ILogListener, public SystemShutdownItem {
public:
    // A null listener means the console listener.
    LogBuffer(const char* name, ILogListener* listener, bool enabled, bool breaksEnabled);
    // Delivers a partial line still held, then unlinks the channel.
    ~LogBuffer() override;
    LogBuffer(const LogBuffer&) = delete;
    LogBuffer& operator=(const LogBuffer&) = delete;

    // Forwards text that another channel delivers, when this one is enabled.
    void OnMessage(LogBuffer* source, LogBuffer* channel, const char* text, int length) override;
    // Delivers a partial line still held, then empties the name and the line.
    void Shutdown() override;
    // Breaks into an attached debugger when LogBreaksEnabled is set.
    virtual void BreakExecution();

    // Log statements of the game: they produce nothing.
    template <class... Args>
    void operator()(Args&&...) const
    {
    }

    // The stream that code writing to this channel uses.
    std::ostream& GetStream() { return m_Stream; }
    const CString& GetName() const { return m_Name; }
    // Writers test this before they write.
    bool IsEnabled() const { return m_Enabled; }
    bool AreBreaksEnabled() const { return m_BreaksEnabled; }
    ILogListener* GetListener() const { return m_Listener; }

    static void DebugInit();
    static void DebugShutdown();

    static bool LogBreaksEnabled;

    // Longest piece delivered without a newline; the line buffer holds one
    // more character (the newline) and the NUL.
    static constexpr int kMaxPiece = 126;

protected:
    int_type overflow(int_type ch) override;

private:
    void Deliver();

    CString m_Name;
    bool m_Enabled;
    bool m_BreaksEnabled;
    char m_Line[128];
    int m_LineLength;
    std::ostream m_Stream;
    ILogListener* m_Listener;

    // Link in the process-wide list of channels.
    LogBuffer* m_NextChannel;
    LogBuffer* m_PrevChannel;
    friend struct LogChannelList;
};

// The process-wide channels, built in this order at program start.
extern LogBuffer trace;
extern LogBuffer info;
extern LogBuffer warn;
extern LogBuffer error;
extern LogBuffer fatal;

} // namespace qf::log
