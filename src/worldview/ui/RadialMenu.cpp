// The radial menu's buttons, their rules and actions.
#include "worldview/ui/RadialMenu.h"

#include "game/IAppEngine.h"
#include "game/IGameApplication.h"
#include "game/ISceneGame.h"
#include "goals/IGoalKeeper.h"
#include "notifications/IGameLayer.h"
#include "people/IZebObject.h"
#include "sound/GameSoundManager.h"
#include "symbols/SymbolConstant.h"
#include "toolkit/GameUIEvents.h"
#include "toolkit/HUDTutorial.h"
#include "toolkit/UIButton.h"
#include "worldview/ui/InfoPanel.h"

namespace qf::app {

namespace {

// Bit of the requested game mode that holds the radial menu's buttons.
constexpr uint32_t kModeNavigationLocked = 0x800;

} // namespace

RadialMenu::RadialMenu(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : LayoutWidget(entity)
{
}

RadialMenu::~RadialMenu() = default;

void RadialMenu::Init()
{
    LayoutWidget::Init();
    // The scene is fetched once and may be null, so the handlers and checks test it at the time of
    // use.
    m_Scene = InfoPanel::GetGameScene();
    m_Work = GetCastNode<UIButton>("GO_WORK");
    m_Town = GetCastNode<UIButton>("GO_TOWN");
    m_Home = GetCastNode<UIButton>("GO_HOME");
    m_FastHome = GetCastNode<UIButton>("GO_HOME_FAST");
    m_Editor = GetCastNode<UIButton>("MAZ");
    m_Pause = GetCastNode<UIButton>("PAUSE");
    m_Build = GetCastNode<UIButton>("BUILDMODE");
    // Unlike the other buttons this one is looked up without being created, so m_Store can stay
    // null.
    m_Store = GetCastNodeNoCreate<UIButton>("MTXSTORE");

    SetMethodForButton(m_Work, [this](const UIButton*, uint32_t) {
        if (m_Scene == nullptr)
            return;
        IZebObject* player = m_Scene->GetPlayerZeb();
        // Without a player Zeb the call still goes out, with null for the Zeb.
        m_Scene->GotoWork(player != nullptr ? player->ToZebObject() : nullptr);
    }, Symbol());
    SetMethodForButton(m_Town, [this](const UIButton*, uint32_t) {
        if (m_Scene != nullptr)
            m_Scene->GotoMap();
    }, Symbol(SOUND_UI_MAINHUD_GOTOTOWN));
    // One handler serves both home buttons, which differ only in when UpdateButtons shows them.
    const ButtonMethod goHome = [this](const UIButton*, uint32_t) {
        if (m_Scene != nullptr)
            m_Scene->GoHome(true);
    };
    SetMethodForButton(m_Home, goHome, Symbol(SOUND_UI_MAINHUD_GOTOHOUSE));
    SetMethodForButton(m_FastHome, goHome, Symbol(SOUND_UI_MAINHUD_GOTOHOUSE));
    // The symbol is empty here; StartMAZ plays its own sound, and only after its checks pass.
    SetMethodForButton(m_Editor, [this](const UIButton*, uint32_t) { StartMAZ(); }, Symbol());
    SetMethodForButton(m_Pause, [](const UIButton*, uint32_t) {
        if (IGameApplication* application = GetApplication())
            application->CreatePauseMenuLayer();
    }, Symbol(SOUND_UI_MAINHUD_OPTIONSBUTTON));
    SetMethodForButton(m_Build, [this](const UIButton*, uint32_t) {
        StartBuildMode();
        // Runs whether or not build mode was entered, so a refused tap also resets the buttons.
        ClearButtonStates();
    }, Symbol());
    SetMethodForButton(m_Store, [](const UIButton*, uint32_t) {
        if (IGameApplication* application = GetApplication())
            application->CreateMTXBuyLayer(CString("HUD"));
    }, Symbol(SOUND_UI_MAINHUD_GOTOMTX));
}

// Recomputes the buttons from the current layer and scene. Testing m_Work alone is enough because
// Init fetches the whole set together; the pause and store buttons are not touched.
void RadialMenu::UpdateButtons()
{
    // Before Init there are no buttons to update.
    if (!m_Work)
        return;
    const IGameLayer* layer = IGameLayer::GetCurrent();
    // Without a current layer nothing is allowed. A requested mode of 0x801 contains the locking
    // bit and disables the buttons, 0x400 does not.
    const bool allowed = layer != nullptr && (layer->GetTargetGameMode() & kModeNavigationLocked) == 0;
    const bool townMap = m_Scene != nullptr && m_Scene->IsMapMode();
    const bool playerAtHome = m_Scene != nullptr && m_Scene->IsPlayerAtHome();
    const bool templateEditing = m_Scene != nullptr && m_Scene->IsHouseTemplateEditing();
    const bool atCommunityLot = m_Scene != nullptr && m_Scene->IsPlayerAtCommunityLot();

    m_Work->SetEnabled(allowed);
    // This update keeps the work button hidden whatever its enabled state.
    m_Work->SetVisible(false);
    m_Town->SetEnabled(allowed && GoTownCheckEnabled());
    m_Town->SetVisible(!townMap);
    m_Home->SetEnabled(allowed);
    m_Home->SetVisible(townMap && !playerAtHome);
    m_Build->SetEnabled(allowed && BuildModeCheckEnabled());
    // Template editing shows the build button even on a community lot.
    m_Build->SetVisible(templateEditing || !atCommunityLot);
    m_FastHome->SetEnabled(allowed);
    // Has to follow the home and build buttons, as it reads their visibility. Off the map, on a
    // community lot and without template editing, both are hidden and this one appears; with
    // either of them visible it stays hidden.
    m_FastHome->SetVisible(!m_Home->GetVisible() && !m_Build->GetVisible());
    IZebObject* player = m_Scene != nullptr ? m_Scene->GetPlayerZeb() : nullptr;
    m_Editor->SetEnabled(allowed && player != nullptr && player->IsActive());
}

// Null entries are skipped, so a call before Init does no harm. The store button is not in the
// list.
void RadialMenu::ClearButtonStates()
{
    for (const std::shared_ptr<UIButton>& button : {m_Work, m_Town, m_Home, m_FastHome, m_Editor, m_Pause, m_Build})
        if (button)
            button->Reset();
}

// The way to town opens when GOAL_TUTE_ADD_ZEB is triggered, closes once that goal is completed,
// and opens again when GOAL_TUTE_BUY_BED is completed too. A shown GUIDE_DISABLE_HOUSE_TO_TOWN
// closes it at any stage.
bool RadialMenu::GoTownCheckEnabled() const
{
    if (m_Scene == nullptr)
        return false;
    const IGoalKeeper* keeper = m_Scene->GetGoalKeeper();
    if (keeper == nullptr || !keeper->IsTriggered(Symbol(GOAL_TUTE_ADD_ZEB)))
        return false;
    if (keeper->IsCompleted(Symbol(GOAL_TUTE_ADD_ZEB)) && !keeper->IsCompleted(Symbol(GOAL_TUTE_BUY_BED)))
        return false;
    return !HUDTutorial::IsHelpGuideShown(Symbol(GUIDE_DISABLE_HOUSE_TO_TOWN));
}

bool RadialMenu::BuildModeCheckEnabled() const
{
    if (m_Scene == nullptr)
        return false;
    // Template editing off the map answers at once, so neither the goal nor a running minigame can
    // hold it back.
    if (m_Scene->IsHouseTemplateEditing() && !m_Scene->IsMapMode())
        return true;
    const IGoalKeeper* keeper = m_Scene->GetGoalKeeper();
    // In the ordinary case house mode, the triggered goal and the absence of a minigame are all
    // required; a missing goal keeper counts as no.
    return m_Scene->IsHouseMode() && keeper != nullptr && keeper->IsTriggered(Symbol(GOAL_TUTE_BUY_TOILET)) &&
           !m_Scene->IsMinigameActive();
}

void RadialMenu::StartMAZ() const
{
    // All refusals come before the save and the sound, so a refused tap has no effect.
    const IGameLayer* layer = IGameLayer::GetCurrent();
    if (m_Scene == nullptr || !m_Scene->IsInMainGame() || layer == nullptr || layer->IsPauseMenuActive())
        return;
    // The save comes before the shop opens. Without an engine it is skipped and the shop opens all
    // the same.
    if (IAppEngine* engine = IAppEngine::GetCanvas())
        engine->DoSave();
    sound::GameSoundManager::GetInstance().PlaySound2D(Symbol(SOUND_UI_MAINHUD_GOTOMAZ));
    IZebObject* player = m_Scene->GetPlayerZeb();
    m_Scene->OpenMAZShop(player != nullptr ? player->ToZebObject() : nullptr, Symbol("HUD"));
    // Flags the goals for a refresh once the shop call has been made.
    if (IGoalKeeper* keeper = m_Scene->GetGoalKeeper())
        keeper->SetRefreshPending();
}

void RadialMenu::StartBuildMode() const
{
    // Plays before the rules are tested, so a refused tap is heard as well.
    sound::GameSoundManager::GetInstance().PlaySound2D(Symbol(SOUND_UI_MAINHUD_GOTOBUILDBUY));
    // The rules are tested again at the tap because the game may have changed since the last
    // UpdateButtons. On a refusal the button is disabled, and the next UpdateButtons decides its
    // state anew.
    if (m_Scene != nullptr && m_Scene->IsInMainGame() &&
        (m_Scene->IsHouseTemplateEditing() || !m_Scene->IsPlayerAtCommunityLot()) && BuildModeCheckEnabled())
        m_Scene->GotoBuildMode();
    else if (m_Build)
        m_Build->SetEnabled(false);
}

bool RadialMenu::OnEvent(const Event& event)
{
    // Goal changes count as well as refreshes, since the town and build rules depend on goals. The
    // event reaches the base class in either case.
    if (event.m_Type == EventRefresh || event.m_Type == EventGoalChanged)
        UpdateButtons();
    return LayoutWidget::OnEvent(event);
}

} // namespace qf::app
