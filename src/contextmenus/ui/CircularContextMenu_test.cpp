// The circular menu and its items: the items' nodes by type and decoration,
// their order and interpolation, the ellipse the buttons sit on (also for a
// button taller than the ellipse allows), groups, presses, confirmations and
// locked items, in a real context-menu layer over layouts written in code.
#include "contextmenus/ui/CircularContextMenu.h"
#include "contextmenus/ui/ContextMenuFactory.h"
#include "contextmenus/ui/ContextMenuItem.h"
#include "contextmenus/ui/ContextMenuLayer.h"

#include "ContextMenuLayoutsTestSupport.h"
#include "MessageBoxTestSupport.h"
#include "RecordingSoundManager.h"

#include "qf/HostInputEvents.h"
#include "qf/Timestep.h"
#include "qf/scene2dnew/Group.h"
#include "qf/scene2dnew/TextNode.h"
#include "toolkit/GameUIEvents.h"
#include "toolkit/UIButton.h"
#include "worldview/ui/RelationshipProgressBar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace qf::app {
namespace {

using ItemPtr = std::shared_ptr<ContextMenuItem>;

// The application with its message boxes, the menu's layouts (without
// transition clips unless asked) and a recorded sound manager.
class CircularContextMenuTest : public ::testing::Test {
protected:
    // Registering both classes by name lets the layouts build real buttons and progress bars,
    // which the menu then looks up by type.
    CircularContextMenuTest()
        : m_Application({{"UIButton", &UILayoutFactory::CreateWidgetOfType<UIButton>},
                         {"RelationshipProgressBar", &UILayoutFactory::CreateWidgetOfType<RelationshipProgressBar>}},
                        true)
    {
        RegisterContextMenuTestLayouts(false);
    }

    // A node the layout does not have counts as not shown, so a false result does not prove that
    // the node exists.
    static bool Shown(const std::shared_ptr<UIButton>& button, const char* node)
    {
        const auto found = button->GetNode(CString(node));
        return found && found->GetVisible();
    }
    static String Text(const std::shared_ptr<UIButton>& button, const char* node)
    {
        const auto text = button->GetCastNodeNoCreate<scene2d_new::Text>(CString(node));
        // A missing text node reads as empty, just like a node with no text.
        return text ? text->GetText() : String();
    }
    // Opens the menu in a 1024 x 768 layer and lets it settle.
    void Open(const std::shared_ptr<CircularContextMenu>& menu)
    {
        m_Layer.SetPreparedCircularMenu(menu);
        m_Layer.OpenPreparedMenu(BaseRectangle<int> {0, 0, 1024, 768});
    }
    // One frame, which is enough to run a click that a press has scheduled.
    void Update() { m_Layer.OnUpdate(Timestep(16)); }
    // The texts of the level on display, in order.
    static std::vector<std::string> Shown(const CircularContextMenu& menu)
    {
        std::vector<std::string> texts;
        for (const auto& node : menu.GetItemGroup()->GetChildren()) {
            const auto button = std::dynamic_pointer_cast<UIButton>(node);
            // A child that is not a button appears as a question mark, so it shows up in the
            // comparison instead of being dropped silently.
            texts.push_back(button ? StringToCString(Text(button, "TITLE")).c_str() : "?");
        }
        return texts;
    }

