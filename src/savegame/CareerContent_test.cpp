// The shipped "careers" data set as the content step publishes it: careers
// and hobbies by the age they are for, requirement kinds and flags by name,
// and a hobby for every collection.
#include "savegame/Career.h"
#include "savegame/CareerFactory.h"
#include "savegame/CareerLevel.h"
#include "savegame/GameDefinitions.h"
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectType.h"

#include "definitions/ActionServices.h"

#include "goals/Collectibles.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/serialization/Array.h"
#include "symbols/UpdatableDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace qf::app {
namespace {

// Loads the published objects and careers files into real factories and checks what the look-ups
// make of them. Each test gets fresh factories from SetUp: ages come from the object factory as
// ObjectType pointers and are passed to the career factory, which matches them against each
// definition's target age. Constructing the career factory also makes it the current instance,
// which the action services test relies on. The expected ids and numbers are those of the content,
// so a change to the data may need a change here.
class CareerContentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A mount point of its own: other tests of the process mount
        // "/published" over folders of theirs.
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR, "/content_careers");
        m_Objects = std::make_unique<ObjectFactory>();
        // A failed ASSERT in SetUp keeps the test body from running, so the tests can count on
        // both files being loaded.
        ASSERT_TRUE(m_Objects->GetObjectsDatabase().Reload("/content_careers/data/objects.sb"));
        m_Careers = std::make_unique<CareerFactory>();
        ASSERT_TRUE(m_Careers->Reload("/content_careers/data/careers.sb"));
    }

    // A sorted set makes the comparison independent of the order of entries in the file.
    static std::set<std::string> Ids(const vnstl::vector<const Career*>& careers)
    {
        std::set<std::string> ids;
        for (const Career* career : careers)
            ids.insert(career->GetID().c_str());
        return ids;
    }

    std::unique_ptr<ObjectFactory> m_Objects;
    std::unique_ptr<CareerFactory> m_Careers;
};

TEST_F(CareerContentTest, CareersAndHobbiesFollowTheTargetAgeAndItsAncestors)
{
    const ObjectType* adult = m_Objects->GetObjectType(Symbol("OBJECT_ADULT"));
    const ObjectType* tween = m_Objects->GetObjectType(Symbol("OBJECT_TWEEN"));
    ASSERT_NE(adult, nullptr);
    ASSERT_NE(tween, nullptr);
    EXPECT_EQ(Ids(m_Careers->GetCareers(adult)),
              (std::set<std::string>{"CAREER_CHEF", "CAREER_TEACHER", "CAREER_SCIENTIST"}));
    EXPECT_EQ(Ids(m_Careers->GetCareers(tween)), (std::set<std::string>{"CAREER_SCHOOL_STUDENT"}));
    // CAREER_CHEF is also among the adult careers above: careers and hobbies are kept in separate
    // tables, so one id can stand in both.
    EXPECT_EQ(Ids(m_Careers->GetHobbies(adult)),
              (std::set<std::string>{"HOBBY_DIVING", "HOBBY_FISHING", "HOBBY_FASHION_DESIGNER", "HOBBY_GHOSTHUNTER",
                                     "HOBBY_WOODWORKING", "CAREER_CHEF"}));
    // Fishing is for every Zeb, so the tween sees it through its ancestor.
    EXPECT_EQ(Ids(m_Careers->GetHobbies(tween)), (std::set<std::string>{"HOBBY_FISHING"}));
    EXPECT_EQ(m_Careers->GetCareerOrHobby(Symbol("CAREER_RETIRED")), nullptr);
    // Both look-ups hand out the factory's own definition, so comparing pointers is enough to show
    // they found the same career.
    EXPECT_EQ(m_Careers->GetCareerWithWorkplaceBuilding(Symbol("OBJECT_MM_COMMUNITYCENTER")),
              m_Careers->GetCareer(Symbol("CAREER_SCIENTIST")));
}

TEST_F(CareerContentTest, StoredKindsAndFlagsReadAsTheProgramsValues)
{
    const Career* teacher = m_Careers->GetCareer(Symbol("CAREER_TEACHER"));
    const Career* chef = m_Careers->GetCareer(Symbol("CAREER_CHEF"));
    ASSERT_NE(teacher, nullptr);
    ASSERT_NE(chef, nullptr);
    const CareerLevel promoted = teacher->GetLevel(1);
    // Stops here on a wrong count, so the indexes 0 and 1 below are known to exist.
    ASSERT_EQ(promoted.GetRequirementCount(), 2);
    EXPECT_EQ(promoted.GetRequirement(0).GetType(), CareerRequirement::CareerBuildingBuilt);
    EXPECT_EQ(promoted.GetRequirement(1).GetType(), CareerRequirement::HasChild);
    EXPECT_EQ(promoted.GetRequirement(1).GetRequiredCount(), 2);
    EXPECT_EQ(teacher->GetOptionalTimeRangeCount(), 2);
    EXPECT_EQ(teacher->GetLevel(0).GetHoursStart(1), 12 * 60);

    EXPECT_EQ(chef->GetLevel(0).GetRequirement(0).GetType(), CareerRequirement::CookedAllMeals);
    EXPECT_EQ(chef->GetLevel(1).GetDayFlags(), 0x1F);
    EXPECT_NE(chef->GetLevel(1).GetFlags() & CareerLevel::DiscountedMeals, 0);
    EXPECT_EQ(chef->GetLevel(1).GetHoursStart(-1), 570);
    EXPECT_EQ(chef->GetLevel(0).GetOutfit().m_Hair, Symbol("CLOTHING_CHEF_UNIFORM"));
}

