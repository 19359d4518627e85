// The alarms that game events make: their types, dates, subjects, scenes and
// texts, and the record each keeps on its object or Zeb so that a later alarm
// replaces it.
#include "game/Alarm.h"

#include "qf/math/Saturate.h"
#include "savegame/Career.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "app/AlarmSaveGame.h"
#include "app/SceneGame.h"
#include "game/IAppEngine.h"
#include "game/Time.h"
#include "people/live/ZebObject.h"
#include "qf/Format.h"
#include "ui/StringHelper.h"
#include "world/live/MapObject.h"
#include "world/live/ZebWorld.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace qf::app {

namespace {

// Each key names the persistent value that holds an alarm's id. Start-work and end-work alarms
// share the work key, and wake-up, baking and gardening share the action key, so a new alarm of
// either group replaces the one recorded before it, whatever its type.
constexpr const char kCreatorBabyKey[] = "baby_alarm_id";
constexpr const char kCreatorWorkKey[] = "work_alarm_id";
constexpr const char kCreatorActionKey[] = "alarm_id";

String CreatorText(const Symbol& id)
{
    return StringHelper::GetInstance().GetLocalizedString(id);
}

// Float seconds truncated toward zero; a delay that is not a number counts
// as none, and one beyond the 32-bit range is held at its end.
int64_t CreatorSeconds(float delay)
{
    // NaN compares false with both limits below, so it would reach the cast, which is undefined
    // for it.
    if (std::isnan(delay))
        return 0;
    // A float cannot hold 2147483647, so the limit rounds up to 2147483648. The test must
    // therefore be >=; the next float below, 2147483520, still converts exactly.
    const float limit = static_cast<float>(std::numeric_limits<int32_t>::max());
    if (delay >= limit)
        return std::numeric_limits<int32_t>::max();
    if (delay <= -limit)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int64_t>(delay);
}

// The house the world shows now: the town without a scene or world.
Symbol CreatorCurrentHouse()
{
    // A null scene passes through dynamic_cast as null, so one test below covers no host, no scene
    // and a scene of another kind.
    IAppEngine* engine = IAppEngine::GetCanvas();
    const auto* scene = engine ? dynamic_cast<const SceneGame*>(engine->GetSceneGame()) : nullptr;
    if (scene && scene->GetZebWorld())
        return scene->GetZebWorld()->GetHouseID();
    return Symbol("TOWN");
}

// The subject of a Zeb's alarm: its record's id, else its own.
Symbol CreatorZebId(ZebObject* zeb)
{
    // The Zeb is dereferenced unchecked: callers must rule out null first, as both alarm helpers
    // below do.
    const ZebRecord* record = zeb->GetZebRecord();
    return record ? record->GetID() : zeb->GetID();
}

// A construction alarm; the building's entry of the object's type keeps it.
CString CreatorMakeConstructionAlarm(MapObject* object, float delay, const Symbol& type, const String& message)
{
    const std::shared_ptr<SaveGame> save = GetAlarmSaveGame();
    if (!object || !save)
        return CString();
    // A delay of 100.9 is cut to 100, and MakeAlarmDate adds its 10 extra seconds, so the alarm is
    // dated 110 seconds from now unless the developer duration replaces the delay.
    const CString id = Alarm::CreateNotification(type, Alarm::MakeAlarmDate(CreatorSeconds(delay)), object->GetID(),
                                                 Symbol("TOWN"), message);
    save->SetBuildingAlarm(object->GetType(), id);
    return id;
}

// A work alarm with the career's text; the Zeb's earlier work alarm goes
// first and the new one is recorded in its place.
CString CreatorMakeWorkAlarm(ZebObject* zeb, float delay, const Symbol& type, const Symbol& sceneId, bool start)
{
    // Tested before the cancel below: without a save, cancelling would still clear the Zeb's
    // recorded id although no new alarm could take its place.
    if (!zeb || !GetAlarmSaveGame())
        return CString();
    Alarm::CancelWorkAlarmFor(zeb);
    const ZebRecord* record = zeb->GetZebRecord();
    const Career* career = record ? record->GetCareer() : nullptr;
    // Without a record or career both ids stay default symbols; the alarm is still made.
    Symbol textId;
    Symbol placeId;
    if (career) {
        textId = start ? career->GetWorkStartStringID() : career->GetWorkEndStringID();
        placeId = career->GetWorkplaceDescription();
    }
    const CString id = Alarm::CreateNotification(type, Alarm::MakeAlarmDate(CreatorSeconds(delay)), CreatorZebId(zeb),
                                                 sceneId, FormatDescriptiveAlarm(textId, zeb, placeId));
    // The cancel above emptied this key, so RecordAlarm finds nothing to cancel here and just
    // stores the new id.
    RecordAlarm(zeb, id, kCreatorWorkKey);
    return id;
}

// An alarm of something the Zeb does in the house now shown, recorded as the
// Zeb's action alarm.
CString CreatorMakeActionAlarm(ZebObject* zeb, float delay, const Symbol& type, const String& message)
{
    if (!zeb || !GetAlarmSaveGame())
        return CString();
    // The earlier action alarm still exists while this one is made, so GenerateID cannot hand out
    // its id again. RecordAlarm then cancels the earlier one. With wake-ups at 100 s and then 200
    // s, the second waits behind the first until that cancel applies the limit again and schedules
    // it.
    const CString id = Alarm::CreateNotification(type, Alarm::MakeAlarmDate(CreatorSeconds(delay)), CreatorZebId(zeb),
                                                 CreatorCurrentHouse(), message);
    RecordAlarm(zeb, id, kCreatorActionKey);
    return id;
}

} // namespace

