// Log channels: named output streams that collect what is written to them
// into lines and hand each line (in pieces of at most 126 characters) to a
// listener. A channel is itself a listener, so channels can be chained.
// Any number of threads may write to one channel: each thread collects its
// own line, and a line's pieces reach the listener together.
#pragma once

#include "qf/String.h"
#include "qf/SystemShutdownItem.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <ostream>
#include <streambuf>
#include <vector>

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
    // Delivers the partial lines still held, then unlinks the channel.
    ~LogBuffer() override;
    LogBuffer(const LogBuffer&) = delete;
    LogBuffer& operator=(const LogBuffer&) = delete;

    // Forwards text that another channel delivers, when this one is enabled.
    void OnMessage(LogBuffer* source, LogBuffer* channel, const char* text, int length) override;
    // Delivers the partial lines still held, then empties the name.
    void Shutdown() override;
    // Breaks into an attached debugger when LogBreaksEnabled is set.
    virtual void BreakExecution();

    // Log statements of the game: they produce nothing.
    template <class... Args>
    void operator()(Args&&...) const
    {
    }

    // The calling thread's stream into this channel; it lives as long as
    // the channel. Streams are per thread because a stream's own state
    // (width, flags) may not be shared between threads.
    std::ostream& GetStream();
    const CString& GetName() const { return m_Name; }
    // Writers test this before they write.
    bool IsEnabled() const { return m_Enabled; }
    bool AreBreaksEnabled() const { return m_BreaksEnabled; }
    ILogListener* GetListener() const { return m_Listener; }
    // Sends the channel's lines to `listener` (null: the console listener)
    // from now on, after delivering the partial lines held; returns the
    // listener it replaced. Reports use it to send one channel into a file
    // for a while.
    ILogListener* SetListener(ILogListener* listener);

    static void DebugInit();
    static void DebugShutdown();

    static bool LogBreaksEnabled;

    // Longest piece delivered without a newline; a piece ending a line may
    // hold one more character, the newline.
    static constexpr int kMaxPiece = 126;
    // Characters a thread's line holds before its pieces go out unfinished.
    // Lines up to this length reach the listener whole, never mixed with
    // another thread's text; longer ones go out in parts as the line fills.
    static constexpr int kLineCapacity = kMaxPiece * 8;

    // Forgets the calling thread's lines in every channel (a partial line
    // stays with its channel until delivered). Runs when a thread that wrote
    // to a channel ends.
    static void ReleaseThread(std::uint64_t thread);

protected:
    int_type overflow(int_type ch) override;
    // A run of characters under one lock, the lines as overflow would make
    // them character by character.
    std::streamsize xsputn(const char* text, std::streamsize count) override;

private:
    // One thread's stream into the channel and its line in progress.
    struct ThreadLine;

    ThreadLine& LineOfThisThread();
    // Adds one character to the calling thread's line, delivering the line
    // at its end or when it is full. The lock is held.
    void PutLocked(char c);
    void DeliverLocked(ThreadLine& line);
    void DeliverAllLocked();

    CString m_Name;
    bool m_Enabled;
    bool m_BreaksEnabled;
    // Recursive so that a listener that writes back to this channel from
    // the delivering thread starts a fresh line instead of deadlocking.
    std::recursive_mutex m_Lock;
    std::vector<std::unique_ptr<ThreadLine>> m_Lines;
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
