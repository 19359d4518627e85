// Phase timings: the timing table read from its database, the lengths of
// animations, phases and actions, the cycles a loop phase needs, and how far
// a person has come through its current action. Definitions, object types and
// the table come from databases written by the test; the animation data is
// written by the model recipe writer, as the content build writes it.
#include "people/live/PhaseTimings.h"

#include "ModelRecipe.h"
#include "TestSupport.h"
#include "data/MealFactory.h"
#include "definitions/Action.h"
#include "definitions/ActionFactory.h"
#include "definitions/StoredEnumTestSupport.h"
#include "game/Time.h"
#include "people/ActionLength.h"
#include "people/live/PhaseTimingData.h"
#include "people/live/ZebObject.h"
#include "qf/MemoryBuffer.h"
#include "qf/MemoryBufferStream.h"
#include "qf/serialization/BoundEnumLayout.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Enum.h"
#include "qf/serialization/EnumLayout.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectFactoryTestSupport.h"
#include "symbols/UpdatableDatabase.h"
#include "world/model/AnimData3D.h"
#include "world/model/AnimDataTestFile.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

// The clips of the people's animation data, at 25 frames a second.
struct TimingClip {
    // Used twice: as the clip's name in the recipe and as the symbol the tests look up, so both
    // sides stay in step.
    const char* m_Name;
    // The frame of the clip's last key. The first key is at 0, so at 25 frames a second the clip
    // lasts 40 ms per frame. Many expected lengths below are literals built on these counts, so
    // changing ANIM_IDLE from 50 also breaks ACTION_T_PAIR's 4000.
    int m_Frames;
};
const TimingClip kTimingClips[] = {
    {"ANIM_IDLE", 50},        // 2000 ms
    {"ANIM_WALK", 25},        // 1000 ms
    {"ANIM_CHAT", 30},        // 1200 ms
    {"ANIM_SOAK_INTRO", 10},  // 400 ms
    {"ANIM_SOAK_LOOP", 100},  // 4000 ms
    {"ANIM_SOAK_OUTRO", 15},  // 600 ms
    {"ANIM_STEP", 1},         // 40 ms
};

// In seconds. The completion test multiplies it by 1000 for millisecond times, which needs the
// 64-bit type: the product is far past the 32-bit range.
constexpr int64_t kTimingNow = 1700000000;

// The model recipe of a node with the clips, at `fps` (none: the writer's
// own rate).
std::string TimingRecipe(const char* fps)
{
    std::string clips;
    for (const TimingClip& clip : kTimingClips) {
        // The comma goes in front of each clip but the first, since JSON allows none after the
        // last.
        if (!clips.empty())
            clips += ",";
        // The same number serves as the clip's length, the frame of its last key and the x offset
        // reached there, so the keys span the whole clip.
        const std::string frames = std::to_string(clip.m_Frames);
        clips += std::string(R"({"name": ")") + clip.m_Name + R"(", "frames": )" + frames +
                 R"(, "keys": [{"node": "USERID_NODE_TIMING", "property": "translate", "frames": [[0, 0, 0, 0], [)" +
                 frames + R"(, 0, 0, 1]]}]})";
    }
    // `fps` is pasted in unquoted, so it has to be text that reads as a JSON number, such as "30".
    // With null the key is left out altogether.
    return std::string(R"({"name": "timing", )") + (fps ? std::string(R"("fps": )") + fps + ", " : "") +
           R"("children": [{"name": "USERID_NODE_TIMING", "box": {"size": [4, 4, 4]}}], "clips": [)" + clips + "]}";
}

// Returns the saved bytes of the database, or an empty string when saving fails. The string is
// only a byte container here.
std::string TimingImage(serialization::Database& database)
{
    MemoryBuffer buffer;
    MemoryBufferStream stream(buffer);
    if (!database.Save(stream))
        return std::string();
    // Built from pointer and size, because a binary image may contain zero bytes at which a plain
    // C string would end.
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize());
}

// One row of the timing table. The defaults let a row name just its phase and type, and keys left
// at their default are not written at all.
struct TimingEntry {
    const char* m_Phase;
    const char* m_Type;
    const char* m_Animation = nullptr;
    // Zero means no "value" key, so a row cannot store an explicit 0.
    int32_t m_Value = 0;
};

std::string TimingTableImage(std::initializer_list<TimingEntry> entries)
{
    serialization::Database database;
    // The "phases" array hangs off the root; each entry becomes one object in it, in the order of
    // the list.
    serialization::Array phases = test::ObjectArray(database.GetRoot(), "phases");
    for (const TimingEntry& entry : entries) {
        serialization::Object element = test::AppendObject(phases);
        element.Set("phaseid", Symbol(entry.m_Phase));
        element.Set("type", Symbol(entry.m_Type));
        if (entry.m_Animation)
            element.Set("animation", Symbol(entry.m_Animation));
        if (entry.m_Value)
            element.Set<int32_t>("value", entry.m_Value);
    }
    return TimingImage(database);
}

// An actions database whose flag enum names only what these tests use.
class TimingActions {
public:
    // The flag enum has to exist before the first Add, because Add turns flag names into stored
    // bits through m_Flags.
    TimingActions() : m_Database(std::make_shared<serialization::Database>())
    {
        m_Flags = test::AddStoredEnum(*m_Database, "ActionFlag", {"SupportAction", "Idle"});
        m_Entries = test::ObjectArray(m_Database->GetRoot(), "actions");
    }

    // Returns the new action's object so that the caller can hang phases on it with Phase. The ids
    // in `flags` have to be among the names given to the enum in the constructor.
    serialization::Object Add(const char* id, std::initializer_list<const char*> flags = {})
    {
        serialization::Object entry = test::AppendObject(m_Entries);
        entry.Set("actionid", Symbol(id));
        entry.Set("flags", test::StoredBits(m_Flags, flags));
        return entry;
    }
    // A phase; a loop time of -1 is stored as "unset".
    static serialization::Object Phase(serialization::Object action, const char* id, int32_t loopTime = 0,
                                       const char* anim = nullptr)
    {
        // Runs once per phase, so a second call for the same action has to append to the array the
        // first one made. ACTION_T_PAIR's 4000 ms depends on both of its phases being kept.
        serialization::Object phase = test::AppendObject(test::ObjectArray(action, "phases"));
        phase.Set("phaseid", Symbol(id));
        // Written even when 0, so a phase with no loop time and one whose time is unset (-1) are
        // separate cases in the data.
        phase.Set<int32_t>("loop_time", loopTime);
        if (anim)
            phase.Set("anim", Symbol(anim));
        return phase;
    }
    // Gives the phase its "phase_extra" object, where keys such as "sequence_count" and
    // "loop_repeats" go.
    serialization::Object Extra(serialization::Object phase)
    {
        serialization::Object extra = m_Database->CreateObject();
        phase.Set("phase_extra", extra);
        // Fetched back from the phase instead of returning `extra`, so that what the caller sets
        // lands in the object the phase holds.
        return phase.GetObject("phase_extra");
    }

