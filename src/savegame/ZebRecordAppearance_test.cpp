// Tests of the Zeb record's looks and names: the outfit keys, the changed
// flag, the kept copy and its comparison, first-name fallbacks and random
// names drawn from the string tables.
#include "savegame/ZebRecord.h"

#include "savegame/ZebRecordTestSupport.h"
#include "game/Random.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "ui/StringHelper.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace qf::app::test {

namespace {

using serialization::Object;

TEST_F(ZebRecordTest, EveryOutfitKindHasItsKeyAndEveryWriteMarksTheOutfitChanged)
{
    struct Case {
        int m_Type;
        const char* m_Key;
    };
    // The values 7 and -1 match no enumerator, so the switch falls through to the "unknown" key.
    // Both still store and read back a look, because that key is used like the other four.
    const Case cases[] = {
        { 0, "maz_description" },         { 1, "maz_description_naked" },
        { 2, "maz_user_selectable_outfit" }, { 3, "maz_description_work" },
        { 7, "maz_description_unknown" },  { -1, "maz_description_unknown" },
    };
    for (const Case& c : cases) {
        const auto type = MAZDescription::Type(c.m_Type);
        EXPECT_STREQ(ZebRecord::GetMAZDescriptionObjectName(type), c.m_Key);
        ZebRecord record(&Game(), Game().GetDatabasePointer(), NewZeb("ZEB_TEST_DRESSED"));
        EXPECT_FALSE(record.HasOutfitChanged());
        MAZDescription look;
        look.m_Age = MAZDescription::AgeTween;
        look.m_Torso = Symbol("tee");
        record.SetMAZDescription(look, type);
        EXPECT_TRUE(record.HasOutfitChanged()) << c.m_Type;
        // Reads the stored object directly, since a setter and getter that agreed on a wrong key
        // would still pass the round trip below.
        const Object stored = record.GetZebObject().GetObject("event_extra").GetObject(c.m_Key);
        EXPECT_EQ(stored.Get<Symbol>("torso", Symbol()), Symbol("tee")) << c.m_Type;
        EXPECT_EQ(record.GetMAZDescription(type), look) << c.m_Type;
        record.ClearOutfitChanged();
        EXPECT_FALSE(record.HasOutfitChanged());
    }
}

TEST_F(ZebRecordTest, AppearanceChangesOnlyWithEyesHairClothesEffectsOrAccessory)
{
    struct Case {
        const MAZDescription::PartType* m_Type;
        bool m_Colour;
        bool m_Changed;
    };
    // The third column follows kZebAppearanceComparedKeys: age, sex, skin, head and head colour
    // are not in that list, so changing them must go unnoticed, while one differing listed key is
    // enough to report a change.
    const Case cases[] = {
        { &MAZDescription::AgeType, false, false },   { &MAZDescription::SexType, false, false },
        { &MAZDescription::SkinType, false, false },  { &MAZDescription::HeadType, false, false },
        { &MAZDescription::HeadType, true, false },   { &MAZDescription::HairType, true, true },
        { &MAZDescription::LeftEyeType, false, true }, { &MAZDescription::RightEyeType, false, true },
        { &MAZDescription::TorsoType, false, true },  { &MAZDescription::FxType, true, true },
        { &MAZDescription::AccessoryType, false, true },
    };
    for (const Case& c : cases) {
        ZebRecord record = PlayerRecord();
        EXPECT_FALSE(record.HasAppearanceChanged()) << "no kept copy yet";
        // The copy has to be taken before the edit, because the comparison sets the current main
        // look against it.
        record.CacheAppearance();
        EXPECT_FALSE(record.HasAppearanceChanged());
        MAZDescription look = record.GetMAZDescription(MAZDescription::Default);
        if (c.m_Colour)
            look.SetPartColor(*c.m_Type, Symbol("colour_changed"));
        else
            look.SetPart(*c.m_Type, Symbol("part_changed"));
        record.SetMAZDescription(look, MAZDescription::Default);
        EXPECT_EQ(record.HasAppearanceChanged(), c.m_Changed) << c.m_Type->m_Name << (c.m_Colour ? " colour" : "");
        // Resetting only clears the valid flag and leaves the copied object in place; the
        // comparison returns false on the flag before it looks at a single key.
        record.ResetCachedAppearance();
        EXPECT_FALSE(record.HasAppearanceChanged());
        // The next copy is taken afresh.
        record.CacheAppearance();
        // The main look still holds the edit here. In the rows that expect a change, a copy left
        // over from the first caching would differ from it, so this passes only if the second
        // caching cloned the look again.
        EXPECT_FALSE(record.HasAppearanceChanged());
        // Leaves the flag cleared, which the "no kept copy yet" check of the next row needs if its
        // record views the same stored Zeb.
        record.ResetCachedAppearance();
    }
    // A Zeb without a main look keeps an empty copy.
    ZebRecord bare(&Game(), Game().GetDatabasePointer(), NewZeb("ZEB_TEST_PLAIN"));
    // With no main look to clone, the cache stays a newly made object without values, but it is
    // still marked valid.
    bare.CacheAppearance();
    // Each compared key reads as the empty symbol on both sides, so nothing differs until the hair
    // is set below.
    EXPECT_FALSE(bare.HasAppearanceChanged());
    MAZDescription look;
    look.m_Hair = Symbol("hair_short");
    bare.SetMAZDescription(look, MAZDescription::Default);
    EXPECT_TRUE(bare.HasAppearanceChanged());
}

TEST_F(ZebRecordTest, FirstNameFallsBackToTheLocalisedNameId)
{
    struct Case {
        const char* m_Name;
        const char* m_NameId;
        const char* m_Expected;
    };
    // A stored name wins over the id. With an empty name, the id is looked up unless it is empty
    // or STRING_NULL, and an id found in no table gives empty text.
    const Case cases[] = {
        { "Jo", "STRING_ZEB_PLAYER_NAME", "Jo" },
        { "", "STRING_ZEB_PLAYER_NAME", "Robin" },
        { "", "STRING_NULL", "" },
        { "", "", "" },
        { "", "STRING_TEST_NOT_IN_ANY_TABLE", "" },
    };
    for (const Case& c : cases) {
        Object zeb = NewZeb("ZEB_TEST_NAMED");
        zeb.Set("nameid", Symbol(c.m_NameId));
        ZebRecord record(&Game(), Game().GetDatabasePointer(), zeb);
        record.SetFirstName(StringFromCString(c.m_Name));
        EXPECT_EQ(record.GetFirstName(), StringFromCString(c.m_Expected)) << c.m_Name << " " << c.m_NameId;
        // A Zeb without a house has no surname, and no space.
        EXPECT_EQ(record.GetName(), record.GetFirstName());
        // Without a house record the surname is dropped rather than kept on the Zeb, so reading it
        // back gives an empty string.
        record.SetLastName(StringFromCString("Ignored"));
        EXPECT_TRUE(record.GetLastName().empty());
    }
}

TEST_F(ZebRecordTest, ZebsOfAHouseShareItsSurname)
{
    // The template's player lives in the player's home, whose surname is
    // still empty: the full name keeps its space.
    ZebRecord player = PlayerRecord();
    EXPECT_TRUE(player.GetLastName().empty());
    EXPECT_EQ(player.GetName(), StringFromCString("Robin "));

    Object zeb = NewZeb("ZEB_TEST_HOUSEMATE");
    // Surnames are reached through "home", so this puts the housemate on the same house record as
    // the player. The player's record then shows the new surname without being touched, as it asks
    // the house on each call.
    zeb.Set("home", Symbol("HOUSE_PLAYER_HOME"));
    ZebRecord housemate(&Game(), Game().GetDatabasePointer(), zeb);
    housemate.SetFirstName(StringFromCString("Sam"));
    housemate.SetLastName(StringFromCString("Baker"));
    EXPECT_EQ(player.GetLastName(), StringFromCString("Baker"));
    EXPECT_EQ(player.GetName(), StringFromCString("Robin Baker"));
    EXPECT_EQ(housemate.GetName(), StringFromCString("Sam Baker"));
}

// "/published/strings.sb" holding only the given lists, each "<prefix>_0" on.
void ZebRecordShipNameLists(const std::string& root,
                            const std::vector<std::pair<std::string, std::vector<std::string>>>& lists)
{
    // Drops the earlier mounts so that lists missing from the temporary folder are really absent.
    VFS::GetVFS()->Clear();
    VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), CString(root.c_str()), "/published");
    serialization::Database database;
    int count = 0;
    for (const auto& list : lists)
        count += int(list.second.size());
    serialization::Array pairs = database.GetRoot().GetOrCreateObject("stringdata").GetOrCreateArray(
        "stringpairs", serialization::FieldType(serialization::TYPE_OBJECT, 0), count);
    // Runs on across the lists while k restarts at 0 for each prefix, because a draw walks from
    // "_0" to the first missing number. With lists of 3, 1 and 1 names, the last list's "_0" lands
    // at index 4.
    int index = 0;
    for (const auto& [prefix, names] : lists) {
        for (size_t k = 0; k < names.size(); ++k, ++index) {
            const std::string id = prefix + "_" + std::to_string(k);
            pairs.GetOrCreateObject(index).Set("stringid", id.c_str());
            pairs.GetOrCreateObject(index).Set("string", names[k].c_str());
        }
    }
    ASSERT_TRUE(database.Save(StringHelper::kMainTablePath));
    // Must come after the mount and the save, as the draws read their text through this shared
    // instance.
    StringHelper::GetInstance().RefreshStringsWithDifferentVFS();
}

