// The placed object's save: typed values in the record's "state" (made on
// first write, an existing field's type kept), real-time timers completed on
// frames and game ticks, kept across a save and reload of the real save
// file, and the kinds' Serialize and Deserialize.
#include "world/live/MapObject.h"

#include "TestAppEngine.h"
#include "game/Time.h"
#include "qf/VFS.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "savegame/HouseRecord.h"
#include "savegame/SaveGameTestSupport.h"
#include "people/IZebObject.h"
#include "world/live/IPlacedObjectScene.h"
#include "worldview/ui/IconLayer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using serialization::FieldType;

// Drives a placed object through its save record and its timers, with the clock pinned to this
// second so that due times are exact. TimerObject, AlarmScene and MealIcons turn the calls of
// interest into strings, which the tests compare in order. Values and timers go into a record of a
// private database, are read back, and the timers are then ended by frame updates or by moving the
// pinned clock and sending a game tick. The last fixture takes the timers through a real save file
// instead.
constexpr int64_t kPersistenceNow = 1700000000;

// Records what the timers and the save ask of the object and the scene.
class TimerObject : public MapObject {
public:
    TimerObject() : MapObject(Symbol("OBJECT_TEST"), Symbol("timer_object")) {}
    void OnPersistentTimerComplete(const Symbol& eventId) override
    {
        // Noted before the base method runs, so m_Completed holds the events in the order they
        // ended, repeats included; the base behaviour still takes place.
        m_Completed.push_back(eventId.c_str());
        MapObject::OnPersistentTimerComplete(eventId);
    }
    // Reports a single effect, FX_AGE, and only while the test has set m_HasAgeEffect, so a test
    // can attach it without building a real effect.
    bool HasFX(const Symbol& name) const override { return m_HasAgeEffect && name == Symbol("FX_AGE"); }
    // RemoveFX, SetupCot and TurnOnOff stop here without calling the base, so m_Calls shows what
    // was asked for, not a change in the object.
    void RemoveFX(const Symbol& name) override { m_Calls.push_back(std::string("remove ") + name.c_str()); }
    void SetupCot() override { m_Calls.push_back("cot"); }
    void TurnOnOff(bool on) override { m_Calls.push_back(on ? "on" : "off"); }

    std::vector<std::string> m_Completed;
    std::vector<std::string> m_Calls;
    bool m_HasAgeEffect = false;
};

class AlarmScene : public IPlacedObjectScene {
public:
    // Registers itself as the current scene for as long as it lives. The destructor sets null and
    // does not bring back an earlier scene, so the lifetimes of two such scenes must not overlap.
    AlarmScene() { SetCurrent(this); }
    ~AlarmScene() { SetCurrent(nullptr); }
    bool IsTownMapView() const override { return false; }
    MapObject* FindZebToLoad(const Symbol&) override { return nullptr; }
    void BuildZebModels(MapObject&) override {}
    void PlaceLoadedZeb(MapObject&, const Vectormath::Aos::Point3&, int, MapObject*) override {}
    void ChangeBackgroundZebLoads(int) override {}
    void RefreshCotIconVisibility() override { m_Calls.push_back("cot icons"); }
    void CreateBabyAlarm(MapObject*, const TimeValue& delay) override
    {
        // The delay is noted in seconds: a timer of two hours gives "alarm 7200".
        m_Calls.push_back("alarm " + std::to_string(delay.Get(Denomination::kSeconds)));
    }
    void CancelBabyAlarmFor(MapObject*) override { m_Calls.push_back("cancel alarm"); }
    // Null until a test sets it, which is the case of a scene without an icon layer. The layer
    // belongs to the test, not to the scene.
    IconLayer* GetIconLayer() const override { return m_Icons; }
    std::vector<std::string> m_Calls;
    IconLayer* m_Icons = nullptr;
};