    // Shared ownership, because WriteActions hands the database to the factory from a builder that
    // is a local variable.
    std::shared_ptr<serialization::Database> Get() const { return m_Database; }

private:
    // Declared before the enum and the array that belong to it, so it is built first and released
    // last.
    std::shared_ptr<serialization::Database> m_Database;
    serialization::Enum m_Flags;
    serialization::Array m_Entries;
};

// A person whose animation choices are fixed: the loop stages and the chat
// pick the clips above, whatever the movement work later chooses; whether
// it does something significant is the test's.
class TimedPerson : public ZebObject {
public:
    TimedPerson() : ZebObject(nullptr, nullptr) {}

    // Set through m_Significant, so a test can ask for progress while the person does nothing
    // significant.
    bool DoingSignificantAction() const override { return m_Significant; }
    Symbol GetChatAnimation(const ObjectType* partnerType) const override
    {
        (void)partnerType;
        return Symbol("ANIM_CHAT");
    }
    // Stage 0 is the intro and stage 2 the outro; other stages are the repeated middle. There an
    // index of -1 asks for the one loop clip, and another index asks for a step of a sequence,
    // which is the same 40 ms clip for each step.
    Symbol LoopAnimGetAnimForStage(const Phase& phase, int stage, int index) const override
    {
        (void)phase;
        if (stage == 0)
            return Symbol("ANIM_SOAK_INTRO");
        if (stage == 2)
            return Symbol("ANIM_SOAK_OUTRO");
        return index == -1 ? Symbol("ANIM_SOAK_LOOP") : Symbol("ANIM_STEP");
    }

    // Makes `action` the current entry, at `phaseIndex`.
    ActionData& Run(const Action* action, int phaseIndex = 0)
    {
        // Dropping the old entries makes the new one the current action and releases whatever
        // person the old ones pointed to.
        m_ActionQueue.clear();
        auto entry = std::make_shared<ActionData>(action);
        entry->m_PhaseIndex = phaseIndex;
        // A null action or a negative index leaves the entry without a current phase instead of
        // looking one up.
        if (action && phaseIndex >= 0)
            entry->m_CurrentPhase = action->GetPhase(phaseIndex);
        m_ActionQueue.push_back(entry);
        // A length kept from the previous action would otherwise be taken for this one's, as the
        // case "the cached length" shows: a non-zero value wins over the sum of the phases.
        m_ActionLength = 0;
        // The queue owns the entry, so the reference is good until the next Run or until the queue
        // is cleared. Tests use it at once to set m_Arg1 or m_Arg4.
        return *entry;
    }

    bool m_Significant = true;
};

