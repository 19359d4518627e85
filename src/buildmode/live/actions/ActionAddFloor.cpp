// Adding a storey on top and taking it away again.
#include "buildmode/live/actions/ActionAddFloor.h"

#include "buildmode/ConstructionPricingData.h"
#include "house/live/House.h"
#include "store/Price.h"
#include "world/live/ZebWorld.h"

namespace qf::app {
namespace {

// Grows or shrinks the house by its top storey, settles the step's cost and shifts the current
// floor to match. Perform and Rollback do nothing unless both the house and the world are there.
const std::wstring s_AddFloorTelemetry = L"BM AddFloor";

} // namespace

ActionAddFloor::ActionAddFloor(BuildMode* buildMode) : Action(buildMode) {}

ActionAddFloor::~ActionAddFloor() = default;

void ActionAddFloor::Perform()
{
    if (!m_House || !m_World)
        return;
    m_House->AddFloor(true);
    // Priced after the storey is added, by the top floor the world reports at that point.
    m_Cost = ConstructionPricingData::Get().GetFloorPrice(m_World->GetTopFloor()).GetCost(false);
    PerformSubActions(m_Cost);
    m_World->IncrementCurrentFloor();
}

void ActionAddFloor::Rollback()
{
    if (!m_House || !m_World)
        return;
    m_House->RemoveFloor(true);
    // The undone step costs nothing itself; the sub-actions are rolled back with that cost.
    m_Cost = CurrencyValue::Free;
    RollbackSubActions(m_Cost);
    m_World->DecrementCurrentFloor();
}

const std::wstring* ActionAddFloor::GetTelemetryID() const
{
    return &s_AddFloorTelemetry;
}

} // namespace qf::app
