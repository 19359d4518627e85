// The staged local notification changes and their flush with badge
// counting; the system's own list is the platform's half.
#include "qf/LocalNotification.h"

#include "qf/LogBuffer.h"
#include "qf/Platform.h"
#include "qf/ThreadLock.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <sstream>

namespace qf {

namespace {

using Records = std::vector<LocalNotificationRecord>;

// The changes waiting for the next flush. They are kept as changes, not as a
// copy of the system's list, so that a flush leaves alone what happened to
// that list meanwhile (a notification delivered by the host is not put back).
struct StagedChanges {
    // Everything the system held is cancelled first.
    bool m_CancelAll = false;
    // At most one change per name, in the order the names were last touched:
    // a notification that replaces any of that name, or none to cancel it.
    std::vector<std::pair<CString, std::optional<LocalNotificationRecord>>> m_Names;

    void Stage(const CString& name, std::optional<LocalNotificationRecord> notification)
    {
        m_Names.erase(std::remove_if(m_Names.begin(), m_Names.end(), [&](const auto& entry) { return entry.first == name; }),
                      m_Names.end());
        m_Names.emplace_back(name, std::move(notification));
    }

    void ApplyTo(Records& list) const
    {
        if (m_CancelAll)
            list.clear();
        for (const auto& [name, notification] : m_Names) {
            // Named, not captured: clang before 16 cannot capture a structured binding.
            const auto& key = name;
            list.erase(std::remove_if(list.begin(), list.end(),
                                      [&](const LocalNotificationRecord& n) { return n.m_Name && *n.m_Name == key; }),
                       list.end());
            if (notification)
                list.push_back(*notification);
        }
    }
};

// Guards the staged changes. Recursive: operations that call each other take
// it again on the same thread.
ThreadLock& PendingLock()
{
    static ThreadLock s_Lock;
    return s_Lock;
}

// Empty: no change is staged and the system's list is the truth.
std::optional<StagedChanges>& Staged()
{
    static std::optional<StagedChanges> s_Staged;
    return s_Staged;
}

// Written by the launch and cleared on resign-active; touched only on the
// main thread.
std::optional<CString>& StartupName()
{
    static std::optional<CString> s_Name;
    return s_Name;
}

StagedChanges& EnsureStaged()
{
    if (!Staged())
        Staged().emplace();
    return *Staged();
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
    LocalNotificationRecord notification;
    notification.m_FireDate = fireDate;
    notification.m_SoundName = soundName.empty() ? ImplDefaultSoundName() : soundName;
    notification.m_AlertBody = alertBody;
    if (!alertAction.empty())
        notification.m_AlertAction = alertAction;
    notification.m_Name = name;
    notification.m_BadgeIncrement = badgeIncrement;
    log::info.GetStream() << "Scheduling local notification: " << notification.ToCString() << "\n";

    ScopedThreadLock lock(PendingLock());
    EnsureStaged().Stage(name, std::move(notification));
}

void LocalNotification::CancelScheduledNotification(const CString& name)
{
    if (!ImplIsAvailable())
        return;
    ScopedThreadLock lock(PendingLock());
    if (!Staged()) {
        // Only a name the system knows makes a change worth staging.
        const Records scheduled = ImplGetScheduled();
        bool known = std::any_of(scheduled.begin(), scheduled.end(),
                                 [&](const LocalNotificationRecord& n) { return n.m_Name && *n.m_Name == name; });
        if (!known)
            return;
    }
    EnsureStaged().Stage(name, std::nullopt);
}

void LocalNotification::CancelAllScheduledNotifications()
{
    if (!ImplIsAvailable())
        return;
    ScopedThreadLock lock(PendingLock());
    log::info.GetStream() << "Cancelling all scheduled local notifications\n";
    Staged() = StagedChanges();
    Staged()->m_CancelAll = true;
}

bool LocalNotification::Flush()
{
    if (!ImplIsAvailable())
        return true;
    ScopedThreadLock lock(PendingLock());
    if (!Staged())
        return true;
    const StagedChanges changes = std::move(*Staged());
    Staged().reset();

    log::info.GetStream() << "Flushing local notification changes\n";
    const bool kept = ImplChangeScheduled([&changes](Records& scheduled, int32_t badge) {
        changes.ApplyTo(scheduled);
        std::stable_sort(scheduled.begin(), scheduled.end(),
                         [](const LocalNotificationRecord& a, const LocalNotificationRecord& b) {
                             return a.m_FireDate.GetSeconds() < b.m_FireDate.GetSeconds();
                         });
        for (LocalNotificationRecord& notification : scheduled) {
            badge += notification.m_BadgeIncrement.value_or(0);
            notification.m_BadgeNumber = badge;
            log::info.GetStream() << "Rescheduling with badge count " << badge << ": " << notification.ToCString()
                                  << "\n";
        }
    });
    if (!kept)
        log::error.GetStream() << "LocalNotification: the scheduled notifications could not be kept\n";
    return kept;
}

std::vector<CString> LocalNotification::GetScheduledNotifications()
{
    std::vector<CString> names;
    if (!ImplIsAvailable())
        return names;
    ScopedThreadLock lock(PendingLock());
    Records list = ImplGetScheduled();
    if (Staged())
        Staged()->ApplyTo(list);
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
    // A staged change is flushed soon anyway, with fresh badges.
    if (Staged())
        return;
    log::info.GetStream() << "Updating local notification badge counters\n";
    EnsureStaged();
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
    EnsureStaged();
}

} // namespace qf