TEST_F(CareerContentTest, EveryCollectionBelongsToAShippedHobby)
{
    Collectibles collections;
    ASSERT_TRUE(collections.Reload("/content_careers/data/collectibles.sb"));
    const serialization::Array list = collections.GetRoot().GetArray("collections");
    // An empty list would let the loop below pass without checking anything.
    ASSERT_GT(list.Size(), 0);
    for (int index = 0; index < list.Size(); ++index) {
        const Symbol hobby = list.GetObject(index).Get<Symbol>("hobby", Symbol());
        EXPECT_NE(m_Careers->GetHobby(hobby), nullptr) << hobby.c_str();
    }
}

TEST_F(CareerContentTest, ActionsLearnOnlyTheHobbiesTheCareerFactoryKnows)
{
    // A copy taken before the install, so that the last line can put the earlier services back for
    // other tests of the process.
    const ActionServices previous = GetActionServices();
    InstallDefinitionServices();
    const ActionServices& services = GetActionServices();
    ASSERT_NE(services.m_IsHobby, nullptr);
    EXPECT_TRUE(services.m_IsHobby(Symbol("HOBBY_DIVING")));
    // CAREER_TEACHER is a known id, but it is a career: the service has to ask for hobbies alone.
    EXPECT_FALSE(services.m_IsHobby(Symbol("CAREER_TEACHER")));
    // The factory's destructor clears the current instance, so the same question about
    // HOBBY_DIVING must now be answered with false rather than through a dead pointer.
    m_Careers.reset();
    EXPECT_FALSE(services.m_IsHobby(Symbol("HOBBY_DIVING")));
    InstallActionServices(previous);
}

// A promotion shows the pictures of what its level unlocks from the pack
// "unlocks_" and the career's id in lower case: every career or hobby with a
// level whose unlock event opens object types ships that pack.
TEST_F(CareerContentTest, EveryCareerWhoseLevelsUnlockObjectsShipsItsUnlocksPack)
{
    const ObjectType* adult = m_Objects->GetObjectType(Symbol("OBJECT_ADULT"));
    const ObjectType* tween = m_Objects->GetObjectType(Symbol("OBJECT_TWEEN"));
    ASSERT_NE(adult, nullptr);
    ASSERT_NE(tween, nullptr);
    // A definition that is both career and hobby, such as CAREER_CHEF, is added twice; that only
    // repeats its check and raises the count of packs.
    std::vector<const Career*> all;
    for (const ObjectType* age : {adult, tween}) {
        for (const Career* career : m_Careers->GetCareers(age))
            all.push_back(career);
        for (const Career* career : m_Careers->GetHobbies(age))
            all.push_back(career);
    }
    int packs = 0;
    for (const Career* career : all) {
        bool unlocksObjects = false;
        for (int level = 0; level < career->GetLevelCount(); ++level) {
            const Symbol event = career->GetLevel(level).GetUnlockEvent();
            // An event of value 0 stands for no unlock event. Without this test, a level lacking
            // an event would match every object type that also lacks one, and a pack would be
            // demanded for it.
            if (int(event) != 0 &&
                !m_Objects->FindObjectTypes([&event](const ObjectType* type) { return type->GetUnlockEvent() == event; })
                     .empty())
                unlocksObjects = true;
        }
        if (!unlocksObjects)
            continue;
        std::string name = career->GetID().c_str();
        // The parameter is an unsigned char because std::tolower is undefined for negative values
        // other than EOF, which a plain char can hold.
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        // CAREER_CHEF gives "unlocks_career_chef.m3g". The path is the real folder on disk, not
        // the mount point, since std::filesystem knows nothing of the VFS.
        const std::string pack = std::string(ZT_PUBLISHED_CONTENT_DIR) + "/texturepacks_thumbnails/unlocks_" + name + ".m3g";
        EXPECT_TRUE(std::filesystem::exists(pack)) << pack;
        ++packs;
    }
    // Fails if no level unlocked any object, in which case the loop would have checked no pack.
    EXPECT_GT(packs, 0);
}

} // namespace
} // namespace qf::app
