// The default log listener: writes every piece a channel delivers, unchanged
// and undecorated, to the standard error stream.
#pragma once

#include "qf/LogBuffer.h"

namespace qf::log {

class ConsoleListener : public ILogListener {
public:
    // The process-wide instance, created on first call and never destroyed.
    static ConsoleListener& GetConsoleListener();

    // Writes exactly `length` bytes of `text` with one write, without flushing.
    void OnMessage(LogBuffer* source, LogBuffer* channel, const char* text, int length) override;
    void Shutdown();
};

} // namespace qf::log
