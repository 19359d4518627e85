// The model shops' common screen over a save with a household and three
// priced types: stepping through the types, what is ignored outside
// browsing, and what a purchase charges and pays back.
#include "store/ui/ModelShopLayer.h"

#include "microedition/m3g/Node.h"
#include "notifications/IGameLayer.h"
#include "notifications/NotificationDirectorTestSupport.h"
#include "qf/Event.h"
#include "qf/Timestep.h"
#include "savegame/ObjectType.h"
#include "store/ui/ModelShopTestSupport.h"
#include "store/ui/StaticZebSceneLayer.h"
#include "toolkit/TextBox.h"
#include "toolkit/UIButton.h"
#include "world/model/Model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qf::app {
namespace {

// A string literal cannot be a template argument, so the event name that the notification test
// passes to BaseEvent needs this named array with static storage.
const wchar_t kTestNotificationChangedName[] = L"NotificationChanged";

// Sells the types it is given and records what the base asks of it.
class TestShop final : public ModelShopLayer {
public:
    TestShop() : ModelShopLayer("TestShop") { m_ShopName = "Test Shop"; }

    CString GetCameraModel() const override { return CString("/published/models/no_such_camera.m3g"); }
    // The price and the purchase button a layout would give.
    void OnLoadLayout() override
    {
        // The two widgets are made by hand instead of being looked up in a layout. No Zeb list is
        // made here, and the test of ignored presses relies on that.
        m_PurchaseButton = std::make_shared<UIButton>(nullptr);
        m_CostText = std::make_shared<TextBox>(nullptr);
    }
    void TransitionOn() override
    {
        // The base transition still runs before the call is noted. In this class m_Transitions
        // means the list of strings declared below, which hides the base's
        // WidgetTransitionController of the same name; GetTransition() still returns the
        // controller.
        ModelShopLayer::TransitionOn();
        m_Transitions.push_back("on");
    }
    void TransitionOff() override
    {
        ModelShopLayer::TransitionOff();
        m_Transitions.push_back("off");
    }
    UIButton* PurchaseButton() const { return m_PurchaseButton.get(); }
    TextBox* CostText() const { return m_CostText.get(); }
    void OnSetup3DModel() override { ++m_ModelsBuilt; }
    void OnPurchase(const Symbol& zebId, const Symbol& type) override
    {
        // The save is left untouched here, so any change of balance or town value that a test sees
        // after a purchase comes from the base class.
        m_Purchases.push_back(std::string(zebId.c_str()) + " " + type.c_str());
    }
    void OnChangeSelectedObject(const Symbol&, const Symbol&) override {}
    // The answer is the same for whichever Zeb is asked about; a test sets m_Owned before it
    // selects one.
    Symbol GetCurrentlyOwnedShopObject(const ZebRecord&) override { return m_Owned; }
    void CreateMessageForZeb(const ZebRecord&) override { ++m_Messages; }
    Symbol GetNoObjectOwnedStringID() const override { return Symbol("STRING_CARYARD_NOCAR"); }
    std::vector<const ObjectType*> GetShopObjectTypeList() override { return m_Types; }
    CString GetLayoutID() const override { return CString("no_such_shop_layout"); }

    // Writes the selection directly, with no slide and no OnChangeSelectedObject. The type need
    // not be in m_Types, which lets tests select an unlisted or a locked one.
    void Select(const char* type) { m_SelectedType = Symbol(type); }
    void Enter(ShopState state) { StateChange(state); }
    // Plays the frames of a whole slide out and in.
    void Slide(SwipeDirection direction)
    {
        // Outside Browsing the call is ignored. When it is accepted, the two halves of 500 ms take
        // about 50 frames of 20 ms; the limit of 100 frames ends the loop if the shop does not get
        // back to Browsing.
        ChangeSelection(direction);
        for (int frame = 0; frame < 100 && GetState() != Browsing; ++frame)
            OnUpdate(Timestep(20));
    }

