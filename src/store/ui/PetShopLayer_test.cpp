// The pet shop over a save with one Zeb and a handful of pet types: which
// pets each toggle offers, the shuffled idle animations, the one-pet-a-kind
// rule and what a bought pet asks of the game scene.
#include "store/ui/PetShopLayer.h"

#include "game/ISceneGame.h"
#include "game/TownValueReward.h"
#include "qf/Timestep.h"
#include "qf/scene2dnew/LayoutEntity.h"
#include "savegame/ObjectType.h"
#include "store/ui/ModelShopTestSupport.h"
#include "toolkit/UIToggle.h"
#include "world/model/AnimPlayer3D.h"
#include "world/model/Model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace qf::app {
namespace {

// Records the pets added and the events watched; the shop asks nothing else.
class PetScene final : public ISceneGame {
public:
    void OnTownValueRewardReceived(int, const TownValueReward&) override {}
    void Save() override {}
    MapObject* CreateObjectOnWorldTile(const Symbol&, const Tile&, int32_t, Symbol, ObjectRecord, bool) override
    {
        return nullptr;
    }
    // Writes the call down as the kind and "home type", such as "HOUSE_PLAYER_HOME
    // OBJECT_CAT_TABBY". Null is enough as a result, since OnPurchase does not use it.
    ZebObject* AddCat(Symbol home, const Symbol& type) override
    {
        m_Added.emplace_back("cat", std::string(home.c_str()) + " " + type.c_str());
        return nullptr;
    }
    ZebObject* AddDog(Symbol home, const Symbol& type) override
    {
        m_Added.emplace_back("dog", std::string(home.c_str()) + " " + type.c_str());
        return nullptr;
    }
    void WatchedEvent(const Symbol& event) override { m_Watched.push_back(event.c_str()); }

    std::vector<std::pair<std::string, std::string>> m_Added;
    std::vector<std::string> m_Watched;
};

// The names all differ, so the played order can be compared clip by clip.
const std::vector<const char*> kSpotIdles = { "ANIM_DOG_SIT", "ANIM_DOG_SNIFF", "ANIM_DOG_WAG", "ANIM_DOG_YAWN",
                                              "ANIM_DOG_SCRATCH" };

std::shared_ptr<UIToggle> PetToggle(const char* kind)
{
    auto entity = std::make_shared<scene2d_new::layouts::SubLayoutEntity>(
        scene2d_new::layouts::LayoutEntity::EntitySubLayout);
    // A null kind leaves the property out, which makes PetTypeChanged fall back on the generic
    // kind.
    if (kind)
        entity->SetProperty("PetType", kind);
    return std::make_shared<UIToggle>(entity);
}

class PetShopLayerTest : public test::ModelShopSaveTest {
protected:
    void SetUp() override
    {
        ModelShopSaveTest::SetUp();
        SetUpShopSave([](test::ObjectsDatabaseBuilder& types) {
            // The same bit serves as the shop's sell category and the pets' buy category; that
            // match is what brings a pet into the shop.
            const int32_t pets = types.Bits("BuyCategory", { "Pets" });
            types.AddType("OBJECT_MM_PETSTORE").Set<int32_t>("sell_category", pets);
            types.AddType("OBJECT_ABSTRACT_PET");
            types.AddType("OBJECT_ABSTRACT_CAT", "OBJECT_ABSTRACT_PET").Set("abstract", true);
            types.AddType("OBJECT_ABSTRACT_DOG", "OBJECT_ABSTRACT_PET").Set("abstract", true);
            const auto pet = [&types, pets](const char* id, const char* kind, int32_t price) {
                // Each pet sits directly under its kind, because the household check climbs just
                // one supertype.
                serialization::Object entry = types.AddType(id, kind);
                entry.Set<int32_t>("buy_category", pets);
                entry.Set<int32_t>("buy_price_zebcoins", price);
                // Fields set on the returned object still reach the database entry, which the
                // calls below rely on for the animations, the unlock event and the changed
                // category.
                return entry;
            };
            serialization::Object spot = pet("OBJECT_DOG_SPOT", "OBJECT_ABSTRACT_DOG", 100);
            // Only Spot gets idle animations, so choosing the cats afterwards can show that the
            // list is emptied.
            serialization::Array idle = spot.GetOrCreateObject("extra").GetOrCreateArray(
                "idle_anims", serialization::FieldType(serialization::TYPE_OBJECT, 0), int(kSpotIdles.size()));
            for (size_t index = 0; index < kSpotIdles.size(); ++index) {
                serialization::Object animation = types.GetDatabase().CreateObject();
                animation.Set("animid", Symbol(kSpotIdles[index]));
                idle.Set(int(index), animation);
            }
            pet("OBJECT_DOG_REX", "OBJECT_ABSTRACT_DOG", 200);
            pet("OBJECT_CAT_TABBY", "OBJECT_ABSTRACT_CAT", 150);
            // It has the right category and kind, so the trigger, which is not set here, is the
            // one thing that keeps this cat out of the list.
            pet("OBJECT_CAT_LOCKED", "OBJECT_ABSTRACT_CAT", 100).Set("unlock_event", Symbol("TRIGGER_TEST_NEVER_SET"));
            // Replaces the category written by the helper: the Pets bit stays and Disabled joins
            // it, so a plain category match would still let this cat in.
            pet("OBJECT_CAT_DISABLED", "OBJECT_ABSTRACT_CAT", 100)
                .Set<int32_t>("buy_category", pets | types.Bits("BuyCategory", { "Disabled" }));
            // For sale, but in another category, so it must not turn up among the pets.
            types.AddType("OBJECT_SOFA").Set<int32_t>("buy_category", types.Bits("BuyCategory", { "Living" }));
        });
        // A failed ASSERT in SetUpShopSave returns from that function alone, so the failure has to
        // be checked here before the shop is used.
        ASSERT_FALSE(HasFatalFailure());
        // Enough for one cat and one dog in the same test; the purchase test starts counting from
        // this same amount.
        Game().GetProgress().SetMoney(1000);
        // The scene must be in place before the first update, because the shop reaches it through
        // the engine to get the model's description.
        m_Engine.SetSceneGame(&m_Scene);
        m_Stack.Push(m_Shop);
        m_Shop->OnUpdate(Timestep(16));
    }
    void TearDown() override
    {
        // The engine belongs to the base fixture and outlives m_Scene, so its pointer is taken
        // back first.
        m_Engine.SetSceneGame(nullptr);
        ModelShopSaveTest::TearDown();
    }
    std::vector<std::string> Offered()
    {
        std::vector<std::string> ids;
        for (const ObjectType* type : m_Shop->GetShopObjectTypeList())
            ids.push_back(type->GetID().c_str());
        return ids;
    }
    void Choose(const char* kind)
    {
        // The toggle lives until the end of this statement, which is enough because PetTypeChanged
        // reads it during the call and does not keep it.
        m_Shop->PetTypeChanged(PetToggle(kind).get());
        // The selection follows the new list at the next update, so the tests can read the
        // selected type right after Choose.
        m_Shop->OnUpdate(Timestep(16));
    }

