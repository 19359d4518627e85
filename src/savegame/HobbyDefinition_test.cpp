// The hobby view over a hobby definition: the progress step (one level at
// most, nothing at the top, another hobby's id, an entry without a level),
// ApplyState's own-id rule, and the answers without a definition.
#include "goals/Hobby.h"

#include "savegame/CareerFactory.h"
#include "savegame/CareerTestSupport.h"
#include "savegame/DefinitionsTestSupport.h"
#include "ui/StringHelper.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace qf::app {
namespace {

// The factory is built from a careers table that the fixture ships itself, while the hobby entries
// live in a database of their own. The tests can therefore damage an entry without touching the
// definitions. The hobby view reaches the definitions through CareerFactory::GetInstance, so the
// factory has to exist while a test runs.
class HobbyDefinitionTest : public test::DefinitionTablesTest {
public:
    void SetUp() override
    {
        // The base fixture comes up first, then the table is shipped, and the factory is made
        // last, because it is checked for the shipped data right away.
        test::DefinitionTablesTest::SetUp();
        // Five levels of diving, each with a skill rate of 0.5; fishing has
        // one level.
        test::CareerDatabase data;
        serialization::Object diving = data.Add("HOBBY_DIVING", "HOBBY");
        diving.Set("icon", "hobby_diving_icon");
        // With five levels the top is level 4. At a rate of 0.5 an amount of 1 with factor 1 fills
        // half a bar, so an amount of 2 is worth one level.
        for (int level = 0; level < 5; ++level)
            test::CareerDatabase::AddLevel(diving, 0).Set("skill_rate", 0.5f);
        serialization::Object fishing = data.Add("HOBBY_FISHING", "HOBBY");
        test::CareerDatabase::AddLevel(fishing, 0).Set("skill_rate", 0.5f);
        Ship("careers", data.GetDatabase());
        m_Careers = std::make_unique<CareerFactory>();
        ASSERT_TRUE(m_Careers->IsValid());
    }
    void TearDown() override
    {
        // Teardown runs in the reverse order of SetUp: the factory goes before the base fixture it
        // was built on.
        m_Careers.reset();
        test::DefinitionTablesTest::TearDown();
    }

    // An entry of the hobby at the level and progress.
    Hobby Entry(const char* id, int level, float progress)
    {
        Hobby hobby(m_Entries.CreateObject());
        // The id has to be in place before ApplyState, which ignores a state that names another
        // hobby.
        hobby.Setup(Symbol(id));
        hobby.SetLevel(level);
        hobby.ApplyState({ Symbol(id), level, progress, false });
        return hobby;
    }

