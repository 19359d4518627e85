// The default log listener: writes every piece a channel delivers, unchanged
// and undecorated, to the standard error stream, and shows it to one
// observer (a host that waits for a log line).
#pragma once

#include "qf/LogBuffer.h"

#include <mutex>
#include <string>
#include <vector>

namespace qf::log {

class ConsoleListener : public ILogListener {
public:
    // The process-wide instance, created on first call and never destroyed.
    static ConsoleListener& GetConsoleListener();

    // Writes exactly `length` bytes of `text` with one write, without flushing
    // (kept for the hold's one write while a ConsoleWriteHold is alive).
    void OnMessage(LogBuffer* source, LogBuffer* channel, const char* text, int length) override;
    void Shutdown();

    // Every piece written from now on also goes to `observer` (null for
    // none), from the writing thread. The observer must not log; once this
    // returns, the observer it replaced is no longer called.
    void SetObserver(ILogListener* observer);

private:
    friend class ConsoleWriteHold;
    struct HeldPiece {
        LogBuffer* m_Source;
        LogBuffer* m_Channel;
        size_t m_Offset;
        int m_Length;
    };
    // What a hold keeps of the pieces delivered on its thread.
    struct Held {
        std::string m_Text;
        std::vector<HeldPiece> m_Pieces;
    };
    void WriteHeld(Held& held);
    // The outermost hold's pieces on this thread; null without a hold.
    static thread_local Held* s_Held;
    void Observe(LogBuffer* source, LogBuffer* channel, const char* text, int length);

    std::mutex m_ObserverLock;
    ILogListener* m_Observer = nullptr;
};

// While a hold lives on a thread, the pieces delivered to the console on that
// thread are kept and written to the error stream with one write when the
// outermost hold ends, each then shown to the observer in order: a text of
// many lines costs one write, not one a line, and a piece still reaches the
// error stream before the observer sees it. Other threads write as before.
class ConsoleWriteHold {
public:
    ConsoleWriteHold();
    ~ConsoleWriteHold();
    ConsoleWriteHold(const ConsoleWriteHold&) = delete;
    ConsoleWriteHold& operator=(const ConsoleWriteHold&) = delete;

private:
    ConsoleListener::Held m_Held;
    bool m_Outermost;
};

} // namespace qf::log
