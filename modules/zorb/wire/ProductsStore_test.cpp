// The products archive as the controller's start and going to the
// background use it through the store.
#include "zorb/wire/ProductsStore.h"

#include "zorb/core/CoreController.h"
#include "zorb/core/CoreUserInfo.h"
#include "zorb/core/Preferences.h"
#include "zorb/wire/CoreUserInfoStore.h"
#include "zorb/wire/RequestEngine.h"

#include "ScriptedZorbWire.h"

#include <gtest/gtest.h>

namespace {

class ProductsStoreTest : public ::testing::Test {
protected:
    zt::ZorbCoreHarness core;
    zorb::ProductsStore store;

    void SetUp() override
    {
        // No catalogue: the archived products are the only ones.
        store.SetStoreFolder("@" + zt::MakeTempDir("no-store"));
        zorb::SetZorbStore(&store);
    }
    void TearDown() override { zorb::SetZorbStore(nullptr); }

    static zorb::ProductsArchive Stored(const std::string& userId)
    {
        zorb::ProductsArchive archive;
        archive.userInfo.m_VNUID = userId;
        archive.userInfo.m_iHWID = 4242;
        archive.products.Set("2001", zorb::Value::MakeText("kept"));
        archive.badges.SetText("store", "3");
        return archive;
    }
};

TEST_F(ProductsStoreTest, TheControllersStartTakesTheArchivedUserInfoAndTheBackgroundWritesItBack)
{
    ASSERT_TRUE(zorb::SaveProductsArchive(Stored("U-1")));
    zorb::CoreController::Get().Start(3);
    EXPECT_EQ(zorb::mtxUserInfo().m_VNUID, "U-1");
    // The director hands the hardware id out afresh on every start.
    EXPECT_EQ(zorb::mtxUserInfo().m_iHWID, 0);
    EXPECT_EQ(store.Badges().TextOf("store"), "3");

    zorb::mtxUserInfo().m_VNUID = "U-2";
    zorb::RequestEngine::Get().SendZORBIntoBackground();
    std::optional<zorb::ProductsArchive> again = zorb::LoadProductsArchive();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->userInfo.m_VNUID, "U-2");
    EXPECT_EQ(again->products.TextOf("2001"), "kept");
    EXPECT_EQ(again->badges.TextOf("store"), "3");
}

TEST_F(ProductsStoreTest, ACatalogueAskedForLaterLeavesTheLiveUserInfoAlone)
{
    ASSERT_TRUE(zorb::SaveProductsArchive(Stored("U-1")));
    zorb::CoreController::Get().Start(3);
    ASSERT_EQ(zorb::mtxUserInfo().m_VNUID, "U-1");
    zorb::mtxUserInfo().m_VNUID = "live";
    // Without a catalogue the store reads its file again when asked; the
    // archive is the controller's start's alone.
    store.GetAllMTXItems(false);
    EXPECT_EQ(zorb::mtxUserInfo().m_VNUID, "live");
}

TEST_F(ProductsStoreTest, NothingIsWrittenBeforeTheStoredDataWasLoaded)
{
    ASSERT_TRUE(zorb::SaveProductsArchive(Stored("U-1")));
    // A store that never loaded would write the process's empty user info
    // over the stored one.
    zorb::mtxUserInfo() = zorb::CoreUserInfo();
    store.SaveProductsData();
    std::optional<zorb::ProductsArchive> again = zorb::LoadProductsArchive();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->userInfo.m_VNUID, "U-1");
}

TEST_F(ProductsStoreTest, WithoutAnArchiveTheUserInfoStaysAndTheFirstSaveMakesOne)
{
    zorb::mtxUserInfo().m_VNUID = "before";
    zorb::CoreController::Get().Start(3);
    EXPECT_EQ(zorb::mtxUserInfo().m_VNUID, "before");
    store.SaveProductsData();
    std::optional<zorb::ProductsArchive> saved = zorb::LoadProductsArchive();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->userInfo.m_VNUID, "before");
}

} // namespace
