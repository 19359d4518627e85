// The starter household's golden run: thirty simulated minutes of the new
// game's lot with a few scripted commands, written as a trace of each change
// of a person's action or phase (as the end of each frame shows it), of each
// person's saved state at the end and of the household's money, experience
// and relationships then, and compared with the trace kept in
// testdata/lot_30min.trace. ZT_UPDATE_GOLDEN=1 rewrites that file instead.
#include "LotSimulation.h"
#include "TestSupport.h"

#include "app/SceneGame.h"
#include "people/live/ActionData.h"
#include "people/live/ZebObject.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Field.h"
#include "qf/serialization/Object.h"
#include "savegame/SaveGame.h"
#include "savegame/ZebRecord.h"
#include "savegame/ZebRelationship.h"
#include "world/live/MapObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#ifndef ZT_APP_TESTDATA_DIR
#error "ZT_APP_TESTDATA_DIR names the app tests' testdata folder"
#endif

namespace {

using qf::app::Symbol;
namespace serialization = qf::serialization;

constexpr const char* kGoldenFile = "lot_30min.trace";
constexpr const char* kGoldenUpdateVariable = "ZT_UPDATE_GOLDEN";
constexpr const char* kGoldenPlayer = "ZEB_PLAYER_CREATED";
constexpr const char* kGoldenPartner = "ZEB_PLAYER_PARTNER";
constexpr int64_t kGoldenRunMs = int64_t(30) * 60 * 1000;

// A tap's command, as its menu item queues it, at a simulated time.
struct GoldenCommand {
    int64_t m_AtMs;
    const char* m_Person;
    const char* m_Action;
    // The object tapped: a type of the lot's objects, or a person's id.
    const char* m_Target;
    // What a pick list chose after the tap (the meal), or none.
    const char* m_Arg4 = nullptr;
};

const GoldenCommand kGoldenScript[] = {
    {30 * 1000, kGoldenPlayer, "ACTION_WATCH_TV", "OBJECT_TV_BASIC"},
    {5 * 60 * 1000, kGoldenPartner, "ACTION_CONVERSATION", kGoldenPlayer},
    {12 * 60 * 1000, kGoldenPlayer, "ACTION_MAKEMEAL", "OBJECT_FRIDGE_BASIC", "OBJECT_MEAL_SNACK"},
};

// Simulated time as minutes, seconds and milliseconds.
std::string GoldenTime(int64_t ms)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%02" PRId64 ":%02" PRId64 ".%03" PRId64, ms / 60000, ms / 1000 % 60,
                  ms % 1000);
    return text;
}

// Text that reads back to the same value.
std::string GoldenFloat(float value)
{
    char text[48];
    std::snprintf(text, sizeof(text), "%.9g", double(value));
    return text;
}

std::string GoldenDouble(double value)
{
    char text[48];
    std::snprintf(text, sizeof(text), "%.17g", value);
    return text;
}

// One stored value of a handle (an object by name, an array by index) as
// text; nested objects and arrays add their own lines under `path`.
template <class Handle, class Key>
void GoldenValue(const Handle& handle, Key key, const serialization::FieldType& type, const std::string& path,
                 std::vector<std::string>& lines);

void GoldenObjectLines(const serialization::Object& object, const std::string& path, std::vector<std::string>& lines)
{
    if (!object.IsValid()) {
        lines.push_back(path + "=<none>");
        return;
    }
    for (int index = 0; index < object.GetFieldCount(); ++index) {
        const serialization::Field field = object.GetField(index);
        if (!field.IsValid() || field.GetName() == nullptr)
            continue;
        const std::string name = field.GetName();
        GoldenValue(object, name.c_str(), object.GetFieldType(name.c_str()), path.empty() ? name : path + "." + name,
                    lines);
    }
}

void GoldenArrayLines(const serialization::Array& array, const std::string& path, std::vector<std::string>& lines)
{
    if (!array.IsValid()) {
        lines.push_back(path + "=<none>");
        return;
    }
    lines.push_back(path + ".size=" + std::to_string(array.Size()));
    for (int index = 0; index < array.Size(); ++index) {
        char at[16];
        std::snprintf(at, sizeof(at), "[%02d]", index);
        GoldenValue(array, index, array.GetElementType(), path + at, lines);
    }
}