String FormatDescriptiveAlarm(const Symbol& textId, ZebObject* zeb, const Symbol& secondId)
{
    // A null Zeb or one without a record gives an empty name, so callers may build the message
    // before they check the Zeb.
    const ZebRecord* record = zeb ? zeb->GetZebRecord() : nullptr;
    return Format(CreatorText(textId), record ? record->GetName() : String(), CreatorText(secondId));
}

String FormatDescriptiveAlarm(const Symbol& textId, ZebObject* zeb)
{
    const ZebRecord* record = zeb ? zeb->GetZebRecord() : nullptr;
    return Format(CreatorText(textId), record ? record->GetName() : String());
}

String FormatDescriptiveAlarm(const Symbol& textId, const Symbol& secondId)
{
    return Format(CreatorText(textId), CreatorText(secondId));
}

CString Alarm::CreateHouseAlarm(MapObject* object, float delay)
{
    return CreatorMakeConstructionAlarm(object, delay, Symbol("ALARM_HOUSE"),
                                   CreatorText(Symbol("STRING_ALARM_HOUSE_COMPLETE")));
}

CString Alarm::CreateBusinessAlarm(MapObject* object, float delay)
{
    // The message argument reads the object before the helper can test it, so null has to be
    // caught here. The type string doubles as the id of the building's localized name.
    if (!object)
        return CString();
    return CreatorMakeConstructionAlarm(object, delay, Symbol("ALARM_BUSINESS"),
                                   FormatDescriptiveAlarm(Symbol("STRING_ALARM_BUSINESS_COMPLETE"),
                                                          object->GetTypeString()));
}

CString Alarm::CreateWorkplaceAlarm(MapObject* object, float delay)
{
    if (!object)
        return CString();
    return CreatorMakeConstructionAlarm(object, delay, Symbol("ALARM_WORKPLACE"),
                                   FormatDescriptiveAlarm(Symbol("STRING_ALARM_WORKPLACE_COMPLETE"),
                                                          object->GetTypeString()));
}

CString Alarm::CreateBabyAlarm(MapObject* object, const Symbol& sceneId, const TimeValue& delay)
{
    if (!object || !GetAlarmSaveGame())
        return CString();
    // Cancelling first takes the old alarm out of the save, so it does not compete with the new
    // one for the 20 scheduled baby alarms.
    CancelBabyAlarmFor(object);
    const CString id = CreateNotification(Symbol("ALARM_BABY"), MakeAlarmDate(delay.Get(Denomination::kSeconds)),
                                          object->GetID(), sceneId,
                                          CreatorText(Symbol("STRING_NOTIFICATION_BABYARRIVED")));
    RecordAlarm(object, id, kCreatorBabyKey);
    return id;
}

