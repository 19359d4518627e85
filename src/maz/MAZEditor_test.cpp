// Tests of the appearance model factory's parts and outfits and of the two
// editors over a small appearance database built here.
#include "maz/MAZEditor.h"
#include "maz/MAZEditor_Simplified.h"
#include "maz/MAZModelFactory.h"

#include "game/Random.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "qf/serialization/Struct.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>

namespace {

using qf::app::MAZDescription;
using qf::app::MAZEditor;
using qf::app::MAZModelFactory;
using qf::app::Symbol;
using qf::serialization::FieldType;
using qf::serialization::TYPE_BOOL;
using qf::serialization::TYPE_OBJECT;
using qf::serialization::TYPE_SYMBOL;

Symbol EditorSym(const char* text)
{
    return Symbol(text);
}

// The braces fill the fields in this order, and the last two have defaults, so most entries stop
// at the colours. An initializer_list does not own its elements, so a ShippedPart should not
// outlive the call it is written in.
struct ShippedPart {
    // Doubles as the name of the database struct, so all parts of one type share a definition.
    const char* m_Type;
    const char* m_BaseModel;
    const char* m_Name;
    // One item results per colour; an empty list still gives one item, without a colour.
    std::initializer_list<const char*> m_Colors;
    bool m_RandomPickable = true;
    const char* m_ShopId = "SHOP_MAZ";
};

// Appearance databases written below a "/published" of the test's own.
class MAZEditorTest : public testing::Test {
public:
    // The VFS is shared by the whole process, so mounts left by another test are cleared before
    // this one is added. With the mount in place "/published/data/x.sb" lands in "data/x.sb" below
    // the temporary directory, which is why that folder is created first.
    void SetUp() override
    {
        m_Root = zt::MakeTempDir("maz");
        std::filesystem::create_directories(m_Root + "/data");
        qf::VFS::GetVFS()->Clear();
        qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), qf::CString(m_Root.c_str()),
                                 "/published");
        // A fixed seed makes the random rounds repeat the same way on every run.
        qf::app::Random::Seed(5);
    }
    // Drops the mount so that no later test reads this test's databases.
    void TearDown() override { qf::VFS::GetVFS()->Clear(); }

    // Writes "/published/data/<name>.sb" holding the parts and outfits.
    void Ship(const char* name, std::initializer_list<ShippedPart> parts,
              std::initializer_list<MAZDescription> outfits) const
    {
        qf::serialization::Database database;
        // Struct definitions by part type, so that three torsos create the "Torso" struct once.
        std::map<std::string, qf::serialization::Struct> structs;
        qf::serialization::Object root = database.GetRoot();
        qf::serialization::Array partArray = root.GetOrCreateArray("parts", FieldType(TYPE_OBJECT, 0), 0);
        for (const ShippedPart& shipped : parts) {
            // The look-up inserts an invalid struct for a type seen for the first time; that is
            // the sign to create the definition and its fields, and the reference stores it for
            // the next part of the type.
            qf::serialization::Struct& definition = structs[shipped.m_Type];
            if (!definition.IsValid()) {
                definition = database.CreateStruct(shipped.m_Type);
                for (const char* field : { "basemodel", "name", "shop_id" })
                    definition.AddField(field, FieldType(TYPE_SYMBOL, 0));
                definition.AddField("random_pickable", FieldType(TYPE_BOOL, 0));
                definition.AddField("colors", FieldType(TYPE_OBJECT, 0));
            }
            qf::serialization::Object part = database.CreateObject(definition);
            part.Set("basemodel", EditorSym(shipped.m_BaseModel));
            part.Set("name", EditorSym(shipped.m_Name));
            part.Set("shop_id", EditorSym(shipped.m_ShopId));
            part.Set("random_pickable", shipped.m_RandomPickable);
            // A part without colours gets no array at all instead of an empty one.
            if (shipped.m_Colors.size() != 0) {
                qf::serialization::Array colors =
                    part.GetOrCreateArray("colors", FieldType(TYPE_OBJECT, 0), int(shipped.m_Colors.size()));
                int index = 0;
                // Colours are stored in the order written, and that order matters: the first one
                // is what the full editor falls back to.
                for (const char* color : shipped.m_Colors)
                    colors.GetOrCreateObject(index++).Set("name", EditorSym(color));
            }
            // The array starts empty and grows by one slot per part, so the first part resizes it
            // to 1 and is written at index 0.
            partArray.Resize(partArray.Size() + 1);
            partArray.Set(partArray.Size() - 1, part);
        }
        qf::serialization::Array outfitArray =
            root.GetOrCreateArray("outfits", FieldType(TYPE_OBJECT, 0), int(outfits.size()));
        int index = 0;
        for (const MAZDescription& outfit : outfits) {
            qf::serialization::Object stored = outfitArray.GetOrCreateObject(index++);
            MAZDescription::Serialize(outfit, stored);
            // These four are written by hand next to the serialized look, because the tests find
            // outfits by their id and choose among them by the two flags and the event.
            stored.Set("desc_id", outfit.m_DescId);
            stored.Set("random_pickable", outfit.m_RandomPickable);
            stored.Set("user_selectable", outfit.m_UserSelectable);
            stored.Set("unlock_event", outfit.m_UnlockEvent);
        }
        // A failed assertion leaves only this function, so the calling test would carry on without
        // the database and fail further down as well.
        ASSERT_TRUE(database.Save(qf::CString("/published/data/") + name + ".sb"));
    }

    // The outfit names a torso and no other part, so hair seen on a look built from it has to come
    // from somewhere else. Every outfit made here is random-pickable; what tells them apart is the
    // selectable flag and the event.
    static MAZDescription Outfit(const char* id, const char* torso, bool userSelectable, const char* unlockEvent)
    {
        MAZDescription outfit;
        outfit.m_Age = MAZDescription::AgeAdult;
        outfit.m_Sex = MAZDescription::SexFemale;
        outfit.m_DescId = EditorSym(id);
        outfit.m_Torso = EditorSym(torso);
        outfit.m_RandomPickable = true;
        outfit.m_UserSelectable = userSelectable;
        outfit.m_UnlockEvent = EditorSym(unlockEvent);
        return outfit;
    }

    // An adult female with two hair styles, eyes, and three torsos.
    void ShipAdultFemale() const
    {
        // The order and the numbers feed the checks below: four hair items (three bobs and one
        // afro), and outfit indices 0 for naked, 1 for bunny and 2 for party. The gown is the only
        // torso that is neither random-pickable nor sold by SHOP_MAZ. No part called "bunny_suit"
        // is shipped, so an outfit may name a part that has no item.
        Ship("maz_adult_female",
             {
                 { "Hair", "adult_female", "bob", { "brown", "blond", "red" } },
                 { "Hair", "adult_female", "afro", { "black" } },
                 { "Eye", "adult_female", "eye_green", {} },
                 { "Torso", "adult_female", "tee", { "white" } },
                 { "Torso", "adult_female", "school", { "navy" } },
                 { "Torso", "adult_female", "gown", { "gold" }, false, "SHOP_OTHER" },
             },
             { Outfit("naked", "", false, ""), Outfit("bunny", "bunny_suit", true, ""),
               Outfit("party", "gown", true, "EVENT_PARTY") });
    }

    // The factory over every database shipped so far.
    void LoadFactory()
    {
        // Call this after the last Ship, since the factory takes in the databases that exist at
        // this moment. The modifications file is not written by this fixture, so the update has to
        // work without it.
        m_Factory.AddDatabases();
        m_Factory.ApplyDatabaseUpdate("/published/data/maz_modifications.sb");
    }

    std::string m_Root;
    // Editors are built over this factory, and as each test gets a new fixture, no items carry
    // over from one test to the next.
    MAZModelFactory m_Factory;
};

