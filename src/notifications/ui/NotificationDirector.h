// The queue of the game's dialogs and notices until its screens are written:
// it records every request in order, shows the oldest one, and closes and
// answers by notification type.
#pragma once

#include "notifications/INotificationDirector.h"
#include "qf/String.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qf::app {

class MessageBoxDialog;
class NotificationLayer;
class NotificationWidget;
class TimedNotification;
class MapObject;
class IMapObject;
class Symbol;
struct CollectibleItem;
struct CollectibleItemSet;
struct Collection;
struct CompetitionResult;

class NotificationDirector : public INotificationDirector {
public:
    // Type 1: the action progress dialog. Requests without a type of their
    // own take kTypeDialog.
    static constexpr int32_t kTypeActionProgress = 1;
    static constexpr int32_t kTypeDialog = 0;
    // Type 26: the standard message boxes.
    static constexpr int32_t kTypeMessageBox = 26;

    struct Request {
        // What was asked for: the Add* call's name without "Add".
        std::string m_Kind;
        int32_t m_Type = kTypeDialog;
        // The layout of a plain dialog; empty otherwise.
        std::string m_Layout = {};
        std::function<void()> m_Callback = {};
        // The queued box of a message-box request; empty otherwise.
        std::shared_ptr<MessageBoxDialog> m_Dialog = {};
        // ---- Timed notifications ----
        // The notice of a request built as a widget; its own type, which
        // its maker may set after queueing it, is the request's type.
        std::shared_ptr<NotificationWidget> m_Notification = {};
        // The notification's flag bits (64: build mode hides its overlay
        // while it shows).
        int32_t m_Flags = 0;
        // ---- goal notifications ----
        // Run when the director removes the request from its queue.
        std::function<void()> m_OnRemoved = {};
    };

    // ---- the notification layers and the widgets' own removal (the queue's
    // own work fills them in; until then a request shows when it is added) ----
    void CheckForNotification(NotificationLayer* layer) { (void)layer; }
    void OnLayerActive(uint16_t mask) { (void)mask; }
    void OnLayerInactive(uint16_t mask) { (void)mask; }
    // Takes the widget's request out of the queue; the shown one runs its
    // removed actions and the next shows.
    void RemoveNotification(NotificationWidget* widget);

