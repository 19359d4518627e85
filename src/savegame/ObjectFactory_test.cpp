// The object factory over databases built in code: the inheritance rules of
// the type fields, stored enums in other orders, modifications applied once
// per reload, supertype loops, reloads in place and the searches.
#include "savegame/ObjectFactory.h"
#include "savegame/ObjectFactoryTestSupport.h"
#include "savegame/ObjectTypePredicates.h"
#include "TestAppEngine.h"

#include "definitions/Action.h"
#include "definitions/ActionFactory.h"
#include "definitions/ActionTestSupport.h"
#include "game/Time.h"
#include "people/ActionLength.h"
#include "save/TestSaveGame.h"
#include "symbols/DataSetFoldersTestSupport.h"
#include "symbols/UpdatableDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace qf::app {
namespace {

using test::DataSetFolders;
using test::ModificationsDatabaseBuilder;
using test::ObjectsDatabaseBuilder;

// Builds small object and modification databases in code, writes them out as data-set files and
// checks what a real factory makes of them. A test fills a builder, passes it to LoadObjects or
// LoadModifications, and then reads types through Type or a search. Stored bits have to come from
// the Bits call of the same builder, since the builders order their enum names unlike the program.
// The data-set folders and the current action factory are shared by the whole process, so SetUp
// installs them before the object factory exists and TearDown removes them after it is gone.
class ObjectFactoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DataSetFolders::Get().Reset();
        test::ActionDatabaseBuilder actions;
        // The one test action with both a motive phase and a positive experience amount. The
        // quality and experience checks near the end of the file rest on these two values.
        serialization::Object use = actions.Add("ACTION_TEST_USE");
        test::ActionDatabaseBuilder::AddPhase(use, "PHASE_TEST_USE").Set("motive", "MOTIVE_TEST_FUN");
        use.Set<int32_t>("xp", 12);
        // Has neither phase nor experience, so a type with this action alone displays no quality.
        actions.Add("ACTION_TEST_OTHER");
        // The negative amount stands for damaged data; the experience test expects it to read as
        // 0.
        actions.Add("ACTION_TEST_DAMAGED").Set<int32_t>("xp", -5);
        // The "Zeb" flag marks an action that validation accepts on a person and refuses on a
        // lamp.
        actions.SetActionFlags(actions.Add("ACTION_TEST_CHAT"), {"Zeb"});
        ASSERT_TRUE(m_Actions.ApplyDatabase(actions.Get()));
        // Kept before the next line overwrites it, so that TearDown can put back whatever action
        // factory the process had.
        m_PreviousActions = ActionFactory::m_Instance;
        ActionFactory::m_Instance = &m_Actions;
        // Made after the action factory is in place, so that the action ids of the types loaded
        // later are looked up among the test actions.
        m_Factory = std::make_unique<ObjectFactory>();
    }

    // Runs in the reverse order of SetUp. The object types hold plain pointers to actions owned by
    // m_Actions, so the object factory goes first, and the former action factory is back in place
    // before the fixture's own one is destroyed.
    void TearDown() override
    {
        m_Factory.reset();
        ActionFactory::m_Instance = m_PreviousActions;
        DataSetFolders::Get().Reset();
    }

    // Makes the fixture the factory's current "objects" (which reloads it).
    void LoadObjects(ObjectsDatabaseBuilder& objects, const char* file = "objects_fixture", int32_t version = 1)
    {
        ASSERT_TRUE(DataSetFolders::Get().WriteDownloaded(file, objects.Image(version)));
        // A downloaded file is read back under "/updates": "objects_fixture" becomes
        // "/updates/objects_fixture.sb". A test that loads twice passes a second name.
        ASSERT_TRUE(m_Factory->GetObjectsDatabase().Reload(CString("/updates/") + file + ".sb"));
    }
    // Call it after LoadObjects when a test needs both. Reloading the modifications also brings
    // the types already loaded up to date, so no further ReloadObjects is needed before checking
    // them.
    void LoadModifications(ModificationsDatabaseBuilder& modifications, const char* file = "modifications_fixture")
    {
        ASSERT_TRUE(DataSetFolders::Get().WriteDownloaded(file, modifications.Image()));
        ASSERT_TRUE(m_Factory->GetModificationsDatabase().Reload(CString("/updates/") + file + ".sb"));
    }

    // Reports an unknown id by name and hands back an empty type, so that one missing type does
    // not stop the remaining rows of a table.
    const ObjectType& Type(const char* id)
    {
        const ObjectType* type = m_Factory->GetObjectType(Symbol(id));
        EXPECT_NE(type, nullptr) << id;
        // Static because a reference to it leaves the function.
        static const ObjectType kMissing;
        return type ? *type : kMissing;
    }

    // Declared before m_Factory, so that it is destroyed after it; the loaded types point at these
    // actions.
    ActionFactory m_Actions;
    ActionFactory* m_PreviousActions = nullptr;
    // Held by pointer so that a test can drop the factory and make another one over files it has
    // just written.
    std::unique_ptr<ObjectFactory> m_Factory;
};

// Stores the ids as given, without asking the action factory whether they exist. The inheritance
// test uses that to store an unknown id on purpose.
void SetActions(serialization::Object entry, std::initializer_list<const char*> ids)
{
    serialization::Array array =
        entry.GetOrCreateArray("actions", serialization::FieldType(serialization::TYPE_SYMBOL, 0), int(ids.size()));
    int index = 0;
    for (const char* id : ids)
        array.Set(index++, Symbol(id));
}

// The points are objects of their own within the database, which is why the database is passed
// along; it has to be the one that holds the entry.
void SetInterestPoints(serialization::Database& database, serialization::Object entry,
                       std::initializer_list<ObjectType::InterestPoint> points)
{
    serialization::Array array = entry.GetOrCreateArray(
        "interest_points", serialization::FieldType(serialization::TYPE_OBJECT, 0), int(points.size()));
    int index = 0;
    for (const ObjectType::InterestPoint& point : points) {
        serialization::Object object = database.CreateObject();
        object.Set<int32_t>("x", point.m_X);
        object.Set<int32_t>("y", point.m_Y);
        object.Set<int32_t>("floor", point.m_Floor);
        object.Set<int32_t>("facing", point.m_Facing);
        // An untyped point gets no "type" key at all, which is how the data says that no
        // particular holder is asked for.
        if (point.m_Type != Symbol())
            object.Set("type", point.m_Type);
        array.Set(index++, object);
    }
}

// One group whose holder entries name points of the entry by their place, or a
// place that matches no point.
struct GroupHolder {
    // Names the point by its coordinates, floor and facing, not by its index in the entry's list.
    ObjectType::InterestPoint m_Point;
    // Null leaves the place open to a holder of whatever type, and to a null holder too.
    const char* m_HolderType;
};

