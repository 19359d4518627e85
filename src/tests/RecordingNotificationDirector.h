// A notification director for tests that records what the game asks it to
// show instead of queueing it: every request in order as "Kind arguments",
// the oldest one counted as shown, closed and answered by type. Tests of code
// that raises dialogs read the recording; the real queue is tested on its own.
#pragma once

#include "goals/Goal.h"
#include "goals/IGoalKeeper.h"
#include "notifications/ui/NotificationDirector.h"
#include "notifications/ui/NotificationWidget.h"
#include "people/IZebObject.h"
#include "qf/scene2dnew/LayoutEntity.h"
#include "symbols/ZebSymbol.h"
#include "world/IMapObject.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qf::app {

class RecordingNotificationDirector : public NotificationDirector {
public:
    // Requests without a type of their own take kTypeDialog.
    static constexpr int32_t kTypeActionProgress = NOTIFICATION_ACTION_PROGRESS;
    static constexpr int32_t kTypeDialog = NOTIFICATION_NONE;
    static constexpr int32_t kTypeMessageBox = NOTIFICATION_MESSAGE_BOX;

    struct Request {
        // What was asked for: the Add* call's name without "Add".
        std::string m_Kind;
        int32_t m_Type = kTypeDialog;
        // The layout of a plain dialog; empty otherwise.
        std::string m_Layout = {};
        std::function<void()> m_Callback = {};
        // The box of a message-box request; empty otherwise.
        std::shared_ptr<NotificationWidget> m_Box = {};
        // The widget of a request built as one; its own type, which its
        // maker may set after queueing it, is the request's type.
        std::shared_ptr<NotificationWidget> m_Notification = {};
        int32_t m_Flags = 0;
        // Run when the request leaves the recording as the shown one.
        std::function<void()> m_OnRemoved = {};
    };

    // Records a request; the oldest counts as shown.
    void Add(Request request)
    {
        m_Queue.push_back(std::move(request));
        if (m_Queue.size() == 1 && m_Queue.front().m_Notification)
            m_Queue.front().m_Notification->NotificationDisplaying();
    }

    void AddNotification(const std::shared_ptr<NotificationWidget>& notification) override
    {
        AddBuiltDialog("Notification", notification);
    }
    void AddMessageBoxDialog(const std::shared_ptr<NotificationWidget>& dialog) override
    {
        if (dialog)
            Add({ "MessageBoxDialog", kTypeMessageBox, {}, {}, dialog });
    }
    void AddLevelUpRewardDialog(int32_t level) override { Add({ "LevelUpRewardDialog " + std::to_string(level) }); }
    void AddWelcomeBackDialog(std::function<void()> callback) override
    {
        Add({ "WelcomeBackDialog", kTypeDialog, {}, std::move(callback) });
    }
    void AddCloudsaveUpdateDialog() override { Add({ "CloudsaveUpdateDialog" }); }
    void AddCupcakeRewardDialog() override { Add({ "CupcakeRewardDialog" }); }
    void AddRelationshipMilestoneDialog(const Symbol& state, const CString& a, const CString& b) override
    {
        Add({ "RelationshipMilestoneDialog " + std::to_string(int(state)) + " " + a.c_str() + " " + b.c_str() });
    }
    void AddTownValueRewardDialog(int32_t value, int32_t reward) override
    {
        Add({ "TownValueRewardDialog " + std::to_string(value) + " " + std::to_string(reward) });
    }
    void AddZebCountDialog(int32_t count) override { Add({ "ZebCountDialog " + std::to_string(count) }); }
    void AddGoalStarted(const Goal& goal, int32_t state, bool show) override
    {
        Add({ std::string("GoalStarted ") + goal.GetID().c_str() + " " + std::to_string(state) + " " +
                  (show ? "1" : "0"),
              kTypeDialog, goal.GetLayoutNew().c_str() });
    }
    void AddGoalCheck(const Goal& goal, int32_t state) override
    {
        Add({ std::string("GoalCheck ") + goal.GetID().c_str() + " " + std::to_string(state), kTypeDialog,
              goal.GetLayoutNew().c_str() });
    }
    // Removing the finished goal's request tells the goal keeper.
    void AddGoalFinished(const Goal& goal, int32_t price) override
    {
        Request request{ std::string("GoalFinished ") + goal.GetID().c_str() + " " + std::to_string(price),
                         kTypeDialog, goal.GetLayoutCompleted().c_str() };
        request.m_OnRemoved = [id = goal.GetID()] {
            if (IGoalKeeper* keeper = IGoalKeeper::GetCurrent())
                keeper->GoalCompleteTriggers(id);
        };
        Add(std::move(request));
    }
    // The person chooses the promotion's layout.
    void AddCareerPromotionDialog(const IMapObject* person, const Symbol& career) override
    {
        const IZebObject* zeb = dynamic_cast<const IZebObject*>(person);
        const CString layout = zeb ? zeb->GetCareerPromotionLayout(career) : CString();
        Add({ "CareerPromotionDialog " + IdOf(person) + " " + career.c_str(), kTypeDialog, layout.c_str() });
    }
    void AddCareerDemotionDialog(const IMapObject* person) override
    {
        Add({ "CareerDemotionDialog " + IdOf(person) });
    }
    void AddChangePetNameDialog(const IMapObject* pet) override { Add({ "ChangePetNameDialog " + IdOf(pet) }); }
    // Replaces any action-progress request.
    void AddActionProgressDialog(const IMapObject* person, const Symbol& action, const IMapObject* target) override
    {
        CloseNotificationOfType(kTypeActionProgress);
        Add({ "ActionProgressDialog " + IdOf(person) + " " + action.c_str() + " " + IdOf(target),
              kTypeActionProgress });
    }
    void AddDialog(int32_t type, const std::string& layout) { Add({ "Dialog", type, layout }); }

