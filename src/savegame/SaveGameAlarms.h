// The save's record of scheduled local notifications, the root array
// "alarms", and the construction alarm a building's entry keeps.
#pragma once

#include "game/Alarm.h"
#include "qf/String.h"
#include "qf/serialization/Object.h"
#include "qf/vnstl.h"
#include "symbols/ZebSymbol.h"

#include <memory>

namespace qf::serialization {
class Database;
} // namespace qf::serialization

namespace qf::app {

class SaveGameAlarms {
public:
    // `database` is the save game's own pointer, so the view follows it when
    // the save rebuilds its database.
    explicit SaveGameAlarms(const std::shared_ptr<serialization::Database>& database) : m_Database(database) {}

    // Appends an alarm, making "alarms" when the save has none; an id
    // recorded already is recorded again.
    void AddAlarm(const CString& alarmId, const Symbol& type, const Symbol& sceneId, const Symbol& zebId,
                  const VN::StdC::DateTime& date, const String& message);
    // The first alarm whose whole id matches; false, `alarm` untouched, when none.
    bool GetAlarm(const CString& alarmId, Alarm::AlarmData& alarm) const;
    // Removes the first alarm with the id.
    void RemoveAlarm(const CString& alarmId);
    // Appends every alarm of the type, in array order.
    void GetAlarmsOfType(const Symbol& type, vnstl::vector<Alarm::AlarmData>& alarms) const;
    // Appends every alarm, in array order.
    void GetAlarms(vnstl::vector<Alarm::AlarmData>& alarms) const;
    // Removes every alarm dated before now in UTC, the frame the scheduler
    // dates them in; one dated exactly now stays.
    void CleanoutExpiredAlarms();
    void CancelAllAlarms();

    // The construction alarm recorded in a building's entry; nothing without
    // an entry.
    static void SetBuildingAlarm(serialization::Object buildingEntry, const CString& alarmId);
    // Empty without an entry or alarm.
    static CString GetBuildingAlarm(const serialization::Object& buildingEntry);

private:
    const std::shared_ptr<serialization::Database>& m_Database;
};

// Fills `alarm` from an element of "alarms", each field at its default when
// absent.
void LoadAlarmData(const serialization::Object& element, Alarm::AlarmData& alarm);

} // namespace qf::app
