// Careers and hobbies: loading by kind, work hours from HHMM and optional
// time ranges, level look-up at and beyond the ends, day flags, the work
// outfit, the platform's progress text, and reloads that keep definitions.
#include "savegame/CareerFactory.h"

#include "savegame/CareerTestSupport.h"
#include "savegame/DefinitionsTestSupport.h"
#include "qf/Platform.h"
#include "qf/PlatformSettings.h"
#include "qf/serialization/BoundEnumLayout.h"

#include <gtest/gtest.h>

namespace qf::app {
namespace {

// Checks careers and hobbies from stored data to the values a caller reads. Apart from the last
// test, each one fills a CareerDatabase in code, ships it under a name, and only then builds a
// CareerFactory and looks entries up by symbol. The levels are then read through the Career the
// factory returns. The last test ships nothing, to show what a factory gives when it has no data.
class CareerTest : public test::DefinitionTablesTest {
public:
    static constexpr const char* kPath = "/published/data/careers.sb";
};

// One career has two optional ranges and the other has none, so the same queries show both the
// replacement and the fallback. The level's own 930 and 1730 become 9 * 60 + 30 = 570 and 17 * 60
// + 30 = 1050.
TEST_F(CareerTest, WorkHoursConvertFromHHMMAndTimeRangesReplaceTheLevelsHours)
{
    test::CareerDatabase data;
    serialization::Object teacher = data.Add("CAREER_TEACHER", "CAREER");
    test::CareerDatabase::AddLevel(teacher, 100, 930, 1730);
    serialization::Array times = test::MakeRecords(teacher, "times", 2);
    times.GetOrCreateObject(0).Set<int32_t>("start", 700);
    times.GetOrCreateObject(0).Set<int32_t>("end", 1200);
    times.GetOrCreateObject(1).Set<int32_t>("start", 1345);
    times.GetOrCreateObject(1).Set<int32_t>("end", 2359);
    serialization::Object chef = data.Add("CAREER_CHEF", "CAREER");
    // Values below 100 have no hour part: 5 is five minutes past midnight and must stay 5.
    test::CareerDatabase::AddLevel(chef, 50, 0, 5);
    Ship("careers", data.GetDatabase());

    CareerFactory factory;
    const Career* withRanges = factory.GetCareer(Symbol("CAREER_TEACHER"));
    const Career* without = factory.GetCareer(Symbol("CAREER_CHEF"));
    ASSERT_NE(withRanges, nullptr);
    ASSERT_NE(without, nullptr);
    EXPECT_TRUE(withRanges->HasOptionalTimeRanges());
    EXPECT_FALSE(without->HasOptionalTimeRanges());

    struct Case {
        const char* m_Name;
        const Career* m_Career;
        int m_Range;
        int m_Start;
        int m_End;
    };
    // The indices cover both sides of the bounds check: -1 and 2 lie just outside a career with
    // two ranges and give the level's hours, while 0 and 1 give the range's. 2359 becomes 23 * 60
    // + 59 = 1439, the last minute of a day.
    const Case cases[] = {
        {"level's own hours", withRanges, -1, 570, 1050},
        {"first range", withRanges, 0, 420, 720},
        {"second range", withRanges, 1, 825, 1439},
        {"index at the range count falls back", withRanges, 2, 570, 1050},
        {"no ranges at all", without, 0, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        const CareerLevel level = c.m_Career->GetLevel(0);
        EXPECT_EQ(level.GetHoursStart(c.m_Range), c.m_Start);
        EXPECT_EQ(level.GetHoursEnd(c.m_Range), c.m_End);
    }
    // The range itself keeps HHMM as stored.
    EXPECT_EQ(withRanges->GetOptionalTimeRange(1).m_Start, 1345);
    // An index past the last range gives a range with a zero start instead of failing.
    EXPECT_EQ(withRanges->GetOptionalTimeRange(5).m_Start, 0);
}

// The two ends behave differently: an index below zero is raised to the first level, while one at
// or past the count gives an empty level and not the last one.
TEST_F(CareerTest, LevelIndexIsHeldBetweenZeroAndTheCount)
{
    test::CareerDatabase data;
    serialization::Object chef = data.Add("CAREER_CHEF", "CAREER");
    // Distinct incomes, none of them zero, identify which level came back and leave 0 free to mean
    // the empty level.
    for (int32_t income : {100, 200, 300})
        test::CareerDatabase::AddLevel(chef, income);
    Ship("careers", data.GetDatabase());
    CareerFactory factory;
    const Career* career = factory.GetCareer(Symbol("CAREER_CHEF"));
    ASSERT_NE(career, nullptr);
    ASSERT_EQ(career->GetLevelCount(), 3);

    struct Case {
        int m_Index;
        int m_Income;
    };
    const Case cases[] = {{-3, 100}, {0, 100}, {2, 300}, {3, 0}, {40, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Index);
        const CareerLevel level = career->GetLevel(c.m_Index);
        EXPECT_EQ(level.GetIncome(), c.m_Income);
        // An empty level must be usable without a check by the caller: no requirements, a
        // requirement of kind -1 at index 0, and an outfit equal to a default description.
        if (c.m_Income == 0) {
            EXPECT_EQ(level.GetRequirementCount(), 0);
            EXPECT_EQ(level.GetRequirement(0).GetType(), -1);
            EXPECT_EQ(level.GetOutfit(), MAZDescription());
        }
    }
}

TEST_F(CareerTest, DayFlagsAreTheLowSevenBitsOfTheStoredFlags)
{
    test::CareerDatabase data;
    serialization::Object level = test::CareerDatabase::AddLevel(data.Add("CAREER_CHEF", "CAREER"), 1);
    // 0x11F is 0x100 for the discounted meals plus 0x1F for Monday to Friday (1 + 2 + 4 + 8 + 16 =
    // 31). Masking with 0x7F drops the meals bit and leaves 0x1F, while GetFlags still shows it.
    level.Set<int32_t>("flags", 0x11F);
    Ship("careers", data.GetDatabase());
    CareerFactory factory;
    const CareerLevel loaded = factory.GetCareer(Symbol("CAREER_CHEF"))->GetLevel(0);
    EXPECT_EQ(loaded.GetDayFlags(), 0x1F);
    EXPECT_NE(loaded.GetFlags() & CareerLevel::DiscountedMeals, 0);
    EXPECT_EQ(loaded.GetFlags() & (CareerLevel::Sat | CareerLevel::Sun), 0);
}

TEST_F(CareerTest, WorkOutfitDressesTorsoLegsAndFeetAndHairOnlyWhenAsked)
{
    test::CareerDatabase data;
    serialization::Object career = data.Add("CAREER_CHEF", "CAREER");
    // Each pass adds a level to the same career, so level 0 is the outfit without hair and level 1
    // the one with it.
    for (bool hair : {false, true}) {
        serialization::Object outfit = test::CareerDatabase::AddLevel(career, 1).GetOrCreateObject("outfit");
        outfit.Set("name", Symbol("CLOTHING_CHEF"));
        if (hair)
            outfit.Set("has_hair", true);
        // The hair colour is stored for both levels. The empty colour expected on level 0
        // therefore comes from the missing "has_hair" and not from missing data.
        outfit.Set("hairColor", Symbol("COLOR_HAIR"));
        outfit.Set("torsoColor", Symbol("COLOR_TORSO"));
        outfit.Set("legsColor", Symbol("COLOR_LEGS"));
        outfit.Set("feetColor", Symbol("COLOR_FEET"));
        outfit.Set("fx", Symbol("FX_STEAM"));
    }
    Ship("careers", data.GetDatabase());
    CareerFactory factory;
    const Career* chef = factory.GetCareer(Symbol("CAREER_CHEF"));
    ASSERT_NE(chef, nullptr);

    const MAZDescription bare = chef->GetLevel(0).GetOutfit();
    // Hair and its colour go together: both must be empty, or a work outfit would bring a hair
    // colour with no hair of its own.
    EXPECT_EQ(bare.m_Hair, Symbol());
    EXPECT_EQ(bare.m_HairColor, Symbol());
    EXPECT_EQ(bare.m_Torso, Symbol("CLOTHING_CHEF"));
    EXPECT_EQ(bare.m_TorsoColor, Symbol("COLOR_TORSO"));
    EXPECT_EQ(bare.m_Legs, Symbol("CLOTHING_CHEF"));
    EXPECT_EQ(bare.m_LegsColor, Symbol("COLOR_LEGS"));
    EXPECT_EQ(bare.m_Feet, Symbol("CLOTHING_CHEF"));
    EXPECT_EQ(bare.m_FeetColor, Symbol("COLOR_FEET"));
    EXPECT_EQ(bare.m_Fx, Symbol("FX_STEAM"));
    // GetOutfit does not fill in age or skin, so they stay empty; the outfit describes clothes,
    // not a whole Zeb.
    EXPECT_EQ(bare.m_Age, Symbol());
    EXPECT_EQ(bare.m_Skin, Symbol());

    const MAZDescription withHair = chef->GetLevel(1).GetOutfit();
    EXPECT_EQ(withHair.m_Hair, Symbol("CLOTHING_CHEF"));
    EXPECT_EQ(withHair.m_HairColor, Symbol("COLOR_HAIR"));
}

// The same id is stored once as a career and once as a hobby. Their incomes of 100 and 7 tell
// which of the two a lookup found.
TEST_F(CareerTest, KindsSelectTheMapAndACareerWinsOverAHobbyOfTheSameId)
{
    test::CareerDatabase data;
    test::CareerDatabase::AddLevel(data.Add("CAREER_CHEF", "CAREER"), 100);
    test::CareerDatabase::AddLevel(data.Add("CAREER_CHEF", "HOBBY"), 7);
    test::CareerDatabase::AddLevel(data.Add("HOBBY_FISHING", "HOBBY"), 3);
    // A kind that is neither career nor hobby must not be reachable through the combined lookup.
    data.Add("CAREER_RETIRED", "PENSION");
    serialization::Object school = data.Add("CAREER_TEACHER", "CAREER");
    school.Set("workplace_object_type", Symbol("OBJECT_MM_SCHOOL"));
    Ship("careers", data.GetDatabase());

    CareerFactory factory;
    // Comparing pointers, not contents, shows that the combined lookup hands out the very object
    // the career lookup does.
    EXPECT_EQ(factory.GetCareerOrHobby(Symbol("CAREER_CHEF")), factory.GetCareer(Symbol("CAREER_CHEF")));
    EXPECT_EQ(factory.GetCareerOrHobby(Symbol("CAREER_CHEF"))->GetLevel(0).GetIncome(), 100);
    ASSERT_NE(factory.GetHobby(Symbol("CAREER_CHEF")), nullptr);
    EXPECT_EQ(factory.GetHobby(Symbol("CAREER_CHEF"))->GetLevel(0).GetIncome(), 7);
    // With no career of this id, the combined lookup goes on to the hobbies, while GetCareer on
    // its own stays null.
    EXPECT_EQ(factory.GetCareerOrHobby(Symbol("HOBBY_FISHING")), factory.GetHobby(Symbol("HOBBY_FISHING")));
    EXPECT_EQ(factory.GetCareer(Symbol("HOBBY_FISHING")), nullptr);
    EXPECT_EQ(factory.GetCareerOrHobby(Symbol("CAREER_RETIRED")), nullptr);
    EXPECT_EQ(factory.GetCareerWithWorkplaceBuilding(Symbol("OBJECT_MM_SCHOOL")),
              factory.GetCareer(Symbol("CAREER_TEACHER")));
    // A building that no career names as its workplace gives null.
    EXPECT_EQ(factory.GetCareerWithWorkplaceBuilding(Symbol("OBJECT_MM_SALON")), nullptr);
}

// The test database declares the kinds in an order other than the program's, so a stored number
// cannot be taken as a CareerRequirement::Type directly. The checks hold only if the kind is
// matched through its name.
TEST_F(CareerTest, RequirementKindsAreTranslatedByName)
{
    test::CareerDatabase data;
    serialization::Object level = test::CareerDatabase::AddLevel(data.Add("CAREER_CHEF", "CAREER"), 1);
    data.AddRequirement(level, "CookedAllMeals", 1);
    // This name is declared in the stored enum but has no counterpart in the program, so it must
    // come back as -1. It still counts as an entry, which keeps the indices of those after it in
    // step with the file.
    data.AddRequirement(level, "Unheard", 1);
    data.AddRequirement(level, "StarsDiscovered", 4);
    Ship("careers", data.GetDatabase());
    CareerFactory factory;
    const CareerLevel loaded = factory.GetCareer(Symbol("CAREER_CHEF"))->GetLevel(0);
    ASSERT_EQ(loaded.GetRequirementCount(), 3);
    EXPECT_EQ(loaded.GetRequirement(0).GetType(), CareerRequirement::CookedAllMeals);
    EXPECT_EQ(loaded.GetRequirement(1).GetType(), -1);
    EXPECT_EQ(loaded.GetRequirement(2).GetType(), CareerRequirement::StarsDiscovered);
    EXPECT_EQ(loaded.GetRequirement(2).GetRequiredCount(), 4);
    // Index 3 equals the count and -1 lies below it; both give an empty requirement, with kind -1
    // and a required count of 0.
    EXPECT_EQ(loaded.GetRequirement(3).GetType(), -1);
    EXPECT_EQ(loaded.GetRequirement(-1).GetRequiredCount(), 0);
}

TEST_F(CareerTest, ProgressTextFollowsThePlatformsDeviceType)
{
    test::CareerDatabase data;
    serialization::Object chef = data.Add("CAREER_CHEF", "CAREER");
    chef.Set("progress_format_ipad", Symbol("STRING_PROGRESS_TABLET"));
    chef.Set("progress_format_iphone", Symbol("STRING_PROGRESS_PHONE"));
    Ship("careers", data.GetDatabase());
    CareerFactory factory;
    const Career* career = factory.GetCareer(Symbol("CAREER_CHEF"));
    ASSERT_NE(career, nullptr);

    PlatformSettings& settings = PlatformSettings::Get();
    // The settings are shared through Get, so the old idiom is kept here and put back at the end
    // of the test, where later tests would otherwise see the changed one.
    const int32_t idiom = settings.m_Idiom;
    // On this machine (the simulator's model) the declared idiom decides
    // the device type.
    settings.m_Idiom = 1;
    ASSERT_TRUE(Platform::GetPlatform()->IsTargetDeviceiPad());
    EXPECT_EQ(career->GetProgressTextFormat(), Symbol("STRING_PROGRESS_TABLET"));
    // The same Career object is asked again with no reload in between, so the format has to be
    // chosen at each call and not fixed while loading.
    settings.m_Idiom = 0;
    EXPECT_EQ(career->GetProgressTextFormat(), Symbol("STRING_PROGRESS_PHONE"));
    settings.m_Idiom = idiom;
}

// Callers may hold Career pointers across a reload. An entry the newer file has is therefore
// updated inside the existing object, and one it lacks stays as it was.
TEST_F(CareerTest, ReloadRefreshesInPlaceAndKeepsCareersTheNewerFileDropped)
{
    test::CareerDatabase first;
    test::CareerDatabase::AddLevel(first.Add("CAREER_CHEF", "CAREER"), 100);
    serialization::Object dropped = first.Add("CAREER_TEACHER", "CAREER");
    dropped.Set("icon", "ui/careers/teacher.png");
    test::CareerDatabase::AddLevel(dropped, 80, 800, 1500);
    Ship("careers", first.GetDatabase());
    CareerFactory factory;
    const Career* chef = factory.GetCareer(Symbol("CAREER_CHEF"));
    const Career* teacher = factory.GetCareer(Symbol("CAREER_TEACHER"));
    ASSERT_NE(chef, nullptr);
    ASSERT_NE(teacher, nullptr);

    // Two reloads in a row show that the dropped career outlives more than one replacement. Each
    // pass builds its own database, and the chef's income goes from 100 to 150 and then 175
    // through the pointer taken before the first reload.
    for (int32_t income : {150, 175}) {
        test::CareerDatabase newer;
        test::CareerDatabase::AddLevel(newer.Add("CAREER_CHEF", "CAREER"), income);
        test::CareerDatabase::AddLevel(newer.Add("HOBBY_DIVING", "HOBBY"), 1);
        Ship("careers_newer", newer.GetDatabase());
        ASSERT_TRUE(factory.Reload("/published/data/careers_newer.sb"));
        // The address must not change, or pointers taken before the reload would no longer name
        // the current definition.
        EXPECT_EQ(factory.GetCareer(Symbol("CAREER_CHEF")), chef);
        EXPECT_EQ(chef->GetLevel(0).GetIncome(), income);
    }
    // An id that first appears in a newer file is added beside the existing ones.
    EXPECT_NE(factory.GetHobby(Symbol("HOBBY_DIVING")), nullptr);
    // Read through the first database, which the factory keeps alive.
    EXPECT_EQ(factory.GetCareer(Symbol("CAREER_TEACHER")), teacher);
    EXPECT_EQ(teacher->GetIconFilename(), CString("ui/careers/teacher.png"));
    // The range index -1 asks for the level's own hours, and 800 converts to 8 * 60 = 480.
    EXPECT_EQ(teacher->GetLevel(0).GetHoursStart(-1), 480);
}

// Nothing is shipped before the factory is built, so it is invalid. Lookups must then give null or
// an empty list, and callers can ask without testing IsValid first.
TEST_F(CareerTest, WithoutADatabaseEveryLookupIsNull)
{
    CareerFactory factory;
    EXPECT_FALSE(factory.IsValid());
    EXPECT_EQ(factory.GetCareer(Symbol("CAREER_CHEF")), nullptr);
    EXPECT_EQ(factory.GetHobby(Symbol("HOBBY_DIVING")), nullptr);
    EXPECT_EQ(factory.GetCareerOrHobby(Symbol("CAREER_CHEF")), nullptr);
    EXPECT_TRUE(factory.GetCareers(nullptr).empty());
    EXPECT_EQ(factory.GetCareerWithWorkplaceBuilding(Symbol("OBJECT_MM_SCHOOL")), nullptr);
}

} // namespace
} // namespace qf::app
