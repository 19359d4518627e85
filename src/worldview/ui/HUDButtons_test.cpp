// The HUD's buttons over widgets made in the test: the cupcake's states,
// confirm and refresh (and a Zeb that leaves while the cupcake shows it),
// the goal buttons by bucket, the management menu's categories and bar, and
// the radial menu's rules, actions and the town button's reward icon.
#include "worldview/ui/CupcakeButton.h"
#include "worldview/ui/HUDGoalButton.h"
#include "worldview/ui/ManagementMenu.h"
#include "worldview/ui/RadialMenu.h"
#include "worldview/ui/RadialMenuGoToTown.h"
#include "worldview/ui/HUDTestSupport.h"
#include "worldview/ui/WorldspaceTestScene.h"

#include "RecordingSoundManager.h"
#include "TestAppEngine.h"
#include "definitions/ZebObjectTestSupport.h"
#include "game/ISceneGame.h"
#include "game/TownValueReward.h"
#include "savegame/ObjectRecord.h"
#include "goals/IGoalKeeper.h"
#include "notifications/IGameLayer.h"
#include "notifications/IHelpManager.h"
#include "notifications/INotificationDirector.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/VFS.h"
#include "qf/scene2dnew/Group.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/LayoutEntity.h"
#include "qf/scene2dnew/LayoutEvents.h"
#include "qf/scene2dnew/Sprite.h"
#include "qf/scene2dnew/TextNode.h"
#include "symbols/SymbolConstant.h"
#include "symbols/Tweaks.h"
#include "toolkit/GameUIEvents.h"
#include "toolkit/HUDTutorial.h"
#include "worldgrid/Tile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace qf::app {
namespace hud_buttons_test {

using scene2d_new::layouts::LayoutEntity;
using scene2d_new::layouts::SubLayoutEntity;

// Builds small widget trees by hand, drives them with taps, refresh, goal and clip events, and
// checks the resulting state against recording fakes. Named and EntityWith make the nodes; the
// fakes stand in for the game layer, notification director, help manager, tutorial and scenes, and
// keep what the buttons ask of them. HUDButtonsTest holds the shared fakes, and the derived
// fixtures add the cupcake, the radial menu or the town button. In these tests children are
// appended before Init, because Init looks them up.
template <class T>
std::shared_ptr<T> Named(const char* name, std::shared_ptr<LayoutEntity> entity = nullptr)
{
    auto node = std::make_shared<T>(entity);
    node->SetIdentifier(qf::Symbol(name));
    return node;
}

// The root entity carries a single property. The goal button takes its "GoalBucket" and the
// management menu its "Category" from such an entity, so it has to be handed over when the node is
// made.
std::shared_ptr<SubLayoutEntity> EntityWith(const char* key, const char* value)
{
    auto entity = std::make_shared<SubLayoutEntity>(LayoutEntity::EntityLayoutRoot);
    entity->SetProperty(CString(key), CString(value));
    return entity;
}

std::shared_ptr<scene2d_new::Text> TextNode(const char* name)
{
    return Named<scene2d_new::Text>(name);
}

std::string TextOf(LayoutWidget& widget, const char* name)
{
    auto text = widget.GetCastNodeNoCreate<scene2d_new::Text>(name);
    // The marker keeps a missing node apart from a node whose text is empty.
    return text ? std::string(StringToCString(text->GetText()).c_str()) : std::string("<none>");
}

// The goal keeper's goal-changed event, as the HUD takes it: no payload.
extern const wchar_t kGoalChangedName[];
// The extern declaration above gives the array external linkage; a const at namespace scope would
// otherwise be internal to this source file.
const wchar_t kGoalChangedName[] = L"GoalChangedEvent";
class GoalChangedEvent : public BaseEvent<EventGoalChanged, kGoalChangedName> {
public:
    std::shared_ptr<Event> Clone() const override { return std::make_shared<GoalChangedEvent>(*this); }
};

// Reduces the recorded sounds to their event paths in the order played, ready to compare with what
// SoundPath returns.
std::vector<std::string> Sounds(const sound::RecordingSoundManager& sounds)
{
    std::vector<std::string> played;
    for (const auto& sound : sounds.m_Played)
        played.emplace_back(sound.m_Event.c_str());
    return played;
}

std::string SoundPath(SymbolConstant sound)
{
    // Asks the sound manager for the path instead of spelling it out, so the tests follow the
    // symbol if its event path changes.
    return sound::GameSoundManager::EventPathOf(Symbol(sound)).c_str();
}

// A person for the radial menu: only whether it is on the lot matters.
class ButtonZeb final : public test::FakeZebObject {
public:
    bool IsActive() const override { return m_Active; }
    bool m_Active = true;
};

// The root layer's requested mode and pause menu, and the events it hands on.
class ButtonGameLayer final : public IGameLayer {
public:
    // Registering in the constructor makes this the layer the buttons reach through IGameLayer;
    // the destructor takes it out again, so it serves one test only.
    ButtonGameLayer() { Register(this); }
    ~ButtonGameLayer() { Deregister(this); }
    uint32_t GetGameMode() const override { return m_Mode; }
    // The current and the target mode are the same value here, so a test never sees a mode change
    // in progress.
    uint32_t GetTargetGameMode() const override { return m_Mode; }
    bool SendEventToHUD(const Event&) override { return false; }
    // Keeps the type alone. The event is not handed on, so a refresh sent by a purchase does not
    // come back to the button under test.
    void SendEventToGameLayers(const Event& event) override { m_Sent.push_back(event.m_Type); }
    bool IsPauseMenuActive() const override { return m_PauseMenu; }