TEST_F(MAZEditorTest, FactoryMakesOneItemPerColourAndFindsOutfitsByBaseModel)
{
    ShipAdultFemale();
    LoadFactory();
    // A second rebuild leaves one load's worth.
    m_Factory.ApplyDatabaseUpdate("/published/data/maz_modifications.sb");
    const MAZModelFactory& factory = m_Factory;

    const Symbol female = EditorSym("adult_female");
    ASSERT_NE(factory.GetItems(female, MAZDescription::HairType), nullptr);
    // Three colours of the bob plus one of the afro; a second load that added to the first would
    // give eight.
    EXPECT_EQ(factory.GetItems(female, MAZDescription::HairType)->size(), 4u);
    // Names appear once each, in shipped order, although the bob has three items.
    EXPECT_EQ(factory.GetPartNames(female, MAZDescription::HairType),
              (vnstl::vector<Symbol>{ EditorSym("bob"), EditorSym("afro") }));
    EXPECT_EQ(factory.GetPartColors(female, MAZDescription::HairType, EditorSym("bob")),
              (vnstl::vector<Symbol>{ EditorSym("brown"), EditorSym("blond"), EditorSym("red") }));
    // A part without colours is one item; both eyes share it.
    ASSERT_NE(factory.GetItems(female, MAZDescription::RightEyeType), nullptr);
    // Only one "Eye" part was shipped, yet it is listed under the right eye and the left.
    EXPECT_EQ(factory.GetItems(female, MAZDescription::RightEyeType)->size(), 1u);
    EXPECT_EQ(int(factory.GetItems(female, MAZDescription::LeftEyeType)->front().m_Color), 0);
    // A base model without parts gives null, not an empty list, so callers must check before they
    // iterate.
    EXPECT_EQ(factory.GetItems(EditorSym("adult_male"), MAZDescription::HairType), nullptr);

    EXPECT_EQ(factory.GetOutfit(female, EditorSym("bunny")).m_Torso, EditorSym("bunny_suit"));
    // The index is the place in the shipped list, where naked comes first; an outfit that is not
    // found carries -1.
    EXPECT_EQ(factory.GetOutfit(female, EditorSym("bunny")).m_ListIndex, 1);
    EXPECT_EQ(factory.GetOutfit(EditorSym("adult_male"), EditorSym("bunny")).m_ListIndex, -1);
    ASSERT_NE(factory.GetOutfits(female), nullptr);
    EXPECT_EQ(factory.GetOutfits(female)->size(), 3u);
}