// The icon layer, recording the meal-ready icons it is asked to show.
class MealIcons final : public IconLayer {
public:
    void AddMealReadyEffect(MapObject* object, const std::string& iconPath) override
    {
        m_Shown.push_back(std::string(object->GetID().c_str()) + " " + iconPath);
    }
    std::vector<std::string> m_Shown;
};

class MapObjectPersistenceTest : public ::testing::Test {
protected:
    // Time is shared between tests, so TearDown has to release the pinned clock; a later test
    // would otherwise go on reading the second set here.
    void SetUp() override { Time::Get().SetFixedNowUTC(kPersistenceNow); }
    void TearDown() override { Time::Get().ClearFixedNowUTC(); }

    // A record in a database of the test's own.
    ObjectRecord NewRecord() { return ObjectRecord(m_Database.CreateObject()); }

    // Holds the records that NewRecord hands out. As a fixture member it outlives the objects a
    // test body creates on its stack.
    serialization::Database m_Database;
    // Counts the saves that timers ask for; the count runs on through a whole test.
    TestAppEngine m_Engine;
};

// Writes and reads by type: a new field takes the written value's type; an
// existing one keeps its type when the value converts (numbers among
// numbers, symbols and strings among themselves); without a valid record
// nothing is written and every read gives its default.
TEST_F(MapObjectPersistenceTest, ValuesKeepTheirFieldTypeAndConvert)
{
    struct Case {
        const char* m_What;
        // A plain function pointer, so the lambdas in the table can capture nothing. Null means
        // that the tested write finds no field yet.
        void (*m_Before)(MapObject&); // an earlier write, or null
        void (*m_Write)(MapObject&);
        serialization::PrimitiveType m_StoredType;
        const char* m_AsText; // the value read back as text, or null
        // 99 doubles as the mark for "does not read as an integer", so no row may store 99 as a
        // real number.
        int m_AsInt;          // the value read back as an integer (the default 99 when it does not read)
        bool m_AsBool;        // read with the default false
    };
    // The later rows show what an existing field does to a new value. In "int into a bool" the 3
    // is stored as true and reads back as 1; in "64-bit into an int" the 12 survives in a 32-bit
    // field. Text has no conversion to a number, so "text over an int retypes" turns the field
    // into text and the integer read falls back to 99.
    const Case cases[] = {
        { "new int", nullptr, [](MapObject& o) { o.SetPersistentValue("k", 5); }, serialization::TYPE_INT32, nullptr,
          5, true },
        { "new bool", nullptr, [](MapObject& o) { o.SetPersistentValue("k", true); }, serialization::TYPE_BOOL,
          nullptr, 1, true },
        { "new 64-bit", nullptr, [](MapObject& o) { o.SetPersistentValue("k", int64_t(12)); },
          serialization::TYPE_INT64, nullptr, 12, true },
        { "new symbol", nullptr, [](MapObject& o) { o.SetPersistentValue("k", Symbol("SOUND_X")); },
          serialization::TYPE_SYMBOL, "SOUND_X", 99, false },
        { "new text", nullptr, [](MapObject& o) { o.SetPersistentValue("k", "alarm-7"); },
          FieldType::FromCType<CString>().m_Type, "alarm-7", 99, false },
        { "bool into an int", [](MapObject& o) { o.SetPersistentValue("k", 7); },
          [](MapObject& o) { o.SetPersistentValue("k", true); }, serialization::TYPE_INT32, nullptr, 1, true },
        { "int into a bool", [](MapObject& o) { o.SetPersistentValue("k", false); },
          [](MapObject& o) { o.SetPersistentValue("k", 3); }, serialization::TYPE_BOOL, nullptr, 1, true },
        { "64-bit into an int", [](MapObject& o) { o.SetPersistentValue("k", 7); },
          [](MapObject& o) { o.SetPersistentValue("k", int64_t(12)); }, serialization::TYPE_INT32, nullptr, 12, true },
        { "text into a symbol", [](MapObject& o) { o.SetPersistentValue("k", Symbol("A")); },
          [](MapObject& o) { o.SetPersistentValue("k", "B"); }, serialization::TYPE_SYMBOL, "B", 99, false },
        { "symbol into a text", [](MapObject& o) { o.SetPersistentValue("k", "A"); },
          [](MapObject& o) { o.SetPersistentValue("k", Symbol("B")); }, FieldType::FromCType<CString>().m_Type, "B",
          99, false },
        { "text over an int retypes", [](MapObject& o) { o.SetPersistentValue("k", 7); },
          [](MapObject& o) { o.SetPersistentValue("k", "seven"); }, FieldType::FromCType<CString>().m_Type, "seven",
          99, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_What);
        MapObject object;
        // A new record for each row, or the field type left by one row would steer the write of
        // the next.
        object.SetRecord(NewRecord());
        if (c.m_Before)
            c.m_Before(object);
        c.m_Write(object);
        EXPECT_EQ(object.GetRecord().GetState().GetFieldType("k").m_Type, c.m_StoredType);
        if (c.m_AsText) {
            EXPECT_EQ(std::string(object.GetPersistentValue("k", "").c_str()), c.m_AsText);
        }
        int value = 0;
        // The result tells a value that was found from a default that was filled in: rows with
        // text or a symbol expect false here and 99 in value.
        const bool read = object.GetPersistentValue("k", value, 99);
        EXPECT_EQ(value, c.m_AsInt);
        EXPECT_EQ(read, c.m_AsInt != 99);
        // The bool read takes numbers too, with 12 counting as true. Text and symbols do not
        // convert, so those rows get the default, false.
        EXPECT_EQ(object.GetPersistentValue("k", false), c.m_AsBool);

        // The same writes without a record change nothing and read defaults.
        MapObject unsaved;
        if (c.m_Before)
            c.m_Before(unsaved);
        c.m_Write(unsaved);
        EXPECT_FALSE(unsaved.HasValidRecord());
        EXPECT_EQ(unsaved.GetPersistentValue("k", 42), 42);
        // value still holds what the saved object gave, 5 in the first row, so this also shows
        // that a failed read overwrites it with the default.
        EXPECT_FALSE(unsaved.GetPersistentValue("k", value, 99));
        EXPECT_EQ(value, 99);
        // The default is true here and false in the read above, so a read that ignored its default
        // could not pass both.
        EXPECT_TRUE(unsaved.GetPersistentValue("k", true));
        EXPECT_EQ(unsaved.GetPersistentValue("k", Symbol("DEF")), Symbol("DEF"));
        EXPECT_EQ(std::string(unsaved.GetPersistentValue("k", "def").c_str()), "def");
    }
}