    // Members are destroyed in reverse order: the layer and its menu go first, while the message
    // boxes and the sound manager they use still exist.
    sound::RecordingSoundManager m_Sounds;
    MessageBoxTestApplication m_Application;
    ContextMenuLayer m_Layer;
};

TEST_F(CircularContextMenuTest, ItemTypesBuildTheirButtonsAndDecorations)
{
    ContextMenuItem header(ContextMenuItemType::Title, ContextMenuItemMode::Idle, String(L"Ann"));
    EXPECT_EQ(header.GetTime(), -1) << "a header keeps no time of its own";
    ASSERT_TRUE(header.GetButton());
    EXPECT_EQ(Text(header.GetButton(), "TITLE"), String(L"Ann"));

    ContextMenuItem item(ContextMenuItemType::Button, ContextMenuItemMode::Idle, String(L"Eat"));
    EXPECT_EQ(item.GetTime(), 0);
    const std::shared_ptr<UIButton> button = item.GetButton();
    ASSERT_TRUE(button);
    struct Case {
        int m_XP;
        int m_Time;
        bool m_XPShown;
        bool m_TimeShown;
    };
    // Experience is hidden at zero and below, the time only at zero: the last case, with -2 and 1,
    // hides the first and shows the second.
    for (const Case& c : {Case {5, 90, true, true}, Case {0, 0, false, false}, Case {-2, 1, false, true}}) {
        SCOPED_TRACE(c.m_XP);
        item.SetXP(c.m_XP);
        item.SetTime(c.m_Time);
        // The number, its icon and its backing have to switch together.
        for (const char* node : {"XP", "XP_ICON", "XP_BASE"})
            EXPECT_EQ(Shown(button, node), c.m_XPShown) << node;
        EXPECT_EQ(Shown(button, "TIME"), c.m_TimeShown);
        EXPECT_EQ(item.GetTime(), c.m_Time);
    }
    item.SetXP(5);
    // Compared with the string helper's own output, so the test does not depend on how numbers are
    // formatted.
    EXPECT_EQ(Text(button, "XP"), StringHelper::GetInstance().IntToString(5, Symbol("STRING_NUMBER_FORMAT")));

    item.SetMotive(Symbol("MOTIVE_FUN"));
    EXPECT_TRUE(Shown(button, "MOTIVE_FUN"));
    EXPECT_FALSE(Shown(button, "MOTIVE_HUNGER"));
    EXPECT_TRUE(Shown(button, "MOTIVE_BACKING"));
    // A colour shows only while the item has a motive, which is why it is set after one here and
    // checked again once the motive is gone.
    item.SetColour(Symbol("IDLE_PINK"));
    EXPECT_TRUE(Shown(button, "IDLE_PINK"));
    EXPECT_FALSE(Shown(button, "IDLE_GREEN"));
    // Clearing the motive must also hide the backing and the colour, although SetColour is not
    // called again.
    item.SetMotive(Symbol());
    EXPECT_FALSE(Shown(button, "MOTIVE_FUN"));
    EXPECT_FALSE(Shown(button, "MOTIVE_BACKING"));
    EXPECT_FALSE(Shown(button, "IDLE_PINK")) << "no motive, no colour";
}

TEST_F(CircularContextMenuTest, LockingBuildsALockedButtonWithTheLevelAndNoHandlers)
{
    auto menu = ContextMenuFactory::CreateCircularMenu(nullptr, false);
    int runs = 0;
    // A lambda with two parameters selects the ButtonMethod form, which returns a shared pointer.
    // One without parameters would select the form that returns a reference.
    ItemPtr item = menu->AddItem([&](const UIButton*, uint32_t) { ++runs; }, String(L"Dance"), Symbol(), false);
    item->SetXP(7);
    item->SetTime(60);
    // Held so that the old button outlives the swap and can still be asked for its parent
    // afterwards.
    const std::shared_ptr<UIButton> old = item->GetButton();
    EXPECT_FALSE(old->GetHandlers().empty());
    // Opened before locking, so that the lock has to replace a button that is already on display.
    Open(menu);
    ASSERT_EQ(old->GetParent(), menu->GetItemGroup().get());

    item->Lock(3);
    const std::shared_ptr<UIButton> locked = item->GetButton();
    ASSERT_TRUE(locked);
    EXPECT_NE(locked, old);
    EXPECT_EQ(locked->GetParent(), menu->GetItemGroup().get()) << "takes the old button's place";
    EXPECT_EQ(old->GetParent(), nullptr);
    // Neither the action, the sound nor the scheduled close may carry over to the new button.
    EXPECT_TRUE(locked->GetHandlers().empty());
    EXPECT_EQ(item->GetTime(), 0);
    EXPECT_FALSE(Shown(locked, "XP"));
    EXPECT_FALSE(Shown(locked, "TIME"));
    EXPECT_FALSE(Text(locked, "LOCKED_TEXT").empty());
    EXPECT_EQ(Text(locked, "TITLE"), String(L"Dance"));

    item->Choose();
    // If the choice had scheduled a close, this update would run it, so the open menu checked
    // below proves that nothing was scheduled.
    Update();
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(m_Layer.IsMenuOpen()) << "a locked press leaves the menu open";
    // Level 0 empties the text on the same locked button; it does not unlock the item.
    item->SetLevel(0);
    EXPECT_TRUE(Text(locked, "LOCKED_TEXT").empty());
}

TEST_F(CircularContextMenuTest, SortPutsTheHeaderFirstThenTheLongestTimeAndKeepsTies)
{
    ContextMenuItem root;
    const auto add = [&root](ContextMenuItemType type, int time, const wchar_t* text) {
        auto item = std::make_shared<ContextMenuItem>(type, ContextMenuItemMode::Idle, String(text));
        // A header keeps its time of -1, which would put it last by time alone. Coming out first
        // shows that the type is compared before the time.
        if (type != ContextMenuItemType::Title)
            item->SetTime(time);
        root.AddChild(item);
    };
    add(ContextMenuItemType::Button, 0, L"zero a");
    add(ContextMenuItemType::Button, 30, L"thirty");
    add(ContextMenuItemType::Title, 0, L"header");
    add(ContextMenuItemType::Button, 120, L"two minutes");
    add(ContextMenuItemType::Locked, 0, L"zero b");
    // Thirty equal times, because a sort that is not stable can still keep ties in a short list
    // and shuffle them only in a long one.
    for (int i = 0; i < 30; ++i)
        add(ContextMenuItemType::Button, 5, std::to_wstring(i).c_str());
    root.SortChildren();
    std::vector<std::wstring> order;
    for (const ItemPtr& child : root.GetChildren())
        order.push_back(child->GetText().c_str());
    std::vector<std::wstring> expected {L"header", L"two minutes", L"thirty"};
    for (int i = 0; i < 30; ++i)
        expected.push_back(std::to_wstring(i));
    // The two zeros were added on either side of the long run and differ in type, so a locked item
    // ranks like any other entry of the same time.
    expected.insert(expected.end(), {L"zero a", L"zero b"});
    EXPECT_EQ(order, expected) << "ties keep their order even above 28 children";
    // Sorting only reorders the children; none may lose its parent on the way.
    for (const ItemPtr& child : root.GetChildren())
        EXPECT_EQ(child->GetParent(), &root);
}

TEST_F(CircularContextMenuTest, InterpolationMovesScalesAndFadesTheButton)
{
    ContextMenuItem item(ContextMenuItemType::Button, ContextMenuItemMode::Idle, String(L"Nap"));
    item.SetStart(100.0f, 50.0f, 0.0f);
    item.SetOffset(40.0f, -20.0f, 0.0f);
    struct Case {
        float m_S;
        float m_X;
        float m_Y;
        int m_Alpha;
    };
    // Position is start plus scale times offset: at 0.5 that is 100 + 20 = 120 across and 50 - 10
    // = 40 down. The alpha of 127.5 is cut to 127.
    for (const Case& c : {Case {0.0f, 100.0f, 50.0f, 0}, Case {1.0f, 140.0f, 30.0f, 255}, Case {0.5f, 120.0f, 40.0f, 127}}) {
        SCOPED_TRACE(c.m_S);
        item.InterpolatePosition(c.m_S, c.m_S);
        const auto& button = item.GetButton();
        EXPECT_FLOAT_EQ(button->GetLeft(), c.m_X);
        EXPECT_FLOAT_EQ(button->GetTop(), c.m_Y);
        EXPECT_EQ(button->GetColor().m_A, c.m_Alpha);
    }
}

// Offsets of the buttons of a ring of n, with an arc width of 400 and a
// vertical factor of 0.6, in a menu wide enough not to squeeze them.
std::vector<std::pair<float, float>> Ring(CircularContextMenu& menu, int count, int buttonHeight)
{
    // With 1024 of width and buttons of 60 there is room for 964, more than the arc of 400, so the
    // sideways squeeze stays out of the expected numbers.
    menu.SetBox(0.0f, 0.0f, 1024.0f, 768.0f, false);
    menu.SetArcWidth(400);
    menu.SetVerticalFactor(0.6f);
    std::vector<std::pair<float, float>> offsets;
    for (int i = 0; i < count; ++i) {
        auto item = std::make_shared<ContextMenuItem>(ContextMenuItemType::Button, ContextMenuItemMode::Idle, String());
        // The size is set by hand because the spacing depends on the button's height, which the
        // callers vary.
        item->GetButton()->SetBox(0.0f, 0.0f, 60.0f, float(buttonHeight), false);
        menu.PositionButton(i, count, item);
        // The start is the top left corner of a centred button: 512 - 30 = 482 across, and for a
        // height of 40, 384 - 20 = 364 down.
        EXPECT_FLOAT_EQ(item->GetStartX(), 482.0f);
        EXPECT_FLOAT_EQ(item->GetStartY(), float(384 - buttonHeight / 2));
        offsets.emplace_back(item->GetOffsetX(), item->GetOffsetY());
    }
    return offsets;
}

TEST_F(CircularContextMenuTest, ButtonsRunClockwiseFromTheTopAndMirrorOnTheLeft)
{
    // The half width of the circle of radius 200 at a third of the radius above or below the
    // centre, about 188.6. The rows of five and six buttons lie there.
    const float side = std::sqrt(40000.0f - (200.0f / 3.0f) * (200.0f / 3.0f));
    struct Case {
        int m_Count;
        std::vector<std::pair<float, float>> m_Offsets;
    };
    // Rows are computed on the circle and then multiplied by 0.6. For five buttons the step is 400
    // / 3, so the rows -200, -66.7 and 66.7 become -120, -40 and 40. An even count ends its right
    // side with a button at the bottom; an odd one above one leaves the bottom free.
    const Case cases[] = {
        {1, {{0, -120}}},
        {2, {{0, -120}, {0, 120}}},
        {3, {{0, -120}, {200, 0}, {-200, 0}}},
        {4, {{0, -120}, {200, 0}, {0, 120}, {-200, 0}}},
        {5, {{0, -120}, {side, -40}, {side, 40}, {-side, 40}, {-side, -40}}},
        {6, {{0, -120}, {side, -40}, {side, 40}, {0, 120}, {-side, 40}, {-side, -40}}},
    };
    auto menu = ContextMenuFactory::CreateCircularMenu(nullptr, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Count);
        // At a height of 40 the even spacing always wins, as the smallest step in the table is
        // 133.
        const auto offsets = Ring(*menu, c.m_Count, 40);
        ASSERT_EQ(offsets.size(), c.m_Offsets.size());
        for (size_t i = 0; i < offsets.size(); ++i) {
            EXPECT_NEAR(offsets[i].first, c.m_Offsets[i].first, 0.01f) << i;
            EXPECT_NEAR(offsets[i].second, c.m_Offsets[i].second, 0.01f) << i;
        }
    }
}

