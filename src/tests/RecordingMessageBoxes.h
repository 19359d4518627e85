// The game's message boxes for tests: while it lives it records every box the
// game asks for, oldest first, and answers one as a player would.
#pragma once

#include "ui/dialogs/MessageBox.h"

#include <cstddef>
#include <vector>

namespace qf::app {

class RecordingMessageBoxes final : public MessageBox::Observer {
public:
    RecordingMessageBoxes() { MessageBox::SetObserver(this); }
    ~RecordingMessageBoxes() { MessageBox::SetObserver(nullptr); }
    RecordingMessageBoxes(const RecordingMessageBoxes&) = delete;
    RecordingMessageBoxes& operator=(const RecordingMessageBoxes&) = delete;

    void OnMessageBox(const MessageBox::Call& call) override { m_Calls.push_back(call); }

    // Every box asked for since the last ClearCalls, oldest first.
    const std::vector<MessageBox::Call>& GetCalls() const { return m_Calls; }
    void ClearCalls() { m_Calls.clear(); }
    // Answers the box of that call: yes runs its yes handler, no its no
    // handler (either may be empty). False for a call that does not exist.
    bool Answer(size_t index, bool yes)
    {
        if (index >= m_Calls.size())
            return false;
        // A handler may ask for boxes of its own, which moves the record.
        const MessageBox::Handler handler = yes ? m_Calls[index].m_Yes : m_Calls[index].m_No;
        if (handler)
            handler(nullptr, 0);
        return true;
    }

private:
    std::vector<MessageBox::Call> m_Calls;
};

} // namespace qf::app
