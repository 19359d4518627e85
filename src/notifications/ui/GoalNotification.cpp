// The goal notice: its set-up from the goal and its set, its reward lists,
// its buttons, and the taps that close it once its input delay has run out.
#include "notifications/ui/GoalNotification.h"

#include "game/IAppEngine.h"
#include "game/IGameApplication.h"
#include "game/ISceneGame.h"
#include "goals/Goal.h"
#include "goals/GoalSet.h"
#include "goals/IGoalKeeper.h"
#include "goals/ITimedEventData.h"
#include "notifications/ui/GameLayer.h"
#include "notifications/ui/GoalRewardWidget.h"
#include "notifications/ui/NotificationDirector.h"
#include "people/IZebObject.h"
#include "qf/Event.h"
#include "qf/Format.h"
#include "qf/LogBuffer.h"
#include "qf/PointerEvent.h"
#include "qf/Timestep.h"
#include "qf/scene2dnew/TextNode.h"
#include "savegame/GoalFactory.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "symbols/SymbolConstants.h"
#include "symbols/Tweaks.h"
#include "toolkit/ProgressBar.h"
#include "toolkit/Scrollable.h"
#include "toolkit/UIButton.h"
#include "toolkit/UIList.h"
#include "toolkit/UILayoutFactory.h"
#include "ui/StringHelper.h"
#include "worldview/ui/IconLayer.h"

#include <algorithm>

