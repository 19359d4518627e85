// The Zeb record's careers, hobbies, tokens and action log over a new game
// of the published template, with the published careers.
#include "savegame/CareerFactory.h"
#include "savegame/SaveGameZebsTestSupport.h"
#include "savegame/ZebRecordTestSupport.h"
#include "definitions/ZebObjectTestSupport.h"
#include "game/IAppEngine.h"
#include "symbols/SymbolConstants.h"
#include "RecordingSceneGame.h"
#include "TestAppEngine.h"
#include "qf/MemoryBuffer.h"
#include "qf/MemoryBufferStream.h"
#include "qf/MemoryInputStream.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "qf/serialization/Struct.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace qf::app {
namespace {

// A save test with the published careers loaded.
template <class SaveTest>
class WithPublishedCareers : public SaveTest {
public:
    // The factory exists only while a test runs, and the record's code finds it through
    // CareerFactory::GetInstance. If the definitions do not load, the fatal assertion here keeps
    // the test body from running.
    void SetUp() override
    {
        SaveTest::SetUp();
        m_Careers = std::make_unique<CareerFactory>();
        ASSERT_TRUE(m_Careers->IsValid());
    }
    // Undoes the set-up in reverse, so the factory goes before the save it was built on top of.
    void TearDown() override
    {
        m_Careers.reset();
        SaveTest::TearDown();
    }

    std::unique_ptr<CareerFactory> m_Careers;
};

using ZebRecordCareerTest = WithPublishedCareers<test::ZebRecordTest>;

// Eleven additions are one more than the log holds, which covers both its growth and the first
// overwrite: ACTION_TEST_1 falls out and ACTION_TEST_2 becomes the oldest.
TEST_F(ZebRecordCareerTest, ActionLogKeepsTheLastTenNewestFirst)
{
    ZebRecord record = PlayerRecord();
    for (int call = 1; call <= 11; ++call) {
        const std::string action = "ACTION_TEST_" + std::to_string(call);
        record.ActionLogAdd(Symbol(action.c_str()), Symbol("ADULT_2"), Symbol("ACTION_OTHER"));
    }
    // Read through the Zeb's own object and not through the record, so the test sees what is
    // stored in the save.
    const serialization::Array log = PlayerZeb().GetArray("action_log");
    ASSERT_EQ(log.Size(), 10);
    EXPECT_EQ(log.GetObject(0).Get<Symbol>("action"), Symbol("ACTION_TEST_11"));
    EXPECT_EQ(log.GetObject(9).Get<Symbol>("action"), Symbol("ACTION_TEST_2"));
    EXPECT_EQ(log.GetObject(9).Get<Symbol>("other_zeb"), Symbol("ADULT_2"));
}

// Logs of differently laid out entries (the template's, one declared in
// another field order with a field before them, one of ad-hoc objects),
// written in turn: each moves its own entries and holds its own actions.
TEST_F(ZebRecordCareerTest, LogsOfDifferentEntryLayoutsWrittenInTurnHoldTheirOwnActions)
{
    // The struct must be declared before the record first writes, because the log takes its entry
    // layout by name when it is created.
    auto reordered = std::make_shared<serialization::Database>();
    serialization::Struct item = reordered->CreateStruct("ActionLogItem");
    // This extra leading field, together with the reversed order of the rest, puts each logged
    // field at another place than a layout declared as action, other Zeb, other action would.
    item.AddField("when", serialization::FieldType(serialization::TYPE_INT64, 0));
    item.AddField("other_action", serialization::FieldType(serialization::TYPE_SYMBOL, 0));
    item.AddField("other_zeb", serialization::FieldType(serialization::TYPE_SYMBOL, 0));
    item.AddField("action", serialization::FieldType(serialization::TYPE_SYMBOL, 0));
    // No struct is declared in this database, so its entries are free-form objects.
    auto adHoc = std::make_shared<serialization::Database>();
    ZebRecord templateRecord = PlayerRecord();
    const serialization::Object reorderedZeb = reordered->CreateObject();
    const serialization::Object adHocZeb = adHoc->CreateObject();
    // No save game is passed, as writing the log needs only the database and the Zeb's object.
    ZebRecord reorderedRecord(nullptr, reordered, reorderedZeb);
    ZebRecord adHocRecord(nullptr, adHoc, adHocZeb);
    ZebRecord* records[] = {&templateRecord, &reorderedRecord, &adHocRecord};
    // Twelve calls take each log through its ten appends and then two rounds in which the oldest
    // entry is overwritten.
    constexpr int kCalls = 12;
    for (int call = 1; call <= kCalls; ++call) {
        // Writing the three logs in turn changes the layout at each call, while the places found
        // for the fields are shared by the whole thread. A place carried over from the previous
        // log would show up as a wrong symbol.
        for (int r = 0; r < 3; ++r) {
            const std::string suffix = std::to_string(r) + "_" + std::to_string(call);
            records[r]->ActionLogAdd(Symbol(("ACTION_" + suffix).c_str()), Symbol(("ZEB_" + suffix).c_str()),
                                     Symbol(("OTHER_" + suffix).c_str()));
        }
    }
    const serialization::Array logs[] = {PlayerZeb().GetArray("action_log"),
                                         reorderedZeb.GetArray("action_log"), adHocZeb.GetArray("action_log")};
    // Checks the premise of the test: these entries really follow the declared struct and did not
    // fall back to free-form objects.
    EXPECT_TRUE(logs[1].GetObject(0).GetStruct().IsValid());
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        ASSERT_EQ(logs[r].Size(), 10);
        for (int index = 0; index < 10; ++index) {
            SCOPED_TRACE(index);
            // Index 0 holds call 12 and index 9 holds call 3. The record's number in the suffix
            // shows up any entry that ended in another record's log.
            const std::string suffix = std::to_string(r) + "_" + std::to_string(kCalls - index);
            const serialization::Object entry = logs[r].GetObject(index);
            EXPECT_EQ(entry.Get<Symbol>("action"), Symbol(("ACTION_" + suffix).c_str()));
            EXPECT_EQ(entry.Get<Symbol>("other_zeb"), Symbol(("ZEB_" + suffix).c_str()));
            EXPECT_EQ(entry.Get<Symbol>("other_action"), Symbol(("OTHER_" + suffix).c_str()));
        }
    }
}

