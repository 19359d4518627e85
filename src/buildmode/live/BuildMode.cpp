// Build mode's stand-in: its activation and its hand-back of camera gestures.
#include "buildmode/live/BuildMode.h"

#include "game/ISceneGame.h"
#include "house/live/BaseWall.h"
#include "world/live/MapObject.h"

namespace qf::app {
namespace {

constexpr int kBuildModeOneFingerTap = 4;
constexpr int kBuildModeTwoFingerTap = 8;
constexpr int kBuildModeLastGestureCode = 15;

} // namespace

BuildMode::~BuildMode()
{
    if (IBuildMode::GetCurrent() == this)
        IBuildMode::SetCurrent(nullptr);
}

void BuildMode::Init(ISceneGame* scene, ZebWorld* world)
{
    m_Scene = scene;
    m_World = world;
    IBuildMode::SetCurrent(this);
}

void BuildMode::Activate()
{
    m_Active = true;
}

// ---- build mode's services ----
namespace {

constexpr uint32_t kBuildModeInvalid = 0x100000;
constexpr uint32_t kBuildModeValid = 0x200000;

// Sets the placement flags on the object and the objects on its benchtop.
void BuildModeSetPlacementFlags(MapObject* object, uint32_t set)
{
    if (object == nullptr)
        return;
    const auto apply = [set](MapObject& target) {
        target.SetRuntimeFlag(kBuildModeInvalid | kBuildModeValid, false);
        target.SetRuntimeFlag(set, true);
        target.UpdateTint();
    };
    apply(*object);
    for (MapObject* child : object->GetBenchtopChildren()) {
        if (child)
            apply(*child);
    }
}

} // namespace

void BuildMode::ClearValidState(MapObject* object)
{
    BuildModeSetPlacementFlags(object, 0);
}

void BuildMode::SetValidState(MapObject* object, bool valid)
{
    BuildModeSetPlacementFlags(object, valid ? kBuildModeValid : kBuildModeInvalid);
}

bool BuildMode::IsObjectOnWall(MapObject* object, const Tile& start, const Tile& end, bool rejectInvalid) const
{
    return object != nullptr && BaseWall::ObjectStandsOnWall(*object, start, end, rejectInvalid);
}

bool BuildMode::IsCameraCode(int code)
{
    return code >= 0 && code <= kBuildModeLastGestureCode && code != kBuildModeOneFingerTap &&
           code != kBuildModeTwoFingerTap;
}

void BuildMode::ProcessInput(int code, const GameInputEventArg& arg)
{
    // Its own taps are the build mode work's.
    if (IsCameraCode(code) && m_Scene)
        m_Scene->ProcessInputCameraNavigation(code, arg);
}

} // namespace qf::app