// Gives each test its own files, factories and timing table. The code under test reaches the
// factories and the table through global instance pointers, so SetUp points those at the fixture's
// members and TearDown puts the earlier ones back.
class PhaseTiming : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The cache is global and may still hold clips from another test. It is emptied here and
        // again in TearDown, so lengths come from the files written below.
        AnimData3D::ClearCache();
        // Progress measured against the clock, such as a running loop timer, needs a time that
        // stands still to have an exact expected value.
        Time::Get().SetFixedNowUTC(kTimingNow);
        WriteAnimationData();
        WriteObjectTypes();
        WriteTimingTable();
        WriteActions();
        // The old pointer has to be saved before it is overwritten, or TearDown would have nothing
        // to restore.
        m_PreviousActions = ActionFactory::m_Instance;
        ActionFactory::m_Instance = &m_Actions;
        m_PreviousMeals = MealFactory::m_Instance;
        MealFactory::m_Instance = &m_Meals;
        serialization::Database meals;
        serialization::Object soup = meals.CreateObject();
        soup.Set("object_id", Symbol("OBJECT_MEAL_SOUP"));
        // In seconds: the 12000 ms cooking phase and the 3 cycles of 4000 ms expected for the soup
        // both come from this number.
        soup.Set<int32_t>("time_to_cook", 12);
        m_Meals.AddMeal(soup);
    }
    void TearDown() override
    {
        // The factories and the table are members of the fixture and are destroyed after this
        // runs. Leaving the globals on them would give later tests dangling pointers.
        ActionFactory::m_Instance = m_PreviousActions;
        MealFactory::m_Instance = m_PreviousMeals;
        PhaseTimingData::m_Instance = m_PreviousTable;
        // One test installs the length function, which is global. Without this, that test's own
        // first check, that nothing is installed, would depend on what ran before it.
        SetActionLengthFunction(nullptr);
        Time::Get().ClearFixedNowUTC();
        AnimData3D::ClearCache();
    }

    void WriteAnimationData()
    {
        // Two files with the same clips, one at the writer's own rate and one at 30 frames a
        // second, so a difference in length can come from the rate alone.
        for (const auto& [name, fps] : {std::pair<const char*, const char*>{"person", nullptr}, {"thirty", "30"}}) {
            std::vector<uint8_t> scene;
            std::vector<uint8_t> animData;
            std::string error;
            // Build fills both outputs, but lengths need the animation data alone, so the scene is
            // not saved.
            ASSERT_TRUE(zm3g::ModelRecipe::Build(TimingRecipe(fps), zm3g::GraphOptions(), scene, animData, error))
                << error;
            ASSERT_TRUE(test::AnimDataFile::WriteFile(m_Dir + "/" + name + ".bin", animData));
        }
        // Files the recipe writer never makes: damaged or downloaded data.
        struct Damaged {
            const char* m_Name;
            float m_FPS;
            uint32_t m_Start;
            uint32_t m_End;
        };
        // With "still" the rate is 0. With "slow" the rate of 0.5 has no whole part, so it also
        // counts as no rate. With "backwards" the end lies before the start: (2 - 10) x 1000 / 25
        // = -320 ms.
        const Damaged damaged[] = {{"still", 0.0f, 0, 50}, {"slow", 0.5f, 0, 50}, {"backwards", 25.0f, 10, 2}};
        for (const Damaged& file : damaged) {
            test::AnimModelRow model;
            model.m_FPS = file.m_FPS;
            test::AnimChannelRow channel;
            channel.m_Id = "ANIM_IDLE";
            channel.m_StartFrame = file.m_Start;
            channel.m_EndFrame = file.m_End;
            // A single channel is enough, since the damaged files are asked for ANIM_IDLE and
            // nothing else.
            model.m_Channels = {channel};
            ASSERT_TRUE(
                test::AnimDataFile::WriteFile(m_Dir + "/" + file.m_Name + ".bin", test::AnimDataFile::Write(model)));
        }
    }

    void WriteObjectTypes()
    {
        test::ObjectsDatabaseBuilder types;
        // Type to file name. "absent" is written by neither loop of WriteAnimationData, which
        // makes OBJECT_MISSING_FILE a type whose file cannot be found.
        const std::pair<const char*, const char*> animated[] = {
            {"OBJECT_ADULT", "person"}, {"OBJECT_THIRTY", "thirty"}, {"OBJECT_STILL", "still"},
            {"OBJECT_SLOW", "slow"},    {"OBJECT_BACKWARDS", "backwards"}, {"OBJECT_MISSING_FILE", "absent"},
        };
        for (const auto& [id, file] : animated)
            types.AddType(id).Set("animation_file", ("@" + m_Dir + "/" + file + ".bin").c_str());
        // No "animation_file" for this type or the next, so a person of this type has no clip
        // lengths of its own. The bath test gets its 30 s from a loop timer instead.
        types.AddType("OBJECT_TODDLER");
        types.AddType("OBJECT_NO_FILE");
        // Quality 2 is the medium case and the ring's 3 the expensive one when a loop phase picks
        // its time by quality.
        types.AddType("OBJECT_TUB").Set<int32_t>("quality", 2);
        serialization::Object ring = types.AddType("OBJECT_RING");
        ring.Set<int32_t>("quality", 3);
        serialization::Object extra = types.GetDatabase().CreateObject();
        // The loop count a proposal takes from its ring. It differs from the 6 cycles that the
        // phase's 25 s would give, so the test can tell which was used.
        extra.Set<int32_t>("loops", 4);
        ring.Set("extra", extra);
        ASSERT_TRUE(zt::WriteFile(m_Dir + "/objects.sb", types.Image()));
        // The types are read back from the file just saved, so the write has to come first.
        ASSERT_TRUE(m_Types.GetObjectsDatabase().Reload(CString(("@" + m_Dir + "/objects.sb").c_str())));
    }

    void WriteTimingTable()
    {
        // PHASE_DOLOOP, PHASE_ENDLOOP, PHASE_ENDACTION and PHASE_INVOKESUBACTION have no row on
        // purpose of the sums below: their effect shows in the length of an action, not in a
        // timing type.
        ASSERT_TRUE(zt::WriteFile(m_Dir + "/phase_timings.sb",
                                  TimingTableImage({
                                      {"PHASE_TEST_IDLE", "ANIMATION", "ANIM_IDLE"},
                                      {"PHASE_TEST_WALK", "ANIMATION", "ANIM_WALK"},
                                      {"PHASE_TEST_VALUE", "VALUE", nullptr, 700},
                                      {"PHASE_TEST_NOW", "INSTANTANEOUS"},
                                      {"PHASE_TEST_ODD", "SOMETIMES", "ANIM_IDLE"},
                                      {"PHASE_TEST_TIMER", "CODE"},
                                      {"PHASE_INJECTACTION", "CODE"},
                                      {"PHASE_SINGLEANIM", "CODE"},
                                      {"PHASE_TALK", "CODE"},
                                      {"PHASE_LOOPANIM", "CODE"},
                                      {"PHASE_SUPPORTANIM", "CODE"},
                                      {"PHASE_COMPETE", "CODE"},
                                      {"PHASE_RANDOMANIM", "CODE"},
                                  })));
        // The fixture's table is filled before it becomes the global one, and the previous pointer
        // is kept for TearDown.
        m_PreviousTable = PhaseTimingData::m_Instance;
        m_Table.AddDatabase(TablePath());
        PhaseTimingData::m_Instance = &m_Table;
    }

    // Writes the actions whose lengths the tests expect as literals. With idle at 2000 ms and walk
    // at 1000 ms, ACTION_T_SEQ is 3000 and ACTION_T_PAIR 4000.
    void WriteActions()
    {
        TimingActions actions;
        TimingActions::Phase(actions.Add("ACTION_T_NOENTRY"), "PHASE_TEST_UNKNOWN");
        serialization::Object pair = actions.Add("ACTION_T_PAIR");
        TimingActions::Phase(pair, "PHASE_TEST_IDLE");
        TimingActions::Phase(pair, "PHASE_TEST_IDLE");
        serialization::Object sequence = actions.Add("ACTION_T_SEQ");
        TimingActions::Phase(sequence, "PHASE_TEST_IDLE");
        TimingActions::Phase(sequence, "PHASE_TEST_WALK");
        serialization::Object loop = actions.Add("ACTION_T_LOOP");
        // The 60 s differ clearly from one pass of the body, 2000 + 1000 ms, so the expected 60000
        // shows that the timer decides.
        TimingActions::Phase(loop, "PHASE_DOLOOP", 60);
        TimingActions::Phase(loop, "PHASE_TEST_IDLE");
        TimingActions::Phase(loop, "PHASE_TEST_WALK");
        TimingActions::Phase(loop, "PHASE_ENDLOOP");
        serialization::Object cut = actions.Add("ACTION_T_CUT");
        TimingActions::Phase(cut, "PHASE_TEST_IDLE");
        // Ends the sum here: the idle's 2000 ms count, the walk after it does not.
        TimingActions::Phase(cut, "PHASE_ENDACTION");
        TimingActions::Phase(cut, "PHASE_TEST_WALK");
        serialization::Object inject = actions.Add("ACTION_T_INJECT");
        // Has a CODE row and a loop time of 5, yet adds nothing to the action: the expected 1000
        // ms is the walk alone.
        TimingActions::Phase(inject, "PHASE_INJECTACTION", 5);
        TimingActions::Phase(inject, "PHASE_TEST_WALK");
        // Three targets for a sub-action: one that exists, one that does not, and the action
        // itself, which would recurse without end if nothing limited the depth.
        const std::pair<const char*, const char*> invoking[] = {
            {"ACTION_T_SUB", "ACTION_T_SEQ"},
            {"ACTION_T_NOSUB", "ACTION_T_ABSENT"},
            {"ACTION_T_SELF", "ACTION_T_SELF"}};
        for (const auto& [id, target] : invoking) {
            serialization::Object action = actions.Add(id);
            TimingActions::Phase(action, "PHASE_TEST_WALK");
            TimingActions::Phase(action, "PHASE_INVOKESUBACTION").Set("inject_action", Symbol(target));
        }
        serialization::Object wide = actions.Add("ACTION_T_WIDE");
        TimingActions::Phase(wide, "PHASE_TEST_WALK");
        // With ten calls per level, a limit on depth alone would still allow 10 + 100 + 1000 and
        // so on. This is the action that needs a limit on the total: 1 + 256 walks of 1000 ms make
        // 257000.
        for (int i = 0; i < 10; ++i)
            TimingActions::Phase(wide, "PHASE_INVOKESUBACTION").Set("inject_action", Symbol("ACTION_T_WIDE"));
        TimingActions::Phase(actions.Add("ACTION_T_IDLING", {"Idle"}), "PHASE_TEST_IDLE");
        TimingActions::Phase(actions.Add("ACTION_T_HELP", {"SupportAction"}), "PHASE_SUPPORTANIM");
        serialization::Object bath = actions.Add("ACTION_TODDLER_HAVEBATH");
        // The 30 s become the length of the parent's bathing phase, which waits for the toddler's
        // whole action.
        TimingActions::Phase(bath, "PHASE_DOLOOP", 30);
        TimingActions::Phase(bath, "PHASE_TEST_IDLE");
        TimingActions::Phase(bath, "PHASE_ENDLOOP");
        // The loop time of 1000 s must not show in any result; the bath test expects 0 or the
        // toddler's 30000 ms.
        TimingActions::Phase(actions.Add("ACTION_GIVE_TODDLER_BATH"), "PHASE_LOOPANIM", 1000);
        // The phase is the same in all three actions, so a different result for a proposal or a
        // meal comes from the action's id.
        for (const char* id : {"ACTION_T_SOAK", "ACTION_PROPOSEMARRIAGE", "ACTION_MAKEMEAL"})
            TimingActions::Phase(actions.Add(id), "PHASE_LOOPANIM", 25);
        ASSERT_TRUE(m_Actions.ApplyDatabase(actions.Get()));
        // A separate database for the phases of MakePhase. It is never applied to m_Actions, so
        // those phases cannot change the actions above.
        m_PhaseActions = std::make_unique<TimingActions>();
    }

    // Has to name the file that WriteTimingTable saves, since the table is loaded through this
    // path.
    CString TablePath() const { return CString(("@" + m_Dir + "/phase_timings.sb").c_str()); }
    const Action* GetAction(const char* id) const { return m_Actions.GetAction(Symbol(id)); }
    const ObjectType* Type(const char* id) const { return m_Types.GetObjectType(Symbol(id)); }

    qf::Ref<TimedPerson> MakePerson(const char* id, const char* type = "OBJECT_ADULT")
    {
        qf::Ref<TimedPerson> person = new TimedPerson();
        person->Init(Symbol(id), Symbol(type));
        // An active person's progress runs on its own elapsed time. The case "away: by the clock"
        // clears this to switch to the last update time.
        person->m_Active = true;
        return person;
    }

    // A phase of the given id with the loop time and the extra keys.
    Phase MakePhase(const char* id, int32_t loopTime, std::initializer_list<std::pair<const char*, int32_t>> extra = {},
                    const char* anim = nullptr)
    {
        // The counter gives each phase an action of its own, so phases made for one case table do
        // not pile up in a shared action.
        serialization::Object action = m_PhaseActions->Add(("ACTION_PHASE_" + std::to_string(m_PhaseCount++)).c_str());
        serialization::Object phase = TimingActions::Phase(action, id, loopTime, anim);
        // Without extra keys the phase gets no "phase_extra" object at all, as opposed to an empty
        // one.
        if (extra.size() != 0) {
            serialization::Object values = m_PhaseActions->Extra(phase);
            for (const auto& [key, value] : extra)
                values.Set<int32_t>(key, value);
        }
        // The phases carry no animation variations, so no flags to bind.
        const serialization::EnumLayout noFlags;
        return Phase::Read(phase, serialization::BoundEnumLayout(noFlags, serialization::Enum()));
    }

    // Made when the fixture is constructed, so the directory is there before SetUp writes into it.
    std::string m_Dir = zt::MakeTempDir("phase-timing");
    // These four are what the global pointers or the tests' lookups refer to while a test runs, so
    // they live as long as the fixture.
    ObjectFactory m_Types;
    ActionFactory m_Actions;
    MealFactory m_Meals;
    PhaseTimingData m_Table;
    std::unique_ptr<TimingActions> m_PhaseActions;
    int m_PhaseCount = 0;
    ActionFactory* m_PreviousActions = nullptr;
    MealFactory* m_PreviousMeals = nullptr;
    PhaseTimingData* m_PreviousTable = nullptr;
};

