// A developer menu entry that runs a bound command, so that callers can hand
// the menu a member call without writing a class of their own.
#pragma once

#include "qf/debug/IAction.h"

#include <functional>
#include <utility>

namespace qf {
namespace debug {

class FunctionAction final : public IAction {
public:
    explicit FunctionAction(std::function<void()> command) : m_Command(std::move(command)) {}

    String GetAnnotation() const override { return String(); }
    void OnAction() override
    {
        if (m_Command)
            m_Command();
    }

private:
    std::function<void()> m_Command;
};

} // namespace debug
} // namespace qf