CString Alarm::CreateStartWorkAlarm(ZebObject* zeb, float delay)
{
    // The town is just the scene stored now: when the game is opened from this alarm,
    // GetStartupAlarmData puts the Zeb's current map location in its place.
    return CreatorMakeWorkAlarm(zeb, delay, Symbol("ALARM_STARTWORK"), Symbol("TOWN"), true);
}

CString Alarm::CreateFinishedWorkAlarm(ZebObject* zeb, float delay)
{
    // A null Zeb is let through with an empty scene; the helper then returns an empty id.
    const ZebRecord* record = zeb ? zeb->GetZebRecord() : nullptr;
    return CreatorMakeWorkAlarm(zeb, delay, Symbol("ALARM_ENDWORK"), record ? record->GetHome() : Symbol(), false);
}

CString Alarm::CreateWakeupAlarm(ZebObject* zeb, float delay)
{
    return CreatorMakeActionAlarm(zeb, delay, Symbol("ALARM_WAKEUP"),
                             FormatDescriptiveAlarm(Symbol("STRING_ALARM_AWAKE"), zeb));
}

CString Alarm::CreateBakingAlarm(ZebObject* zeb, const Symbol& messageId, float delay)
{
    return CreatorMakeActionAlarm(zeb, delay, Symbol("ALARM_BAKING"), CreatorText(messageId));
}

CString Alarm::CreateGardeningAlarm(ZebObject* zeb, const Symbol& messageId, float delay)
{
    return CreatorMakeActionAlarm(zeb, delay, Symbol("ALARM_GARDENING"), CreatorText(messageId));
}

CString Alarm::CreateDailyRewardAlarm()
{
    const std::shared_ptr<SaveGame> save = GetAlarmSaveGame();
    if (!save)
        return CString();
    // An unset reward time would otherwise date the alarm decades back.
    const int64_t next = save->GetNextDailyRewardTime();
    if (next == 0)
        return CString();
    const int64_t until = next - Time::m_Time.NowUTC();
    // A reward already due counts as no delay and fires after the 10 extra seconds; one too far
    // ahead is held at 2147483647 seconds.
    const int64_t delay = SaturateToInt32(std::max<int64_t>(until, 0));
    return CreateNotification(Symbol("ALARM_DAILYREWARD"), MakeAlarmDate(delay), Symbol(),
                              Symbol("HOUSE_PLAYER_HOME"), CreatorText(Symbol("STRING_ALARM_DAILY_REWARD")));
}

void Alarm::CreateEventAlarm(const CString& id, const Symbol& messageId, const Symbol& sceneId, int seconds)
{
    if (!GetAlarmSaveGame())
        return;
    // Held to the end of the method, so the cancel and the new alarm join one transaction and are
    // flushed together.
    const std::shared_ptr<AlarmTransaction> transaction = BeginAlarmTransaction();
    // The caller picks the id, so an alarm of that id may exist already. It must go first, because
    // lookups and removals reach just the first alarm of an id. With zero or negative seconds this
    // cancel is all that happens.
    CancelAlarm(id);
    if (seconds <= 0)
        return;
    CreateNotification(id, Symbol("ALARM_EVENT"), MakeAlarmDate(seconds), Symbol(), sceneId, CreatorText(messageId));
}

void Alarm::CancelBabyAlarmFor(MapObject* object)
{
    // A null object or an empty record makes this do nothing; otherwise the key is emptied after
    // the cancel. The two methods below work the same way.
    CancelAlarmFromRecord(object, kCreatorBabyKey);
}

void Alarm::CancelWorkAlarmFor(ZebObject* zeb)
{
    CancelAlarmFromRecord(zeb, kCreatorWorkKey);
}

void Alarm::CancelActionAlarmFor(ZebObject* zeb)
{
    CancelAlarmFromRecord(zeb, kCreatorActionKey);
}

} // namespace qf::app