TEST_F(ZebRecordTest, RandomNamesAreDrawnEvenlyFromTheListOfTheSex)
{
    const std::string root = zt::MakeTempDir("names");
    ZebRecordShipNameLists(root, { { "STRING_MAZ_FEMALE_FIRSTNAME", { "Ada", "Bo", "Cy" } },
                                   { "STRING_MAZ_FEMALE_LASTNAME", { "Dee" } },
                                   { "STRING_MAZ_MALE_FIRSTNAME", { "Max" } } });
    // A fixed seed makes the counts below repeatable.
    Random::Seed(1234);
    std::map<std::wstring, int> counts;
    constexpr int kDraws = 3000;
    for (int draw = 0; draw < kDraws; ++draw) {
        String first;
        String last;
        ZebRecord::GetRandomName(MAZDescription::SexFemale, first, last);
        ++counts[std::wstring(first.begin(), first.end())];
        // A list of one is certain to be chosen: its first entry is accepted with probability 1/1.
        EXPECT_EQ(last, StringFromCString("Dee"));
    }
    // Exactly three keys also shows that no draw left the name empty. Ada is kept with probability
    // 1 * 1/2 * 2/3 = 1/3, like Bo and Cy, so about 1000 of the 3000 draws are expected for each.
    ASSERT_EQ(counts.size(), 3u);
    for (const auto& [name, count] : counts)
        EXPECT_TRUE(count > 800 && count < 1200) << count;

    // A pet's empty sex and any other sex draw from the MALE lists; an empty
    // list leaves the text as passed.
    for (const char* sex : { "", "male", "dog" }) {
        // The preset text reveals whether an output was written: no MALE surname list was stored,
        // so the last name must come back as it went in.
        String first = StringFromCString("kept");
        String last = StringFromCString("kept");
        ZebRecord::GetRandomName(Symbol(sex), first, last);
        EXPECT_EQ(first, StringFromCString("Max")) << sex;
        EXPECT_EQ(last, StringFromCString("kept")) << sex;
    }
}

TEST_F(ZebRecordTest, PublishedNameListsGiveNamesOfBothSexes)
{
    String first;
    String last;
    ZebRecord::GetRandomName(MAZDescription::SexMale, first, last);
    EXPECT_FALSE(first.empty());
    EXPECT_FALSE(last.empty());
    // Without clearing, an empty female list would leave the male names in place and the checks
    // below would pass wrongly.
    first.clear();
    last.clear();
    ZebRecord::GetRandomName(MAZDescription::SexFemale, first, last);
    EXPECT_FALSE(first.empty());
    EXPECT_FALSE(last.empty());
}

} // namespace

} // namespace qf::app::test
