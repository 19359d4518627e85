// The salon screen over the published content: the flags its opening sets
// per shop, the selection of the household's Zebs, each menu's results and
// camera triggers, the purchase's path to the portraits, the save and the
// camera, the panels' cameras and clothes, and the published camera clips
// that swap the menus.
#include "maz/ui/EditZebStageTestSupport.h"

#include "qf/serialization/Array.h"
#include "qf/serialization/Database.h"
#include "symbols/SymbolConstants.h"
#include "symbols/Tweaks.h"
#include "toolkit/GameUIEvents.h"
#include "worldview/ui/gamecamera/GameCameraMAZ.h"

#include <algorithm>
#include <string>
#include <vector>

namespace qf::app::test {
namespace {

using EditZebSalon = EditZebShopFixture;

// The layer is built on its own, without the screen stack, so the flags checked here come from the
// constructor alone. The three rows tell the shops apart: the salon and the costume shop each set
// their own flag, and SHOP_MAZ sets neither, while the building for the next load is the same for
// all three.
TEST_F(EditZebSalon, OpeningAShopStartsTheNextLoadAtTheSalonAndRemembersTheVisit)
{
    struct Case {
        const char* m_Shop;
        bool m_Salon;
        bool m_Costume;
    };
    const Case cases[] = {
        { "SHOP_SALON", true, false },
        { "SHOP_COSTUME", false, true },
        { "SHOP_MAZ", false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Shop);
        auto save = std::make_shared<SaveGame>();
        ASSERT_TRUE(save->IsLoaded());
        // Both flags are cleared first, so a true one afterwards can only have been set by the
        // constructor.
        save->SetVisitedSalon(false);
        save->SetVisitedCostumeShop(false);
        MAZSalonLayer salon(Symbol(c.m_Shop), save);
        EXPECT_EQ(MAZSalonLayer::GetInstance(), &salon);
        EXPECT_EQ(save->LoadIntoTownmapBuilding(), Symbol(OBJECT_MM_SALON));
        EXPECT_EQ(save->HasVisitedSalon(), c.m_Salon);
        EXPECT_EQ(save->HasVisitedCostumeShop(), c.m_Costume);
    }
    // The last case's layer was destroyed at the end of the loop body, so its destructor must have
    // taken the instance pointer back; otherwise GetInstance would hand out a dangling pointer.
    EXPECT_EQ(MAZSalonLayer::GetInstance(), nullptr);
}

// The allowed ages act as a filter only when there are some: a missing array and an empty one both
// list the whole household. An array that has entries but matches nobody, such as infant with an
// unknown age, lists no one, so an unknown name must not be taken for "no limit".
TEST_F(EditZebSalon, TheSelectionListsTheHouseholdOfTheAllowedAges)
{
    Zeb("ZEB_PLAYER_CREATED", MAZDescription::AgeAdult);
    Zeb("ZEB_PLAYER_PARTNER", MAZDescription::AgeToddler);
    struct Case {
        std::vector<const char*> m_Allowed;
        bool m_Missing;
        std::vector<std::string> m_Listed;
    };
    const Case cases[] = {
        { {}, true, { "ZEB_PLAYER_CREATED", "ZEB_PLAYER_PARTNER" } },
        { {}, false, { "ZEB_PLAYER_CREATED", "ZEB_PLAYER_PARTNER" } },
        { { "adult", "elder" }, false, { "ZEB_PLAYER_CREATED" } },
        { { "toddler" }, false, { "ZEB_PLAYER_PARTNER" } },
        { { "infant", "no-such-age" }, false, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.m_Allowed));
        serialization::Database database;
        serialization::Array allowed;
        // A missing array stays default-constructed, whereas the second case creates a real array
        // of size 0; Setup has to treat the two alike.
        if (!c.m_Missing) {
            allowed = database.CreateArray(serialization::FieldType(serialization::TYPE_SYMBOL, 0), int(c.m_Allowed.size()));
            for (size_t i = 0; i < c.m_Allowed.size(); ++i)
                allowed.Set(int(i), Symbol(c.m_Allowed[i]));
        }
        auto widget = UILayoutFactory::CreateLayoutOfType<MAZWidgetSelectZeb>(CString("maz_select_zeb"));
        ASSERT_NE(widget, nullptr);
        widget->Setup(allowed);
        ASSERT_NE(widget->GetList(), nullptr);
        std::vector<std::string> listed;
        for (int i = 0; i < widget->GetList()->GetItemCount(); ++i)
            listed.emplace_back(widget->GetList()->GetItem(i)->GetZebID().c_str());
        // The expected names are written in alphabetical order, so the test does not depend on the
        // order in which the list holds the household.
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(listed, c.m_Listed);
        for (int i = 0; i < widget->GetList()->GetItemCount(); ++i)
            EXPECT_EQ(widget->GetList()->GetItem(i)->GetLayout(), "btn_stylist_portrait");
    }
}

TEST_F(EditZebSalon, ALayoutWithoutItsListGetsAnEmptyOneAndAPickBeforeTheHandlerDoesNothing)
{
    auto widget = UILayoutFactory::CreateLayoutOfType<MAZWidgetSelectZeb>(CString(kBareSelectLayout));
    ASSERT_NE(widget, nullptr);
    // This confirms the starting point: the layout really has no ZEBS node, so the list found
    // after Setup can only have been made by it.
    ASSERT_EQ(widget->GetCastNodeNoCreate<ZebSelectList>(CString("ZEBS")), nullptr);
    widget->Setup(serialization::Array());
    ASSERT_NE(widget->GetList(), nullptr) << "the missing ZEBS was made";
    widget->SelectFirstZeb();

    const std::shared_ptr<ZebRecord> zeb = Zeb("ZEB_PLAYER_CREATED", MAZDescription::AgeAdult);
    auto item = ZebSelectItem::Create(zeb->GetID(), MAZWidgetSelectZeb::kItemLayout);
    item->Setup(*zeb, Symbol());
    // Three picks are tried in turn: one with no handler set, one with a handler but a null item,
    // and one with both. The first two must leave the picked records empty, and the third must
    // hand over the very record the save holds, since comparing shared pointers compares
    // addresses.
    widget->OnZebSelected(zeb->GetID(), item);
    std::vector<std::shared_ptr<ZebRecord>> picked;
    widget->SetZebSelectedHandler([&picked](const std::shared_ptr<ZebRecord>& record) { picked.push_back(record); });
    widget->OnZebSelected(zeb->GetID(), nullptr);
    EXPECT_TRUE(picked.empty());
    widget->OnZebSelected(zeb->GetID(), item);
    EXPECT_EQ(picked, std::vector<std::shared_ptr<ZebRecord>> { zeb }) << "the save's own record";
}

TEST_F(EditZebSalon, TheSalonOpensOnTheSelectionWithTheFirstZebAtThePreview)
{
    sound::RecordingMusicManager music;
    Zeb("ZEB_PLAYER_CREATED", MAZDescription::AgeAdult);
    Zeb("ZEB_PLAYER_PARTNER", MAZDescription::AgeAdult, MAZDescription::SexMale);
    const std::shared_ptr<MAZSalonLayer> salon = Open("SHOP_SALON");
    ASSERT_NE(salon->GetSelectWidget(), nullptr);
    ASSERT_NE(salon->GetShopWidget(), nullptr);
    EXPECT_EQ(salon->GetTopWidget(), salon->GetSelectWidget());
    ASSERT_NE(salon->GetZebRecord(), nullptr) << "the first listed Zeb was selected";
    EXPECT_EQ(salon->GetShopWidget()->GetZebRecord(), salon->GetZebRecord());
    EXPECT_EQ(salon->GetShopWidget()->GetEditor(), salon->GetEditor());
    EXPECT_EQ(salon->GetShopWidget()->GetShopId(), Symbol(SHOP_SALON));
    EXPECT_EQ(salon->GetZebModel()->GetAssemblyKind(), Model::KIND_ZEB) << "the Zeb's model is built";
    EXPECT_TRUE(StageAt(*salon, Symbol(USERID_LOCATOR_ZEB_SELECTIONPREVIEW)));
    EXPECT_FLOAT_EQ(salon->GetZebRotation(), Tweaks::SALON_ZEB_ROTATION_SELECT_ZEB);
    ASSERT_FALSE(music.m_Requests.empty());
    EXPECT_EQ(music.m_Requests.back().m_Music, Symbol(MUSIC_MAZ));
    EXPECT_FALSE(music.m_Requests.back().m_Flag);
    EXPECT_FALSE(InputBlocked(*salon));

    // A shop without an entry shows the stage alone.
    m_Stack.Clear();
    // A shop id without data must still open, with both menus null and nothing on top, so callers
    // have to check the widgets before using them.
    const std::shared_ptr<MAZSalonLayer> none = Open("SHOP_NOWHERE");
    EXPECT_EQ(none->GetSelectWidget(), nullptr);
    EXPECT_EQ(none->GetShopWidget(), nullptr);
    EXPECT_EQ(none->GetTopWidget(), nullptr);
}

TEST_F(EditZebSalon, EachMenuResultLeadsWhereItSays)
{
    struct Case {
        const char* m_Name;
        bool m_Shop;
        int m_Result;
        int m_Loads;
        bool m_Store;
        bool m_Blocked;
        bool m_ShopSetUp;
        int m_Saves;
        int m_Refreshed;
        bool m_ToSelection;
    };
    // The result numbers are the layer's kResult constants, 1 accepted to 4 store. For example,
    // "shop bought" expects no load, blocked input while the camera is to fly, one save, one
    // refreshed portrait and the selection as the camera's target, whereas "shop back" expects the
    // same flight without the save and the portrait.
    const Case cases[] = {
        { "selection accepted", false, 1, 0, false, true, true, 0, 0, false },
        { "selection back", false, 2, 1, false, false, false, 0, 0, false },
        { "selection to town", false, 3, 1, false, false, false, 0, 0, false },
        { "selection to the store", false, 4, 0, true, false, false, 0, 0, false },
        { "shop bought", true, 1, 0, false, true, false, 1, 1, true },
        { "shop back", true, 2, 0, false, true, false, 0, 0, true },
        { "shop to town", true, 3, 1, false, false, false, 0, 0, false },
        { "shop to the store", true, 4, 0, true, false, false, 0, 0, false },
    };
    Zeb("ZEB_PLAYER_CREATED", MAZDescription::AgeAdult);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        m_Stack.Clear();
        m_Stack.Push(m_Application.m_Notifications);
        m_Stack.Push(m_Application.m_Fade);
        m_Application.m_Loads = 0;
        m_Portraits.m_Refreshed.clear();
        // The engine's save counter runs on through the cases, so each case compares against its
        // value from before; the loads and the refreshed portraits are reset instead.
        const int savesBefore = m_Engine.GetSaveRequests();
        const std::shared_ptr<MAZSalonLayer> salon = Open("SHOP_SALON");
        ASSERT_NE(salon->GetShopWidget(), nullptr);
        ASSERT_TRUE(UpdateUntil([&] { return salon->GetTopWidget() == salon->GetPreviousWidget(); }));
        // The camera rests in a shop's state before the result.
        gamecamera::GameCameraMAZ* camera = salon->GetCamera();
        ASSERT_NE(camera, nullptr);
        // The selection's camera state is what the last check of the loop looks for. Snapping the
        // camera elsewhere first means that such a target can only have come from the menu's
        // result.
        camera->SnapToState(Symbol(AC_MAZCAMERA_IDLE_HEADANDHAIR));
        const MenuWidget& menu = c.m_Shop ? static_cast<MenuWidget&>(*salon->GetShopWidget())
                                          : static_cast<MenuWidget&>(*salon->GetSelectWidget());
        const size_t portraitsAsked = m_Portraits.m_Requested.size();
        // The result goes straight to the menu without a button tap, which lets the shop's rows
        // run although the selection is still the menu on screen.
        const_cast<MenuWidget&>(menu).OnMenuResult(c.m_Result);

        EXPECT_EQ(m_Application.m_Loads, c.m_Loads);
        EXPECT_EQ(salon->GetStoreWidget() != nullptr && salon->GetTopWidget() == salon->GetStoreWidget(), c.m_Store);
        EXPECT_EQ(InputBlocked(*salon), c.m_Blocked);
        // The panel callback serves as the sign that the shop widget was set up, which only an
        // accepted selection does.
        EXPECT_EQ(bool(salon->GetShopWidget()->GetPanelShownCallback()), c.m_ShopSetUp);
        EXPECT_EQ(m_Engine.GetSaveRequests() - savesBefore, c.m_Saves);
        EXPECT_EQ(int(m_Portraits.m_Refreshed.size()), c.m_Refreshed);
        if (c.m_Refreshed > 0) {
            EXPECT_EQ(m_Portraits.m_Refreshed[0], salon->GetZebRecord()->GetID());
            // The selection's portraits take the new picture up.
            EXPECT_GT(m_Portraits.m_Requested.size(), portraitsAsked);
        }
        EXPECT_EQ(camera->GetTargetState() == Symbol(AC_SALONCAMERA_IDLE_SELECTYOURZEB), c.m_ToSelection);
    }
}

