// The save's token table over new games from the published template: the
// refusals and saturation of the count in use, maxima, contexts, and prices
// made free by the current save's free-item tokens.
#include "savegame/SaveGame.h"

#include "savegame/SaveGameTestSupport.h"
#include "TestAppEngine.h"
#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "store/Price.h"
#include "symbols/SymbolConstants.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>

namespace qf::app {
namespace {

using SaveGameTokensTest = test::SaveGameTest;

// Exercises the token table by direct calls on a save, through prices that consult the current
// save, and after a save has been written and loaded again. Each test works on a save of its own
// with token ids of its own, so the counts and maxima it sees are those it put there. Stored
// fields are read through GetTokenObject where no query returns them. The price test also depends
// on scope, because its save is current only while the engine holding it exists.
TEST_F(SaveGameTokensTest, AdjustTokenCountRefusesAsTheTableSaysAndSaturates)
{
    struct Case {
        const char* m_Name;
        int m_Max;
        int m_InUse;
        int m_Delta;
        bool m_Accepted;
        int m_InUseAfter;
    };
    // Each row gives a maximum and a starting count, the delta applied, and the answer and count
    // expected afterwards. A refused row must end with the count it started with.
    const Case cases[] = {
        { "full: no increase", 2, 2, 1, false, 2 },
        { "full: a decrease", 2, 2, -1, true, 1 },
        { "none in use: no decrease", 2, 0, -1, false, 0 },
        { "below 0: refused whole", 2, 1, -2, false, 1 },
        { "delta 0", 2, 1, 0, false, 1 },
        { "delta 0 without a maximum", 0, 1, 0, false, 1 },
        { "no maximum: any increase", 0, 7, 5, true, 12 },
        { "below the maximum may end above it", 3, 1, 5, true, 6 },
        { "over the maximum already", 3, 4, 1, false, 4 },
        { "saturates at the top", 0, INT_MAX - 1, 5, true, INT_MAX },
        { "the lowest delta from the top", 0, INT_MAX, INT_MIN, false, INT_MAX },
    };
    SaveGame game;
    ASSERT_TRUE(game.IsLoaded());
    // The template may bring tokens of its own, so the size check at the end is relative to this
    // number.
    const int templateTokens = game.GetRoot().GetArray("tokens").Size();
    const Symbol token("TOKEN_TEST_CHAIR");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        // The same token serves every row. Registering it again replaces only the maximum, so the
        // row's starting count has to be written into the object directly, which also allows
        // states such as 4 in use of 3.
        game.RegisterToken(token, c.m_Max, Symbol(TOKEN_CONTEXT_FREE));
        ASSERT_TRUE(game.GetTokens().GetTokenObject(token).Set<int32_t>("tokens_in_use", c.m_InUse));
        EXPECT_EQ(game.AdjustTokenCount(token, c.m_Delta), c.m_Accepted);
        EXPECT_EQ(game.GetTokenCount(token, Symbol()), c.m_InUseAfter);
    }
    // Eleven registrations of one id must have added a single element.
    EXPECT_EQ(game.GetRoot().GetArray("tokens").Size(), templateTokens + 1) << "one object per token id";
    // Neither an unknown id nor the empty one may be counted, and the refused call must not
    // register the unknown id either.
    EXPECT_FALSE(game.AdjustTokenCount(Symbol("TOKEN_TEST_UNKNOWN"), 1));
    EXPECT_FALSE(game.AdjustTokenCount(Symbol(), 1));
    EXPECT_FALSE(game.TokenRegistered(Symbol("TOKEN_TEST_UNKNOWN")));
}

TEST_F(SaveGameTokensTest, RegisteringKeepsTheCountAndContextsFilterIt)
{
    SaveGame game;
    const Symbol token("TOKEN_TEST_HAT");
    const Symbol clothing(TOKEN_CONTEXT_CLOTHING);
    const Symbol free(TOKEN_CONTEXT_FREE);
    EXPECT_FALSE(game.GetTokens().GetTokenObject(token).IsValid());
    EXPECT_EQ(game.GetTokenCount(token, Symbol()), 0);

    game.RegisterToken(token, 2, clothing);
    ASSERT_TRUE(game.TokenRegistered(token));
    EXPECT_EQ(game.GetTokenCount(token, Symbol()), 0) << "a new token has none in use";
    EXPECT_TRUE(game.AdjustTokenCount(token, 1));
    EXPECT_EQ(game.GetTokenCount(token, clothing), 1);
    // The token is registered for clothing, so asking in the free context gives 0 although one is
    // in use. The empty context on the next line skips that comparison.
    EXPECT_EQ(game.GetTokenCount(token, free), 0);
    EXPECT_EQ(game.GetTokenCount(token, Symbol()), 1);

    // Registering again moves the maximum and the context, not the count.
    game.RegisterToken(token, 5, free);
    const serialization::Object object = game.GetTokens().GetTokenObject(token);
    // The default of -1 tells a missing field from a stored 0, which a default of 0 would hide.
    EXPECT_EQ(object.Get<int32_t>("max_count", -1), 5);
    EXPECT_EQ(object.Get<Symbol>("context"), free);
    EXPECT_EQ(game.GetTokenCount(token, free), 1);
    EXPECT_EQ(game.GetTokenCount(token, clothing), 0);

    // Measured after the token above was added, so only the empty id could change the size.
    const int before = game.GetRoot().GetArray("tokens").Size();
    game.RegisterToken(Symbol(), 3, free);
    EXPECT_EQ(game.GetRoot().GetArray("tokens").Size(), before) << "the empty id registers nothing";
}

TEST_F(SaveGameTokensTest, MaximumMovesNeverBelowZeroAndRegistersOnlyOnAnIncrease)
{
    SaveGame game;
    const Symbol token("TOKEN_TEST_LAMP");
    // A decrease or a delta of 0 on an unknown token must not create it.
    game.GetTokens().AdjustTokenMaxCount(token, -2);
    game.GetTokens().AdjustTokenMaxCount(token, 0);
    EXPECT_FALSE(game.TokenRegistered(token));

    game.GetTokens().AdjustTokenMaxCount(token, 3);
    ASSERT_TRUE(game.TokenRegistered(token));
    EXPECT_EQ(game.GetTokens().GetTokenObject(token).Get<int32_t>("max_count", -1), 3);
    // Registration by way of the maximum has no context to pass on, so the stored one is the empty
    // symbol.
    EXPECT_EQ(game.GetTokens().GetTokenObject(token).Get<Symbol>("context"), Symbol());
    EXPECT_TRUE(game.GetTokens().IsTokenFree(token));

    // 3 - 5 would be -2; the stored maximum stops at 0.
    game.GetTokens().AdjustTokenMaxCount(token, -5);
    EXPECT_EQ(game.GetTokens().GetTokenObject(token).Get<int32_t>("max_count", -1), 0);
    // The first call lifts the maximum from 0 to INT_MAX. The second would double it, which fits
    // the 64-bit sum but not the field, so the value must stay at INT_MAX.
    game.GetTokens().AdjustTokenMaxCount(token, INT_MAX);
    game.GetTokens().AdjustTokenMaxCount(token, INT_MAX);
    EXPECT_EQ(game.GetTokens().GetTokenObject(token).Get<int32_t>("max_count", -1), INT_MAX) << "saturates";
}

TEST_F(SaveGameTokensTest, FreeWhileFewerThanTheMaximumAreInUse)
{
    SaveGame game;
    const Symbol token("TOKEN_TEST_SOFA");
    EXPECT_FALSE(game.GetTokens().IsTokenFree(token));
    game.RegisterToken(token, 0, Symbol(TOKEN_CONTEXT_FREE));
    EXPECT_FALSE(game.GetTokens().IsTokenFree(token)) << "a maximum of 0 is never free";
    // With a maximum of 0 the count may still rise to 5, since that maximum does not limit
    // increases, but the token is not free before or after.
    EXPECT_TRUE(game.AdjustTokenCount(token, 5));
    EXPECT_FALSE(game.GetTokens().IsTokenFree(token));

    // The count of 5 is kept under the new maximum of 6, so one more fits. The next increase makes
    // it 6 of 6 and the token is no longer free.
    game.RegisterToken(token, 6, Symbol(TOKEN_CONTEXT_FREE));
    EXPECT_TRUE(game.GetTokens().IsTokenFree(token));
    EXPECT_TRUE(game.AdjustTokenCount(token, 1));
    EXPECT_FALSE(game.GetTokens().IsTokenFree(token));
}

TEST_F(SaveGameTokensTest, PricesAreFreeThroughTheCurrentSavesTokens)
{
    serialization::Database prices;
    serialization::Object entry = prices.CreateObject();
    // The price entry carries the same symbol that is registered as a token below; that shared id
    // is what ties the price to the token.
    entry.Set("typeid", Symbol("OBJECT_TEST_FREE_CHAIR"));
    entry.Set<int32_t>("buy_price_zebcoins", 40);
    const Price price(entry, 0);
    const CurrencyValue full { 40, 0, 0 };

    auto game = std::make_shared<SaveGame>();
    ASSERT_TRUE(game->IsLoaded());
    game->RegisterToken(Symbol("OBJECT_TEST_FREE_CHAIR"), 2, Symbol(TOKEN_CONTEXT_FREE));
    ASSERT_TRUE(game->AdjustTokenCount(Symbol("OBJECT_TEST_FREE_CHAIR"), 1));
    // Without a layer host holding the save, no save is asked.
    EXPECT_EQ(price.GetCost(false), full);
    EXPECT_EQ(price.GetFreeTokenCount(), 0);
    {
        // The inner scope limits how long the engine lives, so the checks before and after it run
        // without a current save.
        TestAppEngine engine;
        engine.SetSaveGame(game);
        // The count in the free context is the free items held.
        EXPECT_EQ(price.GetFreeTokenCount(), 1);
        EXPECT_EQ(price.GetCost(false), CurrencyValue::Free);
        // With true the full price comes back even while a free item is held.
        EXPECT_EQ(price.GetCost(true), full);
        // The shop cart takes the free item: none left, the price is back,
        // though the token's maximum would allow more.
        ASSERT_TRUE(game->AdjustTokenCount(Symbol("OBJECT_TEST_FREE_CHAIR"), -1));
        EXPECT_EQ(price.GetCost(false), full);
        ASSERT_TRUE(game->AdjustTokenCount(Symbol("OBJECT_TEST_FREE_CHAIR"), 1));
        EXPECT_EQ(price.GetCost(false), CurrencyValue::Free);
        // A token of another context holds no free items.
        game->RegisterToken(Symbol("OBJECT_TEST_FREE_CHAIR"), 2, Symbol(TOKEN_CONTEXT_CLOTHING));
        EXPECT_EQ(price.GetCost(false), full);
    }
    // The save is still alive through `game`, but the engine that made it current is gone, so the
    // price no longer sees any token.
    EXPECT_EQ(price.GetCost(false), full);
}

TEST_F(SaveGameTokensTest, TableIsMadeOnReadingAndSurvivesSavingAndLoading)
{
    WriteGeneration([](SaveGame& game) {
        // Removing the template's table makes the query on the next line create it. The check
        // after that proves that a read is enough, before any token is registered.
        game.GetRoot().Unset("tokens");
        EXPECT_FALSE(game.TokenRegistered(Symbol("TOKEN_TEST_BOOTS")));
        ASSERT_TRUE(game.GetRoot().GetArray("tokens").IsValid());
        game.RegisterToken(Symbol("TOKEN_TEST_BOOTS"), 4, Symbol(TOKEN_CONTEXT_CLOTHING));
        ASSERT_TRUE(game.AdjustTokenCount(Symbol("TOKEN_TEST_BOOTS"), 3));
    });
    const std::shared_ptr<SaveGame> loaded = LoadOne();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetTokenCount(Symbol("TOKEN_TEST_BOOTS"), Symbol(TOKEN_CONTEXT_CLOTHING)), 3);
    // Three of four in use leaves the token free, which shows that the maximum was loaded as well
    // as the count.
    EXPECT_TRUE(loaded->GetTokens().IsTokenFree(Symbol("TOKEN_TEST_BOOTS")));
}

} // namespace
} // namespace qf::app