// Both lookups are checked for each phase, because an unknown type must leave neither a type nor
// an animation behind.
TEST_F(PhaseTiming, TheTableKeepsTheFourTypesAndAPhaseWithoutEntryIsInstantaneous)
{
    struct Case {
        const char* m_Phase;
        const char* m_Type;
        const char* m_Animation;
    };
    const Case cases[] = {
        {"PHASE_TEST_IDLE", "ANIMATION", "ANIM_IDLE"},
        {"PHASE_TEST_VALUE", "VALUE", ""},
        {"PHASE_TEST_NOW", "INSTANTANEOUS", ""},
        {"PHASE_TEST_TIMER", "CODE", ""},
        // An unknown type is skipped, so its phase has no entry.
        {"PHASE_TEST_ODD", "INSTANTANEOUS", ""},
        {"PHASE_TEST_UNKNOWN", "INSTANTANEOUS", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m_Table.GetTimingType(Symbol(c.m_Phase)), Symbol(c.m_Type)) << c.m_Phase;
        EXPECT_EQ(m_Table.GetTimingAnimation(Symbol(c.m_Phase)), Symbol(c.m_Animation)) << c.m_Phase;
    }
}

TEST_F(PhaseTiming, ADatabaseThatDoesNotLoadLeavesTheTableAsItWasAndALaterEntryReplaces)
{
    // The intact table supplies the bytes for the truncated file, so that one starts out like a
    // real table and breaks off halfway.
    const std::string good = zt::ReadFile(m_Dir + "/phase_timings.sb");
    ASSERT_FALSE(good.empty());
    const std::pair<const char*, std::string> damaged[] = {
        {"absent.sb", ""},
        {"garbage.sb", std::string(64, '\x5a')},
        {"truncated.sb", good.substr(0, good.size() / 2)},
    };
    for (const auto& [name, bytes] : damaged) {
        // Empty bytes stand for a file that is not written, which leaves "absent.sb" missing.
        if (!bytes.empty()) {
            ASSERT_TRUE(zt::WriteFile(m_Dir + "/" + name, bytes));
        }
        m_Table.AddDatabase(CString(("@" + m_Dir + "/" + name).c_str()));
        // Checked after each failed load on the same table. An ANIMATION and a CODE phase are
        // looked at, so a table that was emptied or half replaced would show.
        EXPECT_EQ(m_Table.GetTimingType(Symbol("PHASE_TEST_IDLE")), Symbol(ANIMATION)) << name;
        EXPECT_EQ(m_Table.GetTimingAnimation(Symbol("PHASE_TEST_IDLE")), Symbol("ANIM_IDLE")) << name;
        EXPECT_EQ(m_Table.GetTimingType(Symbol("PHASE_TEST_TIMER")), Symbol(CODE)) << name;
    }

    ASSERT_TRUE(zt::WriteFile(m_Dir + "/later.sb", TimingTableImage({{"PHASE_TEST_IDLE", "VALUE", nullptr, 5}})));
    m_Table.AddDatabase(CString(("@" + m_Dir + "/later.sb").c_str()));
    EXPECT_EQ(m_Table.GetTimingType(Symbol("PHASE_TEST_IDLE")), Symbol(VALUE));
    // A later entry replaces the earlier one whole: the old ANIM_IDLE does not survive next to the
    // new VALUE type.
    EXPECT_EQ(m_Table.GetTimingAnimation(Symbol("PHASE_TEST_IDLE")), Symbol());
    EXPECT_EQ(m_Table.GetTimingType(Symbol("PHASE_TEST_WALK")), Symbol(ANIMATION)) << "the rest is kept";
}

