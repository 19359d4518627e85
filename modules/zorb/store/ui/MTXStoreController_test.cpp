// The store screens' controller: the item states it shows and keeps, its
// tables with their language fallbacks, and what the app's moves to the
// background do to an open store.
#include "zorb/store/ui/MTXStoreController.h"

#include "zorb/core/BannerArchive.h"
#include "zorb/core/ContentRecords.h"
#include "zorb/core/Preferences.h"
#include "zorb/core/RequestBookkeeping.h"
#include "zorb/core/SdkStartUp.h"
#include "zorb/store/ui/MTXStoreFixture.h"
#include "zorb/store/ui/MTXStoreTestSupport.h"
#include "zorb/store/ui/MTXStoreViewController.h"

#include "viewkit/Device.h"

#include <gtest/gtest.h>

namespace {

using zorb::test::Product;
using zorb::test::StoreScreens;

// Each row sets up an item by hand, reads its state once with getItemStatus, then looks at what
// the map keeps. The two can differ: a stored "3" at version "1" reads as 2 when the catalogue
// lists version "2", yet "3" stays in the map.
TEST(MTXStoreController, ItemStatesReadAsTheCatalogueAndStoreAsTheItemIs)
{
    const struct {
        const char* name;
        const char* stored;   // nullptr: no state
        const char* version;  // nullptr: no version
        bool granted;
        bool consumable;
        const char* productVersion;
        int shown;
        // The text in the map once the state was read; nullptr when the read must add no entry.
        // The granted row starts with none and ends with "2", so a read can write.
        const char* storedAfter;
    } rows[] = {
        {"nothing known", nullptr, nullptr, false, false, "1", 0, nullptr},
        {"granted, no state", nullptr, nullptr, true, false, "1", 2, "2"},
        {"installed, same version", "3", "1", false, false, "1", 3, "3"},
        {"installed, new version", "3", "1", false, false, "2", 2, "3"},
        {"installed, no version kept", "3", nullptr, false, false, "2", 3, "3"},
        {"owned", "2", "1", true, false, "1", 2, "2"},
        {"damaged state", "x3", "1", false, false, "1", 0, "x3"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        StoreScreens s;
        zorb::SetMTXStoreInfo(std::make_unique<zorb::MTXStoreInfo>());
        zorb::MTXStoreInfo& info = *zorb::mtxStoreInfo();
        zorb::MTXProduct product = Product(7, "Sofa");
        product.m_bGranted = row.granted;
        product.m_bConsumable = row.consumable;
        product.m_Version = row.productVersion;
        info.mtxItemsList = std::vector<zorb::MTXProduct>{product};
        if (row.stored)
            info.mtxItemState["7"] = row.stored;
        // A missing version is not the same as a different one: a stored "3" with no version kept
        // still reads as 3, while a kept "1" against a listed "2" reads as 2.
        if (row.version)
            info.mtxItemVersion["7"] = row.version;
        // The read comes before the look into the map, because for a granted item it is the read
        // that stores the state.
        EXPECT_EQ(info.getItemStatus(7), row.shown);
        const auto after = info.mtxItemState.find("7");
        if (row.storedAfter)
            EXPECT_EQ(after->second, row.storedAfter);
        else
            EXPECT_EQ(after, info.mtxItemState.end());
    }
}

TEST(MTXStoreController, InstallingAConsumableStoresItAsUsedWithItsVersion)
{
    StoreScreens s;
    zorb::SetMTXStoreInfo(std::make_unique<zorb::MTXStoreInfo>());
    zorb::MTXStoreInfo& info = *zorb::mtxStoreInfo();
    zorb::MTXProduct coins = Product(8, "Coins");
    coins.m_bConsumable = true;
    coins.m_Version = "4";
    info.mtxItemsList = std::vector<zorb::MTXProduct>{coins, Product(9, "Lamp")};
    // The list has to be in place before these calls, as the consumable flag and the version come
    // from the item found in it. Both items get the same state, but the consumable ends as "1" and
    // the lamp as "3".
    info.updateItemStatus(8, zorb::kItemStateInstalled);
    info.updateItemStatus(9, zorb::kItemStateInstalled);
    // An item the list lacks keeps no version.
    info.updateItemStatus(10, zorb::kItemStateOwned);
    // The keys are texts, so the map sorts "10" before "8".
    EXPECT_EQ(info.mtxItemState, (std::map<std::string, std::string>{{"10", "2"}, {"8", "1"}, {"9", "3"}}));
    EXPECT_EQ(info.mtxItemVersion, (std::map<std::string, std::string>{{"8", "4"}, {"9", "1"}}));
    // Item 8 is stored as "1" and item 10 as "2", so neither counts as downloaded; only the "3" of
    // item 9 does.
    EXPECT_EQ(info.getDownloadedItemsList(), (std::vector<std::string>{"9"}));
}

TEST(MTXStoreController, ItemStatesPersistAcrossStoresAndSurviveADamagedFile)
{
    StoreScreens s;
    {
        // Nothing here saves explicitly: the record writes its maps when it is destroyed. The
        // inner block ends its life before the next record is made, which reads the file as it is
        // constructed.
        zorb::MTXStoreInfo info;
        info.mtxItemState["5"] = "3";
        info.mtxItemVersion["5"] = "2";
    }
    zorb::MTXStoreInfo again;
    EXPECT_EQ(again.mtxItemState, (std::map<std::string, std::string>{{"5", "3"}}));
    EXPECT_EQ(again.mtxItemVersion, (std::map<std::string, std::string>{{"5", "2"}}));

    // Three bytes that hold no states take the file's place. A record made afterwards must start
    // with both maps empty instead of failing or keeping old entries.
    ASSERT_TRUE(zorb::SavePreferences({'b', 'a', 'd'}, zorb::kItemStateFile, false, false));
    zorb::MTXStoreInfo damaged;
    EXPECT_TRUE(damaged.mtxItemState.empty());
    EXPECT_TRUE(damaged.mtxItemVersion.empty());
}

TEST(MTXStoreController, TheFixturesSavedStatesReadAsItsCatalogueHasChanged)
{
    StoreScreens s;
    zorb::test::StoreFixture fixture;
    ASSERT_TRUE(fixture.Load(ZT_STORE_FIXTURE));
    // The file must be written before the store opens, since the store's record reads it when
    // made; a later write would not reach the maps checked below.
    ASSERT_TRUE(fixture.WriteItemState());
    s.Open(fixture.items);
    zorb::MTXStoreInfo& info = *zorb::mtxStoreInfo();
    // The state shown and the text stored are listed apart because they differ for 1105: it shows
    // as owned since its version changed, while its stored text stays "3".
    const struct {
        int sellId;
        int shown;
        const char* stored; // after the read; null for none
    } items[] = {
        {1101, zorb::kItemStateNone, nullptr},
        {1103, zorb::kItemStateConsumed, "1"},  // a consumable once installed
        {1104, zorb::kItemStateOwned, "2"},     // granted: stored on its first read
        {1105, zorb::kItemStateOwned, "3"},     // installed at 1.0, listed at 1.1
        {1106, zorb::kItemStateOwned, "2"},
        {1109, zorb::kItemStateNone, nullptr},  // free, never taken
    };
    for (const auto& item : items) {
        SCOPED_TRACE(item.sellId);
        EXPECT_EQ(info.getItemStatus(item.sellId), item.shown);
        const auto stored = info.mtxItemState.find(std::to_string(item.sellId));
        // An ASSERT here, as the next line reads through the iterator, which must not be the map's
        // end.
        if (item.stored) {
            ASSERT_NE(stored, info.mtxItemState.end());
            EXPECT_EQ(stored->second, item.stored);
        } else {
            EXPECT_EQ(stored, info.mtxItemState.end());
        }
    }
    // The list goes by the stored text and not by the state shown, so 1105 is in it although it
    // reads as owned just above.
    EXPECT_EQ(info.getDownloadedItemsList(), (std::vector<std::string>{"1105"}));
}

TEST(MTXStoreController, TheStoreShowsTheBannerTheSdkCachedFromItsAnswer)
{
    StoreScreens screens;
    zorb::Banner banner;
    banner.m_iBannerId = 71;
    banner.m_Title = "Spring sale";
    banner.m_URL = "https://shop.example/spring";
    // The SDK keeps the last banner in its archived form.
    zorb::GetContentRecords().mCachedBanner = zorb::ArchiveBanner(banner);
    // Opening is what brings the banner into the store's record, so the cache has to be filled
    // first.
    screens.Open();
    const auto& shown = zorb::mtxStoreInfo()->mtxBanner;
    // The content records outlive this test, so the cache is emptied before the first ASSERT,
    // which could return early and leave the banner to later tests. The checks that follow read
    // the store's own record.
    zorb::GetContentRecords().mCachedBanner.reset();
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->m_iBannerId, 71);
    EXPECT_EQ(shown->m_Title, "Spring sale");
    EXPECT_EQ(shown->m_URL, "https://shop.example/spring");
}

TEST(MTXStoreController, TablesTakeTheStoresLanguageElseEnglish)
{
    // There is no "de" table to find, so that row expects the same texts as "en".
    const struct {
        const char* language;
        const char* loading;
        const char* error;
    } rows[] = {
        {"fr", "Chargement", "Erreur"},
        {"de", "Loading items", "Error"},
        {"en", "Loading items", "Error"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.language);
        StoreScreens s;
        // Set before Open, because the first loading message goes up while the store opens and
        // takes the language of that moment.
        zorb::SetLanguage(row.language);
        zorb::MTXStoreController& store = s.Open();
        // The "-" turns a missing key into a plain mismatch in the report instead of an exception
        // from an empty optional.
        EXPECT_EQ(store.getString("LoadingItems").value_or("-"), row.loading);
        // The code -1234 has no text of its own, so this checks the fallback text in the row's
        // language. Further down, -5 has its own entry and gives "Five".
        EXPECT_EQ(store.getErrorText(-1234), row.error);
        // The first list's message is up in that language.
        EXPECT_EQ(store.storeView()->shownMessages(), (std::vector<std::string>{row.loading}));
        // The language is global state, so it goes back to "en" for the next row and for the store
        // opened after the loop.
        zorb::SetLanguage("en");
    }
    StoreScreens s;
    zorb::MTXStoreController& store = s.Open();
    EXPECT_EQ(store.getErrorText(-5), "Five");
    EXPECT_EQ(store.getImageName("NoItemsImg").value_or("-"), "noitems.png");
    EXPECT_FALSE(store.getString("NoSuchKey"));
    EXPECT_NE(store.getHelpText().find("Help"), std::string::npos);
}

TEST(MTXStoreController, MissingOrDamagedTablesLeaveTheLookupsEmpty)
{
    // With no content given, the file's name decides the damage: strings.json becomes well-formed
    // UTF-16 JSON with a list where a table belongs, and the configuration is removed. The odd row
    // holds three bytes, a two-byte order mark and half a character.
    const struct {
        const char* name;
        const char* file;
        const char* content;
    } rows[] = {
        {"no configuration", "storeconfig.plist", nullptr},
        {"strings not UTF-16", "strings.json", "{\"strings\":[]}!"},
        {"odd byte count", "strings.json", "\xFF\xFE{"},
        {"strings of the wrong kind", "strings.json", nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        StoreScreens s;
        const std::string path = s.bundle + "/" + row.file;
        // The damage is done before Open, as the tables are read while the store opens.
        if (row.content)
            zorb::test::WriteText(path, row.content);
        else if (std::string(row.file) == "strings.json")
            zorb::test::WriteUtf16(path, R"({"strings":[{"en":["not a table"]}]})");
        else
            std::filesystem::remove(path);
        zorb::MTXStoreController& store = s.Open();
        EXPECT_FALSE(store.getString("LoadingItems"));
        // The loading message still goes up without its text: one message is shown, and it is
        // empty.
        EXPECT_EQ(store.storeView()->shownMessages(), (std::vector<std::string>{""}));
    }
}

TEST(MTXStoreController, LoadingKindsShowTheirMessages)
{
    StoreScreens s;
    zorb::MTXStoreController& store = s.Open();
    // Opening has already put up "Loading items", so these five calls make six messages. Kinds 1
    // and 4 share the text "Buying", and 9, which is no known kind, gets the fixed text.
    for (int kind : {1, 2, 3, 4, 9})
        store.startLoading(kind);
    EXPECT_EQ(store.storeView()->shownMessages(),
              (std::vector<std::string>{"Loading items", "Buying", "Downloading", "Restoring", "Buying", "Loading ..."}));
    // The kind is kept as given, even one without a message of its own.
    EXPECT_EQ(store.loadingState, 9);
    // Nothing shows while the app is away.
    store.m_bAppPaused = true;
    store.startLoading(0);
    store.showError(-5, false);
    // Still the six from before: one from opening and five from the loop.
    EXPECT_EQ(store.storeView()->shownMessages().size(), 6u);
}

TEST(MTXStoreController, BackgroundDuringTheFirstListClosesTheStore)
{
    StoreScreens s;
    // The first list is left unanswered here. The returned reference is not kept, since the
    // controller is gone after the next call.
    s.Open();
    zorb::MTXStore_EnterBackground();
    EXPECT_EQ(zorb::OpenStoreController(), nullptr);
    EXPECT_EQ(zorb::mtxStoreInfo(), nullptr);
    EXPECT_EQ(s.GameEvents(), (std::vector<int>{zorb::Event_StoreExit}));
    // The store's window left the game's.
    EXPECT_TRUE(s.game->subviews().empty());
}

TEST(MTXStoreController, BackgroundDuringARestoreCancelsItAndKeepsItsMessage)
{
    StoreScreens s;
    // With the first list answered, the move to the background no longer closes the store, unlike
    // in the test above.
    zorb::MTXStoreController& store = s.OpenListed({Product(1, "Chair")});
    EXPECT_FALSE(store.m_bLoadStoreFirstTime);
    store.startLoading(zorb::kStoreLoadingRestore);
    // A number set by hand in place of a running request, so that the cancel can be recognised on
    // the wire.
    store.m_currRequestId = 4242;
    zorb::MTXStore_EnterBackground();
    // The store must still be open before the checks go on, as they use the reference to it.
    ASSERT_EQ(zorb::OpenStoreController(), &store);
    EXPECT_EQ(s.core.wire.cancelled, (std::vector<int>{4242}));
    EXPECT_TRUE(store.m_ForceStopLoading);
    EXPECT_NE(store.storeView()->msgView(), nullptr);
    EXPECT_EQ(store.storeView()->shownMessages().back(), "Restoring");
}

TEST(MTXStoreController, TheBackgroundSavesItemStatesAgainOnceThePanelClosed)
{
    StoreScreens s;
    zorb::MTXStoreController& store = s.OpenListed({Product(1, "Chair")});
    // Changed in memory only, so the file appears only if a move to the background writes it.
    zorb::mtxStoreInfo()->mtxItemState["1"] = "3";
    store.m_bMGLaunchedInternal = true;
    zorb::MTXStore_EnterBackground();
    // While the panel flag is set the move writes nothing, so there is no file to load yet. The
    // same call after the panel's exit event finds one.
    EXPECT_FALSE(zorb::LoadPreferences(zorb::kItemStateFile, false));
    zorb::MTXStore_EnterForeground();
    // The panel opened from the store closed.
    zorb::MTXStore_HandleEvent(zorb::Event_MoreGamesExit, 0, zorb::Value());
    EXPECT_FALSE(store.m_bMGLaunchedInternal);
    zorb::MTXStore_EnterBackground();
    EXPECT_TRUE(zorb::LoadPreferences(zorb::kItemStateFile, false));
}

TEST(MTXStoreController, TheTickRunsUntilTheStoreLeaves)
{
    StoreScreens s;
    zorb::MTXStoreController& store = s.Open();
    EXPECT_TRUE(store.isRunning());
    qf::ui::Device::setStatusBarOrientation(qf::ui::InterfaceOrientation::Portrait);
    store.m_bExitFromStore = true;
    // At 40 ticks a second one tick is due every 0.025 s, so 0.03 s is enough for one and short of
    // the 0.05 s for two.
    s.core.now += 0.03;
    qf::MainThreadQueue::Get().Pump();
    // The exit flag is a request that the tick takes up and clears; setting it does nothing by
    // itself until the queue is pumped.
    EXPECT_FALSE(store.m_bExitFromStore);
    qf::ui::Device::resetStatusBarOrientation();
}

TEST(MTXStoreLayout, EveryCategorySlotIsHitWhereItIsDrawn)
{
    for (int width : {480, 1024, 1137, 5}) {
        SCOPED_TRACE(width);
        zorb::SetStoreLayoutForScreen(width, 320, true);
        // A width as small as 5 could round down to slots of no width, and the checks below would
        // then mean nothing.
        ASSERT_GT(zorb::BUTTON_WIDTH, 0);
        // The screen's width is kept as a whole number of slots, so no strip is left over at the
        // right edge that belongs to no slot.
        EXPECT_EQ(zorb::MAIN_SCREEN_WIDTH, (zorb::NAV_CATS_SLOTS + 2) * zorb::BUTTON_WIDTH);
        for (int slot = 0; slot < zorb::NAV_CATS_SLOTS + 2; ++slot) {
            // The half puts the point in the middle of the slot: slot 2 is tried at 2.5 slot
            // widths.
            const float middle = (slot + 0.5f) * zorb::BUTTON_WIDTH;
            EXPECT_EQ(zorb::StoreCategorySlotAt(middle), slot);
        }
        // The thumbnails are drawn from the right edge, in the last slots.
        EXPECT_EQ(zorb::StoreCategorySlotAt(zorb::MAIN_SCREEN_WIDTH - 1.0f), zorb::NAV_CATS_SLOTS + 1);
    }
    EXPECT_EQ(zorb::StoreCategorySlotAt(-1.0f), -1);
}

} // namespace
