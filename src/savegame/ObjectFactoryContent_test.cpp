// The shipped "objects" and "objects_modifications" data sets, as the content
// step publishes them: every type loads and validates, inheritance and the
// modifications read as the authors meant.
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectTypePredicates.h"
#include "savegame/SaveGame.h"

#include "definitions/ActionFactory.h"
#include "TestAppEngine.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "symbols/UpdatableDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace qf::app {
namespace {

// Loads the shipped object types and their modifications into a new factory for each test and
// checks the result against facts about the data. SetUp mounts the published folder, then reloads
// the types and after them the modifications; the tests read single types through Type or search
// the whole set. One test checks rules that hold across the set, one holds a table of facts about
// chosen types, and one asks about unlocking first without a save and then with one. A change to
// the shipped data can therefore fail a test here with no change to the program.
class ObjectFactoryContentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A mount point of its own: other tests of the process mount
        // "/published" over folders of theirs.
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR, "/content_objects");
        m_Factory = std::make_unique<ObjectFactory>();
        // A fatal failure here makes gtest skip the test body, so the tests can count on both
        // databases having been read.
        ASSERT_TRUE(m_Factory->GetObjectsDatabase().Reload("/content_objects/data/objects.sb"));
        ASSERT_TRUE(m_Factory->GetModificationsDatabase().Reload("/content_objects/data/objects_modifications.sb"));
    }

    // Uses EXPECT because gtest's ASSERT macros do not compile in a function that returns a value.
    // An unknown id is reported by name and an empty type stands in for it, so the caller's
    // remaining checks still run.
    const ObjectType& Type(const char* id)
    {
        const ObjectType* type = m_Factory->GetObjectType(Symbol(id));
        EXPECT_NE(type, nullptr) << id;
        static const ObjectType kMissing;
        return type ? *type : kMissing;
    }

    std::unique_ptr<ObjectFactory> m_Factory;
};

TEST_F(ObjectFactoryContentTest, EveryShippedTypeLoadsAndValidates)
{
    // A search without an argument covers the whole set. The 40 is a lower bound that leaves room
    // for new types, while the counts at the end of the test are exact and change with the data.
    const vnstl::vector<const ObjectType*> types = m_Factory->FindObjectTypes();
    EXPECT_GE(types.size(), 40u);
    for (const ObjectType* type : types) {
        EXPECT_TRUE(ObjectFactory::ValidateObject(*type)) << type->GetID().c_str();
        // The first NPC house's kind is a kind the town map's icons ask for
        // by that name; the starter town's house lot is of it.
        const bool kindByName = type->GetID() == Symbol("OBJECT_MM_SV_NPC_HOUSE_01");
        // Checked in both directions: an id containing ABSTRACT must be marked abstract, and one
        // without it must not be, apart from the house kind above.
        EXPECT_EQ(type->IsAbstract(),
                  kindByName || std::string(type->GetID().c_str()).find("ABSTRACT") != std::string::npos)
            << type->GetID().c_str();
    }
    // The pet shop's kind, the town's building kinds and the wall kinds.
    const auto count = [this](const char* id) { return m_Factory->FindObjectTypes(Symbol(id)).size(); };
    // The search counts the types below a kind at whatever depth and leaves out the kind itself.
    // Nested kinds do count: of the 8 here two are kinds and four come from the pet shop, which
    // leaves two household pets.
    EXPECT_EQ(count("OBJECT_ABSTRACT_PET"), 8u) << "the household pets, the two kinds and the pet shop's four";
    EXPECT_EQ(count("OBJECT_ABSTRACT_TOWN_BUILDING"), 15u) << "the costume shop and the first NPC house's kind among them";
    EXPECT_EQ(count("OBJECT_ABSTRACT_ZEB"), 6u);
}