// Adds one group per call behind those the entry already has. The points are not checked against
// the entry's own list, so a holder may name a place where there is no point.
void AddInterestPointGroup(serialization::Database& database, serialization::Object entry,
                           std::initializer_list<GroupHolder> holders)
{
    // Read first for its length, which is the index of the new group. On the first call there is
    // no such array yet and the index is 0.
    serialization::Array groups = entry.GetArray("interest_point_groups");
    const int groupIndex = groups.Size();
    groups = entry.GetOrCreateArray("interest_point_groups",
                                    serialization::FieldType(serialization::TYPE_OBJECT, 0), groupIndex + 1);
    // Makes room when an earlier call has already created the array with fewer groups. With one
    // group present, groupIndex is 1 and the length becomes 2.
    groups.Resize(groupIndex + 1);
    serialization::Object group = database.CreateObject();
    serialization::Array elements =
        group.GetOrCreateArray("elements", serialization::FieldType(serialization::TYPE_OBJECT, 0), int(holders.size()));
    int index = 0;
    for (const GroupHolder& holder : holders) {
        serialization::Object element = database.CreateObject();
        serialization::Object point = database.CreateObject();
        point.Set<int32_t>("x", holder.m_Point.m_X);
        point.Set<int32_t>("y", holder.m_Point.m_Y);
        point.Set<int32_t>("floor", holder.m_Point.m_Floor);
        point.Set<int32_t>("facing", holder.m_Point.m_Facing);
        // Despite its name the key holds a whole object with the place of the point, not a number.
        element.Set("pointid", point);
        // Left out for a null holder type, so that the stored element carries no restriction.
        if (holder.m_HolderType)
            element.Set("type", Symbol(holder.m_HolderType));
        elements.Set(index++, element);
    }
    groups.Set(groupIndex, group);
}

// The parent, a child that leaves everything to it, a child with values of
// its own at the non-inheriting markers, and a type whose parent is unknown.
ObjectsDatabaseBuilder MakeInheritanceObjects()
{
    ObjectsDatabaseBuilder objects;
    serialization::Database& database = objects.GetDatabase();

    // The parent's values are picked to differ from what a missing field would read as, such as 2
    // by 3 tiles and 4 places. An inherited value then cannot be mistaken for a default.
    serialization::Object parent = objects.AddType("TEST_PARENT");
    parent.Set("description", Symbol("DESC_PARENT"));
    parent.Set("description_long", Symbol("LONG_PARENT"));
    parent.Set("action_icon_path", "parent_action.png");
    parent.Set("inventory_icon_path", "parent_inventory.png");
    parent.Set("special_icon_path", "parent_special.png");
    parent.Set<int32_t>("buy_category", objects.Bits("BuyCategory", {"Kitchen"}));
    parent.Set<int32_t>("sell_category", objects.Bits("BuyCategory", {"Living"}));
    // Set so that the child's price of 0 proves that the price stays behind while the fields
    // around it are inherited.
    parent.Set<int32_t>("buy_price_zebcoins", 100);
    parent.Set<int32_t>("footprint_width", 2);
    parent.Set<int32_t>("footprint_height", 3);
    parent.Set("mesh", "parent_mesh");
    parent.Set("locator", Symbol("LOC_PARENT"));
    parent.Set<int32_t>("flags", objects.Bits("ObjectFlags", {"Selectable", "Object"}));
    parent.Set<int32_t>("footprint_flags", objects.Bits("FootprintFlags", {"Static"}));
    parent.Set<int32_t>("occupied_count", 4);
    parent.Set("unlock_event", Symbol("TRIGGER_PARENT"));
    parent.Set("animation_file", "parent.anim");
    SetInterestPoints(database, parent, {{1, 0, 0, Symbol(), 0}});
    AddInterestPointGroup(database, parent, {{{1, 0, 0, Symbol(), 0}, nullptr}});
    // The second id is unknown to the action factory and is dropped on loading, so the parent ends
    // up with one action and so does the child that inherits from it.
    SetActions(parent, {"ACTION_TEST_USE", "ACTION_TEST_UNKNOWN"});
    serialization::Object parentExtra = parent.GetOrCreateObject("extra");
    parentExtra.Set<int32_t>("haunted_value", 3);
    // Stored but without effect on the parent, whose category is "Kitchen": the friends count
    // reads 0 because it applies to "Social" types.
    parentExtra.Set<int32_t>("num_friends_req", 7);

    serialization::Object inherits = objects.AddType("TEST_CHILD_INHERITS", "TEST_PARENT");
    // The footprint has to be written as -1 to be inherited. A missing footprint reads as 0, which
    // counts as a size of its own, as the height of the orphan type shows.
    inherits.Set<int32_t>("footprint_width", -1);
    inherits.Set<int32_t>("footprint_height", -1);
    // Here 1 is the marker for taking the parent's value, so the type loads with 4. The next line
    // does the same with 0 for the flags.
    inherits.Set<int32_t>("occupied_count", 1);
    inherits.Set<int32_t>("flags", 0);

    serialization::Object own = objects.AddType("TEST_CHILD_OWN", "TEST_PARENT");
    own.Set("description", Symbol("DESC_OWN"));
    own.Set("action_icon_path", "own_action.png");
    // "Social" is what brings the friends count into play, so the 5 set further down shows for
    // this type.
    own.Set<int32_t>("buy_category", objects.Bits("BuyCategory", {"Social"}));
    // Zero is a value for the footprint and the occupied count, not a marker, and must survive
    // against the parent's 2 by 3 and 4.
    own.Set<int32_t>("footprint_width", 0);
    own.Set<int32_t>("footprint_height", 0);
    own.Set<int32_t>("occupied_count", 0);
    own.Set<int32_t>("flags", objects.Bits("ObjectFlags", {"BuildWall"}));
    // "None" is second in the stored list, so its bit is 2 and not 0. That lets the data tell a
    // stated none from an empty field: inheritance stops, and the loaded flags are 0.
    own.Set<int32_t>("footprint_flags", objects.Bits("FootprintFlags", {"None"}));
    SetInterestPoints(database, own, {{0, 1, 0, Symbol(), 2}, {0, 2, 0, Symbol(), 2}});
    SetActions(own, {"ACTION_TEST_OTHER"});
    // The extra object is taken whole or not at all. Having one of its own, the child no longer
    // sees the parent's haunted value of 3 and reads 0.
    own.GetOrCreateObject("extra").Set<int32_t>("num_friends_req", 5);

    // With no parent to ask, the markers stay in the loaded type as the plain numbers -1 and 1.
    serialization::Object orphan = objects.AddType("TEST_ORPHAN", "TEST_NOT_DEFINED");
    orphan.Set<int32_t>("footprint_width", -1);
    orphan.Set<int32_t>("occupied_count", 1);
    return objects;
}