// Frames count down every timer under four whole seconds (3500 ms included,
// which neither rule of frames up to 3000 ms nor game ticks from 4 s would
// end); longer ones end on the first game tick after start + length.
TEST_F(MapObjectPersistenceTest, ShortTimersEndOnFramesAndLongOnesOnGameTicks)
{
    struct Case {
        int m_LengthMs;
        int m_FramesOf100Ms; // frames until it ends, -1: frames never end it
        int64_t m_TickAfter;  // seconds after the start of the first tick that ends it, -1 for none
    };
    // With frames of 100 ms, 2000 ms takes 20 of them; 3999 ms has 99 ms left after 39, so the
    // 40th ends it. 4000 ms is four whole seconds and waits for a game tick: its end is start + 4,
    // and the first tick to end it comes at start + 5, because the end must be passed and not
    // merely reached.
    const Case cases[] = {
        { 2000, 20, -1 }, { 3000, 30, -1 }, { 3500, 35, -1 }, { 3999, 40, -1 }, { 4000, -1, 5 }, { 3600000, -1, 3601 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_LengthMs);
        // The row before may have moved the clock, and this row's expected end is counted from
        // kPersistenceNow.
        Time::Get().SetFixedNowUTC(kPersistenceNow);
        TimerObject object;
        object.StartPersistentTimer(Symbol("EVENT_T"), TimeValue(c.m_LengthMs, Denomination::kMilliseconds), false);
        int frames = 0;
        // A hundred frames make ten seconds, more than any length that frames may end, so the cap
        // is what stops the loop for the long timers. The clock stands still meanwhile, which
        // leaves the frames as the one thing that can end a timer here.
        while (object.HasPersistentTimerData(Symbol("EVENT_T")) && frames < 100) {
            object.UpdatePersistentTimersOnUpdate(100);
            ++frames;
        }
        if (c.m_FramesOf100Ms >= 0) {
            EXPECT_EQ(frames, c.m_FramesOf100Ms);
            EXPECT_EQ(object.m_Completed, std::vector<std::string>{ "EVENT_T" });
            continue;
        }
        EXPECT_TRUE(object.HasPersistentTimerData(Symbol("EVENT_T")));
        // One second before m_TickAfter is exactly start + length, 4 seconds in the 4000 ms row
        // and 3600 in the hour's row. A tick at that moment must leave the timer running.
        Time::Get().SetFixedNowUTC(kPersistenceNow + c.m_TickAfter - 1);
        object.UpdatePersistentTimersOnGameTick();
        EXPECT_TRUE(object.m_Completed.empty()) << "not yet past its end";
        Time::Get().SetFixedNowUTC(kPersistenceNow + c.m_TickAfter);
        object.UpdatePersistentTimersOnGameTick();
        EXPECT_EQ(object.m_Completed, std::vector<std::string>{ "EVENT_T" });
    }
}

