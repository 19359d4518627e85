// Purchase restores and the consumable refund over new games from the
// published template: each pack recorded once, and the extinguishers and
// herbicides held refunded at their price with the inventory left alone;
// gift and pack fields of the wrong kind in a damaged save.
#include "savegame/SaveGame.h"

#include "savegame/HouseRecordTestSupport.h"
#include "savegame/ObjectFactory.h"
#include "savegame/SaveGameTestSupport.h"
#include "TestAppEngine.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "store/CurrencyValue.h"
#include "symbols/SymbolConstants.h"

#include "TestSupport.h"
#include "symbols/UpdatableDatabase.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace qf::app {
namespace {

// Tests that need prices call LoadConsumableTypes() themselves; the others run without a factory,
// which the refund code has to cope with as well.
class SaveGamePurchasesTest : public test::SaveGameTest {
protected:
    void TearDown() override
    {
        // Released ahead of the base teardown. Left to the fixture's destructor, the factory would
        // outlive whatever the base class takes down.
        m_Factory.reset();
        test::SaveGameTest::TearDown();
    }

    // Extinguishers and herbicides priced in each currency, as the game's
    // object factory.
    void LoadConsumableTypes()
    {
        // OBJECT_HERBICIDE_1 is left out on purpose, so that one refunded name has no definition
        // to find.
        test::HouseObjectTypesBuilder types;
        types.AddPricedType("OBJECT_FIRE_EXTINGUISHER_1", nullptr, 100, 1);
        // Priced in lifestyle points alone, which sends the refund down its points branch at 5 an
        // item.
        types.AddType("OBJECT_FIRE_EXTINGUISHER_2").Set<int32_t>("buy_price_lsp", 5);
        serialization::Object third = types.AddPricedType("OBJECT_FIRE_EXTINGUISHER_3", nullptr, 70, 1);
        // With a third-currency price beside the 70, the refund takes the points branch. The
        // points price there is 0, so the 70 is not paid.
        third.Set<int32_t>("buy_price_currency3", 2);
        types.AddPricedType("OBJECT_HERBICIDE_2", nullptr, 30, 1);
        types.AddPricedType("OBJECT_HERBICIDE_3", nullptr, 1000, 1);
        ASSERT_TRUE(zt::WriteFile(m_Root + "/tmp/consumable_types.sb", types.Image()));
        // The factory has to exist before the reload, because the types are loaded into the
        // database it owns.
        m_Factory = std::make_unique<ObjectFactory>();
        ASSERT_TRUE(m_Factory->GetObjectsDatabase().Reload(CString("/tmp/consumable_types.sb")));
    }

