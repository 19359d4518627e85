// Named reminders that the system delivers at a set time. Changes are staged
// and applied in one step (Flush) to the system's list as it is at that
// moment, which reschedules everything in fire-date order so that every
// notification's badge number counts the increments of all notifications that
// fire up to it.
#pragma once

#include "qf/String.h"

#include "VNStdC/DateTime.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace qf {

// A notification as the system keeps it. The name and the badge increment
// are the notification's user information: a notification that came from
// elsewhere may lack either.
struct LocalNotificationRecord {
    VN::StdC::DateTime m_FireDate;
    String m_AlertBody;
    // Empty: the system's default action.
    String m_AlertAction;
    CString m_SoundName;
    // The number the application's icon shows when it fires; set by Flush.
    int32_t m_BadgeNumber = 0;
    std::optional<CString> m_Name;
    std::optional<int32_t> m_BadgeIncrement;

    // The name, empty when there is none.
    CString GetName() const { return m_Name.value_or(CString()); }
    // A one-line description for the log.
    CString ToCString() const;
};

class LocalNotification {
public:
    // Replaces any notification of the same name. Nothing reaches the system
    // until Flush. An empty sound name means the system's default sound.
    static void ScheduleNotification(const CString& name, const VN::StdC::DateTime& fireDate, const String& alertBody,
                                     const String& alertAction, const CString& soundName, int32_t badgeIncrement);
    // Takes effect at the next Flush. A name that is neither staged nor
    // scheduled changes nothing.
    static void CancelScheduledNotification(const CString& name);
    // Takes effect at the next Flush.
    static void CancelAllScheduledNotifications();
    // Applies the staged changes to the system's list as it is now (a
    // notification delivered since they were staged stays delivered) and
    // schedules the result again in fire-date order with recomputed badge
    // numbers. Without a staged change it does nothing. False (and logged)
    // when the system could not keep the new list.
    static bool Flush();
    // The names of the system's scheduled notifications with the staged
    // changes applied.
    static std::vector<CString> GetScheduledNotifications();
    // The name of the notification the application was launched from;
    // empty when none, or once the application resigned active.
    static CString GetStartupNotificationName();

private:
    friend void ReceiveLocalNotification(const LocalNotificationRecord& notification);
    friend void UpdateLocalNotificationBadgeCounters();
    friend void ClearLocalNotification();
    friend void InitNotificationCache();

    // The platform's half: the system's list of scheduled notifications.
    // False on a system without local notifications.
    static bool ImplIsAvailable();
    static std::vector<LocalNotificationRecord> ImplGetScheduled();
    // Runs `change` on the system's list and the icon's badge number as they
    // are at that moment, with no delivery in between, and keeps the changed
    // list. False when it could not be kept for good.
    using ScheduledChange = std::function<void(std::vector<LocalNotificationRecord>& scheduled, int32_t iconBadge)>;
    static bool ImplChangeScheduled(const ScheduledChange& change);
    static CString ImplDefaultSoundName();
};

// A notification arrived (while running, or by launching the game): tells
// every platform delegate its name, then recomputes the badges.
void ReceiveLocalNotification(const LocalNotificationRecord& notification);
// Reschedules the system's notifications so that their badge numbers count
// from the icon's current badge; nothing while a change is staged.
void UpdateLocalNotificationBadgeCounters();
// Forgets the startup notification's name (on resign-active).
void ClearLocalNotification();
// The application was launched from the notification of that name.
void SetStartupLocalNotification(const CString& name);
// Stages an empty change when none is staged, so that the next flush
// reschedules the system's list.
void InitNotificationCache();

} // namespace qf
