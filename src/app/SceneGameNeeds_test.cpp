// The game scene's needs: refilling one person or everybody, sea-sickness
// from shakes through the frame, and the developer cheats on the player's
// person, relationships and careers, over a saved new game with the test's
// own motives.
#include "app/SceneGameCheatsTestScene.h"

#include "RecordingPortraitManager.h"

#include "savegame/ZebRelationship.h"
#include "game/Time.h"
#include "goals/Watcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qf::app::test {
namespace {

// The refill covers everybody the save knows, whether or not they have entered the lot, but it
// only raises motives a person already holds and never adds a missing one. Only Bob is brought in
// here.
TEST_F(SceneGameCheatsTest, EverybodyIsRefilledInOrOutOfTheLotWithOnlyTheMotivesTheyHave)
{
    Enter("BOB");
    // Checked after Enter and before the refill, so that the pending save seen at the end can only
    // come from MaxMotivesForAll.
    ASSERT_FALSE(m_Engine->IsSavePending());
    m_Scene->MaxMotivesForAll();
    struct Case {
        const char* m_Zeb;
        const char* m_Motive;
        float m_Level;
        bool m_Held;
    };
    const Case cases[] = {
        { "BOB", "MOTIVE_HUNGER", kHighest, true }, { "BOB", "MOTIVE_PLAY", 0.0f, false },
        { "DEE", "MOTIVE_ENERGY", kHighest, true }, { "ANN", "MOTIVE_HUNGER", kHighest, true },
        { "TOM", "MOTIVE_PLAY", kHighest, true },   { "TOM", "MOTIVE_HUNGER", 0.0f, false },
        { "TOM", "MOTIVE_ENERGY", 0.0f, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.m_Zeb) + " " + c.m_Motive);
        ZebRecord* record = m_Scene->Zeb(c.m_Zeb)->GetZebRecord();
        EXPECT_EQ(record->GetMotiveKeeper().HasMotive(Symbol(c.m_Motive)), c.m_Held);
        // The level is compared only for a held motive. In rows with m_Held false, the 0.0f just
        // fills the field.
        if (c.m_Held) {
            EXPECT_FLOAT_EQ(Motive(c.m_Zeb, c.m_Motive), c.m_Level);
        }
        // The flag is expected on each listed person's record, including those who never entered
        // the lot.
        EXPECT_TRUE(record->GetInspireOnLoadFlag());
    }
    EXPECT_TRUE(m_Engine->IsSavePending());
}

TEST_F(SceneGameCheatsTest, MaxMotivesAndCheatMotivesSetEveryMotiveThePersonHas)
{
    m_Scene->MaxMotives(m_Scene->Zeb("BOB"));
    EXPECT_FLOAT_EQ(Motive("BOB", "MOTIVE_HUNGER"), kHighest);
    EXPECT_FLOAT_EQ(Motive("BOB", "MOTIVE_ENERGY"), kHighest);
    // A null person must be tolerated; the test passes this line simply by returning from the
    // call.
    m_Scene->MaxMotives(nullptr);

    // The argument is a percentage of the highest level, so 50 leaves Ann's motives at kHighest *
    // 0.5. It acts on the player's person alone: Bob stays at the full level he was given above.
    m_Scene->CheatMotives(50);
    EXPECT_FLOAT_EQ(Motive("ANN", "MOTIVE_HUNGER"), kHighest * 0.5f);
    EXPECT_FLOAT_EQ(Motive("ANN", "MOTIVE_ENERGY"), kHighest * 0.5f);
    // Setting a level must not create a motive the person lacks.
    EXPECT_FALSE(m_Scene->Zeb("ANN")->GetZebRecord()->GetMotiveKeeper().HasMotive(Symbol("MOTIVE_PLAY")));
    EXPECT_FLOAT_EQ(Motive("BOB", "MOTIVE_HUNGER"), kHighest);
}

