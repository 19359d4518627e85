// A storey added on top through the arc tool.
#include "buildmode/live/states/StateAddFloor.h"

#include "buildmode/live/BuildMode.h"
#include "buildmode/live/BuildModeArcTool.h"
#include "buildmode/live/BuildModeLayer.h"
#include "buildmode/live/actions/ActionAddFloor.h"
#include "buildmode/live/states/StateFloorConstruction.h"
#include "house/live/House.h"
#include "savegame/BuyCategory.h"
#include "sound/GameSoundManager.h"
#include "world/live/ZebWorld.h"

namespace qf::app {

StateAddFloor::StateAddFloor(BuildMode* buildMode) : StateEditHouse(buildMode, "") {}

StateAddFloor::~StateAddFloor() = default;

bool StateAddFloor::Update(const Timestep& timestep)
{
    (void)timestep;
    return m_SkipExitCheck;
}

void StateAddFloor::OnExpose()
{
    // Exposed again with its tool open or after it closed, the state must
    // not add a second storey.
    if (!m_World || m_ArcTool || m_SkipExitCheck)
        return;
    // Only tested: the storey is added when the tool opens.
    HouseEditFootprint edit;
    edit.AddFloorFootprint(m_World->GetTopFloor() + 1);
    if (edit.m_Valid)
        TriggerArcTool();
}

void StateAddFloor::SetArcToolTarget()
{
    PushAction(new ActionAddFloor(m_BuildMode));
    const std::shared_ptr<House> house = m_BuildMode ? m_BuildMode->GetHouse() : nullptr;
    if (!m_ArcTool || !house || !m_World)
        return;
    const int32_t top = m_World->GetTopFloor();
    BuildModeArcTool::HouseTarget target;
    target.m_Position = StateFloorConstruction::TopStoreyCentre(*house, top);
    target.m_CheckGoals = [top](const BuildModeArcTool::HouseTarget& t) {
        BuildModeArcTool::CheckGoalsFloorTarget(t, top);
    };
    m_ArcTool->SetHouseTarget(target, true, true);
}

void StateAddFloor::OnArcToolConfirm()
{
    StateEditHouse::OnArcToolConfirm();
    // The catalogue switches to room construction, so that the new storey
    // gets its rooms.
    if (BuildModeLayer* layer = m_BuildMode ? m_BuildMode->GetLayer() : nullptr)
        layer->OnCategoryClick(BuyCategory(0, BuyCategory::Construction));
    sound::GameSoundManager::GetInstance().PlaySound(Symbol("SOUND_UI_BUILDBUY_FLOORBUILD"),
                                                     Vectormath::Aos::Point3(0.0f, 0.0f, 0.0f));
    BuildMode::DisplayTutorialMessage(Symbol("TUTORIAL_FLOOR_ADDED"), Symbol("STRING_TUTORIAL_FLOOR_ADDED"),
                                      Symbol("STRING_TUTORIAL_FLOOR_ADDED_MSG"));
}

} // namespace qf::app
