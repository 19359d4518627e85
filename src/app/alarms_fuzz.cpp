// Feeds fuzzed alarms into a save's "alarms" array (duplicate ids, unknown
// types, extreme dates, odd messages), then applies the limits of every type,
// cancels every id and asks for the launch alarm, over a scheduler file in a
// folder of the fuzzing process. After the limits the scheduled alarms of a
// type never exceed its most.
//
// Input: a first byte (the work alarms' least gap in minutes), then alarms:
// a type byte (modulo the types below), an id byte (ids repeat: "A0" to
// "A31"), eight bytes of date (little-endian, signed), a message length byte
// (modulo 16) and the message's bytes as characters.
#include "game/Alarm.h"

#include "savegame/SaveGame.h"
#include "game/IAppEngine.h"
#include "qf/LocalNotification.h"
#include "qf/serialization/Database.h"
#include "symbols/Tweaks.h"

#include "FuzzFolder.h"
#include "TestAppEngine.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace {

using qf::app::Alarm;
using qf::app::Symbol;

const char* const kAlarmsFuzzTypes[] = {
    "ALARM_EVENT",    "ALARM_BABY",     "ALARM_STARTWORK", "ALARM_ENDWORK", "ALARM_DAILYREWARD",
    "ALARM_GARDENING", "ALARM_BAKING",  "ALARM_WAKEUP",    "ALARM_WORKPLACE", "ALARM_BUSINESS",
    "ALARM_HOUSE",    "ALARM_UNKNOWN",  "",
};
constexpr size_t kAlarmsFuzzTypeCount = sizeof(kAlarmsFuzzTypes) / sizeof(kAlarmsFuzzTypes[0]);

// The scheduler keeps its file in the documents folder of this root, which
// must be set before the scheduler is first reached.
zt::FuzzFolder& AlarmsFuzzFolder()
{
    static zt::FuzzFolder* s_Folder = [] {
        auto* folder = new zt::FuzzFolder("alarms");
        setenv("ZEBTOWN_ROOT", folder->GetRoot().c_str(), 1);
        return folder;
    }();
    return *s_Folder;
}

// The alarms' types by id as lookups see them: the first record of an id.
std::map<std::string, std::string> AlarmsFuzzFirstTypes(const qf::app::SaveGame& save)
{
    vnstl::vector<Alarm::AlarmData> all;
    save.GetAlarms(all);
    std::map<std::string, std::string> types;
    for (const Alarm::AlarmData& alarm : all)
        types.emplace(alarm.m_AlarmId.c_str(), alarm.m_Type.c_str());
    return types;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    AlarmsFuzzFolder();
    if (size == 0)
        return 0;
    qf::app::Tweaks::ALARM_TIMEOUT = int(data[0]) * 60;
    qf::app::Tweaks::HAX_ALARM_DURATION = 0;

    auto database = std::make_shared<qf::serialization::Database>();
    database->CreateObject();
    auto save = std::make_shared<qf::app::SaveGame>(database, qf::app::SaveGame::WithoutInit());
    if (!save->IsLoaded())
        std::abort();
    qf::app::TestAppEngine engine;
    engine.SetSaveGame(save);
    qf::LocalNotification::CancelAllScheduledNotifications();
    qf::LocalNotification::Flush();

    std::set<std::string> ids;
    size_t at = 1;
    while (at + 11 <= size) {
        const char* type = kAlarmsFuzzTypes[data[at] % kAlarmsFuzzTypeCount];
        const std::string id = "A" + std::to_string(data[at + 1] % 32);
        uint64_t raw = 0;
        for (int byte = 0; byte < 8; ++byte)
            raw |= uint64_t(data[at + 2 + byte]) << (8 * byte);
        const size_t length = data[at + 10] % 16;
        at += 11;
        qf::String message;
        for (size_t i = 0; i < length && at < size; ++i, ++at)
            message.push_back(wchar_t(data[at]));
        save->AddAlarm(id.c_str(), Symbol(type), Symbol("TOWN"), Symbol(), VN::StdC::DateTime(int64_t(raw)), message);
        ids.insert(id);
    }

    for (const char* type : kAlarmsFuzzTypes) {
        const Alarm::Limits limits = Alarm::GetLimits(Symbol(type));
        Alarm::ApplyAlarmTimeout(Symbol(type), limits.m_LeastGap, limits.m_Most);
    }
    const std::map<std::string, std::string> types = AlarmsFuzzFirstTypes(*save);
    std::map<std::string, int> scheduled;
    for (const qf::CString& name : qf::LocalNotification::GetScheduledNotifications()) {
        const auto found = types.find(name.c_str());
        if (found == types.end())
            __builtin_trap(); // scheduled without a saved alarm
        ++scheduled[found->second];
    }
    for (const auto& [type, count] : scheduled) {
        if (count > Alarm::GetLimits(Symbol(type.c_str())).m_Most)
            __builtin_trap();
    }

    if (!ids.empty())
        Alarm::AlarmReceived(ids.begin()->c_str(), true);
    for (const std::string& id : ids)
        Alarm::CancelAlarm(id.c_str());
    Alarm::AlarmData startup;
    Alarm::GetStartupAlarmData(startup);
    Alarm::GetStartupAlarmData(startup);
    return 0;
}