    std::vector<const ObjectType*> m_Types;
    Symbol m_Owned;
    int m_ModelsBuilt = 0;
    int m_Messages = 0;
    std::vector<std::string> m_Purchases;
    std::vector<std::string> m_Transitions;
};

class ModelShopLayerTest : public test::ModelShopSaveTest {
protected:
    void SetUp() override
    {
        ModelShopSaveTest::SetUp();
        // The prices are chosen for the tests: A and B differ so that a swap changes the balance
        // visibly, C is priced in another currency, and the locked type is cheap so that its
        // level, not its price, is what stops a purchase.
        SetUpShopSave([](test::ObjectsDatabaseBuilder& types) {
            types.AddType("OBJECT_CAR_A").Set<int32_t>("buy_price_zebcoins", 100);
            types.AddType("OBJECT_CAR_B").Set<int32_t>("buy_price_zebcoins", 400);
            types.AddType("OBJECT_CAR_C").Set<int32_t>("buy_price_currency3", 5);
            serialization::Object locked = types.AddType("OBJECT_CAR_LOCKED_AND_LONG_NAMED");
            locked.Set<int32_t>("buy_price_zebcoins", 10);
            locked.Set<int32_t>("unlocked_at_level", 99);
        });
        // A fatal assertion inside a helper returns from that helper alone, so SetUp has to test
        // for one itself before it goes on.
        ASSERT_FALSE(HasFatalFailure());
        // The list is filled before the push because the insertion puts its first type on show.
        // The locked type is left out and can be reached through Select() alone.
        for (const char* id : { "OBJECT_CAR_A", "OBJECT_CAR_B", "OBJECT_CAR_C" })
            m_Shop->m_Types.push_back(ModelShopLayer::GetObjectTypeFor(Symbol(id)));
        ASSERT_TRUE(m_Shop->m_Types.back());
        m_Stack.Push(m_Shop);
        // One frame takes the shop to Browsing, where the tests start. It also turns the model, so
        // its 16 ms count in the rotation test: 16 + 4 x 250 = 1016 ms.
        m_Shop->OnUpdate(Timestep(16));
        ASSERT_EQ(m_Shop->GetState(), ModelShopLayer::Browsing);
    }
    SaveGameProgress& Progress() { return Game().GetProgress(); }

    std::shared_ptr<TestShop> m_Shop = std::make_shared<TestShop>();
};

TEST_F(ModelShopLayerTest, TheFirstInsertionBuildsTheSceneBelowTheShopWithTheFirstTypeOnShow)
{
    EXPECT_EQ(m_Shop->GetSelectedType(), Symbol("OBJECT_CAR_A"));
    ASSERT_TRUE(m_Shop->GetSceneLayer());
    EXPECT_EQ(m_Shop->GetSceneLayer()->GetStack(), &m_Stack);
    EXPECT_EQ(m_Shop->GetModelGroup()->GetParent(), m_Shop->GetSceneLayer()->GetWorld());
    EXPECT_EQ(m_Shop->m_ModelsBuilt, 1);

    // Taken off the stack and put back: the selection stays, the scene
    // comes back below the shop.
    m_Stack.Remove(*m_Shop);
    // The scene is a layer of its own on the same stack, so the shop has to take it off when it is
    // removed itself.
    EXPECT_EQ(m_Shop->GetState(), ModelShopLayer::Suspended);
    EXPECT_EQ(m_Shop->GetSceneLayer()->GetStack(), nullptr);
    m_Stack.Push(m_Shop);
    // Browsing is expected straight after the push, with no update played in between.
    EXPECT_EQ(m_Shop->GetState(), ModelShopLayer::Browsing);
    EXPECT_EQ(m_Shop->GetSceneLayer()->GetStack(), &m_Stack);
    EXPECT_EQ(m_Shop->GetSelectedType(), Symbol("OBJECT_CAR_A"));
}

TEST_F(ModelShopLayerTest, SteppingWrapsAtBothEndsAndStepsFromNotFoundForAnUnlistedSelection)
{
    const struct {
        const char* m_From;
        ModelShopLayer::SwipeDirection m_Direction;
        const char* m_To;
    } cases[] = {
        { "OBJECT_CAR_A", ModelShopLayer::SwipeNext, "OBJECT_CAR_B" },
        { "OBJECT_CAR_C", ModelShopLayer::SwipeNext, "OBJECT_CAR_A" },
        { "OBJECT_CAR_A", ModelShopLayer::SwipePrevious, "OBJECT_CAR_C" },
        { "OBJECT_CAR_B", ModelShopLayer::SwipePrevious, "OBJECT_CAR_A" },
        // "Not found" is the list's length: next wraps to the first,
        // previous lands on the last.
        { "OBJECT_GONE", ModelShopLayer::SwipeNext, "OBJECT_CAR_A" },
        { "OBJECT_GONE", ModelShopLayer::SwipePrevious, "OBJECT_CAR_C" },
    };
    // With three types "not found" is index 3. Previous gives 2, which is C; next gives 4, which
    // is past the end and becomes 0, which is A. A plain modulo would turn 4 into 1 and land on B.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.m_From) + (c.m_Direction == ModelShopLayer::SwipeNext ? " next" : " previous"));
        m_Shop->Select(c.m_From);
        m_Shop->Slide(c.m_Direction);
        EXPECT_EQ(m_Shop->GetState(), ModelShopLayer::Browsing);
        EXPECT_EQ(m_Shop->GetSelectedType(), Symbol(c.m_To));
        EXPECT_EQ(m_Shop->GetSwipeDirection(), ModelShopLayer::SwipeNone);
    }
}

