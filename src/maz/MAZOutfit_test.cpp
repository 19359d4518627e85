// The simplified editor over a person's stored appearances: the record of
// each outfit kind, and outfits put on over everyday parts, own clothes and
// costumes.
#include "maz/MAZEditor_Simplified.h"
#include "maz/MAZEditorTestSupport.h"
#include "maz/MAZModelFactory.h"

#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "qf/serialization/Struct.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace qf::app {
namespace {

using test::StoredAppearance;

// The age and sex match the "adult_female" base model that the fixture writes its parts for. An
// empty string gives an empty symbol, which stands for a part the record leaves open, as in
// Parts("uniform_top", "", "").
MAZDescription Parts(const char* torso, const char* legs, const char* hair)
{
    MAZDescription record;
    record.m_Age = MAZDescription::AgeAdult;
    record.m_Sex = MAZDescription::SexFemale;
    record.m_Torso = Symbol(torso);
    record.m_Legs = Symbol(legs);
    record.m_Hair = Symbol(hair);
    return record;
}

// A person wearing a tee and jeans, owning a shirt and a skirt, and whose
// naked parts are the skin-coloured ones.
StoredAppearance Dressed(const char* everydayTorso)
{
    StoredAppearance stored;
    // Only the everyday record has hair. The other two leave it empty, so a test can tell whether
    // a kind falls back to the everyday hair or keeps the gap.
    stored.SetMAZDescription(Parts(everydayTorso, "jeans", "bob"), MAZDescription::Default);
    stored.SetMAZDescription(Parts("shirt", "skirt", ""), MAZDescription::UserSelectableOutfit);
    stored.SetMAZDescription(Parts("bare_top", "bare_legs", ""), MAZDescription::Naked);
    return stored;
}

// Appearance items written below a "/published" of the test's own, one per
// part the stored records and outfits name: the costume torso is no
// player's choice.
class MAZOutfitFactory : public testing::Test {
public:
    // Writes one database with the shipped parts, then loads it into the factory. The steps depend
    // on each other: the mount must exist before the save, and the save must come before
    // AddDatabases.
    void SetUp() override
    {
        m_Root = zt::MakeTempDir("mazoutfit");
        std::filesystem::create_directories(m_Root + "/data");
        VFS::GetVFS()->Clear();
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), CString(m_Root.c_str()), "/published");
        serialization::Database database;
        // One struct per part type, shared by the parts of that type, since the struct's name is
        // what tells a torso from legs or hair.
        std::map<std::string, serialization::Struct> structs;
        serialization::Array parts =
            database.GetRoot().GetOrCreateArray("parts", serialization::FieldType(serialization::TYPE_OBJECT, 0), 0);
        struct Shipped {
            const char* type;
            const char* name;
            bool selectable;
        };
        // Only "mascot_suit" is not user-selectable. That flag is the one thing in this data that
        // sets the costume apart from "tee", and the costume case below depends on it.
        const Shipped shipped[] = {
            { "Torso", "tee", true },         { "Torso", "mascot_suit", false }, { "Torso", "uniform_top", true },
            { "Torso", "shirt", true },       { "Torso", "bare_top", true },     { "Legs", "jeans", true },
            { "Legs", "uniform_pants", true }, { "Legs", "skirt", true },        { "Legs", "bare_legs", true },
            { "Hair", "bob", true },
        };
        for (const Shipped& item : shipped) {
            // operator[] inserts an invalid Struct for a type not met before, and the reference
            // lets the new definition land in the map. "tee" creates "Torso" this way;
            // "mascot_suit" then finds it valid and reuses it.
            serialization::Struct& definition = structs[item.type];
            if (!definition.IsValid()) {
                definition = database.CreateStruct(item.type);
                definition.AddField("basemodel", serialization::FieldType(serialization::TYPE_SYMBOL, 0));
                definition.AddField("name", serialization::FieldType(serialization::TYPE_SYMBOL, 0));
                definition.AddField("user_selectable", serialization::FieldType(serialization::TYPE_BOOL, 0));
            }
            serialization::Object part = database.CreateObject(definition);
            part.Set("basemodel", Symbol("adult_female"));
            part.Set("name", Symbol(item.name));
            part.Set("user_selectable", item.selectable);
            parts.Resize(parts.Size() + 1);
            parts.Set(parts.Size() - 1, part);
        }
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
        // against a factory without parts.
        ASSERT_TRUE(database.Save("/published/data/maz_adult_female.sb"));
        m_Factory.AddDatabases();
        // Fills the item lists from the database added above; the modifications path has no file
        // behind it, so nothing is repriced.
        m_Factory.ApplyDatabaseUpdate("/published/data/maz_modifications.sb");
    }
    void TearDown() override { VFS::GetVFS()->Clear(); }

    std::string m_Root;
    // Editors take this by pointer. As a fixture member it outlives the editors, which are locals
    // of the test bodies.
    MAZModelFactory m_Factory;
};

