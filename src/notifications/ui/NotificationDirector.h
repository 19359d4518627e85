// The one queue through which every dialog and notice of the game reaches the
// screen: widgets wait ordered by priority, at most one is shown at a time on
// the notification layer whose mask it shares, and the rest of the game asks
// the queue what is shown and hears of changes through event 1008.
#pragma once

#include "notifications/IMessageBoxes.h"
#include "notifications/INotificationDirector.h"
#include "qf/String.h"
#include "toolkit/UILayoutFactory.h"

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <vector>

namespace qf::scene2d_new {
class Node;
}

namespace qf::serialization {
class Object;
}

namespace qf::app {

class GoalNotification;
class NotificationLayer;
class NotificationWidget;
class TimedNotification;
class Goal;
class MapObject;
class IMapObject;
class Symbol;
class ZebRecord;
struct CollectibleItem;
struct CollectibleItemSet;
struct Collection;
struct CompetitionResult;

// The notification-changed event's identifier.
inline constexpr int32_t kNotificationChangedEventID = 1008;

class NotificationDirector : public INotificationDirector {
public:
    NotificationDirector();
    virtual ~NotificationDirector();

    // ---- Queueing ----
    // Drops a unique widget whose type is queued or shown; a pre-empting one
    // over a strictly lower shown priority puts the shown one back first;
    // else inserts before the first queued widget of priority at least its
    // own.
    void AddNotification(const std::shared_ptr<NotificationWidget>& notification) override;
    // The same for a message box (the caller hands the box as its base); an
    // empty box is not queued.
    virtual void AddMessageBoxDialog(const std::shared_ptr<NotificationWidget>& dialog);

    // ---- Showing ----
    // Takes the next widget for the layer, if any (the layer asks on its
    // update while it shows nothing).
    void CheckForNotification(NotificationLayer* layer);
    void OnLayerActive(uint16_t mask);
    // The mask leaves the active ones; a shown widget of that layer that is
    // not closing goes back into the queue.
    void OnLayerInactive(uint16_t mask);
    // The layer is being destroyed: when it shows the displayed widget, the
    // widget goes back into the queue (gone when it was closing) without a
    // call into the layer.
    void OnLayerDestroyed(NotificationLayer* layer);
    void SetMinimumPriority(NotificationPriority priority) override;
    NotificationPriority GetMinimumPriority() const { return m_MinimumPriority; }
    // Replaces the background shown widgets bring; empty ends the override.
    void SetBackgroundOverride(const std::shared_ptr<scene2d_new::Node>& node) override;
    // Game time passing, in milliseconds, for every queued widget.
    virtual void UpdateGameTime(int32_t step);

    // ---- Removing ----
    void RemoveNotification(NotificationWidget* notification);
    void RemoveDisplayingNotification();
    void RemoveNotificationsOfType(NotificationType type) override;
    // Removes the queued ones of the type and asks a shown one to close.
    void CloseNotificationOfType(NotificationType type) override;
    void RemoveAllNotifications();

    // ---- Queries ----
    std::shared_ptr<NotificationWidget> GetNotificationOfType(NotificationType type) const override;
    bool IsDisplayingNotification() const override { return m_Displayed != nullptr; }
    bool HasQueuedNotifications() const override { return !m_Queue.empty(); }
    bool IsDisplayingNotificationOfType(int32_t type) const override;
    bool IsDisplayingNotificationWithAnyFlag(int32_t flags) const override;
    bool IsActiveNoficationNotTransitioningOut() const override;
    bool IsNodeOnActiveNotification(const scene2d_new::Node* node) const override;
    // Sends the notification-changed event to the game layer's layers and
    // its active menu layer.
    void NotifyLayersOfChange();
    // The queue from front to back and the shown widget, on the debug channel.
    void DebugDump() const;
    // The queue from front to back (the back is taken first).
    const std::list<std::shared_ptr<NotificationWidget>>& GetQueuedNotifications() const { return m_Queue; }
    const std::shared_ptr<NotificationWidget>& GetDisplayedNotification() const { return m_Displayed; }
    uint16_t GetActiveLayerMask() const { return m_ActiveLayerMask; }

    // ---- Goal notices, from the goal's layouts as goal notifications. A
    // started goal or a check sets up the type-4 notice already queued or
    // shown when there is one; nothing is queued when the layout makes
    // none. Once a started goal's notice has gone the goal layers hear of
    // the goal change; once a finished goal's notice has gone the goal's
    // watchers are dropped (at once when there is no notice to see). ----
    void AddGoalStarted(const Goal& goal, int32_t state, bool show) override;
    void AddGoalCheck(const Goal& goal, int32_t state) override;
    void AddGoalFinished(const Goal& goal, int32_t state) override;
    // After a started goal's notice: the goal change, and the town map for
    // the goal of buying the first house. Static: a notice may outlive its
    // queue.
    static void OnGoalStartedDismissed();
    // After a finished goal's notice: the goal's watchers go and the goal
    // layers hear of the change.
    static void OnGoalFinishedDismissed(const Symbol& goal);

