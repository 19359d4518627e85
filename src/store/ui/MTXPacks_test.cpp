// The purchase packs: amounts by level, packs built from store items and their
// "item.sb" (kinds and bonuses bound by name, owned, too new and unreadable
// items skipped), and the restore of earlier purchases with its boxes.
#include "store/ui/MTXPacks.h"

#include "MTXStoreTestSupport.h"
#include "data/Triggers.h"
#include "savegame/SaveGamePurchases.h"
#include "store/InventoryPackData.h"
#include "symbols/SymbolConstants.h"
#include "ui/StringHelper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using test::MakeStoreItem;
using test::MakeStoreItemWithFiles;
using test::MTXItemRow;

// An override row holds a level, Zebcoins and points. It applies once the player's level reaches
// the first number, and a zero amount in it leaves the earlier amount standing. At level 7 the row
// {5, 0, 20} gives 500 Zebcoins and 20 points; at level 12 the row {10, 900, 0} raises the
// Zebcoins to 900 while the 20 points from level 5 still hold.
TEST(MTXPacksItemPack, LevelOverridesUpToThePlayersLevelWinWhenNotZero)
{
    const zorb::StoreItem item = MakeStoreItem(1, MTXItemRow{.m_Zebcoins = 500, .m_LifestylePoints = 10,
                                                              .m_LevelOverrides = {{5, 0, 20}, {10, 900, 0}}});
    const MTXPacks::PackData data(item);
    ASSERT_TRUE(data.IsValid());
    const MTXPacks::ItemPack pack = data.CreatePack(item);
    struct Case {
        int m_Level;
        int m_Zebcoins;
        int m_LifestylePoints;
    };
    // The levels lie on both sides of the first threshold and exactly on both, so a comparison
    // that is off by one fails at 4, 5 or 10.
    for (const Case& c : {Case{1, 500, 10}, Case{4, 500, 10}, Case{5, 500, 20}, Case{7, 500, 20},
                          Case{10, 900, 20}, Case{12, 900, 20}}) {
        EXPECT_EQ(pack.GetZebcoinsAtLevel(c.m_Level), c.m_Zebcoins) << "level " << c.m_Level;
        EXPECT_EQ(pack.GetLSPAtLevel(c.m_Level), c.m_LifestylePoints) << "level " << c.m_Level;
    }
}

// An item stores its kind and bonus as positions in name lists carried by its own data, and those
// positions need not equal the values of the C++ enums. "Best_Value" is stored as 4 and has to
// come out as 7, "Off" is stored as 0 and has to come out as 2, so a plain cast of the stored
// number fails here.
TEST(MTXPacksItemPack, KindsAndBonusesAreBoundByName)
{
    struct Case {
        const char* m_Type;
        const char* m_Bonus;
        MTXPacks::BuyStyle m_Style;
        MTXPacks::BonusType m_BonusType;
    };
    // The last row covers two kinds of failure. "Unheard" is in the item's own list but is no kind
    // the packs know, while "Unknown" is not in the bonus list at all, so its stored position, 5 +
    // 3 = 8, lies past the end. Both end as the invalid value, whereas a missing bonus enum and
    // the name "None" both mean no bonus.
    for (const Case& c : {Case{"Zebcoins", "Save", MTXPacks::BUY_STYLE_ZEBCOINS, MTXPacks::BonusType(3)},
                          Case{"LifestylePoints", "Best_Value", MTXPacks::BUY_STYLE_LIFESTYLE_POINTS,
                               MTXPacks::BonusType(7)},
                          Case{"Special", "Off", MTXPacks::BUY_STYLE_SPECIAL, MTXPacks::BonusType(2)},
                          Case{"LevelUpOffer", nullptr, MTXPacks::BUY_STYLE_LEVEL_UP_OFFER, MTXPacks::BONUS_TYPE_NONE},
                          Case{"Category", "None", MTXPacks::BUY_STYLE_CATEGORY, MTXPacks::BONUS_TYPE_NONE},
                          Case{"Unheard", "Unknown", MTXPacks::BUY_STYLE_INVALID, MTXPacks::BONUS_TYPE_INVALID}}) {
        const zorb::StoreItem item =
            MakeStoreItem(4, MTXItemRow{.m_Type = c.m_Type, .m_BonusType = c.m_Bonus, .m_BonusPercent = 25});
        const MTXPacks::ItemPack pack = MTXPacks::PackData(item).CreatePack(item);
        EXPECT_EQ(pack.m_BuyStyle, c.m_Style) << c.m_Type;
        EXPECT_EQ(pack.m_BonusType, c.m_BonusType) << c.m_Type;
        // A row without a bonus name writes no percentage either, so its 25 never reaches the data
        // and the pack reports 0. With the name "None" the 25 is written and kept, although the
        // type is none.
        EXPECT_EQ(pack.m_BonusPercent, c.m_Bonus ? 25 : 0) << c.m_Type;
        // The sell id and the title come from the store item, as the database inside the archive
        // has neither.
        EXPECT_EQ(pack.m_SellId, 4);
        EXPECT_EQ(pack.m_Title, L"Pack 4");
    }
}