TEST_F(ObjectFactoryContentTest, InheritanceAndModificationsReadAsWritten)
{
    const ObjectType& chair = Type("OBJECT_CHAIR_WOOD");
    const ObjectType& lamp = Type("OBJECT_LAMP_FLOOR");
    const ObjectType& window = Type("OBJECT_WINDOW_BASIC");
    const ObjectType& mirror = Type("OBJECT_HAUNTED_MIRROR");
    const ObjectType& adult = Type("OBJECT_ADULT");
    const ObjectType& trashcan = Type("OBJECT_TRASHCAN_BASIC");
    const ObjectType& fountain = Type("OBJECT_FOUNTAIN_SOCIAL");
    const ObjectType& trashcan01 = Type("OBJECT_TRASHCAN_01");
    const ObjectType& tv = Type("OBJECT_TV_BASIC");
    const ObjectType& stove = Type("OBJECT_STOVE_BASIC");
    const ObjectType& car = Type("OBJECT_TOWNMAP_CAR_RED");
    const ObjectType& light = Type("OBJECT_TRAFFICLIGHT");
    constexpr uint32_t kPlacedObject = ObjectType::Selectable | ObjectType::BuildSelectable | ObjectType::Object;

    // m_Holds is worked out while the table is built, so a failure shows the row's words but not
    // the values compared.
    struct Case {
        const char* m_What;
        bool m_Holds;
    };
    // GetCost(true) gives the price after a discount: the chair's 90 is what a quarter off leaves
    // of 120. The lamp's footprint flags of 0 are its own stated none, which differs from leaving
    // the field to the parent as the chair does.
    const Case cases[] = {
        // -1 sizes inherit through two generations; the occupied marker 1 too.
        {"chair footprint from the object kind", chair.m_FootprintWidth == 1 && chair.m_FootprintHeight == 1},
        {"chair occupied count from the object kind", chair.m_OccupiedCount == 0},
        {"chair long description from the chair kind", chair.m_DescriptionLong == Symbol("STR_OBJECT_CHAIR_LONG")},
        {"chair interest point from the chair kind", chair.m_InterestPoints.size() == 1},
        {"chair inventory icon from the object kind", chair.m_InventoryIconPath == CString("icons/object.png")},
        {"chair flags from the object kind",
         chair.GetFlags() == (ObjectType::Selectable | ObjectType::Object | ObjectType::BuildSelectable)},
        {"chair footprint flags from the object kind", chair.m_FootprintFlags == ObjectType::Static},
        {"chair categories with the added best sellers",
         chair.m_BuyCategory == (BuyCategory(BuyCategory::Dining) | BuyCategory(BuyCategory::Kitchen) |
                                 BuyCategory(BuyCategory::BestSellers))},
        {"chair discounted by a quarter", chair.m_Price.GetCost(true).m_Zebcoins == 90},
        {"chair is furniture", chair.IsType(Symbol("OBJECT_ABSTRACT_FURNITURE"))},
        {"lamp footprint flags stated as none", lamp.m_FootprintFlags == 0},
        {"lamp moved from lighting to specials", lamp.m_BuyCategory == BuyCategory(BuyCategory::Specials)},
        {"lamp discount price", lamp.m_Price.GetCost(true).m_Zebcoins == 60},
        {"lamp shows no quality", !lamp.IsQualityDisplayed()},
        {"window size from the window kind", window.m_FootprintWidth == 2 && window.m_FootprintHeight == 1},
        {"window rotates on the wall", window.ObjectRotatesOnWall()},
        {"window alters the wall", window.ObjectAltersWallGeometry()},
        {"mirror haunted", mirror.IsHaunted() && mirror.GetHauntedLevel() == 2},
        {"mirror reposition flags",
         mirror.GetRepositionFlags() == (ObjectType::OffsetOrigin | ObjectType::IPInfront)},
        {"adult is a Zeb", adult.IsType(Symbol("OBJECT_ABSTRACT_ZEB")) &&
                               (adult.GetFlags() & ObjectType::ObjectZeb) != 0},
        {"adult animation from the Zeb kind", adult.m_AnimationFile == CString("/published/models/adult_female.bin")},
        {"adult has no mesh", !adult.m_Mesh},
        {"trashcan in the inventory tab", trashcan.m_BuyCategory == (BuyCategory(BuyCategory::Kitchen) |
                                                                     BuyCategory(BuyCategory::Inventory))},
        {"trashcan repriced in lifestyle points", trashcan.m_Price.GetBasePrice().m_LifestylePoints == 2 &&
                                                      trashcan.m_Price.GetBasePrice().m_Zebcoins == 0},
        {"fountain requires friends", fountain.m_Price.GetFriendsCount() == 3},
        // Flags are stored as positions in the data's own list of names, not
        // as the program's bits.
        {"second trash can flags", trashcan01.GetFlags() == kPlacedObject},
        {"TV flags", tv.GetFlags() == (kPlacedObject | ObjectType::TurnsOn)},
        {"stove flags", stove.GetFlags() == (kPlacedObject | ObjectType::BuildBenchtopCreate)},
        {"town car flags", car.GetFlags() == (ObjectType::Object | ObjectType::NoCull)},
        {"traffic light flags", light.GetFlags() == (ObjectType::Object | ObjectType::NoCull)},
        {"chair requires none", chair.m_Price.GetFriendsCount() == 0},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(c.m_Holds) << c.m_What;
}

TEST_F(ObjectFactoryContentTest, UnlockedFromThePlayerLevelOfTheCurrentSave)
{
    // No save yet: level 0 unlocks only the types without a level.
    EXPECT_TRUE(Type("OBJECT_CHAIR_WOOD").ObjectIsUnlocked());
    EXPECT_FALSE(Type("OBJECT_CHAIR_ARMCHAIR").ObjectIsUnlocked());

    PosixFileSystem files;
    auto save = std::make_shared<SaveGame>(
        files.OpenInputStream(CString(ZT_PUBLISHED_CONTENT_DIR) + "/savegames/default.sb"));
    ASSERT_TRUE(save->IsLoaded());
    // Set here so that the outcome does not hang on the level stored in the default save.
    save->SetMetascoreLevel(3);
    // Made after the first two checks because those have to run without a current save.
    TestAppEngine engine;
    engine.SetSaveGame(save);
    struct Case {
        const char* m_Type;
        bool m_Unlocked;
    };
    // The armchair turns from locked to unlocked, so the level it asks for lies between 1 and 3.
    // The cat stays locked, which shows that having a save does not open everything.
    for (const Case& c : {Case{"OBJECT_CHAIR_WOOD", true}, Case{"OBJECT_CHAIR_ARMCHAIR", true},
                          Case{"OBJECT_CAT", false}})
        EXPECT_EQ(Type(c.m_Type).ObjectIsUnlocked(), c.m_Unlocked) << c.m_Type;
}

} // namespace
} // namespace qf::app