    // ---- The quick completion of a goal, made by the builder the context
    // menus install at start-up; nothing is queued without a builder or
    // when it makes nothing ----
    using AutocompleteDialogBuilder = std::function<std::shared_ptr<NotificationWidget>(const Goal* goal)>;
    // Replaces the process's builder (an empty one removes it).
    static void InstallAutocompleteDialogBuilder(AutocompleteDialogBuilder builder);
    virtual void AddAutocompleteDialog(const Goal* goal);

    // ---- Timed notifications ----
    // Builds a notice from the layout that closes itself `milliseconds`
    // after it is shown and then runs `callback`, and queues it in the
    // application's director. Empty when there is no director or the layout
    // builds nothing.
    static std::shared_ptr<TimedNotification> AddTimedNotification(const char* layout, int32_t milliseconds,
                                                                   std::function<void()> callback);

    // ---- Collections: the browser and the reward dialogs, made by the
    // builders the goals' screens install at start-up and queued; nothing is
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

    // ---- Competitions: the venue's three dialogs, made by the builders the
    // goals' screens install at start-up and queued; nothing is queued
    // without a builder or when it makes nothing ----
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

    // The new level's dialog from "hud_events_level_up", set up (which pays
    // the level's lifestyle points) and queued; nothing without the layout.
    virtual void AddLevelUpRewardDialog(int32_t level);

    // ---- The reward dialogs, each from its layout, set up and queued;
    // nothing without the layout ----
    // The welcome back: the town value with the next reward above the
    // highest value reached; `callback` runs each time it leaves the
    // screen.
    virtual void AddWelcomeBackDialog(std::function<void()> callback);
    // Two Zebs' new relationship state (or ACTION_ASKTOMOVEIN), by their
    // ids; the layout follows the state's flags.
    virtual void AddRelationshipMilestoneDialog(const Symbol& milestone, const CString& a, const CString& b);
    void AddTownValueRewardDialog(int32_t value, int32_t reward) override;
    void AddZebCountDialog(int32_t count) override;
    // The mailbox's daily reward, paid when it leaves the screen.
    virtual void AddDailyRewardDialog();
    // The tutorial dialog of a help data entry (its "layoutID"); an entry
    // without a layout that makes a tutorial dialog queues nothing.
    virtual void AddTutorialDialog(const serialization::Object& dialog);
    // The layout of a milestone: the move-in's, else by the state's flags.
    static const char* GetMilestoneLayout(const Symbol& milestone);

    // The promotion in a career or hobby, and the demotion, of the person,
    // in the layout its career names; nothing for a person that is no Zeb
    // of the scene or whose layout cannot be made.
    virtual void AddCareerPromotionDialog(const IMapObject* person, const Symbol& career);
    virtual void AddCareerDemotionDialog(const IMapObject* person);

    // ---- A dialog of class T from a layout, set up (with `values` in the
    // order given) and queued in the application's director whatever its
    // set-up found; nothing when there is no director or the layout's root
    // is no T ----
    template <class T>
    static void AddDialog(const char* layout)
    {
        AddDialogWithSetupVal<T>(layout);
    }
    template <class T, class... Values>
    static void AddDialogWithSetupVal(const char* layout, const Values&... values)
    {
        NotificationDirector* director = GetApplicationDirector();
        if (director == nullptr || layout == nullptr)
            return;
        const std::shared_ptr<T> dialog = UILayoutFactory::CreateLayoutOfType<T>(CString(layout));
        if (!dialog)
            return;
        dialog->Setup(values...);
        director->AddNotification(dialog);
    }
    // The application's director; null without one.
    static NotificationDirector* GetApplicationDirector();

    // The cupcake's reward, from "hud_events"; nothing without the layout.
    void AddCupcakeRewardDialog() override;

    // ---- The news that the cloud save changed, made by the builder the
    // online screens install at start-up, only while the save wants it
    // shown ----
    using CloudsaveUpdateDialogBuilder = std::function<std::shared_ptr<NotificationWidget>()>;
    // Replaces the process's builder (an empty one removes it).
    static void InstallCloudsaveUpdateDialogBuilder(CloudsaveUpdateDialogBuilder builder);
    virtual void AddCloudsaveUpdateDialog();
    // ---- The naming of a pet, for the pet's save record, made by the
    // builder the character creation installs at start-up; nothing for no
    // pet or a pet without a record ----
    using ChangePetNameDialogBuilder =
        std::function<std::shared_ptr<NotificationWidget>(const std::shared_ptr<ZebRecord>& record)>;
    // Replaces the process's builder (an empty one removes it).
    static void InstallChangePetNameDialogBuilder(ChangePetNameDialogBuilder builder);
    virtual void AddChangePetNameDialog(const IMapObject* pet);

