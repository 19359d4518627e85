// The undo history: pushing performs, undo and redo move the boundary between
// performed and undone steps, and the total follows the performed steps.
#include "buildmode/live/BuildModeHistory.h"

#include "buildmode/live/BuildMode.h"
#include "game/IAppEngine.h"

namespace qf::app {

// Keeps the steps in push order in one vector, with m_Performed as the boundary: steps below it
// are performed, those from it on are undone and wait for a redo. A push cuts off the undone tail,
// appends, and runs the new step through RedoLastStep, so first performance and redo share one
// path. Undo and redo land running flights before touching a step, then recompute the total.
BuildModeHistory::Action::Action(BuildMode* buildMode) : m_BuildMode(buildMode)
{
    if (IAppEngine* engine = IAppEngine::GetCanvas())
        m_Scene = engine->GetSceneGame();
    if (m_BuildMode != nullptr) {
        m_World = m_BuildMode->GetWorld();
        m_House = m_BuildMode->GetHouse();
    }
}

BuildModeHistory::Action::~Action() = default;

void BuildModeHistory::Action::PerformSubActions(CurrencyValue& total)
{
    for (const std::unique_ptr<Action>& action : m_SubActions) {
        action->Perform();
        // Read after Perform, so a cost the sub-action sets while performing is counted.
        total += action->m_Cost;
    }
}

void BuildModeHistory::Action::RollbackSubActions(CurrencyValue& total)
{
    // Reverse order lets each sub-action find the state it left behind, before earlier ones are
    // taken back.
    for (auto it = m_SubActions.rbegin(); it != m_SubActions.rend(); ++it) {
        (*it)->Rollback();
        total += (*it)->m_Cost;
    }
}

BuildModeHistory::BuildModeHistory(BuildMode* buildMode) : m_BuildMode(buildMode) {}

BuildModeHistory::~BuildModeHistory() = default;

void BuildModeHistory::PushActionInternal(std::unique_ptr<Action> action)
{
    // Undone steps go newest first, as they were undone.
    while (m_Actions.size() > m_Performed)
        m_Actions.pop_back();
    m_Actions.push_back(std::move(action));
    // Points the boundary at the new step, which RedoLastStep then performs: with three held and
    // one performed, two are dropped, the push makes two, and m_Performed goes from 1 to 2.
    m_Performed = unsigned(m_Actions.size() - 1);
    RedoLastStep();
    RecalcCosts();
}

void BuildModeHistory::CompleteFlights()
{
    if (m_BuildMode != nullptr)
        m_BuildMode->ClearInterpolators();
}

void BuildModeHistory::RedoLastStep()
{
    CompleteFlights();
    if (m_Performed < m_Actions.size()) {
        m_Actions[m_Performed]->Perform();
        ++m_Performed;
    }
    RecalcCosts();
}

void BuildModeHistory::UndoLastStep()
{
    CompleteFlights();
    if (m_Performed == 0) {
        m_TotalCost = CurrencyValue();
        return;
    }
    // Lowered first because the boundary is one past the last performed step: from 2 it becomes 1,
    // and m_Actions[1] is rolled back.
    --m_Performed;
    m_Actions[m_Performed]->Rollback();
    RecalcCosts();
}

bool BuildModeHistory::CanUndo() const
{
    return m_Performed > 0 && !m_Actions.empty();
}

BuildModeHistory::Action* BuildModeHistory::GetLastStep() const
{
    return m_Actions.empty() ? nullptr : m_Actions.back().get();
}

void BuildModeHistory::RecalcCosts()
{
    // Summed afresh, so costs changed by Perform or Rollback can't leave the total stale.
    CurrencyValue total;
    for (unsigned int i = 0; i < m_Performed && i < m_Actions.size(); ++i)
        total += m_Actions[i]->GetCost();
    m_TotalCost = total;
}

void BuildModeHistory::Clear()
{
    // No Rollback is called: performed edits stay in effect but can no longer be undone.
    m_Actions.clear();
    m_Performed = 0;
    m_TotalCost = CurrencyValue();
}

} // namespace qf::app
