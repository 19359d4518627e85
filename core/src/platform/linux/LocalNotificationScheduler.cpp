// The file-backed local notification service. One line per notification,
// fields separated by tabs, texts escaped so that no field holds a tab or a
// line break.
#include "platform/linux/LocalNotificationScheduler.h"

#include "platform/posix/PosixFileSystem.h"
#include "qf/IFileSystem.h"
#include "qf/IInputStream.h"
#include "qf/IOutputStream.h"
#include "qf/LogBuffer.h"
#include "qf/Platform.h"
#include "qf/ReplaceFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <string>

namespace qf {

namespace {

// Parse wants the first line to equal this exactly. If the text changes, files written before it
// read as an empty schedule with badge 0.
const char kHeader[] = "zebtown local notifications 1";

// The backslash is escaped too, or Unescape could not tell a real backslash followed by "t" from
// an escaped tab. Other bytes pass unchanged, so UTF-8 text survives.
std::string Escape(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c; break;
        }
    }
    return out;
}

// Reverses Escape and refuses what Escape never writes: an unknown pair such as "\q", or a
// backslash at the very end, as a cut line may leave. On false, `out` holds the part read so far.
bool Unescape(const std::string& text, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (++i == text.size())
            return false;
        switch (text[i]) {
        case '\\': out += '\\'; break;
        case 't': out += '\t'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        default: return false;
        }
    }
    return true;
}

bool ParseInt64(const std::string& text, int64_t& value)
{
    if (text.empty())
        return false;
    // strtoll sets errno when the number is out of range but does not clear it on success, so an
    // old error would otherwise reject a good number. The check of *end then refuses trailing text
    // such as "5x". `value` is left alone on failure.
    errno = 0;
    char* end = nullptr;
    long long parsed = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0')
        return false;
    value = parsed;
    return true;
}

// Reads 64 bits first so that the range can be checked before narrowing: 99999999999 is refused
// instead of wrapping. On failure `value` keeps what it had, which Parse relies on for the badge
// line.
bool ParseInt32(const std::string& text, int32_t& value)
{
    int64_t wide = 0;
    if (!ParseInt64(text, wide) || wide < std::numeric_limits<int32_t>::min() ||
        wide > std::numeric_limits<int32_t>::max())
        return false;
    value = static_cast<int32_t>(wide);
    return true;
}

// Keeps empty fields, because ParseRecord goes by position: two tabs in a row give an empty field
// between them, and an empty line gives one empty field. The result is never empty.
std::vector<std::string> SplitTabs(const std::string& line)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            return fields;
        start = tab + 1;
    }
}

// "notification", fire date, badge number, has name, name, has increment,
// increment, sound, body, action.
std::string FormatRecord(const LocalNotificationRecord& n)
{
    // The two flags tell a missing value from an empty or zero one: no name is written as 0 with
    // an empty field, an empty name as 1 with an empty field. A field added here needs the same
    // change in ParseRecord, which insists on ten.
    std::ostringstream out;
    out << "notification\t" << n.m_FireDate.GetSeconds() << '\t' << n.m_BadgeNumber << '\t'
        << (n.m_Name ? 1 : 0) << '\t' << Escape(n.m_Name ? n.m_Name->c_str() : "") << '\t'
        << (n.m_BadgeIncrement ? 1 : 0) << '\t' << n.m_BadgeIncrement.value_or(0) << '\t'
        << Escape(n.m_SoundName.c_str()) << '\t' << Escape(StringToCString(n.m_AlertBody).c_str()) << '\t'
        << Escape(StringToCString(n.m_AlertAction).c_str());
    return out.str();
}

