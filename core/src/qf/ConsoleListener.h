// The default log listener: writes every piece a channel delivers, unchanged
// and undecorated, to the standard error stream, and shows it to one
// observer (a host that waits for a log line).
#pragma once

#include "qf/LogBuffer.h"

#include <mutex>

namespace qf::log {

class ConsoleListener : public ILogListener {
public:
    // The process-wide instance, created on first call and never destroyed.
    static ConsoleListener& GetConsoleListener();

    // Writes exactly `length` bytes of `text` with one write, without flushing.
    void OnMessage(LogBuffer* source, LogBuffer* channel, const char* text, int length) override;
    void Shutdown();

    // Every piece written from now on also goes to `observer` (null for
    // none), from the writing thread. The observer must not log; once this
    // returns, the observer it replaced is no longer called.
    void SetObserver(ILogListener* observer);

private:
    std::mutex m_ObserverLock;
    ILogListener* m_Observer = nullptr;
};

} // namespace qf::log