    // ---- The store's loading notice, through the registered message
    // boxes: with a cancel button running `cancel` and closing, or the
    // notice without one for an empty handler. Queued and returned; null
    // without message boxes or when the layout makes none ----
    static std::shared_ptr<NotificationWidget> ShowMTXLoadingDialog(IMessageBoxes::Handler cancel);
    // ---- The progress of the person's running action, made by the builder
    // the context menus install at start-up; nothing is queued without a
    // builder or when it makes nothing ----
    using ActionProgressDialogBuilder = std::function<std::shared_ptr<NotificationWidget>(
        const IMapObject* person, const Symbol& action, const IMapObject* target)>;
    // Replaces the process's builder (an empty one removes it).
    static void InstallActionProgressDialogBuilder(ActionProgressDialogBuilder builder);
    // Removes every earlier action progress dialog, then queues the new one
    // a quarter of the application's width right of the centre.
    virtual void AddActionProgressDialog(const IMapObject* person, const Symbol& action, const IMapObject* target);
    // ---- The construction progress of a town-map building, made by the
    // builder the context menus install at start-up ----
    using TownProgressDialogBuilder = std::function<std::shared_ptr<NotificationWidget>(IMapObject* building)>;
    // Replaces the process's builder (an empty one removes it).
    static void InstallTownProgressDialogBuilder(TownProgressDialogBuilder builder);
    void AddTownProgressDialog(IMapObject* building) override;
    // ---- The construction dialog of an empty town-map site, made by the
    // builder the context menus install at start-up ----
    using ConstructionDialogBuilder = std::function<std::shared_ptr<NotificationWidget>(IMapObject* site)>;
    // Replaces the process's builder (an empty one removes it).
    static void InstallConstructionDialogBuilder(ConstructionDialogBuilder builder);
    void AddConstructionRequirementsDialog(IMapObject* building) override;
    // ---- The options of a built town-map house, made by the builder the
    // context menus install at start-up ----
    using HouseOptionsDialogBuilder = std::function<std::shared_ptr<NotificationWidget>(IMapObject* house)>;
    // Replaces the process's builder (an empty one removes it).
    static void InstallHouseOptionsDialogBuilder(HouseOptionsDialogBuilder builder);
    void AddHouseOptionsDialog(IMapObject* building) override;
    // ---- The house designs of an empty town-map house lot, made by the
    // builder the context menus install at start-up ----
    using AddHouseDialogBuilder =
        std::function<std::shared_ptr<NotificationWidget>(IMapObject* lot, int extraLifestyleCost)>;
    // Replaces the process's builder (an empty one removes it).
    static void InstallAddHouseDialogBuilder(AddHouseDialogBuilder builder);
    void AddHouseAddDialog(IMapObject* building, int lifestylePoints) override;
    // ---- A cot's baby: the offer to start building one and the progress of
    // the one being built, made by the builders the context menus install at
    // start-up ----
    using BabyDialogBuilder = std::function<std::shared_ptr<NotificationWidget>(IMapObject* cot)>;
    // Replace the process's builders (an empty one removes it).
    static void InstallNewBabyDialogBuilder(BabyDialogBuilder builder);
    static void InstallBabyProgressDialogBuilder(BabyDialogBuilder builder);
    virtual void AddNewBabyDialog(IMapObject* cot);
    virtual void AddBabyProgressDialog(IMapObject* cot);

protected:
    // Queues a dialog an installed builder made, named by its kind (the
    // builder's entry point without "Add"); nothing when it is empty.
    virtual void AddBuiltDialog(const char* kind, const std::shared_ptr<NotificationWidget>& dialog);

private:
    // The goal notice of type 4 queued or shown; null when there is none.
    std::shared_ptr<GoalNotification> GetGoalNotice() const;
    // Puts the shown widget back at the back of the queue and takes it off.
    void PutBackDisplayingNotification();
    // Moves every queued widget of the type to the released ones.
    void ReleaseQueuedOfType(NotificationType type);

    uint16_t m_ActiveLayerMask = 0;
    std::list<std::shared_ptr<NotificationWidget>> m_Queue;
    std::shared_ptr<NotificationWidget> m_Displayed;
    NotificationLayer* m_CurrentLayer = nullptr;
    std::vector<std::shared_ptr<NotificationWidget>> m_Released;
    NotificationPriority m_MinimumPriority = NOTIFICATION_PRIORITY_LOW;
    std::shared_ptr<scene2d_new::Node> m_BackgroundOverride;
};

} // namespace qf::app
