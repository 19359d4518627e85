// Tests of the appearance record: slots, comparisons and the stored form.
#include "maz/MAZDescription.h"

#include "qf/serialization/BoundEnumLayout.h"

#include "qf/LogBuffer.h"

#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using qf::app::MAZDescription;
using qf::app::Symbol;

// Checks how an appearance record is read, written, compared, combined and printed. Tests fill a
// record through its setters or fields, or build a small database object, and then inspect the
// resulting slots; a symbol that converts to 0 stands for an empty slot. Round trips go through
// Serialize and Deserialize on the same stored object, while the enum tests store member names in
// an unusual order to prove that binding goes by name. Each test creates its own records and
// databases, so none depends on another having run. The printing test collects the channel's text
// in a listener and examines it afterwards.
Symbol DescriptionSym(const char* text)
{
    return Symbol(text);
}

TEST(MAZDescription, ReadingAnEmptyObjectGivesTheReadingDefaults)
{
    qf::serialization::Database database;
    const qf::serialization::Object empty = database.CreateObject();
    MAZDescription record;
    // The last argument is the list index: it comes back unchanged in m_ListIndex, here 7 and
    // below -1, whatever the object holds.
    MAZDescription::Deserialize(record, empty, 7);
    EXPECT_EQ(record.m_Age, MAZDescription::AgeAdult);
    EXPECT_TRUE(record.m_UserSelectable);
    EXPECT_FALSE(record.m_RandomPickable);
    EXPECT_EQ(record.m_ListIndex, 7);
    for (const MAZDescription::PartType* type : MAZDescription::PartTypes) {
        // Age is left out because an empty object reads as adult there, not as an empty symbol.
        if (type != &MAZDescription::AgeType) {
            EXPECT_EQ(int(record.GetPart(*type)), 0) << type->m_Name;
            EXPECT_EQ(int(record.GetPartColor(*type)), 0) << type->m_Name;
        }
    }
    // A dead handle reads the same way.
    MAZDescription fromNothing;
    MAZDescription::Deserialize(fromNothing, qf::serialization::Object(), -1);
    EXPECT_EQ(fromNothing.m_Age, MAZDescription::AgeAdult);
    EXPECT_EQ(fromNothing.m_ListIndex, -1);
}

TEST(MAZDescription, StoredNullReadsAsEmptyForPartsAndColours)
{
    qf::serialization::Database database;
    qf::serialization::Object stored = database.CreateObject();
    // A stored NULL symbol must come back as 0, in part fields and colour fields alike. The torso
    // pair holds ordinary symbols to show that these pass through untouched.
    stored.Set("skin", DescriptionSym("NULL"));
    stored.Set("hair", DescriptionSym("NULL"));
    stored.Set("hairColor", DescriptionSym("NULL"));
    stored.Set("torso", DescriptionSym("tee"));
    stored.Set("torsoColor", DescriptionSym("red"));
    stored.Set("fx", DescriptionSym("null"));
    MAZDescription record;
    MAZDescription::Deserialize(record, stored, -1);
    EXPECT_EQ(int(record.m_Skin), 0);
    EXPECT_EQ(int(record.m_Hair), 0);
    EXPECT_EQ(int(record.m_HairColor), 0);
    EXPECT_EQ(record.m_Torso, DescriptionSym("tee"));
    EXPECT_EQ(record.m_TorsoColor, DescriptionSym("red"));
    // Only the exact text is the marker.
    EXPECT_EQ(record.m_Fx, DescriptionSym("null"));
}