// The rows share one salon and build on each other: each expects the menu, locator and rotation
// the row before it left, except for what its own trigger changes. Reordering them would break the
// expectations.
TEST_F(EditZebSalon, EachCameraTriggerSwapsTheMenusOrMovesTheZeb)
{
    Zeb("ZEB_PLAYER_CREATED", MAZDescription::AgeAdult);
    const std::shared_ptr<MAZSalonLayer> salon = Open("SHOP_SALON");
    ASSERT_TRUE(UpdateUntil([&] { return salon->GetTopWidget() == salon->GetPreviousWidget(); }));
    const std::shared_ptr<MenuWidget> select = salon->GetSelectWidget();
    const std::shared_ptr<MenuWidget> shop = salon->GetShopWidget();
    struct Case {
        const char* m_Trigger;
        bool m_BlockedBefore;
        std::shared_ptr<MenuWidget> m_Top;
        bool m_Blocked;
        const char* m_Locator;
        float m_Rotation;
    };
    const float select_ = Tweaks::SALON_ZEB_ROTATION_SELECT_ZEB;
    const float edit = Tweaks::SALON_ZEB_ROTATION_EDIT_MODE;
    const Case cases[] = {
        { "HIDE_SELECT_MENU", true, nullptr, true, "USERID_LOCATOR_ZEB_SELECTIONPREVIEW", select_ },
        { "ZEB_MOVE_TO_EDIT", true, nullptr, true, "USERID_LOCATOR_ZEB_ORIGIN", edit },
        { "SHOW_EDIT_MENU", true, shop, false, "USERID_LOCATOR_ZEB_ORIGIN", edit },
        { "SOME_OTHER_TRIGGER", true, shop, true, "USERID_LOCATOR_ZEB_ORIGIN", edit },
        { "HIDE_EDIT_MENU", true, nullptr, true, "USERID_LOCATOR_ZEB_ORIGIN", edit },
        { "ZEB_MOVE_TO_SELECT", true, nullptr, true, "USERID_LOCATOR_ZEB_SELECTIONPREVIEW", select_ },
        { "SHOW_SELECT_MENU", true, select, false, "USERID_LOCATOR_ZEB_SELECTIONPREVIEW", select_ },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Trigger);
        // Input is blocked before each trigger, so an unblocked screen afterwards shows that the
        // trigger lifted the block. The two SHOW rows do that; the unknown trigger must leave the
        // block in place.
        salon->BlockAllInput(c.m_BlockedBefore);
        // The clothes are taken off just before this one trigger, so the check at the end of the
        // loop shows that moving the Zeb back to the selection dresses it again.
        if (std::string(c.m_Trigger) == "ZEB_MOVE_TO_SELECT")
            salon->SetClothingVisible(false);
        salon->OnCameraAnimTrigger(Symbol(c.m_Trigger));
        EXPECT_EQ(salon->GetTopWidget(), c.m_Top);
        EXPECT_EQ(InputBlocked(*salon), c.m_Blocked);
        EXPECT_TRUE(StageAt(*salon, Symbol(c.m_Locator)));
        EXPECT_FLOAT_EQ(salon->GetZebRotation(), c.m_Rotation);
        EXPECT_TRUE(salon->IsClothingVisible());
    }
}