TEST_F(ModelShopLayerTest, TheOldModelAcceleratesAwayAndTheNewOneComesInFromTheOtherSide)
{
    // One node can be followed through both halves of the slide, because TestShop puts no other
    // model in place when the selection changes.
    const ::m3g::Node* node = m_Shop->GetModel()->GetNode();
    ASSERT_TRUE(node);
    float at[3] = {};
    m_Shop->ChangeSelection(ModelShopLayer::SwipeNext);
    m_Shop->OnUpdate(Timestep(250));
    node->GetTranslation(at);
    EXPECT_FLOAT_EQ(at[2], 100.0f) << "(250 x 0.002)^2 x 400 along +z";
    m_Shop->OnUpdate(Timestep(250));
    // Two frames of 250 ms add up to kSlideMs exactly, and the change to SlidingIn belongs to the
    // frame that reaches it, not to the one after.
    EXPECT_EQ(m_Shop->GetState(), ModelShopLayer::SlidingIn);
    m_Shop->OnUpdate(Timestep(250));
    node->GetTranslation(at);
    // Halfway in, 250 ms remain: (250 x 0.002)^2 x 400 = 100 again, now with the opposite sign and
    // shrinking to 0.
    EXPECT_FLOAT_EQ(at[2], -100.0f) << "the new one from -z, slowing down";
    m_Shop->OnUpdate(Timestep(250));
    EXPECT_EQ(m_Shop->GetState(), ModelShopLayer::Browsing);
    node->GetTranslation(at);
    EXPECT_FLOAT_EQ(at[2], 0.0f);
    // 1020 ms of turning so far, a frame of 16 before them.
    EXPECT_NEAR(m_Shop->GetRotationPhase(), 1016 * ModelShopLayer::kTurnPerMs, 1e-5);
}

TEST_F(ModelShopLayerTest, SwipesArrowsAndPurchasePressesAreIgnoredOutsideBrowsing)
{
    // Enough for A at 100 and B at 400, so a lack of money cannot be the reason why a press is
    // ignored.
    Progress().SetMoney(1000);
    m_Shop->ChangeSelection(ModelShopLayer::SwipeNext);
    ASSERT_EQ(m_Shop->GetState(), ModelShopLayer::SlidingOut);
    m_Shop->ChangeSelection(ModelShopLayer::SwipePrevious);
    // The second call must not turn round a slide that is under way.
    EXPECT_EQ(m_Shop->GetSwipeDirection(), ModelShopLayer::SwipeNext);
    m_Shop->OnPressPurchase();
    EXPECT_EQ(m_Shop->GetState(), ModelShopLayer::SlidingOut);

    // Without a Zeb list in the layout an affordable press comes back to
    // browsing: nothing can be bought.
    m_Shop->Enter(ModelShopLayer::Browsing);
    m_Shop->OnPressPurchase();
    EXPECT_EQ(m_Shop->GetState(), ModelShopLayer::Browsing);
    EXPECT_TRUE(m_Boxes.m_Titles.empty());
    EXPECT_EQ(m_Boxes.m_Other, 0);
}

