// Tables of the appearance factory's data side over the tiny appearance set:
// the items built from parts and colours, their prices and pictures, the
// price modifications, the outfits by shop, and the level and event lists.
#include "game/Random.h"
#include "maz/MAZItemHelpers.h"
#include "maz/MAZModelFactory.h"

#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "store/CurrencyValue.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

using qf::app::MAZDescription;
using qf::app::MAZItem;
using qf::app::MAZModelFactory;
using qf::app::Symbol;

// Checks the appearance factory's answers against a small data set. The TinyMAZ fixture mounts the
// set in the virtual file system, adds its databases and applies the published price
// modifications, so its tests start from a loaded factory. Tests that reprice or reshuffle call
// ApplyDatabaseUpdate again and look items up afresh. A second fixture starts with an empty data
// directory, where the test saves a database with wrongly typed fields before loading it. The file
// system is shared by the whole process, so both fixtures clear it before and after a test.
std::string Text(const Symbol& symbol)
{
    // A symbol that converts to 0 gives an empty string, so the tables can write a missing event
    // or colour as "".
    return int(symbol) != 0 ? symbol.c_str() : "";
}

// The tiny set mounted as "/published", loaded as the application loads
// the published one; a test may write a modifications file of its own
// below the writable "/updates".
class TinyMAZ : public testing::Test {
public:
    void SetUp() override
    {
        // The host path is kept because tests reach this directory in two ways: through the
        // "/updates" mount and by writing to the path directly.
        m_Updates = zt::MakeTempDir("tinymazupdates");
        // Mounts left over from another test would otherwise still be visible to this one.
        qf::VFS::GetVFS()->Clear();
        qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), qf::CString(ZT_TINY_MAZ_DIR), "/published");
        qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), qf::CString(m_Updates.c_str()),
                                 "/updates");
        // Both calls read through the mounts, so they come after them. The databases are added
        // once and stay in the factory, which is why a test can call ApplyDatabaseUpdate again
        // without adding them again.
        m_Factory.AddDatabases();
        m_Factory.ApplyDatabaseUpdate(kPublishedModifications);
    }
    void TearDown() override { qf::VFS::GetVFS()->Clear(); }

    // Tests apply this file a second time to get the published prices back or to have the outfits
    // shuffled anew.
    static constexpr const char* kPublishedModifications = "/published/data/maz_modifications.sb";
    const Symbol m_Female{ "adult_female" };
    const Symbol m_Tween{ "tween_female" };
    std::string m_Updates;
    MAZModelFactory m_Factory;
};

// AddDatabases takes no list and finds the files itself, so this count must change whenever an
// appearance database is added to the set or removed from it.
TEST_F(TinyMAZ, AddsEveryDatabaseOfTheSet)
{
    // The modifications file is no appearance database.
    EXPECT_EQ(m_Factory.GetDatabases().size(), 5u);
}

TEST_F(TinyMAZ, ItemsCarryTheirPartsAndColoursFields)
{
    struct Case {
        // Refers to one of the static part types of MAZDescription, which outlive the table.
        const MAZDescription::PartType& type;
        const char* part;
        const char* color;
        int zebcoins;
        int lifestylePoints;
        const char* thumbnail;
        const char* event;
    };
    // Each row holds the values after part and colour are merged. For hair_bob the part's price of
    // 40 holds for brown and red, black's own 150 wins over it, and the part's 1 lifestyle point
    // holds for all three.
    const Case cases[] = {
        // A colour price of 0 keeps the part's; the colour's picture replaces the part's.
        { MAZDescription::HairType, "hair_bob", "hair_brown", 40, 1, "maz_af_hair_bob_brown", "" },
        // A colour's own price replaces the part's; no colour picture, none at all.
        { MAZDescription::HairType, "hair_bob", "hair_black", 150, 1, "", "" },
        // The colour's unlock event.
        { MAZDescription::HairType, "hair_bob", "hair_red", 40, 1, "maz_af_hair_bob_red", "EVENT_MAZ_HAIR_RED" },
        { MAZDescription::HairType, "hair_long", "hair_blond", 0, 2, "maz_af_hair_long_blond", "" },
        // The part's event where its colour names none.
        { MAZDescription::FxType, "freckles", "fx_brown", 0, 0, "maz_af_freckles_brown", "EVENT_MAZ_FRECKLES" },
        // No "colors": one item with the empty colour and the part's picture;
        // the stored negative price is kept as stored.
        { MAZDescription::AccessoryType, "glasses", "", -5, 0, "maz_af_glasses", "" },
        // Repriced by the set's one modification.
        { MAZDescription::TorsoType, "jacket", "torso_black", 120, 0, "maz_af_jacket_black", "" },
        { MAZDescription::TorsoType, "tee", "torso_white", 0, 0, "maz_af_tee_white", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.part) + "/" + c.color);
        const MAZItem* item = m_Factory.FindItem(m_Female, c.type, Symbol(c.part), Symbol(c.color));
        // ASSERT leaves the test on failure, since the lines below dereference the pointer.
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->m_ZebcoinPrice, c.zebcoins);
        EXPECT_EQ(item->m_LifestylePointPrice, c.lifestylePoints);
        EXPECT_EQ(std::string(item->m_Thumbnail.c_str()), c.thumbnail);
        EXPECT_EQ(Text(item->m_UnlockEvent), c.event);
        // The item keeps the very record that FindPart returns, so a check can read further fields
        // from it, as the shop filter does with "shop_id".
        EXPECT_EQ(item->m_PartRecord, m_Factory.FindPart(m_Female, c.type, Symbol(c.part)));
        // The first character of an empty string is 0, so a row without a colour, such as the
        // glasses, expects an item with no colour record.
        EXPECT_EQ(item->m_ColorRecord.IsValid(), *c.color != 0);
    }
}