// The published camera clips carry the triggers: accepting a Zeb and the
// shop's first panel fly the camera to the edit state, which hides the
// selection, moves the Zeb and shows the shop; a purchase flies back.
TEST_F(EditZebSalon, ThePublishedCameraClipsSwapTheMenusBothWays)
{
    Zeb("ZEB_PLAYER_CREATED", MAZDescription::AgeAdult);
    const std::shared_ptr<MAZSalonLayer> salon = Open("SHOP_SALON");
    ASSERT_NE(salon->GetShopWidget(), nullptr);
    ASSERT_TRUE(UpdateUntil([&] { return salon->GetTopWidget() == salon->GetPreviousWidget(); }));
    salon->GetSelectWidget()->OnMenuResult(MAZSalonLayer::kResultAccepted);
    ASSERT_TRUE(InputBlocked(*salon));
    // The test calls the shop's panel callback itself, standing in for the first panel. Accepting
    // the Zeb blocks the input and sets the callback up; it is the callback that sends the camera
    // off, and the clip's last trigger lifts the block.
    const MAZWidgetSalon::PanelShownCallback& shown = salon->GetShopWidget()->GetPanelShownCallback();
    ASSERT_TRUE(bool(shown));
    shown(Symbol(CATEGORY_HAIR_AND_FACE));
    ASSERT_TRUE(UpdateUntil([&] {
        return salon->GetTopWidget() == salon->GetShopWidget() && !InputBlocked(*salon) &&
               salon->GetTopWidget() == salon->GetPreviousWidget();
    }));
    EXPECT_TRUE(StageAt(*salon, Symbol(USERID_LOCATOR_ZEB_ORIGIN)));
    EXPECT_EQ(salon->GetSelectWidget()->GetParent(), nullptr) << "the selection left the screen";

    salon->GetShopWidget()->OnMenuResult(MAZSalonLayer::kResultAccepted);
    ASSERT_TRUE(UpdateUntil([&] {
        return salon->GetTopWidget() == salon->GetSelectWidget() && !InputBlocked(*salon) &&
               salon->GetTopWidget() == salon->GetPreviousWidget();
    }));
    EXPECT_TRUE(StageAt(*salon, Symbol(USERID_LOCATOR_ZEB_SELECTIONPREVIEW)));
    // The count covers both flights, so accepting a Zeb must not have asked for a save; the
    // purchase asked for the one.
    EXPECT_EQ(m_Engine.GetSaveRequests(), 1);
}