// Turns one field of a type into text, so that a single table can compare numbers, symbols, paths
// and lists alike.
std::string ObjectTypeFieldText(const ObjectType& type, const std::string& field)
{
    if (field == "parent")
        return type.GetSuperType() ? type.GetSuperType()->GetID().c_str() : "(null)";
    if (field == "description")
        return type.m_Description.c_str();
    if (field == "description_long")
        return type.m_DescriptionLong.c_str();
    if (field == "action_icon_path")
        return type.m_ActionIconPath.c_str();
    if (field == "inventory_icon_path")
        return type.m_InventoryIconPath.c_str();
    if (field == "special_icon_path")
        return type.m_SpecialIconPath.c_str();
    // The number is made of the program's own bits, after translation, so it must be compared with
    // GetBits and not with the builder's Bits.
    if (field == "buy_category")
        return std::to_string(type.m_BuyCategory.GetBits());
    if (field == "sell_category")
        return std::to_string(type.m_SellCategory.GetBits());
    if (field == "price")
        return std::to_string(type.m_Price.GetBasePrice().m_Zebcoins);
    if (field == "friends")
        return std::to_string(type.m_Price.GetFriendsCount());
    if (field == "footprint")
        return std::to_string(type.m_FootprintWidth) + "x" + std::to_string(type.m_FootprintHeight);
    // The mesh may be absent, and "(none)" keeps that apart from a mesh with an empty name.
    if (field == "mesh")
        return type.m_Mesh ? type.m_Mesh->c_str() : "(none)";
    if (field == "locator")
        return type.m_Locator.c_str();
    if (field == "flags")
        return std::to_string(type.m_Flags);
    if (field == "footprint_flags")
        return std::to_string(type.m_FootprintFlags);
    if (field == "occupied_count")
        return std::to_string(type.m_OccupiedCount);
    if (field == "unlock_event")
        return type.m_UnlockEvent.c_str();
    if (field == "interest_points")
        return std::to_string(type.m_InterestPoints.size());
    if (field == "groups")
        return std::to_string(type.m_InterestPointGroups.size());
    // Joins the ids in their loaded order with commas in between; the comma is left out while the
    // text is still empty.
    if (field == "actions") {
        std::string text;
        for (const Action* action : type.m_Actions)
            text += std::string(text.empty() ? "" : ",") + action->GetID().c_str();
        return text;
    }
    if (field == "animation_file")
        return type.m_AnimationFile.c_str();
    // Read through the extra object, so the answer tells whether the type uses its own extra
    // object or its parent's.
    if (field == "haunted")
        return std::to_string(type.GetHauntedLevel());
    // Matches no expected text, so a misspelt field name in a table row fails instead of passing
    // unnoticed.
    return "(unknown field " + field + ")";
}