TEST_F(TinyMAZ, OneItemPerColourAndBothEyesShareOneList)
{
    const vnstl::vector<MAZItem>* hair = m_Factory.GetItems(m_Female, MAZDescription::HairType);
    ASSERT_NE(hair, nullptr);
    std::vector<std::string> items;
    for (const MAZItem& item : *hair)
        items.push_back(Text(item.m_Name) + "/" + Text(item.m_Color));
    // The order matters as well as the content: parts follow the data, and the colours of one part
    // stay together. Three colours of hair_bob and one of hair_long make four items.
    EXPECT_EQ(items, (std::vector<std::string>{ "hair_bob/hair_brown", "hair_bob/hair_black", "hair_bob/hair_red",
                                                "hair_long/hair_blond" }));
    // A part is named once here, although hair_bob stands behind three items in the list above.
    EXPECT_EQ(m_Factory.GetPartNames(m_Female, MAZDescription::HairType),
              (vnstl::vector<Symbol>{ Symbol("hair_bob"), Symbol("hair_long") }));
    EXPECT_EQ(m_Factory.GetPartColors(m_Female, MAZDescription::HairType, Symbol("hair_bob")),
              (vnstl::vector<Symbol>{ Symbol("hair_brown"), Symbol("hair_black"), Symbol("hair_red") }));
    // The attribute list runs parallel to the colour list before it: entry 0 is the description of
    // hair_brown, entry 1 that of hair_black.
    EXPECT_EQ(m_Factory.GetPartColorAttribute(m_Female, MAZDescription::HairType, Symbol("hair_bob"), "description"),
              (vnstl::vector<Symbol>{ Symbol("STRING_MAZ_HAIR_BROWN"), Symbol("STRING_MAZ_HAIR_BLACK"),
                                      Symbol("STRING_MAZ_HAIR_RED") }));

    const vnstl::vector<MAZItem>* left = m_Factory.GetItems(m_Female, MAZDescription::LeftEyeType);
    ASSERT_NE(left, nullptr);
    // Compares pointers, not contents: both eye types must answer with the same list object, not
    // with two equal lists.
    EXPECT_EQ(left, m_Factory.GetItems(m_Female, MAZDescription::RightEyeType));
    EXPECT_EQ(left->size(), 2u);
    // Lists are per base model; a model without records has none.
    EXPECT_EQ(m_Factory.GetItems(m_Tween, MAZDescription::HairType)->size(), 1u);
    // A model without records gives a null pointer, not an empty list, so callers must test the
    // pointer before they use it.
    EXPECT_EQ(m_Factory.GetItems(Symbol("adult_male"), MAZDescription::HairType), nullptr);
    // Here an unknown part gives an empty list, unlike the null pointer of GetItems.
    EXPECT_TRUE(m_Factory.GetPartColors(m_Female, MAZDescription::HairType, Symbol("hair_none")).empty());
}

TEST_F(TinyMAZ, PartRecordsColoursAndTexturesAreFoundByName)
{
    const qf::serialization::Object bob = m_Factory.FindPart(m_Female, MAZDescription::HairType, Symbol("hair_bob"));
    ASSERT_TRUE(bob.IsValid());
    // FindPartColor is static and works on the part record alone, so it needs no model or part
    // type.
    EXPECT_EQ(std::string(MAZModelFactory::FindPartColor(bob, Symbol("hair_red")).Get<qf::CString>("texture", "").c_str()),
              "maz_af_hair_bob_red");
    // hair_blond exists in the set, but as a colour of hair_long. The search stays within the
    // given part and answers with an invalid object.
    EXPECT_FALSE(MAZModelFactory::FindPartColor(bob, Symbol("hair_blond")).IsValid());
    // A part type's struct decides: a hair of that name is no torso.
    EXPECT_FALSE(m_Factory.FindPart(m_Female, MAZDescription::TorsoType, Symbol("hair_bob")).IsValid());
    // The same name and type under another base model is also not found, so model, type and name
    // must all agree.
    EXPECT_FALSE(m_Factory.FindPart(m_Tween, MAZDescription::HairType, Symbol("hair_bob")).IsValid());

    struct Case {
        const MAZDescription::PartType& type;
        const char* part;
        const char* field;
        const char* texture;
    };
    // The caller names the field to read, because a skin has separate textures for torso and head
    // where an eye has one. An unknown part and an unknown field both give an empty name.
    const Case cases[] = {
        { MAZDescription::LeftEyeType, "eye_green", "texture", "maz_af_eye_green" },
        { MAZDescription::SkinType, "skin_dark", "torso_texture", "maz_af_skin_dark_torso" },
        { MAZDescription::SkinType, "skin_dark", "head_texture", "maz_af_skin_dark_head" },
        { MAZDescription::SkinType, "skin_blue", "torso_texture", "" },
        { MAZDescription::SkinType, "skin_dark", "no_such_field", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.part) + " " + c.field);
        EXPECT_EQ(std::string(m_Factory.GetPartTypeTexture(m_Female, c.type, Symbol(c.part), c.field).c_str()),
                  c.texture);
    }
}