TEST_F(EditZebSalon, APanelChoosesItsCameraAndTheClothes)
{
    Zeb("ZEB_PLAYER_CREATED", MAZDescription::AgeAdult);
    const std::shared_ptr<MAZSalonLayer> costume = Open("SHOP_COSTUME");
    gamecamera::GameCameraMAZ* camera = costume->GetCamera();
    ASSERT_NE(camera, nullptr);
    struct Case {
        SymbolConstant m_Category;
        bool m_Clothed;
        SymbolConstant m_State;
    };
    // The order matters: the bathing panel comes first and takes the clothes off, so the next row
    // proves that another panel puts them back on.
    const Case cases[] = {
        // The bathing outfits undress the Zeb and use the outfits' camera.
        { CATEGORY_OUTFIT_BATHING, false, AC_MAZCAMERA_IDLE_FULLHEIGHT },
        { SELECT_ZEB, true, AC_SALONCAMERA_IDLE_SELECTYOURZEB },
        { CATEGORY_OUTFIT, true, AC_MAZCAMERA_IDLE_FULLHEIGHT },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Symbol(c.m_Category).c_str());
        costume->OnPanelShown(Symbol(c.m_Category));
        EXPECT_EQ(costume->IsClothingVisible(), c.m_Clothed);
        EXPECT_EQ(camera->GetTargetState(), Symbol(c.m_State));
        // Each flight is allowed to end before the next panel is shown, so every case starts with
        // the camera at rest.
        ASSERT_TRUE(UpdateUntil([&] { return !camera->IsTransitioning(); }));
    }
}

} // namespace
} // namespace qf::app::test