    PetScene m_Scene;
    std::shared_ptr<PetShopLayer> m_Shop = std::make_shared<PetShopLayer>();
};

TEST_F(PetShopLayerTest, EachToggleOffersTheUnlockedPetsOfItsKind)
{
    // Without a toggle the generic kind offers nothing.
    EXPECT_TRUE(Offered().empty());
    struct Case {
        const char* m_Kind;
        std::vector<std::string> m_Offered;
    } cases[] = {
        { "OBJECT_ABSTRACT_DOG", { "OBJECT_DOG_SPOT", "OBJECT_DOG_REX" } },
        { "OBJECT_ABSTRACT_CAT", { "OBJECT_CAT_TABBY" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Kind);
        Choose(c.m_Kind);
        std::vector<std::string> offered = Offered();
        std::vector<std::string> expected = c.m_Offered;
        // Both sides are sorted because this test is about which pets are offered, not the order
        // the shop's comparator gives them.
        std::sort(offered.begin(), offered.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(offered, expected);
        EXPECT_EQ(m_Shop->GetPetKind(), Symbol(c.m_Kind));
        // The next update shows a pet of the new kind.
        ASSERT_FALSE(m_Shop->GetShopObjectTypeList().empty());
        EXPECT_TRUE(ModelShopLayer::GetObjectTypeFor(m_Shop->GetSelectedType())->IsType(Symbol(c.m_Kind)));
    }
}

TEST_F(PetShopLayerTest, AToggleWithoutAKindOrWithTheGenericOneChangesNothing)
{
    // A real kind comes first, so that there is a list and a selection for the two toggles to
    // leave alone.
    Choose("OBJECT_ABSTRACT_CAT");
    // The cast gives both entries the type const char*; a bare nullptr beside a string literal
    // would not let the list's type be deduced.
    for (const char* kind : { static_cast<const char*>(nullptr), "OBJECT_ABSTRACT_PET" }) {
        SCOPED_TRACE(kind ? kind : "none");
        m_Shop->PetTypeChanged(PetToggle(kind).get());
        m_Shop->OnUpdate(Timestep(16));
        EXPECT_EQ(Offered(), (std::vector<std::string> { "OBJECT_CAT_TABBY" }));
        EXPECT_EQ(m_Shop->GetSelectedType(), Symbol("OBJECT_CAT_TABBY"));
    }
}

TEST_F(PetShopLayerTest, AHouseholdWithADogMayBuyACatButNotASecondDog)
{
    // Rex shares the buyer's home. The owned dog need not be the selected type: the shop finds it
    // through the kind they have in common.
    test::SaveGameZebsTest::AddZeb(Game(), "ZEB_REX", "OBJECT_DOG_REX", "HOUSE_PLAYER_HOME", Symbol());
    struct Case {
        const char* m_Kind;
        const char* m_Owned;
        size_t m_Notes;
        int m_Questions;
    } cases[] = {
        { "OBJECT_ABSTRACT_DOG", "OBJECT_DOG_REX", 1, 0 },
        { "OBJECT_ABSTRACT_CAT", "", 0, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Kind);
        // Both cases share one recorder, so it is emptied before each.
        m_Boxes.m_Bodies.clear();
        m_Boxes.m_Other = 0;
        Choose(c.m_Kind);
        m_Shop->OnZebSelection(Symbol("ZEB_BUYER"));
        EXPECT_EQ(m_Shop->GetOwnedType(), Symbol(c.m_Owned));
        // An ASSERT, because front() below needs the note to be there.
        ASSERT_EQ(m_Boxes.m_Bodies.size(), c.m_Notes);
        if (c.m_Notes != 0) {
            EXPECT_EQ(m_Boxes.m_Bodies.front(), Symbol("STRING_PETSHOP_MSG_ONEPET"));
        }
        EXPECT_EQ(m_Boxes.m_Other, c.m_Questions);
    }
}

TEST_F(PetShopLayerTest, ABoughtPetJoinsTheHomeOfItsKindAndIsWatched)
{
    struct Case {
        const char* m_Kind;
        const char* m_Added;
    } cases[] = {
        { "OBJECT_ABSTRACT_CAT", "cat" },
        { "OBJECT_ABSTRACT_DOG", "dog" },
    };
    // One save serves both cases, so the balance runs on: the cat at 150 leaves 850 for the dog.
    int money = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Kind);
        m_Scene.m_Added.clear();
        m_Scene.m_Watched.clear();
        Choose(c.m_Kind);
        // Type and price are read before the purchase, so the expected values do not depend on
        // what buying does to the selection.
        const Symbol bought = m_Shop->GetSelectedType();
        const int price = m_Shop->GetSelectedCost().m_Zebcoins;
        m_Shop->OnZebSelection(Symbol("ZEB_BUYER"));
        // Stands in for the question's yes button, whose handler makes this same call.
        m_Shop->OnConfirmPurchase(Symbol("ZEB_BUYER"));
        money -= price;
        EXPECT_EQ(Game().GetMoney(), money);
        EXPECT_EQ(m_Scene.m_Added,
                  (std::vector<std::pair<std::string, std::string>> {
                      { c.m_Added, std::string("HOUSE_PLAYER_HOME ") + bought.c_str() } }));
        // The cat is expected to send the dog event too, and each purchase sends it just once.
        EXPECT_EQ(m_Scene.m_Watched, (std::vector<std::string> { "WATCHERTYPE_OWNDOG" }));
    }
}

TEST_F(PetShopLayerTest, APetPlaysItsIdleAnimationsShuffledOneAfterAnotherInARepeatingOrder)
{
    Choose("OBJECT_ABSTRACT_DOG");
    // The rest of the test needs Spot, the one pet with idle animations.
    ASSERT_EQ(m_Shop->GetSelectedType(), Symbol("OBJECT_DOG_SPOT"));
    std::vector<std::string> shuffled;
    for (const Symbol& animation : m_Shop->GetIdleAnimations())
        shuffled.push_back(animation.c_str());
    // The shuffled order is random, so only the content is checked: sorted, it must hold the same
    // names, none lost or doubled.
    std::vector<std::string> sorted = shuffled;
    std::vector<std::string> expected(kSpotIdles.begin(), kSpotIdles.end());
    std::sort(sorted.begin(), sorted.end());
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(sorted, expected);
    // The model shows no clip, so each one ends at the update after its
    // start, and the next one in the shuffled order follows.
    const AnimPlayer3D* player = m_Shop->GetModel()->GetAnimPlayer();
    const size_t count = shuffled.size();
    // The shop's index is already one past the clip playing, so this steps back by one. Adding
    // count first keeps the unsigned value from wrapping below zero: with five clips and a next
    // index of 0, (0 + 5 - 1) % 5 gives 4.
    const size_t first = (size_t(m_Shop->GetNextIdleAnimation()) + count - 1) % count;
    std::vector<std::string> played { player->m_CurrentAnim.c_str() };
    std::vector<std::string> expectedOrder { shuffled[first] };
    // Two full rounds, ten updates for five clips, show that the order repeats and is not shuffled
    // again at the wrap.
    for (size_t step = 1; step <= 2 * count; ++step) {
        m_Shop->OnUpdate(Timestep(16));
        played.push_back(player->m_CurrentAnim.c_str());
        expectedOrder.push_back(shuffled[(first + step) % count]);
    }
    EXPECT_EQ(played, expectedOrder);
    // A kind whose pet has no idle animations empties the list and starts over.
    Choose("OBJECT_ABSTRACT_CAT");
    EXPECT_TRUE(m_Shop->GetIdleAnimations().empty());
    EXPECT_EQ(m_Shop->GetNextIdleAnimation(), 0);
}

} // namespace
} // namespace qf::app