// The save requests are a running total, so each expected count builds on the one before: 1 after
// the first start, still 1 after the refused one, 3 after two more, then 6 and 8 after the quick
// completions.
TEST_F(MapObjectPersistenceTest, DuplicateStartsQuickCompletionAndTheUnsetEntry)
{
    TimerObject object;
    object.SetRecord(NewRecord());
    object.StartPersistentTimer(Symbol("EVENT_A"), TimeValue(10, Denomination::kSeconds), false);
    EXPECT_EQ(m_Engine.GetSaveRequests(), 1);
    object.StartPersistentTimer(Symbol("EVENT_A"), TimeValue(20, Denomination::kSeconds), false);
    EXPECT_EQ(object.GetPersistentTimers().size(), 1u) << "a second start without duplicates changes nothing";
    EXPECT_EQ(m_Engine.GetSaveRequests(), 1);
    // Still 10 seconds: the refused start did not put its own 20 in place of the first length.
    EXPECT_EQ(object.GetPersistentTimerData(Symbol("EVENT_A")).m_Length.Get(Denomination::kSeconds), 10);
    // With duplicates allowed, EVENT_A is listed a second time, so one event id can stand for
    // several timers.
    object.StartPersistentTimer(Symbol("EVENT_A"), TimeValue(30, Denomination::kSeconds), true);
    object.StartPersistentTimer(Symbol("EVENT_B"), TimeValue(30, Denomination::kSeconds), true);
    EXPECT_EQ(object.GetPersistentTimers().size(), 3u);
    EXPECT_EQ(m_Engine.GetSaveRequests(), 3);

    // A lookup that finds nothing returns an entry by value with m_Unset set. That flag is what
    // tells it from a real timer whose length is zero.
    const MapObject::TimerData unset = object.GetPersistentTimerData(Symbol("EVENT_NONE"));
    EXPECT_TRUE(unset.m_Unset);
    EXPECT_EQ(unset.m_EventID, Symbol());
    EXPECT_EQ(unset.m_Length.GetMilliseconds(), 0);
    EXPECT_FALSE(object.GetPersistentTimerData(Symbol("EVENT_B")).m_Unset);

    // Both EVENT_A timers complete at once; each completion asks for a save,
    // and the quick completion once more.
    object.QuickCompletePersistentTimer(Symbol("EVENT_A"));
    EXPECT_EQ(object.m_Completed, (std::vector<std::string>{ "EVENT_A", "EVENT_A" }));
    EXPECT_EQ(object.GetPersistentTimers().size(), 1u);
    EXPECT_EQ(m_Engine.GetSaveRequests(), 6);
    object.QuickCompletePersistentTimer(Symbol("EVENT_B"));
    // 6 before, one for the completion of EVENT_B and one for the call itself make 8.
    EXPECT_EQ(m_Engine.GetSaveRequests(), 8);
    object.QuickCompletePersistentTimer(Symbol("EVENT_B"));
    EXPECT_EQ(m_Engine.GetSaveRequests(), 8) << "an empty list asks for no save";
}