TEST(MAZDescription, WritingThenReadingKeepsKindPartsAndColoursButNotMetadata)
{
    MAZDescription written;
    written.m_Type = MAZDescription::Naked;
    written.m_DescId = DescriptionSym("bunny");
    // These two flags are set to the opposite of the reading defaults, so finding true and false
    // after the round trip proves that the defaults were applied and the written values were not
    // carried over.
    written.m_UserSelectable = false;
    written.m_RandomPickable = true;
    written.m_ShopId = DescriptionSym("SHOP_MAZ");
    int n = 0;
    for (const MAZDescription::PartType* type : MAZDescription::PartTypes) {
        // The counter gives every slot its own text, such as part0 with part0_colour and then
        // part1 with part1_colour. A slot read from or written to another slot's field would
        // therefore break the equality below.
        const std::string part = std::string("part") + std::to_string(n++);
        written.SetPart(*type, DescriptionSym(part.c_str()), DescriptionSym((part + "_colour").c_str()));
    }
    qf::serialization::Database database;
    qf::serialization::Object stored = database.CreateObject();
    MAZDescription::Serialize(written, stored);
    EXPECT_FALSE(stored.HasField("desc_id"));
    EXPECT_FALSE(stored.HasField("shop_id"));
    EXPECT_EQ(stored.Get<Symbol>("target_desc", Symbol()), Symbol(qf::app::MAZDESC_NAKED));

    MAZDescription read;
    MAZDescription::Deserialize(read, stored, -1);
    // Equality covers parts and colours only, so the kind and the metadata need their own
    // expectations after it.
    EXPECT_EQ(read, written);
    EXPECT_EQ(read.m_Type, MAZDescription::Naked);
    EXPECT_EQ(int(read.m_DescId), 0);
    EXPECT_TRUE(read.m_UserSelectable);
    EXPECT_FALSE(read.m_RandomPickable);
    EXPECT_EQ(int(read.m_ShopId), 0);

    // The same object still carries the naked marker and the read record still says Naked. Writing
    // the Default kind must therefore replace or remove the old marker, and reading must reset the
    // kind rather than leave it.
    written.m_Type = MAZDescription::Default;
    MAZDescription::Serialize(written, stored);
    MAZDescription::Deserialize(read, stored, -1);
    EXPECT_EQ(read.m_Type, MAZDescription::Default);
}

TEST(MAZDescription, ColourlessSlotsIgnoreColours)
{
    MAZDescription record;
    // Skin has no colour, so the colour is dropped whether it arrives with the part or through
    // SetPartColor; reading it back gives 0.
    record.SetPart(MAZDescription::SkinType, DescriptionSym("pale"), DescriptionSym("blue"));
    record.SetPartColor(MAZDescription::SkinType, DescriptionSym("green"));
    EXPECT_EQ(record.m_Skin, DescriptionSym("pale"));
    EXPECT_EQ(int(record.GetPartColor(MAZDescription::SkinType)), 0);

    record.SetPart(MAZDescription::HairType, DescriptionSym("bob"), DescriptionSym("brown"));
    // Without a colour argument SetPart changes the part alone: bob/brown becomes afro/brown.
    record.SetPart(MAZDescription::HairType, DescriptionSym("afro"));
    EXPECT_EQ(record.GetPartAndColor(MAZDescription::HairType),
              (qf::app::ColoredPartData{ DescriptionSym("afro"), DescriptionSym("brown") }));
}

TEST(MAZDescription, OverlayCopiesNonEmptyPartsWithTheirColours)
{
    MAZDescription base;
    base.SetPart(MAZDescription::HairType, DescriptionSym("bob"), DescriptionSym("brown"));
    base.SetPart(MAZDescription::TorsoType, DescriptionSym("tee"), DescriptionSym("red"));
    MAZDescription top;
    // The hair here has no colour. Overlay copies part and colour as a pair, so bob/brown becomes
    // afro with an empty colour, unlike the two-argument SetPart, which would keep brown. The
    // torso is empty in this record, so tee/red stays in the base.
    top.SetPart(MAZDescription::HairType, DescriptionSym("afro"));
    base.Overlay(top);
    EXPECT_EQ(base.m_Hair, DescriptionSym("afro"));
    EXPECT_EQ(int(base.m_HairColor), 0);
    EXPECT_EQ(base.m_Torso, DescriptionSym("tee"));
    EXPECT_EQ(base.m_TorsoColor, DescriptionSym("red"));
}

