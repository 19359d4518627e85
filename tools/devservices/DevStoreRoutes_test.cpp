// The SDK store's services of the dev services: the catalogue and its packs
// from the local store's products, the categories, and the purchase records
// that the purchased list then names.
#include "DevServicesRouter.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <string>

namespace zt {
namespace {

class StoreRoutes : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Store = MakeTempDir("store-routes");
        ASSERT_TRUE(WriteFile(m_Store + "/products.json", R"({"products": [
            {"sellId": 5, "title": "Coins", "description": "Many", "version": "2", "released": "20260110",
             "category": "1", "pack": "coins.zip", "consumable": true},
            {"sellId": 6, "title": "Gnome", "categories": "3,7", "free": true, "pack": "../secret"},
            {"title": "no sell id"}],
            "categoryRecords": [{"categoryId": 3, "title": "Garden", "imageOn": "on.png", "imageOff": "missing.png"}]})"));
        ASSERT_TRUE(WriteFile(m_Store + "/coins.zip", "PK-zip-bytes"));
        ASSERT_TRUE(WriteFile(m_Store + "/on.png", "ON"));
        m_Router.SetStoreFolder(m_Store);
    }
    HttpAnswer Get(const std::string& target)
    {
        HttpRequest request;
        request.m_Method = "GET";
        request.m_Target = target;
        request.m_Headers = {{"Host", "127.0.0.1:4000"}};
        return m_Router.Route(request);
    }
    rapidjson::Document Json(const std::string& target)
    {
        const HttpAnswer answer = Get(target);
        rapidjson::Document document;
        document.Parse(answer.m_Body.c_str());
        EXPECT_EQ(answer.m_Status, 200) << target;
        EXPECT_TRUE(document.IsObject()) << answer.m_Body;
        return document;
    }
    std::string m_Store;
    DevServicesRouter m_Router {MakeTempDir("answers")};
};

TEST_F(StoreRoutes, TheCatalogueListsTheLocalProductsWithTheirPacksAtThePackRoute)
{
    rapidjson::Document catalogue = Json("/product/api/core/getAvailableItems?masterSellId=2001&langCode=en");
    ASSERT_TRUE(catalogue.IsObject());
    EXPECT_EQ(catalogue["resultCode"].GetInt(), 0);
    const rapidjson::Value& products = catalogue["productData"];
    ASSERT_EQ(products.Size(), 2u);
    EXPECT_EQ(products[0]["sellId"].GetInt(), 5);
    EXPECT_STREQ(products[0]["desc"].GetString(), "Many");
    EXPECT_STREQ(products[0]["released"].GetString(), "20260110");
    EXPECT_STREQ(products[0]["categories"].GetString(), "1");
    EXPECT_EQ(products[0]["size"].GetInt(), 12);
    EXPECT_TRUE(products[0]["consumable"].GetBool());
    EXPECT_STREQ(products[0]["packUrl"].GetString(), "http://127.0.0.1:4000/store/packs/coins.zip");
    EXPECT_STREQ(products[1]["categories"].GetString(), "3,7");
    EXPECT_TRUE(products[1]["free"].GetBool());
    EXPECT_FALSE(products[1].HasMember("packUrl")) << "a pack outside the store's folder is no pack";

    EXPECT_EQ(Get("/store/packs/coins.zip").m_Body, "PK-zip-bytes");
    for (const char* target : {"/store/packs/../products.json", "/store/packs/missing.zip", "/store/packs/"})
        EXPECT_EQ(Get(target).m_Status, 404) << target;

    rapidjson::Document categories = Json("/product/api/core/getMTXGameCategories?masterSellId=2001");
    ASSERT_TRUE(categories.IsObject());
    ASSERT_EQ(categories["gameCategoryData"].Size(), 1u);
    EXPECT_STREQ(categories["gameCategoryData"][0]["imageOn"].GetString(), "T04=");
    EXPECT_STREQ(categories["gameCategoryData"][0]["imageOff"].GetString(), "");
}

TEST_F(StoreRoutes, ARecordedPurchaseIsListedAsPurchasedAndARestoreOrABadIdIsNot)
{
    EXPECT_EQ(Json("/drm/api/core/getPurchasedItemsSellIds?uid=1")["sellIds"].Size(), 0u);
    EXPECT_TRUE(Json("/drm/api/iphone/recordPurchase?uid=1&sellId=5&restore=false")["granted"].GetBool());
    Json("/drm/api/iphone/recordPurchase?uid=1&sellId=5&restore=false");
    Json("/drm/api/iphone/recordPurchase?uid=1&sellId=6&restore=true");
    EXPECT_EQ(Get("/drm/api/iphone/recordPurchase?uid=1&sellId=x5").m_Status, 400);
    rapidjson::Document purchased = Json("/drm/api/core/getPurchasedItemsSellIds?uid=1");
    ASSERT_EQ(purchased["sellIds"].Size(), 1u);
    EXPECT_EQ(purchased["sellIds"][0]["sellId"].GetInt(), 5);
    EXPECT_EQ(Json("/drm/api/core/getRevokedItemsSellIds?uid=1")["sellIds"].Size(), 0u);
    EXPECT_EQ(Json("/drm/api/core/confirmRevokedItems?uid=1&sellIds=")["resultCode"].GetInt(), 0);
    EXPECT_EQ(Json("/product/api/core/getBadgeCount?uid=1")["sellId"].Size(), 0u);
}

TEST_F(StoreRoutes, TheControlRouteTurnsTheStoreAnswersIntoFailures)
{
    HttpRequest control;
    control.m_Method = "POST";
    control.m_Target = "/_control/sdk";
    control.m_Body = "answer=-5";
    EXPECT_EQ(m_Router.Route(control).m_Status, 204);
    EXPECT_EQ(Get("/product/api/core/getAvailableItems").m_Body, "{\"resultCode\":-5}");
    control.m_Body = "answer=close";
    m_Router.Route(control);
    EXPECT_TRUE(Get("/drm/api/iphone/recordPurchase?sellId=5").m_Close);
}

} // namespace
} // namespace zt
