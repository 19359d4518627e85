// A developer action that runs a bound function, so that callers can hand
// the menu a member call without writing a class of their own.
#pragma once

#include "qf/debug/Action.h"

#include <functional>
#include <utility>

namespace qf {
namespace debug {

class FunctionAction : public Action {
public:
    explicit FunctionAction(std::function<void()> function) : m_Function(std::move(function)) {}

    void Run() override
    {
        if (m_Function)
            m_Function();
    }

private:
    std::function<void()> m_Function;
};

} // namespace debug
} // namespace qf