TEST_F(SceneGameCheatsTest, AShakeWithin500MsOfThePreviousDoesNotMakeTheSeaSickVomit)
{
    // Time::m_Time is static and outlives a single test, so both flags are put into a known state
    // before any frame runs.
    Time::m_Time.SetWaitingForServer(false);
    Time::m_Time.SetLoadPending(false);
    CheatsZeb* bob = Enter("BOB");
    CheatsZeb* cid = Enter("CID");
    CheatsZeb* tom = Enter("TOM");
    cid->SetBusy(true);
    const Symbol seaSick(ZEB_STATE_SEASICK);
    struct Step {
        // Frames of 100 ms before the shake.
        int m_CalmFrames;
        bool m_BobSeaSick;
        int m_BobVomits;
    };
    // The first shake makes the idle adult sea-sick; the second, 300 ms
    // later, does nothing to him; a third, 2 s after the second, makes him
    // vomit, and so does a fourth once the sickness has run out.
    const Step steps[] = { { 0, true, 0 }, { 2, true, 0 }, { 19, true, 1 }, { 70, true, 2 } };
    int step = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(step++);
        // Each queued entry stands for one 100 ms frame, and the shake comes after the calm ones.
        // Two calm frames and a shake put the second shake 300 ms after the first, inside the 500
        // ms window; 19 calm frames put the third 2000 ms after the second, outside it.
        for (int frame = 0; frame < s.m_CalmFrames; ++frame)
            m_Scene->m_Shakes.push_back(false);
        m_Scene->m_Shakes.push_back(true);
        // The loop ends only because each Update takes entries off m_Shakes, so the queue sets how
        // many frames are run.
        while (!m_Scene->m_Shakes.empty())
            m_Scene->Update(100);
        EXPECT_EQ(bob->GetCurrentState() == seaSick, s.m_BobSeaSick);
        // m_BobVomits is a running total over the steps, not the number for this step.
        EXPECT_EQ(bob->m_Vomits, s.m_BobVomits);
        // Busy people and pets do not become sea-sick, so never vomit.
        EXPECT_NE(cid->GetCurrentState(), seaSick);
        EXPECT_NE(tom->GetCurrentState(), seaSick);
        EXPECT_EQ(cid->m_Vomits + tom->m_Vomits, 0);
    }
    // People outside the lot are not shaken.
    EXPECT_NE(m_Scene->Zeb("DEE")->GetCurrentState(), seaSick);

    // The direct call skips the conditions a shake has to meet: busy Cid vomits as well, and Bob
    // goes from 2 to 3. Dee, who is outside the lot, is still left out.
    m_Scene->StartVomitAll();
    EXPECT_EQ(bob->m_Vomits, 3);
    EXPECT_EQ(cid->m_Vomits, 1);
    EXPECT_EQ(m_Scene->Zeb("DEE")->m_Vomits, 0);
}

