/*
 * Checks who the current shop factory and level-up offers are as such objects come and go, and
 * that the two model shop screens can be built and carry their class names. The first two tests
 * expect no instance at their start and end, so neither kind of object may outlive the test that
 * makes it.
 */
#include "store/ui/CaryardLayer.h"
#include "store/ui/LevelUpMtxOffers.h"
#include "store/ui/PetShopLayer.h"
#include "store/ui/UIShopFactory.h"

#include <gtest/gtest.h>

#include <memory>

namespace qf::app {
namespace {

TEST(UIShopFactory, TheLatestFactoryIsTheInstanceUntilItGoes)
{
    EXPECT_EQ(UIShopFactory::GetInstance(), nullptr);
    {
        UIShopFactory first(CString("/published/data/shop_ui.sb"));
        {
            // The newer factory takes the instance over while `first` still lives. When it goes
            // the instance becomes null; it doesn't fall back to `first`.
            UIShopFactory second(CString("other.sb"));
            EXPECT_EQ(UIShopFactory::GetInstance(), &second);
        }
        // The second's end leaves no dangling instance behind.
        EXPECT_EQ(UIShopFactory::GetInstance(), nullptr);
        UIShopFactory third(CString("third.sb"));
        EXPECT_EQ(UIShopFactory::GetInstance(), &third);
        // Nothing at that path here: the factory builds no shop.
        EXPECT_FALSE(first.IsLoaded());
        // The lookup is never reached: an unloaded factory returns null for whatever shop is
        // asked.
        EXPECT_EQ(first.CreateShopLayer(Symbol("OBJECT_MM_SUPERMARKET")), nullptr);
        EXPECT_EQ(first.GetPath(), CString("/published/data/shop_ui.sb"));
    }
    EXPECT_EQ(UIShopFactory::GetInstance(), nullptr);
}

TEST(LevelUpMtxOffers, TheOffersAreTheInstanceWhileTheyLive)
{
    EXPECT_EQ(LevelUpMtxOffers::GetInstance(), nullptr);
    {
        LevelUpMtxOffers offers;
        EXPECT_EQ(LevelUpMtxOffers::GetInstance(), &offers);
    }
    EXPECT_EQ(LevelUpMtxOffers::GetInstance(), nullptr);
}

TEST(ModelShopLayers, AreEmptyScreensNamedAfterTheirClass)
{
    auto pets = std::make_shared<PetShopLayer>();
    auto cars = std::make_shared<CaryardLayer>();
    EXPECT_STREQ(pets->GetName(), "PetShopLayer");
    EXPECT_STREQ(cars->GetName(), "CaryardLayer");
}

} // namespace
} // namespace qf::app
