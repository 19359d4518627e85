// The save's record of scheduled alarms, the root array "alarms", and the
// construction alarm that a building's entry keeps.
#include "savegame/SaveGameAlarms.h"

#include "savegame/SaveArrayElement.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"

namespace qf::app {

namespace {

constexpr const char kAlarmsName[] = "alarms";

// The position of the first alarm whose whole id is `alarmId`; -1 when none.
int FindAlarm(const serialization::Array& alarms, const CString& alarmId)
{
    const int count = alarms.Size();
    for (int index = 0; index < count; ++index) {
        if (alarms.GetObject(index).Get<CString>("alarmid", CString()) == alarmId)
            return index;
    }
    return -1;
}

} // namespace

void LoadAlarmData(const serialization::Object& element, Alarm::AlarmData& alarm)
{
    alarm.m_AlarmId = element.Get<CString>("alarmid", CString());
    alarm.m_ZebId = element.GetSymbol("zebid");
    alarm.m_SceneId = element.GetSymbol("sceneid");
    alarm.m_Date = VN::StdC::DateTime(element.Get<int64_t>("date", 0));
    alarm.m_Type = element.GetSymbol("type");
    alarm.m_Message = element.Get<String>("message", String());
}

void SaveGameAlarms::AddAlarm(const CString& alarmId, const Symbol& type, const Symbol& sceneId, const Symbol& zebId,
                        const VN::StdC::DateTime& date, const String& message)
{
    // A save without the array (the template has one) gets it here, so the
    // alarm is still recorded and can be cancelled later.
    serialization::Array alarms = GetOrCreateSaveArray(m_Database->GetRoot(), kAlarmsName, nullptr);
    serialization::Object element = AppendSaveArrayElement(alarms);
    if (!element.IsValid())
        return;
    element.Set("alarmid", alarmId);
    element.Set<int64_t>("date", date.GetSeconds());
    element.Set("sceneid", sceneId);
    element.Set("zebid", zebId);
    element.Set("type", type);
    element.Set("message", message);
}

bool SaveGameAlarms::GetAlarm(const CString& alarmId, Alarm::AlarmData& alarm) const
{
    const serialization::Array alarms = m_Database->GetRoot().GetArray(kAlarmsName);
    const int index = FindAlarm(alarms, alarmId);
    if (index < 0)
        return false;
    LoadAlarmData(alarms.GetObject(index), alarm);
    return true;
}

void SaveGameAlarms::RemoveAlarm(const CString& alarmId)
{
    serialization::Array alarms = m_Database->GetRoot().GetArray(kAlarmsName);
    const int index = FindAlarm(alarms, alarmId);
    if (index >= 0)
        alarms.RemoveAtIndex(index);
}

namespace {

// Appends the alarms that `keep` accepts, in array order.
template <class Keep>
void SaveAlarmsCollect(const serialization::Array& stored, vnstl::vector<Alarm::AlarmData>& alarms, const Keep& keep)
{
    const int count = stored.Size();
    for (int index = 0; index < count; ++index) {
        const serialization::Object element = stored.GetObject(index);
        if (!keep(element))
            continue;
        Alarm::AlarmData alarm;
        LoadAlarmData(element, alarm);
        alarms.push_back(alarm);
    }
}

} // namespace

void SaveGameAlarms::GetAlarmsOfType(const Symbol& type, vnstl::vector<Alarm::AlarmData>& alarms) const
{
    SaveAlarmsCollect(m_Database->GetRoot().GetArray(kAlarmsName), alarms,
                      [&type](const serialization::Object& element) { return element.GetSymbol("type") == type; });
}

void SaveGameAlarms::GetAlarms(vnstl::vector<Alarm::AlarmData>& alarms) const
{
    SaveAlarmsCollect(m_Database->GetRoot().GetArray(kAlarmsName), alarms,
                      [](const serialization::Object&) { return true; });
}

void SaveGameAlarms::CleanoutExpiredAlarms()
{
    // The scheduler dates alarms from the UTC clock; comparing them with the
    // local clock would drop them early on devices ahead of UTC.
    const VN::StdC::DateTime now(VN::StdC::DateTime::kTimeFrameUTC);
    serialization::Array alarms = m_Database->GetRoot().GetArray(kAlarmsName);
    int index = 0;
    while (index < alarms.Size()) {
        const VN::StdC::DateTime date(alarms.GetObject(index).Get<int64_t>("date", 0));
        if (date.Compare(now, true, true) < 0)
            alarms.RemoveAtIndex(index);
        else
            ++index;
    }
}

void SaveGameAlarms::CancelAllAlarms()
{
    serialization::Array alarms = m_Database->GetRoot().GetArray(kAlarmsName);
    if (alarms.IsValid())
        alarms.Resize(0);
}

void SaveGameAlarms::SetBuildingAlarm(serialization::Object buildingEntry, const CString& alarmId)
{
    buildingEntry.Set("alarmid", alarmId);
}

CString SaveGameAlarms::GetBuildingAlarm(const serialization::Object& buildingEntry)
{
    return buildingEntry.Get<CString>("alarmid", CString());
}

} // namespace qf::app