    // A request of any type; the typed Add* calls below go through it.
    void Add(Request request);
    void AddLevelUpRewardDialog(int32_t level);
    void AddWelcomeBackDialog(std::function<void()> callback);
    void AddCloudsaveUpdateDialog();
    // Kind "CupcakeRewardDialog"; the dialog's work shows it.
    void AddCupcakeRewardDialog() override;
    void AddRelationshipMilestoneDialog(int32_t state, const CString& a, const CString& b);
    void AddTownValueRewardDialog(int32_t value, int32_t reward) override;
    // Kind "ZebCountDialog <count>"; the dialog's work shows it.
    void AddZebCountDialog(int32_t count) override;
    // ---- goal notifications ----
    // Queued by kind "Notification", with the notification's own flags.
    void AddNotification(const std::shared_ptr<NotificationWidget>& notification) override;
    // Kinds "GoalStarted <id> <state> <show>", "GoalCheck <id> <state>" and
    // "GoalFinished <id> <price>", each with the goal's layout; removing the
    // finished goal's request tells the scene's goal keeper.
    void AddGoalStarted(const Goal& goal, int32_t state, bool show) override;
    void AddGoalCheck(const Goal& goal, int32_t state) override;
    void AddGoalFinished(const Goal& goal, int32_t price) override;
    // Closes and removes the displayed request, runs its notification's and
    // its own on-removed actions and shows the next; false when nothing is
    // displayed.
    bool RemoveActiveNotification();
    bool IsDisplayingNotification() const override { return !m_Queue.empty(); }
    void AddDialog(int32_t type, const std::string& layout);
    // ---- queue: the dialogs a person's actions and career raise ----
    // The promotion in a career or hobby, and the demotion, of the person.
    // The promotion's layout is the one the person chooses for it.
    void AddCareerPromotionDialog(const IMapObject* person, const Symbol& career);
    void AddCareerDemotionDialog(const IMapObject* person);
    // ---- collections: the browser and the reward dialogs, made by the
    // builders the goals' screens install at start-up and queued as
    // notifications (kinds "HobbyCollectiblesDialog",
    // "CollectionCompleteDialog", "CollectibleSetCompleteDialog",
    // "FoundNewCollectibleDialog", "FoundItemCollectibleDialog"); nothing is
    // queued without a builder or when it makes nothing ----
    struct CollectibleDialogBuilders {
        // The browser of a hobby's collection with `item` highlighted (the
        // empty symbol: none).
        std::function<std::shared_ptr<NotificationWidget>(const Symbol& hobby, const Symbol& item)> m_Browser;
        // The reward dialogs, from the collection's reward-dialog layout.
        std::function<std::shared_ptr<NotificationWidget>(const Collection&)> m_CollectionComplete;
        std::function<std::shared_ptr<NotificationWidget>(const Collection&, const CollectibleItemSet&)> m_SetComplete;
        // A found item with the dialog's display flags.
        std::function<std::shared_ptr<NotificationWidget>(const Collection&, const CollectibleItem&, int flags)>
            m_ItemFound;
    };
    // Replaces the process's builders (empty ones remove them).
    static void InstallCollectibleDialogBuilders(CollectibleDialogBuilders builders);
    virtual void AddHobbyCollectiblesDialog(const Symbol& hobby, const Symbol& item);
    virtual void AddCollectionCompleteDialog(const Collection& collection);
    virtual void AddCollectibleSetCompleteDialog(const Collection& collection, const CollectibleItemSet& set);
    // A first find: the item shown as new; the find method is not used.
    virtual void AddFoundNewCollectibleDialog(const Collection& collection, const CollectibleItem& item, int method);
    // A repeat find: with the trophy button for a find in play.
    virtual void AddFoundItemCollectibleDialog(const Collection& collection, const CollectibleItem& item, int method);
    // ---- end collections ----
    // The naming of a new pet.
    void AddChangePetNameDialog(const IMapObject* pet);
    // The progress of the person's running action (type kTypeActionProgress);
    // it replaces any action-progress dialog.
    void AddActionProgressDialog(const IMapObject* person, const Symbol& action, const IMapObject* target);
    // ---- competitions: the venue's three dialogs, made by the builders the
    // goals' screens install at start-up and queued as notifications (kinds
    // "CompetitionStartDialog", "CompetitionInProgressDialog",
    // "CompetitionCompleteDialog"); nothing is queued without a builder or
    // when it makes nothing ----
    struct CompetitionDialogBuilders {
        std::function<std::shared_ptr<NotificationWidget>(const Symbol&)> m_Start;
        std::function<std::shared_ptr<NotificationWidget>(const Symbol&)> m_InProgress;
        std::function<std::shared_ptr<NotificationWidget>(const CompetitionResult&)> m_Complete;
    };
    // Replaces the process's builders (empty ones remove them).
    static void InstallCompetitionDialogBuilders(CompetitionDialogBuilders builders);
    virtual void AddCompetitionStartDialog(const Symbol& competition);
    virtual void AddCompetitionInProgressDialog(const Symbol& competition);
    virtual void AddCompetitionCompleteDialog(const CompetitionResult& result);
    // ---- end competitions ----
    // Queues the box (kind "MessageBoxDialog", type kTypeMessageBox) for a
    // later update to show; an empty box is not queued.
    void AddMessageBoxDialog(const std::shared_ptr<MessageBoxDialog>& dialog);
    // The queued message boxes, oldest first.
    std::vector<std::shared_ptr<MessageBoxDialog>> GetMessageBoxDialogs() const;

    // The shown request (the oldest); null when nothing is displayed.
    const Request* GetActiveNotification() const;
    const std::deque<Request>& GetQueue() const { return m_Queue; }
    bool IsDisplayingNotificationOfType(int32_t type) const override;
    // Whether the notification on screen has any of the flag bits.
    bool IsDisplayingNotificationWithAnyFlag(int32_t flags) const override;
    // Removes every queued or shown request of the type.
    void CloseNotificationOfType(int32_t type);
    void UpdateGameTime(int32_t ms) { m_GameTimeMs += ms; }
    int64_t GetGameTimeMs() const { return m_GameTimeMs; }
    // The queue, one request a line, on the debug channel.
    void DebugDump() const;

    // ---- Timed notifications ----
    // Builds a notice from the layout that closes itself `milliseconds`
    // after it is shown and then runs `callback`, and queues it (kind
    // "TimedNotification") in the application's director. Empty when there
    // is no director or the layout builds nothing.
    static std::shared_ptr<TimedNotification> AddTimedNotification(const char* layout, int32_t milliseconds,
                                                                   std::function<void()> callback);
    // The request's type: its notice's own when it has one.
    static int32_t GetRequestType(const Request& request);
    virtual ~NotificationDirector() = default;
    // ---- A cot's dialogs (its add-a-Zeb icon's taps) ----
    // The baby being prepared in the cot, and the offer to start one. The
    // family dialogs' own work gives both their bodies; until then a tap
    // on a cot that is not ready shows nothing.
    virtual void AddBabyProgressDialog(const MapObject* cot) { (void)cot; }
    virtual void AddNewBabyDialog(const MapObject* cot) { (void)cot; }

private:
    // Queues the built dialog under `kind`; nothing when it is empty.
    void AddBuiltDialog(const char* kind, const std::shared_ptr<NotificationWidget>& dialog);

    std::deque<Request> m_Queue;
    int64_t m_GameTimeMs = 0;
};

} // namespace qf::app