TEST_F(ModelShopLayerTest, APressShowsTheLevelNoteForALockedTypeAndTheStorePromptWhenShort)
{
    // 50 covers the locked type's price of 10, so the note is about the level, but falls short of
    // A's 100, so the second press leads to the store prompt.
    Progress().SetMoney(50);
    m_Shop->Select("OBJECT_CAR_LOCKED_AND_LONG_NAMED");
    m_Shop->OnPressPurchase();
    EXPECT_EQ(m_Boxes.m_Bodies, (std::vector<Symbol> { Symbol("STRING_CARYARD_MSG_CONFIRM_LEVEL") }));
    m_Shop->Select("OBJECT_CAR_A");
    m_Shop->OnPressPurchase();
    EXPECT_EQ(m_Boxes.m_Other, 1) << "100 Zebcoins against 50";
    EXPECT_EQ(m_Shop->GetState(), ModelShopLayer::Browsing);
}

TEST_F(ModelShopLayerTest, ASwapPaysBackTheOwnedCarsRefundBeforeTheNewPriceIsTaken)
{
    Progress().SetMoney(1000);
    const int townValue = Game().GetBuildings().GetTownmapValue();
    m_Shop->Select("OBJECT_CAR_A");
    m_Shop->m_Owned = Symbol("OBJECT_CAR_B");
    // This has to come before the confirmation: it stores the Zeb's owned type in m_OwnedType, and
    // the refund is worked out from that.
    m_Shop->OnZebSelection(Symbol("ZEB_BUYER"));
    EXPECT_EQ(m_Shop->m_Messages, 1);
    EXPECT_EQ(m_Shop->GetOwnedType(), Symbol("OBJECT_CAR_B"));
    m_Shop->OnConfirmPurchase(Symbol("ZEB_BUYER"));

    const CurrencyValue oldRefund = CalculateRefund(CurrencyValue { 400, 0, 0 });
    const CurrencyValue newRefund = CalculateRefund(CurrencyValue { 100, 0, 0 });
    // With a refund of 0 the balance check below would pass even if nothing were paid back.
    EXPECT_GT(oldRefund.m_Zebcoins, 0);
    EXPECT_EQ(Game().GetMoney(), 1000 + oldRefund.m_Zebcoins - 100);
    // The town's value moves by refund values, not by prices: the old car's refund goes out and
    // the new car's comes in.
    EXPECT_EQ(Game().GetBuildings().GetTownmapValue(),
              townValue - oldRefund.m_Zebcoins + newRefund.m_Zebcoins);
    EXPECT_EQ(m_Shop->m_Purchases, (std::vector<std::string> { "ZEB_BUYER OBJECT_CAR_A" }));
    // The owned type is cleared with the purchase, so the old car does not stay behind as
    // something to refund.
    EXPECT_EQ(m_Shop->GetOwnedType(), Symbol());
    EXPECT_EQ(m_Shop->GetState(), ModelShopLayer::Browsing);
}

TEST_F(ModelShopLayerTest, AThirdCurrencyPriceIsComparedWithItsOwnBalanceAndCharged)
{
    m_Shop->Select("OBJECT_CAR_C");
    Progress().SetMoney(1000);
    Progress().SetCurrency3(3);
    EXPECT_FALSE(m_Shop->CanAffordSelectedObject()) << "5 against 3, whatever the Zebcoins";
    Progress().SetCurrency3(8);
    EXPECT_TRUE(m_Shop->CanAffordSelectedObject());
    m_Shop->OnConfirmPurchase(Symbol("ZEB_BUYER"));
    // No Zeb was selected first, so there is no owned type and no refund in the sum: 8 - 5 = 3.
    EXPECT_EQ(Game().GetCurrency3(), 3);
    EXPECT_EQ(Game().GetMoney(), 1000);
}

TEST_F(ModelShopLayerTest, ABalanceSpentBeforeTheConfirmationBuysNothing)
{
    Progress().SetMoney(150);
    m_Shop->Select("OBJECT_CAR_A");
    EXPECT_TRUE(m_Shop->CanAffordSelectedObject());
    // Stands for money spent while the question is open: 150 covered the price of 100, 60 does
    // not.
    Progress().SetMoney(60);
    m_Shop->OnConfirmPurchase(Symbol("ZEB_BUYER"));
    EXPECT_EQ(Game().GetMoney(), 60);
    EXPECT_TRUE(m_Shop->m_Purchases.empty());
    EXPECT_EQ(m_Boxes.m_Other, 1) << "the store prompt instead";
    EXPECT_EQ(m_Shop->GetState(), ModelShopLayer::Browsing);
}

