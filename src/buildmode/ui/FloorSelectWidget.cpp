// The floor selector's buttons and its refresh from the game scene's world.
#include "buildmode/ui/FloorSelectWidget.h"

#include "game/IAppEngine.h"
#include "game/ISceneGame.h"
#include "goals/GoalType.h"
#include "goals/IGoalKeeper.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/GameUIEvents.h"
#include "toolkit/UIButton.h"
#include "ui/StringHelper.h"

namespace qf::app {
namespace {

// The scene whose world the selector acts on, when it has one.
ISceneGame* SceneWithWorld()
{
    // The engine, the scene and the scene's world may each be absent, and a viewed floor without a
    // value means there is no world. Callers therefore have a single null to test.
    IAppEngine* engine = IAppEngine::GetCanvas();
    ISceneGame* scene = engine ? engine->GetSceneGame() : nullptr;
    return scene && scene->GetViewedFloor().has_value() ? scene : nullptr;
}

} // namespace

FloorSelectWidget::FloorSelectWidget(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : LayoutWidget(entity)
{
}

FloorSelectWidget::~FloorSelectWidget() = default;

void FloorSelectWidget::Init()
{
    LayoutWidget::Init();
    // The toggle clicks; stepping up or down is silent.
    SetMethodForButton("BTN_UP", [this](const UIButton*, uint32_t) { GoUp(); }, Symbol());
    // The handlers keep a bare `this`, so they may run only while the widget is alive.
    SetMethodForButton("BTN_DOWN", [this](const UIButton*, uint32_t) { GoDown(); }, Symbol());
    SetMethodForButton("BTN_TOGGLE", [this](const UIButton*, uint32_t) { ToggleFloor(); },
                       SYMBOL_SOUND_UI_MAINHUD_FLOORTOGGLE);
    // Without this the text and the buttons would stay as the layout has them until the first
    // refresh event.
    Refresh(RefreshEvent(0));
}

bool FloorSelectWidget::OnEvent(const Event& event)
{
    // A bare event of the refresh type carries no flags: it is no refresh.
    const auto* refresh = event.m_Type == EventRefresh ? dynamic_cast<const RefreshEvent*>(&event) : nullptr;
    // Refresh here returns false, so the event goes on to the base; an override that returns true
    // would stop it at this point.
    if (refresh && Refresh(*refresh))
        return true;
    return LayoutWidget::OnEvent(event);
}

void FloorSelectWidget::GoUp()
{
    ISceneGame* scene = SceneWithWorld();
    if (scene == nullptr)
        return;
    // The range is left to the scene. The goal check and the refresh follow even if the storey
    // stayed the same.
    scene->ViewFloorAbove();
    AfterFloorChange();
}

void FloorSelectWidget::GoDown()
{
    ISceneGame* scene = SceneWithWorld();
    if (scene == nullptr)
        return;
    scene->ViewFloorBelow();
    AfterFloorChange();
}

void FloorSelectWidget::ToggleFloor()
{
    ISceneGame* scene = SceneWithWorld();
    if (scene == nullptr)
        return;
    // With top floor 2 repeated toggling goes 0, 1, 2 and back to 0.
    if (scene->GetViewedFloor().value_or(0) == scene->GetViewedTopFloor())
        scene->SetViewedFloor(0);
    else
        scene->ViewFloorAbove();
    AfterFloorChange();
}

void FloorSelectWidget::AfterFloorChange()
{
    // The scene is looked up again after the change. If it or its goal keeper is missing, the goal
    // check is skipped but Refresh is still called.
    if (ISceneGame* scene = SceneWithWorld()) {
        if (IGoalKeeper* goals = scene->GetGoalKeeper())
            goals->CheckGoalTypeAutoComplete(GoalType::ChangeFloor);
    }
    Refresh(RefreshEvent(0));
}

bool FloorSelectWidget::Refresh(const RefreshEvent& event)
{
    (void)event;
    const ISceneGame* scene = SceneWithWorld();
    // Without a world the widget keeps what it last showed; it is not hidden.
    if (scene == nullptr)
        return false;
    const int32_t floor = scene->GetViewedFloor().value_or(0);
    const int32_t top = scene->GetViewedTopFloor();
    // Storeys count from 0, so a top of 0 means a single storey, and the selector stays hidden
    // even in build mode.
    SetVisible(top > 0 && (scene->IsBuildModeActive() || scene->ViewedHouseHasRooms()));
    SetStringValue("TEXT", StringHelper::GetInstance().IntToString(floor + 1, SYMBOL_STRING_NUMBER_FORMAT));
    // A layout may lack any of the three buttons. Up and down disappear when they cannot be used,
    // while the toggle stays in view and is merely disabled.
    if (const NodePtr up = GetNode("BTN_UP"))
        up->SetVisible(floor < top && !s_FloorSelectDisabled);
    if (const NodePtr down = GetNode("BTN_DOWN"))
        down->SetVisible(floor > 0 && !s_FloorSelectDisabled);
    if (const NodePtr toggle = GetNode("BTN_TOGGLE"))
        toggle->SetEnabled(!s_FloorSelectDisabled);
    return false;
}

} // namespace qf::app