TEST_F(PhaseTiming, AnAnimationLastsItsFramesAtTheWholeFrameRateAndAnythingMissingOrDamagedLastsNothing)
{
    // Every clip of the written animation data: (last - first) x 1000 / 25.
    for (const TimingClip& clip : kTimingClips)
        EXPECT_EQ(LengthOfAnim(Type("OBJECT_ADULT"), Symbol(clip.m_Name)), clip.m_Frames * 1000 / 25) << clip.m_Name;

    struct Case {
        const char* m_Type;
        const char* m_Animation;
        int32_t m_Length;
    };
    // At 30 frames a second the walk lasts 25 x 1000 / 30 = 833.3 ms, cut to 833. The other rows
    // lack a clip, a type, a file or a usable rate and give 0, except the backwards clip, whose
    // negative length is passed on as it is.
    const Case cases[] = {
        {"OBJECT_THIRTY", "ANIM_WALK", 833},
        {"OBJECT_ADULT", "ANIM_NOT_IN_FILE", 0},
        {"OBJECT_ADULT", "", 0},
        {nullptr, "ANIM_IDLE", 0},
        {"OBJECT_NO_FILE", "ANIM_IDLE", 0},
        {"OBJECT_MISSING_FILE", "ANIM_IDLE", 0},
        {"OBJECT_STILL", "ANIM_IDLE", 0},
        {"OBJECT_SLOW", "ANIM_IDLE", 0},
        {"OBJECT_BACKWARDS", "ANIM_IDLE", -320},
    };
    for (const Case& c : cases) {
        const ObjectType* type = c.m_Type ? Type(c.m_Type) : nullptr;
        // Stops when a named type is missing. Its null pointer would give length 0 too, and the
        // rows expecting 0 would pass for the wrong reason.
        ASSERT_TRUE(!c.m_Type || type) << c.m_Type;
        EXPECT_EQ(LengthOfAnim(type, Symbol(c.m_Animation)), c.m_Length) << (c.m_Type ? c.m_Type : "none") << " "
                                                                         << c.m_Animation;
    }
}

TEST_F(PhaseTiming, APhaseLastsByItsTimingType)
{
    qf::Ref<TimedPerson> person = MakePerson("zeb_phase");
    ASSERT_EQ(person->GetTypeDefinition(), Type("OBJECT_ADULT"));
    struct Case {
        const char* m_Name;
        Phase m_Phase;
        // The lengths with and without a person differ where a clip is needed, since clips belong
        // to the person's type.
        int32_t m_WithPerson;
        int32_t m_WithoutPerson;
    };
    // The loop time of 9 in the first rows would show as 9000 if it were used, so it proves that
    // only CODE phases look at it. For the single animation, timer and ANIM_IDLE both last 2000
    // ms; the result without a person shows that the timer was taken. A competition is 24 x 3600 x
    // 1000 ms.
    const Case cases[] = {
        {"animation", MakePhase("PHASE_TEST_IDLE", 9), 2000, 0},
        {"value", MakePhase("PHASE_TEST_VALUE", 9), 0, 0},
        {"instantaneous", MakePhase("PHASE_TEST_NOW", 9), 0, 0},
        {"no entry", MakePhase("PHASE_TEST_UNKNOWN", 9), 0, 0},
        {"code: the loop timer", MakePhase("PHASE_TEST_TIMER", 3), 3000, 3000},
        {"code: no loop time", MakePhase("PHASE_TEST_TIMER", 0), 0, 0},
        {"code: loop time unset", Phase(Symbol("PHASE_TEST_TIMER")), 0, 0},
        {"single animation: its loop timer", MakePhase("PHASE_SINGLEANIM", 2, {}, "ANIM_IDLE"), 2000, 2000},
        {"single animation: its animation", MakePhase("PHASE_SINGLEANIM", 0, {}, "ANIM_WALK"), 1000, 0},
        {"talk: the chat animation", MakePhase("PHASE_TALK", 0), 1200, 0},
        {"competition: a day", MakePhase("PHASE_COMPETE", 0), 86400000, 86400000},
    };
    const Action* action = GetAction("ACTION_T_SEQ");
    for (const Case& c : cases) {
        EXPECT_EQ(GetLengthOfPhase(person.get(), action, nullptr, c.m_Phase), c.m_WithPerson) << c.m_Name;
        EXPECT_EQ(GetLengthOfPhase(nullptr, action, nullptr, c.m_Phase), c.m_WithoutPerson) << c.m_Name;
    }

    // A meal cooks for its own time; an unknown meal takes none.
    const Phase cooking = MakePhase("PHASE_RANDOMANIM", 4);
    const Action* makeMeal = GetAction("ACTION_MAKEMEAL");
    // The meal is read from the running entry, not from a parameter, so the person has to be
    // running the action when the length is asked for.
    person->Run(makeMeal).m_Arg4 = Symbol("OBJECT_MEAL_SOUP");
    EXPECT_EQ(GetLengthOfPhase(person.get(), makeMeal, nullptr, cooking), 12000);
    // Without a person there is no entry to read the meal from, hence 0 and not the phase's own 4
    // s.
    EXPECT_EQ(GetLengthOfPhase(nullptr, makeMeal, nullptr, cooking), 0);
    person->Run(makeMeal).m_Arg4 = Symbol("OBJECT_MEAL_NONE");
    EXPECT_EQ(GetLengthOfPhase(person.get(), makeMeal, nullptr, cooking), 0);
    // The person is still cooking here, but the action passed in is a different one, so the phase
    // falls back to 4 x 1000 ms.
    EXPECT_EQ(GetLengthOfPhase(person.get(), action, nullptr, cooking), 4000) << "another action: its loop timer";
}