    // Drops the shown request, runs its widget's and its own on-removed
    // actions and shows the next; false when nothing is recorded.
    bool RemoveActiveNotification()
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
    bool IsDisplayingNotification() const override { return !m_Queue.empty(); }
    bool IsDisplayingNotificationOfType(int32_t type) const override
    {
        return !m_Queue.empty() && GetRequestType(m_Queue.front()) == type;
    }
    bool IsDisplayingNotificationWithAnyFlag(int32_t flags) const override
    {
        return !m_Queue.empty() && (m_Queue.front().m_Flags & flags) != 0;
    }
    // Drops every recorded request of the type.
    void CloseNotificationOfType(NotificationType type) override
    {
        m_Queue.erase(std::remove_if(m_Queue.begin(), m_Queue.end(),
                                     [type](const Request& request) { return GetRequestType(request) == type; }),
                      m_Queue.end());
    }
    void UpdateGameTime(int32_t ms) override { m_GameTimeMs += ms; }
    int64_t GetGameTimeMs() const { return m_GameTimeMs; }

    const Request* GetActiveNotification() const { return m_Queue.empty() ? nullptr : &m_Queue.front(); }
    const std::deque<Request>& GetQueue() const { return m_Queue; }
    // The recorded message boxes, oldest first.
    std::vector<std::shared_ptr<NotificationWidget>> GetMessageBoxes() const
    {
        std::vector<std::shared_ptr<NotificationWidget>> boxes;
        for (const Request& request : m_Queue) {
            if (request.m_Box)
                boxes.push_back(request.m_Box);
        }
        return boxes;
    }
    // The request's type: its widget's own when it has one.
    static int32_t GetRequestType(const Request& request)
    {
        return request.m_Notification ? request.m_Notification->GetNotificationType() : request.m_Type;
    }

protected:
    void AddBuiltDialog(const char* kind, const std::shared_ptr<NotificationWidget>& dialog) override
    {
        if (!dialog)
            return;
        const auto* root = dynamic_cast<const scene2d_new::layouts::SubLayoutEntity*>(dialog->GetLayoutEntity().get());
        Add({ kind, dialog->GetNotificationType(), root ? root->m_LayoutName.c_str() : "", {}, {}, dialog,
              dialog->GetFlags() });
    }

private:
    static std::string IdOf(const IMapObject* object) { return object ? object->GetID().c_str() : ""; }

    std::deque<Request> m_Queue;
    int64_t m_GameTimeMs = 0;
};

// The recording behind a director a test installed as its application's.
inline RecordingNotificationDirector& Recorded(const std::shared_ptr<NotificationDirector>& director)
{
    return static_cast<RecordingNotificationDirector&>(*director);
}
inline RecordingNotificationDirector& Recorded(NotificationDirector* director)
{
    return static_cast<RecordingNotificationDirector&>(*director);
}

} // namespace qf::app
