// The item and outfit filters as one table of filter bits over items made in
// code, the clothing inventory's part in the part-type check, and an outfit
// whose data leaves its flags out.
#include "maz/MAZItemHelpers.h"

#include "maz/MAZDescription.h"
#include "maz/MAZModelFactory.h"
#include "qf/serialization/Database.h"
#include "qf/serialization/Object.h"
#include "symbols/SymbolConstants.h"

#include <gtest/gtest.h>

#include <memory>

namespace qf::app {
namespace {

namespace helpers = MAZItemHelpers;

// An item with the flags of a plain list entry; the shop id needs a record.
MAZItem MakeItem(bool userSelectable, bool randomPickable, int unlockLevel, const char* unlockEvent)
{
    MAZItem item;
    item.m_Name = Symbol("hair_bob");
    item.m_Color = Symbol("hair_brown");
    item.m_UserSelectable = userSelectable;
    item.m_RandomPickable = randomPickable;
    item.m_UnlockLevel = unlockLevel;
    // An event makes the item fail a filter without the level bit, so the rows that test flags or
    // shop alone use items built without one.
    item.m_UnlockEvent = Symbol(unlockEvent);
    return item;
}

TEST(MAZItemHelpers, ItemFilterBitsOverFlagsShopLevelAndEvent)
{
    serialization::Database database;
    serialization::Object soldHere = database.CreateObject();
    // MatchesFlags reads the shop id from the part record, not from a member of the item, so the
    // shop rows need real objects. They belong to this database, which stays in scope for the
    // whole test.
    soldHere.Set("shop_id", Symbol(SHOP_MAZ));
    serialization::Object soldElsewhere = database.CreateObject();
    soldElsewhere.Set("shop_id", Symbol("SHOP_CLOTHING"));

    MAZItem plain = MakeItem(true, true, 0, "");
    // The two shop items are copies of the plain one, so the record is the sole difference between
    // the three and a shop row can fail for no other reason.
    MAZItem inShop = plain;
    inShop.m_PartRecord = soldHere;
    MAZItem inOtherShop = plain;
    inOtherShop.m_PartRecord = soldElsewhere;
    const MAZItem levelFive = MakeItem(true, true, 5, "");
    const MAZItem behindEvent = MakeItem(true, true, 0, "EVENT_MAZ_TEST");
    const MAZItem notRandom = MakeItem(true, false, 0, "");
    const MAZItem notSelectable = MakeItem(false, true, 0, "");
    // Answers true for the one event that behindEvent carries, so a row marked as triggered also
    // checks that the item's own event is what gets asked.
    const helpers::TriggerQuery triggered = [](const Symbol& event) { return event == Symbol("EVENT_MAZ_TEST"); };

    using namespace helpers;
    const struct {
        const char* m_Name;
        // A reference, so the items above must outlive the table.
        const MAZItem& m_Item;
        int m_Filter;
        int m_Level;
        bool m_Triggered;
        bool m_Matches;
    } cases[] = {
        { "without the shop bit any shop passes", inOtherShop, 0, 0, false, true },
        { "shop bit: sold here", inShop, kSoldByMAZShop, 0, false, true },
        { "shop bit: sold elsewhere", inOtherShop, kSoldByMAZShop, 0, false, false },
        { "shop bit: no shop id", plain, kSoldByMAZShop, 0, false, false },
        { "random bit", notRandom, kRandomPickable, 0, false, false },
        { "random bit, random-pickable", plain, kRandomPickable, 0, false, true },
        { "user bit", notSelectable, kUserSelectable, 0, false, false },
        { "user bit, selectable", plain, kUserSelectable, 0, false, true },
        { "a level without the level bit, even at that level", levelFive, kIgnoreEvents, 5, false, false },
        { "level bit at the unlock level", levelFive, kCheckLevel | kIgnoreEvents, 5, false, true },
        { "level bit below the unlock level", levelFive, kCheckLevel | kIgnoreEvents, 4, false, false },
        { "an event without the level bit, even triggered", behindEvent, 0, 0, true, false },
        { "level bit, event not triggered", behindEvent, kCheckLevel, 0, false, false },
        { "level bit, event triggered", behindEvent, kCheckLevel, 0, true, true },
        { "level and ignore bits, event not triggered", behindEvent, kCheckLevel | kIgnoreEvents, 0, false, true },
        { "the flag tests come before the unlock test", notSelectable, kUserSelectable | kCheckLevel, 9, true,
          false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_Name);
        // The nullptr branch converts to an empty TriggerQuery, so the untriggered rows also cover
        // the case of no query at all.
        EXPECT_EQ(helpers::MatchesFlags(c.m_Item, c.m_Filter, c.m_Level, c.m_Triggered ? triggered : nullptr),
                  c.m_Matches);
    }
}

TEST(MAZItemHelpers, AnOwnedItemWithAZebcoinPriceFailsThePartTypeCheck)
{
    const helpers::ClothingQuery owns = [](const Symbol& type, const Symbol& part, const Symbol& colour) {
        // All three arguments are compared, so the check fails if the overload passes the type,
        // part and colour in another order or takes them from elsewhere.
        return type == MAZDescription::HairType.GetName() && part == Symbol("hair_bob") &&
               colour == Symbol("hair_brown");
    };
    const helpers::ClothingQuery ownsNothing = [](const Symbol&, const Symbol&, const Symbol&) { return false; };
    MAZItem priced = MakeItem(true, true, 0, "");
    priced.m_ZebcoinPrice = 100;
    // Copied after the price is set and then put back to 0, so price alone separates the two
    // items: with the same owner query, 100 is refused and 0 passes.
    MAZItem free = priced;
    free.m_ZebcoinPrice = 0;
    // The level bit is set and both items have level 0 and no event, so the item filter passes in
    // each row and the inventory decides the result.
    const int filter = helpers::kUserSelectable | helpers::kCheckLevel;
    const struct {
        const char* m_Name;
        const MAZItem& m_Item;
        // The nullptr row binds this reference to a temporary empty query. Brace initialisation of
        // the aggregate extends the temporary's life to that of the table, so the loop can still
        // read it.
        const helpers::ClothingQuery& m_Inventory;
        bool m_Matches;
    } cases[] = {
        { "owned, priced", priced, owns, false },
        { "not owned, priced", priced, ownsNothing, true },
        { "owned, free", free, owns, true },
        { "no inventory, priced", priced, nullptr, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_Name);
        EXPECT_EQ(helpers::MatchesFlags(MAZDescription::HairType, c.m_Item, c.m_Inventory, 0, filter, {}),
                  c.m_Matches);
    }
}

TEST(MAZItemHelpers, AnOutfitWhoseDataLeavesOutRandomPickableFailsTheRandomBit)
{
    serialization::Database database;
    serialization::Object stored = database.CreateObject();
    // The two flags and the unlock event are left unset here, so the outfit takes whatever
    // Deserialize gives for absent fields.
    stored.Set("desc_id", Symbol("casual"));
    stored.Set("shop_id", Symbol(SHOP_MAZ));
    MAZDescription outfit;
    MAZDescription::Deserialize(outfit, stored, 0);
    // An absent random-pickable flag reads as false, while the next check shows that an absent
    // user-selectable flag reads as true.
    EXPECT_FALSE(helpers::MatchesFlags(outfit, helpers::kRandomPickable, {}));
    // Bits 4 and 1 give filter 5. The level bit is not in it, so this also needs the outfit to
    // have no unlock event.
    EXPECT_TRUE(helpers::MatchesFlags(outfit, helpers::kUserSelectable | helpers::kSoldByMAZShop, {}));
}

TEST(MAZItemHelpers, GetItemAnswersTheValueOrTheFirstOrEmpty)
{
    const vnstl::vector<Symbol> abc = { Symbol("a"), Symbol("b"), Symbol("c") };
    // "d" is not in the list, so the answer falls back to the first element, "a"; "b" below is
    // found and comes back unchanged.
    EXPECT_TRUE(helpers::GetItem(abc, Symbol("d")) == Symbol("a"));
    EXPECT_TRUE(helpers::GetItem(abc, Symbol("b")) == Symbol("b"));
    EXPECT_TRUE(helpers::GetItem({}, Symbol("b")) == Symbol());
}

} // namespace
} // namespace qf::app
