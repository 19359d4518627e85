// The idle selection state: presses, drags and taps, and what a tap picks.
#include "buildmode/live/states/StateBase.h"

#include "buildmode/live/states/StatePlacement.h"

#include "buildmode/live/BuildMode.h"
#include "buildmode/live/BuildModeLayer.h"
#include "game/GameInputEventArg.h"
#include "game/ISceneGame.h"
#include "goals/IGoalKeeper.h"
#include "world/live/MapObject.h"

namespace qf::app {
namespace {

constexpr int kInputPress = 0;
constexpr int kInputMove = 1;
constexpr int kInputRelease = 2;
constexpr int kInputDragUpdate = 6;

// Events of a press that began in the world, still followed over the screen:
// movement and the ends of drags, one to three fingers.
bool ContinuesWorldPress(int type)
{
    switch (type) {
    case 1:
    case 2:
    case 6:
    case 7:
    case 10:
    case 11:
    case 14:
    case 15:
        return true;
    default:
        return false;
    }
}

} // namespace

StateBase::StateBase(BuildMode* buildMode, const char* name) : BuildModeState(buildMode, name)
{
    m_StrictInUse = false;
    m_SkipExitCheck = true;
}

void StateBase::ProcessInput(int type, const GameInputEventArg& arg)
{
    const GameInputPointerTrack& track = arg.m_Tracks[0];
    // A second finger is the gesture recogniser's, not the picking's.
    if (track.m_Id != 0)
        return;
    const int32_t x = track.m_Points[2].m_X;
    const int32_t y = track.m_Points[2].m_Y;
    const BuildModeLayer* layer = m_BuildMode ? m_BuildMode->GetLayer() : nullptr;
    const bool blocked = layer && layer->BlockInput(x, y);
    if (blocked && !(m_Pressed && ContinuesWorldPress(type)))
        return;

    if (type == kInputPress) {
        m_Pressed = true;
        m_Dragged = false;
    } else if (type == kInputMove || type == kInputDragUpdate) {
        if (!m_Pressed)
            return;
        m_Dragged = true;
    } else if (type == kInputRelease) {
        if (m_Pressed && !m_Dragged && m_Scene) {
            const bool mayPick =
                PicksWithoutChecks() || ((!layer || !layer->IsHidden()) && !blocked && m_BuildMode &&
                                         m_BuildMode->CanSelectObjects());
            if (mayPick) {
                m_Scene->GetObjectAtScreenPosition(
                    x, y, [this](MapObject* object) { return SelectObjectFilter(object); }, BuildMode::WallFilter,
                    [this](MapObject* object, const Tile& tile) { OnObjectSelected(object, tile); });
            }
        }
        m_Pressed = false;
    }
    BuildModeState::ProcessInput(type, arg);
}

bool StateBase::SelectObjectFilter(MapObject* object) const
{
    if (object == nullptr || !object->IsInView())
        return true;
    return m_BuildMode ? m_BuildMode->ObjectFilter(object) : ObjectFilter(object);
}

void StateBase::OnObjectSelected(MapObject* object, const Tile& tile)
{
    (void)tile;
    if (object == nullptr || m_BuildMode == nullptr)
        return;
    if (object->IsType(Symbol("OBJECT_BENCHTOP_MEDIUM_SINK")) || object->IsType(Symbol("OBJECT_ABSTRACT_BASIN"))) {
        // Sinks stay put until the player has learnt to wash hands in one.
        IGoalKeeper* goals = m_Scene ? m_Scene->GetGoalKeeper() : nullptr;
        if (!goals || !goals->IsCompleted(Symbol("GOAL_WASHHANDSINSINK")))
            return;
    }
    // A test may install its own factory in place of the placement state.
    BuildModeState* placement =
        s_PlacementFactory ? s_PlacementFactory(m_BuildMode, object) : new StatePlacement(m_BuildMode, object);
    if (placement)
        m_BuildMode->PushState(placement);
}

} // namespace qf::app