TEST_F(SceneGameCheatsTest, RelationshipCheatsLeaveThePlayersOwnIdAlone)
{
    const Symbol ann("ANN");
    const Symbol bob("BOB");
    EXPECT_FLOAT_EQ(m_Scene->GetRomance(bob), 0.0f);
    // Reading the romance above must return 0 without creating a relationship as a side effect.
    EXPECT_FALSE(m_Save->GetZebRecord(bob)->HasRelationship(ann));

    m_Scene->ChangeRelationshipState(bob, Symbol("RELATIONSHIP_FRIEND"));
    m_Scene->SetRomance(bob, 12.0f);
    m_Scene->SetFriendship(bob, 7.0f);
    // The cheats write to the other person's record, in the relationship keyed by the player's id.
    // It is fetched after all three changes so that it shows their result.
    ZebRelationship towardsPlayer = m_Save->GetZebRecord(bob)->GetRelationship(ann);
    EXPECT_EQ(towardsPlayer.GetRelationshipState(), Symbol("RELATIONSHIP_FRIEND"));
    // The getters are compared with what Bob's record holds rather than with the 12 and 7 passed
    // in.
    EXPECT_FLOAT_EQ(m_Scene->GetRomance(bob), towardsPlayer.GetRomanceLevel());
    EXPECT_FLOAT_EQ(m_Scene->GetFriendship(bob), towardsPlayer.GetFriendshipLevel());

    // Ann is the player's person, so each cheat aimed at her own id must leave her record with the
    // same number of relationships and none towards herself.
    const int before = m_Save->GetZebRecord(ann)->GetRelationshipCount();
    m_Scene->SetRomance(ann, 50.0f);
    m_Scene->SetFriendship(ann, 50.0f);
    m_Scene->ChangeRelationshipState(ann, Symbol("RELATIONSHIP_FRIEND"));
    EXPECT_EQ(m_Save->GetZebRecord(ann)->GetRelationshipCount(), before);
    EXPECT_FALSE(m_Save->GetZebRecord(ann)->HasRelationship(ann));
    EXPECT_FLOAT_EQ(m_Scene->GetRomance(ann), 0.0f);
    EXPECT_FLOAT_EQ(m_Scene->GetFriendship(ann), 0.0f);
    // An id without a person must be accepted quietly.
    m_Scene->SetRomance(Symbol("NOBODY"), 5.0f);

    // Only the household's other people.
    m_Scene->SetAllRelationships(Symbol("RELATIONSHIP_ACQUAINTANCE"));
    // Bob was made a friend above, so this also shows that an existing state is replaced; Cid
    // shows the state being set without an earlier cheat.
    for (const char* other : { "BOB", "CID" }) {
        SCOPED_TRACE(other);
        EXPECT_EQ(m_Save->GetZebRecord(Symbol(other))->GetRelationship(ann).GetRelationshipState(),
                  Symbol("RELATIONSHIP_ACQUAINTANCE"));
    }
    EXPECT_FALSE(m_Save->GetZebRecord(Symbol("DEE"))->HasRelationship(ann));
    EXPECT_FALSE(m_Save->GetZebRecord(ann)->HasRelationship(ann));
}

TEST_F(SceneGameCheatsTest, CareerAndActorCheatsActOnThePlayersPerson)
{
    m_Scene->CheatGoToWork();
    m_Scene->CheatQuitJob();
    m_Scene->AddAlien();
    // The alien is a new actor of its own, placed in the lot.
    ASSERT_EQ(m_Scene->m_Log.size(), 3u);
    EXPECT_EQ(m_Scene->m_Log[0], "work:ANN");
    EXPECT_EQ(m_Scene->m_Log[1], "quit:ANN");
    // Only the prefix is compared, as the rest of the alien's id is generated.
    EXPECT_EQ(m_Scene->m_Log[2].rfind("spawn:ALIEN_", 0), 0u) << m_Scene->m_Log[2];
    EXPECT_FALSE(m_Scene->CheatCareerPassNextLevelRequirements());

    m_Scene->SetCareer(Symbol("CAREER_TEACHER"), 1);
    ZebRecord* record = m_Scene->Zeb("ANN")->GetZebRecord();
    EXPECT_EQ(record->GetCareerID(), Symbol("CAREER_TEACHER"));
    EXPECT_EQ(record->GetOptionalStartTimeIndex(), 1);
    // Changing the level must keep both the career and the start time index chosen by SetCareer.
    m_Scene->SetCareerLevel(3);
    EXPECT_EQ(m_Scene->GetCareerLevel(), 3);
    EXPECT_EQ(record->GetCareerID(), Symbol("CAREER_TEACHER"));
    EXPECT_EQ(record->GetOptionalStartTimeIndex(), 1);

    // Without a player's person the cheats do nothing.
    m_Save->SetPlayerZeb(Symbol("NOBODY"));
    // Emptied so that the check after the calls sees only what they log themselves.
    m_Scene->m_Log.clear();
    m_Scene->CheatGoToWork();
    m_Scene->CheatQuitJob();
    m_Scene->CheatMotives(10);
    m_Scene->CheatWorkDay();
    m_Scene->SetCareerLevel(1);
    m_Scene->SetRomance(Symbol("BOB"), 3.0f);
    m_Scene->CreateChildZebCheat(MAZDescription::AgeToddler, true, Symbol("BOB"));
    EXPECT_TRUE(m_Scene->m_Log.empty());
    EXPECT_EQ(m_Scene->GetCareerLevel(), 0);
    // Ann's record was fetched while she was still the player's person. Its level of 3 shows that
    // SetCareerLevel(1) did not reach her, while the scene's own getter falls back to 0.
    EXPECT_EQ(record->GetCareerLevel(), 3);
}