bool ParseRecord(const std::vector<std::string>& f, LocalNotificationRecord& n)
{
    if (f.size() != 10 || f[0] != "notification")
        return false;
    int64_t fireDate = 0;
    int32_t hasName = 0;
    int32_t hasIncrement = 0;
    int32_t increment = 0;
    std::string name, sound, body, action;
    // All the fields are read before any is judged good, so one bad field drops the whole line.
    // m_BadgeNumber goes straight into `n`, which may therefore be partly filled on false; Parse
    // throws such a record away.
    if (!ParseInt64(f[1], fireDate) || !ParseInt32(f[2], n.m_BadgeNumber) || !ParseInt32(f[3], hasName) ||
        !Unescape(f[4], name) || !ParseInt32(f[5], hasIncrement) || !ParseInt32(f[6], increment) ||
        !Unescape(f[7], sound) || !Unescape(f[8], body) || !Unescape(f[9], action))
        return false;
    if ((hasName != 0 && hasName != 1) || (hasIncrement != 0 && hasIncrement != 1))
        return false;
    n.m_FireDate = VN::StdC::DateTime(fireDate);
    if (hasName)
        n.m_Name = CString(name.c_str());
    if (hasIncrement)
        n.m_BadgeIncrement = increment;
    n.m_SoundName = sound.c_str();
    n.m_AlertBody = StringFromCString(body.c_str());
    n.m_AlertAction = StringFromCString(action.c_str());
    return true;
}

// Turns null into the machine's own files, so m_FileSystem can be used everywhere without a null
// check.
std::shared_ptr<IFileSystem> MachineFileSystem(std::shared_ptr<IFileSystem> fileSystem)
{
    return fileSystem ? std::move(fileSystem) : std::make_shared<PosixFileSystem>();
}

} // namespace

// Loads without the lock, as no other thread can know the object yet.
LocalNotificationScheduler::LocalNotificationScheduler(const CString& path, std::shared_ptr<IFileSystem> fileSystem)
    : m_Path(path), m_FileSystem(MachineFileSystem(std::move(fileSystem)))
{
    Load();
}

LocalNotificationScheduler::~LocalNotificationScheduler() = default;

// The schedule in memory stays and nothing is read from the new file system; the next save writes
// the whole list through it.
void LocalNotificationScheduler::SetFileSystem(std::shared_ptr<IFileSystem> fileSystem)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_FileSystem = MachineFileSystem(std::move(fileSystem));
    // Another file system may hold another file.
    m_FileText.reset();
}

// The path is worked out once, at the first call, so a documents folder that changes later is not
// followed. C++ makes the static's initialisation safe when threads arrive together.
LocalNotificationScheduler& LocalNotificationScheduler::Get()
{
    // Never destroyed: notifications may be scheduled until process exit.
    static LocalNotificationScheduler* s_Scheduler =
        new LocalNotificationScheduler(Platform::GetDocumentPathStatic() + "/" + kFileName);
    return *s_Scheduler;
}

LocalNotificationScheduler::Contents LocalNotificationScheduler::Parse(const std::string& text)
{
    Contents contents;
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kHeader)
        return contents;
    while (std::getline(in, line)) {
        std::vector<std::string> fields = SplitTabs(line);
        if (fields.size() == 2 && fields[0] == "badge") {
            // The result may be ignored: an unreadable number leaves the badge as it was, which is
            // 0 unless an earlier badge line set it.
            ParseInt32(fields[1], contents.m_IconBadgeNumber);
            continue;
        }
        LocalNotificationRecord record;
        if (ParseRecord(fields, record))
            contents.m_Scheduled.push_back(record);
    }
    return contents;
}

void LocalNotificationScheduler::Load()
{
    std::unique_ptr<IInputStream> in = m_FileSystem->OpenInputStream(m_Path);
    if (!in) {
        // A first start need not write (and sync) an empty schedule before
        // the game may begin: no file reads back as that schedule.
        if (!m_FileSystem->Exists(m_Path))
            m_FileText = FormatLocked();
        return;
    }
    const ByteVector bytes = in->Read();
    std::string text(bytes.begin(), bytes.end());
    Contents contents = Parse(text);
    // Keeps the text as it was read, not as it would be formatted now. If lines were skipped, the
    // two differ, and the next save writes the file without them. Parse has to run first, since
    // the text is moved away here.
    m_FileText = std::move(text);
    m_Scheduled = std::move(contents.m_Scheduled);
    m_IconBadgeNumber = contents.m_IconBadgeNumber;
}