class MTXPacksTest : public test::MTXStoreTest {
protected:
    // Keeps the first value of the events of type 90000 in the order they were logged, so
    // comparing the result with a list checks order and count as well as the texts.
    std::vector<std::wstring> InvalidItemTelemetry() const
    {
        std::vector<std::wstring> values;
        for (const zorb::TelemetryEvent& event : m_Telemetry.Events())
            if (event.m_EventType == 90000)
                values.push_back(event.m_Value1);
        return values;
    }
    // The restore's closing box body, or empty.
    Symbol LastBody() const { return m_Boxes.m_Boxes.empty() ? Symbol() : m_Boxes.m_Boxes.back().m_Body; }
};

// Extraction leaves items out in two ways. Unreadable ones are reported by telemetry, while
// readable ones that are owned, too new or of an unwanted kind are dropped without that event. The
// exact comparison of both the kept ids and the telemetry tells the two apart.
TEST_F(MTXPacksTest, ExtractionKeepsPacksOfKindsOneToFourBySellId)
{
    // Has to be active before extraction, because item 5 names this unlock and is to be dropped as
    // already owned.
    Triggers::Get().AddPermanent(Symbol("UNLOCK_OWNED"));
    MTXPacks packs;
    // Items 2, 3 and 4 fail at successive stages: no archive, an archive without "item.sb", and an
    // "item.sb" whose four bytes are no database. Items 5 to 8 read well but are owned, ask for
    // version 99999, or have the kind "Category" or an unknown one. That leaves 1, 9 and 10, with
    // sell id 1 given twice.
    const Ref<zorb::GetStoreItemsFuture> catalogue = test::MakeCatalogue({
        MakeStoreItem(1, MTXItemRow{.m_Type = "Zebcoins", .m_Zebcoins = 100}),
        MakeStoreItemWithFiles(2, {}),
        MakeStoreItemWithFiles(3, {{"item_screenshot.png", zt::MakePNG(4, 4)}}),
        MakeStoreItemWithFiles(4, {{"item.sb", {1, 2, 3, 4}}}),
        MakeStoreItem(5, MTXItemRow{.m_Type = "Special", .m_Unlock = "UNLOCK_OWNED"}),
        MakeStoreItem(6, MTXItemRow{.m_Type = "Special", .m_MinVersion = 99999}),
        MakeStoreItem(7, MTXItemRow{.m_Type = "Category"}),
        MakeStoreItem(8, MTXItemRow{.m_Type = "Unheard"}),
        MakeStoreItem(9, MTXItemRow{.m_Type = "Special", .m_Unlock = "UNLOCK_NEW", .m_UnlockMessage = "MSG"}),
        MakeStoreItem(1, MTXItemRow{.m_Type = "LifestylePoints", .m_LifestylePoints = 7}),
        MakeStoreItem(10, MTXItemRow{.m_Type = "LevelUpOffer"}),
    });
    packs.ExtractMTXData(catalogue.get());

    std::vector<int> ids;
    for (const auto& [id, pack] : packs.GetPacks())
        ids.push_back(id);
    // Sorted so that the comparison does not depend on the iteration order of the pack container.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int>{1, 9, 10}));
    // The later item of a sell id replaces the earlier one.
    EXPECT_EQ(packs.GetPacks().at(1).m_BuyStyle, MTXPacks::BUY_STYLE_LIFESTYLE_POINTS);
    // An unlock that is not active yet does not hide its pack, and the pack carries both the
    // unlock and its message.
    EXPECT_EQ(packs.GetPacks().at(9).m_Unlock, Symbol("UNLOCK_NEW"));
    EXPECT_EQ(packs.GetPacks().at(9).m_UnlockMessage, Symbol("MSG"));
    EXPECT_EQ(InvalidItemTelemetry(),
              (std::vector<std::wstring>{L"MTX Item 2 invalid", L"MTX Item 3 invalid", L"MTX Item 4 invalid"}));
}

