// The console listener of the log channels.
#include "qf/ConsoleListener.h"

#include <cstdio>

namespace qf::log {

ConsoleListener& ConsoleListener::GetConsoleListener()
{
    // Never destroyed: channels with static storage may still deliver to it
    // while the process exits.
    static ConsoleListener* s_Listener = new ConsoleListener;
    return *s_Listener;
}

void ConsoleListener::OnMessage(LogBuffer* source, LogBuffer* channel, const char* text, int length)
{
    if (!text || length <= 0)
        return;
    // A failed write to the error stream has nowhere to be reported.
    (void)std::fwrite(text, 1, static_cast<size_t>(length), stderr);
    std::lock_guard<std::mutex> hold(m_ObserverLock);
    if (m_Observer)
        m_Observer->OnMessage(source, channel, text, length);
}

void ConsoleListener::SetObserver(ILogListener* observer)
{
    std::lock_guard<std::mutex> hold(m_ObserverLock);
    m_Observer = observer;
}

void ConsoleListener::Shutdown()
{
}

} // namespace qf::log
