// The message box thread.
#include "app/DisplayMessageThread.h"

#include "qf/Platform.h"

#include <memory>
#include <thread>
#include <utility>

namespace qf::app {

DisplayMessageThread::DisplayMessageThread(String message, std::vector<String> buttons)
    : m_Message(std::move(message)), m_Buttons(std::move(buttons))
{
}

void DisplayMessageThread::Start(String message, std::vector<String> buttons)
{
    auto thread = std::make_unique<DisplayMessageThread>(std::move(message), std::move(buttons));
    // The closure holds the only pointer to the object, so the message and buttons stay alive
    // until Run returns on the new thread, and go when the thread discards the closure.
    std::thread([thread = std::move(thread)] { thread->Run(); }).detach();
}

void DisplayMessageThread::Run()
{
    // With no platform, no box is shown and the thread just ends.
    if (Platform* platform = Platform::GetPlatform())
        platform->ShowMessage(m_Message, m_Buttons);
}

} // namespace qf::app