TEST_F(PhaseTiming, AnActionSumsItsPhasesWithLoopsCutsAndSubActions)
{
    qf::Ref<TimedPerson> person = MakePerson("zeb_action");
    struct Case {
        const char* m_Action;
        // Index of the first phase to count. For ACTION_T_SEQ, 0 gives 2000 + 1000, 1 gives the
        // walk alone, and an index at or past the end, 2 or 7, gives 0.
        int m_First;
        int32_t m_Length;
    };
    const Case cases[] = {
        {"ACTION_T_NOENTRY", 0, 0},
        {"ACTION_T_SEQ", 0, 3000},
        {"ACTION_T_SEQ", 1, 1000},
        {"ACTION_T_SEQ", 2, 0},
        {"ACTION_T_SEQ", 7, 0},
        // The loop timer, whatever the body's animations last.
        {"ACTION_T_LOOP", 0, 60000},
        {"ACTION_T_CUT", 0, 2000},
        {"ACTION_T_INJECT", 0, 1000},
        {"ACTION_T_SUB", 0, 4000},
        {"ACTION_T_NOSUB", 0, 1000},
        // Itself, then eight nested copies; the ninth counts nothing.
        {"ACTION_T_SELF", 0, 9000},
        // Ten copies of itself at every level: 256 sub-actions in all are
        // followed, each adding its own walk.
        {"ACTION_T_WIDE", 0, 257000},
    };
    for (const Case& c : cases) {
        const Action* action = GetAction(c.m_Action);
        // Names the action that failed to load, before its length is asked for; a null action
        // would simply count as 0.
        ASSERT_NE(action, nullptr) << c.m_Action;
        EXPECT_EQ(GetLengthOfActionFrom(c.m_First, person.get(), action, nullptr, nullptr), c.m_Length)
            << c.m_Action << " from " << c.m_First;
        // The whole action is the sum from phase 0, so both functions have to agree there.
        if (c.m_First == 0) {
            EXPECT_EQ(GetLengthOfAction(person.get(), action, nullptr, nullptr), c.m_Length) << c.m_Action;
        }
    }
    EXPECT_EQ(GetLengthOfAction(person.get(), nullptr, nullptr, nullptr), 0);
}

TEST_F(PhaseTiming, ALoopPhaseCountsWholeCyclesOfItsRequiredTime)
{
    qf::Ref<TimedPerson> person = MakePerson("zeb_loops");
    const Symbol soak("ACTION_T_SOAK");
    struct Case {
        const char* m_Name;
        Phase m_Phase;
        // The type handed to the function directly. It is used for the quality when m_Argument
        // names no type.
        const char* m_Type;
        const char* m_Action;
        const char* m_Argument;
        int32_t m_Loops;
    };
    // The count is the required time over the cycle, rounded down. 25000 / 4000 gives 6; three
    // steps make a cycle of 120 ms, so 208; 64 steps make 2560 ms, so 9. The ring's 20 s give 5,
    // the tub's 10 s give 2, and the soup's 12 s give 3.
    const Case cases[] = {
        // 25 s of 4000 ms cycles.
        {"whole cycles", MakePhase("PHASE_LOOPANIM", 25), nullptr, "ACTION_T_SOAK", "", 6},
        {"a sequence of three 40 ms steps", MakePhase("PHASE_LOOPANIM", 25, {{"sequence_count", 3}}), nullptr,
         "ACTION_T_SOAK", "", 208},
        {"an empty sequence", MakePhase("PHASE_LOOPANIM", 25, {{"sequence_count", 0}}), nullptr, "ACTION_T_SOAK", "",
         0},
        // Data may name any count; the first 64 steps make the cycle.
        {"a sequence past any real one", MakePhase("PHASE_LOOPANIM", 25, {{"sequence_count", 2000000000}}), nullptr,
         "ACTION_T_SOAK", "", 9},
        {"no loop time", MakePhase("PHASE_LOOPANIM", 0), nullptr, "ACTION_T_SOAK", "", 0},
        {"loop time unset: the repeats", MakePhase("PHASE_LOOPANIM", -1, {{"loop_repeats", 3}}), nullptr,
         "ACTION_T_SOAK", "", 3},
        // The argument's type decides the quality; without one, the given
        // type's (a tub of quality 2 has no time of its own for it).
        {"expensive quality", MakePhase("PHASE_LOOPANIM", 10, {{"loop_time_expensive_quality", 20}}), nullptr,
         "ACTION_T_SOAK", "OBJECT_RING", 5},
        {"medium quality without its time", MakePhase("PHASE_LOOPANIM", 10, {{"loop_time_expensive_quality", 20}}),
         "OBJECT_TUB", "ACTION_T_SOAK", "", 2},
        {"a proposal: the ring's loops", MakePhase("PHASE_LOOPANIM", 25), nullptr, "ACTION_PROPOSEMARRIAGE",
         "OBJECT_RING", 4},
        {"a proposal without ring or toddler", MakePhase("PHASE_LOOPANIM", 25), nullptr, "ACTION_PROPOSEMARRIAGE",
         "", 0},
        {"a meal: its cooking time", MakePhase("PHASE_LOOPANIM", 25), nullptr, "ACTION_MAKEMEAL", "OBJECT_MEAL_SOUP",
         3},
        {"an unknown meal", MakePhase("PHASE_LOOPANIM", 25), nullptr, "ACTION_MAKEMEAL", "OBJECT_MEAL_NONE", 0},
        {"planting without a plot", MakePhase("PHASE_LOOPANIM", 25), nullptr, "ACTION_PLANT", "", 0},
    };
    for (const Case& c : cases) {
        const ObjectType* type = c.m_Type ? Type(c.m_Type) : nullptr;
        EXPECT_EQ(CalculateNumLoopsFromRequiredTime(person.get(), c.m_Phase, type, Symbol(c.m_Action),
                                                    Symbol(c.m_Argument)),
                  c.m_Loops)
            << c.m_Name;
    }
    EXPECT_EQ(CalculateNumLoopsFromRequiredTime(nullptr, MakePhase("PHASE_LOOPANIM", 25), nullptr, soak, Symbol()), 0)
        << "the cycle is the person's";

    // The loop phase lasts its intro, outro and the cycles.
    person->Run(GetAction("ACTION_T_SOAK"));
    // The sum happens to equal the 25 s loop time. It is reached through whole cycles, though:
    // 24000 ms of loop plus 1000 ms of intro and outro.
    EXPECT_EQ(GetLengthOfPhase(person.get(), GetAction("ACTION_T_SOAK"), nullptr, MakePhase("PHASE_LOOPANIM", 25)),
              400 + 600 + 6 * 4000);
    EXPECT_EQ(GetLengthOfPhase(nullptr, GetAction("ACTION_T_SOAK"), nullptr, MakePhase("PHASE_LOOPANIM", 25)), 0);
}

