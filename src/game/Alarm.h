// The game's alarms: local notifications that the game schedules and records
// in the save. The value half (one recorded alarm, which the save fills and
// the scheduler sorts by date) is used by the save game; the scheduling half
// is defined with the game application (src/app/Alarm*.cpp), which owns the
// save, the scene and the platform's notifications it works over.
#pragma once

#include "VNStdC/DateTime.h"
#include "game/TimeValue.h"
#include "qf/String.h"
#include "symbols/ZebSymbol.h"

#include <memory>

namespace qf::app {

class MapObject;
class ZebObject;

class Alarm {
public:
    // One alarm as the save records it. Copied and assigned field by field.
    struct AlarmData {
        CString m_AlarmId;
        Symbol m_Type;
        Symbol m_SceneId;
        Symbol m_ZebId;
        String m_Message;
        VN::StdC::DateTime m_Date;
    };

    // Held while notifications are scheduled or cancelled: the platform's
    // queued changes are handed to the system once, when the last holder of
    // the outermost transaction lets go.
    class AlarmTransaction {
    public:
        AlarmTransaction() = default;
        ~AlarmTransaction();
        AlarmTransaction(const AlarmTransaction&) = delete;
        AlarmTransaction& operator=(const AlarmTransaction&) = delete;

        // Schedules a notification named `id` at once, whatever the player's
        // notification setting.
        void Schedule(const CString& id, const VN::StdC::DateTime& date, const String& message);
        // Schedules the saved alarm of that id, when notifications are on
        // and the save holds it.
        void Schedule(const CString& id);
    };

    // The scheduling limits of a type: the least gap in seconds between two
    // scheduled alarms and the most that are scheduled at once.
    struct Limits {
        int64_t m_LeastGap;
        int m_Most;
    };
    static Limits GetLimits(const Symbol& type);

    // The transaction in progress, or a new one that becomes it.
    static std::shared_ptr<AlarmTransaction> BeginAlarmTransaction();

    // Records the alarm in the save and applies the limits of its type.
    static void CreateNotification(const CString& id, const Symbol& type, const VN::StdC::DateTime& date,
                                   const Symbol& subjectId, const Symbol& sceneId, const String& message);
    // The same with a new id, which is returned.
    static CString CreateNotification(const Symbol& type, const VN::StdC::DateTime& date, const Symbol& subjectId,
                                      const Symbol& sceneId, const String& message);

    // Cancels the notification; with a save loaded, the alarm leaves it and
    // the limits of its type are applied again.
    static void CancelAlarm(const CString& id);
    // Empties the save's alarms and cancels every scheduled notification.
    static void CancelAllOutstandingAlarms();
    // Schedules the earliest alarms of the type that are `leastGap` seconds
    // apart, at most `most` of them; the others' notifications are cancelled.
    static void ApplyAlarmTimeout(const Symbol& type, int64_t leastGap, int most);

    // A notification arrived: with the application activated it becomes the
    // start-up alarm, otherwise it is cancelled.
    static void AlarmReceived(const CString& id);
    static void AlarmReceived(const CString& id, bool appActivated);
    // The alarm that launched or woke the game, reported once; a start-work
    // alarm reports where its Zeb is.
    static bool GetStartupAlarmData(AlarmData& out);

    // The player came back: the inactivity reminders are withdrawn.
    static void OnActivate();
    // The player leaves: the inactivity reminders are scheduled.
    static void OnDeactivate();

    // The creators: each records and schedules one alarm, dated from now.
    static CString CreateHouseAlarm(MapObject* object, float delay);
    static CString CreateBusinessAlarm(MapObject* object, float delay);
    static CString CreateWorkplaceAlarm(MapObject* object, float delay);
    static CString CreateBabyAlarm(MapObject* object, const Symbol& sceneId, const TimeValue& delay);
    static CString CreateStartWorkAlarm(ZebObject* zeb, float delay);
    static CString CreateFinishedWorkAlarm(ZebObject* zeb, float delay);
    static CString CreateWakeupAlarm(ZebObject* zeb, float delay);
    static CString CreateBakingAlarm(ZebObject* zeb, const Symbol& messageId, float delay);
    static CString CreateGardeningAlarm(ZebObject* zeb, const Symbol& messageId, float delay);
    // None while the save has no next reward time.
    static CString CreateDailyRewardAlarm();
    // Replaces the alarm of that id; with `seconds` 0 or less it only cancels.
    static void CreateEventAlarm(const CString& id, const Symbol& messageId, const Symbol& sceneId, int seconds);

    static void CancelBabyAlarmFor(MapObject* object);
    static void CancelWorkAlarmFor(ZebObject* zeb);
    static void CancelActionAlarmFor(ZebObject* zeb);

    // The date of an alarm made now: the device's UTC clock plus the delay
    // (or the developer's fixed duration) plus 10 seconds.
    static VN::StdC::DateTime MakeAlarmDate(int64_t delaySeconds);

private:
    static std::weak_ptr<AlarmTransaction> s_CurrentTransaction;
    static AlarmData s_StartupNotification;
};

// A new alarm id: a random number that no saved alarm and no scheduled
// notification has yet.
CString GenerateID();
// The object's alarm under `key` is cancelled and `id` takes its place.
void RecordAlarm(MapObject* object, const CString& id, const char* key);
// The object's alarm under `key` is cancelled and forgotten.
void CancelAlarmFromRecord(MapObject* object, const char* key);
// Alarm texts: "{0}" the Zeb's name and "{1}" the second text; or the Zeb's
// name alone; or the second text alone.
String FormatDescriptiveAlarm(const Symbol& textId, ZebObject* zeb, const Symbol& secondId);
String FormatDescriptiveAlarm(const Symbol& textId, ZebObject* zeb);
String FormatDescriptiveAlarm(const Symbol& textId, const Symbol& secondId);

} // namespace qf::app