    uint32_t m_Mode = IGameLayer::GAME_MODE_HUD;
    bool m_PauseMenu = false;
    std::vector<int32_t> m_Sent;
};

class ButtonDirector final : public INotificationDirector {
public:
    ButtonDirector() { Register(this); }
    ~ButtonDirector() { Deregister(this); }
    void AddNotification(const std::shared_ptr<NotificationWidget>&) override {}
    void AddGoalStarted(const Goal&, int32_t, bool) override {}
    void AddGoalCheck(const Goal&, int32_t) override {}
    void AddGoalFinished(const Goal&, int32_t) override {}
    bool IsDisplayingNotification() const override { return false; }
    bool IsDisplayingNotificationOfType(int32_t) const override { return false; }
    bool IsDisplayingNotificationWithAnyFlag(int32_t) const override { return false; }
    // The one notification these tests look at; the other requests are ignored, and no
    // notification is ever reported as displayed.
    void AddCupcakeRewardDialog() override { ++m_CupcakeDialogs; }
    int m_CupcakeDialogs = 0;
};

// The world view's scene for the cupcake: the Zeb's mood, whether it may
// have a cupcake, and the cupcakes and store boxes asked for.
class CupcakeScene final : public WorldspaceTestScene {
public:
    float GetMotiveAverage(const ZebObject*) const override { return m_Average; }
    // Set by the test, independent of the price and of any balance, so the paid and the refused
    // branch can each be chosen directly.
    bool CanCupcake(const ZebObject*) const override { return m_CanCupcake; }
    void Cupcake(const ZebObject* zeb) override { m_Cupcakes.push_back(zeb); }
    void ShowBuyFailBox(const CString& context, const Symbol& title, const Symbol& body, const Symbol&,
                        const Symbol&) override
    {
        // Joins context, title and body with spaces so that one string comparison covers all
        // three; the two sound symbols are left out.
        m_Boxes.push_back(std::string(context.c_str()) + " " + title.c_str() + " " + body.c_str());
    }
    float m_Average = 0.0f;
    bool m_CanCupcake = true;
    std::vector<const ZebObject*> m_Cupcakes;
    std::vector<std::string> m_Boxes;
};

// The help's tutorial dialogs asked for.
class RecordingHelp final : public IHelpManager {
public:
    RecordingHelp() { Register(this); }
    ~RecordingHelp() { Deregister(this); }
    void NotifyCompleteEvent(const Symbol&) override {}
    bool TryShowTutorialDialog(const Symbol& tutorial) override
    {
        m_Dialogs.push_back(tutorial.c_str());
        // Answers that the dialog was shown, whatever the tutorial.
        return true;
    }
    void RemoveGameGuideEffect(const Symbol&) override {}
    std::vector<std::string> m_Dialogs;
};

// Stands in for the tutorial's tab rule: a tab is selectable only if its name is in m_Allowed, so
// an empty set holds every tab back.
class ScriptedTabs final : public HUDTutorial {
public:
    bool IsInfoTabSelectable(const Symbol& tab, const IZebObject*) const override
    {
        return m_Allowed.count(tab.c_str()) != 0;
    }
    std::set<std::string> m_Allowed;
};

class HUDButtonsTest : public ::testing::Test {
protected:
    // The engine gets a plain pointer to the fixture's scene, and TearDown clears it so that the
    // pointer does not outlast the test.
    void SetUp() override { m_Engine.SetSceneGame(&m_Scene); }
    void TearDown() override { m_Engine.SetSceneGame(nullptr); }

