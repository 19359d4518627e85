// Build mode's stand-in: its activation and its hand-back of camera gestures.
#include "buildmode/live/BuildMode.h"

#include "game/ISceneGame.h"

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