TEST_F(ObjectFactoryTest, InheritanceFollowsTheFieldTable)
{
    ObjectsDatabaseBuilder objects = MakeInheritanceObjects();
    // One load is enough here because the parent stands before its children in the file.
    LoadObjects(objects);
    // The expected texts come from the program's bits. The stored bits differ by design: the
    // "objects" list of this fixture puts "Kitchen" first, which makes its stored bit 1.
    const std::string kitchen = std::to_string(BuyCategory(BuyCategory::Kitchen).GetBits());
    const std::string living = std::to_string(BuyCategory(BuyCategory::Living).GetBits());
    const std::string parentFlags = std::to_string(ObjectType::Selectable | ObjectType::Object);

    struct Case {
        const char* m_Type;
        const char* m_Field;
        std::string m_Expected;
    };
    // Rows go by type and then by field. For "friends", the parent stores 7 but is not "Social"
    // and gives 0, while the second child stores 5, is "Social" and gives 5.
    const Case cases[] = {
        {"TEST_PARENT", "parent", "(null)"},
        {"TEST_PARENT", "flags", parentFlags},
        {"TEST_PARENT", "footprint_flags", std::to_string(ObjectType::Static)},
        {"TEST_PARENT", "actions", "ACTION_TEST_USE"},  // ids the action factory lacks are dropped
        {"TEST_PARENT", "friends", "0"},                // only "Social" types require friends
        {"TEST_CHILD_INHERITS", "parent", "TEST_PARENT"},
        {"TEST_CHILD_INHERITS", "description", "DESC_PARENT"},
        {"TEST_CHILD_INHERITS", "description_long", "LONG_PARENT"},
        {"TEST_CHILD_INHERITS", "action_icon_path", "parent_action.png"},
        {"TEST_CHILD_INHERITS", "inventory_icon_path", "parent_inventory.png"},
        {"TEST_CHILD_INHERITS", "special_icon_path", "parent_special.png"},
        {"TEST_CHILD_INHERITS", "buy_category", kitchen},
        {"TEST_CHILD_INHERITS", "sell_category", living},
        {"TEST_CHILD_INHERITS", "price", "0"},  // the price is never inherited
        {"TEST_CHILD_INHERITS", "footprint", "2x3"},
        {"TEST_CHILD_INHERITS", "mesh", "parent_mesh"},
        {"TEST_CHILD_INHERITS", "locator", "LOC_PARENT"},
        {"TEST_CHILD_INHERITS", "flags", parentFlags},
        {"TEST_CHILD_INHERITS", "footprint_flags", std::to_string(ObjectType::Static)},
        {"TEST_CHILD_INHERITS", "occupied_count", "4"},
        {"TEST_CHILD_INHERITS", "unlock_event", "TRIGGER_PARENT"},
        {"TEST_CHILD_INHERITS", "interest_points", "1"},
        {"TEST_CHILD_INHERITS", "groups", "0"},  // groups are never inherited
        {"TEST_CHILD_INHERITS", "actions", "ACTION_TEST_USE"},
        {"TEST_CHILD_INHERITS", "animation_file", "parent.anim"},
        {"TEST_CHILD_INHERITS", "haunted", "3"},  // the parent's whole extra object
        {"TEST_CHILD_OWN", "description", "DESC_OWN"},
        {"TEST_CHILD_OWN", "description_long", "LONG_PARENT"},  // independent of the short one
        {"TEST_CHILD_OWN", "action_icon_path", "own_action.png"},
        {"TEST_CHILD_OWN", "buy_category", std::to_string(BuyCategory(BuyCategory::Social).GetBits())},
        {"TEST_CHILD_OWN", "friends", "5"},
        {"TEST_CHILD_OWN", "footprint", "0x0"},  // 0 is no marker
        {"TEST_CHILD_OWN", "occupied_count", "0"},
        {"TEST_CHILD_OWN", "flags", std::to_string(ObjectType::BuildWall)},
        {"TEST_CHILD_OWN", "footprint_flags", "0"},  // "None" alone stops inheritance and is cleared
        {"TEST_CHILD_OWN", "interest_points", "2"},
        {"TEST_CHILD_OWN", "actions", "ACTION_TEST_OTHER"},
        {"TEST_CHILD_OWN", "haunted", "0"},  // an own extra object hides the parent's keys
        {"TEST_ORPHAN", "parent", "(null)"},
        {"TEST_ORPHAN", "footprint", "-1x0"},
        {"TEST_ORPHAN", "occupied_count", "1"},
        {"TEST_ORPHAN", "mesh", "(none)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ObjectTypeFieldText(Type(c.m_Type), c.m_Field), c.m_Expected) << c.m_Type << " " << c.m_Field;
}

// Entries are read in file order, so a child listed first finds no parent on the first load. It
// keeps its marker until a reload, by which time the parent is known.
TEST_F(ObjectFactoryTest, ChildBeforeParentInheritsOnTheNextReload)
{
    ObjectsDatabaseBuilder objects;
    objects.AddType("TEST_EARLY_CHILD", "TEST_LATE_PARENT").Set<int32_t>("footprint_width", -1);
    objects.AddType("TEST_LATE_PARENT").Set<int32_t>("footprint_width", 6);
    objects.AddType("TEST_LATE_PARENT").Set<int32_t>("footprint_width", 5);  // the later entry rewrites it
    LoadObjects(objects);
    EXPECT_EQ(Type("TEST_EARLY_CHILD").GetSuperType(), nullptr);
    EXPECT_EQ(Type("TEST_EARLY_CHILD").m_FootprintWidth, -1);
    // The index is the place of the last entry with that id: the child is 0 and the two parent
    // entries are 1 and 2. The width 5 comes from the same entry.
    EXPECT_EQ(Type("TEST_LATE_PARENT").GetIndex(), 2);
    EXPECT_EQ(Type("TEST_LATE_PARENT").m_FootprintWidth, 5);

    // The child is read first and takes the 5 that the parent kept from the load before. Had the
    // child been read right after entry 1, it would have met a width of 6.
    m_Factory->ReloadObjects();
    EXPECT_EQ(Type("TEST_EARLY_CHILD").GetSuperType(), &Type("TEST_LATE_PARENT"));
    EXPECT_EQ(Type("TEST_EARLY_CHILD").m_FootprintWidth, 5);
}

// Covers a type that names itself, a pair that name each other and a ring of three. The links that
// would close a loop have to be refused while the others stay usable.
TEST_F(ObjectFactoryTest, SupertypeLoopsLoadWithoutALoop)
{
    ObjectsDatabaseBuilder objects;
    objects.AddType("TEST_SELF", "TEST_SELF");
    objects.AddType("TEST_MUTUAL_A", "TEST_MUTUAL_B");
    objects.AddType("TEST_MUTUAL_B", "TEST_MUTUAL_A");
    objects.AddType("TEST_RING_A", "TEST_RING_B");
    objects.AddType("TEST_RING_B", "TEST_RING_C");
    objects.AddType("TEST_RING_C", "TEST_RING_A");
    LoadObjects(objects);
    // Reloads find every type defined, so each loop could close now.
    for (int reload = 0; reload < 2; ++reload) {
        SCOPED_TRACE(reload);
        // The load above could not form the whole pair or ring, since some of the parents named
        // were not yet known. From here on they are, which puts the refusal to the test.
        m_Factory->ReloadObjects();
        EXPECT_EQ(Type("TEST_SELF").GetSuperType(), nullptr);
        for (const ObjectType* type : m_Factory->FindObjectTypes()) {
            // The id matches no type, so the walk up the parents has to reach the top before it
            // can answer. On a loop it would not return.
            EXPECT_FALSE(type->IsType(Symbol("TEST_NOT_AN_ANCESTOR"))) << type->GetID().c_str();
            int chain = 0;
            // The cap ends the walk on a loop. The longest proper chain possible here is the
            // ring's three types, so a count of 4 means that a type was met twice.
            for (const ObjectType* walk = type; walk && chain <= 3; walk = walk->GetSuperType())
                ++chain;
            EXPECT_LE(chain, 3) << type->GetID().c_str() << " sits on a loop";
        }
        // The search leaves out the type it is asked about. One of the pair therefore finds the
        // other and gives 1, and the other finds nothing.
        EXPECT_EQ(m_Factory->FindObjectTypes(Symbol("TEST_MUTUAL_A")).size() +
                      m_Factory->FindObjectTypes(Symbol("TEST_MUTUAL_B")).size(),
                  1u);
    }
    // The first load decides which link stays. A is read while B is still unknown and gets no
    // parent, then B finds A; on a reload A asking for B would close the loop and is refused.
    EXPECT_EQ(Type("TEST_MUTUAL_B").GetSuperType(), &Type("TEST_MUTUAL_A"));
    EXPECT_EQ(Type("TEST_MUTUAL_A").GetSuperType(), nullptr);
}

TEST_F(ObjectFactoryTest, ModificationsTranslateThroughTheirOwnEnumsAndApplyOncePerReload)
{
    ObjectsDatabaseBuilder objects;
    serialization::Object chair = objects.AddType("TEST_CHAIR");
    // Starts with two categories, so that the test can see one of them stay and the other one go.
    chair.Set<int32_t>("buy_category", objects.Bits("BuyCategory", {"Kitchen", "Living"}));
    chair.Set<int32_t>("buy_price_zebcoins", 100);
    // Has no modification of its own and shows that the chair's changes do not spill over.
    objects.AddType("TEST_STOOL").Set<int32_t>("buy_category", objects.Bits("BuyCategory", {"Kitchen"}));
    LoadObjects(objects);

    ModificationsDatabaseBuilder modifications;
    serialization::Object change = modifications.AddModification("TEST_CHAIR");
    // The stored value is 3 in this database's order, "Pets" being 1 and "Social" 2. Read with the
    // list of the "objects" database, the same 3 would mean "Kitchen" and "Living".
    change.Set<int32_t>("buy_category_add", modifications.Bits("BuyCategory", {"Social", "Pets"}));
    change.Set<int32_t>("buy_category_add_ext", modifications.Bits("BuyCategoryExt", {"Floors"}));
    // "Pets" is both added above and removed here, and must be missing from the result. "Living"
    // came from the object itself, so the chair ends with "Kitchen", "Social" and "Floors".
    change.Set<int32_t>("buy_category_remove", modifications.Bits("BuyCategory", {"Living", "Pets"}));
    change.Set<int32_t>("discount_percent", 50);
    // Adds and removes the same category: the removal wins.
    modifications.AddModification("TEST_NOT_DEFINED").Set<int32_t>("discount_percent", 10);
    // Succeeds even though one modification names a type that does not exist; such an entry must
    // not stop the rest from being applied.
    LoadModifications(modifications);

    const BuyCategory expected =
        BuyCategory(BuyCategory::Kitchen) | BuyCategory(BuyCategory::Social) | BuyCategory(BuyCategory::Floors);
    // The first round checks the state after loading, the next two the state after a reload. A
    // discount piled on top of an earlier one would show 25 instead of 50 in the second round.
    for (int reload = 0; reload < 3; ++reload) {
        SCOPED_TRACE(reload);
        EXPECT_EQ(Type("TEST_CHAIR").m_BuyCategory, expected);
        EXPECT_EQ(Type("TEST_CHAIR").m_Price.GetCost(true).m_Zebcoins, 50);
        EXPECT_EQ(Type("TEST_STOOL").m_BuyCategory, BuyCategory(BuyCategory::Kitchen));
        m_Factory->ReloadObjects();
    }

    // A newer modifications file without the change leaves the fresh values.
    ModificationsDatabaseBuilder none;
    // Replacing the modifications has to start again from the object data. If the old changes were
    // kept on the types, the chair would still show "Social" and a price of 50.
    LoadModifications(none, "modifications_fixture_empty");
    EXPECT_EQ(Type("TEST_CHAIR").m_BuyCategory,
              BuyCategory(BuyCategory::Kitchen) | BuyCategory(BuyCategory::Living));
    // Asking for the discounted price of a type without a discount gives the full price.
    EXPECT_EQ(Type("TEST_CHAIR").m_Price.GetCost(true).m_Zebcoins, 100);
}

// An update rewrites the types where they stand. Code that holds a pointer to a type across an
// update depends on the addresses staying the same.
TEST_F(ObjectFactoryTest, NewerCopyUnderUpdatesReloadsInPlace)
{
    ObjectsDatabaseBuilder shipped;
    shipped.AddType("TEST_KEPT").Set("description", Symbol("DESC_OLD"));
    serialization::Object dropped = shipped.AddType("TEST_DROPPED", "TEST_KEPT");
    // The dropped type gets extra data and a mesh so that the end of the test can see whether both
    // outlive the database they came from.
    serialization::Object droppedExtra = dropped.GetOrCreateObject("extra");
    droppedExtra.Set<int32_t>("haunted_value", 2);
    droppedExtra.Set("texture_override", "dropped_texture.png");
    dropped.Set("mesh", "dropped_mesh");
    ASSERT_TRUE(DataSetFolders::Get().WriteShipped(ObjectFactory::kObjectsDataSetName, shipped.Image(1)));
    ModificationsDatabaseBuilder modifications;
    modifications.AddModification("TEST_KEPT").Set<int32_t>(
        "buy_category_add", modifications.Bits("BuyCategory", {"Kitchen"}));
    ASSERT_TRUE(
        DataSetFolders::Get().WriteShipped(ObjectFactory::kModificationsDataSetName, modifications.Image(1)));
    // The one factory of the data sets goes before the next registers them.
    m_Factory.reset();
    // On its own, this assignment would build the second factory while the first still existed. It
    // also comes after both shipped files have been written.
    m_Factory = std::make_unique<ObjectFactory>();
    m_Factory->ReloadObjects();

    // Plain pointers, kept on purpose across the update below in order to compare addresses
    // afterwards.
    const ObjectType* kept = m_Factory->GetObjectType(Symbol("TEST_KEPT"));
    const ObjectType* droppedType = m_Factory->GetObjectType(Symbol("TEST_DROPPED"));
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(droppedType, nullptr);
    // The state before the update, so that the same check afterwards shows the modification was
    // applied again to the rewritten type.
    EXPECT_EQ(kept->m_BuyCategory, BuyCategory(BuyCategory::Kitchen));

    ObjectsDatabaseBuilder newer;
    // Listed before its parent, yet it finds it at once, because "TEST_KEPT" is still defined from
    // the earlier load.
    newer.AddType("TEST_ADDED", "TEST_KEPT");
    newer.AddType("TEST_KEPT").Set("description", Symbol("DESC_NEW"));
    // Version 2 against the shipped 1, which is what lets the downloaded copy take over.
    ASSERT_TRUE(DataSetFolders::Get().WriteDownloaded(ObjectFactory::kObjectsDataSetName, newer.Image(2)));
    m_Factory->GetObjectsDatabase().ApplyDatabaseUpdate("/updates/objects.sb");

    EXPECT_EQ(m_Factory->GetObjectType(Symbol("TEST_KEPT")), kept);
    EXPECT_EQ(m_Factory->GetObjectType(Symbol("TEST_DROPPED")), droppedType);
    EXPECT_EQ(kept->m_Description, Symbol("DESC_NEW"));
    // It was entry 0 in the shipped file and is entry 1 in the newer one, so the index has to
    // follow the new file.
    EXPECT_EQ(kept->GetIndex(), 1);
    EXPECT_EQ(kept->m_BuyCategory, BuyCategory(BuyCategory::Kitchen)) << "applied once, to fresh values";
    ASSERT_NE(m_Factory->GetObjectType(Symbol("TEST_ADDED")), nullptr);
    EXPECT_TRUE(m_Factory->GetObjectType(Symbol("TEST_ADDED"))->IsType(Symbol("TEST_KEPT")));
    // The dropped type keeps its definition, and its extra data is read from
    // the replaced database, which the factory keeps alive.
    EXPECT_TRUE(droppedType->IsType(Symbol("TEST_KEPT")));
    EXPECT_EQ(droppedType->GetHauntedLevel(), 2);
    EXPECT_EQ(droppedType->GetTextureOverride(), CString("dropped_texture.png"));
    // ASSERT, because the next line reads through the mesh.
    ASSERT_TRUE(droppedType->m_Mesh);
    EXPECT_EQ(*droppedType->m_Mesh, CString("dropped_mesh"));
    // The kept, the dropped and the added type: one that is absent from the newer file still turns
    // up in searches.
    EXPECT_EQ(m_Factory->FindObjectTypes().size(), 3u);
}

// Without its object types the lot stays empty, so the log says why: a
// missing shipped file is named once, a damaged one by the database with
// its fault, and never as missing.
TEST_F(ObjectFactoryTest, AMissingOrDamagedObjectsFileIsNamedOnce)
{
    // The start of the message is common to both faults; the reason after it tells them apart.
    const std::string line = "object database /published/data/objects.sb does not load: ";
    const std::string missing = line + "the file is missing";
    testing::internal::CaptureStderr();
    // SetUp has reset the folders and no file has been written since. The second reload meets the
    // same fault and has to stay quiet about it.
    m_Factory->ReloadObjects();
    m_Factory->ReloadObjects();
    std::string log = testing::internal::GetCapturedStderr();
    const size_t at = log.find(missing);
    EXPECT_NE(at, std::string::npos) << log;
    // Looks for the common start and not for the whole message, so that a second report with
    // another reason would count as a repeat too.
    EXPECT_EQ(log.find(line, at + 1), std::string::npos) << log;
    EXPECT_TRUE(m_Factory->FindObjectTypes().empty());

    ASSERT_TRUE(DataSetFolders::Get().WriteShipped(ObjectFactory::kObjectsDataSetName,
                                                   std::string("not the object types, and damaged")));
    m_Factory.reset();
    // Capturing starts before the factory is made, so a message counts whether it comes from the
    // constructor or from the reload.
    testing::internal::CaptureStderr();
    m_Factory = std::make_unique<ObjectFactory>();
    m_Factory->ReloadObjects();
    log = testing::internal::GetCapturedStderr();
    // The exact fault is left open. The next check makes sure that a file which exists but cannot
    // be read is not called missing.
    EXPECT_NE(log.find(line), std::string::npos) << log;
    EXPECT_EQ(log.find(missing), std::string::npos) << log;
}

// The mesh differs from the other fields on a reload: when the new entry has none, the one loaded
// earlier stays.
TEST_F(ObjectFactoryTest, EmptyMeshKeepsThePreviousMeshOnAReload)
{
    ObjectsDatabaseBuilder first;
    first.AddType("TEST_LAMP").Set("mesh", "lamp_mesh");
    LoadObjects(first);
    ObjectsDatabaseBuilder second;
    second.AddType("TEST_LAMP");
    // The second file describes the same id without a mesh, and the type object already in the
    // factory is filled again from it.
    LoadObjects(second, "objects_fixture_second");
    ASSERT_TRUE(Type("TEST_LAMP").m_Mesh);
    EXPECT_EQ(*Type("TEST_LAMP").m_Mesh, CString("lamp_mesh"));
}

TEST_F(ObjectFactoryTest, FlagsTranslateByNameAndUnknownNamesAreDropped)
{
    ObjectsDatabaseBuilder objects;
    serialization::Object wall = objects.AddType("TEST_WALL_ART");
    // Stored as 32, 64 and 256 by place in the list, 352 together. The program has no
    // "FutureFlag", so that bit has to vanish without shifting the other two.
    wall.Set<int32_t>("flags", objects.Bits("ObjectFlags", {"BuildWallIntersect", "FutureFlag", "BuildNoPool"}));
    // Beside another name "None" adds nothing: "GhostSpecial" is kept and the "None" bit is
    // cleared.
    wall.Set<int32_t>("footprint_flags", objects.Bits("FootprintFlags", {"GhostSpecial", "None"}));
    serialization::Object extra = wall.GetOrCreateObject("extra");
    extra.Set<int32_t>("use_reposition_offset", 1);
    // "Elsewhere" is another name that the program lacks, so "IPInfront" must be what remains.
    extra.Set<int32_t>("reposition_flags", objects.Bits("RepositionFlags", {"IPInfront", "Elsewhere"}));
    extra.GetOrCreateArray("additional_rotations", serialization::FieldType(serialization::TYPE_INT32, 0), 1);
    // Has the same rotations as the wall art but no wall flag. The pair shows that both are needed
    // for turning on a wall.
    serialization::Object plain = objects.AddType("TEST_SHELF");
    plain.GetOrCreateObject("extra").GetOrCreateArray(
        "additional_rotations", serialization::FieldType(serialization::TYPE_INT32, 0), 1);
    // Asks for the offset without saying which flags, so the default for the missing key is used
    // and translated like a stored value.
    serialization::Object defaults = objects.AddType("TEST_DEFAULT_REPOSITION");
    defaults.GetOrCreateObject("extra").Set<int32_t>("use_reposition_offset", 1);
    // The opposite case: flags are stored, but without "use_reposition_offset" they count for
    // nothing.
    objects.AddType("TEST_NO_REPOSITION").GetOrCreateObject("extra").Set<int32_t>(
        "reposition_flags", objects.Bits("RepositionFlags", {"IPBehind"}));
    LoadObjects(objects);

    const ObjectType& art = Type("TEST_WALL_ART");
    EXPECT_EQ(art.GetFlags(), uint32_t(ObjectType::BuildWallIntersect | ObjectType::BuildNoPool));
    EXPECT_EQ(art.m_FootprintFlags, uint32_t(ObjectType::GhostSpecial));
    EXPECT_EQ(art.GetRepositionFlags(), uint32_t(ObjectType::IPInfront));
    EXPECT_TRUE(art.ObjectRotatesOnWall());
    EXPECT_FALSE(Type("TEST_SHELF").ObjectRotatesOnWall()) << "no wall flag";
    // The stored default 2 is the bit of the second stored name, "OffsetOrigin" here.
    EXPECT_EQ(Type("TEST_DEFAULT_REPOSITION").GetRepositionFlags(), uint32_t(ObjectType::OffsetOrigin));
    EXPECT_EQ(Type("TEST_NO_REPOSITION").GetRepositionFlags(), 0u);
}

TEST_F(ObjectFactoryTest, InterestPointsAreHeldAsTheirGroupsSay)
{
    ObjectsDatabaseBuilder objects;
    serialization::Database& database = objects.GetDatabase();
    // The adult is a kind of Zeb and the dog is not, which lets the rows tell a match through a
    // parent from no match.
    objects.AddType("TEST_ZEB");
    objects.AddType("TEST_ADULT", "TEST_ZEB");
    objects.AddType("TEST_DOG");
    serialization::Object bowl = objects.AddType("TEST_BOWL");
    // With no groups, a point's own type decides who may hold it: the first is open and the second
    // is for dogs.
    SetInterestPoints(database, bowl, {{0, 0, 0, Symbol(), 0}, {1, 0, 0, Symbol("TEST_DOG"), 0}});
    serialization::Object bench = objects.AddType("TEST_BENCH");
    SetInterestPoints(database, bench,
                      {{0, 0, 0, Symbol(), 0}, {1, 0, 0, Symbol(), 0}, {2, 0, 0, Symbol(), 0}});
    // Covers points 0 and 1 and one place, at 9 and 9, where the bench has no point. Point 2 is
    // left out of the group, which shuts it to everybody although it is untyped.
    AddInterestPointGroup(database, bench,
                          {{{0, 0, 0, Symbol(), 0}, nullptr},
                           {{1, 0, 0, Symbol(), 0}, "TEST_ZEB"},
                           {{9, 9, 0, Symbol(), 0}, nullptr}});
    LoadObjects(objects);
    const ObjectType* adult = &Type("TEST_ADULT");
    const ObjectType* dog = &Type("TEST_DOG");

    struct Case {
        const char* m_Type;
        const ObjectType* m_Holder;
        int m_Index;
        bool m_Allowed;
    };
    const Case cases[] = {
        {"TEST_BOWL", nullptr, 0, true},    // untyped point, no groups
        {"TEST_BOWL", nullptr, 1, false},   // a null holder only for untyped points
        {"TEST_BOWL", dog, 1, true},
        {"TEST_BOWL", adult, 1, false},
        {"TEST_BOWL", dog, 2, false},       // outside the list: nobody
        {"TEST_BOWL", dog, -1, false},
        {"TEST_BENCH", nullptr, 0, true},   // an untyped entry accepts a null holder
        {"TEST_BENCH", nullptr, 1, false},  // a typed one does not
        {"TEST_BENCH", adult, 1, true},     // through the holder's parent chain
        {"TEST_BENCH", dog, 1, false},
        {"TEST_BENCH", adult, 2, false},    // in no group: nobody, untyped or not
        {"TEST_BENCH", nullptr, 2, false},
        {"TEST_BENCH", nullptr, 1000, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Type(c.m_Type).IsTypeAllowedToHoldInterestPoint(c.m_Holder, c.m_Index), c.m_Allowed)
            << c.m_Type << " " << c.m_Index;

    const ObjectType& benchType = Type("TEST_BENCH");
    // ASSERT, because the lines below index the first group.
    ASSERT_EQ(benchType.m_InterestPointGroups.size(), 1u);
    // One entry comes back for each element that accepts the type, in group order: 0 is open, 1
    // takes the adult as a Zeb, and the open place without a point gives -1.
    EXPECT_EQ(benchType.m_InterestPointGroups[0].GetInterestPointsForType(adult), (vnstl::vector<int>{0, 1, -1}));
    // The dog fails the typed element, which is left out of the list altogether, while the place
    // without a point still shows as -1.
    EXPECT_EQ(benchType.m_InterestPointGroups[0].GetInterestPointsForType(dog), (vnstl::vector<int>{0, -1}));
    EXPECT_EQ(benchType.GetInterestPoint(2).m_X, 2);
    EXPECT_EQ(benchType.GetInterestPoint(3).m_X, 0) << "an index outside the list gives an empty point";
    EXPECT_EQ(benchType.GetInterestPoint(-5).m_Type, Symbol());
}

TEST_F(ObjectFactoryTest, SearchesWalkInFileOrder)
{
    ObjectsDatabaseBuilder objects;
    objects.AddType("OBJECT_TEST_ABSTRACT_CHAIR").Set("abstract", true);
    serialization::Object armchair = objects.AddType("TEST_ARMCHAIR", "OBJECT_TEST_ABSTRACT_CHAIR");
    armchair.Set<int32_t>("buy_category", objects.Bits("BuyCategory", {"Living"}));
    // "Disabled" beside "Kitchen" hides the stool from a category search unless the predicate is
    // told to include disabled types.
    serialization::Object stool = objects.AddType("TEST_STOOL", "OBJECT_TEST_ABSTRACT_CHAIR");
    stool.Set<int32_t>("buy_category", objects.Bits("BuyCategory", {"Kitchen", "Disabled"}));
    // Inherits the stool's categories, so the event that has not been set is what keeps it out of
    // the category searches below.
    objects.AddType("TEST_BAR_STOOL", "TEST_STOOL").Set("unlock_event", Symbol("TRIGGER_TEST_NEVER_SET"));
    serialization::Object table = objects.AddType("TEST_TABLE");
    table.Set<int32_t>("buy_category", objects.Bits("BuyCategory", {"Kitchen"}));
    table.GetOrCreateObject("extra").Set<int32_t>("angle_offset", 90);
    LoadObjects(objects);

    // Keeps the order of the search result, so the comparisons check the order as well as the
    // contents.
    const auto ids = [](const vnstl::vector<const ObjectType*>& types) {
        std::string text;
        for (const ObjectType* type : types)
            text += std::string(text.empty() ? "" : ",") + type->GetID().c_str();
        return text;
    };
    const BuyCategory kitchen(BuyCategory::Kitchen);
    // Finds the bar stool through its parent, the stool, and leaves out the kind that was asked
    // for.
    EXPECT_EQ(ids(m_Factory->FindObjectTypes(Symbol("OBJECT_TEST_ABSTRACT_CHAIR"))),
              "TEST_ARMCHAIR,TEST_STOOL,TEST_BAR_STOOL");
    EXPECT_EQ(ids(m_Factory->FindObjectTypes(ObjectTypeBuyCategoryPredicate(kitchen, false))), "TEST_TABLE");
    EXPECT_EQ(ids(m_Factory->FindObjectTypes(ObjectTypeBuyCategoryPredicate(kitchen, true))), "TEST_STOOL,TEST_TABLE");
    // No category matches nothing; it does not mean that the category is left open.
    EXPECT_EQ(ids(m_Factory->FindObjectTypes(ObjectTypeBuyCategoryPredicate(BuyCategory::None, true))), "");
    // An empty list of kinds sets no limit. The next check names a kind, and the table drops out
    // because it is not a chair.
    EXPECT_EQ(ids(m_Factory->FindObjectTypes(ShopItemPredicate(kitchen, {}))), "TEST_STOOL,TEST_TABLE");
    EXPECT_EQ(ids(m_Factory->FindObjectTypes(ShopItemPredicate(kitchen, {Symbol("OBJECT_TEST_ABSTRACT_CHAIR")}))),
              "TEST_STOOL");
    // Looks at the direct parent alone, so the bar stool, two steps down, is missing here although
    // the search by id above found it.
    EXPECT_EQ(ids(m_Factory->FindObjectTypes(ObjectSuperTypePredicate(Symbol("OBJECT_TEST_ABSTRACT_CHAIR")))),
              "TEST_ARMCHAIR,TEST_STOOL");
    // The table is the one entry that stores an "angle_offset".
    EXPECT_EQ(ids(m_Factory->FindObjectTypes(ObjectRotationOverridePredicate())), "TEST_TABLE");
    EXPECT_EQ(ids(m_Factory->FindObjectTypes(ConjunctionPredicateType(
                  ObjectTypeBuyCategoryPredicate(kitchen, true), ObjectIsTypePredicate(Symbol("TEST_STOOL"))))),
              "TEST_STOOL");
    // The first match in file order, which is why the stool comes before the table. The next line
    // shows that no match gives null.
    EXPECT_EQ(m_Factory->FirstObjectType(ObjectTypeBuyCategoryPredicate(kitchen, true)), &Type("TEST_STOOL"));
    EXPECT_EQ(m_Factory->FirstObjectType(ObjectTypeBuyCategoryPredicate(BuyCategory::Pets, true)), nullptr);
    // The empty id is a valid question with the answer that there is no such type.
    EXPECT_EQ(m_Factory->GetObjectType(Symbol()), nullptr);
    EXPECT_FALSE(m_Factory->HasObjectType(Symbol()));
    // The fixture made this factory directly, so making one is enough to have it found as the
    // current factory.
    EXPECT_EQ(GetRegisteredObjectFactory(), m_Factory.get());
    EXPECT_EQ(ObjectFactory::GetInstance(), m_Factory.get());
}

// A one-shot trigger can be spent by using it. Listing the shop asks whether a type is unlocked,
// and must not count as such a use.
TEST_F(ObjectFactoryTest, ListingDoesNotUseUpAOneShotUnlock)
{
    ObjectsDatabaseBuilder objects;
    serialization::Object lamp = objects.AddType("TEST_EVENT_LAMP");
    lamp.Set<int32_t>("buy_category", objects.Bits("BuyCategory", {"Kitchen"}));
    lamp.Set("unlock_event", Symbol("EVENT_OBJECT_TEST_ONE_SHOT"));
    LoadObjects(objects);
    // Fixes the clock so that the trigger does not depend on the day the test runs; 1000 lies
    // between the 0 and 2000 given to the trigger below.
    Time::m_Time.SetFixedNowUTC(1000);
    TestAppEngine engine;
    auto save = std::make_shared<TestSaveGame>();
    save->AddTrigger(ISaveGame::TriggerData(Symbol("EVENT_OBJECT_TEST_ONE_SHOT"), Symbol(),
                                            ISaveGame::TriggerData::kOneShot, 0, 2000));
    engine.SetSaveGame(save);
    // A first listing that used up the trigger would still find the lamp, so it takes the second
    // one to show the difference.
    for (int listing = 0; listing < 2; ++listing) {
        SCOPED_TRACE(listing);
        EXPECT_EQ(m_Factory->FindObjectTypes(ObjectTypeBuyCategoryPredicate(BuyCategory(BuyCategory::Kitchen), false))
                      .size(),
                  1u);
    }
    // The clock is shared by the process and would otherwise stand at 1000 for the tests that
    // follow.
    Time::m_Time.ClearFixedNowUTC();
}

// Validation gives a verdict and changes nothing: types that fail it are loaded all the same.
TEST_F(ObjectFactoryTest, ValidationIsInformational)
{
    ObjectsDatabaseBuilder objects;
    serialization::Database& database = objects.GetDatabase();
    // Has ABSTRACT in its id but is not marked abstract, which fails. The sofa kind on the next
    // line has both and passes.
    objects.AddType("OBJECT_ABSTRACT_LAMP");
    objects.AddType("OBJECT_ABSTRACT_SOFA").Set("abstract", true);
    // A haunted type with what validation looks for: it can be selected, has a description and
    // offers an interest point.
    serialization::Object ghost = objects.AddType("TEST_HAUNTED_MIRROR");
    ghost.GetOrCreateObject("extra").Set<int32_t>("haunted_value", 1);
    ghost.Set<int32_t>("flags", objects.Bits("ObjectFlags", {"Selectable"}));
    ghost.Set("description", Symbol("DESC_MIRROR"));
    SetInterestPoints(database, ghost, {{0, 0, 0, Symbol(), 0}});
    // Haunted as well but with none of those, so it fails.
    serialization::Object blank = objects.AddType("TEST_HAUNTED_BLANK");
    blank.GetOrCreateObject("extra").Set<int32_t>("haunted_value", 1);
    // The "ObjectZeb" flag makes this a person, for whom an action marked "Zeb" is in order. The
    // lamp below has the same action without the flag and fails.
    serialization::Object person = objects.AddType("TEST_PERSON");
    person.Set<int32_t>("flags", objects.Bits("ObjectFlags", {"ObjectZeb"}));
    SetActions(person, {"ACTION_TEST_CHAT"});
    SetActions(objects.AddType("TEST_TALKING_LAMP"), {"ACTION_TEST_CHAT"});
    // Only its id speaks of a person. Without the flag it counts as an ordinary object, and an
    // object action suits it.
    SetActions(objects.AddType("TEST_PERSON_WITH_OBJECT_ACTION"), {"ACTION_TEST_USE"});
    LoadObjects(objects);

    struct Case {
        const char* m_Type;
        bool m_Valid;
    };
    for (const Case& c : {Case{"OBJECT_ABSTRACT_LAMP", false}, Case{"OBJECT_ABSTRACT_SOFA", true},
                          Case{"TEST_HAUNTED_MIRROR", true}, Case{"TEST_HAUNTED_BLANK", false},
                          Case{"TEST_PERSON", true}, Case{"TEST_TALKING_LAMP", false},
                          Case{"TEST_PERSON_WITH_OBJECT_ACTION", true}})
        EXPECT_EQ(ObjectFactory::ValidateObject(Type(c.m_Type)), c.m_Valid) << c.m_Type;
    // The verdict does not set the mark either: the failed type stays as its data describes it.
    EXPECT_FALSE(Type("OBJECT_ABSTRACT_LAMP").IsAbstract()) << "loaded unchanged";
}

TEST_F(ObjectFactoryTest, ActionsDecideQualityDisplayAndExperience)
{
    ObjectsDatabaseBuilder objects;
    // Its action has a phase with a motive, which is what makes the quality show. The poster below
    // has an action too, but one without phases.
    SetActions(objects.AddType("TEST_TV"), {"ACTION_TEST_USE"});
    serialization::Object plain = objects.AddType("TEST_PLANT");
    plain.Set<int32_t>("flags", objects.Bits("ObjectFlags", {"Object"}));
    SetActions(objects.AddType("TEST_POSTER"), {"ACTION_TEST_OTHER"});
    SetActions(objects.AddType("TEST_DAMAGED_TV"), {"ACTION_TEST_DAMAGED"});
    // The same action as the TV, so "NoStarRating" alone explains why no quality is shown.
    serialization::Object unrated = objects.AddType("TEST_UNRATED_TV");
    unrated.Set<int32_t>("flags", objects.Bits("ObjectFlags", {"NoStarRating"}));
    SetActions(unrated, {"ACTION_TEST_USE"});
    LoadObjects(objects);

    EXPECT_TRUE(Type("TEST_TV").IsQualityDisplayed());
    EXPECT_FALSE(Type("TEST_PLANT").IsQualityDisplayed());
    EXPECT_FALSE(Type("TEST_POSTER").IsQualityDisplayed());
    EXPECT_FALSE(Type("TEST_UNRATED_TV").IsQualityDisplayed());
    EXPECT_TRUE(Type("TEST_TV").HasAction(Symbol("ACTION_TEST_USE")));
    EXPECT_FALSE(Type("TEST_TV").HasAction(Symbol("ACTION_TEST_OTHER")));
    // Both start at 7 so that a 0 afterwards must have been written by the call, even for a type
    // without actions.
    unsigned xp = 7;
    unsigned seconds = 7;
    Type("TEST_PLANT").GetXPandTime(xp, seconds);
    EXPECT_EQ(xp, 0u);
    EXPECT_EQ(seconds, 0u);

    // The first action's length, asked with the type alone, in whole seconds.
    SetActionLengthFunction([](const IZebObject* zeb, const Action* action, const IMapObject* placed,
                               const IObjectType* type) -> uint32_t {
        // Gives a length for the expected arguments alone. A call that passed a Zeb or a placed
        // object, or asked about another action, would get 0 and fail the check on the seconds.
        const bool typeAlone = !zeb && !placed && type && type->GetID() == Symbol("TEST_TV");
        return typeAlone && action->GetID() == Symbol("ACTION_TEST_USE") ? 59999u : 0u;
    });
    Type("TEST_TV").GetXPandTime(xp, seconds);
    // The function is shared by the process, so it is taken out again as soon as the one call that
    // needs it is done.
    SetActionLengthFunction(nullptr);
    EXPECT_EQ(xp, 12u);
    // 59999 milliseconds are 59.999 seconds, and the part of a second is cut off, not rounded up
    // to 60.
    EXPECT_EQ(seconds, 59u);
    // A negative amount from damaged data is no experience, not a huge one.
    Type("TEST_DAMAGED_TV").GetXPandTime(xp, seconds);
    // Taken as unsigned, -5 would read as 4294967291. The variable still held 12 from the TV, so
    // the 0 was written by this call.
    EXPECT_EQ(xp, 0u);
}

TEST_F(ObjectFactoryTest, ExtraDataReadsDefaultsWhenAbsent)
{
    ObjectsDatabaseBuilder objects;
    serialization::Object statue = objects.AddType("TEST_STATUE");
    serialization::Object extra = statue.GetOrCreateObject("extra");
    extra.Set("texture_override_id", Symbol("TEXTURE_TEST_GOLD"));
    // Each idle animation is an object with its id under "animid", not a bare symbol in the array.
    serialization::Array idle = extra.GetOrCreateArray(
        "idle_anims", serialization::FieldType(serialization::TYPE_OBJECT, 0), 2);
    for (int index = 0; index < 2; ++index) {
        serialization::Object animation = objects.GetDatabase().CreateObject();
        animation.Set("animid", Symbol(index == 0 ? "ANIM_TEST_WAVE" : "ANIM_TEST_NOD"));
        idle.Set(index, animation);
    }
    objects.AddType("TEST_BARE");
    objects.AddType("OBJECT_TEST_WINDOW", "OBJECT_ABSTRACT_WINDOW");
    LoadObjects(objects);

    const ObjectType& statueType = Type("TEST_STATUE");
    EXPECT_EQ(statueType.GetTextureOverrideID(), Symbol("TEXTURE_TEST_GOLD"));
    // Starts with an entry in place to show that the list is added to and not cleared; the stored
    // animations follow in their order.
    vnstl::vector<Symbol> animations{Symbol("ANIM_TEST_KEPT")};
    statueType.GetIdleAnimationList(animations);
    EXPECT_EQ(animations,
              (vnstl::vector<Symbol>{Symbol("ANIM_TEST_KEPT"), Symbol("ANIM_TEST_WAVE"), Symbol("ANIM_TEST_NOD")}));
    const ObjectType& bare = Type("TEST_BARE");
    EXPECT_FALSE(bare.IsExtraDataUsable());
    EXPECT_EQ(bare.GetTextureOverride(), CString());
    // Gives back the default that the caller passed. With -4 there is no confusing it with a plain
    // 0.
    EXPECT_EQ(bare.GetExtraData<int32_t>("haunted_value", -4), -4);
    // The stored default for the flags does not apply here, since a type without extra data has
    // not asked for the offset in the first place.
    EXPECT_EQ(bare.GetRepositionFlags(), 0u);
    EXPECT_FALSE(bare.ObjectAltersWallGeometry());
    EXPECT_FALSE(Type("OBJECT_TEST_WINDOW").ObjectAltersWallGeometry()) << "its parent is not loaded";
}

} // namespace
} // namespace qf::app