TEST_F(MapObjectPersistenceTest, InfantAndAgeCompletions)
{
    // The scene has to exist before the timer starts, because starting the infant timer already
    // calls it: the cot icons are refreshed, then the alarm is set for the timer's full length.
    AlarmScene scene;
    TimerObject cot;
    cot.SetRecord(NewRecord());
    cot.StartPersistentTimer(Symbol("EVENT_INFANT_TIMER"), TimeValue(2, Denomination::kHours), false);
    EXPECT_EQ(scene.m_Calls, (std::vector<std::string>{ "cot icons", "alarm 7200" }));
    EXPECT_FALSE(cot.GetPersistentValue("infant_ready_for_maz", false));
    // The end lies at 7200 seconds and has to be passed, hence 7201.
    Time::Get().SetFixedNowUTC(kPersistenceNow + 7201);
    cot.UpdatePersistentTimersOnGameTick();
    // The flag is kept in the record, so this read depends on the SetRecord above; without a
    // record it would give the default.
    EXPECT_TRUE(cot.GetPersistentValue("infant_ready_for_maz", false));
    EXPECT_EQ(scene.m_Calls, (std::vector<std::string>{ "cot icons", "alarm 7200", "cot icons", "cancel alarm" }));

    // FX_AGE sets the cot up only while the effect is attached.
    cot.QuickCompletePersistentTimer(Symbol("FX_AGE"));
    // The call above found no FX_AGE timer to complete. This timer does run, but it is completed
    // while m_HasAgeEffect is still false, so the cot is left alone.
    cot.StartPersistentTimer(Symbol("FX_AGE"), TimeValue(1, Denomination::kSeconds), false);
    cot.QuickCompletePersistentTimer(Symbol("FX_AGE"));
    EXPECT_TRUE(cot.m_Calls.empty());
    cot.m_HasAgeEffect = true;
    cot.StartPersistentTimer(Symbol("FX_AGE"), TimeValue(1, Denomination::kSeconds), false);
    // One frame of 1000 ms uses up the whole second. The effect must be removed before the cot is
    // set up, and the order of the strings checks that.
    cot.UpdatePersistentTimersOnUpdate(1000);
    EXPECT_EQ(cot.m_Calls, (std::vector<std::string>{ "remove FX_AGE", "cot" }));
}