TEST_F(TinyMAZ, BuyCostsClampNegativePricesAndAreFreeForUnknownItems)
{
    struct Case {
        const MAZDescription::PartType& type;
        const char* part;
        const char* color;
        int zebcoins;
        int lifestylePoints;
    };
    // The glasses are stored at -5 Zebcoins and cost 0 here. In the rows no item matches, an empty
    // colour is no wildcard: hair_bob without a colour finds nothing and costs 0, unlike in a
    // modification record, where it means all colours.
    const Case cases[] = {
        { MAZDescription::HairType, "hair_bob", "hair_black", 150, 1 },
        { MAZDescription::HairType, "hair_bob", "hair_brown", 40, 1 },
        { MAZDescription::AccessoryType, "glasses", "", 0, 0 },
        { MAZDescription::TorsoType, "jacket", "torso_black", 120, 0 },
        // A name and colour that no item has.
        { MAZDescription::HairType, "hair_bob", "hair_green", 0, 0 },
        { MAZDescription::HairType, "hair_bob", "", 0, 0 },
        { MAZDescription::TorsoType, "hair_bob", "hair_black", 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.part) + "/" + c.color);
        const qf::app::CurrencyValue cost =
            m_Factory.GetPartBuyCost(m_Female, c.type, Symbol(c.part), Symbol(c.color));
        EXPECT_EQ(cost.m_Zebcoins, c.zebcoins);
        EXPECT_EQ(cost.m_LifestylePoints, c.lifestylePoints);
        // Neither the data rows nor the unknown items put anything into this amount.
        EXPECT_EQ(cost.m_Currency3, 0);
        // The single value adds the two amounts after clamping: 150 + 1 = 151 for black hair, and
        // 0, not -5, for the glasses.
        EXPECT_EQ(m_Factory.GetPartBuyCostValue(m_Female, c.type, Symbol(c.part), Symbol(c.color)),
                  c.zebcoins + c.lifestylePoints);
    }
}

// Writes a modifications file of the given records into "/updates".
void WriteModifications(const char* path, std::initializer_list<std::vector<const char*>> records)
{
    namespace serialization = qf::serialization;
    serialization::Database database;
    // The array gets its length from the number of records, so the indexes set below run from 0 to
    // that length minus 1.
    serialization::Array array =
        database.GetRoot().GetOrCreateArray("modifications", serialization::FieldType(serialization::TYPE_OBJECT, 0),
                                            int(records.size()));
    int index = 0;
    for (const std::vector<const char*>& given : records) {
        // The records are created in the same database that holds the array and is saved at the
        // end.
        serialization::Object record = database.CreateObject();
        // The entries are read by position: base model, part type, name, colour, Zebcoins,
        // lifestyle points. A record must therefore have all six.
        record.Set("base_model", Symbol(given[0]));
        record.Set("part", Symbol(given[1]));
        record.Set("name", Symbol(given[2]));
        record.Set("color", Symbol(given[3]));
        // Prices arrive as text so that a record can be one list of strings. std::stoi throws on
        // text that does not start with a number.
        record.Set("buy_price_zebcoins", int32_t(std::stoi(given[4])));
        record.Set("buy_price_lsp", int32_t(std::stoi(given[5])));
        array.Set(index++, record);
    }
    // ASSERT_TRUE may stand only in a function that returns void. On failure it leaves this
    // helper, not the test that called it.
    ASSERT_TRUE(database.Save(path));
}

