// The HUD's tutorial gates: the answers come from the scene's goals, the
// save's disabled tutorials, the person the panel shows and the help guide.
#include "toolkit/HUDTutorial.h"

#include "game/IAppEngine.h"
#include "game/ISceneGame.h"
#include "goals/IGoalKeeper.h"
#include "people/IZebObject.h"
#include "qf/Platform.h"
#include "savegame/SaveGame.h"
#include "symbols/SymbolConstant.h"

namespace qf::app {

HUDTutorial* HUDTutorial::s_Instance = nullptr;
HUDTutorial::HelpGuideFunction HUDTutorial::s_HelpGuideShown = nullptr;
HUDTutorial::HelpGuideTargetFunction HUDTutorial::s_HelpGuideTarget = nullptr;

namespace {

ISceneGame* HUDTutorialScene()
{
    // Looked up on every question, so the gates follow a change of scene; a missing engine counts
    // as no scene.
    IAppEngine* engine = IAppEngine::GetCanvas();
    return engine != nullptr ? engine->GetSceneGame() : nullptr;
}

IGoalKeeper* HUDTutorialGoals(ISceneGame* scene)
{
    return scene != nullptr ? scene->GetGoalKeeper() : nullptr;
}

// A scene without a keeper has reached no goal.
bool HUDTutorialGoalCompleted(ISceneGame* scene, const Symbol& goal)
{
    IGoalKeeper* goals = HUDTutorialGoals(scene);
    return goals != nullptr && goals->IsCompleted(goal);
}

bool HUDTutorialGoalTriggered(ISceneGame* scene, const Symbol& goal)
{
    IGoalKeeper* goals = HUDTutorialGoals(scene);
    return goals != nullptr && goals->IsTriggered(goal);
}

// Without a save no tutorial has been switched off.
bool HUDTutorialDisabled(const Symbol& tutorial)
{
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    return save && save->IsTutorialDisabled(tutorial);
}

} // namespace

HUDTutorial::HUDTutorial()
{
    // The newest object takes over as the instance, even while an older one is alive.
    s_Instance = this;
}

HUDTutorial::~HUDTutorial()
{
    // An older object that was already replaced must not clear the pointer to its successor.
    if (s_Instance == this)
        s_Instance = nullptr;
}

void HUDTutorial::Reset()
{
    // The old instance goes first, and its destructor clears the pointer that the constructor then
    // sets. Deleting null is harmless, so this also works before any instance exists. Pointers
    // taken from GetInstance() earlier are invalid afterwards.
    delete s_Instance;
    new HUDTutorial;
}

bool HUDTutorial::ZebTrackerAvailable() const
{
    // The unlocked HUD answers before the scene, the goal and the help guide are looked at, so
    // none of them can close the tracker again.
    if (m_HUDUnlocked)
        return true;
    ISceneGame* scene = HUDTutorialScene();
    if (scene == nullptr)
        return false;
    if (!HUDTutorialGoalTriggered(scene, Symbol(GOAL_TUTE_WHISTLEFORZEB)))
        return false;
    if (IsHelpGuideShown(Symbol(GUIDE_DISABLE_HOUSE_TO_TOWN)))
        return false;
    return true;
}

bool HUDTutorial::IsInfoTabSelectable(const Symbol& tab, const IZebObject* zeb) const
{
    // May be null: the goal helpers then answer false, and the relationships tab checks for it
    // itself.
    ISceneGame* scene = HUDTutorialScene();
    if (tab == Symbol(TAB_CAREER)) {
        if (m_HUDUnlocked)
            return true;
        return HUDTutorialGoalCompleted(scene, Symbol(GOAL_TUTE_BUILD_WORK));
    }
    if (tab == Symbol(TAB_RELATIONSHIPS)) {
        // The unlocked HUD does not open this tab: during the interaction
        // tutorial only the Zeb being funny may show it.
        if (!HUDTutorialDisabled(Symbol(GOAL_TUTE_INTERACTWITHZEB)) &&
            (zeb == nullptr || zeb->GetZebActionID() != Symbol(ACTION_CONVERSATION_BEFUNNY)))
            return false;
        return scene != nullptr && scene->IsHouseMode();
    }
    if (tab == Symbol(TAB_ZEBTRACKER))
        return ZebTrackerAvailable();
    if (tab == Symbol(TAB_ACTIVITIES)) {
        if (m_HUDUnlocked)
            return true;
        // Either the finished work goal or the switched-off hobby panel tutorial is enough.
        if (HUDTutorialGoalCompleted(scene, Symbol(GOAL_TUTE_BUILD_WORK)))
            return true;
        return HUDTutorialDisabled(Symbol(TUTE_HOBBY_PANEL));
    }
    return false;
}

bool HUDTutorial::IsInfoPanelVisible()
{
    if (m_HUDUnlocked)
        return true;
    // Answering here skips the unlock below, so once the panel has popped up, this instance no
    // longer unlocks the HUD.
    if (m_InfoPanelPoppedUp)
        return true;
    if (HUDTutorialDisabled(Symbol(GOAL_TUTE_INTERACTWITHZEB)) || HUDTutorialDisabled(Symbol(TUTE_HOBBY_PANEL))) {
        // The panel shows whether or not the goal is completed. Until it is, every call asks
        // again, so the unlock happens on the first call after completion.
        m_HUDUnlocked = HUDTutorialGoalCompleted(HUDTutorialScene(), Symbol(GOAL_TUTE_BUILD_WORK));
        return true;
    }
    m_HUDUnlocked = false;
    const Platform* platform = Platform::GetPlatform();
    // A tablet does not show the panel just because the tracker is open; other devices, or no
    // platform, follow the tracker.
    if (platform != nullptr && platform->IsTargetDeviceiPad())
        return false;
    return ZebTrackerAvailable();
}

} // namespace qf::app
