// Something the developer tools can run from their menu. Kinds derive from
// it; the list of actions owns them.
#pragma once

namespace qf {
namespace debug {

class Action {
public:
    Action() = default;
    Action(const Action&) = delete;
    Action& operator=(const Action&) = delete;
    virtual ~Action() = default;

    // Runs the action; the base does nothing.
    virtual void Run() {}
};

} // namespace debug
} // namespace qf
