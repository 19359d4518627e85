// The notification queue: ordering, taking, putting back and removing.
#include "notifications/ui/NotificationDirector.h"

#include "game/IAppEngine.h"
#include "game/IGameApplication.h"
#include "game/ISceneGame.h"
#include "goals/Collectibles.h"
#include "goals/Goal.h"
#include "goals/GoalSet.h"
#include "goals/IGoalKeeper.h"
#include "notifications/ui/CareerPromotionDialog.h"
#include "people/IZebObject.h"
#include "savegame/Career.h"
#include "savegame/ZebRecord.h"
#include "world/IMapObject.h"
#include "savegame/GoalFactory.h"
#include "worldview/ui/IconLayer.h"
#include "notifications/ui/GameLayer.h"
#include "notifications/ui/GoalNotification.h"
#include "data/TownValueRewardData.h"
#include "game/TownValueReward.h"
#include "notifications/ui/DailyRewardDialog.h"
#include "notifications/ui/LevelUpRewardDialog.h"
#include "notifications/ui/RelationshipMilestoneDialog.h"
#include "notifications/ui/RewardDialog.h"
#include "notifications/ui/TownValueRewardDialog.h"
#include "notifications/ui/ZebCountDialog.h"
#include "savegame/RelationshipData.h"
#include "savegame/SaveGame.h"
#include "notifications/ui/NotificationLayer.h"
#include "notifications/ui/NotificationWidget.h"
#include "notifications/ui/TimedNotification.h"
#include "qf/Event.h"
#include "qf/LogBuffer.h"
#include "qf/PointerEvent.h"
#include "qf/layer/LayerStack.h"
#include "qf/scene2dnew/Node.h"
#include "symbols/SymbolConstants.h"
#include "toolkit/GameUIEvents.h"
#include "notifications/ui/TutorialDialog.h"
#include "qf/serialization/Object.h"
#include "toolkit/UILayoutFactory.h"

#include <algorithm>
#include <utility>