    HUDTestScene m_Scene;
    TestAppEngine m_Engine;
    ButtonGameLayer m_Layer;
    ButtonDirector m_Director;
    sound::RecordingSoundManager m_Sounds;
};

// ---- the cupcake ----

class CupcakeButtonTest : public HUDButtonsTest {
protected:
    void SetUp() override
    {
        HUDButtonsTest::SetUp();
        // The tweaks are global to the process. Their values are saved here and put back in
        // TearDown so that the fixed 0.75 and 25 do not leak into other tests.
        m_MaxMood = Tweaks::CUPCAKE_MAX_MOOD;
        m_Cost = Tweaks::CUPCAKE_LIFEPOINTS_COST;
        Tweaks::CUPCAKE_MAX_MOOD = 0.75f;
        Tweaks::CUPCAKE_LIFEPOINTS_COST = 25;
        m_Zeb = new WorldspaceTestObject();
        // The fixture's own reference, released in TearDown or earlier by the test that makes the
        // Zeb leave.
        m_Zeb->AddRef();
        m_Button = Named<CupcakeButton>("BUTTON_CAKE");
        // A plain group serves as the source node of the clip signals that EndActiveClip sends.
        m_Clip = std::make_shared<scene2d_new::Group>();
        m_Button->AppendChild(m_Clip);
        // The name has to match the BUTTON_LIFEPOINTS symbol that Init searches for, and the
        // AMOUNT text has to be in place by then, as Init writes the price only once.
        m_Confirm = Named<UIButton>("BUTTON_LIFEPOINTS");
        m_Confirm->AppendChild(TextNode("AMOUNT"));
        m_Button->AppendChild(m_Confirm);
        m_Button->Init();
        m_Button->SetZeb(m_Zeb->AsZebObject());
    }
    void TearDown() override
    {
        m_Button.reset();
        // Null when the test has already released the Zeb itself; a second release would drop a
        // reference the fixture no longer has.
        if (m_Zeb != nullptr)
            m_Zeb->Release();
        Tweaks::CUPCAKE_MAX_MOOD = m_MaxMood;
        Tweaks::CUPCAKE_LIFEPOINTS_COST = m_Cost;
        HUDButtonsTest::TearDown();
    }
    // The button's "ACTIVE" clip reached its end (either way).
    void EndActiveClip()
    {
        // Sends the finished signal by hand instead of letting animation time pass. The signal is
        // the same for both directions; the button's state decides whether it means open or idle.
        m_Button->OnEvent(scene2d_new::layouts::ClipSignalLayoutEvent(
            qf::Symbol("ACTIVE"), m_Clip.get(), scene2d_new::layouts::ClipSignalLayoutEvent::CodeFinished));
    }
    void Tap() { m_Button->OnClick(); }
    void Open()
    {
        Tap();
        EndActiveClip();
        // A fatal assertion leaves only this helper, not the calling test, so the checks after
        // Open still run if it fails.
        ASSERT_EQ(m_Button->GetCupcakeState(), CupcakeButtonOpen);
    }