// The partner's action is taken when the player's action ends, so the same partner gives different
// answers as its own log fills.
TEST_F(ZebRecordCareerTest, ActionEndLogsThePartnersLatestActionThroughTheLiveZebs)
{
    serialization::Object partnerZeb = NewZeb("ADULT_2");
    ZebRecord record = PlayerRecord();
    ZebRecord partnerRecord(&Game(), Game().GetDatabasePointer(), partnerZeb);
    test::FakeZebObject zeb(record.GetID(), &record);
    test::FakeZebObject partner(Symbol("ADULT_2"), &partnerRecord);

    // The partner has logged nothing yet, so its id is recorded without an action. The line after
    // this gives it one for the next call to find.
    record.UpdateOnActionEnd(Symbol("ACTION_CONVERSATION"), &zeb, &partner);
    partnerRecord.ActionLogAdd(Symbol("ACTION_LAUGH"), Symbol(), Symbol());
    record.UpdateOnActionEnd(Symbol("ACTION_CONVERSATION_BENICE"), &zeb, &partner);
    // Without a partner both of the other fields stay empty, although the two earlier entries had
    // them filled.
    record.UpdateOnActionEnd(Symbol("ACTION_NAP"), &zeb, nullptr);

    const serialization::Array log = PlayerZeb().GetArray("action_log");
    ASSERT_EQ(log.Size(), 3);
    struct Case {
        const char* m_Action;
        const char* m_OtherZeb;
        const char* m_OtherAction;
    };
    // Listed newest first, the reverse of the calls above.
    const Case expected[] = {{"ACTION_NAP", "", ""},
                             {"ACTION_CONVERSATION_BENICE", "ADULT_2", "ACTION_LAUGH"},
                             {"ACTION_CONVERSATION", "ADULT_2", ""}};
    for (int index = 0; index < 3; ++index) {
        SCOPED_TRACE(index);
        const serialization::Object entry = log.GetObject(index);
        EXPECT_EQ(entry.Get<Symbol>("action"), Symbol(expected[index].m_Action));
        EXPECT_EQ(entry.Get<Symbol>("other_zeb"), Symbol(expected[index].m_OtherZeb));
        EXPECT_EQ(entry.Get<Symbol>("other_action"), Symbol(expected[index].m_OtherAction));
    }
}

