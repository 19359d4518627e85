// Placing one object: its set-up, the pointer gestures that drag it, the arc
// tool's buttons, the blocking highlights and outlines, and taking an
// unconfirmed edit back.
#include "buildmode/live/states/StatePlacement.h"

#include "buildmode/live/BuildMode.h"
#include "buildmode/live/BuildModeArcTool.h"
#include "buildmode/live/BuildModeLayer.h"
#include "buildmode/live/BuildModeMesh.h"
#include "buildmode/live/BuildModeOverlay.h"
#include "buildmode/live/InvalidatingHighlight.h"
#include "buildmode/live/actions/ActionAddRemoveObject.h"
#include "buildmode/live/actions/ActionMoveObject.h"
#include "buildmode/live/actions/ActionMoveToInventory.h"
#include "buildmode/live/actions/ActionRotateObject.h"
#include "game/GameInputEventArg.h"
#include "game/ISceneGame.h"
#include "goals/IGoalKeeper.h"
#include "house/CameraRay.h"
#include "house/live/House.h"
#include "house/live/RoomWall.h"
#include "qf/Timestep.h"
#include "savegame/ObjectType.h"
#include "sound/GameSoundManager.h"
#include "symbols/SymbolConstants.h"
#include "world/live/IPlacedObjectScene.h"
#include "world/live/MapObject.h"
#include "world/live/ZebWorld.h"

#include <cfloat>

