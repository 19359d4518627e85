// The undo history of one build-mode activation: every edit is an action that
// is performed when pushed, can be rolled back and performed again, and is
// forgotten when the state that made it is left.
// (Interim declaration so the controller builds; the history's own work
// replaces this file.)
#pragma once

#include "store/CurrencyValue.h"

#include <memory>
#include <vector>

namespace qf::app {

class BuildMode;

class BuildModeHistory {
public:
    class Action {
    public:
        explicit Action(BuildMode* buildMode) : m_BuildMode(buildMode) {}
        virtual ~Action() = default;
        virtual void Perform() = 0;
        virtual void Rollback() = 0;

        BuildMode* m_BuildMode;
        CurrencyValue m_Cost;
        bool m_Effective = true;
    };

    explicit BuildModeHistory(BuildMode* buildMode) : m_BuildMode(buildMode) {}
    ~BuildModeHistory() { Clear(); }
    BuildModeHistory(const BuildModeHistory&) = delete;
    BuildModeHistory& operator=(const BuildModeHistory&) = delete;

    template <typename T>
    T* PushAction(T* action)
    {
        m_Actions.emplace_back(action);
        action->Perform();
        return action;
    }
    void Clear() { m_Actions.clear(); }
    size_t GetStepCount() const { return m_Actions.size(); }

private:
    BuildMode* m_BuildMode;
    std::vector<std::unique_ptr<Action>> m_Actions;
};

} // namespace qf::app
