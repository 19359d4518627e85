// The base of the build-mode states: the defaults every state starts from,
// its arc tool, and which objects build mode never picks.
#include "buildmode/live/BuildModeState.h"

#include "buildmode/live/BuildMode.h"
#include "buildmode/live/BuildModeArcTool.h"
#include "buildmode/live/BuildModeOverlay.h"
#include "game/IAppEngine.h"
#include "game/ISceneGame.h"
#include "notifications/ui/GameLayer.h"
#include "qf/layer/LayerStack.h"
#include "world/live/MapObject.h"
#include "world/live/ZebWorld.h"

namespace qf::app {

BuildModeState::BuildModeState(BuildMode* buildMode, const char* name)
    : m_BuildMode(buildMode),
      m_Scene(nullptr),
      m_World(buildMode ? buildMode->GetWorld() : nullptr),
      m_Name(name)
{
    IAppEngine* engine = IAppEngine::GetCanvas();
    m_Scene = engine ? engine->GetSceneGame() : nullptr;
    // A controller bound to a scene of its own (a test's) keeps it.
    if (buildMode && buildMode->GetScene())
        m_Scene = buildMode->GetScene();
}

BuildModeState::~BuildModeState()
{
    if (m_ArcTool)
        KillArcTool();
    m_ArcTool.reset();
}

bool BuildModeState::Update(const Timestep& timestep)
{
    (void)timestep;
    return false;
}

void BuildModeState::ProcessInput(int type, const GameInputEventArg& arg)
{
    if (m_Scene)
        m_Scene->ProcessInputCameraNavigation(type, arg);
}

void BuildModeState::OnNotificationEvent(bool shown)
{
    if (m_BuildMode && m_BuildMode->GetOverlay())
        m_BuildMode->GetOverlay()->SetVisible(!shown && DisplayOverlay());
    if (m_ArcTool)
        m_ArcTool->OnNotificationEvent(shown);
}

BuildModeHistory::Action* BuildModeState::PushAction(BuildModeHistory::Action* action)
{
    BuildModeHistory* history = m_BuildMode ? m_BuildMode->GetHistory() : nullptr;
    if (!history || !action) {
        // Outside an activation there is no history to own the step.
        delete action;
        return nullptr;
    }
    return history->PushAction(action);
}

void BuildModeState::TriggerArcTool()
{
    m_ArcTool = std::make_shared<BuildModeArcTool>(m_BuildMode, this);
    OnCreateArcTool();
    // The tool's buttons lie under the HUD's controls: the HUD draws with the
    // game layer, so the tool goes directly above it.
    GameLayer* gameLayer = GameLayer::GetInstance();
    if (m_ArcTool && gameLayer && gameLayer->GetStack())
        gameLayer->GetStack()->InsertAbove(*gameLayer, m_ArcTool);
}

void BuildModeState::KillArcTool()
{
    if (!m_ArcTool)
        return;
    const std::shared_ptr<BuildModeArcTool> tool = m_ArcTool;
    tool->SetClosing();
    if (LayerStack* stack = tool->GetStack())
        stack->Remove(*tool);
    m_ArcTool.reset();
    if (m_World)
        m_World->ClearBuildEdit();
}

bool BuildModeState::ObjectFilter(MapObject* object) const
{
    if (object == nullptr)
        return true;
    if (object->BuildInUse(m_StrictInUse))
        return true;
    if (object->IsBurning())
        return true;
    if ((object->GetRuntimeFlags() & BuildMode::kFlagInterpolating) != 0)
        return true;
    return !object->HasObjectFlag(ObjectType::BuildSelectable);
}

} // namespace qf::app
