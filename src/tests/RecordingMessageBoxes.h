// A test's message boxes: registered while it lives, it records what each
// box was asked for and shows nothing.
#pragma once

#include "notifications/IMessageBoxes.h"
#include "symbols/ZebSymbol.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace qf::app::test {

class RecordingMessageBoxes final : public IMessageBoxes {
public:
    RecordingMessageBoxes() { Register(this); }
    ~RecordingMessageBoxes() { Deregister(this); }
    RecordingMessageBoxes(const RecordingMessageBoxes&) = delete;
    RecordingMessageBoxes& operator=(const RecordingMessageBoxes&) = delete;

    void ShowMessage(const Symbol& title, const Symbol& body, const Symbol&) override
    {
        m_Titles.push_back(title);
        m_Bodies.push_back(body);
    }
    void ShowMessageText(const Symbol& title, const String&, const Symbol&) override
    {
        m_Titles.push_back(title);
        ++m_Texts;
    }
    void ShowMessageAtPriority(const Symbol& title, const Symbol& body, const Symbol&, int32_t priority) override
    {
        m_Titles.push_back(title);
        m_PriorityBodies.push_back(body);
        m_Priorities.push_back(priority);
    }
    void ShowOKBuy(const Symbol&, const String&, int, Handler, const Symbol&, const Symbol&) override { ++m_Other; }
    void ShowBuyFail(const CString&, const Symbol&, const Symbol&, std::function<void()>, const Symbol&,
                     const Symbol&) override
    {
        ++m_Other;
    }
    void ShowConfirmation(const Symbol&, const String&, Handler, const Symbol&, const Symbol&) override { ++m_Other; }
    void ShowYesNo(const Symbol&, const Symbol&, Handler, Handler, const Symbol&, const Symbol&) override
    {
        ++m_Other;
    }
    void ShowAddHouseError(int32_t, Handler) override { ++m_Other; }

    // Every box's title, in order.
    std::vector<Symbol> m_Titles;
    // The bodies of the boxes asked by string id.
    std::vector<Symbol> m_Bodies;
    // The priorities of the boxes asked at one.
    std::vector<int32_t> m_Priorities;
    // The bodies of the boxes shown at a priority, in order.
    std::vector<Symbol> m_PriorityBodies;
    // How many boxes were asked with a text of their own.
    int m_Texts = 0;
    // How many other kinds of box were asked.
    int m_Other = 0;
};

} // namespace qf::app::test