TEST(MAZDescription, ContainsAndEqualityLookOnlyAtParts)
{
    MAZDescription record;
    record.SetPart(MAZDescription::HairType, DescriptionSym("bob"), DescriptionSym("brown"));
    // Empty slots of the argument are not required to match, so an empty record is contained in
    // any record.
    EXPECT_TRUE(record.Contains(MAZDescription()));
    MAZDescription other;
    other.SetPart(MAZDescription::HairType, DescriptionSym("bob"), DescriptionSym("blond"));
    // Containment compares part ids without colours: bob/blond counts as contained in bob/brown.
    // Adding jeans, which the record lacks, is what makes it fail.
    EXPECT_TRUE(record.Contains(other));
    other.SetPart(MAZDescription::LegsType, DescriptionSym("jeans"));
    EXPECT_FALSE(record.Contains(other));

    MAZDescription copy = record;
    // Kind, description id, list index and token may all differ while two records still compare
    // equal; code that cares about them has to compare them itself.
    copy.m_Type = MAZDescription::Naked;
    copy.m_DescId = DescriptionSym("bunny");
    copy.m_ListIndex = 4;
    copy.m_Token = DescriptionSym("TOKEN");
    EXPECT_EQ(copy, record);
    // Equality is stricter than Contains: a different colour on the same part is enough to make
    // records unequal.
    copy.m_HairColor = DescriptionSym("blond");
    EXPECT_FALSE(copy == record);

    // The search looks at part ids only. The record does hold brown, but as a hair colour, so it
    // is not found.
    EXPECT_TRUE(record.ContainsCostumeType(DescriptionSym("bob")));
    EXPECT_FALSE(record.ContainsCostumeType(DescriptionSym("brown")));
}