namespace qf::app {
namespace {

// Runs the placement of one object from set-up to taking it back. The constructors only store a
// set-up, which the first OnExpose runs to fill m_Target before it opens the arc tool. Pointer
// input finds or picks a target and fixes a drag offset; MoveTargetTo then turns points into
// tiles, pushes a history action for a real change and goes through OnSelectObject, which
// refreshes m_Tile, m_Facing and the blocking highlights. m_SkipExitCheck ends the state through
// Update, and OnAppSuspension takes back an edit whose arc tool is still open.
constexpr int kPlacementPress = 0;
constexpr int kPlacementMove = 1;
constexpr int kPlacementRelease = 2;
constexpr int kPlacementCancel = 3;
constexpr int kPlacementDragUpdate = 6;

void PlayPlacementSound(const Symbol& sound)
{
    sound::GameSoundManager::GetInstance().PlaySound(sound, Vectormath::Aos::Point3(0.0f, 0.0f, 0.0f));
}

// No object counts as not invalid, so callers may ask before they know whether there is a target.
bool PlacementIsInvalid(const MapObject* object)
{
    return object != nullptr && object->GetRuntimeFlag(BuildMode::kFlagInvalidPlacement);
}

// Whether [a, a + n) and [b, b + m) share a positive length.
bool PlacementRangesOverlap(int64_t a, int64_t n, int64_t b, int64_t m)
{
    // The ranges are half open, so neighbours that only touch do not overlap: [4, 6) against [6,
    // 7) passes 4 < 7 but fails 6 < 6. The 64-bit sums keep 32-bit footprint values from
    // overflowing.
    return a < b + m && b < a + n;
}

} // namespace

StatePlacement::StatePlacement(BuildMode* buildMode, const ObjectType* type, bool fromInventory)
    : BuildModeState(buildMode, "StatePlacement")
{
    // Nothing is made yet. The closure keeps the raw type pointer, so the type has to live until
    // the first exposure.
    m_PendingSetup = [this, type, fromInventory] { SetupNewObject(type, fromInventory); };
}

StatePlacement::StatePlacement(BuildMode* buildMode, MapObject* object) : BuildModeState(buildMode, "StatePlacement")
{
    m_PendingSetup = [this, object] { SetupExistingObject(object); };
}

StatePlacement::~StatePlacement()
{
    // A virtual call in a destructor stays in this class, so this is the take-back below, run
    // while the members it needs still exist.
    OnAppSuspension();
    m_InvalidatingHighlights.clear();
    m_FloorPlanMeshes.clear();
    m_PendingSetup = nullptr;
}

// ---- set-up ----

void StatePlacement::OnExpose()
{
    if (!m_PendingSetup)
        return;
    // The set-up is moved out and the member emptied before the call, so it runs once even if the
    // state is exposed again, and OnHouseFloorChanged no longer takes it for pending.
    const std::function<void()> setup = std::move(m_PendingSetup);
    m_PendingSetup = nullptr;
    setup();
    // A type the catalogue names but the game cannot make (or no object at
    // all) leaves nothing to place: the state ends without a ring.
    if (m_Target == nullptr) {
        m_SkipExitCheck = true;
        return;
    }
    // Comes after the set-up because OnCreateArcTool hands over the target and the two origin
    // flags that the set-up fills.
    TriggerArcTool();
}

void StatePlacement::OnCreateArcTool()
{
    if (m_ArcTool)
        m_ArcTool->SetTargetObject(m_Target, m_IsNewObject, m_FromInventory);
}

void StatePlacement::SetupNewObject(const ObjectType* type, bool fromInventory)
{
    if (m_BuildMode == nullptr || type == nullptr)
        return;
    Vectormath::Aos::Point3 point = m_BuildMode->GetCameraTarget();
    Tile tile = WorldToTile(point);
    int facing = 0;
    const uint32_t flags = type->GetFlags();
    // An outdoor type that may also be built anywhere keeps the storey on view; only a purely
    // outdoor one is sent to the ground, as are the pool types.
    const bool outside = (flags & ObjectType::BuildOutside) != 0 && (flags & ObjectType::BuildAnywhere) == 0;
    if (outside || (flags & (ObjectType::BuildPool | ObjectType::BuildPoolside)) != 0) {
        if (m_World)
            m_World->SetCurrentFloor(0);
        // Point and tile must both name the ground storey, since the snapping calls below take the
        // two together.
        point.setY(FloorToWorldY(0));
        tile.m_Floor = 0;
    }
    // Wall and poolside types get tile and facing from the snap; the rest keep facing 0 and only
    // have their tile searched for.
    if (type->PlaceObjectOnWall())
        BuildMode::SnapToWall(type, point, tile, facing);
    else if ((flags & ObjectType::BuildPoolside) != 0)
        BuildMode::SnapToPoolside(type, point, tile, facing);
    else
        BuildMode::FindValidObjectPosition(type, tile);

    auto* add = static_cast<ActionAddRemoveObject*>(
        PushAction(new ActionAddRemoveObject(m_BuildMode, type, tile, facing, fromInventory)));
    m_IsNewObject = true;
    m_FromInventory = fromInventory;
    // If the action yields no object, m_Target stays null and OnExpose ends the state.
    if (MapObject* object = add ? add->GetObject() : nullptr)
        OnSelectObject(object, WorldToTile(object->GetPos()));
}

void StatePlacement::SetupExistingObject(MapObject* object)
{
    m_IsNewObject = false;
    m_FromInventory = false;
    if (object != nullptr)
        OnSelectObject(object, WorldToTile(object->GetPos()));
}

// ---- the target ----

bool StatePlacement::PreventExit() const
{
    // The arc tool's own flag is asked here, not m_IsNewObject; without an arc tool only the
    // invalid tint holds the target.
    return PlacementIsInvalid(m_Target) || (m_ArcTool && m_ArcTool->IsNewObject());
}

void StatePlacement::OnSelectObject(MapObject* object, const Tile& tile)
{
    if (object == nullptr)
        return;
    if (object->IsType(Symbol("OBJECT_BENCHTOP_MEDIUM_SINK")) || object->IsType(Symbol("OBJECT_ABSTRACT_BASIN"))) {
        // Sinks stay put until the player has learnt to wash hands in one.
        IGoalKeeper* goals = m_Scene ? m_Scene->GetGoalKeeper() : nullptr;
        if (!goals || !goals->IsCompleted(Symbol("GOAL_WASHHANDSINSINK")))
            return;
    }
    // A move or a turn comes back here with the same object: only the blockers need working out
    // again, then tile and facing are read anew below.
    if (object == m_Target) {
        RefreshInvalidatingHightlights();
    } else {
        if (m_Target != nullptr) {
            // Still asks about the old target, so it has to come before m_Target is replaced.
            if (PreventExit())
                return;
            if (m_BuildMode)
                m_BuildMode->ClearValidState(m_Target);
            else
                BuildMode::SetValidStateInternal(m_Target, false, false);
            m_Target->UpdateTint();
            if (m_ArcTool)
                m_ArcTool->SetTargetObject(object, false, false);
        }
        m_Target = object;
        // The view follows the object to its storey, before RefreshUIElements picks the walls one
        // storey above the current floor.
        if (m_World && object->GetFootprint().m_Floor != m_World->GetCurrentFloor())
            m_World->SetCurrentFloor(object->GetFootprint().m_Floor);
        m_HighlightTime = 0;
        RefreshUIElements();
    }
    // The two flags exclude each other here: an object marked invalid does not also get the valid
    // mark.
    if (!PlacementIsInvalid(m_Target))
        m_Target->SetRuntimeFlag(BuildMode::kFlagValidPlacement, true);
    m_Target->UpdateTint();
    m_Tile = tile;
    m_Facing = m_Target->GetFacing();
}

void StatePlacement::MoveTargetTo(const Vectormath::Aos::Point3& point)
{
    if (m_Target == nullptr)
        return;
    // Kept because the snapping below overwrites m_Tile and m_Facing in place; the comparison
    // needs the values from before.
    const Tile oldTile = m_Tile;
    const int32_t oldFacing = m_Facing;
    const Tile under = WorldToTile(point);
    m_Tile = Tile(int32_t(int64_t(under.m_X) - m_DragOffsetX), int32_t(int64_t(under.m_Z) - m_DragOffsetZ),
                  under.m_Floor);
    const ObjectType* type = m_Target->GetTypeDefinition();
    if (type != nullptr && type->PlaceObjectOnWall())
        BuildMode::SnapToWall(type, point, m_Tile, m_Facing);
    else if (type != nullptr && (type->GetFlags() & ObjectType::BuildPoolside) != 0)
        BuildMode::SnapToPoolside(type, point, m_Tile, m_Facing);
    // Pointer events arrive far more often than the tile changes. Without this return each of them
    // would add a history step that moves nothing.
    if (m_Tile == oldTile && m_Facing == oldFacing)
        return;

    MapObject* target = m_Target;
    PushAction(new ActionMoveObject(m_BuildMode, target, m_Tile, m_Facing));
    if (m_ArcTool)
        m_ArcTool->SetTargetObject(target);
    // Reads tile and facing back from the object, so the next comparison starts from where the
    // action really left it.
    OnSelectObject(target, WorldToTile(target->GetPos()));
    if (m_BuildMode)
        m_BuildMode->SetCameraTarget(target->GetPos(), true);
    ShowTargetHighlight();
}

bool StatePlacement::SelectObjectFilter(MapObject* object) const
{
    if (object == nullptr || !object->IsInView())
        return true;
    return m_BuildMode ? m_BuildMode->ObjectFilter(object) : ObjectFilter(object);
}

// The order matters: SelectObjectFilter already skips a null object, so the second test is reached
// only with a real one.
bool StatePlacement::BenchtopItemFilter(MapObject* object) const
{
    // Dragging an item off a benchtop must not select the benchtop under it.
    return SelectObjectFilter(object) || object->IsBenchtopSupplier();
}

// ---- input ----

void StatePlacement::ResetGesture()
{
    m_PointerMoved = false;
    m_DraggingTarget = false;
    m_PointerDown = false;
    m_PressMissed = false;
    m_DragOffsetX = 0;
    m_DragOffsetZ = 0;
}

// Remembers which part of the object was grabbed, so it does not jump under the finger. With the
// target on tile (10, 4) and a press on (12, 5) the offset is (2, 1); a drag to (15, 5) then gives
// tile (13, 4).
void StatePlacement::SetDragOffsetTo(int32_t x, int32_t y)
{
    if (m_World == nullptr)
        return;
    const Tile under = WorldToTile(m_World->CoordScreenToWorld(x, y));
    m_DragOffsetX = int32_t(int64_t(under.m_X) - m_Tile.m_X);
    m_DragOffsetZ = int32_t(int64_t(under.m_Z) - m_Tile.m_Z);
}

// Picking also selects: the hit goes to OnSelectObject, which sets m_Tile. A caller must therefore
// pick first and take the drag offset afterwards.
bool StatePlacement::PickAt(int32_t x, int32_t y)
{
    if (m_Scene == nullptr)
        return false;
    const bool benchtopItem = m_Target && m_Target->HasObjectFlag(ObjectType::BuildBenchtop);
    ISceneGame::PickObjectFilter filter;
    if (benchtopItem)
        filter = [this](MapObject* object) { return BenchtopItemFilter(object); };
    else
        filter = [this](MapObject* object) { return SelectObjectFilter(object); };
    return m_Scene->GetObjectAtScreenPosition(x, y, filter, BuildMode::WallFilter,
                                              [this](MapObject* object, const Tile& tile) { OnSelectObject(object, tile); });
}

void StatePlacement::ProcessInput(int type, const GameInputEventArg& arg)
{
    const GameInputPointerTrack& track = arg.m_Tracks[0];
    // Only the pointer with id 0 in the first track drives the gesture, and nothing is taken once
    // the state is ending.
    if (m_SkipExitCheck || track.m_Id != 0)
        return;
    const int32_t x = track.m_Points[2].m_X;
    const int32_t y = track.m_Points[2].m_Y;
    const BuildModeLayer* layer = m_BuildMode ? m_BuildMode->GetLayer() : nullptr;
    // Once the pointer has moved the layer is no longer asked, so a drag can pass over the
    // interface without breaking off.
    if (!m_PointerMoved && layer && layer->BlockInput(x, y)) {
        BuildModeState::ProcessInput(type, arg);
        return;
    }

    switch (type) {
    case kPlacementPress: {
        CameraRay ray;
        if (m_World)
            ray = m_World->GetCameraPickingRay(x, y);
        // The full range lets the bounds test accept the target at any distance along the ray.
        ray.m_Near = 0.0f;
        ray.m_Far = FLT_MAX;
        float distance = 0.0f;
        // The target is tried before the general pick, so it can be grabbed even where another
        // object lies in front of it.
        if (m_Target && m_World && m_Target->IsInBounds(ray, distance)) {
            SetDragOffsetTo(x, y);
            m_DraggingTarget = true;
            PlayPlacementSound(SYMBOL_SOUND_UI_BUILDBUY_ITEMPLACESELECT);
        } else if (m_ArcTool && m_ArcTool->IsNewObject()) {
            // An unconfirmed new object stays the target: a press beside it picks nothing and can
            // only become a tap that moves it.
            m_PressMissed = true;
        } else if (PickAt(x, y)) {
            SetDragOffsetTo(x, y);
            m_DraggingTarget = true;
            PlayPlacementSound(SYMBOL_SOUND_UI_BUILDBUY_ITEMPLACESELECT);
        } else {
            m_PressMissed = true;
        }
        m_PointerDown = true;
        break;
    }
    case kPlacementMove:
    case kPlacementDragUpdate:
        if (m_PointerDown) {
            // Set for a missed press too, so that a swipe over free ground is not taken for a tap
            // on release.
            m_PointerMoved = true;
            if (!m_PressMissed) {
                if (m_World)
                    MoveTargetTo(m_World->CoordScreenToWorld(x, y));
                // Moves that drag the target end here and do not reach the base class; those after
                // a missed press do.
                return;
            }
        }
        break;
    case kPlacementRelease:
        // The object already stands where the last move put it, so a finished drag only needs its
        // sound. PickAt comes last in the other test because it may change the selection, which
        // must happen for a still tap alone.
        if (m_PointerMoved && m_DraggingTarget) {
            PlayPlacementSound(SYMBOL_SOUND_UI_BUILDBUY_ITEMMOVE);
        } else if (m_PointerDown && m_PressMissed && !m_PointerMoved && m_Target && m_World && !PickAt(x, y)) {
            // A tap on free ground brings the object's centre to the tile.
            const Tile centre = WorldToTile(m_Target->GetCentrePosition());
            // Measures from the object's own tile to its centre. With the position on X 10 and the
            // centre on X 11 the offset is 1, so a tap on X 20 moves the tile to 19 and the centre
            // to 20.
            const Tile at = WorldToTile(m_Target->GetPos());
            m_DragOffsetX = int32_t(int64_t(centre.m_X) - at.m_X);
            m_DragOffsetZ = int32_t(int64_t(centre.m_Z) - at.m_Z);
            MoveTargetTo(m_World->CoordScreenToWorld(x, y));
            PlayPlacementSound(SYMBOL_SOUND_UI_BUILDBUY_ITEMMOVE);
        }
        ResetGesture();
        break;
    case kPlacementCancel:
        // Only the gesture is dropped; the steps already pushed stay in the history and the object
        // stays where it is.
        ResetGesture();
        break;
    default:
        break;
    }
    BuildModeState::ProcessInput(type, arg);
}

// ---- the arc tool's buttons ----

void StatePlacement::OnArcToolConfirm()
{
    m_SkipExitCheck = true;
}

void StatePlacement::OnArcToolCancel()
{
    m_SkipExitCheck = true;
}

void StatePlacement::OnArcToolSell()
{
    // With no target left, OnAppSuspension has no object to remove or store a second time.
    m_Target = nullptr;
    m_SkipExitCheck = true;
}

void StatePlacement::OnArcToolInventory()
{
    m_Target = nullptr;
    m_SkipExitCheck = true;
}

void StatePlacement::OnArcToolRotate()
{
    if (m_Target == nullptr)
        return;
    MapObject* target = m_Target;
    PushAction(new ActionRotateObject(m_BuildMode, target));
    const ObjectType* type = target->GetTypeDefinition();
    if (type != nullptr && type->ObjectRotatesOnWall() && PlacementIsInvalid(target)) {
        // Up to two more quarter turns look for a wall it fits on; if none
        // does, only the first turn stays.
        int extra = 0;
        // Stops at the first turn that fits. If the first extra turn is valid, two steps stay in
        // the history; if both fail, extra is 2 and both are undone below.
        while (extra < 2 && PlacementIsInvalid(target)) {
            PushAction(new ActionRotateObject(m_BuildMode, target));
            ++extra;
        }
        if (PlacementIsInvalid(target) && m_BuildMode && m_BuildMode->GetHistory()) {
            for (; extra > 0; --extra)
                m_BuildMode->GetHistory()->UndoLastStep();
        }
    }
    if (m_ArcTool)
        m_ArcTool->SetTargetObject(target);
    OnSelectObject(target, WorldToTile(target->GetPos()));
}

void StatePlacement::OnArcToolDragStart(int x, int y)
{
    if (m_Target == nullptr)
        return;
    // Refreshes m_Tile first, since the drag offset is measured from it. The flags below then
    // stand in for a press that hit the target, so the next move drags it.
    OnSelectObject(m_Target, WorldToTile(m_Target->GetPos()));
    SetDragOffsetTo(x, y);
    m_PointerDown = true;
    m_PressMissed = false;
    m_DraggingTarget = true;
    PlayPlacementSound(SYMBOL_SOUND_UI_BUILDBUY_ITEMPLACESELECT);
}

// ---- suspension ----

void StatePlacement::OnAppSuspension()
{
    // An arc tool that is missing or already closing means there is no open edit, and only the end
    // of the state is noted.
    if (m_ArcTool && !m_ArcTool->IsClosing()) {
        if (m_IsNewObject) {
            if (m_Target != nullptr) {
                if (m_ArcTool->IsFromInventory())
                    PushAction(new ActionMoveToInventory(m_BuildMode, m_Target, false));
                else
                    PushAction(new ActionAddRemoveObject(m_BuildMode, m_Target, false));
            }
        } else {
            BuildModeHistory* history = m_BuildMode ? m_BuildMode->GetHistory() : nullptr;
            // Goes back until nothing can be undone, and only then is the tint asked, so the check
            // judges the place the object returned to.
            while (history && history->CanUndo())
                history->UndoLastStep();
            if (PlacementIsInvalid(m_Target))
                PushAction(new ActionMoveToInventory(m_BuildMode, m_Target, false));
        }
        // Whatever was pushed is gone from the lot (or flying away).
        m_Target = nullptr;
        KillArcTool();
    }
    m_SkipExitCheck = true;
}

void StatePlacement::OnUnexpose()
{
    OnAppSuspension();
}

// ---- what the screen shows ----

void StatePlacement::OnHouseFloorChanged()
{
    // The floor may change while the set-up is still waiting or has not yet produced a target;
    // there is nothing to carry along then.
    if (m_PendingSetup || m_Target == nullptr)
        return;
    Vectormath::Aos::Point3 point = m_Target->GetPos();
    // Only the height changes, so the tile worked out from the point lies on the new storey at the
    // same spot.
    if (m_World)
        point.setY(FloorToWorldY(m_World->GetCurrentFloor()));
    MoveTargetTo(point);
    RefreshUIElements();
}

void StatePlacement::OnNotificationEvent(bool shown)
{
    BuildModeState::OnNotificationEvent(shown);
    BuildModeOverlay* overlay = m_BuildMode ? m_BuildMode->GetOverlay() : nullptr;
    if (overlay == nullptr)
        return;
    overlay->SetVisible(!shown);
    // The highlight is placed afresh when the notification goes.
    if (!shown && m_Target)
        overlay->ShowHighlight(m_Target->GetCentrePosition());
}

void StatePlacement::ShowTargetHighlight()
{
    BuildModeOverlay* overlay = m_BuildMode ? m_BuildMode->GetOverlay() : nullptr;
    if (overlay && m_Target)
        overlay->ShowHighlight(m_Target->GetCentrePosition());
}

void StatePlacement::RefreshUIElements()
{
    if (BuildModeOverlay* overlay = m_BuildMode ? m_BuildMode->GetOverlay() : nullptr)
        overlay->SetVisible(true);
    ShowTargetHighlight();
    RefreshFloorPlanMeshes();
    RefreshInvalidatingHightlights();
    if (m_Target && m_Target->GetFootprint().m_FloorCount >= 2)
        BuildMode::DisplayTutorialMessage(Symbol("TUTORIAL_PLACEMENT_MULTILEVEL"),
                                          Symbol("STRING_TUTORIAL_PLACEMENT_MULTILEVEL"),
                                          Symbol("STRING_TUTORIAL_PLACEMENT_MULTILEVEL_MSG"));
}

void StatePlacement::RefreshFloorPlanMeshes()
{
    // Cleared before the tests, so changing to a one-storey object also removes the old outlines.
    m_FloorPlanMeshes.clear();
    if (m_Target == nullptr || m_World == nullptr || m_Target->GetFootprint().m_FloorCount < 2)
        return;
    const std::shared_ptr<House> house = m_BuildMode ? m_BuildMode->GetHouse() : nullptr;
    if (!house)
        return;
    const int32_t above = m_World->GetCurrentFloor() + 1;
    for (const std::shared_ptr<RoomWall>& wall : house->GetWalls()) {
        // Keeps walls exactly one storey up that border at least one room: with floor 0 on view,
        // those of floor 1.
        if (!wall || wall->GetFloor() != above || (!wall->GetRoom(0) && !wall->GetRoom(1)))
            continue;
        if (std::unique_ptr<BuildModeMesh> mesh = BuildModeMesh::CreateFloorPlanMesh(wall, 0))
            m_FloorPlanMeshes.push_back(std::move(mesh));
    }
}

void StatePlacement::RefreshInvalidatingHightlights()
{
    m_InvalidatingHighlights.clear();
    // Passing the first test also proves that m_Target is not null, which the second relies on.
    if (!PlacementIsInvalid(m_Target) || m_Target->GetFootprint().m_FloorCount < 2)
        return;
    // Only the object's second storey is tested, so things that stand in the way on its lowest
    // level do not pulse.
    const Footprint above = m_Target->GetFootprint().GetLevelFootprint(1);
    const IPlacedObjectScene* scene = BuildMode::PlacedObjectSceneOf(m_BuildMode);
    if (scene == nullptr)
        return;
    std::vector<MapObject*> blockers;
    scene->VisitMapObjects([&](MapObject& object) {
        if (&object == m_Target)
            return;
        const Footprint& other = object.GetFootprint();
        // All three axes must overlap. The other object's floor count matters too: a tall one
        // starting a storey lower still reaches into this level.
        if (PlacementRangesOverlap(above.m_Floor, above.m_FloorCount, other.m_Floor, other.m_FloorCount) &&
            PlacementRangesOverlap(above.m_X, above.m_Width, other.m_X, other.m_Width) &&
            PlacementRangesOverlap(above.m_Z, above.m_Depth, other.m_Z, other.m_Depth))
            blockers.push_back(&object);
    });
    // Made outside the walk: a highlight may touch the objects it marks.
    for (MapObject* blocker : blockers)
        m_InvalidatingHighlights.push_back(qf::Ref<InvalidatingHighlight>(new InvalidatingHighlight(blocker, false)));
}

bool StatePlacement::Update(const Timestep& timestep)
{
    if (!m_InvalidatingHighlights.empty()) {
        // Time runs only while something pulses. One colour is worked out per update and given to
        // all highlights, so they pulse in step.
        m_HighlightTime += timestep.GetMilliseconds();
        const Color colour = InvalidatingHighlight::GetColor(uint32_t(m_HighlightTime));
        for (const qf::Ref<InvalidatingHighlight>& highlight : m_InvalidatingHighlights)
            highlight->SetColor(colour);
    }
    // True ends the state, so the arc tool's handlers only need to set the flag.
    return m_SkipExitCheck;
}

} // namespace qf::app