namespace qf::app {

namespace {

// Handed to the fader in Setup; the fade itself starts in OnUpdate, after the input delay.
constexpr float kContinueFadeSeconds = 0.5f;

// "{0}" of the text replaced by the number in the number format.
String NoticeTextWithNumber(const Symbol& textID, int value)
{
    // The number becomes localised text first, so the placeholder receives a finished string and
    // Format adds no number style of its own.
    const StringHelper& strings = StringHelper::GetInstance();
    return Format(strings.GetLocalizedString(textID), strings.IntToString(value, Symbol(STRING_NUMBER_FORMAT)));
}

// The goal of that id as the definitions hold it now; null once a data
// update has dropped it.
const Goal* FindNoticeGoal(const Symbol& id)
{
    // Button handlers call this at press time with a copied id instead of keeping a Goal
    // reference, because the notice can stay up longer than the definitions it was built from.
    const GoalFactory* factory = GoalFactory::GetInstance();
    return factory ? factory->GetGoal(id) : nullptr;
}

} // namespace

// A notice starts out as a finished-goal notice, and Setup changes the type when the goal is still
// running. The input delay is read from the tweaks once, here; OnUpdate counts it down and a tap
// is tested against it.
GoalNotification::GoalNotification(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity)
    : NotificationWidget(entity, NOTIFICATION_GOAL_FINISHED, NOTIFICATION_PRIORITY_LOW,
                         NOTIFICATION_FLAG_GAME_LAYER | NOTIFICATION_FLAG_FULLSCREEN | NOTIFICATION_FLAG_HIDE_HUD),
      m_InputDelay(Tweaks::UI_GOAL_INPUT_DELAY_MILLIS)
{
}

GoalNotification::~GoalNotification() = default;

String GoalNotification::AssembleGoalName(const Goal& goal, int32_t state)
{
    int32_t number = state;
    if (const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent()) {
        // The save wins over the caller's number: with state 2 and a stored state of 3 the name
        // shows 3. A stored 0 leaves the 2 in place, and when both are 0 the text is returned
        // without any formatting.
        const int32_t stored = save->GetGoalList().GetStateForActiveGoal(goal.GetID());
        if (stored > 0)
            number = stored;
    }
    if (number >= 1)
        return NoticeTextWithNumber(goal.GetName(), number);
    return StringHelper::GetInstance().GetLocalizedString(goal.GetName());
}

String GoalNotification::AssembleGoalDescription(const Goal& goal, int32_t state)
{
    // Only the passed state counts here; the save is not consulted as it is for the name. This
    // test also comes before the add-Zeb case, so the Zeb's name is filled in only for a state
    // below 1.
    if (state >= 1)
        return NoticeTextWithNumber(goal.m_Description, state);
    String text = StringHelper::GetInstance().GetLocalizedString(goal.m_Description);
    if (goal.m_Description != Symbol(STRING_GOAL_ADD_ZEB_LONG))
        return text;
    // Without the player's first Zeb the name stays empty.
    String name;
    const IAppEngine* engine = IAppEngine::GetCanvas();
    // Engine, scene, Zeb and record can each be absent, and every step is checked so that the text
    // can still be built.
    if (const ISceneGame* scene = engine ? engine->GetSceneGame() : nullptr) {
        if (const IZebObject* zeb = scene->GetZeb(Symbol(ZEB_PLAYER_CREATED))) {
            if (const ZebRecord* record = zeb->GetZebRecord())
                name = record->GetName();
        }
    }
    return Format(text, name);
}

void GoalNotification::SetupDescription(const String& text)
{
    // The scroll area decides the target: once it exists, the plain node is left alone.
    if (const auto scroll = GetCastNodeNoCreate<Scrollable>(CString("DESCRIPTION_SCROLLED"))) {
        if (const auto child = scroll->GetCastNodeNoCreate<scene2d_new::Text>(CString("SCROLL_CHILD")))
            child->SetText(text);
        return;
    }
    SetStringValue("DESCRIPTION", text);
}

void GoalNotification::AddGoalRewards(const Goal& goal, const CString& scrollArea)
{
    // The list may be null here. It needs no check, because AddRewardItem ignores a null list.
    const std::shared_ptr<UIList> list = CreateRewardList(scrollArea);
    AddRewardItem(list, goal.m_LifestyleReward, GoalRewardWidget::REWARD_TYPE_LIFESTYLE_POINTS);
    AddRewardItem(list, goal.m_ZebcoinReward, GoalRewardWidget::REWARD_TYPE_ZEBCOINS);
    AddRewardItem(list, goal.m_XPReward, GoalRewardWidget::REWARD_TYPE_XP);
    AddRewardItem(list, goal.m_ThirdCurrencyReward, GoalRewardWidget::REWARD_TYPE_CURRENCY3);
}

// Finished takes precedence over check, since the check flag is read only for a goal that is still
// running. The layout also has a say: whether it has a close button settles the dismiss mode, on
// which OnEvent and SetIdleAnimation later depend, so Setup has to run before either of them.
void GoalNotification::Setup(const Goal& goal, int32_t state, uint8_t flags)
{
    m_GoalID = goal.GetID();
    const bool finished = (flags & GOAL_SETUP_FINISHED) != 0;
    const bool check = (flags & GOAL_SETUP_CHECK) != 0;

    m_ContinueFader.SetNode(GetNodeFromSymbol(Symbol(CONTINUE)), kContinueFadeSeconds, false);

    if (!finished) {
        SetNotificationType(NOTIFICATION_GOAL);
        // GOAL_SETUP_KEEP_TITLE matters only for a check; a new goal sets its title id regardless.
        if (!check)
            SetStringID("TITLE", Symbol("STRING_NEW_GOAL"));
        else if ((flags & GOAL_SETUP_KEEP_TITLE) == 0)
            SetStringID("TITLE", Symbol("STRING_CURRENT_GOAL"));
    }

    if (finished) {
        // A finished notice puts the goal's name where a running one has its description, and the
        // description text is not used.
        SetupDescription(AssembleGoalName(goal, state));
    } else {
        SetStringValue("TITLE", AssembleGoalName(goal, state));
        SetupDescription(AssembleGoalDescription(goal, state));
    }

    const GoalSet* set = goal.GetGoalSet();
    // Bonus lists need all three: a finished goal, a set, and that set being in bonus time. The
    // goal's own rewards then go to a separate area, so the ordinary one is hidden and the bonus
    // group shown in its place.
    if (finished && set && set->IsBonusTime()) {
        const std::shared_ptr<UIList> bonus = CreateRewardList(CString("BONUS"));
        AddRewardItem(bonus, set->m_BonusZebcoins, GoalRewardWidget::REWARD_TYPE_ZEBCOINS);
        AddRewardItem(bonus, set->m_BonusXP, GoalRewardWidget::REWARD_TYPE_XP);
        AddGoalRewards(goal, CString("REWARDS_GOAL"));
        SetNodeVisibility("REWARDS", false);
        SetNodeVisibility("REWARDS_BONUS", true);
    } else {
        AddGoalRewards(goal, CString("REWARDS"));
    }

    SetDisplaySound(Symbol(finished ? SOUND_UI_GOALS_GOALCOMPLETE : SOUND_UI_GOALS_RECEIVENEWGOAL), false);

    // A close button rules out the other ways of closing: in button mode OnEvent skips the tap
    // handlers and the idle clip does not end the notice. Without one, a finished goal closes
    // after its idle clip and a running goal closes on a tap.
    if (const auto close = GetCastNodeNoCreate<UIButton>(CString("BTN_CLOSE"))) {
        m_DismissMode = DISMISS_MODE_BUTTON;
        SetMethodForButton(close, [this](const UIButton*, uint32_t) { CloseNotification(); }, Symbol());
    } else {
        m_DismissMode = finished ? DISMISS_MODE_AFTER_IDLE : DISMISS_MODE_TAP;
    }

    // What follows is for running goals: quick completion, progress through the set and the
    // information button.
    if (finished)
        return;

    // Copied because the handlers below run long after this call, when the goal reference may no
    // longer be valid.
    const Symbol id = goal.GetID();
    // Tutorial goals are not offered quick completion, so the node is hidden and gets no handler.
    if (goal.HasFlags(GoalFactory::Tutorial)) {
        if (const auto autocomplete = GetNodeFromSymbol(Symbol("AUTOCOMPLETE")))
            autocomplete->SetVisible(false);
    } else {
        SetMethodForButton("AUTOCOMPLETE",
                           [this, id](const UIButton*, uint32_t) {
                               if (const Goal* current = FindNoticeGoal(id))
                                   ShowAutocompleteDialog(*current);
                           },
                           Symbol());
    }

    // A goal outside a set has no count, percentage, information button or event node to fill.
    if (!set)
        return;
    const StringHelper& strings = StringHelper::GetInstance();
    // Goals left in the sequence: a sequence count of 10 and an index of 3 show 7.
    SetStringValue("GOALCOUNT",
                   strings.IntToString(set->GetSequenceCount() - goal.m_IndexInSet, Symbol(STRING_NUMBER_FORMAT)));
    // An index of 3 in a set of 12 gives 0.25. The casts keep this from being an integer division,
    // which would give 0, and an empty set yields 0 instead of dividing by zero.
    const float progress = set->m_GoalCount > 0 ? float(goal.m_IndexInSet) / float(set->m_GoalCount) : 0.0f;
    SetStringValue("PERCENT", strings.FloatToPercentString(progress));
    if (const auto bar = GetCastNode<LayoutWidget>(CString("REWARD_PROGRESS"))->GetCastNodeNoCreate<ProgressBar>(
            CString("PROGRESS")))
        bar->SetProgress(progress);
    if (GetCastNodeNoCreate<UIButton>(CString("BTN_INFO"))) {
        SetMethodForButton("BTN_INFO",
                           [this, id](const UIButton*, uint32_t) {
                               if (const Goal* current = FindNoticeGoal(id))
                                   OnInfoButtonPressed(*current);
                           },
                           Symbol());
    }
    AddTexturePack(set->m_TexturePack);
    if (ITimedEventData* events = ITimedEventData::GetCurrent())
        events->ShowEventNodeWithCondition(set->GetID(), Symbol(), this, 0);
}

std::shared_ptr<UIList> GoalNotification::CreateRewardList(const CString& scrollArea)
{
    const auto scroll = GetCastNodeNoCreate<Scrollable>(scrollArea);
    if (!scroll)
        return nullptr;
    auto list = std::make_shared<UIList>(Symbol());
    list->SetPackFunction(&GoalNotification::SpaceItemsHorizontally);
    // The list is attached while still empty; callers add the entries afterwards through the
    // returned pointer.
    scroll->SetScrolledNode(list);
    return list;
}

void GoalNotification::AddRewardItem(const std::shared_ptr<UIList>& list, int amount, int type)
{
    if (!list || amount <= 0)
        return;
    // Several entries share the same base name in one list, so each asks the list for an
    // identifier of its own.
    const Symbol identifier = list->CreateUniqueIDForItem(Symbol(REWARD));
    const auto item =
        UILayoutFactory::CreateLayoutOfType<GoalRewardWidget>(identifier, CString("hud_goals_rewards_group"));
    // If the entry's layout cannot be created, that reward is left out and the rest of the list is
    // still built.
    if (!item)
        return;
    item->SetReward(type, amount);
    list->AddListItem(item);
}

void GoalNotification::SpaceItemsHorizontally(UIList& list, float& width, float& height)
{
    width = 0.0f;
    height = 0.0f;
    const float left = list.GetLeft();
    const float top = list.GetTop();
    const float right = list.GetRight();
    const float bottom = list.GetBottom();
    float entries = 0.0f;
    for (const scene2d_new::NodePtr& child : list.GetChildren())
        entries += child->GetRight() - child->GetLeft();
    // Entries exactly as wide as the box are still spread, with a gap of 0; only a wider total
    // falls back to the row.
    if (entries > right - left) {
        UIList::PackHorizontally(list, width, height, UIList::PackCentre);
        return;
    }
    width = right - left;
    height = bottom - top;
    // One more gap than entries, which also keeps the divisor at 1 when the list is empty.
    const float gap = (width - entries) / float(list.GetChildren().size() + 1);
    float x = std::min(left, right) + gap;
    for (const scene2d_new::NodePtr& child : list.GetChildren()) {
        const float childWidth = child->GetRight() - child->GetLeft();
        // Each entry keeps its width but is given the full height of the list.
        child->SetBox(x, std::min(top, bottom), childWidth, height, true);
        x += childWidth + gap;
    }
}

void GoalNotification::ShowAutocompleteDialog(const Goal& goal)
{
    IGameApplication* application = GetApplication();
    // The dialog is queued before this notice closes. Without a director nothing is queued, yet
    // the notice closes all the same.
    if (NotificationDirector* director = application ? application->GetNotificationDirector().get() : nullptr)
        director->AddAutocompleteDialog(&goal);
    CloseNotification();
}

void GoalNotification::OnInfoButtonPressed(const Goal& goal)
{
    const GoalSet* set = goal.GetGoalSet();
    ITimedEventData* events = ITimedEventData::GetCurrent();
    if (!set || !events)
        return;
    // This notice stays open unless the information notice really appears, so a failed request
    // does not leave the player with neither.
    const std::shared_ptr<NotificationWidget> shown = events->ShowNotification(set->m_EventInfoTrigger);
    if (!shown)
        return;
    CloseNotification();
    // The action belongs to the other notice and captures the id by value, not this, since this
    // notice is closing and may be gone by the time it runs.
    shown->SetOnRemovedAction([id = goal.GetID()] { InfoNotificationClosed(id); });
}

void InfoNotificationClosed(const Symbol& goal)
{
    if (goal.IsEmpty())
        return;
    // Looked up afresh, because the goal may have ended while the information was on screen.
    IGoalKeeper* keeper = IGoalKeeper::GetCurrent();
    if (keeper && keeper->HasGoal(goal))
        keeper->ShowActiveGoal(goal);
}

bool GoalNotification::OnEvent(const Event& event)
{
    if (m_DismissMode == DISMISS_MODE_TAP) {
        // A tap that closes the notice may take the queue's last reference
        // to it while the event still has to reach its buttons.
        std::shared_ptr<NotificationWidget> hold;
        IGameApplication* application = GetApplication();
        if (NotificationDirector* director = application ? application->GetNotificationDirector().get() : nullptr) {
            // The reference is taken only when the director is displaying this very notice. It
            // lives until the return below, so it covers the base class's handling as well.
            if (director->GetDisplayedNotification().get() == this)
                hold = director->GetDisplayedNotification();
        }
        if (event.m_Type == EventPointerPress)
            OnPointerPressEvent(event);
        else if (event.m_Type == EventPointerRelease)
            OnPointerReleaseEvent(event);
        else if (event.m_Type == EventPointerCancel)
            OnPointerCancelEvent(event);
        // The tap handlers do not consume the event; the base class receives it too, and its
        // answer is what the caller gets.
        return NotificationWidget::OnEvent(event);
    }
    return NotificationWidget::OnEvent(event);
}

namespace {

// Taps on the notice reach the world's icons beneath it too.
void PassToIconLayer(const Event& event)
{
    if (GameLayer* game = GameLayer::GetInstance()) {
        if (IconLayer* icons = game->GetIconLayer())
            icons->OnEvent(event);
    }
}

} // namespace

void GoalNotification::OnPointerPressEvent(const Event& event)
{
    // One pointer is followed at a time, with -1 meaning none. If pointer 0 is down and pointer 1
    // follows, both the press and the release of pointer 1 are ignored.
    if (m_TrackedPointer != -1)
        return;
    // The cast relies on OnEvent having checked the event type before calling this.
    m_TrackedPointer = static_cast<const PointerEvent&>(event).m_Pointer;
    PassToIconLayer(event);
}

void GoalNotification::OnPointerReleaseEvent(const Event& event)
{
    const int32_t pointer = static_cast<const PointerEvent&>(event).m_Pointer;
    // A release counts only if its press was seen here, so lifting a finger that was already down
    // when the notice came up does not close it.
    if (m_TrackedPointer == -1 || pointer != m_TrackedPointer)
        return;
    m_TrackedPointer = -1;
    PlaySound(Symbol(SOUND_UI_MISC_NEWGOALSCREENDISMISS));
    if (m_InputDelay <= 0 && m_DismissMode == DISMISS_MODE_TAP) {
        if (GetTransitionState() == TRANSITION_STATE_SHOWN)
            log::info.GetStream() << "goal notice of " << m_GoalID.c_str() << " closed by a tap\n";
        CloseNotification();
    }
    // The icons received the matching press, so they get the release as well, even when the tap
    // has just closed the notice.
    PassToIconLayer(event);
}

void GoalNotification::OnPointerCancelEvent(const Event& event)
{
    // Forgetting the pointer means its later release closes nothing and the next press can be
    // followed.
    if (static_cast<const PointerEvent&>(event).m_Pointer == m_TrackedPointer)
        m_TrackedPointer = -1;
}

void GoalNotification::OnUpdate(const Timestep& timestep)
{
    NotificationWidget::OnUpdate(timestep);
    // With a delay of 500 and frames of 200 ms the value goes 300, 100, -100, and the third frame
    // makes the prompt pending. From then on this block is skipped, so the prompt is not armed
    // again.
    if (m_InputDelay >= 1) {
        m_InputDelay -= timestep.GetMilliseconds();
        m_PromptPending = m_InputDelay <= 0;
    }
    // Presses do not reach a notice that still slides in (a slow machine's
    // long frames can outlast the delay with it), so the prompt, and the
    // line that says a tap now closes it, wait until it stands.
    if (m_PromptPending && GetTransitionState() == TRANSITION_STATE_SHOWN) {
        // Cleared so that the log line and the start of the fade happen once.
        m_PromptPending = false;
        log::info.GetStream() << "goal notice of " << m_GoalID.c_str() << " takes taps\n";
        m_ContinueFader.SetVisible(true);
    }
    // Runs on every update, as the fade has to keep advancing after the frame that started it.
    m_ContinueFader.OnUpdate(timestep);
}

void GoalNotification::SetTransitionState(TransitionState state)
{
    // Read before the base class changes it, so that the log lines mark real changes and not a
    // repeated call with the same state.
    const TransitionState before = GetTransitionState();
    NotificationWidget::SetTransitionState(state);
    if (state == TRANSITION_STATE_SHOWN && before != TRANSITION_STATE_SHOWN)
        log::info.GetStream() << "goal notice of " << m_GoalID.c_str() << " shown\n";
    else if (state == TRANSITION_STATE_NONE && before == TRANSITION_STATE_OUT)
        log::info.GetStream() << "goal notice of " << m_GoalID.c_str() << " left the screen\n";
    // The callback depends only on the new state, whereas the log line above also needs the notice
    // to have been sliding out.
    if (state == TRANSITION_STATE_NONE && m_DismissedCallback) {
        // Taken out first: it runs once, and it may queue notices of its own.
        const std::function<void()> callback = std::move(m_DismissedCallback);
        // A moved-from std::function has an unspecified value, so it is emptied explicitly;
        // otherwise the test above could pass again.
        m_DismissedCallback = nullptr;
        callback();
    }
}

void GoalNotification::SetIdleAnimation()
{
    // True only for a finished goal whose layout has no close button; before Setup the mode is
    // DISMISS_MODE_NONE and this passes false.
    PlayIdleClip(m_DismissMode == DISMISS_MODE_AFTER_IDLE);
}

} // namespace qf::app