TEST_F(TinyMAZ, ModificationsRepriceByPartOrByColour)
{
    struct Case {
        const char* name;
        // Six strings in the order WriteModifications reads them.
        std::vector<const char*> record;
        // Zebcoins and lifestyle points of hair_bob's three colours after it.
        int prices[3][2];
    };
    // The starting point for hair_bob is 40, 150 and 40 Zebcoins with 1 lifestyle point each. The
    // last three rows differ from the first in one field and expect exactly those numbers, so a
    // record must match in that field to have an effect.
    const Case cases[] = {
        { "no colour reprices every colour", { "adult_female", "Hair", "hair_bob", "", "75", "3" },
          { { 75, 3 }, { 75, 3 }, { 75, 3 } } },
        { "a colour reprices only that colour", { "adult_female", "Hair", "hair_bob", "hair_black", "90", "0" },
          { { 40, 1 }, { 90, 0 }, { 40, 1 } } },
        { "a price of 0 makes the item free", { "adult_female", "Hair", "hair_bob", "hair_brown", "0", "0" },
          { { 0, 0 }, { 150, 1 }, { 40, 1 } } },
        { "another base model changes nothing", { "tween_female", "Hair", "hair_bob", "", "75", "3" },
          { { 40, 1 }, { 150, 1 }, { 40, 1 } } },
        { "another part type changes nothing", { "adult_female", "Torso", "hair_bob", "", "75", "3" },
          { { 40, 1 }, { 150, 1 }, { 40, 1 } } },
        { "an unknown colour changes nothing", { "adult_female", "Hair", "hair_bob", "hair_green", "75", "3" },
          { { 40, 1 }, { 150, 1 }, { 40, 1 } } },
    };
    // The order must match the rows of prices above, since both are read with the same index.
    const char* const colors[] = { "hair_brown", "hair_black", "hair_red" };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteModifications("/updates/maz_modifications.sb", { c.record });
        // Each case overwrites the same file and applies it to the same factory. The expected
        // prices hold only because an update starts from the stored prices: the first case sets
        // brown to 75, and the second expects it at 40 again.
        m_Factory.ApplyDatabaseUpdate("/updates/maz_modifications.sb");
        for (int i = 0; i < 3; ++i) {
            // Looked up after the update, because the update may rebuild the lists that item
            // pointers point into.
            const MAZItem* item =
                m_Factory.FindItem(m_Female, MAZDescription::HairType, Symbol("hair_bob"), Symbol(colors[i]));
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->m_ZebcoinPrice, c.prices[i][0]) << colors[i];
            EXPECT_EQ(item->m_LifestylePointPrice, c.prices[i][1]) << colors[i];
        }
        // The newer file replaces the published one: the jacket's repricing is gone.
        EXPECT_EQ(m_Factory.FindItem(m_Female, MAZDescription::TorsoType, Symbol("jacket"), Symbol("torso_black"))
                      ->m_ZebcoinPrice,
                  200);
    }
}

TEST_F(TinyMAZ, AModificationsFileThatDoesNotLoadRepricesNothing)
{
    // Written through the host path, since the content must be plain text and not a database that
    // Save would produce.
    ASSERT_TRUE(zt::WriteFile(m_Updates + "/maz_modifications.sb", "not a database"));
    m_Factory.ApplyDatabaseUpdate("/updates/maz_modifications.sb");
    // 200 is the jacket's stored price. The fixture had brought it to 120, so the failed load also
    // takes the earlier repricing away and does not leave it in place.
    EXPECT_EQ(m_Factory.FindItem(m_Female, MAZDescription::TorsoType, Symbol("jacket"), Symbol("torso_black"))
                  ->m_ZebcoinPrice,
              200);
    // The items themselves are still there: the failed file costs the prices their changes, not
    // the lists their four hair items.
    EXPECT_EQ(m_Factory.GetItems(m_Female, MAZDescription::HairType)->size(), 4u);
}

TEST_F(TinyMAZ, ASecondUpdateLeavesOneLoadsWorthAndShufflesAgain)
{
    // Gives one number for each part type and then one for the outfits, first for the adult and
    // then for the tween model. It is called twice and the results are compared whole.
    auto counts = [this] {
        std::vector<size_t> sizes;
        for (const Symbol& model : { m_Female, m_Tween }) {
            for (const MAZDescription::PartType* type : MAZDescription::PartTypes) {
                const vnstl::vector<MAZItem>* items = m_Factory.GetItems(model, *type);
                // A model may have no list for a part type, which counts as 0.
                sizes.push_back(items ? items->size() : 0);
            }
            sizes.push_back(m_Factory.GetOutfits(model)->size());
        }
        return sizes;
    };
    // Taken after the fixture's own update, so it stands for exactly one load.
    const std::vector<size_t> once = counts();
    m_Factory.ApplyDatabaseUpdate(kPublishedModifications);
    // If an update added to the lists instead of replacing them, the four hair items would become
    // eight here.
    EXPECT_EQ(counts(), once);
    EXPECT_EQ(m_Factory.FindItem(m_Female, MAZDescription::TorsoType, Symbol("jacket"), Symbol("torso_black"))
                  ->m_ZebcoinPrice,
              120);
    // Whatever the shuffle, the list index keeps the data order.
    std::vector<int> indexes;
    for (const MAZDescription& outfit : *m_Factory.GetOutfits(m_Female))
        indexes.push_back(outfit.m_ListIndex);
    // Sorting removes the effect of the shuffle. What remains shows that each of the three outfits
    // is there once and still knows its place in the data.
    std::sort(indexes.begin(), indexes.end());
    EXPECT_EQ(indexes, (std::vector<int>{ 0, 1, 2 }));
}