TEST_F(MAZEditorTest, EditorSnapsPartsAndColoursToTheBaseModelsItems)
{
    ShipAdultFemale();
    LoadFactory();
    const MAZModelFactory& factory = m_Factory;

    MAZDescription record;
    record.m_Age = MAZDescription::AgeAdult;
    record.m_Sex = MAZDescription::SexFemale;
    // The two parts cover both ways to miss: no hair is called "mohawk", so the first item, the
    // brown bob, takes its place, whereas "school" exists and only its colour "pink" gives way to
    // "navy".
    record.SetPart(MAZDescription::HairType, EditorSym("mohawk"), EditorSym("green"));
    record.SetPart(MAZDescription::TorsoType, EditorSym("school"), EditorSym("pink"));
    MAZEditor editor(factory);
    editor.SetMAZDescription(record, 0);
    const MAZDescription& current = editor.GetMAZDescription();
    EXPECT_EQ(current.GetBaseModel(), EditorSym("adult_female"));
    EXPECT_EQ(current.GetPartAndColor(MAZDescription::HairType),
              (qf::app::ColoredPartData{ EditorSym("bob"), EditorSym("brown") }));
    EXPECT_EQ(current.GetPartAndColor(MAZDescription::TorsoType),
              (qf::app::ColoredPartData{ EditorSym("school"), EditorSym("navy") }));
    // The only eye fills both eyes.
    EXPECT_EQ(current.m_LeftEye, EditorSym("eye_green"));
    EXPECT_EQ(current.m_RightEye, EditorSym("eye_green"));

    // The afro comes only in black, so changing the part has to change the colour too, and the
    // later request for blond is ignored because no afro has it.
    editor.SetPart(MAZDescription::HairType, EditorSym("afro"));
    EXPECT_EQ(editor.GetMAZDescription().m_HairColor, EditorSym("black"));
    editor.SetPartColor(MAZDescription::HairType, EditorSym("blond"));
    EXPECT_EQ(editor.GetMAZDescription().m_HairColor, EditorSym("black"));
}