TEST_F(ZebRecordCareerTest, LearningAtActionEndAdvancesTheCareerAndAsksTheLiveZebToPromote)
{
    ZebRecord record = PlayerRecord();
    // Starts at level 0 with start time 1 and progress cleared, which the promotion checked
    // further down builds on.
    record.SetCareer(Symbol("CAREER_CHEF"), 0, 1, true);
    test::FakeZebObject zeb(record.GetID(), &record);
    const float skillRate = m_Careers->GetCareer(Symbol("CAREER_CHEF"))->GetLevel(0).GetSkillRate();
    // With a rate of zero the learning rows would look the same as the row that learns nothing.
    ASSERT_GT(skillRate, 0.0f);

    struct Case {
        const char* m_Name;
        bool m_Learning;
        bool m_Training;
        bool m_Passes;
        float m_Factor;
        float m_Progress;
        float m_FactorAfter;
        size_t m_Promotions;
    };
    // The rows build on one another, as progress and promotions are never reset between them. With
    // a skill rate of r, progress runs 0, then 2r, then 2r + r = 3r, and the hobby row leaves it
    // at 3r; the promotion count likewise stays at 1.
    const Case cases[] = {
        {"not learning leaves everything", false, false, false, 2.0f, 0.0f, 2.0f, 0},
        {"learning with the one-shot factor", true, false, false, 2.0f, 2.0f * skillRate, 1.0f, 0},
        {"learning and passing promotes", true, false, true, 1.0f, 3.0f * skillRate, 1.0f, 1},
        {"hobby training only spends the factor", false, true, false, 3.0f, 3.0f * skillRate, 1.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        zeb.m_Learning = c.m_Learning;
        zeb.m_HobbyTraining = c.m_Training;
        zeb.m_PassesNextLevel = c.m_Passes;
        // Set again for each row, since a row that learns or trains puts the factor back to 1.
        record.SetSkillRateFactor(c.m_Factor);
        record.UpdateOnActionEnd(Symbol("ACTION_EAT"), &zeb, nullptr);
        EXPECT_FLOAT_EQ(record.GetCareerLevelProgress(), c.m_Progress);
        EXPECT_FLOAT_EQ(record.GetSkillRateFactor(), c.m_FactorAfter);
        EXPECT_EQ(zeb.m_CareerChanges.size(), c.m_Promotions);
    }
    EXPECT_EQ(zeb.m_CareerChanges[0].m_Career, Symbol("CAREER_CHEF"));
    // Level 0 plus one. The start time index of 1 from the first SetCareer is passed on unchanged.
    EXPECT_EQ(zeb.m_CareerChanges[0].m_Level, 1);
    EXPECT_EQ(zeb.m_CareerChanges[0].m_OptionalStartTimeIndex, 1);

    // Without a career nothing is learnt; the factor stays for later.
    record.SetCareer(Symbol(CAREER_NONE), 0, -1, true);
    // Learning is on and hobby training off, so neither step may touch the factor: the career step
    // needs a career, and the hobby step needs training.
    zeb.m_Learning = true;
    zeb.m_HobbyTraining = false;
    record.SetSkillRateFactor(4.0f);
    record.UpdateOnActionEnd(Symbol("ACTION_EAT"), &zeb, nullptr);
    EXPECT_FLOAT_EQ(record.GetCareerLevelProgress(), 0.0f);
    EXPECT_FLOAT_EQ(record.GetSkillRateFactor(), 4.0f);
}

TEST_F(ZebRecordCareerTest, ProgressSaturatesAtOneWithNoLowerBound)
{
    ZebRecord record = PlayerRecord();
    struct Case {
        float m_Delta;
        float m_Progress;
    };
    // The steps run on from each other: 0.7, then 1.4 held at 1.0, then -1.5, then -2.5, and
    // finally 6.5 held at 1.0. The low values show that nothing stops progress at zero.
    const Case steps[] = {{0.7f, 0.7f}, {0.7f, 1.0f}, {-2.5f, -1.5f}, {-1.0f, -2.5f}, {9.0f, 1.0f}};
    for (const Case& step : steps) {
        record.AdjustCareerLevelProgress(step.m_Delta);
        EXPECT_FLOAT_EQ(record.GetCareerLevelProgress(), step.m_Progress);
    }
}

TEST_F(ZebRecordCareerTest, CareerFieldsWithTheirDefaults)
{
    ZebRecord record = PlayerRecord();
    // The checks up to the first SetCareer read a record nothing has been written to, so they show
    // the defaults: -1 for "not set", 0 for times and 1 for the factor.
    EXPECT_EQ(record.GetCareer(), nullptr);
    EXPECT_EQ(record.GetAbsTimeStartedWork(), -1);
    EXPECT_EQ(record.GetOptionalStartTimeIndex(), -1);
    EXPECT_FALSE(record.HasOptionalStartTime());
    EXPECT_FLOAT_EQ(record.GetSkillRateFactor(), 1.0f);
    EXPECT_EQ(record.GetLastTimeWorked(), 0);

    record.SetCareer(Symbol("CAREER_TEACHER"), 2, 1, false);
    EXPECT_EQ(record.GetCareer(), m_Careers->GetCareer(Symbol("CAREER_TEACHER")));
    EXPECT_EQ(record.GetCareerLevel(), 2);
    EXPECT_TRUE(record.HasOptionalStartTime());
    // Nothing set this directly; SetCareer also records the level as attained.
    EXPECT_EQ(record.GetCareerLevelAttained(Symbol("CAREER_TEACHER")), 2);
    // Any id can be stored, but one the factory does not define has no Career to return.
    record.SetCareer(Symbol("CAREER_UNKNOWN"), 0, -1, true);
    EXPECT_EQ(record.GetCareer(), nullptr);

    record.SetCareerDaysWorked(4);
    record.CareerDayWorked();
    EXPECT_EQ(record.GetCareerDaysWorked(), 5);
    record.SetLastTimeWorked(1000);
    // This time does not fit in 32 bits, so it also shows that both time fields keep their full
    // width when the first is copied into the second.
    record.SetLastTimeWorked(5000000000LL);
    EXPECT_EQ(record.GetLastTimeWorked(), 5000000000LL);
    EXPECT_EQ(record.GetPreviousLastTimeWorked(), 1000);
    record.SetTimeoutDelay(-5);
    // The default of 99 tells a stored 0 from a field that was never written.
    EXPECT_EQ(PlayerZeb().GetObject("career_extra").Get<int32_t>("eventDelay", 99), 0);
    record.SetTimeoutDelay(7);
    EXPECT_EQ(PlayerZeb().GetObject("career_extra").Get<int32_t>("eventDelay", 99), 7);

    // Work starts at the scene's absolute game time.
    TestAppEngine engine;
    RecordingSceneGame scene;
    scene.m_GameTimeAbs = 86400;
    // The record gets its time from the engine's current scene, so the scene must be in place
    // before the call.
    engine.SetSceneGame(&scene);
    record.SetAbsTimeStartedWork();
    EXPECT_EQ(record.GetAbsTimeStartedWork(), 86400);
}

// The record keeps where it found the career entry; every other way the
// entry can change is still seen.
TEST_F(ZebRecordCareerTest, CareerFollowsEveryChangeOfItsEntry)
{
    auto database = std::make_shared<serialization::Database>();
    serialization::Object zeb = database->CreateObject();
    // This record only ever reads. It therefore never stores a career handle, and each answer has
    // to come from the lookup or from the kept id.
    ZebRecord reader(nullptr, database, zeb);
    EXPECT_EQ(reader.GetCareerID(), Symbol()) << "no career object";
    // A second record over the same Zeb creates the career object after the reader has already
    // found none.
    ZebRecord writer(nullptr, database, zeb);
    writer.SetCareer(Symbol("CAREER_TEACHER"), 2, -1, false);
    EXPECT_EQ(reader.GetCareer(), m_Careers->GetCareer(Symbol("CAREER_TEACHER"))) << "a key that became a string";
    EXPECT_EQ(reader.GetCareerLevel(), 2);
    // The reader has found the entry by now and must notice that the place it remembers no longer
    // holds one.
    zeb.Unset("career");
    EXPECT_EQ(reader.GetCareer(), nullptr) << "a removed entry";
    // Another key goes in first, so the career entry that comes back does not land where the
    // reader last found it.
    zeb.Set("other", 5);
    serialization::Object career = database->CreateObject();
    career.Set("career", Symbol("CAREER_UNKNOWN"));
    zeb.Set("career", career);
    EXPECT_EQ(reader.GetCareerID(), Symbol("CAREER_UNKNOWN")) << "an entry added again further on";

    // An image whose strings and entries lie elsewhere, with an ad-hoc
    // object where the record's Zeb object was.
    serialization::Database other;
    // Extra strings come first, so the career strings lie at other offsets in this image than in
    // the one the reader has seen.
    for (const char* text : {"SOME", "STRINGS", "FIRST"})
        other.GetCData(text);
    serialization::Object moved;
    // Objects are created until one has the same index as the reader's Zeb, because after the load
    // the reader's handle will name whatever object has that index.
    while (moved.GetObjectIndex() < zeb.GetObjectIndex())
        moved = other.CreateObject();
    ASSERT_EQ(moved.GetObjectIndex(), zeb.GetObjectIndex());
    // This field comes before the career entry and moves it away from the start of the object.
    moved.Set("padding", 1.5f);
    serialization::Object movedCareer = other.CreateObject();
    movedCareer.Set("career", Symbol("CAREER_TEACHER"));
    moved.Set("career", movedCareer);
    MemoryBuffer image;
    MemoryBufferStream output(image);
    ASSERT_TRUE(other.Save(output));
    MemoryInputStream input(image.GetData(), uint32_t(image.GetSize()));
    // Loading replaces the contents under the same database object, so the reader and its handles
    // are not rebuilt. What the reader kept about the old image must not answer for the new one.
    ASSERT_TRUE(database->Load(input));
    EXPECT_EQ(reader.GetCareerID(), Symbol("CAREER_TEACHER")) << "another image";
}

// The id read is kept while its objects stay unwritten; a write of the
// career object alone, by any holder of it, is seen as well.
TEST_F(ZebRecordCareerTest, CareerIdFollowsEveryWriteOfTheCareerObject)
{
    struct Case {
        const char* m_Name;
        // Each way of writing takes the same arguments and uses the ones it needs. The lambdas
        // capture nothing, which lets them convert to this plain function pointer.
        void (*m_Write)(ZebRecord& reader, ZebRecord& other, serialization::Object& career, const Symbol& id);
    };
    const Case cases[] = {
        { "another record's SetCareer",
          [](ZebRecord&, ZebRecord& other, serialization::Object&, const Symbol& id) { other.SetCareer(id, 1, -1, false); } },
        { "the reader's own SetCareer",
          [](ZebRecord& reader, ZebRecord&, serialization::Object&, const Symbol& id) { reader.SetCareer(id, 1, -1, false); } },
        { "a handle on the career object",
          [](ZebRecord&, ZebRecord&, serialization::Object& career, const Symbol& id) { career.Set("career", id); } },
    };
    // Each case gets its own database and records, so no kept id or stored handle passes from one
    // way of writing to the next.
    for (const Case& c : cases) {
        auto database = std::make_shared<serialization::Database>();
        serialization::Object zeb = database->CreateObject();
        // The career object exists before either record does. The handle kept here can then write
        // the id without the Zeb itself being written, which only the career object's own stamp
        // shows.
        serialization::Object career = database->CreateObject();
        career.Set("career", Symbol("CAREER_TEACHER"));
        zeb.Set("career", career);
        ZebRecord reader(nullptr, database, zeb);
        ZebRecord other(nullptr, database, zeb);
        // Each id differs from the one stored before it, starting from the teacher, so an outdated
        // answer cannot pass by chance. The read before each write makes sure there is a kept id
        // to go out of date.
        for (const char* id : { "CAREER_NONE", "CAREER_CHEF", "CAREER_UNKNOWN", "CAREER_TEACHER" }) {
            (void)reader.GetCareer();
            c.m_Write(reader, other, career, Symbol(id));
            // The id is asked for first, which renews the kept entry; the GetCareer call after it
            // then answers from that entry. The none and unknown ids both expect null there.
            EXPECT_EQ(reader.GetCareerID(), Symbol(id)) << c.m_Name;
            EXPECT_EQ(reader.GetCareer(), m_Careers->GetCareer(Symbol(id))) << c.m_Name;
        }
    }
}

TEST_F(ZebRecordCareerTest, CountsAndLevelsAtTheLargestIntNeverWrap)
{
    ZebRecord record = PlayerRecord();
    const Symbol chef("CAREER_CHEF");
    // SetCareer also stores this level as attained, which is what IsCareerMaxed reads below.
    record.SetCareer(chef, INT32_MAX, -1, true);
    record.SetCareerDaysWorked(INT32_MAX);
    record.CareerDayWorked();
    EXPECT_EQ(record.GetCareerDaysWorked(), INT32_MAX);
    // The level plus one is 2147483648 in 64 bits, which no int level count can equal.
    EXPECT_FALSE(record.IsCareerMaxed(chef));

    // A Zeb at the largest level is not promoted past it.
    test::FakeZebObject zeb(record.GetID(), &record);
    zeb.m_Learning = true;
    // The Zeb claims to meet the requirements, so only the check on the level itself can hold the
    // promotion back.
    zeb.m_PassesNextLevel = true;
    record.UpdateOnActionEnd(Symbol("ACTION_EAT"), &zeb, nullptr);
    EXPECT_TRUE(zeb.m_CareerChanges.empty());
    // The same Zeb at level 0 is promoted, which shows that the largest level was the only thing
    // that stopped it before.
    record.SetCareer(chef, 0, -1, true);
    record.UpdateOnActionEnd(Symbol("ACTION_EAT"), &zeb, nullptr);
    ASSERT_EQ(zeb.m_CareerChanges.size(), 1u);
    EXPECT_EQ(zeb.m_CareerChanges[0].m_Level, 1);
}

TEST_F(ZebRecordCareerTest, LevelsAttainedAreOverwrittenAndMaxedAtTheLastLevel)
{
    ZebRecord record = PlayerRecord();
    const Symbol chef("CAREER_CHEF");
    // Levels count from 0, so the last one is the count less one. Taking it from the definitions
    // keeps the test right if the career gains levels.
    const int last = m_Careers->GetCareer(chef)->GetLevelCount() - 1;
    // A career never entered reads -1 and not 0, so it cannot be mistaken for one at its first
    // level.
    EXPECT_EQ(record.GetCareerLevelAttained(chef), -1);
    EXPECT_FALSE(record.IsCareerMaxed(chef));

    struct Case {
        int m_Level;
        bool m_Maxed;
    };
    // The level goes down as well as up, since each write replaces the one before. One past the
    // last level is not maxed, because the comparison is exact.
    const Case cases[] = {{last, true}, {0, false}, {last - 1, false}, {last + 1, false}, {last, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Level);
        record.SetCareerLevelAttained(chef, c.m_Level);
        EXPECT_EQ(record.GetCareerLevelAttained(chef), c.m_Level);
        EXPECT_EQ(record.IsCareerMaxed(chef), c.m_Maxed);
    }
    // A career can have a stored level and no definition. Without a level count to compare with,
    // it is never maxed.
    record.SetCareerLevelAttained(Symbol("CAREER_GONE"), 0);
    EXPECT_FALSE(record.IsCareerMaxed(Symbol("CAREER_GONE")));
    // One entry per career, in the order first entered.
    const serialization::Array levels = PlayerZeb().GetArray("career_levels");
    // Five writes for the chef left a single entry, so the second one belongs to the other career.
    ASSERT_EQ(levels.Size(), 2);
    EXPECT_EQ(levels.GetObject(1).Get<Symbol>("career"), Symbol("CAREER_GONE"));
}

TEST_F(ZebRecordCareerTest, HobbyLevelCountsOnlyForTheCurrentHobby)
{
    ZebRecord record = PlayerRecord();
    const Symbol diving("HOBBY_DIVING");
    const Symbol fishing("HOBBY_FISHING");
    EXPECT_EQ(record.GetHobbyLevel(diving), -1);
    EXPECT_FALSE(record.GetCurrentHobby().IsValid());

    // Adding a hobby lists it without making it current, so its level still reads -1 below.
    record.AddHobby(diving);
    EXPECT_TRUE(record.GetHobby(diving).IsValid());
    EXPECT_EQ(record.GetHobbyLevel(diving), -1);
    EXPECT_EQ(record.GetCareerOrHobbyLevel(diving), -1);
    record.SetCurrentHobby(diving);
    EXPECT_EQ(record.GetHobbyLevel(diving), 0);
    // The career levels hold nothing for this id, so the 0 can only come from the hobby.
    EXPECT_EQ(record.GetCareerOrHobbyLevel(diving), 0);
    // Fishing was never added by hand; making it current adds it. Diving stays listed but stops
    // giving a level.
    record.SetCurrentHobby(fishing);
    EXPECT_EQ(record.GetHobbyLevel(diving), -1);
    EXPECT_EQ(record.GetHobbyLevel(fishing), 0);

    const serialization::Array hobbies = PlayerZeb().GetObject("career_extra").GetArray("hobbies");
    // One entry came from AddHobby and one from fishing. Making diving current found its entry and
    // added no second one.
    ASSERT_EQ(hobbies.Size(), 2);
    // The empty symbol clears the current hobby without adding an entry. The array handle taken
    // above keeps showing the stored list, so its size can be checked again.
    record.SetCurrentHobby(Symbol());
    EXPECT_EQ(hobbies.Size(), 2);
    EXPECT_FALSE(record.GetCurrentHobby().IsValid());
    // Added again without a check.
    record.AddHobby(diving);
    EXPECT_EQ(hobbies.Size(), 3);

    // A career id that is also a hobby's reads as the hobby.
    record.SetCareerLevelAttained(Symbol("CAREER_CHEF"), 2);
    // Level 2 was stored as a career level, but the hobby is asked first and is not the current
    // one, so the answer is -1.
    EXPECT_EQ(record.GetCareerOrHobbyLevel(Symbol("CAREER_CHEF")), -1);
    record.SetCareerLevelAttained(Symbol("CAREER_TEACHER"), 2);
    // The teacher is not a hobby, so its stored career level comes through.
    EXPECT_EQ(record.GetCareerOrHobbyLevel(Symbol("CAREER_TEACHER")), 2);
}

TEST_F(ZebRecordCareerTest, TokensNoLongerWornAreGivenBackWhenTheLookChanges)
{
    ZebRecord record = PlayerRecord();
    const Symbol clothing(TOKEN_CONTEXT_CLOTHING);
    const Symbol free(TOKEN_CONTEXT_FREE);
    MAZDescription look = record.GetMAZDescription(MAZDescription::Default);
    look.m_Torso = Symbol("CLOTHING_TOKEN_SHIRT");
    look.m_Feet = Symbol("CLOTHING_TOKEN_BOOTS");
    // The look is set before any token is added, so this change of look has nothing to give back.
    record.SetMAZDescription(look, MAZDescription::Default);

    // The order matters for the check below: hat and scarf lie next to each other at 1 and 2, and
    // the worn boots come after the cape.
    record.AddToken(Symbol("CLOTHING_TOKEN_SHIRT"), clothing);
    record.AddToken(Symbol("CLOTHING_TOKEN_HAT"), clothing);
    record.AddToken(Symbol("CLOTHING_TOKEN_SCARF"), clothing);
    record.AddToken(Symbol("CLOTHING_TOKEN_CAPE"), free);
    record.AddToken(Symbol("CLOTHING_TOKEN_BOOTS"), clothing);
    // A held token keeps its context.
    record.AddToken(Symbol("CLOTHING_TOKEN_HAT"), free);
    EXPECT_EQ(record.GetTokenIndex(Symbol("CLOTHING_TOKEN_HAT")), 1);
    const serialization::Array tokens = PlayerZeb().GetObject("event_extra").GetArray("tokens");
    // Six calls made five entries, because the second hat was refused.
    ASSERT_EQ(tokens.Size(), 5);
    EXPECT_EQ(tokens.GetObject(1).Get<Symbol>("context"), clothing);

    // The save's table counts each worn token once; the boots are not in it.
    SaveGame& game = Game();
    for (const char* worn : { "CLOTHING_TOKEN_SHIRT", "CLOTHING_TOKEN_HAT", "CLOTHING_TOKEN_SCARF" }) {
        game.RegisterToken(Symbol(worn), 2, clothing);
        ASSERT_TRUE(game.AdjustTokenCount(Symbol(worn), 1));
    }
    game.RegisterToken(Symbol("CLOTHING_TOKEN_CAPE"), 1, free);
    ASSERT_TRUE(game.AdjustTokenCount(Symbol("CLOTHING_TOKEN_CAPE"), 1));

    // Hat and scarf, adjacent and not worn, both go and both counts drop;
    // the cape is of another context.
    record.CheckTokens(clothing);
    // The shirt at 0 stays and the hat at 1 goes. The scarf then moves into 1 and goes too, which
    // a walk that always advanced would have missed. Cape and boots remain.
    EXPECT_EQ(tokens.Size(), 3);
    EXPECT_TRUE(record.HasToken(Symbol("CLOTHING_TOKEN_SHIRT")));
    EXPECT_FALSE(record.HasToken(Symbol("CLOTHING_TOKEN_HAT")));
    EXPECT_FALSE(record.HasToken(Symbol("CLOTHING_TOKEN_SCARF")));
    EXPECT_TRUE(record.HasToken(Symbol("CLOTHING_TOKEN_CAPE")));
    EXPECT_EQ(game.GetTokenCount(Symbol("CLOTHING_TOKEN_HAT"), clothing), 0);
    EXPECT_EQ(game.GetTokenCount(Symbol("CLOTHING_TOKEN_SCARF"), clothing), 0);
    EXPECT_EQ(game.GetTokenCount(Symbol("CLOTHING_TOKEN_SHIRT"), clothing), 1);
    EXPECT_EQ(game.GetTokenCount(Symbol("CLOTHING_TOKEN_CAPE"), free), 1);

    // Taking the shirt and the boots off gives both back at once; the boots,
    // unknown to the table, change no count and register nothing.
    look.m_Torso = Symbol();
    look.m_Feet = Symbol();
    // No call to CheckTokens is made here; setting the default look is enough to give the tokens
    // back.
    record.SetMAZDescription(look, MAZDescription::Default);
    EXPECT_EQ(tokens.Size(), 1);
    // With everything before it gone, the cape has moved from index 3 to 0. It is not worn either
    // and stays because its context is another one.
    EXPECT_EQ(record.GetTokenIndex(Symbol("CLOTHING_TOKEN_CAPE")), 0);
    EXPECT_EQ(game.GetTokenCount(Symbol("CLOTHING_TOKEN_SHIRT"), clothing), 0);
    EXPECT_FALSE(game.TokenRegistered(Symbol("CLOTHING_TOKEN_BOOTS")));
}

TEST_F(ZebRecordCareerTest, RequirementsCountFromTheRecord)
{
    ZebRecord record = PlayerRecord();
    const Career* scientist = m_Careers->GetCareer(Symbol("CAREER_SCIENTIST"));
    const Career* chef = m_Careers->GetCareer(Symbol("CAREER_CHEF"));
    ASSERT_NE(scientist, nullptr);
    ASSERT_NE(chef, nullptr);
    const CareerRequirement stars = scientist->GetLevel(0).GetRequirement(0);
    // The type and count come from the published definitions and are asserted first, so a change
    // in that data stops the test here and does not fail the checks below in a confusing way.
    ASSERT_EQ(stars.GetType(), CareerRequirement::StarsDiscovered);
    ASSERT_EQ(stars.GetRequiredCount(), 3);
    const CareerRequirement meals = chef->GetLevel(0).GetRequirement(0);
    ASSERT_EQ(meals.GetType(), CareerRequirement::CookedAllMeals);

    EXPECT_FALSE(stars.IsSatisfied(record));
    EXPECT_TRUE(meals.IsSatisfied(record));
    // Written to the Zeb's object and not through the record. The record has stored no handle for
    // career_extra, so its next read looks the object up and sees the new count.
    PlayerZeb().GetOrCreateObject("career_extra").Set<int32_t>("stars_discovered", 3);
    EXPECT_FLOAT_EQ(stars.GetCurrentCount(record), 3.0f);
    EXPECT_TRUE(stars.IsSatisfied(record));
    // A kind the program does not know counts 0.
    EXPECT_FLOAT_EQ(CareerRequirement().GetCurrentCount(record), 0.0f);
}

TEST_F(ZebRecordCareerTest, CareerStateSurvivesSavingAndLoading)
{
    {
        // The record lives only in this block, so nothing it holds is left when the save is read
        // back.
        ZebRecord record = PlayerRecord();
        record.SetCareer(Symbol("CAREER_CHEF"), 1, -1, true);
        // SetCareer cleared the progress, so the stored value is exactly this delta.
        record.AdjustCareerLevelProgress(0.4f);
        record.SetCurrentHobby(Symbol("HOBBY_DIVING"));
        record.AddToken(Symbol("CLOTHING_TOKEN_CAPE"), Symbol(TOKEN_CONTEXT_FREE));
        record.ActionLogAdd(Symbol("ACTION_EAT"), Symbol(), Symbol());
    }
    const std::shared_ptr<SaveGame> loaded = SaveAndLoad();
    ASSERT_NE(loaded, nullptr);
    // A new record over the loaded database has no stored handles and must find each entry by
    // name.
    ZebRecord record(loaded.get(), loaded->GetDatabasePointer(), loaded->GetRoot().GetArray("zebs").GetObject(0));
    EXPECT_EQ(record.GetCareerID(), Symbol("CAREER_CHEF"));
    EXPECT_EQ(record.GetCareerLevel(), 1);
    EXPECT_FLOAT_EQ(record.GetCareerLevelProgress(), 0.4f);
    // Never set directly above; it was written by SetCareer and has to survive as its own entry in
    // the list.
    EXPECT_EQ(record.GetCareerLevelAttained(Symbol("CAREER_CHEF")), 1);
    EXPECT_EQ(record.GetHobbyLevel(Symbol("HOBBY_DIVING")), 0);
    EXPECT_TRUE(record.HasToken(Symbol("CLOTHING_TOKEN_CAPE")));
    EXPECT_EQ(loaded->GetRoot().GetArray("zebs").GetObject(0).GetArray("action_log").Size(), 1);
}

using CareerRequirementFamilyTest = WithPublishedCareers<test::SaveGameZebsTest>;

TEST_F(CareerRequirementFamilyTest, HasChildIsMetByOneChildOrMoreAndTwoAreNeverEnough)
{
    SaveGame& game = Game();
    const Symbol adult = MAZDescription::AgeAdult;
    const Symbol tween = MAZDescription::AgeTween;
    const auto mother = AddZeb(game, "ADULT_2", "OBJECT_ADULT", "HOUSE_PLAYER_HOME", adult, MAZDescription::SexFemale);
    const auto father = AddZeb(game, "ADULT_3", "OBJECT_ADULT", "HOUSE_PLAYER_HOME", adult, MAZDescription::SexMale);
    const auto single = AddZeb(game, "ADULT_4", "OBJECT_ADULT", "HOUSE_PLAYER_HOME", adult, MAZDescription::SexMale);
    // The first child has both parents. The next two name only ADULT_3, once as the first parent
    // and once as the second, so either place makes someone a parent.
    AddZeb(game, "TWEEN_5", "OBJECT_TWEEN", "HOUSE_PLAYER_HOME", tween)->SetParents(Symbol("ADULT_2"), Symbol("ADULT_3"));
    AddZeb(game, "TWEEN_6", "OBJECT_TWEEN", "HOUSE_PLAYER_HOME", tween)->SetParents(Symbol("ADULT_3"), Symbol());
    AddZeb(game, "TWEEN_7", "OBJECT_TWEEN", "HOUSE_PLAYER_HOME", tween)->SetParents(Symbol(), Symbol("ADULT_3"));
    // Confirms the family before the requirements use it: one child for the mother, all three for
    // the father.
    ASSERT_EQ(mother->GetChildren().size(), 1u);
    ASSERT_EQ(father->GetChildren().size(), 3u);

    // The published chef asks for one child, the teacher for two.
    const CareerRequirement one = m_Careers->GetCareer(Symbol("CAREER_CHEF"))->GetLevel(1).GetRequirement(0);
    const CareerRequirement two = m_Careers->GetCareer(Symbol("CAREER_TEACHER"))->GetLevel(1).GetRequirement(1);
    ASSERT_EQ(one.GetType(), CareerRequirement::HasChild);
    ASSERT_EQ(two.GetType(), CareerRequirement::HasChild);
    // The check below means something only while the teacher really asks for more than one child.
    ASSERT_EQ(two.GetRequiredCount(), 2);
    struct Case {
        const char* m_Name;
        const ZebRecord* m_Record;
        bool m_MeetsOne;
    };
    // The father has more children than the teacher's requirement asks for and still does not meet
    // it, so a larger family does not raise the count past one.
    const Case cases[] = {{"one child", mother.get(), true}, {"three children", father.get(), true},
                          {"no child", single.get(), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        EXPECT_EQ(one.IsSatisfied(*c.m_Record), c.m_MeetsOne);
        EXPECT_FALSE(two.IsSatisfied(*c.m_Record));
    }
}

} // namespace
} // namespace qf::app