// A damaged "persistent_timers" (not an array, or elements of the wrong
// kind, lengths below zero, starts in the future) reads as timers that end.
TEST_F(MapObjectPersistenceTest, DamagedTimerRecordsGiveNoTimersOrTimersThatEnd)
{
    TimerObject object;
    object.SetRecord(NewRecord());
    // Puts a number where the array of timers belongs; loading must then give an empty list.
    object.GetRecord().CreateState().Set<int32_t>("persistent_timers", 5);
    object.DeserializePersistentTimers();
    EXPECT_TRUE(object.GetPersistentTimers().empty());
    object.StartPersistentTimer(Symbol("EVENT_A"), TimeValue(5, Denomination::kSeconds), false);
    object.SerializePersistentTimers();
    // Saving puts an array in place of the number, so a damaged field does not keep later timers
    // from being stored.
    EXPECT_EQ(object.GetRecord().GetState().GetArray("persistent_timers").Size(), 1);

    // This refers to the array inside the record, so what is set below is what the next load
    // reads. Element 0, which held EVENT_A, is overwritten.
    serialization::Array timers = object.GetRecord().GetState().GetArray("persistent_timers");
    timers.Resize(2);
    serialization::Object future = m_Database.CreateObject();
    future.Set<Symbol>("eventid", Symbol("EVENT_FUTURE"));
    // Taken as stored, this start would put the end at kPersistenceNow + 1000010. The tick at + 11
    // below must end the timer all the same, so a start in the future has to be pulled back to the
    // present.
    future.Set<int64_t>("start", kPersistenceNow + 1000000);
    future.Set<int32_t>("timer_length", 10);
    timers.Set(0, future);
    serialization::Object negative = m_Database.CreateObject();
    negative.Set<Symbol>("eventid", Symbol("EVENT_NEGATIVE"));
    // No start is written for this one. A length below zero counts as used up, so the first frame
    // ends it, even one of 16 ms.
    negative.Set<int32_t>("timer_length", -50);
    timers.Set(1, negative);
    object.DeserializePersistentTimers();
    // Loading replaces the timers in memory: EVENT_A, which was running until now, is gone and the
    // two stored ones remain.
    ASSERT_EQ(object.GetPersistentTimers().size(), 2u);
    object.UpdatePersistentTimersOnUpdate(16);
    EXPECT_EQ(object.m_Completed, std::vector<std::string>{ "EVENT_NEGATIVE" });
    Time::Get().SetFixedNowUTC(kPersistenceNow + 11);
    object.UpdatePersistentTimersOnGameTick();
    EXPECT_EQ(object.m_Completed, (std::vector<std::string>{ "EVENT_NEGATIVE", "EVENT_FUTURE" }));
}