namespace qf::app {

namespace {

// Keeps the notices that wait to be shown and puts at most one at a time on a layer. The Add
// methods build a dialog, fill it and pass it to AddNotification, which sorts it into m_Queue with
// the next one to show at the back. CheckForNotification moves the last fitting widget into
// m_Displayed; RemoveDisplayingNotification ends the display, and a widget that loses its layer or
// is preempted goes back to the queue. Some dialogs come from installed builders, and their Add
// methods queue nothing until the builder is set.
const wchar_t kNotificationChangedEventName[] = L"NotificationChangedEvent";
using NotificationChangedEvent = BaseEvent<kNotificationChangedEventID, kNotificationChangedEventName>;

const wchar_t kGoalChangedEventName[] = L"GoalChangedEvent";
using GoalChangedEvent = BaseEvent<EventGoalChanged, kGoalChangedEventName>;

// Widget flags and layer masks share the same bits, and one common bit is enough: flags 0x5 match
// mask 0x4 but not mask 0x2.
bool SharesLayer(const NotificationWidget& widget, uint32_t mask)
{
    return (widget.GetFlags() & mask) != 0;
}

} // namespace

NotificationDirector::NotificationDirector() = default;

NotificationDirector::~NotificationDirector() = default;

// Queues a notice; it reaches the screen in a later CheckForNotification at the earliest. The
// queue runs from low to high priority and is served from the back. Null is ignored, so callers
// may pass on the result of a builder that made nothing.
void NotificationDirector::AddNotification(const std::shared_ptr<NotificationWidget>& notification)
{
    if (!notification)
        return;
    // A unique notice is dropped while another of its type is queued or displayed, even if the
    // displayed one is already closing.
    if ((notification->GetFlags() & NOTIFICATION_FLAG_UNIQUE) != 0 &&
        GetNotificationOfType(notification->GetNotificationType()))
        return;
    // A closing one is left to finish, as when its layer goes: put back, it
    // would be dropped at the next check without ever ending its closing,
    // and whoever waits for it to leave the screen would wait for good. The
    // newcomer, queued by its priority, shows right after it.
    if (m_Displayed && (notification->GetFlags() & NOTIFICATION_FLAG_PREEMPT) != 0 &&
        m_Displayed->GetPriority() < notification->GetPriority() &&
        m_Displayed->GetTransitionState() != NotificationWidget::TRANSITION_STATE_OUT) {
        // The displaced one comes back right after the newcomer.
        PutBackDisplayingNotification();
        // The order of the two pushes decides who is next: with 1 queued, 2 displayed and a
        // preempting 5, the queue becomes 1, 2, 5, and 5 is taken first.
        m_Queue.push_back(notification);
        return;
    }
    // Going in before the first of equal priority keeps equals in order of arrival, since taking
    // starts at the back: a new 3 added to 1, 3, 5 lands between 1 and the older 3, which is
    // therefore shown earlier.
    const auto before = std::find_if(m_Queue.begin(), m_Queue.end(), [&](const auto& queued) {
        return queued->GetPriority() >= notification->GetPriority();
    });
    m_Queue.insert(before, notification);
}

void NotificationDirector::AddMessageBoxDialog(const std::shared_ptr<NotificationWidget>& dialog)
{
    AddNotification(dialog);
}

// Shows the next notice on `layer` unless one is already up. The search starts at the back of the
// queue and ends at the first widget that fits, or at one the others have to wait for.
void NotificationDirector::CheckForNotification(NotificationLayer* layer)
{
    // Widgets taken out of the queue stay alive in m_Released up to this point, because a removal
    // may come from their own code. The clearing comes before the early returns, so they are let
    // go even when nothing can be shown.
    m_Released.clear();
    if (layer == nullptr || m_Displayed || m_Queue.empty())
        return;
    // Nothing new while the screen fades.
    if (const IGameLayer* game = IGameLayer::GetCurrent()) {
        const uint32_t current = game->GetGameMode();
        const uint32_t transition = game->GetTransitionGameMode();
        if (current != transition && ((current | transition) & IGameLayer::GAME_MODE_FADE) != 0)
            return;
    }
    // A widget that began to close while it was queued must not appear any more, so it is dropped
    // before the search. Its OnNotificationRemoved is not called.
    for (auto it = m_Queue.begin(); it != m_Queue.end();) {
        if ((*it)->GetTransitionState() == NotificationWidget::TRANSITION_STATE_OUT)
            it = m_Queue.erase(it);
        else
            ++it;
    }
    for (auto it = m_Queue.rbegin(); it != m_Queue.rend(); ++it) {
        NotificationWidget& widget = **it;
        // ReadyToSpawn is asked last, so only a widget with a matching layer and enough priority
        // gets the call.
        const bool taken = SharesLayer(widget, layer->GetFlagMask()) && widget.GetPriority() >= m_MinimumPriority &&
                           widget.ReadyToSpawn();
        if (!taken) {
            // A waiting widget whose layer is present holds back all behind it.
            if (SharesLayer(widget, m_ActiveLayerMask))
                return;
            // None of this widget's layers is active, so it does not block the queue and the next
            // one towards the front is tried.
            continue;
        }
        m_Displayed = *it;
        // The base() of a reverse iterator lies one past its element, so the base() of the next
        // one is the element itself: for the last of three, it.base() is the end and
        // std::next(it).base() is index 2. m_Displayed already shares the widget, so it survives
        // the erase.
        m_Queue.erase(std::next(it).base());
        m_CurrentLayer = layer;
        log::info.GetStream() << "NotificationDirector: showing a notice of type " << m_Displayed->GetNotificationType()
                              << " on layer mask " << layer->GetFlagMask() << "\n";
        layer->SetNotification(m_Displayed);
        // An override set through SetBackgroundOverride takes the place of the widget's own
        // background.
        layer->AddBackgroundNode(m_BackgroundOverride ? m_BackgroundOverride : m_Displayed->GetBackground());
        // Every gesture under way in any layer ends here.
        if (LayerStack* stack = layer->GetStack())
            stack->OnEvent(PointerCancelEvent(0.0f, 0.0f, 0));
        // Sent once m_Displayed and m_CurrentLayer are set, so a layer that asks the director in
        // response gets the new state.
        NotifyLayersOfChange();
        return;
    }
}

// Records which layers are present. A waiting widget for one of these bits holds back the queue in
// CheckForNotification.
void NotificationDirector::OnLayerActive(uint16_t mask)
{
    m_ActiveLayerMask |= mask;
}

// Forgets the layer's bits and, if the displayed notice sits on such a layer, queues it again to
// be shown later. A closing notice stays to finish.
void NotificationDirector::OnLayerInactive(uint16_t mask)
{
    // The operator ~ works on an int here, so the cast brings the result back to the mask's 16
    // bits.
    m_ActiveLayerMask &= uint16_t(~mask);
    if (m_CurrentLayer != nullptr && (m_CurrentLayer->GetFlagMask() & mask) != 0 && m_Displayed &&
        m_Displayed->GetTransitionState() != NotificationWidget::TRANSITION_STATE_OUT)
        PutBackDisplayingNotification();
}

// Lets go of a layer that is about to disappear. Any layer but the one showing the notice needs no
// work, as no other layer pointer is kept here.
void NotificationDirector::OnLayerDestroyed(NotificationLayer* layer)
{
    if (layer == nullptr || layer != m_CurrentLayer)
        return;
    // Cleared before the removal below, which then makes no calls into the layer being destroyed.
    m_CurrentLayer = nullptr;
    // A notice still in use is queued for another layer; a closing one is not, and so ends with
    // this layer.
    if (m_Displayed && m_Displayed->GetTransitionState() != NotificationWidget::TRANSITION_STATE_OUT)
        m_Queue.push_back(m_Displayed);
    RemoveDisplayingNotification();
}

// Sets the lowest priority that CheckForNotification may show. Raising it from 2 to 5 sends a
// displayed notice of priority 3 back to the queue if it has the preempt flag; without the flag it
// stays up. Queued widgets below the limit are kept and can be taken once it drops again.
void NotificationDirector::SetMinimumPriority(NotificationPriority priority)
{
    if (priority > m_MinimumPriority && m_Displayed && (m_Displayed->GetFlags() & NOTIFICATION_FLAG_PREEMPT) != 0 &&
        m_Displayed->GetPriority() < priority)
        PutBackDisplayingNotification();
    m_MinimumPriority = priority;
}

// Replaces the background at once if a notice is up, and otherwise for the next one shown. While
// an override is set, RemoveDisplayingNotification leaves the layer's background alone.
void NotificationDirector::SetBackgroundOverride(const std::shared_ptr<scene2d_new::Node>& node)
{
    m_BackgroundOverride = node;
    if (m_CurrentLayer != nullptr)
        m_CurrentLayer->AddBackgroundNode(node);
}

// Passes game time to the waiting widgets; the displayed one has left m_Queue and gets none from
// here.
void NotificationDirector::UpdateGameTime(int32_t step)
{
    // A copy: a widget may queue or remove others as its time passes.
    const auto queued = m_Queue;
    for (const auto& widget : queued)
        widget->OnUpdateInQueue(step);
}

// Returns the displayed widget to the very back of the queue, whatever its priority, so it is
// tried first next time. It still gets OnNotificationRemoved on the way, so that call does not
// mean that the widget is finished.
void NotificationDirector::PutBackDisplayingNotification()
{
    if (!m_Displayed)
        return;
    m_Queue.push_back(m_Displayed);
    RemoveDisplayingNotification();
}

// Ends the display for every path that takes a notice off. m_Displayed is emptied before the layer
// or the widget is called, so a nested call returns at once and OnNotificationRemoved runs once
// per removal.
void NotificationDirector::RemoveDisplayingNotification()
{
    if (!m_Displayed)
        return;
    // The widget may be the caller and lose its last other owner in here.
    const std::shared_ptr<NotificationWidget> widget = std::move(m_Displayed);
    m_Displayed.reset();
    NotificationLayer* layer = m_CurrentLayer;
    if (layer != nullptr) {
        layer->ClearNotification();
        // An override belongs to the director and outlasts the notice; without one, the widget
        // decides whether its background goes with it.
        if (!m_BackgroundOverride && widget->CanClearBackground())
            layer->ClearBackground();
    }
    m_CurrentLayer = nullptr;
    // Said for every kind, so that a run's log shows a notice that hides
    // nothing under it (the friends') was closed; worded apart from the
    // goal notice's own "left the screen", which waits look for.
    log::info.GetStream() << "NotificationDirector: the notice of type " << widget->GetNotificationType()
                          << " has gone\n";
    // Called with m_Displayed and m_CurrentLayer already empty, so a notice that the widget queues
    // from here meets a free screen and is not weighed against the one leaving.
    widget->OnNotificationRemoved();
    NotifyLayersOfChange();
}

// Takes out one particular widget, queued or displayed. Unlike RemoveNotificationsOfType, it does
// not spare a notice that is closing.
void NotificationDirector::RemoveNotification(NotificationWidget* notification)
{
    if (notification == nullptr)
        return;
    // Held for the call: the widget is usually inside its own code.
    std::shared_ptr<NotificationWidget> hold;
    for (auto it = m_Queue.begin(); it != m_Queue.end();) {
        if (it->get() == notification) {
            hold = *it;
            // Moving the queue's pointer into m_Released keeps the widget alive beyond this call,
            // until the next CheckForNotification. `hold` has its own copy, since the moved
            // pointer is empty.
            m_Released.push_back(std::move(*it));
            it = m_Queue.erase(it);
        } else {
            ++it;
        }
    }
    if (m_Displayed.get() == notification) {
        hold = m_Displayed;
        RemoveDisplayingNotification();
    }
    // Read from `hold`, because the queue and m_Displayed no longer have the widget. If it was in
    // neither, `hold` is empty and the scene is left as it is.
    if (hold && hold->GetNotificationType() == NOTIFICATION_ACTION_PROGRESS) {
        if (const IAppEngine* engine = IAppEngine::GetCanvas()) {
            if (ISceneGame* scene = engine->GetSceneGame())
                scene->MakeActiveZebPlayer();
        }
    }
}

// Moves the queued widgets of one type to m_Released, where they live until the next
// CheckForNotification. They get no OnNotificationRemoved, and the displayed notice is not
// touched.
void NotificationDirector::ReleaseQueuedOfType(NotificationType type)
{
    for (auto it = m_Queue.begin(); it != m_Queue.end();) {
        if ((*it)->GetNotificationType() == type) {
            m_Released.push_back(std::move(*it));
            it = m_Queue.erase(it);
        } else {
            ++it;
        }
    }
}

// Clears a type from the queue and takes a displayed one off at once, unless it is closing.
// MakeActiveZebPlayer is not called from here, not even for NOTIFICATION_ACTION_PROGRESS; that
// step belongs to RemoveNotification.
void NotificationDirector::RemoveNotificationsOfType(NotificationType type)
{
    ReleaseQueuedOfType(type);
    if (m_Displayed && m_Displayed->GetNotificationType() == type &&
        m_Displayed->GetTransitionState() != NotificationWidget::TRANSITION_STATE_OUT)
        RemoveDisplayingNotification();
}

// Clears a type from the queue but asks the displayed widget to close itself, where
// RemoveNotificationsOfType would take it off directly.
void NotificationDirector::CloseNotificationOfType(NotificationType type)
{
    ReleaseQueuedOfType(type);
    if (m_Displayed && m_Displayed->GetNotificationType() == type) {
        // A second owner for the call: closing may lead to RemoveDisplayingNotification, which
        // gives up m_Displayed.
        const std::shared_ptr<NotificationWidget> widget = m_Displayed;
        widget->CloseNotification();
    }
}

// Empties the queue before the displayed notice goes, so anything queued by that notice's
// OnNotificationRemoved stays. A closing notice is taken off as well.
void NotificationDirector::RemoveAllNotifications()
{
    for (auto& widget : m_Queue)
        m_Released.push_back(std::move(widget));
    m_Queue.clear();
    RemoveDisplayingNotification();
}

// Looks at the displayed notice first, even a closing one, then through the queue from the front.
// With several of a type queued, the result is the one nearest the front, not the one next in
// line.
std::shared_ptr<NotificationWidget> NotificationDirector::GetNotificationOfType(NotificationType type) const
{
    if (m_Displayed && m_Displayed->GetNotificationType() == type)
        return m_Displayed;
    for (const auto& widget : m_Queue) {
        if (widget->GetNotificationType() == type)
            return widget;
    }
    return nullptr;
}

bool NotificationDirector::IsDisplayingNotificationOfType(int32_t type) const
{
    return m_Displayed && m_Displayed->GetNotificationType() == type;
}

// One common bit is enough; `flags` of 0 gives false whatever is displayed.
bool NotificationDirector::IsDisplayingNotificationWithAnyFlag(int32_t flags) const
{
    return m_Displayed && (m_Displayed->GetFlags() & flags) != 0;
}

bool NotificationDirector::IsActiveNoficationNotTransitioningOut() const
{
    if (!m_Displayed)
        return false;
    const int32_t state = m_Displayed->GetTransitionState();
    // Naming the two accepted states means that any other state, not just the closing one, counts
    // as not active.
    return state == NotificationWidget::TRANSITION_STATE_IN || state == NotificationWidget::TRANSITION_STATE_SHOWN;
}

// Climbs from the node through its parents until it meets the displayed widget. The widget itself
// counts as being on the notice; a null node does not.
bool NotificationDirector::IsNodeOnActiveNotification(const scene2d_new::Node* node) const
{
    if (!m_Displayed)
        return false;
    for (const scene2d_new::Node* at = node; at != nullptr; at = at->GetParent()) {
        if (at == m_Displayed.get())
            return true;
    }
    return false;
}

// Tells the game's layers that the displayed notice changed. The active menu layer gets the event
// separately, and only if the current game layer is a GameLayer.
void NotificationDirector::NotifyLayersOfChange()
{
    IGameLayer* game = IGameLayer::GetCurrent();
    if (game == nullptr)
        return;
    const NotificationChangedEvent event;
    game->SendEventToGameLayers(event);
    if (const auto* layer = dynamic_cast<const GameLayer*>(game)) {
        if (const std::shared_ptr<Layer> menu = layer->GetActiveMenuLayer())
            menu->OnEvent(event);
    }
}

// Prints the queue from front to back, so the last queued line is the widget that
// CheckForNotification tries first.
void NotificationDirector::DebugDump() const
{
    auto& out = log::info.GetStream();
    for (const auto& widget : m_Queue) {
        out << "queued notification type " << widget->GetNotificationType() << " priority " << widget->GetPriority()
            << " flags " << widget->GetFlags() << "\n";
    }
    if (m_Displayed)
        out << "displayed notification type " << m_Displayed->GetNotificationType() << "\n";
    else
        out << "displayed notification <None>\n";
}

void NotificationDirector::AddLevelUpRewardDialog(int32_t level)
{
    const auto dialog = UILayoutFactory::CreateLayoutOfType<LevelUpRewardDialog>(CString("hud_events_level_up"));
    if (!dialog)
        return;
    dialog->Setup(level);
    AddNotification(dialog);
}

// Greets the player with the town's present value and the next reward. If the layout can't be
// made, nothing is queued and `callback` is dropped without being run.
void NotificationDirector::AddWelcomeBackDialog(std::function<void()> callback)
{
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    const int value = save ? save->GetTownmapValue() : 0;
    // The next reward is looked up from the highest value reached, not the present one, so a town
    // whose value fell from 500 to 300 is asked about with 500.
    const int highest = save ? save->GetBuildings().GetTownmapValueMax() : 0;
    const TownValueReward next = TownValueRewardData::GetInstance()->GetNextReward(highest);
    const auto dialog =
        UILayoutFactory::CreateLayoutOfType<TownValueRewardDialog>(CString("hud_event_welcome_back"));
    if (!dialog)
        return;
    dialog->Setup(value, next);
    dialog->SetDisplaySound(Symbol(SOUND_UI_GENERIC_WELCOMEBACK), false);
    dialog->SetOnRemovedAction(std::move(callback));
    AddNotification(dialog);
}

void NotificationDirector::AddTownValueRewardDialog(int32_t value, int32_t reward)
{
    const auto dialog = UILayoutFactory::CreateLayoutOfType<TownValueRewardDialog>(CString("hud_event_town_value"));
    if (!dialog)
        return;
    // Only the reward amount is filled in; the other members keep the values a new TownValueReward
    // has.
    TownValueReward given;
    given.m_GiveLsp = reward;
    dialog->Setup(value, given);
    AddNotification(dialog);
}

// Chooses the layout by the milestone. Moving in is tested before the flags, and bit 4 wins over
// bit 2: flags 6 give the date layout, 2 the enemies one, and 0 or 1 the friends one. Without
// relationship data the flags count as 0.
const char* NotificationDirector::GetMilestoneLayout(const Symbol& milestone)
{
    if (milestone == Symbol(ACTION_ASKTOMOVEIN))
        return "hud_event_housemates";
    const RelationshipData* relationships = RelationshipData::m_Instance;
    const int32_t flags = relationships ? relationships->GetFlags(milestone) : 0;
    if ((flags & 4) != 0)
        return "hud_event_date";
    if ((flags & 2) != 0)
        return "hud_event_enemies";
    return "hud_event_friends";
}

void NotificationDirector::AddRelationshipMilestoneDialog(const Symbol& milestone, const CString& a, const CString& b)
{
    const auto dialog =
        UILayoutFactory::CreateLayoutOfType<RelationshipMilestoneDialog>(CString(GetMilestoneLayout(milestone)));
    if (!dialog)
        return;
    const IAppEngine* engine = IAppEngine::GetCanvas();
    const ISceneGame* scene = engine ? engine->GetSceneGame() : nullptr;
    // An empty id or a missing scene gives a null Zeb, and the dialog is still set up and queued
    // with it.
    const auto find = [scene](const CString& id) { return scene && !id.empty() ? scene->GetZeb(Symbol(id)) : nullptr; };
    dialog->Setup(milestone, find(a), find(b));
    AddNotification(dialog);
}

void NotificationDirector::AddZebCountDialog(int32_t count)
{
    const auto dialog = UILayoutFactory::CreateLayoutOfType<ZebCountDialog>(CString("hud_event_zeb_count"));
    if (!dialog)
        return;
    dialog->Setup(count);
    AddNotification(dialog);
}

void NotificationDirector::AddDailyRewardDialog()
{
    const auto dialog = UILayoutFactory::CreateLayoutOfType<DailyRewardDialog>(CString("hud_mail_zebcoins"));
    if (!dialog)
        return;
    dialog->Setup();
    AddNotification(dialog);
}

// Null without an application. The raw pointer carries no ownership, so use it at once instead of
// keeping it.
NotificationDirector* NotificationDirector::GetApplicationDirector()
{
    IGameApplication* application = GetApplication();
    return application ? application->GetNotificationDirector().get() : nullptr;
}

void NotificationDirector::AddCupcakeRewardDialog()
{
    const auto dialog = UILayoutFactory::CreateLayoutOfType<RewardDialog>(CString("hud_events"));
    if (!dialog)
        return;
    dialog->SetText(Symbol("STRING_CUPCAKE"));
    dialog->SetImage(CString("hud_events/events_icon_halocake.tif"));
    dialog->SetupAnimated();
    AddNotification(dialog);
}

std::shared_ptr<NotificationWidget> NotificationDirector::ShowMTXLoadingDialog(IMessageBoxes::Handler cancel)
{
    IMessageBoxes* boxes = IMessageBoxes::GetCurrent();
    return boxes ? boxes->ShowMTXLoadingDialog(std::move(cancel)) : nullptr;
}

// Builds the dialog from its data object. An invalid object is treated like one without a
// "layoutID": nothing is queued.
void NotificationDirector::AddTutorialDialog(const serialization::Object& dialog)
{
    const CString layout = dialog.IsValid() ? dialog.Get<CString>("layoutID", CString()) : CString();
    if (layout.empty())
        return;
    const auto tutorial = UILayoutFactory::CreateLayoutOfType<TutorialDialog>(layout);
    if (!tutorial)
        return;
    // A missing "dialogID" does not stop the dialog; an empty Symbol is passed on in its place.
    tutorial->Setup(dialog.Get<Symbol>("dialogID", Symbol()), 1000);
    AddNotification(tutorial);
}

namespace {

// The goal's notice from its layout.
std::shared_ptr<GoalNotification> MakeGoalNotice(const Goal& goal, const CString& layout, NotificationType type)
{
    std::shared_ptr<GoalNotification> notice = UILayoutFactory::CreateLayoutOfType<GoalNotification>(layout);
    if (!notice)
        return nullptr;
    log::info.GetStream() << "goal notice " << type << " of " << goal.GetID().c_str() << " from \"" << layout.c_str()
                          << "\" queued\n";
    notice->SetGoalID(goal.GetID());
    return notice;
}

// Ends the watching of a finished goal's triggers. It has to run for each finished goal, either
// when its notice is dismissed or at once if no notice could be made.
void DropGoalWatchers(const Symbol& goal)
{
    if (IGoalKeeper* keeper = IGoalKeeper::GetCurrent())
        keeper->GoalCompleteTriggers(goal);
}

// The finished goal's rewards (with its set's bonus while the set is in
// bonus time) rise over the player's Zeb; nothing is paid here.
void ShowGoalRewardValues(const Symbol& goal)
{
    const IAppEngine* engine = IAppEngine::GetCanvas();
    const ISceneGame* scene = engine ? engine->GetSceneGame() : nullptr;
    IZebObject* player = scene ? scene->GetPlayerZeb() : nullptr;
    const ZebObject* zeb = player ? player->ToZebObject() : nullptr;
    GameLayer* game = GameLayer::GetInstance();
    IconLayer* icons = game ? game->GetIconLayer() : nullptr;
    const GoalFactory* goals = GoalFactory::GetInstance();
    const Goal* finished = goals ? goals->GetGoal(goal) : nullptr;
    if (!zeb || !icons || !finished)
        return;
    // The bonus of the set goes to these two amounts alone: rewards of 100 and 10 with a bonus of
    // 50 and 5 show as 150 and 15. Amounts of 0 or less get no effect.
    int zebcoins = finished->m_ZebcoinReward;
    int xp = finished->m_XPReward;
    if (const GoalSet* set = finished->GetGoalSet(); set && set->IsBonusTime()) {
        zebcoins += set->m_BonusZebcoins;
        xp += set->m_BonusXP;
    }
    if (finished->m_LifestyleReward > 0)
        icons->AddLifeStylePointEffect(zeb, finished->m_LifestyleReward);
    if (zebcoins > 0)
        icons->AddMoneyEffect(zeb, zebcoins);
    if (xp > 0)
        icons->AddXPEffect(zeb, xp);
    if (finished->m_ThirdCurrencyReward > 0)
        icons->AddCurrency3Effect(zeb, finished->m_ThirdCurrencyReward);
}

void SendGoalChanged()
{
    if (IGameLayer* game = IGameLayer::GetCurrent())
        game->SendEventToGameLayers(GoalChangedEvent());
}

} // namespace

// Finds the goal notice whether queued or displayed. Notices of type NOTIFICATION_GOAL_FINISHED
// are not found, so a finished goal's notice is not reused for another goal.
std::shared_ptr<GoalNotification> NotificationDirector::GetGoalNotice() const
{
    return std::dynamic_pointer_cast<GoalNotification>(GetNotificationOfType(NOTIFICATION_GOAL));
}

// Reuses the present goal notice if there is one, so goals started close together share a single
// notice that shows the latest setup. Only a newly made notice is given the dismissal callback
// here; a reused one keeps what it had.
void NotificationDirector::AddGoalStarted(const Goal& goal, int32_t state, bool show)
{
    std::shared_ptr<GoalNotification> notice = GetGoalNotice();
    if (!notice) {
        notice = MakeGoalNotice(goal, goal.GetLayoutNew(), NOTIFICATION_GOAL);
        if (!notice)
            return;
        notice->SetDismissedCallback(&NotificationDirector::OnGoalStartedDismissed);
        AddNotification(notice);
    }
    // Filling the notice after it was queued works because the queue holds the same object and
    // does not show it before CheckForNotification.
    notice->Setup(goal, state, show ? GOAL_SETUP_EXTRA : 0);
}

// Updates the goal notice with the goal's checked state. A notice that already exists keeps its
// title through GOAL_SETUP_KEEP_TITLE; a new one has no title to keep, so it is set up without
// that flag.
void NotificationDirector::AddGoalCheck(const Goal& goal, int32_t state)
{
    if (const std::shared_ptr<GoalNotification> notice = GetGoalNotice()) {
        notice->Setup(goal, state, GOAL_SETUP_CHECK | GOAL_SETUP_EXTRA | GOAL_SETUP_KEEP_TITLE);
        return;
    }
    const std::shared_ptr<GoalNotification> notice = MakeGoalNotice(goal, goal.GetLayoutNew(), NOTIFICATION_GOAL);
    if (!notice)
        return;
    AddNotification(notice);
    notice->Setup(goal, state, GOAL_SETUP_CHECK | GOAL_SETUP_EXTRA);
}

// Makes a separate notice for each finished goal and ties the goal's clean-up to its dismissal.
void NotificationDirector::AddGoalFinished(const Goal& goal, int32_t state)
{
    const std::shared_ptr<GoalNotification> notice =
        MakeGoalNotice(goal, goal.GetLayoutCompleted(), NOTIFICATION_GOAL_FINISHED);
    if (!notice) {
        // With no notice there is no dismissal either, so the watchers are dropped now or they
        // would stay on.
        DropGoalWatchers(goal.GetID());
        return;
    }
    notice->Setup(goal, state, GOAL_SETUP_FINISHED);
    // The goal's watchers outlive its completion until the player has seen
    // the notice.
    notice->SetDismissedCallback([id = goal.GetID()] { OnGoalFinishedDismissed(id); });
    AddNotification(notice);
}

// Tells the layers about the change, then moves the scene to the map if the goal keeper has
// GOAL_BUYHOUSE_1_QUALITY. That test covers the goals held at dismissal, not the goal the notice
// was for.
void NotificationDirector::OnGoalStartedDismissed()
{
    SendGoalChanged();
    const IGoalKeeper* keeper = IGoalKeeper::GetCurrent();
    if (!keeper || !keeper->HasGoal(Symbol(GOAL_BUYHOUSE_1_QUALITY)))
        return;
    if (const IAppEngine* engine = IAppEngine::GetCanvas()) {
        if (ISceneGame* scene = engine->GetSceneGame())
            scene->GotoMap();
    }
}

// The reward effects come first and the event last, so layers reacting to the event find the
// watchers already dropped.
void NotificationDirector::OnGoalFinishedDismissed(const Symbol& goal)
{
    ShowGoalRewardValues(goal);
    DropGoalWatchers(goal);
    SendGoalChanged();
}

// Queues a timed notice on the application's director. A null result means that nothing was made,
// and then `callback` is never run.
std::shared_ptr<TimedNotification> NotificationDirector::AddTimedNotification(const char* layout, int32_t milliseconds,
                                                                            std::function<void()> callback)
{
    NotificationDirector* director = GetApplicationDirector();
    if (!director || !layout)
        return nullptr;
    std::shared_ptr<TimedNotification> notice = UILayoutFactory::CreateLayoutOfType<TimedNotification>(CString(layout));
    if (!notice)
        return nullptr;
    notice->Setup(milliseconds, std::move(callback));
    director->AddNotification(notice);
    return notice;
}

namespace {

// The builders live in function-local statics, made on first use, so installing them does not
// depend on the order in which other statics are set up. They are shared by all directors and
// start out empty.
NotificationDirector::CompetitionDialogBuilders& CompetitionBuilders()
{
    static NotificationDirector::CompetitionDialogBuilders s_Builders;
    return s_Builders;
}

NotificationDirector::CollectibleDialogBuilders& CollectibleBuilders()
{
    static NotificationDirector::CollectibleDialogBuilders s_Builders;
    return s_Builders;
}

NotificationDirector::ActionProgressDialogBuilder& ActionProgressBuilder()
{
    static NotificationDirector::ActionProgressDialogBuilder s_Builder;
    return s_Builder;
}

NotificationDirector::TownProgressDialogBuilder& TownProgressBuilder()
{
    static NotificationDirector::TownProgressDialogBuilder s_Builder;
    return s_Builder;
}

NotificationDirector::ConstructionDialogBuilder& ConstructionBuilder()
{
    static NotificationDirector::ConstructionDialogBuilder s_Builder;
    return s_Builder;
}

NotificationDirector::HouseOptionsDialogBuilder& HouseOptionsBuilder()
{
    static NotificationDirector::HouseOptionsDialogBuilder s_Builder;
    return s_Builder;
}

NotificationDirector::AddHouseDialogBuilder& AddHouseBuilder()
{
    static NotificationDirector::AddHouseDialogBuilder s_Builder;
    return s_Builder;
}

NotificationDirector::CloudsaveUpdateDialogBuilder& CloudsaveUpdateBuilder()
{
    static NotificationDirector::CloudsaveUpdateDialogBuilder s_Builder;
    return s_Builder;
}

NotificationDirector::ChangePetNameDialogBuilder& ChangePetNameBuilder()
{
    static NotificationDirector::ChangePetNameDialogBuilder s_Builder;
    return s_Builder;
}

// New-baby and baby-progress dialogs use the same builder type but separate slots, so installing
// one leaves the other as it was.
NotificationDirector::BabyDialogBuilder& NewBabyBuilder()
{
    static NotificationDirector::BabyDialogBuilder s_Builder;
    return s_Builder;
}

NotificationDirector::BabyDialogBuilder& BabyProgressBuilder()
{
    static NotificationDirector::BabyDialogBuilder s_Builder;
    return s_Builder;
}

NotificationDirector::AutocompleteDialogBuilder& AutocompleteBuilder()
{
    static NotificationDirector::AutocompleteDialogBuilder s_Builder;
    return s_Builder;
}

} // namespace

// Replaces the whole set at once: a member left empty in `builders` switches its dialog off, even
// if an earlier set had it.
void NotificationDirector::InstallCompetitionDialogBuilders(CompetitionDialogBuilders builders)
{
    CompetitionBuilders() = std::move(builders);
}

void NotificationDirector::InstallCollectibleDialogBuilders(CollectibleDialogBuilders builders)
{
    CollectibleBuilders() = std::move(builders);
}

// Shows the promotion dialog of a person who is a Zeb with a record; for anyone else nothing is
// queued. The layout is chosen by the Zeb for this career.
void NotificationDirector::AddCareerPromotionDialog(const IMapObject* person, const Symbol& career)
{
    const IZebObject* zeb = person != nullptr ? IZebObject::Find(person->GetID()) : nullptr;
    const ZebRecord* record = zeb != nullptr ? zeb->GetZebRecord() : nullptr;
    if (record == nullptr)
        return;
    const CString layout = zeb->GetCareerPromotionLayout(career);
    const auto dialog = layout.empty() ? nullptr : UILayoutFactory::CreateLayoutOfType<CareerPromotionDialog>(layout);
    if (!dialog)
        return;
    dialog->Setup(record, career);
    AddNotification(dialog);
}

// Uses the promotion dialog's class with the demotion layout of the career that the record holds
// at the time of the call.
void NotificationDirector::AddCareerDemotionDialog(const IMapObject* person)
{
    const IZebObject* zeb = person != nullptr ? IZebObject::Find(person->GetID()) : nullptr;
    const ZebRecord* record = zeb != nullptr ? zeb->GetZebRecord() : nullptr;
    const Career* career = record != nullptr ? record->GetCareer() : nullptr;
    // Each missing link makes the next one null and the layout empty. A dialog therefore exists
    // only if both the record and the career do, and the code after the check uses them directly.
    const CString layout = career != nullptr ? career->GetDemotionLayout() : CString();
    const auto dialog = layout.empty() ? nullptr : UILayoutFactory::CreateLayoutOfType<CareerPromotionDialog>(layout);
    if (!dialog)
        return;
    dialog->Setup(record, career->GetID());
    AddNotification(dialog);
}

void NotificationDirector::AddHobbyCollectiblesDialog(const Symbol& hobby, const Symbol& item)
{
    if (const auto& build = CollectibleBuilders().m_Browser)
        AddBuiltDialog("HobbyCollectiblesDialog", build(hobby, item));
}

void NotificationDirector::AddCollectionCompleteDialog(const Collection& collection)
{
    if (const auto& build = CollectibleBuilders().m_CollectionComplete)
        AddBuiltDialog("CollectionCompleteDialog", build(collection));
}

void NotificationDirector::AddCollectibleSetCompleteDialog(const Collection& collection, const CollectibleItemSet& set)
{
    if (const auto& build = CollectibleBuilders().m_SetComplete)
        AddBuiltDialog("CollectibleSetCompleteDialog", build(collection, set));
}

// Goes through the same builder as AddFoundItemCollectibleDialog, but with DISPLAY_NEW_ITEM
// whatever `method` says.
void NotificationDirector::AddFoundNewCollectibleDialog(const Collection& collection, const CollectibleItem& item,
                                                        int method)
{
    (void)method;
    if (const auto& build = CollectibleBuilders().m_ItemFound)
        AddBuiltDialog("FoundNewCollectibleDialog", build(collection, item, Collectibles::DISPLAY_NEW_ITEM));
}

void NotificationDirector::AddFoundItemCollectibleDialog(const Collection& collection, const CollectibleItem& item,
                                                         int method)
{
    // Only a find made in play gets the trophy button; for other methods the flags are 0.
    const int flags = method == Collectibles::FOUND_IN_PLAY ? Collectibles::DISPLAY_TROPHY_BUTTON : 0;
    if (const auto& build = CollectibleBuilders().m_ItemFound)
        AddBuiltDialog("FoundItemCollectibleDialog", build(collection, item, flags));
}

void NotificationDirector::AddCompetitionStartDialog(const Symbol& competition)
{
    if (const auto& build = CompetitionBuilders().m_Start)
        AddBuiltDialog("CompetitionStartDialog", build(competition));
}

void NotificationDirector::AddCompetitionInProgressDialog(const Symbol& competition)
{
    if (const auto& build = CompetitionBuilders().m_InProgress)
        AddBuiltDialog("CompetitionInProgressDialog", build(competition));
}

void NotificationDirector::AddCompetitionCompleteDialog(const CompetitionResult& result)
{
    if (const auto& build = CompetitionBuilders().m_Complete)
        AddBuiltDialog("CompetitionCompleteDialog", build(result));
}

void NotificationDirector::InstallActionProgressDialogBuilder(ActionProgressDialogBuilder builder)
{
    ActionProgressBuilder() = std::move(builder);
}

// Replaces the present progress dialog with a new one. The old one goes before the builder is
// asked, so it is gone even if no new dialog comes of it.
void NotificationDirector::AddActionProgressDialog(const IMapObject* person, const Symbol& action,
                                                   const IMapObject* target)
{
    // There is only ever one: a closing one still plays out its clip.
    RemoveNotificationsOfType(NOTIFICATION_ACTION_PROGRESS);
    const ActionProgressDialogBuilder& build = ActionProgressBuilder();
    const std::shared_ptr<NotificationWidget> dialog = build ? build(person, action, target) : nullptr;
    if (!dialog)
        return;
    // Right of the centre, so that the person stays in sight; a translation,
    // since the layer centres the box when it shows the dialog.
    const IGameApplication* application = GetApplication();
    // A quarter of the width in whole units: 1024 moves the box 256 to the right. Without an
    // application the shift is 0 and the box stays in the centre.
    const int width = application ? application->GetWidth() : 0;
    dialog->SetTranslation(float(width / 4), 0.0f);
    AddBuiltDialog("ActionProgressDialog", dialog);
}

void NotificationDirector::InstallTownProgressDialogBuilder(TownProgressDialogBuilder builder)
{
    TownProgressBuilder() = std::move(builder);
}

void NotificationDirector::AddTownProgressDialog(IMapObject* building)
{
    if (const TownProgressDialogBuilder& build = TownProgressBuilder())
        AddBuiltDialog("TownProgressDialog", build(building));
}

void NotificationDirector::InstallConstructionDialogBuilder(ConstructionDialogBuilder builder)
{
    ConstructionBuilder() = std::move(builder);
}

void NotificationDirector::AddConstructionRequirementsDialog(IMapObject* building)
{
    if (const ConstructionDialogBuilder& build = ConstructionBuilder())
        AddBuiltDialog("ConstructionRequirementsDialog", build(building));
}

void NotificationDirector::InstallHouseOptionsDialogBuilder(HouseOptionsDialogBuilder builder)
{
    HouseOptionsBuilder() = std::move(builder);
}

// Passes `building` on unchecked, as the similar Add methods do, so the installed builder has to
// cope with a null one.
void NotificationDirector::AddHouseOptionsDialog(IMapObject* building)
{
    if (const HouseOptionsDialogBuilder& build = HouseOptionsBuilder())
        AddBuiltDialog("HouseOptionsDialog", build(building));
}

void NotificationDirector::InstallAddHouseDialogBuilder(AddHouseDialogBuilder builder)
{
    AddHouseBuilder() = std::move(builder);
}

void NotificationDirector::AddHouseAddDialog(IMapObject* building, int lifestylePoints)
{
    if (const AddHouseDialogBuilder& build = AddHouseBuilder())
        AddBuiltDialog("HouseAddDialog", build(building, lifestylePoints));
}

void NotificationDirector::InstallNewBabyDialogBuilder(BabyDialogBuilder builder)
{
    NewBabyBuilder() = std::move(builder);
}

void NotificationDirector::InstallBabyProgressDialogBuilder(BabyDialogBuilder builder)
{
    BabyProgressBuilder() = std::move(builder);
}

void NotificationDirector::AddNewBabyDialog(IMapObject* cot)
{
    if (const BabyDialogBuilder& build = NewBabyBuilder())
        AddBuiltDialog("NewBabyDialog", build(cot));
}

void NotificationDirector::AddBabyProgressDialog(IMapObject* cot)
{
    if (const BabyDialogBuilder& build = BabyProgressBuilder())
        AddBuiltDialog("BabyProgressDialog", build(cot));
}

void NotificationDirector::InstallAutocompleteDialogBuilder(AutocompleteDialogBuilder builder)
{
    AutocompleteBuilder() = std::move(builder);
}

void NotificationDirector::AddAutocompleteDialog(const Goal* goal)
{
    // The goal may be null as far as this method is concerned; the builder decides what to do with
    // it.
    if (const AutocompleteDialogBuilder& build = AutocompleteBuilder())
        AddBuiltDialog("AutocompleteDialog", build(goal));
}

void NotificationDirector::InstallCloudsaveUpdateDialogBuilder(CloudsaveUpdateDialogBuilder builder)
{
    CloudsaveUpdateBuilder() = std::move(builder);
}

void NotificationDirector::AddCloudsaveUpdateDialog()
{
    // Asked first: a save that does not want it makes no layout at all.
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    // The save decides whether the dialog is due; without a save it is not.
    if (!save || !save->ShouldShowCloudsaveUpdateDialog())
        return;
    if (const CloudsaveUpdateDialogBuilder& build = CloudsaveUpdateBuilder())
        AddBuiltDialog("CloudsaveUpdateDialog", build());
}

void NotificationDirector::InstallChangePetNameDialogBuilder(ChangePetNameDialogBuilder builder)
{
    ChangePetNameBuilder() = std::move(builder);
}

void NotificationDirector::AddChangePetNameDialog(const IMapObject* pet)
{
    // A null pet leaves the save null and with it the record, so pet->GetID() is reached only with
    // a pet.
    const std::shared_ptr<SaveGame> save = pet != nullptr ? SaveGame::GetCurrent() : nullptr;
    const SaveGame::ZebRecordPointer record = save ? save->GetZebRecord(pet->GetID()) : nullptr;
    // A dialog without a record would rename nobody.
    if (!record)
        return;
    if (const ChangePetNameDialogBuilder& build = ChangePetNameBuilder())
        AddBuiltDialog("ChangePetNameDialog", build(record));
}

// Common end of the builder-made dialogs. A builder may return null to show nothing, since
// AddNotification ignores it.
void NotificationDirector::AddBuiltDialog(const char* kind, const std::shared_ptr<NotificationWidget>& dialog)
{
    (void)kind;
    AddNotification(dialog);
}

} // namespace qf::app