std::string LocalNotificationScheduler::FormatLocked() const
{
    std::ostringstream out;
    out << kHeader << '\n' << "badge\t" << m_IconBadgeNumber << '\n';
    for (const LocalNotificationRecord& record : m_Scheduled)
        out << FormatRecord(record) << '\n';
    return out.str();
}

bool LocalNotificationScheduler::SaveLocked()
{
    const std::string text = FormatLocked();
    // The stream's Write takes its length as an int, so a longer text could not be passed whole.
    if (text.size() > size_t(std::numeric_limits<int>::max()))
        return false;
    // An m_FileText without a value never equals the text, so an unknown file is always written.
    if (m_FileText == text)
        return true;

    const bool saved = ReplaceFile(*m_FileSystem, m_Path, [&text](IOutputStream& stream) {
        return stream.Write(text.data(), int(text.size())) == int(text.size());
    });
    if (saved) {
        m_FileText = text;
    } else {
        // After a failure the file's state is not assumed, and even the same text is written again
        // at the next save.
        m_FileText.reset();
        log::error.GetStream() << "LocalNotificationScheduler: " << m_Path
                               << " could not be written; it keeps the notifications it had\n";
    }
    return saved;
}

std::vector<LocalNotificationRecord> LocalNotificationScheduler::GetScheduled() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Scheduled;
}

// Appends as it is: no sorting, no recount of badges and no replacing of an equal name.
// LocalNotification takes care of those when it flushes.
bool LocalNotificationScheduler::Schedule(const LocalNotificationRecord& notification)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Scheduled.push_back(notification);
    return SaveLocked();
}

bool LocalNotificationScheduler::ChangeScheduled(const Change& change)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Runs with the lock held, and the mutex is not recursive, so `change` must not call back into
    // this scheduler. It gets the badge as a plain value and can alter only the list.
    change(m_Scheduled, m_IconBadgeNumber);
    return SaveLocked();
}

int32_t LocalNotificationScheduler::GetIconBadgeNumber() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_IconBadgeNumber;
}

bool LocalNotificationScheduler::SetIconBadgeNumber(int32_t badge)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_IconBadgeNumber = badge;
    return SaveLocked();
}

std::vector<LocalNotificationRecord> LocalNotificationScheduler::TakeDue(const VN::StdC::DateTime& now)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::vector<LocalNotificationRecord> due;
    // Moves the due ones to the front, keeping the order within both groups. With dates 30, 10,
    // 20, 40 and a clock of 30, the list becomes 30, 10, 20 and then 40; the first three are taken
    // and sorted to 10, 20, 30.
    auto notDue = std::stable_partition(m_Scheduled.begin(), m_Scheduled.end(), [&](const LocalNotificationRecord& n) {
        return n.m_FireDate.GetSeconds() <= now.GetSeconds();
    });
    // Nothing due means nothing to save, which keeps frequent polling cheap.
    if (notDue == m_Scheduled.begin())
        return due;
    due.assign(m_Scheduled.begin(), notDue);
    m_Scheduled.erase(m_Scheduled.begin(), notDue);
    // Stable, so notifications with the same fire date arrive in the order they were scheduled.
    std::stable_sort(due.begin(), due.end(), [](const LocalNotificationRecord& a, const LocalNotificationRecord& b) {
        return a.m_FireDate.GetSeconds() < b.m_FireDate.GetSeconds();
    });
    SaveLocked();
    return due;
}

// TakeDue removes what it returns under the lock, so two threads calling this together cannot both
// get the same notification.
size_t LocalNotificationScheduler::DeliverDue(const VN::StdC::DateTime& now)
{
    // Received outside the scheduler's lock: receiving reschedules.
    std::vector<LocalNotificationRecord> due = TakeDue(now);
    for (const LocalNotificationRecord& notification : due)
        ReceiveLocalNotification(notification);
    return due.size();
}

} // namespace qf