TEST_F(TinyMAZ, OutfitListsAreShuffledWithTheGamesGenerator)
{
    auto order = [this](uint32_t seed) {
        // Seeded right before the update, because the shuffle happens during the update and draws
        // from this generator.
        qf::app::Random::Seed(seed);
        m_Factory.ApplyDatabaseUpdate(kPublishedModifications);
        std::vector<int> indexes;
        // The list index records the place in the data, so the sequence of indexes shows how the
        // shuffle arranged the outfits.
        for (const MAZDescription& outfit : *m_Factory.GetOutfits(m_Female))
            indexes.push_back(outfit.m_ListIndex);
        return indexes;
    };
    const std::vector<int> first = order(1);
    // The same seed must give the same order although the list was already shuffled once. This
    // relies on each update shuffling from the data order and not from the order left by the last
    // one.
    EXPECT_EQ(order(1), first);
    bool moved = false;
    // Three outfits have just six orders, so a single other seed could give the same one by
    // chance. Seeds 2 to 19 are tried until one differs.
    for (uint32_t seed = 2; seed < 20 && !moved; ++seed)
        moved = order(seed) != first;
    EXPECT_TRUE(moved) << "no seed shuffled the outfits into another order";
}

TEST_F(TinyMAZ, OutfitsByShopKindAndTrigger)
{
    struct Case {
        const char* shop;
        MAZDescription::Type kind;
        bool partyTriggered;
        // A set, because the outfit lists are shuffled and the order of the result is not fixed.
        std::set<std::string> outfits;
    };
    // Shop, kind and event must all agree. The party outfit appears under either of its shops once
    // its event is triggered and under neither before that, while the casual one needs no event.
    const Case cases[] = {
        // The naked outfit is neither user-selectable nor of the default kind.
        { "SHOP_MAZ", MAZDescription::Default, false, { "casual" } },
        // The party outfit's additional shop is the appearance shop.
        { "SHOP_MAZ", MAZDescription::Default, true, { "casual", "party" } },
        { "SHOP_CLOTHING", MAZDescription::Default, true, { "party" } },
        { "SHOP_CLOTHING", MAZDescription::Default, false, {} },
        { "SHOP_MAZ", MAZDescription::Naked, true, {} },
        { "SHOP_NONE", MAZDescription::Default, true, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.shop) + (c.partyTriggered ? " triggered" : ""));
        // A local copy that the lambda can capture by value.
        const bool triggered = c.partyTriggered;
        // GetOutfits fills a vector of the caller's, so each row starts with a new one and sees
        // nothing of the row before.
        vnstl::vector<MAZDescription> found;
        m_Factory.GetOutfits(m_Female, found, Symbol(c.shop), c.kind, [triggered](const Symbol& event) {
            return triggered && event == Symbol("EVENT_MAZ_PARTY");
        });
        std::set<std::string> names;
        for (const MAZDescription& outfit : found)
            names.insert(Text(outfit.m_DescId));
        EXPECT_EQ(names, c.outfits);
    }
    // Without a trigger query every event counts as not yet set.
    vnstl::vector<MAZDescription> found;
    // The party outfit belongs to this shop, as the rows above show, so the missing trigger is
    // what keeps it out.
    m_Factory.GetOutfits(m_Female, found, Symbol("SHOP_CLOTHING"), MAZDescription::Default, {});
    EXPECT_TRUE(found.empty());
}

TEST_F(TinyMAZ, OutfitsAreFoundByIdWithTheirPictures)
{
    const MAZDescription naked = m_Factory.GetOutfit(m_Female, Symbol("naked"));
    EXPECT_EQ(naked.m_Type, MAZDescription::Naked);
    // "none" is a real torso part of the set, which the item filter test looks up by that name.
    // The outfit names it explicitly and does not leave the field empty.
    EXPECT_EQ(Text(naked.m_Torso), "none");
    // The naked outfit comes first in the data, and the shuffle does not change this number.
    EXPECT_EQ(naked.m_ListIndex, 0);
    const MAZDescription party = m_Factory.GetOutfit(m_Female, Symbol("party"));
    EXPECT_EQ(Text(party.m_AdditionalShopId), "SHOP_MAZ");
    // The picture name is built from the model and the list index: party has index 2, so the name
    // ends in "_2". An index that followed the shuffle would show the wrong picture.
    EXPECT_EQ(std::string(MAZModelFactory::GetOutfitThumbnail(party).c_str()),
              "images_maz_adult_female/maz_female_outfits_2.tif");
    // A missing outfit is a default record.
    const MAZDescription missing = m_Factory.GetOutfit(m_Tween, Symbol("party"));
    EXPECT_EQ(missing, MAZDescription());
    // -1 cannot be a place in a list, which sets a default record apart from the outfit at index
    // 0.
    EXPECT_EQ(missing.m_ListIndex, -1);

    // Built in code and not loaded: sex and list index are enough to make the name. Index 7 lies
    // beyond the three outfits of the set, so the number is not checked against the list.
    MAZDescription seventh;
    seventh.m_Sex = MAZDescription::SexFemale;
    seventh.m_ListIndex = 7;
    EXPECT_EQ(std::string(MAZModelFactory::GetOutfitThumbnail(seventh).c_str()),
              "images_maz_adult_female/maz_female_outfits_7.tif");
}