template <class Handle, class Key>
void GoldenValue(const Handle& handle, Key key, const serialization::FieldType& type, const std::string& path,
                 std::vector<std::string>& lines)
{
    std::string value;
    switch (type.m_Type) {
    case serialization::TYPE_OBJECT:
        // A reference names an ad-hoc object or an array.
        if (const serialization::Array array = handle.GetArray(key); array.IsValid())
            GoldenArrayLines(array, path, lines);
        else
            GoldenObjectLines(handle.GetObject(key), path, lines);
        return;
    case serialization::TYPE_STRUCT:
        GoldenObjectLines(handle.GetObject(key), path, lines);
        return;
    case serialization::TYPE_ARRAY:
        GoldenArrayLines(handle.GetArray(key), path, lines);
        return;
    case serialization::TYPE_BOOL:
        value = handle.template Get<bool>(key) ? "true" : "false";
        break;
    case serialization::TYPE_FLOAT:
        value = GoldenFloat(handle.template Get<float>(key));
        break;
    case serialization::TYPE_DOUBLE:
        value = GoldenDouble(handle.template Get<double>(key));
        break;
    case serialization::TYPE_UINT32:
    case serialization::TYPE_UINT64:
        value = std::to_string(handle.template Get<uint64_t>(key));
        break;
    case serialization::TYPE_SYMBOL:
        value = handle.template Get<Symbol>(key).c_str();
        break;
    case serialization::TYPE_STRING:
    case serialization::TYPE_CSTRING:
        value = std::string("\"") + handle.Get(key, "") + "\"";
        break;
    case serialization::TYPE_BYTES: {
        serialization::FieldType stored;
        const uint8_t* bytes = handle.GetTypedData(key, stored);
        value = "0x";
        for (int i = 0; bytes != nullptr && i < stored.m_Parameter; ++i) {
            char pair[4];
            std::snprintf(pair, sizeof(pair), "%02x", bytes[i]);
            value += pair;
        }
        break;
    }
    default:
        value = std::to_string(handle.template Get<int64_t>(key));
        break;
    }
    lines.push_back(path + "=" + value);
}

// What the trace keeps of a person after a frame: its action and the index
// and kind of its phase.
std::string GoldenState(const qf::app::ZebObject& zeb)
{
    const qf::app::ActionData* action = zeb.GetCurrentActionData();
    if (action == nullptr)
        return "- -1 -";
    return std::string(zeb.GetCurrentActionID().c_str()) + " " + std::to_string(action->m_PhaseIndex) + " " +
           action->m_CurrentPhase.GetID().c_str();
}

qf::app::MapObject* GoldenTarget(zt::LotSimulation& simulation, const char* target)
{
    if (qf::app::ZebObject* person = simulation.GetZeb(target))
        return person;
    return simulation.GetScene().FindFirstObjectOfType(Symbol(target));
}

