// The queue of the game's dialogs and notices as code below the notification
// screens reaches it: what is displayed now, and the goal notifications. The
// notification screens implement it and the application registers its
// director at start-up.
#pragma once

#include "notifications/NotificationType.h"

#include <cstdint>
#include <memory>

namespace qf::scene2d_new {
class Node;
}

namespace qf::app {

class Goal;
class IMapObject;
class MapObject;
class NotificationWidget;

class INotificationDirector {
public:
    // Queues a built notification by its type and priority.
    virtual void AddNotification(const std::shared_ptr<NotificationWidget>& notification) = 0;
    // The goal-started notification of a goal put into a slot with `state`;
    // `show` brings it up even when the HUD would only badge it.
    virtual void AddGoalStarted(const Goal& goal, int32_t state, bool show) = 0;
    // The reminder of an active goal with its slot state.
    virtual void AddGoalCheck(const Goal& goal, int32_t state) = 0;
    // The goal-finished notification; dismissing it lets the goal keeper drop
    // the goal's watchers.
    virtual void AddGoalFinished(const Goal& goal, int32_t price) = 0;

    // The HUD counters' dialogs: the town-value reward dialog for a town value
    // and the lifestyle points of a reward, and the Zeb-count dialog for a
    // count. Nothing for a director without them.
    virtual void AddTownValueRewardDialog(int32_t value, int32_t reward)
    {
        (void)value;
        (void)reward;
    }
    virtual void AddZebCountDialog(int32_t count) { (void)count; }

    // The shown notification when it has the type, else the first queued one
    // of the type from the front; null when there is none (as for a director
    // without a queue, which also closes, removes and shows nothing).
    virtual std::shared_ptr<NotificationWidget> GetNotificationOfType(NotificationType type) const
    {
        (void)type;
        return nullptr;
    }
    // Whether one of the type is shown or waits in the queue.
    virtual bool HasNotificationOfType(NotificationType type) const { return GetNotificationOfType(type) != nullptr; }
    // Asks a shown notification of the type to close and drops the queued
    // ones.
    virtual void CloseNotificationOfType(NotificationType type) { (void)type; }
    // Drops every queued notification of the type and takes a shown one off
    // at once unless it is already closing.
    virtual void RemoveNotificationsOfType(NotificationType type) { (void)type; }
    // The lowest priority the queue shows now.
    virtual void SetMinimumPriority(NotificationPriority priority) { (void)priority; }
    // Replaces the background that shown notifications bring; empty ends the
    // override.
    virtual void SetBackgroundOverride(const std::shared_ptr<scene2d_new::Node>& node) { (void)node; }
    // Whether a notification is shown and neither made nor closing.
    virtual bool IsActiveNoficationNotTransitioningOut() const { return false; }
    // Whether the node is the shown notification or lies beneath it.
    virtual bool IsNodeOnActiveNotification(const scene2d_new::Node* node) const
    {
        (void)node;
        return false;
    }

    // Whether any notification is on screen now.
    virtual bool IsDisplayingNotification() const = 0;
    // Whether notifications wait in the queue behind the one displayed.
    virtual bool HasQueuedNotifications() const { return false; }
    virtual bool IsDisplayingNotificationOfType(int32_t type) const = 0;
    // Whether the notification on screen has any of the flag bits.
    virtual bool IsDisplayingNotificationWithAnyFlag(int32_t flags) const = 0;
    // Whether the notification on screen covers the whole screen.
    bool IsDisplayingFullscreenNotification() const { return IsDisplayingNotificationWithAnyFlag(NOTIFICATION_FLAG_FULLSCREEN); }

    // The dialog that rewards a cupcake the HUD's button bought; nothing for
    // a director without it.
    virtual void AddCupcakeRewardDialog() {}

    // ---- Town-map buildings' dialogs (the lot dialogs' work shows them) ----
    // The house options of a built house (create its household, demolish).
    virtual void AddHouseOptionsDialog(IMapObject* building) { (void)building; }
    // The construction's progress, with the offer to skip the wait.
    virtual void AddTownProgressDialog(IMapObject* building) { (void)building; }
    // The house designs for a plot; `lifestylePoints` is charged when one
    // is picked.
    virtual void AddHouseAddDialog(IMapObject* building, int lifestylePoints)
    {
        (void)building;
        (void)lifestylePoints;
    }
    // What an empty workplace, business or social-building site costs and
    // requires, with the offer to build it.
    virtual void AddConstructionRequirementsDialog(IMapObject* building) { (void)building; }

    // The registered director; null until one registers.
    static INotificationDirector* GetCurrent();
    // Registers `director` (null withdraws the registration).
    static void Register(INotificationDirector* director);
    // Withdraws the registration only when `director` is the registered one.
    static void Deregister(INotificationDirector* director);

protected:
    ~INotificationDirector() = default;
};

} // namespace qf::app