TEST_F(MapObjectPersistenceTest, SwitchedKindsSaveOnAndALampUnderAutomaticLightIsNotSwitched)
{
    struct Case {
        const char* m_What;
        bool m_AutoLight;
        bool m_Lamp;
        std::vector<std::string> m_Switched;
    };
    const Case cases[] = {
        { "lamp under automatic light", true, true, {} },
        { "lamp switched by hand", false, true, { "on" } },
        { "switchable device", true, false, { "on" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_What);
        TimerObject object;
        object.SetRecord(NewRecord());
        class LampType final : public IObjectType {
        public:
            const Symbol& GetID() const override { return m_ID; }
            bool IsType(const Symbol& type) const override
            {
                return type == m_ID || (m_Lamp && type == Symbol("OBJECT_ABSTRACT_LAMP"));
            }
            int32_t GetQuality() const override { return 0; }
            float GetXPFactor() const override { return 0.0f; }
            Symbol m_ID { "OBJECT_TEST_SWITCH" };
            bool m_Lamp = false;
        } type;
        type.m_Lamp = c.m_Lamp;
        object.SetObjectType(&type);
        // A lamp is known by its type alone and the device by its TurnsOn flag alone, so each of
        // the two ways to be switchable is tried by itself.
        object.SetObjectFlags(c.m_Lamp ? 0u : uint32_t(MapObject::TurnsOn));
        object.SetRuntimeFlag(MapObject::kRuntimeFlagOn, true);
        // Serialize turns the runtime flag into the saved "on". "autolight" is added afterwards,
        // and Deserialize weighs the two: with both set the lamp is left alone, while the device
        // is still switched on.
        object.Serialize();
        EXPECT_TRUE(object.GetPersistentValue("on", false));
        object.SetPersistentValue("autolight", c.m_AutoLight);
        object.Deserialize();
        EXPECT_EQ(object.m_Calls, c.m_Switched);
        // type is declared after object and so is destroyed before it; the object has to let go of
        // it first.
        object.SetObjectType(nullptr);
    }
}

TEST_F(MapObjectPersistenceTest, AStoveRestoredWithAMealShowsItReady)
{
    // The lookup from meal to icon is shared by the whole program and would outlast the test, so
    // it is taken out again at the end. It returns null for a meal it does not know, and the stove
    // is expected to report that meal as ready even so.
    IZebObject::InstallMealIcon([](const Symbol& meal) -> const char* {
        return meal == Symbol("MEAL_BIRTHDAYCAKE") ? "meal_birthdaycake.png" : nullptr;
    });
    struct Case {
        const char* m_What;
        bool m_Stove;
        const char* m_Meal; // stored as "meal_made", or null
        bool m_IconLayer;
        std::vector<std::string> m_Shown;
    };
    const Case cases[] = {
        { "a stove with a meal", true, "MEAL_BIRTHDAYCAKE", true, { "stove_1 meal_birthdaycake.png" } },
        { "a meal the people know no icon of", true, "MEAL_UNKNOWN", true, { "stove_1 " } },
        { "a stove without a meal", true, nullptr, true, {} },
        { "a stove with an empty meal", true, "", true, {} },
        { "a meal on something else", false, "MEAL_BIRTHDAYCAKE", true, {} },
        { "no icon layer", true, "MEAL_BIRTHDAYCAKE", false, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_What);
        AlarmScene scene;
        MealIcons icons;
        // Without a layer there is nowhere to show the icon, and Deserialize has to get by
        // although the stove holds a meal.
        scene.m_Icons = c.m_IconLayer ? &icons : nullptr;
        class StoveType final : public IObjectType {
        public:
            const Symbol& GetID() const override { return m_ID; }
            bool IsType(const Symbol& type) const override
            {
                return type == m_ID || (m_Stove && type == Symbol("OBJECT_ABSTRACT_STOVE"));
            }
            int32_t GetQuality() const override { return 0; }
            float GetXPFactor() const override { return 0.0f; }
            Symbol m_ID { "OBJECT_TEST_STOVE" };
            bool m_Stove = false;
        } type;
        type.m_Stove = c.m_Stove;
        TimerObject object;
        object.SetID(Symbol("stove_1"));
        object.SetRecord(NewRecord());
        object.SetObjectType(&type);
        // A null m_Meal leaves "meal_made" unwritten, which is the stove that never made anything.
        if (c.m_Meal)
            object.SetPersistentValue("meal_made", c.m_Meal);
        object.Deserialize();
        EXPECT_EQ(icons.m_Shown, c.m_Shown);
        EXPECT_TRUE(object.m_Calls.empty()) << "the stove is not switched";
        object.SetObjectType(nullptr);
    }
    IZebObject::InstallMealIcon(nullptr);
    EXPECT_STREQ(IZebObject::GetMealIcon(Symbol("MEAL_BIRTHDAYCAKE")), "");
}

// Timers written into the starter household's save (the new-game template), saved as a generation
// of the save file, loaded by a new start and read back: lengths in whole
// seconds, the long ones ended by the first game tick after their end.
class MapObjectSaveFileTest : public test::SaveGameTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so the mount and the pinned clock
        // fall within its lifetime. The mount is what makes the starter save readable as
        // /saves/default.sb.
        test::SaveGameTest::SetUp();
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR "/savegames", "/saves");
        Time::Get().SetFixedNowUTC(kPersistenceNow);
    }
    void TearDown() override
    {
        Time::Get().ClearFixedNowUTC();
        test::SaveGameTest::TearDown();
    }

    // Uses EXPECT and not ASSERT, because a fatal assertion can't return from a function that has
    // a result. When the house is missing it gives an empty record, which the HasValidRecord check
    // after the first call turns into a stop.
    static ObjectRecord FirstObject(SaveGame& game)
    {
        const auto house = game.GetHouseRecord(Symbol("HOUSE_PLAYER_HOME"));
        EXPECT_NE(house, nullptr);
        EXPECT_GT(house ? house->GetObjectCount() : 0, 0);
        return house ? house->GetObject(0) : ObjectRecord();
    }
};

