// The text the console's information channel shows while a test's capture
// lives, gathered in order.
#pragma once

#include "qf/ConsoleListener.h"
#include "qf/LogBuffer.h"

#include <cstddef>
#include <string>

namespace qf::app::test {

class InfoLogText final : public log::ILogListener {
public:
    InfoLogText() { log::ConsoleListener::GetConsoleListener().SetObserver(this); }
    ~InfoLogText() override { log::ConsoleListener::GetConsoleListener().SetObserver(nullptr); }
    InfoLogText(const InfoLogText&) = delete;
    InfoLogText& operator=(const InfoLogText&) = delete;

    void OnMessage(log::LogBuffer* source, log::LogBuffer*, const char* text, int length) override
    {
        if (source == &log::info)
            m_Text.append(text, size_t(length));
    }
    // How many times `piece` occurs in the text.
    size_t Count(const std::string& piece) const
    {
        size_t count = 0;
        for (size_t at = m_Text.find(piece); at != std::string::npos; at = m_Text.find(piece, at + 1))
            ++count;
        return count;
    }

    std::string m_Text;
};

} // namespace qf::app::test