TEST_F(CircularContextMenuTest, ButtonsBeyondTheEllipseGoDownTheVerticalAxis)
{
    // A 300-pixel button spaces nine items by its height: from the third on
    // they lie below the ellipse, where no real root exists.
    auto menu = ContextMenuFactory::CreateCircularMenu(nullptr, false);
    const auto offsets = Ring(*menu, 9, 300);
    // Rows before the factor of 0.6. Nine buttons have five rows, and the height of 300 beats the
    // even step of 80, so they run from -200 to 1000 on the right and back up to 100 on the left.
    const float expectedY[] = {-200, 100, 400, 700, 1000, 1000, 700, 400, 100};
    for (size_t i = 0; i < offsets.size(); ++i) {
        SCOPED_TRACE(i);
        // The root of a negative number is NaN, so this fails first and more clearly than the
        // distance checks below.
        ASSERT_TRUE(std::isfinite(offsets[i].first));
        EXPECT_NEAR(offsets[i].second, expectedY[i] * 0.6f, 0.01f);
        // Only the row at 100 lies inside the circle, with 40000 - 10000 = 30000 under the root.
        // The top row at -200 gives exactly zero.
        const bool onTheArc = i == 1 || i == 8;
        // The absolute value covers both sides, since button 8 mirrors button 1 with a negative
        // offset.
        EXPECT_NEAR(std::fabs(offsets[i].first), onTheArc ? std::sqrt(30000.0f) : 0.0f, 0.01f);
    }
}

