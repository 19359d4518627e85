// The pending list of local notification changes and its flush with badge
// counting; the system's own list is the platform's half.
#include "qf/LocalNotification.h"

#include "qf/LogBuffer.h"
#include "qf/Platform.h"
#include "qf/ThreadLock.h"

#include <algorithm>
#include <memory>
#include <sstream>

namespace qf {

namespace {

using Records = std::vector<LocalNotificationRecord>;

// Guards the pending list. Recursive: operations that call each other take
// it again on the same thread.
ThreadLock& PendingLock()
{
    static ThreadLock s_Lock;
    return s_Lock;
}

// Null: no change is pending and the system's list is the truth.
std::unique_ptr<Records>& Pending()
{
    static std::unique_ptr<Records> s_Pending;
    return s_Pending;
}

// Written by the launch and cleared on resign-active; touched only on the
// main thread.
std::optional<CString>& StartupName()
{
    static std::optional<CString> s_Name;
    return s_Name;
}

void EnsurePending(Records (*systemList)())
{
    if (!Pending())
        Pending() = std::make_unique<Records>(systemList());
}

} // namespace

CString LocalNotificationRecord::ToCString() const
{
    std::ostringstream out;
    out << "{name=" << (m_Name ? m_Name->c_str() : "(none)") << ", fireDate=" << m_FireDate.GetSeconds()
        << ", badge=" << m_BadgeNumber << ", badgeIncrement=";
    if (m_BadgeIncrement)
        out << *m_BadgeIncrement;
    else
        out << "(none)";
    out << ", sound=" << m_SoundName.c_str() << ", body=" << StringToCString(m_AlertBody).c_str();
    if (!m_AlertAction.empty())
        out << ", action=" << StringToCString(m_AlertAction).c_str();
    out << "}";
    return CString(out.str().c_str());
}

void LocalNotification::ScheduleNotification(const CString& name, const VN::StdC::DateTime& fireDate,
                                             const String& alertBody, const String& alertAction,
                                             const CString& soundName, int32_t badgeIncrement)
{
    if (!ImplIsAvailable())
        return;
    ScopedThreadLock lock(PendingLock());
    CancelScheduledNotification(name);

    LocalNotificationRecord notification;
    notification.m_FireDate = fireDate;
    notification.m_SoundName = soundName.empty() ? ImplDefaultSoundName() : soundName;
    notification.m_AlertBody = alertBody;
    if (!alertAction.empty())
        notification.m_AlertAction = alertAction;
    notification.m_Name = name;
    notification.m_BadgeIncrement = badgeIncrement;
    log::info.GetStream() << "Scheduling local notification: " << notification.ToCString() << "\n";

    EnsurePending(&ImplGetScheduled);
    Pending()->push_back(notification);
}

void LocalNotification::CancelScheduledNotification(const CString& name)
{
    if (!ImplIsAvailable())
        return;
    ScopedThreadLock lock(PendingLock());
    if (!Pending()) {
        // Only a name the system knows makes a change worth staging.
        Records scheduled = ImplGetScheduled();
        bool known = std::any_of(scheduled.begin(), scheduled.end(),
                                 [&](const LocalNotificationRecord& n) { return n.m_Name && *n.m_Name == name; });
        if (!known)
            return;
        Pending() = std::make_unique<Records>(std::move(scheduled));
    }
    Records& pending = *Pending();
    pending.erase(std::remove_if(pending.begin(), pending.end(),
                                 [&](const LocalNotificationRecord& n) { return n.m_Name && *n.m_Name == name; }),
                  pending.end());
}

void LocalNotification::CancelAllScheduledNotifications()
{
    if (!ImplIsAvailable())
        return;
    ScopedThreadLock lock(PendingLock());
    log::info.GetStream() << "Cancelling all scheduled local notifications\n";
    EnsurePending(&ImplGetScheduled);
    Pending()->clear();
}

void LocalNotification::Flush()
{
    if (!ImplIsAvailable())
        return;
    ScopedThreadLock lock(PendingLock());
    if (!Pending())
        return;
    Records pending = std::move(*Pending());
    Pending().reset();

    int32_t badge = ImplGetIconBadgeNumber();
    std::stable_sort(pending.begin(), pending.end(),
                     [](const LocalNotificationRecord& a, const LocalNotificationRecord& b) {
                         return a.m_FireDate.GetSeconds() < b.m_FireDate.GetSeconds();
                     });
    ImplCancelAll();
    log::info.GetStream() << "Flushing local notification changes\n";
    for (LocalNotificationRecord& notification : pending) {
        badge += notification.m_BadgeIncrement.value_or(0);
        notification.m_BadgeNumber = badge;
        log::info.GetStream() << "Rescheduling with badge count " << badge << ": " << notification.ToCString() << "\n";
        ImplSchedule(notification);
    }
}

std::vector<CString> LocalNotification::GetScheduledNotifications()
{
    std::vector<CString> names;
    if (!ImplIsAvailable())
        return names;
    ScopedThreadLock lock(PendingLock());
    const Records list = Pending() ? *Pending() : ImplGetScheduled();
    for (const LocalNotificationRecord& notification : list)
        names.push_back(notification.GetName());
    return names;
}

CString LocalNotification::GetStartupNotificationName()
{
    return StartupName().value_or(CString());
}

void ReceiveLocalNotification(const LocalNotificationRecord& notification)
{
    CString name = notification.GetName();
    if (Platform::IsInitialized()) {
        if (Platform* platform = Platform::GetPlatform())
            platform->OnPlatformEvent(&IPlatformDelegate::OnLocalNotificationReceived, name);
    }
    UpdateLocalNotificationBadgeCounters();
}

void UpdateLocalNotificationBadgeCounters()
{
    if (!LocalNotification::ImplIsAvailable())
        return;
    ScopedThreadLock lock(PendingLock());
    // A pending change is flushed soon anyway, with fresh badges.
    if (Pending())
        return;
    log::info.GetStream() << "Updating local notification badge counters\n";
    EnsurePending(&LocalNotification::ImplGetScheduled);
    LocalNotification::Flush();
}

void ClearLocalNotification()
{
    StartupName().reset();
}

void SetStartupLocalNotification(const CString& name)
{
    StartupName() = name;
}

void InitNotificationCache()
{
    if (!LocalNotification::ImplIsAvailable())
        return;
    ScopedThreadLock lock(PendingLock());
    EnsurePending(&LocalNotification::ImplGetScheduled);
}

} // namespace qf