TEST_F(MAZOutfitFactory, EachKindLayersTheStoredRecordsInItsOrder)
{
    const StoredAppearance stored = Dressed("tee");
    const MAZEditor_Simplified editor(&m_Factory, stored, 0);
    struct Case {
        MAZDescription::Type kind;
        const char* torso;
        const char* legs;
        const char* hair;
        MAZDescription::Type resultKind;
    };
    // The naked record has no hair, so "bob" comes from the everyday one. The own clothes are
    // returned as stored, with the hair left empty. No work record is stored, so asking for Work
    // gives the everyday record, its Default kind included.
    const Case cases[] = {
        {MAZDescription::Default, "tee", "jeans", "bob", MAZDescription::Default},
        {MAZDescription::Naked, "bare_top", "bare_legs", "bob", MAZDescription::Naked},
        {MAZDescription::UserSelectableOutfit, "shirt", "skirt", "", MAZDescription::UserSelectableOutfit},
        {MAZDescription::Work, "tee", "jeans", "bob", MAZDescription::Default},
    };
    for (const Case& c : cases) {
        const MAZDescription record = editor.GetDescription(c.kind);
        // The streamed kind names the failing row, as the loop has no other trace.
        EXPECT_EQ(record.m_Torso, Symbol(c.torso)) << c.kind;
        EXPECT_EQ(record.m_Legs, Symbol(c.legs)) << c.kind;
        EXPECT_EQ(record.m_Hair, Symbol(c.hair)) << c.kind;
        EXPECT_EQ(record.m_Type, c.resultKind) << c.kind;
        EXPECT_EQ(record.m_Age, MAZDescription::AgeAdult);
        EXPECT_EQ(record.m_Sex, MAZDescription::SexFemale);
    }
}

TEST_F(MAZOutfitFactory, AnOutfitKeepsTheEverydayPartsItLeavesAndTheOwnClothesUnderACostume)
{
    struct Case {
        const char* wearing;
        const char* outfitTorso;
        const char* outfitLegs;
        const char* torso;
        const char* legs;
    };
    // In the last row "jeans" is the everyday pair, yet "skirt" is expected: the stored torso is
    // the costume, so the open legs are taken from the own clothes and not from the record worn
    // with it.
    const Case cases[] = {
        // Everyday parts fill what the outfit leaves.
        {"tee", "uniform_top", "", "uniform_top", "jeans"},
        {"tee", "", "uniform_pants", "tee", "uniform_pants"},
        // Out of a costume, the own clothes fill in first.
        {"mascot_suit", "uniform_top", "", "uniform_top", "skirt"},
    };
    for (const Case& c : cases) {
        // Stored records and editor are made anew for each row, so an outfit put on in one row
        // can't fill parts in the next.
        const StoredAppearance stored = Dressed(c.wearing);
        MAZEditor_Simplified editor(&m_Factory, stored, 0);
        editor.ApplyOutfit(Parts(c.outfitTorso, c.outfitLegs, ""));
        // The outfit is read back as the Default kind, because putting it on changes the everyday
        // look.
        const MAZDescription worn = editor.GetDescription(MAZDescription::Default);
        EXPECT_EQ(worn.m_Torso, Symbol(c.torso)) << c.wearing << " " << c.outfitTorso;
        EXPECT_EQ(worn.m_Legs, Symbol(c.legs)) << c.wearing << " " << c.outfitTorso;
        // No outfit here names hair, and neither do the own clothes, so "bob" has to survive from
        // the everyday record in each row, even when the costume comes off.
        EXPECT_EQ(worn.m_Hair, Symbol("bob"));
    }
}

} // namespace
} // namespace qf::app