    std::unique_ptr<ObjectFactory> m_Factory;
};

TEST_F(SaveGamePurchasesTest, EachPackIsRecordedOnce)
{
    SaveGame game;
    ASSERT_TRUE(game.IsLoaded());
    // An index is only compared for equality, so 0 and negative numbers are packs like any other
    // and none of them means "no pack".
    EXPECT_TRUE(game.GetPurchases().MarkMTXPackRestored(7));
    EXPECT_FALSE(game.GetPurchases().MarkMTXPackRestored(7));
    EXPECT_TRUE(game.GetPurchases().MarkMTXPackRestored(0));
    EXPECT_TRUE(game.GetPurchases().MarkMTXPackRestored(-3));
    EXPECT_FALSE(game.GetPurchases().MarkMTXPackRestored(0));
    // Five calls leave three elements, in the order first granted: 7, 0, -3. A refused call
    // appends nothing.
    const serialization::Array packs = game.GetRoot().GetArray("mtx_restore_packs");
    ASSERT_EQ(packs.Size(), 3);
    EXPECT_EQ(packs.Get<int32_t>(0, -1), 7);
    EXPECT_EQ(packs.Get<int32_t>(2, -1), -3);

    // With the list gone, the save has no memory of pack 7, so the pack counts as new again.
    game.GetRoot().Unset("mtx_restore_packs");
    EXPECT_TRUE(game.GetPurchases().MarkMTXPackRestored(7)) << "a save without the array gains it";
    EXPECT_FALSE(game.GetPurchases().MarkMTXPackRestored(7));
}

// A damaged save with an array of objects where the social gifts' object
// and the pack list belong: each is replaced on first use and then works.
TEST_F(SaveGamePurchasesTest, GiftAndPackFieldsOfTheWrongKindAreReplaced)
{
    // Pairs a root field to damage with the calls that must recover from it.
    struct Case {
        const char* m_Field;
        std::function<void(SaveGame&)> m_Check;
    };
    const Case cases[] = {
        { "mtx_restore_packs",
          [](SaveGame& game) {
              EXPECT_TRUE(game.GetPurchases().MarkMTXPackRestored(4));
              // This second call fails only if the replacement array was stored back in the root.
              // A list kept in a local alone would answer true again.
              EXPECT_FALSE(game.GetPurchases().MarkMTXPackRestored(4)) << "the pack was recorded";
          } },
        { "social_gifts",
          [](SaveGame& game) {
              // The read comes first, so the getter meets the damaged field before any setter has
              // had a chance to replace it.
              EXPECT_FALSE(game.GetSocialGifts().GetSocialGiftUnlocked(1));
              game.GetSocialGifts().SetSocialGiftUnlocked(1);
              EXPECT_TRUE(game.GetSocialGifts().GetSocialGiftUnlocked(1));
              game.GetSocialGifts().ForceSocialGift();
              EXPECT_TRUE(game.GetRoot().GetObject("social_gifts").HasField("social_gift_nexttime"));
          } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Field);
        SaveGame game;
        serialization::Database& database = game.GetDatabase();
        // Set before the first use, so the check's own calls are what find the wrong kind.
        ASSERT_TRUE(game.GetRoot().Set(
            c.m_Field, database.CreateArray(serialization::FieldType(serialization::TYPE_OBJECT, 0), 2)));
        c.m_Check(game);
    }
}

TEST_F(SaveGamePurchasesTest, RestoredPacksSurviveSavingAndLoading)
{
    // The mark is made in the game that gets written, so the refusal of pack 5 below can only come
    // from the stored list.
    WriteGeneration([](SaveGame& game) { EXPECT_TRUE(game.GetPurchases().MarkMTXPackRestored(5)); });
    const std::shared_ptr<SaveGame> loaded = LoadOne();
    ASSERT_NE(loaded, nullptr);
    EXPECT_FALSE(loaded->GetPurchases().MarkMTXPackRestored(5));
    EXPECT_TRUE(loaded->GetPurchases().MarkMTXPackRestored(6));
}

TEST_F(SaveGamePurchasesTest, RefundPaysHeldConsumablesAtTheirPriceAndKeepsTheInventory)
{
    LoadConsumableTypes();
    SaveGame game;
    Inventory& inventory = game.GetInventory();
    // Balances are taken as a baseline, so the test does not depend on what a new game starts
    // with.
    const int money = game.GetMoney();
    const int points = game.GetLifestylePoints();
    EXPECT_FALSE(game.GetPurchases().RefundConsumables()) << "nothing held";

    inventory.SetQuantity(Symbol("OBJECT_FIRE_EXTINGUISHER_1"), 2);
    inventory.SetQuantity(Symbol("OBJECT_FIRE_EXTINGUISHER_2"), 3);
    // The third currency in the price: refunded as lifestyle points, of
    // which it has none.
    inventory.SetQuantity(Symbol("OBJECT_FIRE_EXTINGUISHER_3"), 4);
    // Not defined: passed over.
    inventory.SetQuantity(Symbol("OBJECT_HERBICIDE_1"), 9);
    inventory.SetQuantity(Symbol("OBJECT_HERBICIDE_2"), 1);
    // This type is defined at 1000, so without the check for a positive quantity the refund would
    // take 2000 away.
    inventory.SetQuantity(Symbol("OBJECT_HERBICIDE_3"), -2);

    EXPECT_TRUE(game.GetPurchases().RefundConsumables());
    // 200 for the first extinguisher and 30 for the herbicide. The 4 * 70 of the third
    // extinguisher must not show up here.
    EXPECT_EQ(game.GetMoney(), money + 2 * 100 + 30);
    EXPECT_EQ(game.GetLifestylePoints(), points + 3 * 5);
    // Quantities stay as they were, so nothing in the inventory marks the refund as paid, and a
    // second call would pay again.
    EXPECT_EQ(inventory.GetQuantity(Symbol("OBJECT_FIRE_EXTINGUISHER_1")), 2);
    EXPECT_EQ(inventory.GetQuantity(Symbol("OBJECT_FIRE_EXTINGUISHER_2")), 3);
    EXPECT_EQ(inventory.GetQuantity(Symbol("OBJECT_HERBICIDE_1")), 9);
}

TEST_F(SaveGamePurchasesTest, RefundIgnoresAFreeItemTokenOfTheType)
{
    LoadConsumableTypes();
    auto game = std::make_shared<SaveGame>();
    TestAppEngine engine;
    // The price lookup has to reach this game's tokens, so the game is made the engine's current
    // one.
    engine.SetSaveGame(game);
    const Symbol type("OBJECT_FIRE_EXTINGUISHER_1");
    game->GetInventory().SetQuantity(type, 2);
    game->RegisterToken(type, 5, Symbol(TOKEN_CONTEXT_FREE));
    ASSERT_TRUE(game->AdjustTokenCount(type, 1)) << "one free item held";
    // Proves that the token does make the ordinary price free. Without this, the test could pass
    // with a token that has no effect.
    ASSERT_EQ(m_Factory->GetObjectType(type)->m_Price.GetCost(false), CurrencyValue::Free);
    const int money = game->GetMoney();
    EXPECT_TRUE(game->GetPurchases().RefundConsumables());
    EXPECT_EQ(game->GetMoney(), money + 200);
}

TEST_F(SaveGamePurchasesTest, RefundWithoutAnObjectFactoryRefundsNothing)
{
    // LoadConsumableTypes() is not called, so each type's definition is null and the held items
    // are passed over.
    SaveGame game;
    game.GetInventory().SetQuantity(Symbol("OBJECT_FIRE_EXTINGUISHER_1"), 2);
    const int money = game.GetMoney();
    EXPECT_FALSE(game.GetPurchases().RefundConsumables());
    EXPECT_EQ(game.GetMoney(), money);
}

} // namespace
} // namespace qf::app