TEST_F(TinyMAZ, UnlockEventsOfPartsThenOutfits)
{
    // The names are compared as an ordered list, so the parts' events must come before the
    // outfits', and an event listed twice would fail too.
    vnstl::vector<Symbol> events;
    m_Factory.GetAllUnlockEvents(events);
    std::vector<std::string> names;
    for (const Symbol& event : events)
        names.push_back(Text(event));
    // Colour records are not looked at: the red hair's event is missing.
    EXPECT_EQ(names, (std::vector<std::string>{ "EVENT_MAZ_FRECKLES", "EVENT_MAZ_PARTY" }));
}

TEST_F(TinyMAZ, ColoursUnlockedAtALevel)
{
    struct Case {
        int level;
        std::vector<std::string> thumbnails;
    };
    // A level lists what unlocks at exactly that level: 5 gives the jacket alone, without the
    // colours of 0 and 4. The higher of the part's and the colour's level counts in these rows.
    // Unlock events play no part, as the red hair and the freckles are listed at 0.
    const Case cases[] = {
        // A colour of negative level follows its part's level 0.
        { 0,
          { "maz_af_hair_bob_brown", "maz_af_hair_bob_red", "maz_af_hair_long_blond", "maz_af_head_plain",
            "maz_af_tee_white", "maz_af_tee_blue", "maz_af_jeans_blue", "maz_af_sneakers_white",
            "maz_af_freckles_brown", "maz_tf_hair_pony_brown", "maz_tf_head_plain", "maz_tf_tee_green",
            "maz_tf_shorts_grey", "maz_tf_sandals_brown" } },
        // The eye of level 3 has no colours, so it lists nothing.
        { 3, {} },
        // A colour's own level above its part's (a colour without a picture).
        { 4, { "" } },
        // A colour of level 0 on a part of level 5.
        { 5, { "maz_af_jacket_black" } },
        { 6, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        std::vector<std::string> thumbnails;
        // The call takes no base model, so the adult pictures and the tween ones come back in one
        // list, adult first.
        for (const MAZModelFactory::Thumbnail& thumbnail : m_Factory.GetAllThumbnailsUnlockedAtLevel(c.level))
            thumbnails.push_back(thumbnail.first.c_str());
        EXPECT_EQ(thumbnails, c.thumbnails);
    }
    const vnstl::vector<MAZModelFactory::Thumbnail> four = m_Factory.GetAllThumbnailsUnlockedAtLevel(4);
    ASSERT_EQ(four.size(), 1u);
    // The second half of the pair is the colour's description. It identifies the entry as the
    // black hair, which has no picture to tell it by.
    EXPECT_EQ(Text(four[0].second), "STRING_MAZ_HAIR_BLACK");
}

TEST_F(TinyMAZ, ItemFiltersWithLevelsEventsShopsAndInventory)
{
    namespace helpers = qf::app::MAZItemHelpers;
    // Returns the item by value, so the constants below are copies that do not depend on the
    // factory's lists.
    auto item = [this](const MAZDescription::PartType& type, const char* part, const char* color) {
        const MAZItem* found = m_Factory.FindItem(m_Female, type, Symbol(part), Symbol(color));
        EXPECT_NE(found, nullptr) << part;
        return *found;
    };
    const MAZItem bobBrown = item(MAZDescription::HairType, "hair_bob", "hair_brown");
    const MAZItem bobRed = item(MAZDescription::HairType, "hair_bob", "hair_red");
    const MAZItem jacket = item(MAZDescription::TorsoType, "jacket", "torso_black");
    // "none" has no colours, so its one item is found under the empty colour.
    const MAZItem bareTorso = item(MAZDescription::TorsoType, "none", "");
    const MAZItem greenEye = item(MAZDescription::LeftEyeType, "eye_green", "");
    const MAZItem glasses = item(MAZDescription::AccessoryType, "glasses", "");
    // Knows the red hair's event and no other.
    const helpers::TriggerQuery redTriggered = [](const Symbol& event) { return event == Symbol("EVENT_MAZ_HAIR_RED"); };
    struct Case {
        const char* name;
        const MAZItem& item;
        int filter;
        int level;
        bool triggered;
        bool matches;
    };
    // Level 9 is higher than any unlock level used here, so those refusals cannot come from the
    // level. The jacket needs 5 and passes that test at 9, which leaves its random-pickable flag
    // as the reason it is refused.
    const Case cases[] = {
        { "no level check: only an item without event and level", bobBrown, 0, 0, false, true },
        { "no level check refuses an event", bobRed, 0, 9, true, false },
        { "no level check refuses a level", greenEye, 0, 9, false, false },
        { "level reached", greenEye, helpers::kCheckLevel, 3, false, true },
        { "level not reached", greenEye, helpers::kCheckLevel, 2, false, false },
        { "event not triggered", bobRed, helpers::kCheckLevel, 0, false, false },
        { "event triggered", bobRed, helpers::kCheckLevel, 0, true, true },
        { "event ignored", bobRed, helpers::kCheckLevel | helpers::kIgnoreEvents, 0, false, true },
        { "not random-pickable", jacket, helpers::kCheckLevel | helpers::kRandomPickable, 9, false, false },
        { "random-pickable", bobBrown, helpers::kCheckLevel | helpers::kRandomPickable, 0, false, true },
        { "not user-selectable", bareTorso, helpers::kCheckLevel | helpers::kUserSelectable, 0, false, false },
        { "sold by the appearance shop", glasses, helpers::kCheckLevel | helpers::kSoldByMAZShop, 0, false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows not marked as triggered pass an empty query, which must count as "not triggered"
        // and must not be called.
        EXPECT_EQ(helpers::MatchesFlags(c.item, c.filter, c.level, c.triggered ? redTriggered : helpers::TriggerQuery()),
                  c.matches);
    }

    // Random dressing leaves out what the player holds at a Zebcoin price.
    const helpers::ClothingQuery holdsAll = [](const Symbol&, const Symbol&, const Symbol&) { return true; };
    const helpers::ClothingQuery holdsNone = [](const Symbol&, const Symbol&, const Symbol&) { return false; };
    std::vector<std::string> asked;
    // Notes each question and answers that the item is held, so the test can check both the result
    // and what was asked.
    const helpers::ClothingQuery recording = [&asked](const Symbol& type, const Symbol& part, const Symbol& color) {
        asked.push_back(Text(type) + " " + Text(part) + " " + Text(color));
        return true;
    };
    const MAZItem freeTee = item(MAZDescription::TorsoType, "tee", "torso_white");
    // Brown hair costs 40 Zebcoins and the query says it is held, so it is left out. The other
    // tests pass, which means the inventory alone decides.
    EXPECT_FALSE(helpers::IsRandomSelectable(MAZDescription::HairType, bobBrown, recording, 0, true, {}));
    // One entry shows that the query was asked once, with the part type's name first, then the
    // part and the colour.
    EXPECT_EQ(asked, (std::vector<std::string>{ "Hair hair_bob hair_brown" }));
    EXPECT_TRUE(helpers::IsRandomSelectable(MAZDescription::HairType, bobBrown, holdsNone, 0, true, {}));
    EXPECT_TRUE(helpers::IsRandomSelectable(MAZDescription::HairType, bobBrown, {}, 0, true, {}));
    // The tee costs 0 Zebcoins, so it stays selectable although the query claims everything is
    // held.
    EXPECT_TRUE(helpers::IsRandomSelectable(MAZDescription::TorsoType, freeTee, holdsAll, 0, true, {}));
    // A negative price is no price.
    EXPECT_TRUE(helpers::IsRandomSelectable(MAZDescription::AccessoryType, glasses, holdsAll, 0, true, {}));
    // Filter 14 honours events, 30 ignores them.
    EXPECT_FALSE(helpers::IsRandomSelectable(MAZDescription::HairType, bobRed, {}, 0, true, {}));
    // The empty trigger query would refuse the red hair, but with events ignored it is not
    // consulted.
    EXPECT_TRUE(helpers::IsRandomSelectable(MAZDescription::HairType, bobRed, {}, 0, false, {}));
    EXPECT_TRUE(helpers::IsRandomSelectable(MAZDescription::HairType, bobRed, {}, 0, true, redTriggered));
    // Ignoring events does not relax the flags: at level 9 the jacket still fails as not
    // random-pickable.
    EXPECT_FALSE(helpers::IsRandomSelectable(MAZDescription::TorsoType, jacket, {}, 9, false, {}));
}

TEST_F(TinyMAZ, OutfitFiltersWithShopsAndEvents)
{
    namespace helpers = qf::app::MAZItemHelpers;
    const MAZDescription casual = m_Factory.GetOutfit(m_Female, Symbol("casual"));
    const MAZDescription party = m_Factory.GetOutfit(m_Female, Symbol("party"));
    const MAZDescription naked = m_Factory.GetOutfit(m_Female, Symbol("naked"));
    // Answers true for the party outfit's event, the one event these outfits need.
    const helpers::TriggerQuery partyTriggered = [](const Symbol& event) { return event == Symbol("EVENT_MAZ_PARTY"); };
    struct Case {
        const char* name;
        const MAZDescription& outfit;
        int filter;
        bool triggered;
        bool matches;
    };
    // An outfit filter takes no level, so here the level bit just switches on the event test.
    // Without it an outfit that has an event is refused even when the event is triggered, as the
    // party row shows.
    const Case cases[] = {
        { "no event", casual, 0, false, true },
        { "an event without the level bit", party, 0, true, false },
        { "event not triggered", party, helpers::kCheckLevel, false, false },
        { "event triggered", party, helpers::kCheckLevel, true, true },
        { "event ignored", party, helpers::kCheckLevel | helpers::kIgnoreEvents, false, true },
        { "not random-pickable", party, helpers::kCheckLevel | helpers::kIgnoreEvents | helpers::kRandomPickable,
          false, false },
        { "random-pickable and sold here", casual, helpers::kRandomPickable | helpers::kSoldByMAZShop, false, true },
        // Only the shop id counts for the shop bit, not the additional one.
        { "sold elsewhere", party, helpers::kCheckLevel | helpers::kSoldByMAZShop, true, false },
        { "not user-selectable", naked, helpers::kUserSelectable, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // As with the items, an untriggered row passes an empty query.
        EXPECT_EQ(helpers::MatchesFlags(c.outfit, c.filter, c.triggered ? partyTriggered : helpers::TriggerQuery()),
                  c.matches);
    }
    // The braces build a temporary vector for the call. A listed value comes back itself, a
    // missing one gives the first element, and an empty list gives the empty symbol.
    EXPECT_EQ(Text(helpers::GetItem({ Symbol("a"), Symbol("b") }, Symbol("b"))), "b");
    EXPECT_EQ(Text(helpers::GetItem({ Symbol("a"), Symbol("b") }, Symbol("c"))), "a");
    EXPECT_EQ(Text(helpers::GetItem({}, Symbol("c"))), "");
}

} // namespace

namespace {

// A database whose part fields hold values of the wrong types.
class WrongTypedMAZ : public testing::Test {
public:
    void SetUp() override
    {
        m_Root = zt::MakeTempDir("wrongmaz");
        // The data directory has to exist before the test saves its database into it.
        std::filesystem::create_directories(m_Root + "/data");
        qf::VFS::GetVFS()->Clear();
        // One directory serves for both writing and loading: the test saves under "/published" and
        // the factory then reads from there.
        qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), qf::CString(m_Root.c_str()), "/published");
    }
    void TearDown() override { qf::VFS::GetVFS()->Clear(); }

    std::string m_Root;
};

TEST_F(WrongTypedMAZ, AWrongTypedFieldReadsItsDefault)
{
    namespace serialization = qf::serialization;
    serialization::Database database;
    // The struct's name is what makes its objects hair parts, so it must match the part type even
    // though the fields below do not have the expected types.
    serialization::Struct hair = database.CreateStruct("Hair");
    hair.AddField("basemodel", serialization::FieldType(serialization::TYPE_SYMBOL, 0));
    hair.AddField("name", serialization::FieldType(serialization::TYPE_SYMBOL, 0));
    // A float where the other data has a 32-bit integer. The three object fields after it are
    // declared but not set on the part.
    hair.AddField("buy_price_zebcoins", serialization::FieldType(serialization::TYPE_FLOAT, 0));
    hair.AddField("buy_price_lsp", serialization::FieldType(serialization::TYPE_OBJECT, 0));
    hair.AddField("user_selectable", serialization::FieldType(serialization::TYPE_OBJECT, 0));
    hair.AddField("unlock_level", serialization::FieldType(serialization::TYPE_OBJECT, 0));
    hair.AddField("colors", serialization::FieldType(serialization::TYPE_INT32, 0));
    serialization::Array parts =
        database.GetRoot().GetOrCreateArray("parts", serialization::FieldType(serialization::TYPE_OBJECT, 0), 1);
    serialization::Object part = database.CreateObject(hair);
    part.Set("basemodel", Symbol("adult_female"));
    part.Set("name", Symbol("hair_odd"));
    part.Set("buy_price_zebcoins", 12.5f);
    // A plain number in the place of the colour array.
    part.Set("colors", int32_t(7));
    parts.Set(0, part);
    // Outfits that are no objects at all.
    serialization::Array outfits =
        database.GetRoot().GetOrCreateArray("outfits", serialization::FieldType(serialization::TYPE_INT32, 0), 2);
    // The array holds integers and has length 2, but just the first entry is set.
    outfits.Set(0, int32_t(1));
    // Saved before the factory below is created, as AddDatabases can load only what is already on
    // disk.
    ASSERT_TRUE(database.Save("/published/data/maz_adult_female.sb"));

    MAZModelFactory factory;
    factory.AddDatabases();
    // The test writes no file at this path, so no prices are changed, and the items are still
    // expected afterwards.
    factory.ApplyDatabaseUpdate("/published/data/maz_modifications.sb");
    const Symbol female("adult_female");
    // A part without usable colours is found under the empty colour, like the glasses of the tiny
    // set.
    const MAZItem* item = factory.FindItem(female, MAZDescription::HairType, Symbol("hair_odd"), Symbol());
    ASSERT_NE(item, nullptr);
    // "colors" that is no array is no colours: one item, as without the field.
    EXPECT_EQ(factory.GetItems(female, MAZDescription::HairType)->size(), 1u);
    EXPECT_EQ(item->m_LifestylePointPrice, 0);
    // The default is not the same for all fields: an unreadable user-selectable flag counts as
    // true, while the lifestyle price and the unlock level read as 0.
    EXPECT_TRUE(item->m_UserSelectable);
    EXPECT_EQ(item->m_UnlockLevel, 0);
    EXPECT_TRUE(factory.GetPartColors(female, MAZDescription::HairType, Symbol("hair_odd")).empty());
    vnstl::vector<MAZDescription> found;
    // The outfit entries are integers, so this call and the next must get past them without
    // treating them as records.
    factory.GetOutfits(female, found, Symbol("SHOP_MAZ"), MAZDescription::Default, {});
    vnstl::vector<Symbol> events;
    factory.GetAllUnlockEvents(events);
    // The hair part names no event and the outfits are no objects, so there is nothing to collect.
    EXPECT_TRUE(events.empty());
}

} // namespace
