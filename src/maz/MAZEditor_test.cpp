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

struct ShippedPart {
    const char* m_Type;
    const char* m_BaseModel;
    const char* m_Name;
    std::initializer_list<const char*> m_Colors;
    bool m_RandomPickable = true;
    const char* m_ShopId = "SHOP_MAZ";
};

// Appearance databases written below a "/published" of the test's own.
class MAZEditorTest : public testing::Test {
public:
    void SetUp() override
    {
        m_Root = zt::MakeTempDir("maz");
        std::filesystem::create_directories(m_Root + "/data");
        qf::VFS::GetVFS()->Clear();
        qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), qf::CString(m_Root.c_str()),
                                 "/published");
        qf::app::Random::Seed(5);
    }
    void TearDown() override { qf::VFS::GetVFS()->Clear(); }

    // Writes "/published/data/<name>.sb" holding the parts and outfits.
    void Ship(const char* name, std::initializer_list<ShippedPart> parts,
              std::initializer_list<MAZDescription> outfits) const
    {
        qf::serialization::Database database;
        std::map<std::string, qf::serialization::Struct> structs;
        qf::serialization::Object root = database.GetRoot();
        qf::serialization::Array partArray = root.GetOrCreateArray("parts", FieldType(TYPE_OBJECT, 0), 0);
        for (const ShippedPart& shipped : parts) {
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
            if (shipped.m_Colors.size() != 0) {
                qf::serialization::Array colors =
                    part.GetOrCreateArray("colors", FieldType(TYPE_OBJECT, 0), int(shipped.m_Colors.size()));
                int index = 0;
                for (const char* color : shipped.m_Colors)
                    colors.GetOrCreateObject(index++).Set("name", EditorSym(color));
            }
            partArray.Resize(partArray.Size() + 1);
            partArray.Set(partArray.Size() - 1, part);
        }
        qf::serialization::Array outfitArray =
            root.GetOrCreateArray("outfits", FieldType(TYPE_OBJECT, 0), int(outfits.size()));
        int index = 0;
        for (const MAZDescription& outfit : outfits) {
            qf::serialization::Object stored = outfitArray.GetOrCreateObject(index++);
            MAZDescription::Serialize(outfit, stored);
            stored.Set("desc_id", outfit.m_DescId);
            stored.Set("random_pickable", outfit.m_RandomPickable);
            stored.Set("user_selectable", outfit.m_UserSelectable);
            stored.Set("unlock_event", outfit.m_UnlockEvent);
        }
        ASSERT_TRUE(database.Save(qf::CString("/published/data/") + name + ".sb"));
    }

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
        m_Factory.AddDatabases();
        m_Factory.ApplyDatabaseUpdate("/published/data/maz_modifications.sb");
    }

    std::string m_Root;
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
    EXPECT_EQ(factory.GetItems(female, MAZDescription::HairType)->size(), 4u);
    EXPECT_EQ(factory.GetPartNames(female, MAZDescription::HairType),
              (vnstl::vector<Symbol>{ EditorSym("bob"), EditorSym("afro") }));
    EXPECT_EQ(factory.GetPartColors(female, MAZDescription::HairType, EditorSym("bob")),
              (vnstl::vector<Symbol>{ EditorSym("brown"), EditorSym("blond"), EditorSym("red") }));
    // A part without colours is one item; both eyes share it.
    ASSERT_NE(factory.GetItems(female, MAZDescription::RightEyeType), nullptr);
    EXPECT_EQ(factory.GetItems(female, MAZDescription::RightEyeType)->size(), 1u);
    EXPECT_EQ(int(factory.GetItems(female, MAZDescription::LeftEyeType)->front().m_Color), 0);
    EXPECT_EQ(factory.GetItems(EditorSym("adult_male"), MAZDescription::HairType), nullptr);

    EXPECT_EQ(factory.GetOutfit(female, EditorSym("bunny")).m_Torso, EditorSym("bunny_suit"));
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
        EXPECT_EQ(base.m_Hair, current.m_Hair);
        EXPECT_EQ(base.m_Torso, current.m_Torso);
    }
    EXPECT_EQ(torsos.count("gown"), 0u);
    EXPECT_GT(torsos["tee"], 0);
    EXPECT_GT(torsos["school"], 0);

    qf::app::MAZEditor_Simplified simplified(&factory, MAZDescription(), 2);
    EXPECT_EQ(simplified.GetBaseModel(), EditorSym("adult_male"));
    EXPECT_EQ(int(simplified.GetDescription().m_Hair), 0);
    EXPECT_EQ(simplified.GetOutfitDescription(EditorSym("bunny")).m_ListIndex, -1);

    qf::app::MAZEditor_Simplified dressed(&factory, record, 2);
    EXPECT_EQ(dressed.GetOutfitDescription(EditorSym("bunny")).m_Torso, EditorSym("bunny_suit"));
    EXPECT_NE(int(dressed.GetDescription().m_Hair), 0);
    EXPECT_NE(dressed.GetDescription().m_Torso, EditorSym("gown"));
}

} // namespace