    CupcakeScene m_World;
    float m_MaxMood = 0.0f;
    int m_Cost = 0;
    WorldspaceTestObject* m_Zeb = nullptr;
    std::shared_ptr<CupcakeButton> m_Button;
    std::shared_ptr<scene2d_new::Group> m_Clip;
    std::shared_ptr<UIButton> m_Confirm;
};

// Walks one full round: a tap goes from idle to opening, the clip end to open, the next tap to
// closing and the second clip end back to idle. The repeated taps show that a moving cupcake
// ignores them, and the confirms fall in idle, opening and closing, where each must leave the
// state as it was.
TEST_F(CupcakeButtonTest, TapsAndClipEndsWalkTheFourStatesAndTheConfirmWorksOnlyWhileOpen)
{
    // Init wrote the 25 that SetUp put into the cost tweak.
    EXPECT_EQ(TextOf(*m_Confirm, "AMOUNT"), "25");
    // {tap or clip end or confirm, state after}
    const std::vector<std::pair<const char*, int>> steps = {
        {"confirm", CupcakeButtonIdle},  {"tap", CupcakeButtonOpening}, {"tap", CupcakeButtonOpening},
        {"confirm", CupcakeButtonOpening}, {"end", CupcakeButtonOpen},  {"tap", CupcakeButtonClosing},
        {"tap", CupcakeButtonClosing},  {"confirm", CupcakeButtonClosing}, {"end", CupcakeButtonIdle},
    };
    for (const auto& [step, state] : steps) {
        const std::string what(step);
        if (what == "tap")
            Tap();
        else if (what == "end")
            EndActiveClip();
        else
            m_Confirm->OnClick();
        EXPECT_EQ(m_Button->GetCupcakeState(), state) << "after " << what;
    }
    EXPECT_TRUE(m_World.m_Cupcakes.empty()) << "no confirm reached an open cupcake";
    EXPECT_EQ(m_Director.m_CupcakeDialogs, 0);
}

TEST_F(CupcakeButtonTest, AConfirmBuysTheCupcakeOrOffersTheStoreAndClosesEitherWay)
{
    // Both rounds use the same button, so the second also shows that the cupcake opens again after
    // a purchase. The records are cleared each time to keep the rounds apart.
    for (const bool can : {true, false}) {
        SCOPED_TRACE(can ? "can pay" : "cannot pay");
        m_World.m_CanCupcake = can;
        m_World.m_Cupcakes.clear();
        m_World.m_Boxes.clear();
        m_Layer.m_Sent.clear();
        m_Sounds.m_Played.clear();
        m_Director.m_CupcakeDialogs = 0;
        Open();
        m_Confirm->OnClick();
        EXPECT_EQ(m_Button->GetCupcakeState(), CupcakeButtonIdle);
        EXPECT_EQ(m_World.m_Cupcakes.size(), can ? 1u : 0u);
        EXPECT_EQ(m_Director.m_CupcakeDialogs, can ? 1 : 0);
        // Only a purchase sends the refresh; a refusal changes nothing the layers would have to
        // read again.
        EXPECT_EQ(m_Layer.m_Sent, can ? std::vector<int32_t>{EventRefresh} : std::vector<int32_t>{});
        const std::vector<std::string> boxes =
            can ? std::vector<std::string>{}
                : std::vector<std::string>{"Cupcake STRING_NOT_ENOUGH_LSP_TITLE STRING_CUPCAKE_NEED_LP"};
        EXPECT_EQ(m_World.m_Boxes, boxes);
        const std::vector<std::string> sounds = Sounds(m_Sounds);
        // Searched for rather than compared as a whole list, because the taps on the cupcake and
        // on the confirm button may add sounds of their own.
        const bool refused = std::find(sounds.begin(), sounds.end(), SoundPath(SOUND_UI_MISC_NOTENOUGHLPS)) != sounds.end();
        EXPECT_EQ(refused, !can);
    }
}

TEST_F(CupcakeButtonTest, TheMoodEnablesTheButtonBelowTheLimitAndDisablingAnOpenCupcakeClosesItAtOnce)
{
    // With the limit at 0.75 the rows try 0.74, 0.75 and 1.25; the middle one pins down that the
    // limit itself already disables.
    const float limit = float(Tweaks::CUPCAKE_MAX_MOOD);
    // {average mood, enabled}
    for (const auto& [average, enabled] : std::vector<std::pair<float, bool>>{
             {limit - 0.01f, true}, {limit, false}, {limit + 0.5f, false}}) {
        m_World.m_Average = average;
        m_Button->OnEvent(RefreshEvent(0));
        EXPECT_EQ(m_Button->IsEnabled(), enabled) << "mood " << average;
    }
    // The last row left the button disabled, so a refresh at mood 0 enables it again before it is
    // opened.
    m_World.m_Average = 0.0f;
    m_Button->OnEvent(RefreshEvent(0));
    Open();
    m_World.m_Average = limit;
    // The refresh reaches SetEnabled(false) while the cupcake is open, which sets it to idle
    // without a clip end being signalled.
    m_Button->OnEvent(RefreshEvent(0));
    EXPECT_EQ(m_Button->GetCupcakeState(), CupcakeButtonIdle) << "closed without the closing clip";
    EXPECT_FALSE(m_Button->IsEnabled());
}

TEST_F(CupcakeButtonTest, AZebThatLeftTheSceneIsNeverReachedAndCountsAsNoZeb)
{
    // An average of 1.75 disables the button as long as the Zeb is there. The scene keeps
    // reporting it afterwards, so the later change to enabled can only come from the missing Zeb.
    m_World.m_Average = float(Tweaks::CUPCAKE_MAX_MOOD) + 1.0f;
    m_Button->OnEvent(RefreshEvent(0));
    ASSERT_FALSE(m_Button->IsEnabled());
    // Gives up the fixture's reference, after which the button's weak reference reads as null. The
    // pointer is cleared so that TearDown does not release it a second time.
    m_Zeb->Release();
    m_Zeb = nullptr;
    EXPECT_EQ(m_Button->GetZeb(), nullptr);
    m_Button->OnEvent(RefreshEvent(0));
    EXPECT_TRUE(m_Button->IsEnabled()) << "without a Zeb the mood counts as 0";
    Open();
    // The confirm does reach an open cupcake here, but the missing Zeb makes it return before
    // either the purchase or the store box.
    m_Confirm->OnClick();
    EXPECT_TRUE(m_World.m_Cupcakes.empty());
    EXPECT_TRUE(m_World.m_Boxes.empty());
    EXPECT_EQ(m_Button->GetCupcakeState(), CupcakeButtonOpen) << "a confirm without a Zeb does nothing";
}

// ---- goal buttons ----

using RecordingGoalButton = ClipRecorder<HUDGoalButton>;

TEST_F(HUDButtonsTest, GoalButtonsShowTheirBucketsGoalOrItsAbsenceAndATapOpensItOrAsksForTheNext)
{
    // One row sets the bucket and the keeper's three goals, then names the clips for the idle and
    // pressing states and the request a tap must leave with the keeper.
    struct Row {
        const char* bucket; // "GoalBucket", null for none
        const char* main;
        const char* parallel;
        const char* pending;
        const char* idleClip;
        const char* pressClip;
        std::vector<std::string> asked; // by a tap
    };
    // No goal in these rows is defined: a named but unknown goal looks like
    // none, yet a tap still opens it.
    const std::vector<Row> rows = {
        {nullptr, "", "", "", "ATTENTION", "PRESSING", {"goal:+"}},
        {"GOALBUCKET_GOAL", "GOAL_A", "", "", "ATTENTION", "PRESSING", {"show:GOAL_A"}},
        {"GOALBUCKET_PARALLEL", "", "", "", "IDLE_NO_GOALS", "PRESSING_NO_GOALS", {"parallel:+"}},
        {"GOALBUCKET_PARALLEL", "", "", "GOAL_P", "ALERT_IDLE", "ALERT_PRESSING", {"parallel:+"}},
        {"GOALBUCKET_PARALLEL", "", "GOAL_Q", "", "IDLE_NO_GOALS", "PRESSING_NO_GOALS", {"show:GOAL_Q"}},
        {"GOALBUCKET_ACHIEVEMENT", "GOAL_A", "GOAL_Q", "", "ATTENTION", "PRESSING", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.bucket ? row.bucket : "(none)") + " main " + row.main + " parallel " +
                     row.parallel + " pending " + row.pending);
        // One keeper serves all rows, so each row overwrites all three goals and empties the list
        // of requests.
        HUDTestKeeper& keeper = m_Scene.m_Keeper;
        keeper.m_Main = Symbol(row.main);
        keeper.m_Parallel = Symbol(row.parallel);
        keeper.m_Pending = Symbol(row.pending);
        keeper.m_Asked.clear();
        // Without a bucket the entity has no property at all; the first row shows that such a
        // button acts for the main goal and asks for "goal:+".
        auto entity = row.bucket ? EntityWith("GoalBucket", row.bucket)
                                 : std::make_shared<SubLayoutEntity>(LayoutEntity::EntityLayoutRoot);
        auto button = Named<RecordingGoalButton>("GOAL", entity);
        button->AppendChild(TextNode("GOAL_NAME"));
        button->Init();
        // The goal change is sent after Init so that the clips are chosen from the keeper's goals
        // of this row.
        button->OnEvent(GoalChangedEvent());
        EXPECT_EQ(button->ClipOf(UIButton::ButtonStateIdle), row.idleClip);
        EXPECT_EQ(button->ClipOf(UIButton::ButtonStatePressing), row.pressClip);
        button->OnClick();
        // A named goal is opened, as in "show:GOAL_Q", and an empty one asks its bucket for the
        // next, as in "parallel:+". A pending parallel goal changes the clips but not the request,
        // and the achievement bucket asks for nothing.
        EXPECT_EQ(keeper.m_Asked, row.asked);
    }
}

