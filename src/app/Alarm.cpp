// The scheduling half of the alarms: transactions over the platform's local
// notifications, the per-type limits, cancelling, the alarm that launched the
// game and the inactivity reminders around leaving and coming back.
#include "game/Alarm.h"

#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "app/AlarmSaveGame.h"
#include "app/AppEngine.h"
#include "app/Application.h"
#include "game/IAppEngine.h"
#include "game/Random.h"
#include "game/Time.h"
#include "notifications/ui/AppSettings.h"
#include "qf/LocalNotification.h"
#include "qf/LogBuffer.h"
#include "symbols/Tweaks.h"
#include "ui/StringHelper.h"
#include "world/live/MapObject.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace qf::app {

std::weak_ptr<Alarm::AlarmTransaction> Alarm::s_CurrentTransaction;
Alarm::AlarmData Alarm::s_StartupNotification;

namespace {

constexpr const char kAlarmSoundName[] = "snusnu.wav";
constexpr int32_t kAlarmBadgeIncrement = 1;
// Every alarm fires this long after its delay, so that it never fires before
// the game has quite left the foreground.
constexpr int64_t kAlarmExtraSeconds = 10;
// Draws of a new id before the numbers after the last draw are tried in turn.
constexpr int kAlarmIdDraws = 16;

constexpr const char kAlarmReminder5Days[] = "ZEBSMISSYOU5DAYS";
constexpr const char kAlarmReminder10Days[] = "ZEBSMISSYOU10DAYS";
constexpr const char kAlarmReminder7Days[] = "ZEBSMISSYOU7DAYS";

// The 7-day reminder's text by the highest level it is for.
struct AlarmLevelText {
    int m_UpToLevel;
    const char* m_TextId;
};
constexpr AlarmLevelText kAlarmSevenDayTexts[] = {
    { 5, "STRING_NOTIFICATION_7DAYINACTIVE_BELOWL5" },  { 10, "STRING_NOTIFICATION_7DAYINACTIVE_6TO10" },
    { 15, "STRING_NOTIFICATION_7DAYINACTIVE_11TO15" },  { 20, "STRING_NOTIFICATION_7DAYINACTIVE_16TO20" },
    { 25, "STRING_NOTIFICATION_7DAYINACTIVE_20TO25" },  { 30, "STRING_NOTIFICATION_7DAYINACTIVE_26TO30" },
};
constexpr const char kAlarmSevenDayTextAbove30[] = "STRING_NOTIFICATION_7DAYINACTIVE_30PLUS";

// The player's notification switch; on without a layer host that has one.
bool AlarmNotificationsEnabled()
{
    const auto* engine = dynamic_cast<const AppEngine*>(IAppEngine::GetCanvas());
    if (!engine || !engine->GetSettings())
        return true;
    return engine->GetSettings()->AreNotificationsEnabled();
}

std::unordered_set<std::string> AlarmScheduledNames()
{
    std::unordered_set<std::string> names;
    for (const CString& name : LocalNotification::GetScheduledNotifications())
        names.insert(name.c_str());
    return names;
}

String AlarmText(const char* id)
{
    return StringHelper::GetInstance().GetLocalizedString(Symbol(id));
}

// Whether `later` lies more than `gap` seconds after `earlier`, without
// overflowing on dates at the ends of the range.
bool AlarmIsMoreThanGapAfter(int64_t later, int64_t earlier, int64_t gap)
{
    if (later <= earlier)
        return false;
    const uint64_t difference = static_cast<uint64_t>(later) - static_cast<uint64_t>(earlier);
    return gap < 0 || difference > static_cast<uint64_t>(gap);
}

// The launch notification whose alarm was reported already.
CString& AlarmTakenStartupName()
{
    static CString s_Name;
    return s_Name;
}

} // namespace

std::shared_ptr<SaveGame> GetAlarmSaveGame()
{
    IAppEngine* engine = IAppEngine::GetCanvas();
    if (!engine)
        return nullptr;
    std::shared_ptr<SaveGame> save = std::dynamic_pointer_cast<SaveGame>(engine->GetSaveGame());
    return save && save->IsLoaded() ? save : nullptr;
}

// ---- transactions ----------------------------------------------------------

Alarm::AlarmTransaction::~AlarmTransaction()
{
    LocalNotification::Flush();
}

void Alarm::AlarmTransaction::Schedule(const CString& id, const VN::StdC::DateTime& date, const String& message)
{
    LocalNotification::ScheduleNotification(id, date, message, String(), CString(kAlarmSoundName),
                                            kAlarmBadgeIncrement);
}

void Alarm::AlarmTransaction::Schedule(const CString& id)
{
    if (!AlarmNotificationsEnabled())
        return;
    const std::shared_ptr<SaveGame> save = GetAlarmSaveGame();
    AlarmData alarm;
    if (save && save->GetAlarm(id, alarm))
        Schedule(alarm.m_AlarmId, alarm.m_Date, alarm.m_Message);
}