TEST_F(PhaseTiming, AHugeLoopTimeHoldsAtTheLargestLengthInsteadOfWrappingNegative)
{
    qf::Ref<TimedPerson> person = MakePerson("zeb_huge");
    const Action* soak = GetAction("ACTION_T_SOAK");
    person->Run(soak);
    // 2147483 s of 40 ms steps: 53687075 cycles, 2147483000 ms, plus the
    // intro and outro: past the 32-bit range.
    const Phase huge = MakePhase("PHASE_LOOPANIM", 2000000000, {{"sequence_count", 1}});
    // 2000000000 s do not fit in 32 bits as milliseconds, so the time is held at the limit before
    // it is divided. That is why the count is based on 2147483 s.
    EXPECT_EQ(CalculateNumLoopsFromRequiredTime(person.get(), huge, nullptr, soak->GetID(), Symbol()), 53687075);
    EXPECT_EQ(GetLengthOfPhase(person.get(), soak, nullptr, huge), INT32_MAX);
    // The plain loop timer has the same limit: 2000000000 x 1000 would overflow without any cycles
    // involved.
    EXPECT_EQ(GetLengthOfPhase(person.get(), soak, nullptr, MakePhase("PHASE_TEST_TIMER", 2000000000)), INT32_MAX);
}

TEST_F(PhaseTiming, LengthsReachThePersonBeingBathedOrSupportedAndStopWhereTwoReferToEachOther)
{
    qf::Ref<TimedPerson> parent = MakePerson("zeb_parent");
    qf::Ref<TimedPerson> toddler = MakePerson("zeb_toddler", "OBJECT_TODDLER");
    ASSERT_TRUE(toddler->IsType(Symbol(OBJECT_TODDLER)));
    const Action* giveBath = GetAction("ACTION_GIVE_TODDLER_BATH");
    const Phase bathing = giveBath->GetPhase(0);
    // The parent's entry points at the toddler, and through it the parent's phase finds out how
    // long the bath takes.
    parent->Run(giveBath).m_Arg1 = toddler.get();
    // Not yet in the bath: nothing to wait for.
    toddler->Run(GetAction("ACTION_T_SEQ"));
    EXPECT_EQ(GetLengthOfPhase(parent.get(), giveBath, nullptr, bathing), 0);
    EXPECT_EQ(CalculateNumLoopsFromRequiredTime(parent.get(), bathing, nullptr, giveBath->GetID(), Symbol()), 0);
    // In the bath: the toddler's whole bath, 30 s, and 7 cycles of 4000 ms.
    toddler->Run(GetAction("ACTION_TODDLER_HAVEBATH"));
    // The phase takes the toddler's 30000 ms directly. Adding up intro, outro and 7 cycles would
    // give 29000, and the phase's own loop time would give 1000 s.
    EXPECT_EQ(GetLengthOfPhase(parent.get(), giveBath, nullptr, bathing), 30000);
    EXPECT_EQ(CalculateNumLoopsFromRequiredTime(parent.get(), bathing, nullptr, giveBath->GetID(), Symbol()), 7);

    // A supporting phase lasts as long as the supported person's phase.
    qf::Ref<TimedPerson> helper = MakePerson("zeb_helper");
    qf::Ref<TimedPerson> helped = MakePerson("zeb_helped");
    const Action* help = GetAction("ACTION_T_HELP");
    helper->Run(help).m_Arg1 = helped.get();
    // Started at phase 1, so the supported phase is the walk. The helper then lasts 1000 ms, not
    // the 3000 of the whole action.
    helped->Run(GetAction("ACTION_T_SEQ"), 1);
    EXPECT_EQ(GetLengthOfPhase(helper.get(), help, nullptr, help->GetPhase(0)), 1000);
    EXPECT_EQ(GetLengthOfPhase(nullptr, help, nullptr, help->GetPhase(0)), 0);
    // Two people supporting each other: the walk gives up and counts 0.
    helped->Run(help).m_Arg1 = helper.get();
    EXPECT_EQ(GetLengthOfPhase(helper.get(), help, nullptr, help->GetPhase(0)), 0);
    // Each entry keeps its target alive: let the two go.
    helped->m_ActionQueue.clear();
}

TEST_F(PhaseTiming, CompletionOfTheCurrentAction)
{
    struct Case {
        const char* m_Name;
        // Puts a fresh person into the state of the case; the cases set only the fields they are
        // about.
        std::function<void(TimedPerson&)> m_Setup;
        // Expected total length and time done, in milliseconds. A person without measurable
        // progress gives 1000 and -1000, which makes the fraction -1.
        int64_t m_Total;
        int64_t m_Done;
    };
    // In milliseconds, to match m_LastUpdateTime; the loop timer below is in seconds.
    const int64_t nowMS = kTimingNow * 1000;
    const Case cases[] = {
        {"halfway", [&](TimedPerson& p) { p.Run(GetAction("ACTION_T_PAIR")); p.m_CompletedPhaseTime = 2000; },
         4000, 2000},
        {"inside a phase",
         [&](TimedPerson& p) {
             p.Run(GetAction("ACTION_T_PAIR"));
             p.m_CompletedPhaseTime = 2000;
             // Time within the current phase is added to that of the finished ones: 2000 + 1000.
             p.m_PhaseElapsedTime = 1000;
         },
         4000, 3000},
        {"past the end",
         [&](TimedPerson& p) {
             p.Run(GetAction("ACTION_T_PAIR"));
             p.m_CompletedPhaseTime = 4000;
             // 4000 + 900 would exceed the action, so the time done is held at its total. The next
             // case holds a negative time at 0 in the same way.
             p.m_PhaseElapsedTime = 900;
         },
         4000, 4000},
        {"before the start", [&](TimedPerson& p) { p.Run(GetAction("ACTION_T_PAIR")); p.m_PhaseElapsedTime = -50; },
         4000, 0},
        {"away: by the clock",
         [&](TimedPerson& p) {
             p.Run(GetAction("ACTION_T_PAIR"));
             p.m_Active = false;
             // For an inactive person the time since the last update counts: 2000 + 1500 = 3500.
             p.m_LastUpdateTime = nowMS - 1500;
             p.m_CompletedPhaseTime = 2000;
         },
         4000, 3500},
        {"the cached length",
         [&](TimedPerson& p) {
             p.Run(GetAction("ACTION_T_PAIR"));
             // Differs from the 4000 the phases add up to, so a total of 10000 shows that the kept
             // length is used without summing again.
             p.m_ActionLength = 10000;
             p.m_CompletedPhaseTime = 2000;
         },
         10000, 2000},
        {"idling", [&](TimedPerson& p) { p.Run(GetAction("ACTION_T_IDLING")); }, 1000, -1000},
        {"nothing queued", [&](TimedPerson& p) { p.m_ActionQueue.clear(); }, 1000, -1000},
        {"an action of no length", [&](TimedPerson& p) { p.Run(GetAction("ACTION_T_NOENTRY")); }, 1000, -1000},
        {"a shell action",
         [&](TimedPerson& p) {
             p.Run(GetAction("ACTION_T_PAIR"));
             p.m_ShellAction = std::make_shared<ActionData>(GetAction("ACTION_T_SUB"));
             p.m_CompletedPhaseTime = 1000;
             // Under a shell action the time done is 1000 + 2000. The 500 ms set next are not
             // added, so the result is 3000 and not 3500. The total of 4000 is the length of
             // ACTION_T_SUB as well as of the inner action.
             p.m_ShellElapsedTime = 2000;
             p.m_PhaseElapsedTime = 500;
         },
         4000, 3000},
        {"a running loop: by its timer",
         [&](TimedPerson& p) {
             p.Run(GetAction("ACTION_T_LOOP"), 1);
             // The timer holds the second at which the loop ends. With 15 s to go out of 60, 45000
             // ms are done, whatever the completed phase time says.
             p.m_PhaseLoopTimer = kTimingNow + 15;
         },
         60000, 45000},
        {"a loop not yet running",
         [&](TimedPerson& p) {
             p.Run(GetAction("ACTION_T_LOOP"), 1);
             // With no timer set, the time done falls back to the completed phases.
             p.m_CompletedPhaseTime = 6000;
         },
         60000, 6000},
        {"nothing significant and nobody using the person",
         [&](TimedPerson& p) {
             p.Run(GetAction("ACTION_T_PAIR"));
             p.m_Significant = false;
             p.m_CompletedPhaseTime = 1000;
         },
         4000, 1000},
    };
    for (const Case& c : cases) {
        // A new person for each case, so fields set by one setup cannot leak into the next.
        qf::Ref<TimedPerson> person = MakePerson("zeb_done");
        c.m_Setup(*person);
        int64_t total = 0;
        // The call also fills `total`, so it has to come before the check of the total.
        EXPECT_EQ(person->GetCurrentActionCompletionMS(total, 0), c.m_Done) << c.m_Name;
        EXPECT_EQ(total, c.m_Total) << c.m_Name;
    }
}