TEST_F(MapObjectSaveFileTest, TimersSurviveASaveAndReloadAndEndInTime)
{
    struct Case {
        const char* m_Event;
        int m_LengthMs;
        int m_SavedSeconds;
    };
    // The saved seconds are cut off, not rounded: 3500 and 3999 ms both come back as 3.
    const Case cases[] = {
        { "EVENT_2S", 2000, 2 }, { "EVENT_3000", 3000, 3 }, { "EVENT_3500", 3500, 3 },
        { "EVENT_3999", 3999, 3 }, { "EVENT_4000", 4000, 4 }, { "EVENT_1H", 3600000, 3600 },
    };
    {
        // The inner block ends this SaveGame and its object before the file is opened again, so
        // the timers checked further down come from the saved file and not from memory.
        SaveGame game(VFS::GetVFS()->OpenInputStream(CString("/saves/default.sb")));
        ASSERT_TRUE(game.IsLoaded());
        TimerObject object;
        object.SetRecord(FirstObject(game));
        ASSERT_TRUE(object.HasValidRecord());
        for (const Case& c : cases)
            object.StartPersistentTimer(Symbol(c.m_Event), TimeValue(c.m_LengthMs, Denomination::kMilliseconds), false);
        object.Serialize();
        ASSERT_TRUE(game.Save());
    }
    ASSERT_TRUE(SaveGame::ReopenSafeSaveFile());
    const std::shared_ptr<SaveGame> loaded = LoadOne();
    ASSERT_NE(loaded, nullptr);
    TimerObject object;
    object.SetRecord(FirstObject(*loaded));
    object.Deserialize();
    // Asserted, since the loop below uses the table's row numbers as indexes into the list.
    ASSERT_EQ(object.GetPersistentTimers().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const MapObject::TimerData& timer = object.GetPersistentTimers()[i];
        EXPECT_EQ(timer.m_EventID, Symbol(cases[i].m_Event));
        EXPECT_EQ(timer.m_Length.Get(Denomination::kSeconds), cases[i].m_SavedSeconds);
        // The start is stored as a moment of real time, so a long timer still ends at the same
        // moment after a reload.
        EXPECT_EQ(timer.m_Start, kPersistenceNow);
    }
    // Three seconds of frames end every timer saved shorter than four.
    for (int frame = 0; frame < 30; ++frame)
        object.UpdatePersistentTimersOnUpdate(100);
    // 30 frames of 100 ms make 3000 ms, enough for the 3500 and 3999 ms timers too now that both
    // were saved as 3 seconds. EVENT_2S ends at frame 20 and the other three at frame 30, in the
    // order they were started.
    EXPECT_EQ(object.m_Completed,
              (std::vector<std::string>{ "EVENT_2S", "EVENT_3000", "EVENT_3500", "EVENT_3999" }));
    // The four-second timer is due at + 4, so + 5 is the first whole second past its end; the
    // hour's timer must outlast this tick.
    Time::Get().SetFixedNowUTC(kPersistenceNow + 5);
    object.UpdatePersistentTimersOnGameTick();
    EXPECT_EQ(object.m_Completed.back(), "EVENT_4000");
    Time::Get().SetFixedNowUTC(kPersistenceNow + 3600);
    object.UpdatePersistentTimersOnGameTick();
    EXPECT_EQ(object.GetPersistentTimers().size(), 1u) << "the hour is not yet past";
    Time::Get().SetFixedNowUTC(kPersistenceNow + 3601);
    object.UpdatePersistentTimersOnGameTick();
    EXPECT_TRUE(object.GetPersistentTimers().empty());
    EXPECT_EQ(object.m_Completed.back(), "EVENT_1H");
}

} // namespace
} // namespace qf::app