TEST_F(SceneGameCheatsTest, ACheatChildIsCountedForItsTypesAndPlacedUnlessAnInfantOfAnotherHouse)
{
    RecordingPortraitManager portraits;
    WatcherList& watchers = m_Save->GetGoalList().GetWatcherList();
    const char* const conditions[] = { "OBJECT_TODDLER", "OBJECT_INFANT", "OBJECT_ABSTRACT_CHILD",
                                       "OBJECT_ABSTRACT_ZEB" };
    // One watcher per condition, under a goal name built from it; the same name is rebuilt below
    // to read the count. They live through both cases, so counts add up: the toddler gives 1 for
    // OBJECT_ABSTRACT_CHILD, and the infant raises it to 2. OBJECT_ABSTRACT_ZEB stays at 0.
    for (const char* condition : conditions)
        watchers.AddWatcher(Watcher { Symbol((std::string("GOAL_T_") + condition).c_str()),
                                      Symbol(WATCHERTYPE_ZEBSOFTYPE), 9, 0, Symbol(condition), Symbol() });
    CheatsAnimatedObject* cot = Place("OBJECT_TEST_COT", "cot");
    struct Case {
        const Symbol& m_Age;
        bool m_Female;
        // The house shown is the town: an infant of the player's home waits.
        bool m_Placed;
        // Counts of the four watchers afterwards.
        int m_Counts[4];
    };
    const Case cases[] = {
        { MAZDescription::AgeToddler, true, true, { 1, 0, 1, 0 } },
        { MAZDescription::AgeInfant, false, false, { 1, 1, 2, 0 } },
    };
    int setups = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Age.c_str());
        m_Scene->m_Log.clear();
        // Asked for before the cheat runs, to learn the id the new child will get. This relies on
        // the cheat using the same pattern and on the request not using up the id.
        const Symbol id = m_Save->MakeNewZebID("CHILD_{0}");
        m_Scene->CreateChildZebCheat(c.m_Age, c.m_Female, Symbol("BOB"));
        const std::shared_ptr<ZebRecord> child = m_Save->GetZebRecord(id);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(child->GetHome(), Symbol("HOUSE_PLAYER_HOME"));
        EXPECT_EQ(child->GetMAZDescription(MAZDescription::Default).m_Sex,
                  c.m_Female ? MAZDescription::SexFemale : MAZDescription::SexMale);
        EXPECT_FALSE(child->GetFirstName().empty());
        // The child has its live person, so that it can be placed.
        EXPECT_NE(m_Scene->GetZeb(id), nullptr);
        EXPECT_EQ(m_Scene->m_Log,
                  c.m_Placed ? std::vector<std::string> { std::string("spawn:") + id.c_str() }
                             : std::vector<std::string> {});
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(watchers.GetCount(Symbol((std::string("GOAL_T_") + conditions[i]).c_str())), c.m_Counts[i])
                << conditions[i];
        ASSERT_FALSE(portraits.m_Refreshed.empty());
        EXPECT_EQ(portraits.m_Refreshed.back(), id);
        // The cot is set up once for each child, even for the infant that is not placed, so the
        // expected total rises with every case.
        EXPECT_EQ(cot->m_CotSetups, ++setups);
    }
}

} // namespace
} // namespace qf::app::test