TEST(MAZDescription, PartTypesByNameAndBaseModels)
{
    // Addresses are compared because a part type is identified by its one static object; the
    // editors also test types with pointer comparisons, which a returned copy would defeat.
    EXPECT_EQ(&MAZDescription::GetPartType(DescriptionSym("Eye")), &MAZDescription::LeftEyeType);
    EXPECT_EQ(&MAZDescription::GetPartType(DescriptionSym("Torso")), &MAZDescription::TorsoType);
    // Tail resolves to the hair slot, so a lookup can succeed with a name other than the slot's
    // usual one.
    EXPECT_EQ(&MAZDescription::GetPartType(DescriptionSym("Tail")), &MAZDescription::HairType);

    struct Case {
        const char* m_Age;
        const char* m_Sex;
        const char* m_Expected;
    };
    // Adult and toddler are joined to the sex with an underscore, while dog, infant and alien give
    // the age alone. With an empty sex the underscore remains, giving adult_.
    const Case cases[] = {
        { "adult", "female", "adult_female" }, { "toddler", "male", "toddler_male" },
        { "dog", "female", "dog" },            { "infant", "male", "infant" },
        { "alien", "male", "alien" },          { "adult", "", "adult_" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(MAZDescription::GetBaseModel(DescriptionSym(c.m_Age), DescriptionSym(c.m_Sex)),
                  DescriptionSym(c.m_Expected))
            << c.m_Age;
}

TEST(MAZDescription, KindIsReadByStoredMemberName)
{
    qf::serialization::Database database;
    qf::serialization::Array names =
        database.CreateArray(qf::serialization::FieldType(qf::serialization::TYPE_STRING, 0), 2);
    // The stored order is the reverse of the code's own, where Default comes before Naked. Stored
    // 0 must read as Naked and stored 1 as Default, which a plain cast of the number would swap.
    names.Set(0, "Naked");
    names.Set(1, "Default");
    database.CreateEnumWithArray("MAZDescriptionType", names.GetObjectIndex());
    qf::serialization::Object state = database.CreateObject();
    state.Set<int32_t>("appearance_maz_type", 0);
    state.Set<int32_t>("previous_maz_type", 1);
    // The enum has two members, so 9 names none of them and falls back to Default, as a dead
    // object handle does.
    state.Set<int32_t>("damaged", 9);
    EXPECT_EQ(MAZDescription::GetMAZType(state, "appearance_maz_type"), MAZDescription::Naked);
    EXPECT_EQ(MAZDescription::GetMAZType(state, "previous_maz_type"), MAZDescription::Default);
    EXPECT_EQ(MAZDescription::GetMAZType(state, "damaged"), MAZDescription::Default);
    EXPECT_EQ(MAZDescription::GetMAZType(qf::serialization::Object(), "appearance_maz_type"),
              MAZDescription::Default);
}

TEST(MAZDescription, TexCoordMappingsAreBoundByStoredName)
{
    qf::serialization::Database database;
    qf::serialization::Array names =
        database.CreateArray(qf::serialization::FieldType(qf::serialization::TYPE_STRING, 0), 4);
    // Stored positions follow this list, not the code's enum values. Sideways has no counterpart
    // in the code, so position 3 gives -1, and so does position 4, which lies past the end of the
    // list.
    names.Set(0, "Right");
    names.Set(1, "Mirrored");
    names.Set(2, "Left");
    names.Set(3, "Sideways");
    database.CreateEnumWithArray("TexCoordMappings", names.GetObjectIndex());
    const qf::serialization::BoundEnumLayout binding = MAZDescription::GetTexCoordBinding(database);
    EXPECT_EQ(binding.Deserialize(0), MAZDescription::Right);
    EXPECT_EQ(binding.Deserialize(1), MAZDescription::Mirrored);
    EXPECT_EQ(binding.Deserialize(2), MAZDescription::Left);
    EXPECT_EQ(binding.Deserialize(3), -1);
    EXPECT_EQ(binding.Deserialize(4), -1);
    // A database without the enum binds nothing.
    qf::serialization::Database other;
    EXPECT_EQ(MAZDescription::GetTexCoordBinding(other).Deserialize(0), -1);
}

} // namespace

namespace {

// Gathers what a channel delivers.
class GatheringListener final : public qf::log::ILogListener {
public:
    void OnMessage(qf::log::LogBuffer*, qf::log::LogBuffer*, const char* text, int length) override
    {
        // The given length decides how much is taken, and appending keeps earlier text if a
        // message arrives in several calls.
        m_Text.append(text, size_t(length));
    }
    std::string m_Text;
};

TEST(MAZDescription, PrintWritesOneLine)
{
    qf::app::MAZDescription description;
    description.m_DescId = qf::app::Symbol("ZEB_PLAYER_CREATED");
    description.m_Age = qf::app::Symbol("adult");
    description.m_Skin = qf::app::Symbol("skin_dark");
    description.m_Hair = qf::app::Symbol("hair_short");
    description.m_HairColor = qf::app::Symbol("hair_black");
    GatheringListener listener;
    {
        // The inner scope destroys the channel before the text is examined, and the listener is
        // declared outside it because the channel holds a pointer to it.
        qf::log::LogBuffer channel("test", &listener, true, false);
        description.Print(channel);
    }
    EXPECT_EQ(std::count(listener.m_Text.begin(), listener.m_Text.end(), '\n'), 1);
    EXPECT_EQ(listener.m_Text.back(), '\n');
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(listener.m_Text.rfind("MAZDescription ZEB_PLAYER_CREATED Age=adult ", 0), 0u) << listener.m_Text;
    EXPECT_NE(listener.m_Text.find(" Skin=skin_dark"), std::string::npos) << listener.m_Text;
    // The leading space ties the match to the start of a field name; the colour follows its part
    // after a slash.
    EXPECT_NE(listener.m_Text.find(" Hair=hair_short/hair_black"), std::string::npos) << listener.m_Text;
}

} // namespace