// The whole run: the script on the simulated clock, a line per change, then
// the saved keys of each person.
std::string GoldenRun()
{
    zt::LotSimulation simulation;
    EXPECT_TRUE(simulation.IsReady()) << simulation.GetError();
    if (!simulation.IsReady())
        return std::string();
    std::ostringstream trace;
    std::vector<std::pair<std::string, std::string>> seen;
    const auto poll = [&] {
        for (qf::app::ZebObject* zeb : simulation.GetPeopleInLot()) {
            const std::string id = zeb->GetID().c_str();
            const std::string now = GoldenState(*zeb);
            auto entry = std::find_if(seen.begin(), seen.end(), [&id](const auto& pair) { return pair.first == id; });
            if (entry == seen.end()) {
                seen.emplace_back(id, std::string());
                entry = seen.end() - 1;
            }
            if (entry->second != now) {
                entry->second = now;
                trace << GoldenTime(simulation.GetElapsedMs()) << " " << id << " " << now << "\n";
            }
        }
    };
    poll();
    size_t next = 0;
    while (simulation.GetElapsedMs() < kGoldenRunMs) {
        while (next < std::size(kGoldenScript) && kGoldenScript[next].m_AtMs <= simulation.GetElapsedMs()) {
            const GoldenCommand& command = kGoldenScript[next++];
            qf::app::ZebObject* zeb = simulation.GetZeb(command.m_Person);
            qf::app::MapObject* target = GoldenTarget(simulation, command.m_Target);
            EXPECT_NE(zeb, nullptr) << command.m_Person;
            EXPECT_NE(target, nullptr) << command.m_Target;
            trace << GoldenTime(simulation.GetElapsedMs()) << " command " << command.m_Person << " "
                  << command.m_Action << " " << command.m_Target << (command.m_Arg4 ? " " : "")
                  << (command.m_Arg4 ? command.m_Arg4 : "") << "\n";
            if (zeb != nullptr && target != nullptr)
                zeb->QueueZebAction(Symbol(command.m_Action), target, qf::app::Tile(),
                                    command.m_Arg4 ? Symbol(command.m_Arg4) : Symbol(), -1);
            poll();
        }
        simulation.Step();
        poll();
    }
    for (qf::app::ZebObject* zeb : simulation.GetPeopleInLot()) {
        const std::string id = zeb->GetID().c_str();
        zeb->Serialize();
        const qf::app::ZebRecord* record = zeb->GetZebRecord();
        std::vector<std::string> lines;
        if (record != nullptr)
            GoldenObjectLines(record->GetZebPersistence(), "", lines);
        std::sort(lines.begin(), lines.end());
        trace << "saved " << id << " " << lines.size() << " keys\n";
        for (const std::string& line : lines)
            trace << id << " " << line << "\n";
    }
    // What the household earned and how its people stand with each other.
    const std::shared_ptr<qf::app::SaveGame>& save = simulation.GetSave();
    trace << "money=" << save->GetMoney() << " xp=" << save->GetMetascoreXP()
          << " lifestyle_points=" << save->GetLifestylePoints() << "\n";
    for (qf::app::ZebObject* zeb : simulation.GetPeopleInLot()) {
        for (qf::app::ZebObject* other : simulation.GetPeopleInLot()) {
            if (other == zeb || zeb->GetZebRecord() == nullptr)
                continue;
            const qf::app::ZebRelationship relationship = zeb->GetZebRecord()->GetRelationship(other->GetID());
            trace << "relationship " << zeb->GetID().c_str() << " " << other->GetID().c_str() << " "
                  << relationship.GetRelationshipState().c_str() << " friendship="
                  << GoldenFloat(relationship.GetFriendshipLevel())
                  << " romance=" << GoldenFloat(relationship.GetRomanceLevel()) << "\n";
        }
    }
    return trace.str();
}

TEST(HouseholdGolden, ThirtyMinutesOfTheStarterHouseholdMatchTheGoldenTrace)
{
    const std::string first = GoldenRun();
    ASSERT_FALSE(first.empty());
    // A second lot in the same process runs the same: nothing of the first
    // (addresses, statics, the clock) leaks into it.
    const std::string second = GoldenRun();
    EXPECT_EQ(zt::FirstTraceDifference(second, first, "run", "golden"), "") << "the second run parted from the first";

    const std::string golden = std::string(ZT_APP_TESTDATA_DIR) + "/" + kGoldenFile;
    const char* update = std::getenv(kGoldenUpdateVariable);
    if (update != nullptr && std::strcmp(update, "1") == 0) {
        ASSERT_TRUE(zt::WriteFile(golden, first)) << "could not write " << golden;
        std::printf("wrote the golden trace %s\n", golden.c_str());
        return;
    }
    const std::string expected = zt::ReadFile(golden);
    ASSERT_FALSE(expected.empty()) << "no golden trace " << golden << " (a developer makes it with "
                                   << kGoldenUpdateVariable << "=1)";
    const std::string difference = zt::FirstTraceDifference(first, expected, "run", "golden");
    if (!difference.empty()) {
        const std::string written = zt::MakeTempDir("household-golden") + "/" + kGoldenFile;
        zt::WriteFile(written, first);
        ADD_FAILURE() << "the run differs from " << golden << " at " << difference << "; the new trace is "
                      << written << " (kept with ZT_KEEP_TEST_TMP=1; " << kGoldenUpdateVariable
                      << "=1 rewrites the golden file)";
    }
}

} // namespace