TEST_F(CircularContextMenuTest, SmallGroupsJoinTheirParentUnlessForced)
{
    auto menu = ContextMenuFactory::CreateCircularMenu(nullptr, false);
    menu->SetTitle(String(L"Ann"));
    const auto add = [&](const wchar_t* text, const char* group, bool force, int time) {
        menu->AddItem(ButtonMethod(), String(text), group ? Symbol(group) : Symbol(), force)->SetTime(time);
    };
    // One case of each kind follows: a group of two that dissolves, a group of three that stays, a
    // forced group of one that stays, and an entry without a group. The times make the sorted
    // order differ from the order of adding.
    add(L"pair a", "GROUP_PAIR", false, 10);
    add(L"pair b", "GROUP_PAIR", false, 20);
    add(L"three a", "GROUP_THREE", false, 0);
    add(L"three b", "GROUP_THREE", false, 0);
    add(L"three c", "GROUP_THREE", false, 0);
    add(L"forced", "GROUP_FORCED", true, 0);
    add(L"alone", nullptr, false, 5);
    Open(menu);

    const auto& top = menu->GetRoot()->GetChildren();
    std::vector<std::string> groups;
    for (const ItemPtr& child : top)
        groups.push_back(child->GetType() == ContextMenuItemType::Title ? "header" : child->GetGroupID().c_str());
    // The entries of the dissolved pair have no group id of their own, because the id belonged to
    // the group item. Times 20, 10 and 5 come first, then the two groups tie at 0 and keep their
    // order.
    EXPECT_EQ(groups, (std::vector<std::string> {"header", "", "", "", "GROUP_THREE", "GROUP_FORCED"}));
    // A string id with no translation comes back in this bracketed form, so the group's id is
    // visible in its label.
    EXPECT_EQ(Shown(*menu), (std::vector<std::string> {"Ann", "pair b", "pair a", "alone", "XXXXX[GROUP_THREE]XXXXX",
                                                       "XXXXX[GROUP_FORCED]XXXXX"}));

    // The group opens a level of its own: header, back and its actions, at once.
    ItemPtr three = CircularContextMenu::FindGroup(Symbol("GROUP_THREE"), top);
    ASSERT_TRUE(three);
    three->Choose();
    // Choosing a group only schedules the change of level; the update carries it out.
    Update();
    EXPECT_EQ(Shown(*menu), (std::vector<std::string> {"XXXXX[GROUP_THREE]XXXXX", "XXXXX[STRING_BACK]XXXXX",
                                                       "three a", "three b", "three c"}));
    for (const ItemPtr& child : three->GetChildren())
        EXPECT_EQ(child->GetButton()->GetColor().m_A, 255) << "expanded at once";

    // Back shows the parent again.
    three->GetChildren()[1]->GetButton()->OnClick();
    Update();
    // The parent level comes back with the same six buttons: its header is not added a second
    // time.
    EXPECT_EQ(Shown(*menu).size(), 6u);
}

