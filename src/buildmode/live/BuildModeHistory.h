// The undo history of one build-mode activation: every edit of the lot is an
// action that is performed as soon as it is pushed, can be rolled back and
// performed again, and is forgotten when the state that made it is left.
#pragma once

#include "symbols/ZebSymbol.h"
#include "store/CurrencyValue.h"

#include <memory>
#include <string>
#include <vector>

namespace qf::app {

class BuildMode;
class House;
class ISceneGame;
class ZebWorld;

class BuildModeHistory {
public:
    // One edit of the lot. Sub-actions are performed and rolled back together
    // with it; the subclass decides when to run them and adds their costs.
    class Action {
    public:
        // Takes the scene from the application engine and the world and the
        // house from the controller (each null when there is none).
        explicit Action(BuildMode* buildMode);
        Action(const Action&) = delete;
        Action& operator=(const Action&) = delete;
        // Deletes every sub-action and releases the house.
        virtual ~Action();

        virtual void Perform() = 0;
        virtual void Rollback() = 0;
        // The free-item token the step consumes; none by default.
        virtual Symbol GetFreeTokenID() const { return Symbol(); }
        virtual void DisplayCost() const {}
        virtual bool IsItemPurchase() const { return false; }
        // The telemetry name handed to the payment when the step is charged;
        // null when the step has none.
        virtual const std::wstring* GetTelemetryID() const { return nullptr; }
        // Each sub-action first to last: performed, its cost added to `total`.
        virtual void PerformSubActions(CurrencyValue& total);
        // Each sub-action last to first: rolled back, its cost added (not
        // subtracted) to `total`.
        virtual void RollbackSubActions(CurrencyValue& total);

        const CurrencyValue& GetCost() const { return m_Cost; }
        // Takes ownership of a step that goes with this one.
        void AddSubAction(std::unique_ptr<Action> action) { m_SubActions.push_back(std::move(action)); }
        size_t GetSubActionCount() const { return m_SubActions.size(); }

        // Open to the states and the arc tool, which read the cost and the
        // flag of the step they made.
        BuildMode* m_BuildMode = nullptr;
        ISceneGame* m_Scene = nullptr;
        ZebWorld* m_World = nullptr;
        std::shared_ptr<House> m_House;
        CurrencyValue m_Cost;
        // Each subclass's own flag (whether its change took effect, whether
        // the object was placed validly, ...).
        bool m_Effective = true;
        std::vector<std::unique_ptr<Action>> m_SubActions;
    };

    // Empty: nothing held, nothing performed, a zero total.
    explicit BuildModeHistory(BuildMode* buildMode);
    BuildModeHistory(const BuildModeHistory&) = delete;
    BuildModeHistory& operator=(const BuildModeHistory&) = delete;
    ~BuildModeHistory();

    // Takes ownership, drops every undone step (a new edit ends any redo),
    // appends and performs the action; returns it with the caller's type.
    template <class T>
    T* PushAction(T* action)
    {
        PushActionInternal(std::unique_ptr<Action>(action));
        return action;
    }

    // Rolls the last performed step back; it stays held for a redo.
    void UndoLastStep();
    // Performs the first undone step again.
    void RedoLastStep();
    // Whether a step is performed and so can be rolled back.
    bool CanUndo() const;
    // The most recently pushed step, performed or undone; null when none.
    Action* GetLastStep() const;
    // The total becomes the sum of the performed steps' costs.
    void RecalcCosts();
    // Deletes every step: nothing held, nothing performed, a zero total.
    void Clear();

    const CurrencyValue& GetTotalCost() const { return m_TotalCost; }
    size_t GetStepCount() const { return m_Actions.size(); }
    unsigned int GetPerformedCount() const { return m_Performed; }

private:
    void PushActionInternal(std::unique_ptr<Action> action);
    // Every running flight to the inventory lands before the lot changes.
    void CompleteFlights();

    BuildMode* m_BuildMode = nullptr;
    std::vector<std::unique_ptr<Action>> m_Actions;
    unsigned int m_Performed = 0;
    CurrencyValue m_TotalCost;
};

} // namespace qf::app