// ---- the management menu ----

using RecordingBar = ClipRecorder<LayoutWidget>;

TEST_F(HUDButtonsTest, TheManagementMenuEnablesTheAllowedCategoriesAndHidesItsBarWhileExpanded)
{
    ScriptedTabs tutorial;
    // Only the career tab is allowed at first, so right after Init one category is enabled and the
    // other is not.
    tutorial.m_Allowed = {"TAB_CAREER"};
    auto menu = Named<ManagementMenu>("PLAYER_MANAGE");
    auto bar = Named<RecordingBar>("MENU_BAR");
    auto career = Named<UIButton>("CAREER", EntityWith("Category", "TAB_CAREER"));
    auto friends = Named<UIButton>("FRIENDS", EntityWith("Category", "TAB_RELATIONSHIPS"));
    auto plain = Named<UIButton>("PLAIN");
    // The three buttons hang under the bar, not directly under the menu, so Init has to find the
    // categories deeper in the tree.
    for (const auto& button : {career, friends, plain})
        bar->AppendChild(button);
    menu->AppendChild(bar);
    menu->Init();

    EXPECT_EQ(menu->GetCategoryButtons().size(), 2u) << "a child without a category is no category";
    EXPECT_TRUE(career->IsEnabled());
    EXPECT_FALSE(friends->IsEnabled()) << "the tutorial holds the tab back";
    EXPECT_EQ(bar->m_Clip, "IDLE");
    // Neither change shows by itself; the goal event below makes the menu ask the tutorial and the
    // keeper again.
    tutorial.m_Allowed.insert("TAB_RELATIONSHIPS");
    m_Scene.m_Keeper.m_ParallelButton = true;
    menu->OnEvent(GoalChangedEvent());
    EXPECT_TRUE(friends->IsEnabled());
    EXPECT_EQ(bar->m_Clip, "IDLE_GOALS");

    EXPECT_TRUE(bar->GetVisible());
    // Made only now, so it records just the dialogs that the expansion asks for.
    RecordingHelp help;
    m_Scene.m_Keeper.m_Held = {"GOAL_TUTE_WHISTLEFORZEB"};
    career->OnClick();
    EXPECT_TRUE(menu->IsExpanded());
    EXPECT_FALSE(bar->GetVisible()) << "hidden while the panel is expanded";
    EXPECT_EQ(help.m_Dialogs, std::vector<std::string>{"TUTE_DIALOG_ZEBTRACKER"})
        << "expanding while the whistle goal is held shows the tracker's tutorial";
    // The tap left the panel expanded and the bar hidden, which makes this the way back: the
    // forced collapse has to undo the hiding.
    menu->ForceCollapse(true, ExpandablePanel::kFlagForceCollapsed);
    EXPECT_TRUE(bar->GetVisible()) << "a force-collapsed panel shows the bar again";
}

