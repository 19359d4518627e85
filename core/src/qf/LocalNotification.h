// Named reminders that the system delivers at a set time. Changes are staged
// in a pending list and applied in one step (Flush), which reschedules
// everything in fire-date order so that every notification's badge number
// counts the increments of all notifications that fire up to it.
#pragma once

#include "qf/String.h"

#include "VNStdC/DateTime.h"

#include <cstdint>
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
    // Takes effect at the next Flush. A name that is neither pending nor
    // scheduled changes nothing.
    static void CancelScheduledNotification(const CString& name);
    // Takes effect at the next Flush.
    static void CancelAllScheduledNotifications();
    // Cancels everything at the system level and schedules the pending list
    // again in fire-date order with recomputed badge numbers. Without a
    // pending change it does nothing.
    static void Flush();
    // The names of the pending list while a change is pending, else of the
    // system's scheduled notifications.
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
    static void ImplSchedule(const LocalNotificationRecord& notification);
    static void ImplCancelAll();
    static int32_t ImplGetIconBadgeNumber();
    static CString ImplDefaultSoundName();
};

// A notification arrived (while running, or by launching the game): tells
// every platform delegate its name, then recomputes the badges.
void ReceiveLocalNotification(const LocalNotificationRecord& notification);
// Reschedules the system's notifications so that their badge numbers count
// from the icon's current badge; nothing while a change is pending.
void UpdateLocalNotificationBadgeCounters();
// Forgets the startup notification's name (on resign-active).
void ClearLocalNotification();
// The application was launched from the notification of that name.
void SetStartupLocalNotification(const CString& name);
// Creates the pending list from the system's list when there is none.
void InitNotificationCache();

} // namespace qf
