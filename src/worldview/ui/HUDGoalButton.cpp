// The goal buttons' bucket, tap and appearance.
#include "worldview/ui/HUDGoalButton.h"

#include "game/ISceneGame.h"
#include "goals/Goal.h"
#include "goals/GoalSet.h"
#include "goals/IGoalKeeper.h"
#include "qf/Format.h"
#include "savegame/GoalFactory.h"
#include "symbols/SymbolConstant.h"
#include "toolkit/GameUIEvents.h"
#include "ui/StringHelper.h"
#include "worldview/ui/InfoPanel.h"

namespace qf::app {

namespace {

// Looks the keeper up anew on each call, since the scene may be absent or change during the
// button's life. Callers must handle null.
IGoalKeeper* SceneGoalKeeper()
{
    ISceneGame* scene = InfoPanel::GetGameScene();
    return scene != nullptr ? scene->GetGoalKeeper() : nullptr;
}

// An empty id or a missing factory gives null, so callers can pass whatever the keeper returned
// without testing it first.
const Goal* FindGoal(const Symbol& id)
{
    const GoalFactory* factory = GoalFactory::GetInstance();
    return (factory != nullptr && id != Symbol()) ? factory->GetGoal(id) : nullptr;
}

} // namespace

// The layout's "GoalBucket" property decides which keeper methods the button uses; without the
// property it is the main goal's button. The choice is stored as member function pointers, so the
// tap needs no test of the bucket. An unknown bucket assigns none of them, hence the null checks
// before each call.
HUDGoalButton::HUDGoalButton(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : UIButton(entity)
{
    AddHandler(this, [this](const UIButton*, uint32_t) { GoalButtonPressed(); }, ButtonEventClick);
    const Symbol bucket = GetCustomPropertySymbol(CString("GoalBucket"), Symbol(GOALBUCKET_GOAL));
    if (bucket == Symbol(GOALBUCKET_GOAL)) {
        m_GetGoal = &IGoalKeeper::GetMainGoal;
        m_NewGoal = &IGoalKeeper::NewGoal;
        m_NoGoalText = Symbol(STRING_GOAL_NONE);
    } else if (bucket == Symbol(GOALBUCKET_PARALLEL)) {
        m_BucketKind = 1;
        m_GetGoal = &IGoalKeeper::GetParallelGoal;
        m_GetPendingGoal = &IGoalKeeper::GetFirstPendingParallelGoal;
        m_NewGoal = &IGoalKeeper::NewParallelGoal;
    }
}

HUDGoalButton::~HUDGoalButton() = default;

// A current goal is shown; without one the keeper is asked for a new goal, with an empty id
// because the button has none to name. A pending parallel goal affects the look, not this path.
void HUDGoalButton::GoalButtonPressed()
{
    IGoalKeeper* keeper = SceneGoalKeeper();
    if (keeper == nullptr)
        return;
    const Symbol goal = m_GetGoal != nullptr ? (keeper->*m_GetGoal)() : Symbol();
    if (goal != Symbol())
        keeper->ShowActiveGoal(goal);
    else if (m_NewGoal != nullptr)
        (keeper->*m_NewGoal)(Symbol(), true);
}

void HUDGoalButton::SetupGoalButton()
{
    IGoalKeeper* keeper = SceneGoalKeeper();
    const Symbol goalId = (keeper != nullptr && m_GetGoal != nullptr) ? (keeper->*m_GetGoal)() : Symbol();
    if (m_BucketKind == 0) {
        if (const Goal* goal = FindGoal(goalId)) {
            String name = StringHelper::GetInstance().GetLocalizedString(goal->GetName());
            // The goal's amount replaces placeholder 0 of the localized name, so this must follow
            // the translation.
            internal::Replace(FormatOptions::Default, name, 0, goal->GetGoalAmount());
            SetStringValue("GOAL_NAME", name);
            SetDefaultAnimations();
        } else {
            SetStringID(CString("GOAL_NAME"), m_NoGoalText);
            SetStateAnimation(ButtonStateIdle, Symbol(ATTENTION).GetSymbol());
        }
        return;
    }
    if (m_BucketKind != 1)
        return;
    Symbol shown = goalId;
    if (FindGoal(goalId) != nullptr) {
        SetDefaultAnimations();
    } else {
        // Without a current goal the first pending one takes its place, both for the alert clips
        // and for the count below.
        shown = (keeper != nullptr && m_GetPendingGoal != nullptr) ? (keeper->*m_GetPendingGoal)() : Symbol();
        const bool pending = shown != Symbol();
        const qf::Symbol idle(pending ? "ALERT_IDLE" : "IDLE_NO_GOALS");
        const qf::Symbol pressing(pending ? "ALERT_PRESSING" : "PRESSING_NO_GOALS");
        SetStateAnimation(ButtonStateIdle, idle);
        // Idle and not-inside share one clip, pressing and released the other, so all four states
        // change together and none keeps a clip from the former state.
        SetStateAnimation(ButtonStateNotInside, idle);
        SetStateAnimation(ButtonStatePressing, pressing);
        SetStateAnimation(ButtonStateReleased, pressing);
    }
    ShowGoalSetCount(shown);
}

void HUDGoalButton::ShowGoalSetCount(const Symbol& goalId)
{
    const Goal* goal = FindGoal(goalId);
    if (goal == nullptr)
        return;
    // The former icon is hidden before the lookup, because another goal set may name a different
    // node and both would show.
    if (m_CountNode)
        m_CountNode->SetVisible(false);
    const GoalSet* set = goal->GetGoalSet();
    if (set == nullptr)
        return;
    m_CountNode = GetNode(set->m_LayoutIconName);
    if (!m_CountNode)
        return;
    m_CountNode->SetVisible(true);
    // Shows how many goals of the set remain, counting this one if indices start at 0: with a
    // count of 5, index 0 shows 5 and index 2 shows 3.
    const int count = set->m_DisplaySequenceCount ? set->GetSequenceCount() : set->m_GoalCount;
    SetStringValue("COUNT", StringHelper::GetInstance().IntToString(count - goal->m_IndexInSet,
                                                                     Symbol(STRING_NUMBER_FORMAT)));
}

bool HUDGoalButton::OnEvent(const Event& event)
{
    // A language change needs the full setup too, since the name was translated and filled in here
    // as finished text. The base class still gets every event.
    if (event.m_Type == EventGoalChanged || event.m_Type == EventLocalizeLayout)
        SetupGoalButton();
    return UIButton::OnEvent(event);
}

} // namespace qf::app