TEST_F(PhaseTiming, ProgressIsAFractionAndTheTimeLeftFollowsFromIt)
{
    qf::Ref<TimedPerson> person = MakePerson("zeb_progress");
    person->Run(GetAction("ACTION_T_PAIR"));
    person->m_CompletedPhaseTime = 2000;
    EXPECT_FLOAT_EQ(person->GetCurrentActionCompletionPercentage(0), 0.5f);
    // In seconds, while the next call gives the same remainder in milliseconds: 4000 - 2000.
    EXPECT_FLOAT_EQ(person->GetCurrentActionTimeLeft(), 2.0f);
    EXPECT_EQ(person->GetCurrentActionTimeLeftMS(), 2000);
    // Run set this to 0, so the 4000 was stored by the progress calls above.
    EXPECT_EQ(person->m_ActionLength, 4000) << "kept for the next frame";

    person->Run(GetAction("ACTION_T_IDLING"));
    // The idle action's -1000 of 1000, as a fraction. Callers can tell it from real progress,
    // which lies between 0 and 1.
    EXPECT_FLOAT_EQ(person->GetCurrentActionCompletionPercentage(0), -1.0f);
}

TEST_F(PhaseTiming, ASupportingPersonShowsTheProgressOfThePersonItSupportsUpToTwoSteps)
{
    qf::Ref<TimedPerson> helper = MakePerson("zeb_support_a");
    qf::Ref<TimedPerson> helped = MakePerson("zeb_support_b");
    qf::Ref<TimedPerson> third = MakePerson("zeb_support_c");
    const Action* help = GetAction("ACTION_T_HELP");
    // The helper's own phase has no progress of its own to show; the numbers expected below are
    // those of the person in m_Arg1.
    helper->Run(help).m_Arg1 = helped.get();
    helped->Run(GetAction("ACTION_T_PAIR"));
    helped->m_CompletedPhaseTime = 1000;
    int64_t total = 0;
    EXPECT_EQ(helper->GetCurrentActionCompletionMS(total, 0), 1000);
    EXPECT_EQ(total, 4000);

    // Support of support: the second step answers half of a nominal second.
    helped->Run(help).m_Arg1 = third.get();
    third->Run(GetAction("ACTION_T_PAIR"));
    // The walk stops at the second supporter, so the third person's own action does not enter into
    // the result: 500 of a nominal 1000 ms, one half.
    EXPECT_EQ(helper->GetCurrentActionCompletionMS(total, 0), 500);
    EXPECT_EQ(total, 1000);
    // Supporting each other ends the same way.
    helped->Run(help).m_Arg1 = helper.get();
    EXPECT_EQ(helper->GetCurrentActionCompletionMS(total, 0), 500);
    EXPECT_EQ(total, 1000);
    // Each entry keeps its target alive: let the two go.
    helped->m_ActionQueue.clear();
}

TEST_F(PhaseTiming, TheDefinitionsIdealisedTimeUsesTheInstalledLength)
{
    qf::Ref<TimedPerson> person = MakePerson("zeb_ideal");
    const Action* pair = GetAction("ACTION_T_PAIR");
    // The definitions reach the length through a function that is installed at run time. This has
    // to be checked before InstallActionLength is called.
    EXPECT_EQ(pair->GetIdealizedTime(person.get(), nullptr), 0.0f) << "nothing installed: no length";
    InstallActionLength();
    // In seconds, from the 4000 ms of two idle clips.
    EXPECT_EQ(pair->GetIdealizedTime(person.get(), nullptr), 4.0f);
    EXPECT_EQ(pair->GetIdealizedTime(nullptr, nullptr), 0.0f) << "the animations are the person's";
    // The cast selects the overload for the definitions' interface, which returns an unsigned
    // length; the plain pointer selects the signed one.
    EXPECT_EQ(GetLengthOfAction(static_cast<const IZebObject*>(person.get()), pair, nullptr, nullptr), 4000u);

    // Damaged animation data can make a length negative: none for the
    // definitions, whose lengths are unsigned.
    qf::Ref<TimedPerson> backwards = MakePerson("zeb_backwards", "OBJECT_BACKWARDS");
    // Two idle phases of -320 ms each. The signed overload passes the sum on, while the unsigned
    // one below holds it at 0, since -640 converted to unsigned would be a huge length.
    EXPECT_EQ(GetLengthOfAction(backwards.get(), pair, nullptr, nullptr), -640);
    EXPECT_EQ(GetLengthOfAction(static_cast<const IZebObject*>(backwards.get()), pair, nullptr, nullptr), 0u);
}

} // namespace
} // namespace qf::app