    // Holds the saved objects behind the Hobby views, so it has to outlive the views a test makes.
    serialization::Database m_Entries;
    std::unique_ptr<CareerFactory> m_Careers;
};

TEST_F(HobbyDefinitionTest, ATrainingStepGainsAtMostOneLevelAndNothingAtTheTop)
{
    struct Case {
        const char* m_Name;
        const char* m_Entry;
        int m_Level;
        float m_Progress;
        const char* m_Trained;
        float m_Amount;
        float m_Factor;
        int m_NextLevel;
        float m_NextProgress;
        bool m_LevelledUp;
    };
    // The gain is amount * factor * 0.5. In the first row 0.9 + 0.6 * 0.5 = 1.2 passes 1, so level
    // 3 becomes 4 and the progress restarts at 0. In the third, 5.0 * 0.5 = 2.5 still gives a
    // single level. For the unknown id even 9.0 adds nothing, because the rate comes from the
    // definition.
    const Case cases[] = {
        { "0.9 + 0.3 at level 3 of 5 reaches the top", "HOBBY_DIVING", 3, 0.9f, "HOBBY_DIVING", 0.6f, 1.0f, 4, 0.0f, true },
        { "at the top nothing is added", "HOBBY_DIVING", 4, 0.5f, "HOBBY_DIVING", 10.0f, 1.0f, 4, 0.5f, false },
        { "2.5 levels' worth gains one level, the rest is dropped", "HOBBY_DIVING", 0, 0.0f, "HOBBY_DIVING", 5.0f,
          1.0f, 1, 0.0f, true },
        { "the factor scales the amount", "HOBBY_DIVING", 1, 0.25f, "HOBBY_DIVING", 1.0f, 0.5f, 1, 0.5f, false },
        { "another hobby's id starts from level 0, progress 0", "HOBBY_DIVING", 3, 0.9f, "HOBBY_FISHING", 1.0f,
          1.0f, 0, 0.0f, false },
        { "another hobby with a known top: fishing's top is level 0", "HOBBY_FISHING", 0, 0.0f, "HOBBY_DIVING",
          1.0f, 1.0f, 0, 0.5f, false },
        { "an id without a definition adds nothing, its top is 1", "HOBBY_DIVING", 2, 0.5f, "HOBBY_UNKNOWN", 9.0f,
          1.0f, 0, 0.0f, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        const Hobby entry = Entry(c.m_Entry, c.m_Level, c.m_Progress);
        const Hobby::NextState next = entry.GetNextState(Symbol(c.m_Trained), c.m_Amount, c.m_Factor);
        // The result names the trained hobby, not the entry's own, so ApplyState can later tell
        // whether the state belongs to it.
        EXPECT_EQ(next.m_Hobby, Symbol(c.m_Trained));
        EXPECT_EQ(next.m_Level, c.m_NextLevel);
        EXPECT_FLOAT_EQ(next.m_Progress, c.m_NextProgress);
        EXPECT_EQ(next.m_LevelledUp, c.m_LevelledUp);
        // Nothing is written by the step.
        EXPECT_EQ(entry.GetCurrentLevel(), c.m_Level);
        EXPECT_FLOAT_EQ(entry.GetProgress(), c.m_Progress);
    }
    // An empty entry starts from level 0 too.
    const Hobby::NextState fromNothing =
        Hobby(serialization::Object()).GetNextState(Symbol("HOBBY_DIVING"), 1.0f, 1.0f);
    EXPECT_EQ(fromNothing.m_Level, 0);
    // 0 + 1.0 * 1.0 * 0.5 = 0.5, which is below a full bar.
    EXPECT_FLOAT_EQ(fromNothing.m_Progress, 0.5f);
}

TEST_F(HobbyDefinitionTest, AnEntryWithoutALevelTrainsAsLevelZero)
{
    Hobby entry(m_Entries.CreateObject());
    entry.Setup(Symbol("HOBBY_DIVING"));
    // A damaged save: the level is gone.
    serialization::Object damaged(m_Entries.CreateObject());
    // The fields are written by name rather than through Setup, so that the level stays absent.
    damaged.Set("hobbyid", Symbol("HOBBY_DIVING"));
    damaged.Set("progress", 0.75f);
    const Hobby withoutLevel(damaged);
    // The rest of the test means nothing unless the missing level reads as -1.
    ASSERT_EQ(withoutLevel.GetCurrentLevel(), -1);

    // 0.75 + 0.5 * 0.5 is exactly 1.0, and a bar that is exactly full counts as a level gained.
    const Hobby::NextState next = withoutLevel.GetNextState(Symbol("HOBBY_DIVING"), 0.5f, 1.0f);
    EXPECT_EQ(next.m_Level, 1) << "level 0's bar filled: the next level is 1, not 0";
    EXPECT_FLOAT_EQ(next.m_Progress, 0.0f);
    EXPECT_TRUE(next.m_LevelledUp);
    // 0.75 + 0.2 * 0.5 = 0.85 stays below 1, so the clamped level 0 shows in the result.
    const Hobby::NextState partial = withoutLevel.GetNextState(Symbol("HOBBY_DIVING"), 0.2f, 1.0f);
    EXPECT_EQ(partial.m_Level, 0);
    EXPECT_FLOAT_EQ(partial.m_Progress, 0.85f);
    // A skill rate that is no number leaves the progress as it was.
    serialization::Object broken = m_Entries.CreateObject();
    Hobby nan(broken);
    nan.Setup(Symbol("HOBBY_DIVING"));
    nan.ApplyState({ Symbol("HOBBY_DIVING"), 0, 0.25f, false });
    // The NaN comes in through the amount here. It spoils the same product as a NaN rate would, so
    // it reaches the same check.
    const Hobby::NextState notANumber =
        nan.GetNextState(Symbol("HOBBY_DIVING"), std::numeric_limits<float>::quiet_NaN(), 1.0f);
    EXPECT_FLOAT_EQ(notANumber.m_Progress, 0.25f);
}

TEST_F(HobbyDefinitionTest, ApplyStateWritesOnlyItsOwnHobbyAndResetKeepsTheId)
{
    Hobby entry = Entry("HOBBY_DIVING", 2, 0.5f);
    // The id differs from the entry's, so neither the level 4 nor the 0.75 may arrive.
    entry.ApplyState({ Symbol("HOBBY_FISHING"), 4, 0.75f, true });
    EXPECT_EQ(entry.GetCurrentLevel(), 2);
    EXPECT_FLOAT_EQ(entry.GetProgress(), 0.5f);
    // The state is written although its levelled-up flag is false: the id alone decides.
    entry.ApplyState({ Symbol("HOBBY_DIVING"), 3, 0.25f, false });
    EXPECT_EQ(entry.GetCurrentLevel(), 3);
    EXPECT_FLOAT_EQ(entry.GetProgress(), 0.25f);
    // A copy refers to the same saved entry.
    Hobby copy = entry;
    copy.Reset();
    EXPECT_EQ(entry.GetID(), Symbol("HOBBY_DIVING"));
    EXPECT_EQ(entry.GetCurrentLevel(), 0);
    EXPECT_FLOAT_EQ(entry.GetProgress(), 0.0f);
}

TEST_F(HobbyDefinitionTest, TheDefinitionAnswersIconDescriptionAndMaxedAndDefaultsWithoutOne)
{
    const Hobby top = Entry("HOBBY_DIVING", 4, 0.0f);
    const Hobby below = Entry("HOBBY_DIVING", 3, 0.0f);
    // Level 9 lies above any level count used here, yet without a definition there is no top to
    // compare it with, so the hobby is not maxed.
    const Hobby unknown = Entry("HOBBY_UNKNOWN", 9, 0.0f);
    const Career* career = nullptr;
    EXPECT_TRUE(top.GetCareer(career));
    EXPECT_EQ(career, m_Careers->GetHobby(Symbol("HOBBY_DIVING")));
    EXPECT_TRUE(top.IsMaxed());
    EXPECT_FALSE(below.IsMaxed());
    EXPECT_EQ(std::string(top.GetIconFilename().c_str()), "hobby_diving_icon");

    // The pointer still holds the diving definition from above, so this also shows that a failed
    // lookup resets it to null.
    EXPECT_FALSE(unknown.GetCareer(career));
    EXPECT_EQ(career, nullptr);
    EXPECT_FALSE(unknown.IsMaxed());
    EXPECT_TRUE(unknown.GetIconFilename().empty());
    // Without a definition the empty Symbol is what gets localized, so the expected text comes
    // from the same call.
    EXPECT_EQ(unknown.GetDescription(), StringHelper::GetInstance().GetLocalizedString(Symbol()));
    EXPECT_FALSE(Hobby(serialization::Object()).IsMaxed());
}

} // namespace
} // namespace qf::app