TEST_F(CircularContextMenuTest, APressRunsAtOnceAndClosesOnTheNextUpdate)
{
    auto menu = ContextMenuFactory::CreateCircularMenu(nullptr, false);
    std::vector<std::string> log;
    menu->AddItem([&](const UIButton*, uint32_t) { log.push_back("eat"); }, String(L"Eat"), Symbol(), false);
    menu->AddItem([&](const UIButton*, uint32_t) { log.push_back("nap"); }, String(L"Nap"), Symbol(), false);
    Open(menu);
    ASSERT_TRUE(m_Layer.IsMenuOpen());
    // Drops the sound of opening, so that the first sound recorded is the one of the press.
    m_Sounds.m_Played.clear();

    // The index counts entries in the order they were added, so 1 is the second entry and not a
    // place on the ring.
    ASSERT_TRUE(m_Layer.ChooseItem(1));
    EXPECT_EQ(log, (std::vector<std::string> {"nap"}));
    EXPECT_TRUE(m_Layer.IsMenuOpen()) << "closes on the next update";
    ASSERT_FALSE(m_Sounds.m_Played.empty());
    EXPECT_EQ(m_Sounds.m_Played[0].m_Event, CString("sound/ui/mainhud/contextmenuitemselect"));
    Update();
    EXPECT_FALSE(m_Layer.IsMenuOpen());
    EXPECT_FALSE(menu->IsOpen());
    EXPECT_TRUE(menu->IsEmpty()) << "closing releases the items";
    // The update closes the menu without running the action a second time.
    EXPECT_EQ(log, (std::vector<std::string> {"nap"}));
}