// ---- the radial menu ----

class RadialMenuTest : public HUDButtonsTest {
protected:
    void SetUp() override
    {
        HUDButtonsTest::SetUp();
        m_Player.m_Active = true;
        m_Scene.m_Player = &m_Player;
        // With these two goals triggered and none completed, the town check and the build check
        // both pass, so a test that does not care about the tutorial finds the buttons usable.
        m_Scene.m_Keeper.m_Triggered = {"GOAL_TUTE_ADD_ZEB", "GOAL_TUTE_BUY_TOILET"};
        m_Menu = Named<RadialMenu>("RADIAL");
        m_Menu->Init();
    }
    ButtonZeb m_Player;
    std::shared_ptr<RadialMenu> m_Menu;
};

TEST_F(RadialMenuTest, TheButtonsShowByPlaceAndArePressableOnlyOutsideTheLockedMode)
{
    // The first five flags describe where the player is and what is locked; the last four say
    // which buttons must be visible there.
    struct Row {
        const char* what;
        bool locked, townMap, atHome, community, templateEditing;
        bool town, home, build, fastHome; // visible
    };
    const std::vector<Row> rows = {
        {"home lot", false, false, true, false, false, true, false, true, false},
        {"community lot", false, false, false, true, false, true, false, false, true},
        {"community lot, template editing", false, false, false, true, true, true, false, true, false},
        {"town map, away", false, true, false, false, false, false, true, true, false},
        {"town map, at home", false, true, true, false, false, false, false, true, false},
        {"locked home lot", true, false, true, false, false, true, false, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A locked row adds the 0x800 bit to the HUD mode and leaves the mode itself unchanged.
        // The locked home lot therefore shows the same buttons as the open one, and only their
        // enabled state differs.
        m_Layer.m_Mode = IGameLayer::GAME_MODE_HUD | (row.locked ? 0x800u : 0u);
        m_Scene.m_MapMode = row.townMap;
        // House mode is kept the opposite of the map mode, so the scene never claims both places
        // at once.
        m_Scene.m_HouseMode = !row.townMap;
        m_Scene.m_AtHome = row.atHome;
        m_Scene.m_AtCommunityLot = row.community;
        m_Scene.m_TemplateEditing = row.templateEditing;
        m_Menu->OnEvent(RefreshEvent(0));
        EXPECT_FALSE(m_Menu->GetWorkButton()->GetVisible());
        EXPECT_EQ(m_Menu->GetTownButton()->GetVisible(), row.town);
        EXPECT_EQ(m_Menu->GetHomeButton()->GetVisible(), row.home);
        EXPECT_EQ(m_Menu->GetBuildButton()->GetVisible(), row.build);
        EXPECT_EQ(m_Menu->GetFastHomeButton()->GetVisible(), row.fastHome);
        // Being enabled is checked for hidden buttons too: it follows the lock alone, whatever the
        // place shows.
        for (const auto& button : {m_Menu->GetWorkButton(), m_Menu->GetHomeButton(), m_Menu->GetFastHomeButton(),
                                   m_Menu->GetEditorButton(), m_Menu->GetTownButton()})
            EXPECT_EQ(button->IsEnabled(), !row.locked) << button->GetIdentifier().c_str();
        // Build has one more condition. In the unlocked town map rows it is visible yet disabled,
        // because template editing is off there.
        EXPECT_EQ(m_Menu->GetBuildButton()->IsEnabled(), !row.locked && (!row.townMap || row.templateEditing));
    }
}

TEST_F(RadialMenuTest, TheTownAndBuildChecksFollowTheTutorialGoalsAndTheLot)
{
    HUDTestKeeper& keeper = m_Scene.m_Keeper;
    // Each row gives the tutorial goals that were triggered and completed, and whether the town
    // may then be entered.
    struct Row {
        const char* what;
        std::set<std::string> triggered, completed;
        bool town;
    };
    const std::vector<Row> rows = {
        {"add-Zeb goal not triggered", {}, {}, false},
        {"add-Zeb goal running", {"GOAL_TUTE_ADD_ZEB"}, {}, true},
        {"added, bed not bought", {"GOAL_TUTE_ADD_ZEB"}, {"GOAL_TUTE_ADD_ZEB"}, false},
        {"added, bed bought", {"GOAL_TUTE_ADD_ZEB"}, {"GOAL_TUTE_ADD_ZEB", "GOAL_TUTE_BUY_BED"}, true},
    };
    for (const Row& row : rows) {
        // Both sets are replaced as a whole, so no goal carries over from the row before. The town
        // opens while the add-Zeb goal runs, closes once it is completed and opens again when the
        // bed is bought.
        keeper.m_Triggered = row.triggered;
        keeper.m_Completed = row.completed;
        EXPECT_EQ(m_Menu->GoTownCheckEnabled(), row.town) << row.what;
    }
    // From here the build check is tested one condition at a time: the triggered toilet goal
    // allows it, and a minigame overrides that.
    keeper.m_Triggered = {"GOAL_TUTE_BUY_TOILET"};
    EXPECT_TRUE(m_Menu->BuildModeCheckEnabled());
    m_Scene.m_Minigame = true;
    EXPECT_FALSE(m_Menu->BuildModeCheckEnabled()) << "a minigame runs";
    m_Scene.m_Minigame = false;
    keeper.m_Triggered.clear();
    EXPECT_FALSE(m_Menu->BuildModeCheckEnabled()) << "toilet goal not triggered";
    // The triggered goals are still empty, so it is template editing alone that lets the check
    // pass.
    m_Scene.m_TemplateEditing = true;
    EXPECT_TRUE(m_Menu->BuildModeCheckEnabled()) << "template editing off the town map";
}

TEST_F(RadialMenuTest, TheEditorOpensOnlyWithoutAPauseMenuAndTheButtonsActOnTheScene)
{
    // With the pause menu up, the editor tap must stop before its sound, its scene request and the
    // keeper's pending refresh.
    m_Layer.m_PauseMenu = true;
    m_Menu->GetEditorButton()->OnClick();
    EXPECT_TRUE(m_Scene.m_Log.empty());
    EXPECT_TRUE(m_Sounds.m_Played.empty()) << "no sound either";
    EXPECT_EQ(m_Scene.m_Keeper.m_RefreshPending, 0);

    m_Layer.m_PauseMenu = false;
    m_Menu->GetEditorButton()->OnClick();
    // Comparing the whole list also shows that the refused tap before it left no sound behind.
    EXPECT_EQ(Sounds(m_Sounds), std::vector<std::string>{SoundPath(SOUND_UI_MAINHUD_GOTOMAZ)});
    EXPECT_EQ(m_Scene.m_Keeper.m_RefreshPending, 1);
    for (const auto& button : {m_Menu->GetWorkButton(), m_Menu->GetTownButton(), m_Menu->GetHomeButton(),
                               m_Menu->GetFastHomeButton(), m_Menu->GetBuildButton()})
        button->OnClick();
    // The first entry comes from the editor tap above and the rest follow the loop's order. Home
    // and fast home log the same entry, so both buttons make the same request.
    EXPECT_EQ(m_Scene.m_Log, (std::vector<std::string>{"maz:HUD", "work", "map", "home+", "home+", "build"}));
    m_Scene.m_AtCommunityLot = true;
    // No refresh is sent in between: the tap itself checks the lot and disables the button.
    m_Menu->GetBuildButton()->OnClick();
    EXPECT_FALSE(m_Menu->GetBuildButton()->IsEnabled()) << "build mode refused at a community lot";
}

class HUDTownButtonTest : public HUDButtonsTest {
protected:
    // The go-to-town button with its reward icon, refreshed with the
    // town map's reward mask.
    std::pair<std::shared_ptr<RadialMenuGoToTown>, std::shared_ptr<scene2d_new::Sprite>> TownButtonSeeing(int mask)
    {
        // The icon is found by its name, so it is added under "REWARD" before Init runs.
        auto button = Named<RadialMenuGoToTown>("GO_TOWN");
        auto icon = Named<scene2d_new::Sprite>("REWARD");
        button->AppendChild(icon);
        button->Init();
        // The mask is set ahead of the refresh, which is when the button is told to look at the
        // scene again.
        m_Scene.m_RewardMask = mask;
        button->OnEvent(RefreshEvent(0));
        return { button, icon };
    }
    // The button's clip signals an event: the icon moves on to the next group.
    static void NextRewardPicture(RadialMenuGoToTown& button)
    {
        button.OnEvent(scene2d_new::layouts::ClipEventLayoutEvent("event", "", nullptr, &button));
    }
};

// Each set bit is a waiting reward group, and every clip event shows the next one. Mask 0x0C is 4
// + 8, so coins and gift alternate and wrap round; 0x0A is 2 + 8 and goes from the Zeb picture to
// the gift. Bits 1 and 2 together share a single picture, so mask 3 repeats it, and an empty mask
// gives an empty image.
TEST_F(HUDTownButtonTest, TheTownButtonsIconCyclesThroughTheWaitingRewardGroups)
{
    // {reward mask, images on successive clip events}
    const std::vector<std::pair<int, std::vector<std::string>>> rows = {
        {0x0C,
         {"currency/hud_icon_collect_construct_coins.tif", "hud_gameplay/hud_icon_collect_gift.tif",
          "currency/hud_icon_collect_construct_coins.tif", "hud_gameplay/hud_icon_collect_gift.tif"}},
        {3, {"hud_gameplay/hud_icon_collect_both.tif", "hud_gameplay/hud_icon_collect_both.tif"}},
        {0x0A, {"hud_gameplay/hud_icon_collect_zeb_pos.tif", "hud_gameplay/hud_icon_collect_gift.tif"}},
        {0, {"", ""}},
    };
    for (const auto& [mask, images] : rows) {
        SCOPED_TRACE(mask);
        const auto [button, icon] = TownButtonSeeing(mask);
        for (const std::string& image : images) {
            // The event comes before the check, so the first listed image is the one after the
            // first event, not after the refresh.
            NextRewardPicture(*button);
            EXPECT_EQ(button->GetRewardImage().c_str(), image);
            // The icon has to be hidden when there is no image, which only the zero mask brings
            // about.
            EXPECT_EQ(icon->GetVisible(), !image.empty());
        }
    }
}

TEST_F(HUDTownButtonTest, EveryRewardGroupsPictureIsInThePublishedCommonPack)
{
    // Unlike the other tests this one reads the real published content, so it catches an image
    // name that the button knows but the texture pack lacks.
    VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR, "/published");
    scene2d_new::layouts::LayoutCache* cache = scene2d_new::layouts::LayoutCache::GetLayoutCache();
    const CString common("/published/texturepacks_ui/common.m3g");
    cache->ReloadTexturePack(common);
    // Without the pack no picture could be found, so the test stops here instead of failing once
    // for each mask.
    ASSERT_TRUE(cache->FindTexturePack(common));
    // Each group alone, and the two building rewards together.
    for (const int mask : { 1, 2, 3, 4, 8 }) {
        SCOPED_TRACE(mask);
        const auto [button, icon] = TownButtonSeeing(mask);
        NextRewardPicture(*button);
        // An empty name would make the lookup below meaningless, so it ends the test; a name that
        // is not in the pack is reported and the loop goes on.
        ASSERT_FALSE(button->GetRewardImage().empty());
        EXPECT_TRUE(icon->GetImage()) << button->GetRewardImage().c_str();
        EXPECT_TRUE(icon->GetVisible());
    }
    // The layout cache and the file system are shared, so the pack is released and the mounts are
    // cleared for the tests that follow.
    cache->ReleaseTexturePack(common);
    VFS::GetVFS()->Clear();
}

} // namespace hud_buttons_test
} // namespace qf::app
