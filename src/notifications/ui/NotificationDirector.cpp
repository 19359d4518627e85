// The stand-in notification queue.
#include "notifications/ui/NotificationDirector.h"

#include "game/IGameApplication.h"
#include "goals/Collectibles.h"
#include "goals/Goal.h"
#include "goals/IGoalKeeper.h"
#include "notifications/ui/TimedNotification.h"
#include "people/IZebObject.h"
#include "symbols/ZebSymbol.h"
#include "world/IMapObject.h"
#include "qf/LogBuffer.h"
#include "toolkit/UILayoutFactory.h"

#include <algorithm>
#include <utility>

namespace qf::app {

void NotificationDirector::Add(Request request)
{
    m_Queue.push_back(std::move(request));
    // One notification shows at a time: the oldest.
    if (m_Queue.size() == 1 && m_Queue.front().m_Notification)
        m_Queue.front().m_Notification->NotificationDisplaying();
}

void NotificationDirector::AddLevelUpRewardDialog(int32_t level)
{
    Add({ "LevelUpRewardDialog " + std::to_string(level) });
}

void NotificationDirector::AddWelcomeBackDialog(std::function<void()> callback)
{
    Add({ "WelcomeBackDialog", kTypeDialog, {}, std::move(callback) });
}

void NotificationDirector::AddCloudsaveUpdateDialog()
{
    Add({ "CloudsaveUpdateDialog" });
}

void NotificationDirector::AddCupcakeRewardDialog()
{
    Add({ "CupcakeRewardDialog" });
}

void NotificationDirector::AddRelationshipMilestoneDialog(int32_t state, const CString& a, const CString& b)
{
    Add({ "RelationshipMilestoneDialog " + std::to_string(state) + " " + a.c_str() + " " + b.c_str() });
}

void NotificationDirector::AddTownValueRewardDialog(int32_t value, int32_t reward)
{
    Add({ "TownValueRewardDialog " + std::to_string(value) + " " + std::to_string(reward) });
}

void NotificationDirector::AddZebCountDialog(int32_t count)
{
    Add({ "ZebCountDialog " + std::to_string(count) });
}

void NotificationDirector::AddNotification(const std::shared_ptr<NotificationWidget>& notification)
{
    AddBuiltDialog("Notification", notification);
}

void NotificationDirector::AddGoalStarted(const Goal& goal, int32_t state, bool show)
{
    Add({ std::string("GoalStarted ") + goal.GetID().c_str() + " " + std::to_string(state) + " " +
              (show ? "1" : "0"),
          kTypeDialog, goal.GetLayoutNew().c_str() });
}

void NotificationDirector::AddGoalCheck(const Goal& goal, int32_t state)
{
    Add({ std::string("GoalCheck ") + goal.GetID().c_str() + " " + std::to_string(state), kTypeDialog,
          goal.GetLayoutNew().c_str() });
}

void NotificationDirector::AddGoalFinished(const Goal& goal, int32_t price)
{
    Request request{ std::string("GoalFinished ") + goal.GetID().c_str() + " " + std::to_string(price), kTypeDialog,
                     goal.GetLayoutCompleted().c_str() };
    // The goal's watchers outlive its completion until the player has seen
    // the notice.
    request.m_OnRemoved = [id = goal.GetID()] {
        if (IGoalKeeper* keeper = IGoalKeeper::GetCurrent())
            keeper->GoalCompleteTriggers(id);
    };
    Add(std::move(request));
}

bool NotificationDirector::RemoveActiveNotification()
{
    if (m_Queue.empty())
        return false;
    Request removed = std::move(m_Queue.front());
    m_Queue.pop_front();
    if (removed.m_Notification) {
        removed.m_Notification->CloseNotification();
        removed.m_Notification->OnNotificationRemoved();
    }
    if (removed.m_OnRemoved)
        removed.m_OnRemoved();
    if (!m_Queue.empty() && m_Queue.front().m_Notification)
        m_Queue.front().m_Notification->NotificationDisplaying();
    return true;
}

void NotificationDirector::RemoveNotification(NotificationWidget* widget)
{
    const auto held = std::find_if(m_Queue.begin(), m_Queue.end(),
                                   [widget](const Request& request) { return request.m_Notification.get() == widget; });
    if (widget == nullptr || held == m_Queue.end())
        return;
    if (held != m_Queue.begin()) {
        m_Queue.erase(held);
        return;
    }
    // Kept for the call: the widget itself is usually the caller.
    Request removed = std::move(m_Queue.front());
    m_Queue.pop_front();
    removed.m_Notification->OnNotificationRemoved();
    if (removed.m_OnRemoved)
        removed.m_OnRemoved();
    if (!m_Queue.empty() && m_Queue.front().m_Notification)
        m_Queue.front().m_Notification->NotificationDisplaying();
}

void NotificationDirector::AddDialog(int32_t type, const std::string& layout)
{
    Add({ "Dialog", type, layout });
}

namespace {

std::string IdOf(const IMapObject* object)
{
    return object ? object->GetID().c_str() : "";
}

} // namespace

void NotificationDirector::AddCareerPromotionDialog(const IMapObject* person, const Symbol& career)
{
    // The person chooses the layout by what the level reached and the next
    // one unlock.
    const IZebObject* zeb = dynamic_cast<const IZebObject*>(person);
    const CString layout = zeb ? zeb->GetCareerPromotionLayout(career) : CString();
    Add({ "CareerPromotionDialog " + IdOf(person) + " " + career.c_str(), kTypeDialog, layout.c_str() });
}

void NotificationDirector::AddCareerDemotionDialog(const IMapObject* person)
{
    Add({ "CareerDemotionDialog " + IdOf(person) });
}

void NotificationDirector::AddChangePetNameDialog(const IMapObject* pet)
{
    Add({ "ChangePetNameDialog " + IdOf(pet) });
}

void NotificationDirector::AddActionProgressDialog(const IMapObject* person, const Symbol& action,
                                                   const IMapObject* target)
{
    CloseNotificationOfType(kTypeActionProgress);
    Add({ "ActionProgressDialog " + IdOf(person) + " " + action.c_str() + " " + IdOf(target), kTypeActionProgress });
}

void NotificationDirector::AddMessageBoxDialog(const std::shared_ptr<MessageBoxDialog>& dialog)
{
    if (!dialog)
        return;
    Add({ "MessageBoxDialog", kTypeMessageBox, {}, {}, dialog });
}

std::vector<std::shared_ptr<MessageBoxDialog>> NotificationDirector::GetMessageBoxDialogs() const
{
    std::vector<std::shared_ptr<MessageBoxDialog>> dialogs;
    for (const Request& request : m_Queue) {
        if (request.m_Dialog)
            dialogs.push_back(request.m_Dialog);
    }
    return dialogs;
}

const NotificationDirector::Request* NotificationDirector::GetActiveNotification() const
{
    return m_Queue.empty() ? nullptr : &m_Queue.front();
}

bool NotificationDirector::IsDisplayingNotificationOfType(int32_t type) const
{
    return !m_Queue.empty() && GetRequestType(m_Queue.front()) == type;
}

bool NotificationDirector::IsDisplayingNotificationWithAnyFlag(int32_t flags) const
{
    return !m_Queue.empty() && (m_Queue.front().m_Flags & flags) != 0;
}

void NotificationDirector::CloseNotificationOfType(int32_t type)
{
    m_Queue.erase(std::remove_if(m_Queue.begin(), m_Queue.end(),
                                 [type](const Request& request) { return GetRequestType(request) == type; }),
                  m_Queue.end());
}

void NotificationDirector::DebugDump() const
{
    for (const Request& request : m_Queue)
        log::info.GetStream() << "notification " << request.m_Type << " " << request.m_Kind << "\n";
}

std::shared_ptr<TimedNotification> NotificationDirector::AddTimedNotification(const char* layout, int32_t milliseconds,
                                                                            std::function<void()> callback)
{
    IGameApplication* application = GetApplication();
    NotificationDirector* director = application ? application->GetNotificationDirector().get() : nullptr;
    if (!director || !layout)
        return nullptr;
    std::shared_ptr<TimedNotification> notice = UILayoutFactory::CreateLayoutOfType<TimedNotification>(CString(layout));
    if (!notice)
        return nullptr;
    notice->Setup(milliseconds, std::move(callback));
    director->Add({ "TimedNotification", kTypeDialog, layout, {}, {}, notice });
    return notice;
}

namespace {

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

} // namespace

void NotificationDirector::InstallCompetitionDialogBuilders(CompetitionDialogBuilders builders)
{
    CompetitionBuilders() = std::move(builders);
}

void NotificationDirector::InstallCollectibleDialogBuilders(CollectibleDialogBuilders builders)
{
    CollectibleBuilders() = std::move(builders);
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
    const int flags = method == Collectibles::FOUND_IN_PLAY ? Collectibles::DISPLAY_TROPHY_BUTTON : 0;
    if (const auto& build = CollectibleBuilders().m_ItemFound)
        AddBuiltDialog("FoundItemCollectibleDialog", build(collection, item, flags));
}

void NotificationDirector::AddBuiltDialog(const char* kind, const std::shared_ptr<NotificationWidget>& dialog)
{
    if (dialog)
        Add({ kind, dialog->GetNotificationType(), {}, {}, {}, dialog, dialog->GetFlags() });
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

int32_t NotificationDirector::GetRequestType(const Request& request)
{
    return request.m_Notification ? request.m_Notification->GetNotificationType() : request.m_Type;
}

} // namespace qf::app
