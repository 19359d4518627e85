// The console listener of the log channels.
#include "qf/ConsoleListener.h"

#include <cstdio>

namespace qf::log {

thread_local ConsoleListener::Held* ConsoleListener::s_Held = nullptr;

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
    if (Held* held = s_Held) {
        held->m_Pieces.push_back({source, channel, held->m_Text.size(), length});
        held->m_Text.append(text, static_cast<size_t>(length));
        return;
    }
    // A failed write to the error stream has nowhere to be reported.
    (void)std::fwrite(text, 1, static_cast<size_t>(length), stderr);
    Observe(source, channel, text, length);
}

void ConsoleListener::Observe(LogBuffer* source, LogBuffer* channel, const char* text, int length)
{
    std::lock_guard<std::mutex> hold(m_ObserverLock);
    if (m_Observer)
        m_Observer->OnMessage(source, channel, text, length);
}

void ConsoleListener::WriteHeld(Held& held)
{
    if (held.m_Text.empty())
        return;
    (void)std::fwrite(held.m_Text.data(), 1, held.m_Text.size(), stderr);
    for (const HeldPiece& piece : held.m_Pieces)
        Observe(piece.m_Source, piece.m_Channel, held.m_Text.data() + piece.m_Offset, piece.m_Length);
}

void ConsoleListener::SetObserver(ILogListener* observer)
{
    std::lock_guard<std::mutex> hold(m_ObserverLock);
    m_Observer = observer;
}

void ConsoleListener::Shutdown()
{
}

ConsoleWriteHold::ConsoleWriteHold() : m_Outermost(ConsoleListener::s_Held == nullptr)
{
    if (m_Outermost)
        ConsoleListener::s_Held = &m_Held;
}

ConsoleWriteHold::~ConsoleWriteHold()
{
    if (!m_Outermost)
        return;
    // Released first: an observer that logs writes at once.
    ConsoleListener::s_Held = nullptr;
    ConsoleListener::GetConsoleListener().WriteHeld(m_Held);
}

} // namespace qf::log