std::shared_ptr<Alarm::AlarmTransaction> Alarm::BeginAlarmTransaction()
{
    if (std::shared_ptr<AlarmTransaction> current = s_CurrentTransaction.lock())
        return current;
    auto transaction = std::make_shared<AlarmTransaction>();
    s_CurrentTransaction = transaction;
    return transaction;
}

// ---- limits ----------------------------------------------------------------

Alarm::Limits Alarm::GetLimits(const Symbol& type)
{
    if (type == Symbol("ALARM_EVENT"))
        return { 0, 10 };
    if (type == Symbol("ALARM_BABY"))
        return { 0, 20 };
    if (type == Symbol("ALARM_STARTWORK") || type == Symbol("ALARM_ENDWORK"))
        return { Tweaks::ALARM_TIMEOUT, 20 };
    return { 0, 1 };
}

void Alarm::ApplyAlarmTimeout(const Symbol& type, int64_t leastGap, int most)
{
    const std::shared_ptr<AlarmTransaction> transaction = BeginAlarmTransaction();
    const std::shared_ptr<SaveGame> save = GetAlarmSaveGame();
    if (!save)
        return;
    const std::unordered_set<std::string> scheduled = AlarmScheduledNames();

    // Lookups and removals by id reach the first alarm of an id only: a later
    // one of the same id is never scheduled, so it takes no place in the
    // limit (a save may hold such copies from before ids were kept unique).
    vnstl::vector<AlarmData> all;
    save->GetAlarms(all);
    std::unordered_set<std::string> seen;
    std::vector<AlarmData> alarms;
    for (const AlarmData& alarm : all) {
        if (seen.insert(alarm.m_AlarmId.c_str()).second && alarm.m_Type == type)
            alarms.push_back(alarm);
    }
    std::stable_sort(alarms.begin(), alarms.end(), [](const AlarmData& a, const AlarmData& b) {
        return a.m_Date.GetSeconds() < b.m_Date.GetSeconds();
    });

    int64_t last = 0;
    int selected = 0;
    for (const AlarmData& alarm : alarms) {
        const int64_t date = alarm.m_Date.GetSeconds();
        const bool isScheduled = scheduled.count(alarm.m_AlarmId.c_str()) != 0;
        // The earliest alarm needs no gap: it is selected whatever its date.
        if (selected < most && (selected == 0 || AlarmIsMoreThanGapAfter(date, last, leastGap))) {
            if (!isScheduled)
                transaction->Schedule(alarm.m_AlarmId);
            last = date;
            ++selected;
        } else if (isScheduled) {
            LocalNotification::CancelScheduledNotification(alarm.m_AlarmId);
        }
    }
}

// ---- creating and cancelling -------------------------------------------------

void Alarm::CreateNotification(const CString& id, const Symbol& type, const VN::StdC::DateTime& date,
                               const Symbol& subjectId, const Symbol& sceneId, const String& message)
{
    const std::shared_ptr<AlarmTransaction> transaction = BeginAlarmTransaction();
    const std::shared_ptr<SaveGame> save = GetAlarmSaveGame();
    if (!save)
        return;
    save->AddAlarm(id, type, sceneId, subjectId, date, message);
    const Limits limits = GetLimits(type);
    ApplyAlarmTimeout(type, limits.m_LeastGap, limits.m_Most);
}

CString Alarm::CreateNotification(const Symbol& type, const VN::StdC::DateTime& date, const Symbol& subjectId,
                                  const Symbol& sceneId, const String& message)
{
    if (!GetAlarmSaveGame())
        return CString();
    const CString id = GenerateID();
    CreateNotification(id, type, date, subjectId, sceneId, message);
    return id;
}

void Alarm::CancelAlarm(const CString& id)
{
    const std::shared_ptr<AlarmTransaction> transaction = BeginAlarmTransaction();
    LocalNotification::CancelScheduledNotification(id);
    const std::shared_ptr<SaveGame> save = GetAlarmSaveGame();
    if (!save)
        return;
    AlarmData alarm;
    const Symbol type = save->GetAlarm(id, alarm) ? alarm.m_Type : Symbol();
    save->RemoveAlarm(id);
    const Limits limits = GetLimits(type);
    ApplyAlarmTimeout(type, limits.m_LeastGap, limits.m_Most);
}

void Alarm::CancelAllOutstandingAlarms()
{
    if (const std::shared_ptr<SaveGame> save = GetAlarmSaveGame())
        save->CancelAllAlarms();
    const std::shared_ptr<AlarmTransaction> transaction = BeginAlarmTransaction();
    LocalNotification::CancelAllScheduledNotifications();
}

VN::StdC::DateTime Alarm::MakeAlarmDate(int64_t delaySeconds)
{
    const int64_t delay = Tweaks::HAX_ALARM_DURATION != 0 ? Tweaks::HAX_ALARM_DURATION : delaySeconds;
    const int64_t now = VN::StdC::DateTime(VN::StdC::DateTime::kTimeFrameUTC).GetSeconds();
    return VN::StdC::DateTime(now + delay + kAlarmExtraSeconds);
}