TEST_F(MAZEditorTest, RandomPartsAndBaseAppearanceComeOnlyFromPickableItemsAndOutfits)
{
    ShipAdultFemale();
    LoadFactory();
    const MAZModelFactory& factory = m_Factory;

    MAZDescription record;
    record.m_Age = MAZDescription::AgeAdult;
    record.m_Sex = MAZDescription::SexFemale;
    std::map<std::string, int> torsos;
    // Sixty rounds give both pickable torsos ample chance to turn up, so the gown's absence means
    // something. Every round starts from a new editor, so no round depends on the one before.
    for (int round = 0; round < 60; ++round) {
        MAZEditor editor(factory);
        editor.SetMAZDescription(record, 0);
        editor.Randomize(0, MAZEditor::kIgnoreInventory);
        const MAZDescription& current = editor.GetMAZDescription();
        ++torsos[current.m_Torso.c_str()];
        EXPECT_EQ(current.m_RightEye, current.m_LeftEye);

        // "party" waits for an event and "naked" is not selectable: only
        // "bunny" can be the base, carrying the current hair.
        editor.CreateBaseAppearance();
        const MAZDescription& base = editor.GetMAZDescription(MAZDescription::UserSelectableOutfit);
        EXPECT_EQ(base.m_DescId, EditorSym("bunny"));
        // The bunny outfit names no hair and its torso is "bunny_suit", so these two checks show
        // that the worn parts are laid over the outfit chosen as the base.
        EXPECT_EQ(base.m_Hair, current.m_Hair);
        EXPECT_EQ(base.m_Torso, current.m_Torso);
    }
    // Uses count because indexing the map would insert the gown with a zero. Indexing is fine for
    // the two checks after it, where a missing torso reads as 0 and fails as it should.
    EXPECT_EQ(torsos.count("gown"), 0u);
    EXPECT_GT(torsos["tee"], 0);
    EXPECT_GT(torsos["school"], 0);

    // The setting 2 does not contain kIgnoreItemLevels, which is 1. The empty record becomes an
    // adult male, for whom nothing was shipped, so the hair stays empty and no outfit is found.
    qf::app::MAZEditor_Simplified simplified(&factory, MAZDescription(), 2);
    EXPECT_EQ(simplified.GetBaseModel(), EditorSym("adult_male"));
    EXPECT_EQ(int(simplified.GetDescription().m_Hair), 0);
    EXPECT_EQ(simplified.GetOutfitDescription(EditorSym("bunny")).m_ListIndex, -1);

    // The same settings with the female record: hair is now drawn in the constructor, and the gown
    // cannot be drawn because it is neither random-pickable nor sold by the appearance shop.
    qf::app::MAZEditor_Simplified dressed(&factory, record, 2);
    EXPECT_EQ(dressed.GetOutfitDescription(EditorSym("bunny")).m_Torso, EditorSym("bunny_suit"));
    EXPECT_NE(int(dressed.GetDescription().m_Hair), 0);
    EXPECT_NE(dressed.GetDescription().m_Torso, EditorSym("gown"));
}

} // namespace

// The full editor over the tiny appearance set.
#include "maz/MAZEditorTestSupport.h"