// One restore over a catalogue of three packs; the save may already record
// a pack and the special pack's unlock may already be set.
TEST_F(MTXPacksTest, RestoreGrantsEachNewPackWithAnUnlockOnce)
{
    struct Case {
        const char* m_Name;
        // The sell ids the store reports as bought earlier, which may include ids the catalogue
        // does not have.
        std::vector<int> m_Restored;
        // The ids marked as restored in the save before the restore begins.
        std::vector<int> m_Recorded;
        // Whether the unlock of pack 21 becomes active between the catalogue's answer and the
        // restore's.
        bool m_UnlockOwned;
        const char* m_Body;
        int m_Zebcoins;
        int m_LifestylePoints;
        // Whether the save holds 21 afterwards. This is tested by marking it again, which returns
        // false for an id already recorded; the test itself writes the record, so it has to follow
        // the restore.
        bool m_Recorded21;
    };
    // In the first row pack 20 has no unlock and its 50 Zebcoins are not granted, 99 is not in the
    // catalogue, and 21 grants its 300 and 4, so the total is 300 and not 350. With the trigger
    // owned, 21 grants nothing but is still recorded. A result with ids but no grant says "already
    // done"; an empty one says "none".
    const Case cases[] = {
        {"new", {20, 21, 99}, {}, false, "STRING_MTX_RESTORE_ITEMS_COMPLETE", 300, 4, true},
        {"recorded", {21}, {21}, false, "STRING_MTX_RESTORE_ITEMS_ALREADY_DONE", 0, 0, true},
        {"owned trigger", {21}, {}, true, "STRING_MTX_RESTORE_ITEMS_ALREADY_DONE", 0, 0, true},
        {"only packs without unlock", {20}, {}, false, "STRING_MTX_RESTORE_ITEMS_ALREADY_DONE", 0, 0, false},
        {"empty", {}, {}, false, "STRING_MTX_RESTORE_ITEMS_NONE", 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        // A fresh save with zeroed amounts for each row, so that the totals below equal what this
        // one restore granted and no record from an earlier row counts.
        m_Save = std::make_shared<SaveGame>();
        m_Engine.SetSaveGame(m_Save);
        m_Save->GetProgress().SetMoney(0);
        m_Save->GetProgress().SetLifestylePoints(0);
        // The application outlives the rows, so its counters start again here for the exact counts
        // below.
        m_Application.m_Fetches = 0;
        m_Application.m_Restores = 0;
        for (const int id : c.m_Recorded)
            m_Save->GetPurchases().MarkMTXPackRestored(id);
        m_Application.m_ItemsCallback = {};
        m_Boxes.m_Boxes.clear();
        MTXPacks packs;
        packs.RestorePurchases();
        // The dimming and the loading box are up as soon as the restore is asked for, before any
        // answer has come.
        ASSERT_TRUE(m_Director.m_Background);
        EXPECT_EQ(m_Boxes.m_LoadingCancels.back(), false);
        ASSERT_EQ(m_Application.m_Fetches, 1);
        // The special pack's unlock may become owned after the catalogue.
        m_Application.AnswerCatalogue(test::MakeCatalogue({
                                          MakeStoreItem(20, MTXItemRow{.m_Type = "Zebcoins", .m_Zebcoins = 50}),
                                          MakeStoreItem(21, MTXItemRow{.m_Type = "Special", .m_Zebcoins = 300,
                                                                        .m_LifestylePoints = 4,
                                                                        .m_Unlock = "UNLOCK_RESTORE_TEST"}),
                                      })
                                          .get());
        // Set any earlier, the trigger would make extraction drop pack 21, as it drops owned
        // packs, and the row would test an unknown id instead of an owned unlock.
        if (c.m_UnlockOwned)
            Triggers::Get().AddPermanent(Symbol("UNLOCK_RESTORE_TEST"));
        // Answering the catalogue is what starts the restore; the test makes no call for it in
        // between.
        ASSERT_EQ(m_Application.m_Restores, 1);
        m_Application.AnswerRestore(c.m_Restored);

        EXPECT_EQ(LastBody(), Symbol(c.m_Body));
        EXPECT_EQ(m_Save->GetMoney(), c.m_Zebcoins);
        EXPECT_EQ(m_Save->GetLifestylePoints(), c.m_LifestylePoints);
        // The unlock is active if it was owned before or if pack 21 was granted, and an expected
        // amount above zero stands for the grant.
        EXPECT_EQ(Triggers::Get().IsActive(Symbol("UNLOCK_RESTORE_TEST"), Triggers::s_empty),
                  c.m_UnlockOwned || c.m_Zebcoins > 0);
        // An id that passed the record test stays recorded.
        EXPECT_EQ(!m_Save->GetPurchases().MarkMTXPackRestored(21), c.m_Recorded21);
        // The box's dismissal ends the dimming (an empty result's at once),
        // and the callbacks are gone.
        ASSERT_TRUE(m_Boxes.m_Boxes.back().m_Dismiss);
        EXPECT_EQ(m_Director.m_Background != nullptr, !c.m_Restored.empty());
        // Calling the kept handler stands for pressing the box's button. For an empty result the
        // dimming has already ended, and the handler has to cope with that.
        m_Boxes.m_Boxes.back().m_Dismiss(nullptr, 0);
        EXPECT_FALSE(m_Director.m_Background);
        EXPECT_FALSE(m_Application.m_ItemsCallback);
        EXPECT_FALSE(m_Application.m_RestoreCallback);
        EXPECT_GE(m_Director.m_LoadingCloses, 1);
    }
}

// The catalogue answered here is empty, so what spares the second fetch is that an answer has
// come, not that packs were found. The second call goes straight to the restore request.
TEST_F(MTXPacksTest, ASecondRestoreOfThePackListFetchesNoCatalogue)
{
    MTXPacks packs;
    packs.RestorePurchases();
    m_Application.AnswerCatalogue(test::MakeCatalogue({}).get());
    m_Application.AnswerRestore({});
    packs.RestorePurchases();
    EXPECT_EQ(m_Application.m_Fetches, 1);
    EXPECT_EQ(m_Application.m_Restores, 2);
    // The second restore has not been answered, so its callback is still registered, while the
    // catalogue's callback went with the first answer and was not set again.
    EXPECT_TRUE(m_Application.m_RestoreCallback);
    EXPECT_FALSE(m_Application.m_ItemsCallback);
}

// A failed catalogue ends the restore with one error box. With the network up, -5 shows its own
// text, while -987 and -4444, which have none in the test's string table, show the general one.
// With the network down the same -5 gives the connection text and logs nothing.
TEST_F(MTXPacksTest, ErrorsShowTheCodesTextOrTheGeneralOneAndAreLogged)
{
    struct Case {
        int m_Code;
        bool m_Network;
        const char* m_TextId;
        bool m_Logged;
    };
    // The code's own text differs from the general one, so the rows tell
    // which was chosen.
    ASSERT_NE(StringHelper::GetInstance().GetLocalizedString(Symbol("STRING_MTX_ERROR_5")),
              StringHelper::GetInstance().GetLocalizedString(Symbol("STRING_MTX_ERROR")));
    for (const Case& c : {Case{-5, true, "STRING_MTX_ERROR_5", true}, Case{-987, true, "STRING_MTX_ERROR", true},
                          Case{-4444, true, "STRING_MTX_ERROR", true},
                          Case{-5, false, "STRING_UNABLETOCONNECT", false}}) {
        m_Boxes.m_Boxes.clear();
        // The log runs on over the rows, so this row's events are counted from here.
        const size_t before = m_Telemetry.Events().size();
        zorb::SetConnectedToNetwork(c.m_Network);
        MTXPacks packs;
        packs.RestorePurchases();
        // The future has already failed when the callback gets it, and carries a code but no
        // items.
        Ref<zorb::GetStoreItemsFuture> failed(new zorb::GetStoreItemsFuture);
        failed->m_ErrorCode = c.m_Code;
        failed->SetFutureFailed(nullptr);
        m_Application.AnswerCatalogue(failed.get());

        // Exactly one box: the error stands in place of the restore's closing message and does not
        // come in addition to it.
        ASSERT_EQ(m_Boxes.m_Boxes.size(), 1u) << c.m_Code;
        EXPECT_EQ(m_Boxes.m_Boxes[0].m_Kind, "error");
        EXPECT_EQ(m_Boxes.m_Boxes[0].m_Title, Symbol(STRING_MTX_ERROR_TITLE));
        EXPECT_EQ(m_Boxes.m_Boxes[0].m_Text, StringHelper::GetInstance().GetLocalizedString(Symbol(c.m_TextId)))
            << c.m_Code;
        const std::vector<zorb::TelemetryEvent> events = m_Telemetry.Events();
        EXPECT_EQ(events.size() - before, c.m_Logged ? 1u : 0u) << c.m_Code;
        // The count above is a check that lets the test go on, so the size is tested again before
        // back(), which must not be called on an empty vector.
        if (c.m_Logged && events.size() > before) {
            EXPECT_EQ(events.back().m_Value1, L"MTX Error: " + std::to_wstring(c.m_Code));
        }
        // The error's dismissal ends the dimming.
        m_Boxes.m_Boxes[0].m_Dismiss(nullptr, 0);
        EXPECT_FALSE(m_Director.m_Background);
        EXPECT_FALSE(m_Application.m_ItemsCallback);
    }
}

// Pack amounts come from downloaded data: a negative one charges nothing.
TEST_F(MTXPacksTest, ARestoredPacksNegativeAmountGrantsNothing)
{
    // Starting from 100 makes a charge visible, whether the 500 were subtracted in full or the
    // balance stopped at zero.
    m_Save->GetProgress().SetMoney(100);
    MTXPacks packs;
    packs.RestorePurchases();
    m_Application.AnswerCatalogue(test::MakeCatalogue({MakeStoreItem(
                                      30, MTXItemRow{.m_Type = "Special", .m_Zebcoins = -500,
                                                      .m_LifestylePoints = 3, .m_Unlock = "UNLOCK_NEGATIVE_TEST"})})
                                      .get());
    m_Application.AnswerRestore({30});
    EXPECT_EQ(m_Save->GetMoney(), 100);
    // The amounts are judged separately: the negative Zebcoins do not stop the 3 points of the
    // same pack.
    EXPECT_EQ(m_Save->GetLifestylePoints(), 3);
}

// Every pack archive of the local store reads: a kind the store knows, a
// pack id of its own, and a special pack's unlock names an inventory pack
// with contents.
TEST_F(MTXPacksTest, ThePublishedPacksReadAndTheirUnlocksArePacks)
{
    std::set<Symbol> packIds;
    int packs = 0;
    for (const zorb::StoreItem& item : test::ShippedStoreItems()) {
        SCOPED_TRACE(item.m_SellId);
        const MTXPacks::PackData data(item);
        ASSERT_TRUE(data.IsValid());
        const MTXPacks::ItemPack pack = data.CreatePack(item);
        // The two bounds rely on the enum's order, with the valid kinds running from Zebcoins to
        // Category and the invalid value outside them.
        EXPECT_GE(pack.m_BuyStyle, MTXPacks::BUY_STYLE_ZEBCOINS);
        EXPECT_LE(pack.m_BuyStyle, MTXPacks::BUY_STYLE_CATEGORY);
        EXPECT_FALSE(pack.m_PackId.IsEmpty());
        // insert reports false when the id is already in the set, so this finds two archives that
        // share a pack id.
        EXPECT_TRUE(packIds.insert(pack.m_PackId).second) << pack.m_PackId.c_str();
        // Read from the item's data with an empty symbol as default, since the unlock is optional;
        // packs without one skip the contents check.
        const Symbol unlock = data.GetItem().Get<Symbol>("unlock", Symbol());
        if (!unlock.IsEmpty()) {
            InventoryPackData::PackContents contents;
            InventoryPackData::GetPackTypesAndQuantities(unlock, contents);
            EXPECT_FALSE(contents.empty()) << unlock.c_str();
        }
        ++packs;
    }
    // A lower bound on the archives found; without it a folder with no archives would pass with
    // nothing checked.
    EXPECT_GE(packs, 8);
}

} // namespace
} // namespace qf::app