CString GenerateID()
{
    const std::shared_ptr<SaveGame> save = GetAlarmSaveGame();
    const std::unordered_set<std::string> scheduled = AlarmScheduledNames();
    // An id already in use would make lookups and cancels reach the other
    // alarm; the taken ids are few, so a free one is found in a few steps.
    const auto isFree = [&](const CString& id) {
        Alarm::AlarmData existing;
        return scheduled.count(id.c_str()) == 0 && !(save && save->GetAlarm(id, existing));
    };
    int value = 0;
    for (int draw = 0; draw < kAlarmIdDraws; ++draw) {
        value = Random::GetInt(0, std::numeric_limits<int32_t>::max());
        const CString id(std::to_string(value).c_str());
        if (isFree(id))
            return id;
    }
    for (;;) {
        value = value >= std::numeric_limits<int32_t>::max() - 1 ? 0 : value + 1;
        const CString id(std::to_string(value).c_str());
        if (isFree(id))
            return id;
    }
}

void RecordAlarm(MapObject* object, const CString& id, const char* key)
{
    if (!object)
        return;
    const CString previous = object->GetPersistentValue(key, "");
    if (!previous.empty())
        Alarm::CancelAlarm(previous);
    object->SetPersistentValue(key, id.c_str());
}

void CancelAlarmFromRecord(MapObject* object, const char* key)
{
    if (!object)
        return;
    const CString previous = object->GetPersistentValue(key, "");
    if (previous.empty())
        return;
    Alarm::CancelAlarm(previous);
    object->SetPersistentValue(key, "");
}

// ---- arriving notifications and the launch ----------------------------------

void Alarm::AlarmReceived(const CString& id)
{
    const Application* application = Application::Get();
    AlarmReceived(id, application && application->PeekAppHasBeenActivated());
}

void Alarm::AlarmReceived(const CString& id, bool appActivated)
{
    if (!appActivated) {
        // The player is already in the game: the reminder is done with.
        CancelAlarm(id);
        return;
    }
    const std::shared_ptr<SaveGame> save = GetAlarmSaveGame();
    if (save && save->GetAlarm(id, s_StartupNotification))
        log::info.GetStream() << "Alarm: woken by alarm " << id << " of type " << s_StartupNotification.m_Type.c_str()
                              << "\n";
}

bool Alarm::GetStartupAlarmData(AlarmData& out)
{
    const std::shared_ptr<SaveGame> save = GetAlarmSaveGame();
    if (s_StartupNotification.m_AlarmId.empty()) {
        // The platform keeps the launch's name until the player leaves; the
        // alarm it names is reported once all the same.
        const CString name = LocalNotification::GetStartupNotificationName();
        CString& taken = AlarmTakenStartupName();
        if (name.empty() || name == taken || !save || !save->GetAlarm(name, s_StartupNotification))
            return false;
        taken = name;
    }
    out = s_StartupNotification;
    s_StartupNotification.m_AlarmId = CString();
    // A Zeb may have moved since the alarm was made; a Zeb without a record
    // any more leaves the alarm's own scene.
    if (out.m_Type == Symbol("ALARM_STARTWORK") && save) {
        if (const std::shared_ptr<const ZebRecord> zeb = std::as_const(*save).GetZebRecord(out.m_ZebId))
            out.m_SceneId = zeb->GetMapLocation();
    }
    log::info.GetStream() << "Alarm: the game was opened from alarm " << out.m_AlarmId << " of type "
                          << out.m_Type.c_str() << " for " << out.m_SceneId.c_str() << "\n";
    return true;
}

// ---- leaving and coming back ---------------------------------------------------

void Alarm::OnDeactivate()
{
    const std::shared_ptr<SaveGame> save = GetAlarmSaveGame();
    if (!save)
        return;
    const std::shared_ptr<AlarmTransaction> transaction = BeginAlarmTransaction();
    const int64_t day = Time::GetDayInSecs();
    transaction->Schedule(kAlarmReminder5Days, MakeAlarmDate(5 * day), AlarmText("STRING_NOTIFICATION_5DAYINACTIVE"));
    transaction->Schedule(kAlarmReminder10Days, MakeAlarmDate(10 * day),
                          AlarmText("STRING_NOTIFICATION_10DAYINACTIVE"));
    const int level = save->GetMetascoreLevel();
    const char* sevenDayText = kAlarmSevenDayTextAbove30;
    for (const AlarmLevelText& entry : kAlarmSevenDayTexts) {
        if (level <= entry.m_UpToLevel) {
            sevenDayText = entry.m_TextId;
            break;
        }
    }
    transaction->Schedule(kAlarmReminder7Days, MakeAlarmDate(7 * day), AlarmText(sevenDayText));
    const int64_t now = Time::m_Time.NowUTC();
    save->SetInactivityPresentTime(now + 7 * day);
    save->SetInspireAllTime(now + 5 * day);
}

void Alarm::OnActivate()
{
    const std::shared_ptr<AlarmTransaction> transaction = BeginAlarmTransaction();
    LocalNotification::CancelScheduledNotification(kAlarmReminder5Days);
    LocalNotification::CancelScheduledNotification(kAlarmReminder10Days);
    LocalNotification::CancelScheduledNotification(kAlarmReminder7Days);
}

} // namespace qf::app
