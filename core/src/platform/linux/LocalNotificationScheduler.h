// The machine's local notification service: the scheduled notifications and
// the application's icon badge, kept in a file under the documents folder so
// that they outlive the process, and delivered while the game runs.
#pragma once

#include "qf/LocalNotification.h"
#include "qf/String.h"

#include "VNStdC/DateTime.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace qf {

class IFileSystem;

class LocalNotificationScheduler {
public:
    // The file's name in the documents folder.
    static constexpr const char* kFileName = "localnotifications.txt";

    // Reads what `path` holds; a missing or unreadable file is an empty
    // schedule, and lines that cannot be read are skipped. The file is read
    // and written through `fileSystem`; null means the machine's own files.
    explicit LocalNotificationScheduler(const CString& path, std::shared_ptr<IFileSystem> fileSystem = nullptr);
    ~LocalNotificationScheduler();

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
    // The file system later writes go through; null means the machine's own
    // files.
    void SetFileSystem(std::shared_ptr<IFileSystem> fileSystem);

    // Every change below writes the whole file once: a new file beside the
    // old one, put on disk and renamed over it, so that the file is whole
    // whenever it is read. When that fails the old file stays as it was, the
    // failure is logged and the result is false; the change holds in memory
    // all the same (the running game still delivers it), and the next change
    // that is written writes it too. A change that leaves the text the file
    // was last read or written with as it is writes nothing.

    // In the order they were scheduled.
    std::vector<LocalNotificationRecord> GetScheduled() const;
    bool Schedule(const LocalNotificationRecord& notification);
    // Runs `change` on the list and the icon's badge number as they are now,
    // under the scheduler's lock (so that no delivery comes in between), and
    // writes the changed list.
    using Change = std::function<void(std::vector<LocalNotificationRecord>& scheduled, int32_t iconBadge)>;
    bool ChangeScheduled(const Change& change);

    int32_t GetIconBadgeNumber() const;
    bool SetIconBadgeNumber(int32_t badge);

    // Takes the notifications whose fire date is not after `now` out of the
    // schedule, earliest first (each fires once).
    std::vector<LocalNotificationRecord> TakeDue(const VN::StdC::DateTime& now);
    // On the main thread: takes the due notifications and receives each
    // (ReceiveLocalNotification); returns how many arrived.
    size_t DeliverDue(const VN::StdC::DateTime& now);

private:
    void Load();
    // The file's text for the schedule and badge now; the caller holds the
    // lock (or is the constructor).
    std::string FormatLocked() const;
    // Writes the whole file once; the caller holds the lock.
    bool SaveLocked();

    mutable std::mutex m_Mutex;
    CString m_Path;
    std::shared_ptr<IFileSystem> m_FileSystem;
    std::vector<LocalNotificationRecord> m_Scheduled;
    int32_t m_IconBadgeNumber = 0;
    // The file's text as this scheduler last read or wrote it through the
    // current file system, or the empty schedule's text when there is no
    // file, which reads back as the same; none when unknown (an unreadable
    // file, a failed write). Each activation sets the badge and flushes the
    // list, and rewriting the same text would only wait for the disk's syncs.
    std::optional<std::string> m_FileText;
};

} // namespace qf
