// Everything the console shows while a test's capture lives, from every
// channel, gathered in order.
#pragma once

#include "qf/ConsoleListener.h"
#include "qf/LogBuffer.h"

#include <cstddef>
#include <string>

namespace zt {

class ConsoleText final : public qf::log::ILogListener {
public:
    ConsoleText() { qf::log::ConsoleListener::GetConsoleListener().SetObserver(this); }
    ~ConsoleText() override { qf::log::ConsoleListener::GetConsoleListener().SetObserver(nullptr); }
    ConsoleText(const ConsoleText&) = delete;
    ConsoleText& operator=(const ConsoleText&) = delete;

    void OnMessage(qf::log::LogBuffer*, qf::log::LogBuffer*, const char* text, int length) override
    {
        m_Text.append(text, size_t(length));
    }

    std::string m_Text;
};

} // namespace zt