TEST_F(CircularContextMenuTest, AConfirmedItemRunsOnlyOnYes)
{
    for (const char* answer : {"BTN_YES", "BTN_NO"}) {
        SCOPED_TRACE(answer);
        // Removes the box of the previous round, as exactly one is expected below.
        m_Application.ClearBoxes();
        auto menu = ContextMenuFactory::CreateCircularMenu(nullptr, false);
        int runs = 0;
        menu->AddItemWithConfirmation(Symbol("STRING_HOBBY_HEADER"), String(L"Change hobby?"),
                                      [&](const UIButton*, uint32_t) { ++runs; }, nullptr);
        Open(menu);
        ASSERT_TRUE(m_Layer.ChooseItem(0));
        // This closes the menu and releases its items, so the handler has to live on in the box to
        // run after the answer.
        Update();
        EXPECT_FALSE(m_Layer.IsMenuOpen());
        EXPECT_EQ(runs, 0) << "waits for the answer";
        const auto boxes = m_Application.Boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(MessageBoxTestApplication::Text(*boxes[0], "PROMPT"), String(L"Change hobby?"));
        // Each answer has its own sound, and exactly one sound is expected per click.
        EXPECT_EQ(MessageBoxTestApplication::ClickAndHear(*boxes[0], answer),
                  (std::vector<std::string> {std::string(answer) == "BTN_YES" ? "sound/ui/generic/selectitem"
                                                                              : "sound/ui/generic/cancelitem"}));
        EXPECT_EQ(runs, std::string(answer) == "BTN_YES" ? 1 : 0);
    }
}

TEST_F(CircularContextMenuTest, SwitchZebButtonShowsWithAHandlerAndRunsItOnce)
{
    for (const bool withHandler : {true, false}) {
        SCOPED_TRACE(withHandler);
        auto menu = ContextMenuFactory::CreateCircularMenu(nullptr, false);
        menu->SetTitle(String(L"Bo"));
        menu->AddItem(ButtonMethod(), String(L"Chat"), Symbol(), false);
        int switches = 0;
        if (withHandler)
            menu->AddSwitchZebItem([&](const UIButton*, uint32_t pointer) {
                // The handler gets this fixed value from OnPressSwitchZeb, whatever pointer
                // pressed the button.
                EXPECT_EQ(pointer, 0xFFFFFFFFu);
                ++switches;
            });
        Open(menu);
        // This copy keeps the header and its button alive after the click below has closed the
        // menu and released its items.
        const ItemPtr header = menu->GetRoot()->GetChildren().front();
        ASSERT_EQ(header->GetType(), ContextMenuItemType::Title);
        const auto button = header->GetButton()->GetCastNodeNoCreate<UIButton>(CString("BTN_SWITCH"));
        ASSERT_TRUE(button);
        EXPECT_EQ(button->GetVisible(), withHandler);
        // The hidden button is clicked as well: without a handler nothing is switched, but the
        // menu still closes.
        button->OnClick();
        EXPECT_EQ(switches, withHandler ? 1 : 0);
        // There is no update before this check, because the switch closes the menu directly and
        // not through a scheduled click.
        EXPECT_FALSE(m_Layer.IsMenuOpen()) << "the switch closes the menu";
    }
}

