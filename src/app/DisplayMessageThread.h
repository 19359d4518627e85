// A native message box shown on a thread of its own, so that the box, which
// blocks until the player answers, never holds up the game loop. Started, it
// owns itself and is freed when the box has been answered.
#pragma once

#include "qf/String.h"

#include <vector>

namespace qf::app {

class DisplayMessageThread {
public:
    DisplayMessageThread(String message, std::vector<String> buttons);

    // Hands the message to a new detached thread, which shows it and then
    // frees it; nobody waits for it.
    static void Start(String message, std::vector<String> buttons);

    // Shows the message box and returns once it is closed.
    void Run();

private:
    String m_Message;
    std::vector<String> m_Buttons;
};

} // namespace qf::app
