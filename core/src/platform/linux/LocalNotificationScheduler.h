// The machine's local notification service: the scheduled notifications and
// the application's icon badge, kept in a file under the documents folder so
// that they outlive the process, and delivered while the game runs.
#pragma once

#include "qf/LocalNotification.h"
#include "qf/String.h"

#include "VNStdC/DateTime.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace qf {

class LocalNotificationScheduler {
public:
    // The file's name in the documents folder.
    static constexpr const char* kFileName = "localnotifications.txt";

    // Reads what `path` holds; a missing or unreadable file is an empty
    // schedule, and lines that cannot be read are skipped.
    explicit LocalNotificationScheduler(const CString& path);

    // What a file's text holds. Text without the header line holds nothing;
    // lines that cannot be read are skipped.
    struct Contents {
        std::vector<LocalNotificationRecord> m_Scheduled;
        int32_t m_IconBadgeNumber = 0;
    };
    static Contents Parse(const std::string& text);

    // The process's scheduler, in the platform's documents folder.
    static LocalNotificationScheduler& Get();

    const CString& GetPath() const { return m_Path; }

    // In the order they were scheduled.
    std::vector<LocalNotificationRecord> GetScheduled() const;
    void Schedule(const LocalNotificationRecord& notification);
    void CancelAll();

    int32_t GetIconBadgeNumber() const;
    void SetIconBadgeNumber(int32_t badge);

    // Takes the notifications whose fire date is not after `now` out of the
    // schedule, earliest first (each fires once).
    std::vector<LocalNotificationRecord> TakeDue(const VN::StdC::DateTime& now);
    // On the main thread: takes the due notifications and receives each
    // (ReceiveLocalNotification); returns how many arrived.
    size_t DeliverDue(const VN::StdC::DateTime& now);

    // False when the last change could not be written.
    bool IsSaved() const;

private:
    void Load();
    // Writes a new file beside the old one and renames it into place, so
    // that the file is whole whenever it is read.
    void SaveLocked();

    mutable std::mutex m_Mutex;
    CString m_Path;
    std::vector<LocalNotificationRecord> m_Scheduled;
    int32_t m_IconBadgeNumber = 0;
    bool m_Saved = true;
};

} // namespace qf