TEST_F(CircularContextMenuTest, TheBackKeyPressesTheHeadersSilentBackAndClosesTheMenu)
{
    auto menu = ContextMenuFactory::CreateCircularMenu(nullptr, false);
    menu->SetTitle(String(L"Bo"));
    menu->AddItem(ButtonMethod(), String(L"Chat"), Symbol(), false);
    Open(menu);
    // The limit of 100 updates turns a menu that never finishes opening into a failed check
    // instead of an endless loop.
    for (int frame = 0; frame < 100 && m_Layer.GetCurrentData().m_State != ContextMenuLayer::kStateOpen; ++frame)
        Update();
    ASSERT_EQ(m_Layer.GetCurrentData().m_State, ContextMenuLayer::kStateOpen);
    const ItemPtr header = menu->GetRoot()->GetChildren().front();
    const auto back = header->GetButton()->GetCastNodeNoCreate<UIButton>(CString("BTN_BACK"));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->IsBackButton());
    // The event goes to the layer, not to the button, so the whole way from the key to the
    // header's back button is covered.
    EXPECT_TRUE(m_Layer.OnEvent(BackEvent()));
    EXPECT_FALSE(m_Layer.IsMenuOpen());
}

TEST_F(CircularContextMenuTest, ARechargingTargetShowsChargedAndEnablesItsItemsAtTheRefreshAfterItRecharged)
{
    // The menu never reads its target: any address stands for the object.
    int object = 0;
    MapObject* const target = reinterpret_cast<MapObject*>(&object);
    float progress = 0.5f;
    // The query captures the progress by reference, so changing the variable later changes what
    // the menu is told. Comparing the pointer also checks that the menu asks about its own target.
    CircularContextMenu::InstallRechargeQuery([&](MapObject* asked) {
        CircularContextMenu::Recharge recharge;
        recharge.m_Rechargeable = asked == target;
        recharge.m_Progress = progress;
        return recharge;
    });
    auto menu = ContextMenuFactory::CreateCircularMenu(target, false);
    menu->SetTitle(String(L"Jukebox"));
    ItemPtr play = menu->AddItem(ButtonMethod(), String(L"Play"), Symbol(), false);
    Open(menu);
    const ItemPtr header = menu->GetRoot()->GetChildren().front();
    const auto bar = header->GetButton()->GetCastNodeNoCreate<RelationshipProgressBar>(CString("STATUS_ACTIVE"));
    ASSERT_TRUE(bar);
    const auto action = [&bar] {
        const auto text = bar->GetCastNodeNoCreate<scene2d_new::Text>(CString("ACTION_NAME"));
        return text ? StringToCString(text->GetText()) : CString();
    };
    EXPECT_TRUE(bar->GetVisible());
    EXPECT_FLOAT_EQ(bar->GetProgress(), 0.5f);
    EXPECT_EQ(action(), CString("XXXXX[STRING_CONTEXT_MENU_CHARGING]XXXXX"));
    // While the object is charging, its actions are on display but cannot be pressed.
    EXPECT_FALSE(play->GetButton()->IsEnabled());

    progress = 1.0f;
    // Called directly in place of a sent event. The result is false even though the bar changed,
    // so other listeners still get the refresh.
    EXPECT_FALSE(menu->OnRefreshEvent(RefreshEvent(0)));
    EXPECT_FLOAT_EQ(bar->GetProgress(), 1.0f);
    EXPECT_EQ(action(), CString("XXXXX[STRING_CONTEXT_MENU_CHARGED]XXXXX"));
    EXPECT_TRUE(play->GetButton()->IsEnabled());
    // The query is shared by all menus and refers to local variables of this test, so it has to be
    // removed before they go out of scope.
    CircularContextMenu::InstallRechargeQuery(nullptr);

    // Without a target the bar hides.
    auto plain = ContextMenuFactory::CreateCircularMenu(nullptr, false);
    plain->SetTitle(String(L"Spot"));
    plain->AddItem(ButtonMethod(), String(L"Walk"), Symbol(), false);
    Open(plain);
    // The bar is fetched from this menu's own header, so the one checked above cannot stand in for
    // it.
    const auto hidden = plain->GetRoot()->GetChildren().front()->GetButton()->GetCastNodeNoCreate<RelationshipProgressBar>(
        CString("STATUS_ACTIVE"));
    ASSERT_TRUE(hidden);
    EXPECT_FALSE(hidden->GetVisible());
}

} // namespace
} // namespace qf::app