// The game layer's part in leaving: the HUD's refresh and the menu layer's
// removal.
class HomeGameLayer final : public IGameLayer {
public:
    // Registered for exactly as long as the object lives, so a test needs just a local variable,
    // made before the shop is told to leave.
    HomeGameLayer() { Register(this); }
    ~HomeGameLayer() { Deregister(this); }
    uint32_t GetGameMode() const override { return 0; }
    uint32_t GetTargetGameMode() const override { return 0; }
    bool SendEventToHUD(const Event&) override
    {
        ++m_HUDRefreshes;
        return true;
    }
    void SendEventToGameLayers(const Event&) override {}
    // The call is recorded and the layer stays on the stack, so the test's loop has to stop at the
    // first entry.
    void RemoveMenuLayer(Layer* layer) override { m_Removed.push_back(layer); }

    int m_HUDRefreshes = 0;
    std::vector<Layer*> m_Removed;
};

TEST_F(ModelShopLayerTest, HomeRefreshesTheHUDAndLeavesOnceTheHideTransitionHasEnded)
{
    HomeGameLayer game;
    m_Shop->OnPressHome();
    // Removal comes from an update, not from the press itself. The limit is 60 x 20 = 1200 ms.
    for (int frame = 0; frame < 60 && game.m_Removed.empty(); ++frame)
        m_Shop->OnUpdate(Timestep(20));
    EXPECT_EQ(game.m_HUDRefreshes, 1);
    EXPECT_EQ(game.m_Removed, (std::vector<Layer*> { m_Shop.get() }));
}

TEST_F(ModelShopLayerTest, TheWidgetsStepAsideWhileANotificationIsShownOnlyWhileBrowsing)
{
    test::FlagNotificationDirector director;
    INotificationDirector::Register(&director);
    struct Case {
        ModelShopLayer::ShopState m_State;
        int32_t m_Flags;
        std::vector<std::string> m_Transitions;
    } cases[] = {
        { ModelShopLayer::Browsing, 1, { "off" } },
        { ModelShopLayer::Browsing, 0, { "on" } },
        { ModelShopLayer::SlidingOut, 0, {} },
    };
    // The cases share one shop and run in order, so the state left by one is the start of the
    // next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Flags);
        if (m_Shop->GetState() != c.m_State)
            m_Shop->Enter(c.m_State);
        // Cleared after Enter(), so that a transition started by the state change itself is not
        // counted as an answer to the event.
        m_Shop->m_Transitions.clear();
        director.m_Flags = c.m_Flags;
        EXPECT_TRUE(m_Shop->OnEvent(BaseEvent<1008, kTestNotificationChangedName>()));
        EXPECT_EQ(m_Shop->m_Transitions, c.m_Transitions);
    }
    // The director is a local object registered by address, so it must be deregistered before the
    // test returns.
    INotificationDirector::Deregister(&director);
}

TEST_F(ModelShopLayerTest, AnEmptyShopShowsNeitherPriceNorPurchaseButton)
{
    // The fixture's stocked shop serves as the comparison: both widgets are visible there, so
    // hiding them below is due to the empty list.
    ASSERT_TRUE(m_Shop->PurchaseButton());
    EXPECT_TRUE(m_Shop->PurchaseButton()->GetVisible());
    EXPECT_TRUE(m_Shop->CostText()->GetVisible());
    auto empty = std::make_shared<TestShop>();
    m_Stack.Push(empty);
    empty->OnUpdate(Timestep(16));
    EXPECT_EQ(empty->GetSelectedType(), Symbol());
    EXPECT_FALSE(empty->PurchaseButton()->GetVisible());
    EXPECT_FALSE(empty->CostText()->GetVisible());
    // Stepping through nothing keeps it that way.
    empty->Slide(ModelShopLayer::SwipeNext);
    EXPECT_FALSE(empty->PurchaseButton()->GetVisible());
    // With no type selected the press must get through without recording a purchase.
    empty->OnPressPurchase();
    EXPECT_TRUE(empty->m_Purchases.empty());
    m_Stack.Remove(*empty);
}

} // namespace
} // namespace qf::app
