// The car yard over a save with one Zeb and a handful of types: which cars
// it sells in which order, what it asks before a purchase and what a bought
// car changes in the household.
#include "store/ui/CaryardLayer.h"

#include "qf/Timestep.h"
#include "savegame/HouseRecord.h"
#include "savegame/ObjectType.h"
#include "store/ui/ModelShopTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qf::app {
namespace {

// Builds a small shop save and drives one car yard through it: the layer is pushed on the stack
// and updated once, which leaves it browsing with a car already selected. The tests then set the
// home's car, pick a Zeb and, in the last one, confirm the purchase. The boxes the yard opens are
// collected in m_Boxes, which keeps the bodies of notes apart from a count of the others. No test
// changes the selection, so the car selected after SetUp is the one later asked about and bought.
class CaryardLayerTest : public test::ModelShopSaveTest {
protected:
    void SetUp() override
    {
        ModelShopSaveTest::SetUp();
        SetUpShopSave([](test::ObjectsDatabaseBuilder& types) {
            const int32_t cars = types.Bits("BuyCategory", { "Living" });
            types.AddType("OBJECT_MM_CARYARD").Set<int32_t>("sell_category", cars);
            // Returns the entry so that a call can set more fields on it, as the abstract cars do.
            // A null mesh leaves the field out.
            const auto car = [&types, cars](const char* id, const char* super, const char* mesh, int32_t price) {
                serialization::Object entry = types.AddType(id, super);
                entry.Set<int32_t>("buy_category", cars);
                if (mesh)
                    entry.Set("mesh", CString(mesh));
                entry.Set<int32_t>("buy_price_zebcoins", price);
                return entry;
            };
            car("OBJECT_CAR_PLAIN", nullptr, "car_red.m3g", 100);
            car("OBJECT_CAR_PRIUS", nullptr, nullptr, 0).Set("abstract", true);
            // Listed after the plain car and dearer, 300 against 100, so neither data order nor a
            // lower price can explain its first place. It is expected on sale although its parent
            // is abstract.
            car("OBJECT_CAR_PRIUS_BLUE", "OBJECT_CAR_PRIUS", "car_blue.m3g", 300);
            car("OBJECT_CAR_NO_MESH", nullptr, nullptr, 100);
            car("OBJECT_CAR_ABSTRACT", nullptr, "car_green.m3g", 100).Set("abstract", true);
            serialization::Object sofa = types.AddType("OBJECT_SOFA");
            sofa.Set<int32_t>("buy_category", types.Bits("BuyCategory", { "Kitchen" }));
            sofa.Set("mesh", CString("sofa.m3g"));
        });
        // A fatal failure inside SetUpShopSave returns from that helper alone, so it is checked
        // here before the game is used.
        ASSERT_FALSE(HasFatalFailure());
        Game().GetProgress().SetMoney(1000);
        m_Stack.Push(m_Yard);
        m_Yard->OnUpdate(Timestep(16));
    }
    std::shared_ptr<HouseRecord> Home() { return Game().GetHouseRecord(Symbol("HOUSE_PLAYER_HOME")); }

    std::shared_ptr<CaryardLayer> m_Yard = std::make_shared<CaryardLayer>();
};

TEST_F(CaryardLayerTest, SellsCarsWithAMeshThatAreNotAbstractSponsorCarsFirst)
{
    std::vector<std::string> ids;
    for (const ObjectType* type : m_Yard->GetShopObjectTypeList())
        ids.push_back(type->GetID().c_str());
    EXPECT_EQ(ids, (std::vector<std::string> { "OBJECT_CAR_PRIUS_BLUE", "OBJECT_CAR_PLAIN" }));
    EXPECT_EQ(m_Yard->GetSelectedType(), Symbol("OBJECT_CAR_PRIUS_BLUE"));
    EXPECT_EQ(m_Yard->GetState(), ModelShopLayer::Browsing);
}

TEST_F(CaryardLayerTest, TheSameCarIsRefusedAnotherIsSwappedAndAFreeGarageIsAsked)
{
    ASSERT_TRUE(Home());
    struct Case {
        const char* m_Owned;
        size_t m_Notes;
        int m_Questions;
    } cases[] = { { "OBJECT_CAR_PRIUS_BLUE", 1, 0 }, { "OBJECT_CAR_PLAIN", 0, 1 }, { "", 0, 1 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Owned);
        // The cases share one yard and one set of boxes; without the reset the second case would
        // still count the first one's note.
        m_Boxes.m_Bodies.clear();
        m_Boxes.m_Other = 0;
        Home()->SetHouseCar(Symbol(c.m_Owned));
        m_Yard->OnZebSelection(Symbol("ZEB_BUYER"));
        EXPECT_EQ(m_Yard->GetOwnedType(), Symbol(c.m_Owned));
        EXPECT_EQ(m_Boxes.m_Bodies.size(), c.m_Notes);
        if (c.m_Notes != 0) {
            EXPECT_EQ(m_Boxes.m_Bodies.front(), Symbol("STRING_CARYARD_MSG_ALREADY_OWNED"));
        }
        EXPECT_EQ(m_Boxes.m_Other, c.m_Questions);
    }
}

TEST_F(CaryardLayerTest, ABoughtCarBecomesTheHomesCarAndTheOldOnesRefundComesBack)
{
    Home()->SetHouseCar(Symbol("OBJECT_CAR_PLAIN"));
    m_Yard->OnZebSelection(Symbol("ZEB_BUYER"));
    m_Yard->OnConfirmPurchase(Symbol("ZEB_BUYER"));
    EXPECT_EQ(Home()->GetHouseCar(), Symbol("OBJECT_CAR_PRIUS_BLUE"));
    // The refund of the plain car's 100 is taken from CalculateRefund, so the test fixes no rate:
    // a refund of r leaves 700 + r.
    EXPECT_EQ(Game().GetMoney(), 1000 + CalculateRefund(CurrencyValue { 100, 0, 0 }).m_Zebcoins - 300);
}

} // namespace
} // namespace qf::app
