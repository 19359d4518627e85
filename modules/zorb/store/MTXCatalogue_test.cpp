// The catalogue cache "mtxprods": its three entries through a save and a
// load, the files it leaves alone, and the controller's start and the move
// to the background that read and write it.
#include "zorb/store/MTXCatalogue.h"

#include "zorb/core/CoreController.h"
#include "zorb/core/CoreUserInfo.h"
#include "zorb/core/Preferences.h"
#include "zorb/core/ValueArchive.h"
#include "zorb/store/MTXStore.h"
#include "zorb/wire/CoreUserInfoStore.h"
#include "zorb/wire/RequestEngine.h"

#include "ScriptedZorbWire.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

using zorb::Value;

class ProductsCache : public ::testing::Test {
protected:
    zt::ZorbCoreHarness core;
    zorb::MTXStore store;

    void SetUp() override
    {
        zorb::ResetMTXCatalogue();
        zorb::SetZorbStore(&store);
    }
    void TearDown() override
    {
        zorb::SetZorbStore(nullptr);
        zorb::ResetMTXCatalogue();
    }
    static std::string CacheFile(const char* name)
    {
        return zorb::GetPreferenceFolder(false) + "/" + name;
    }
    static std::vector<uint8_t> FileBytes(const char* name)
    {
        std::ifstream in(CacheFile(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static void Store(const Value& root)
    {
        ASSERT_TRUE(zorb::SavePreferences(zorb::ArchiveValue(root), zorb::kProductsCacheKey, false, false));
    }
    static zorb::MTXProduct Product(int sellId)
    {
        zorb::MTXProduct product;
        product.m_iSellId = sellId;
        product.m_Title = "Item " + std::to_string(sellId);
        product.m_dItemPrice = 1.99;
        product.m_Category = "3,7";
        product.m_BinPack = {1, 2, 3};
        product.m_bGranted = true;
        product.m_Dummy = "spare";
        return product;
    }
};

TEST_F(ProductsCache, TheThreeEntriesComeBackAndTheOrderListStaysEmpty)
{
    zorb::MTXCatalogueState& state = zorb::mtxCatalogue();
    zorb::mtxUserInfo().m_VNUID = "U-7";
    zorb::mtxUserInfo().m_Password = "hunter2";
    state.mtxProdsList.emplace();
    (*state.mtxProdsList)["1042"] = Product(1042);
    state.prodSellIds = {"1042"};
    state.m_BadgesDict["3"] = {"1042"};
    state.m_BadgesDict["new"] = {"1042", "1043"};
    ASSERT_TRUE(zorb::SaveProductsData());

    struct stat info {};
    ASSERT_EQ(::stat(CacheFile(zorb::kProductsCacheKey).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "the user's ids and sealed password are the owner's alone";
    const std::vector<uint8_t> bytes = FileBytes(zorb::kProductsCacheKey);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()).find("hunter2"), std::string::npos);

    zorb::ResetMTXCatalogue();
    zorb::mtxUserInfo() = zorb::CoreUserInfo();
    zorb::LoadProductsData();
    EXPECT_EQ(zorb::mtxUserInfo().m_VNUID, "U-7");
    EXPECT_EQ(zorb::mtxUserInfo().m_Password, "hunter2");
    ASSERT_TRUE(state.mtxProdsList);
    ASSERT_EQ(state.mtxProdsList->count("1042"), 1u);
    const zorb::MTXProduct& read = state.mtxProdsList->at("1042");
    EXPECT_EQ(read.m_Title, "Item 1042");
    EXPECT_DOUBLE_EQ(read.m_dItemPrice, 1.99);
    EXPECT_EQ(read.m_BinPack, (Value::Bytes{1, 2, 3}));
    EXPECT_TRUE(read.m_bGranted);
    EXPECT_EQ(read.m_Dummy, "") << "the spare text is never stored";
    EXPECT_TRUE(state.prodSellIds.empty());
    EXPECT_EQ(state.m_BadgesDict["new"], (std::vector<std::string>{"1042", "1043"}));
    EXPECT_EQ(state.m_BadgesDict["3"], (std::vector<std::string>{"1042"}));
}

TEST_F(ProductsCache, LegacyRecordsReadAsTheBaseOnesAndStrangersAreDropped)
{
    Value product = zorb::EncodeMTXProduct(Product(5));
    product.SetText("$class", zorb::kLegacyMTXProductClass);
    Value userInfo = zorb::EncodeCoreUserInfo(zorb::CoreUserInfo());
    userInfo.SetText(zorb::kArchiveClassKey, zorb::kLegacyUserInfoClass);
    userInfo.SetText("vnuid", "OLD");
    Value catalogue = Value::MakeDictionary();
    catalogue.Set("5", product);
    catalogue.SetText("6", "no product");
    Value root = Value::MakeArray();
    root.Append(userInfo);
    root.Append(catalogue);
    root.Append(Value::MakeDictionary());
    Store(root);

    zorb::LoadProductsData();
    EXPECT_EQ(zorb::mtxUserInfo().m_VNUID, "OLD");
    ASSERT_TRUE(zorb::mtxCatalogue().mtxProdsList);
    EXPECT_EQ(zorb::mtxCatalogue().mtxProdsList->size(), 1u);
    EXPECT_EQ(zorb::mtxCatalogue().mtxProdsList->at("5").m_Title, "Item 5");
}

TEST_F(ProductsCache, ShortListsAndOtherValuesChangeNothingAndUndecodableBytesAreKeptBeside)
{
    Value two = Value::MakeArray();
    two.Append(zorb::EncodeCoreUserInfo(zorb::CoreUserInfo()));
    two.Append(Value::MakeDictionary());
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        bool keptBeside;
    } cases[] = {
        {"two entries", zorb::ArchiveValue(two), false},
        {"a text", zorb::ArchiveValue(Value::MakeText("a text, not a list")), false},
        {"no archive", {'n', 'o', 't', ' ', 'a', 'n', ' ', 'a', 'r', 'c', 'h', 'i', 'v', 'e'}, true},
        {"empty file", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(CacheFile(zorb::kDamagedProductsCacheName));
        ASSERT_TRUE(zorb::SavePreferences(c.bytes, zorb::kProductsCacheKey, false, false));
        zorb::mtxUserInfo().m_VNUID = "live";
        zorb::mtxCatalogue().mtxProdsList.emplace();
        (*zorb::mtxCatalogue().mtxProdsList)["9"] = Product(9);
        zorb::LoadProductsData();
        EXPECT_EQ(zorb::mtxUserInfo().m_VNUID, "live");
        EXPECT_EQ(zorb::mtxCatalogue().mtxProdsList->size(), 1u);
        EXPECT_EQ(std::filesystem::exists(CacheFile(zorb::kDamagedProductsCacheName)), c.keptBeside);
        if (c.keptBeside) {
            EXPECT_EQ(FileBytes(zorb::kDamagedProductsCacheName), c.bytes);
        }
    }
}

TEST_F(ProductsCache, AWriteThatFailsIsReportedAsFailed)
{
    // Documents is a plain file: nothing can be written under it.
    const std::string root = zt::MakeTempDir("cache-unwritable");
    ASSERT_TRUE(zt::WriteFile(root + "/Documents", "a file"));
    zorb::SetPreferenceFolders(root + "/Documents", root + "/Caches");
    EXPECT_FALSE(zorb::SaveProductsData());
}

TEST_F(ProductsCache, TheControllersStartReadsItAndTheBackgroundWritesItBack)
{
    zorb::mtxUserInfo().m_VNUID = "U-1";
    zorb::mtxUserInfo().m_ItemsLastUpdatedTime = 500;
    ASSERT_TRUE(zorb::SaveProductsData());
    zorb::mtxUserInfo() = zorb::CoreUserInfo();
    // A store that never loaded would write the process's empty user info
    // over the stored one.
    store.SaveProductsData();
    zorb::CoreController::Get().Start(3);
    EXPECT_EQ(zorb::mtxUserInfo().m_VNUID, "U-1");
    EXPECT_EQ(zorb::mtxUserInfo().m_ItemsLastUpdatedTime, 0) << "the first list after a launch asks the service";

    zorb::mtxUserInfo().m_VNUID = "U-2";
    zorb::RequestEngine::Get().SendZORBIntoBackground();
    zorb::mtxUserInfo() = zorb::CoreUserInfo();
    zorb::LoadProductsData();
    EXPECT_EQ(zorb::mtxUserInfo().m_VNUID, "U-2");
}

} // namespace