namespace qf::app {
namespace {

using test::ExtraPart;
using test::StoredAppearance;
using test::TinyMAZSet;

using MAZEditorTinySet = TinyMAZSet;

TEST_F(MAZEditorTinySet, PartsSnapToTheBaseModelsListsAndANewAgeReloadsThemAll)
{
    Load();
    // Each case loads the start record, sets one part and compares just the parts listed as
    // expected; anything else on the Zeb goes unchecked.
    struct Case {
        const char* what;
        MAZDescription start;
        const MAZDescription::PartType* type;
        const char* id;
        // The parts expected after, as (type, part, colour).
        std::vector<std::tuple<const MAZDescription::PartType*, const char*, const char*>> expected;
    };
    // Names no eyes, so the eyes expected after the change of age come from the editor and not
    // from this record.
    const MAZDescription adult = Look("adult", "female",
                                      { { &MAZDescription::HairType, "hair_long", "hair_blond" },
                                        { &MAZDescription::TorsoType, "tee", "torso_blue" },
                                        { &MAZDescription::LegsType, "jeans", "legs_blue" } });
    // A known age reloads every list: the tween has no long hair and gets the first one, a brown
    // pony tail, while the tee keeps its name and changes its colour. An unknown age changes
    // nothing, unlike an unknown hair, which falls back to the first hair. Setting the left eye
    // leaves the right one alone, so only random choices keep the two equal.
    const Case cases[] = {
        { "a new age", adult, &MAZDescription::AgeType, "tween",
          { { &MAZDescription::HairType, "hair_pony", "hair_brown" },
            { &MAZDescription::TorsoType, "tee", "torso_green" },
            { &MAZDescription::LegsType, "shorts", "legs_grey" },
            { &MAZDescription::LeftEyeType, "eye_brown", "" },
            { &MAZDescription::RightEyeType, "eye_brown", "" } } },
        { "an unknown hair", adult, &MAZDescription::HairType, "mohawk",
          { { &MAZDescription::HairType, "hair_bob", "hair_brown" } } },
        { "another hair", adult, &MAZDescription::HairType, "hair_bob",
          { { &MAZDescription::HairType, "hair_bob", "hair_brown" } } },
        { "an unknown age", adult, &MAZDescription::AgeType, "elder",
          { { &MAZDescription::HairType, "hair_long", "hair_blond" } } },
        // Loading a record without eyes gives both eyes the first eye.
        { "the left eye", Look("adult", "female", {}), &MAZDescription::LeftEyeType, "eye_green",
          { { &MAZDescription::LeftEyeType, "eye_green", "" }, { &MAZDescription::RightEyeType, "eye_brown", "" } } },
    };
    for (const Case& c : cases) {
        // A new editor per case keeps one change from leaking into the next.
        MAZEditor editor(m_Factory);
        editor.SetMAZDescription(c.start, MAZEditor::kSkipUserSelectableCheck);
        editor.SetPart(*c.type, Symbol(c.id));
        for (const auto& [type, part, color] : c.expected)
            EXPECT_EQ(editor.GetMAZDescription().GetPartAndColor(*type), (ColoredPartData{ Symbol(part), Symbol(color) }))
                << c.what << ": " << type->m_Name;
    }

    MAZEditor editor(m_Factory);
    editor.SetMAZDescription(adult, 0);
    editor.SetPart(MAZDescription::HairType, Symbol("hair_bob"));
    // The bob does not come in blond, so the colour request has no effect and the brown it was
    // given with the new part stays.
    editor.SetPartColor(MAZDescription::HairType, Symbol("hair_blond"));
    EXPECT_EQ(editor.GetMAZDescription().m_HairColor, Symbol("hair_brown"));
}

TEST_F(MAZEditorTinySet, RandomPartsLeaveOutPaidClothingTheInventoryHoldsOnlyWhenAskedTo)
{
    Load();
    // At level 0 the pickable hairs are the bob in brown (40 Zebcoins) and
    // black (150) and the blond long hair (lifestyle points only); the red
    // bob waits for its event. The player owns both bobs.
    for (const MAZEditor::RandomizeType type : { MAZEditor::kUseInventory, MAZEditor::kIgnoreInventory }) {
        std::set<std::string> hairs;
        // The check below compares complete sets, so forty seeds must be enough for every allowed
        // hair to turn up at least once, and one forbidden hair is enough to fail it.
        for (uint32_t seed = 1; seed <= 40; ++seed) {
            Random::Seed(seed);
            MAZEditor editor(m_Factory);
            // Stands in for the player's inventory: every bob with a colour counts as owned, and
            // nothing else does.
            editor.SetClothingQuery([](const Symbol& partType, const Symbol& part, const Symbol& color) {
                return partType == Symbol("Hair") && part == Symbol("hair_bob") && int(color) != 0;
            });
            editor.SetMAZDescription(Look("adult", "female", {}), 0);
            editor.Randomize(0, type);
            const MAZDescription& current = editor.GetMAZDescription();
            // Part and colour are joined because the two bobs differ only in colour.
            hairs.insert(std::string(current.m_Hair.c_str()) + "/" + current.m_HairColor.c_str());
            EXPECT_EQ(current.m_RightEye, current.m_LeftEye);
            // Held back by its level.
            EXPECT_NE(current.m_LeftEye, Symbol("eye_green"));
        }
        // With the inventory in use, both owned bobs drop out and the long hair, which the query
        // does not report as owned, is all that remains. When the inventory is ignored, all three
        // pickable hairs can be drawn.
        const std::set<std::string> expected =
            type == MAZEditor::kUseInventory ? std::set<std::string>{ "hair_long/hair_blond" }
                                             : std::set<std::string>{ "hair_bob/hair_black", "hair_bob/hair_brown",
                                                                      "hair_long/hair_blond" };
        EXPECT_EQ(hairs, expected) << type;
    }
}

TEST_F(MAZEditorTinySet, RandomDressingWalksOnlyThePickableUnlockedOutfits)
{
    Load();
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        Random::Seed(seed);
        MAZEditor editor(m_Factory);
        // Every event counts as set, so an unlock event cannot be the reason why an outfit is
        // passed over here.
        editor.SetTriggerQuery([](const Symbol&) { return true; });
        // The Zeb starts with the torso "none", so the tee found later shows that it was really
        // dressed.
        editor.SetMAZDescription(Look("adult", "female", { { &MAZDescription::TorsoType, "none", "" } }),
                                 MAZEditor::kSkipUserSelectableCheck);
        // Of naked, casual and party only casual is random-pickable.
        for (int round = 0; round < 3; ++round) {
            // With a single outfit to draw from, repeated calls must keep returning it instead of
            // running out of choices.
            editor.RandomizeOutfit();
            EXPECT_EQ(editor.GetMAZDescription().GetPartAndColor(MAZDescription::TorsoType),
                      (ColoredPartData{ Symbol("tee"), Symbol("torso_blue") }));
            EXPECT_EQ(editor.GetMAZDescription().m_Feet, Symbol("sneakers"));
        }
    }
}

TEST_F(MAZEditorTinySet, RandomDressingWithoutAPickableOutfitLeavesTheRecord)
{
    // The tween's two outfits can be drawn only once their event is set.
    ShipParts("maz_tween_male", "tween_male", { ExtraPart{ "Torso", "vest", {} }, ExtraPart{ "Torso", "tee", {} } });
    const MAZDescription look = Look("tween", "male", { { &MAZDescription::TorsoType, "tee", "" } });
    // Both outfits wear the tee and the Zeb starts in the vest, so the torso alone tells whether
    // any outfit was put on.
    ShipOutfits("maz_tween_male_outfits", { Outfit(look, "scout", true, true, "EVENT_MAZ_SCOUT"),
                                            Outfit(look, "uniform", false, true) });
    Load();
    MAZEditor editor(m_Factory);
    const MAZDescription start = Look("tween", "male", { { &MAZDescription::TorsoType, "vest", "" } });
    editor.ReplaceMAZDescription(start);
    // No trigger query has been set yet, and the scout's event counts as not reached: the draw
    // finds nothing and must leave the vest in place.
    editor.RandomizeOutfit();
    EXPECT_EQ(editor.GetMAZDescription().m_Torso, Symbol("vest"));
    // Once the event is set the scout outfit dresses the Zeb.
    editor.SetTriggerQuery([](const Symbol& event) { return event == Symbol("EVENT_MAZ_SCOUT"); });
    editor.RandomizeOutfit();
    EXPECT_EQ(editor.GetMAZDescription().m_Torso, Symbol("tee"));
}

TEST_F(MAZEditorTinySet, ApplyingWritesThreeOfTheFourAppearances)
{
    Load();
    StoredAppearance zeb;
    const MAZDescription work = Look("adult", "female", { { &MAZDescription::TorsoType, "uniform", "" } });
    // The work record is stored on the Zeb and never given to the editor, so finding it afterwards
    // proves that applying does not overwrite it.
    zeb.SetMAZDescription(work, MAZDescription::Work);
    MAZEditor editor(m_Factory);
    editor.SetMAZDescription(Look("adult", "female",
                                  { { &MAZDescription::HairType, "hair_long", "hair_blond" },
                                    { &MAZDescription::TorsoType, "tee", "torso_white" } }),
                             0);
    // Both records are set after SetMAZDescription and before ApplyModifications, which writes
    // them to the Zeb together with the everyday look.
    editor.SetRecord(MAZDescription::Naked, m_Factory.GetOutfit(Symbol("adult_female"), Symbol("naked")));
    editor.SetRecord(MAZDescription::UserSelectableOutfit, m_Factory.GetOutfit(Symbol("adult_female"), Symbol("casual")));
    editor.ApplyModifications(zeb);
    // One record was there already and three are written, which makes four.
    EXPECT_EQ(zeb.m_Records.size(), 4u);
    EXPECT_EQ(zeb.GetMAZDescription(MAZDescription::Work).m_Torso, Symbol("uniform"));
    EXPECT_EQ(zeb.GetMAZDescription(MAZDescription::Default).m_Hair, Symbol("hair_long"));
    EXPECT_EQ(zeb.GetMAZDescription(MAZDescription::Naked).m_Torso, Symbol("none"));
    // The own clothes carry the valid parts worn.
    const MAZDescription own = zeb.GetMAZDescription(MAZDescription::UserSelectableOutfit);
    // The casual outfit has this tee in blue; the white shows that the worn look was laid over the
    // own clothes before they were stored.
    EXPECT_EQ(own.GetPartAndColor(MAZDescription::TorsoType), (ColoredPartData{ Symbol("tee"), Symbol("torso_white") }));
    EXPECT_EQ(own.m_Hair, Symbol("hair_long"));
    EXPECT_EQ(own.m_Legs, Symbol("jeans"));
}

TEST_F(MAZEditorTinySet, AnInvalidPartIsReplacedFromTheOwnClothes)
{
    Load();
    MAZEditor editor(m_Factory);
    // The own clothes must be in place first, since they supply the replacement for the bare
    // torso.
    editor.SetRecord(MAZDescription::UserSelectableOutfit, m_Factory.GetOutfit(Symbol("adult_female"), Symbol("casual")));
    // Wearing the bare torso, the player picks new legs.
    editor.ReplaceMAZDescription(Look("adult", "female",
                                      { { &MAZDescription::TorsoType, "none", "" },
                                        { &MAZDescription::LegsType, "none", "" } }));
    // A copy taken before the part is set, so that the check afterwards is given the look from
    // before the change.
    const MAZDescription cached = editor.GetMAZDescription();
    editor.SetPart(MAZDescription::LegsType, Symbol("jeans"));
    // Takes the part the player has just chosen along with the earlier look: the chosen jeans
    // stay, and the torso "none" is replaced by the blue tee of the own clothes.
    editor.EnsureValidUserSelectableOutfit(MAZDescription::LegsType, cached);
    EXPECT_EQ(editor.GetMAZDescription().GetPartAndColor(MAZDescription::TorsoType),
              (ColoredPartData{ Symbol("tee"), Symbol("torso_blue") }));
    EXPECT_EQ(editor.GetMAZDescription().m_Legs, Symbol("jeans"));
    EXPECT_EQ(editor.GetMAZDescription(MAZDescription::UserSelectableOutfit).m_Legs, Symbol("jeans"));
}

} // namespace
} // namespace qf::app
