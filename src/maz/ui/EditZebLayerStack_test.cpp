// The edit-Zeb screen in a real layer stack: the layers' order after its
// insertion and what the insertion counts and reports, the widget stack's
// two-phase changes with the currency store pushed and popped, the top
// widget hiding while the notifications are busy (never the store), and
// updates clamped to 33 ms.
#include "maz/ui/EditZebLayer.h"

#include "RecordingTelemetry.h"
#include "game/IGameApplication.h"
#include "notifications/ui/FadeLayer.h"
#include "notifications/ui/NotificationDirector.h"
#include "notifications/ui/NotificationLayer.h"
#include "notifications/ui/NotificationWidget.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/PointerEvent.h"
#include "qf/Timestep.h"
#include "qf/VFS.h"
#include "qf/layer/LayerStack.h"
#include "qf/m3g/ObjectCache.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/LayoutTestFiles.h"
#include "qf/scene2dnew/LayoutTestSupport.h"
#include "savegame/SaveGame.h"
#include "store/ui/MenuMTXCurrencyWidget.h"
#include "toolkit/GameUIEvents.h"
#include "toolkit/MenuWidget.h"
#include "toolkit/PointerBlockLayer.h"
#include "toolkit/TextBox.h"
#include "toolkit/UIButton.h"
#include "toolkit/UIListItem.h"
#include "toolkit/UILayoutFactory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qf::app {
namespace {

// A menu that counts the refreshes it is sent and takes every press.
class CountingMenu : public MenuWidget {
public:
    explicit CountingMenu(const std::shared_ptr<scene2d_new::layouts::LayoutEntity>& entity) : MenuWidget(entity) {}
    bool OnEvent(const Event& event) override
    {
        // Counted without returning, so the event still goes on to MenuWidget, which passes it to
        // the menus held inside this one.
        if (event.m_Type == EventRefresh)
            ++m_Refreshes;
        // Taken here, so the base never sees a press and the count shows exactly which presses the
        // screen let through.
        if (event.m_Type == EventPointerPress) {
            ++m_Presses;
            return true;
        }
        return MenuWidget::OnEvent(event);
    }
    int m_Refreshes = 0;
    int m_Presses = 0;
};

// The application the screen runs against: real layers, director and factory, but no model
// factory. It registers itself for its own lifetime, so each test gets a fresh one.
class StackApplication final : public IGameApplication {
public:
    StackApplication()
        : m_Layouts({ { "EditZebTestMenu", &UILayoutFactory::CreateWidgetOfType<CountingMenu> },
                      { "UIButton", &UILayoutFactory::CreateWidgetOfType<UIButton> },
                      { "MenuMTXCurrency", &UILayoutFactory::CreateWidgetOfType<MenuMTXCurrencyWidget> },
                      { "ListItem", &UILayoutFactory::CreateWidgetOfType<UIListItem> },
                      { "TextBox", &UILayoutFactory::CreateWidgetOfType<TextBox> },
                      { "ScrollH", &UILayoutFactory::ScrollerWidgetFactory },
                      { "ScrollV", &UILayoutFactory::ScrollerWidgetFactory } })
        , m_Fade(std::make_shared<FadeLayer>())
        , m_Notifications(std::make_shared<NotificationLayer>(nullptr, 4))
        , m_Director(std::make_shared<NotificationDirector>())
    {
        // Runs in the body, when the members are already built, so whoever reaches the application
        // finds its layers and factory ready.
        RegisterApplication(this);
    }
    ~StackApplication() { DeregisterApplication(this); }
    MAZModelFactory* GetMAZModelFactory() override { return nullptr; }
    // The published stage scenes.
    qf::m3g::ObjectCache* GetObjectCache() const override { return const_cast<qf::m3g::ObjectCache*>(&m_Cache); }
    UILayoutFactory* GetLayoutFactory() override { return &m_Layouts; }
    const std::shared_ptr<FadeLayer>& GetFadeLayer() const override { return m_Fade; }
    const std::shared_ptr<NotificationLayer>& GetNotificationLayer() const override { return m_Notifications; }
    const std::shared_ptr<NotificationDirector>& GetNotificationDirector() const override { return m_Director; }
    int GetWidth() const override { return 480; }
    int GetHeight() const override { return 320; }

    UILayoutFactory m_Layouts;
    // A plain member of a non-const object, which is what makes the const_cast in the const getter
    // valid.
    qf::m3g::ObjectCache m_Cache;
    std::shared_ptr<FadeLayer> m_Fade;
    std::shared_ptr<NotificationLayer> m_Notifications;
    std::shared_ptr<NotificationDirector> m_Director;
};

// Menus whose clips in and out last 250 ms, holding the shop's background
// and overlay widgets ("second" holds none of its own).
std::shared_ptr<CountingMenu> MakeMenu(const char* name)
{
    // The static's initialiser runs on the first call only, so the test layouts are built and
    // loaded once, however many menus are made. That call comes from the screen's set-up, after
    // the suite has loaded the published layouts.
    static const bool s_Registered = [] {
        scene2d_new::layouts::LayoutTestLayouts db;
        serialization::Object part = db.AddLayout("edit_zeb_test_part");
        db.AddEntity(part, "FACE", db.MakeFillRect()).Set("visible", true);
        for (const char* menuName : { "edit_zeb_test_first", "edit_zeb_test_second" }) {
            serialization::Object layout = db.AddLayout(menuName);
            // Must equal the key registered in StackApplication, which is how the layout becomes a
            // CountingMenu.
            layout.Set("widget_class", "EditZebTestMenu");
            // Frames 0 to 4 are five frames at 20 per second, 250 ms; at 16 ms an update the clip
            // needs about sixteen updates.
            db.AddClip(layout, "TRANSITION_IN", 20.0f, 0, 4);
            db.AddClip(layout, "TRANSITION_OUT", 20.0f, 5, 9);
            db.AddEntity(layout, "FACE", db.MakeFillRect()).Set("visible", true);
            if (std::string(menuName) == "edit_zeb_test_first") {
                // Stored invisible, so a later check that the background is visible shows the
                // screen turned it on.
                db.AddEntity(layout, "BACKGROUND", db.MakeSubLayout("edit_zeb_test_part")).Set("visible", false);
                db.AddEntity(layout, "OVERLAY", db.MakeSubLayout("edit_zeb_test_part")).Set("visible", false);
            }
        }
        scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadLayouts(
            scene2d_new::layouts::LayoutTestSave(db.GetDatabase(), "edit_zeb_test.sb"), false);
        return true;
    }();
    (void)s_Registered;
    return UILayoutFactory::CreateLayoutOfType<CountingMenu>(CString(name));
}

// A screen whose set-up pushes the first menu.
class TestScreen : public EditZebLayer {
public:
    TestScreen(std::shared_ptr<SaveGame> save) : EditZebLayer(Symbol("SHOP_SALON"), std::move(save), nullptr) {}
    MAZDescription GetMAZDescription(MAZDescription::Type) const override { return MAZDescription(); }
    std::shared_ptr<CountingMenu> m_First;

protected:
    // Fills m_First, which is null until the set-up has run; the tests read it only after the
    // fixture's SetUp. A virtual call from the base constructor would not reach this override.
    void DoLayerSetup() override
    {
        m_First = MakeMenu("edit_zeb_test_first");
        PushWidget(m_First);
    }
};

class EditZebLayerStack : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Drops mounts left by other suites before "/published" is mounted; the layouts are loaded
        // last because their path resolves through that mount.
        VFS::GetVFS()->Clear();
        VFS::GetVFS()->Mount(std::make_shared<PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR, "/published");
        scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadLayouts("/published/layouts/layouts.sb", false);
    }
    static void TearDownTestSuite() { VFS::GetVFS()->Clear(); }

    void SetUp() override
    {
        // The same 480 by 320 the application reports, which puts the presses at (240, 160) in the
        // centre.
        m_Stack.SetSize(480, 320);
        m_Save = std::make_shared<SaveGame>();
        ASSERT_TRUE(m_Save->IsLoaded());
        // Pushed before the screen exists, since the screen is inserted relative to the
        // notification layer and must end up below it and the fade.
        m_Stack.Push(m_Application.m_Notifications);
        m_Stack.Push(m_Application.m_Fade);
        // The loading screen before it left the screen covered.
        m_Application.m_Fade->FadeOut();
        m_Screen = std::make_shared<TestScreen>(m_Save);
        // Set before the insertion, because the insertion sends the event that carries this text.
        m_Screen->SetTelemetryContext(String(L"the town map's salon building"));
        m_Stack.InsertBelow(m_Application.m_Notifications, m_Screen);
    }

    // Updates until no widget change runs, at most `frames` times.
    bool Settle(int frames = 100)
    {
        // A change is running for as long as the top and previous widgets differ. The limit of 100
        // updates is 1600 ms, well over the menus' 250 ms clips, and the condition is tested again
        // on return so that running out of frames fails.
        for (int frame = 0; frame < frames && m_Screen->GetTopWidget() != m_Screen->GetPreviousWidget(); ++frame)
            m_Stack.OnUpdate(Timestep(16));
        return m_Screen->GetTopWidget() == m_Screen->GetPreviousWidget();
    }

    // Updates until `widget` is in `state`, at most `frames` times.
    bool WaitForState(const std::shared_ptr<MenuWidget>& widget, int32_t state, int frames = 100)
    {
        // Makes no update at all if the widget is already in the state.
        for (int frame = 0; frame < frames && widget->GetMenuState() != state; ++frame)
            m_Stack.OnUpdate(Timestep(16));
        return widget->GetMenuState() == state;
    }

    // Members are destroyed in reverse order: the screen, save and stack go first, then the
    // application they use, and the telemetry recorder last, so it outlives whatever might still
    // send to it.
    zorb::RecordingTelemetry m_Telemetry;
    StackApplication m_Application;
    LayerStack m_Stack;
    std::shared_ptr<SaveGame> m_Save;
    std::shared_ptr<TestScreen> m_Screen;
};

TEST_F(EditZebLayerStack, InsertionCountsTheVisitAndOrdersTheLayersAroundTheScreen)
{
    std::vector<std::string> names;
    for (const auto& layer : m_Stack.GetLayers())
        names.emplace_back(layer->GetName());
    // Listed from bottom to top. Two layers share the name MAZBackgroundLayer, so the names alone
    // can't tell the background from the overlay; the pointer comparisons below do.
    const std::vector<std::string> expected = { "EditZebClear",
                                                "MAZBackgroundLayer",
                                                "MAZBackground3DLayer",
                                                "MAZBackgroundLayer",
                                                "EditZebLayer",
                                                m_Application.m_Notifications->GetName(),
                                                m_Application.m_Fade->GetName(),
                                                "PointerBlock" };
    EXPECT_EQ(names, expected);
    EXPECT_EQ(m_Stack.GetLayers()[1], m_Screen->GetBackgroundLayer());
    EXPECT_EQ(m_Stack.GetLayers()[3], m_Screen->GetOverlayLayer());
    EXPECT_FALSE(m_Screen->GetPointerBlockLayer()->IsVisible());
    EXPECT_FALSE(m_Application.m_Fade->IsFadedOut()) << "the fade snapped in";

    // The shop's background and overlay widgets left the first menu for their layers.
    ASSERT_NE(m_Screen->GetBackgroundWidget(), nullptr);
    ASSERT_NE(m_Screen->GetOverlayWidget(), nullptr);
    // The lookup by name gives null because the widget was moved out, not shared with the menu.
    EXPECT_EQ(m_Screen->m_First->GetCastNodeNoCreate<LayoutWidget>(CString("BACKGROUND")), nullptr);
    EXPECT_EQ(m_Screen->m_First->GetCastNodeNoCreate<LayoutWidget>(CString("OVERLAY")), nullptr);
    EXPECT_TRUE(m_Screen->GetBackgroundWidget()->GetVisible());

    // The call itself adds one and returns the new value, so 2 means the counter stood at 1 after
    // the insertion.
    EXPECT_EQ(m_Save->IncrementCounter("maz_visits"), 2) << "the visit was counted once";
    const std::vector<zorb::TelemetryEvent> sent = m_Telemetry.Get();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].m_EventType, 40017);
    EXPECT_EQ(sent[0].m_KeyType1, 15);
    // The context is 29 characters long; the first nine, "the town ", are cut.
    EXPECT_EQ(sent[0].m_Value1, L"map's salon building") << "the context keeps its last twenty characters";
    EXPECT_EQ(sent[0].m_KeyType2, 15);
    EXPECT_EQ(sent[0].m_Value2, L"MAZ:1");

    // The shop's camera states by age, the empty age included.
    const EditZebLayer::CameraMap& cameras = m_Screen->GetCameras();
    // Asserted first, as at() throws for a key that is absent.
    ASSERT_EQ(cameras.count(Symbol()), 1u);
    EXPECT_FALSE(cameras.at(Symbol()).empty());
}

TEST_F(EditZebLayerStack, TheStoreReplacesTheShownMenuAndPopsBackToIt)
{
    const std::shared_ptr<CountingMenu> first = m_Screen->m_First;
    // The opening transition must end first, since presses are dropped while menus change.
    ASSERT_TRUE(Settle());
    ASSERT_EQ(first->GetMenuState(), MenuWidget::MenuStateShown);
    ASSERT_EQ(first->GetParent(), m_Screen->GetRoot().get());
    EXPECT_TRUE(m_Screen->OnEvent(PointerPressEvent(240.0f, 160.0f, 0)));
    EXPECT_EQ(first->m_Presses, 1);

    m_Screen->ShowMTXStore();
    const std::shared_ptr<MenuWidget> store = m_Screen->GetStoreWidget();
    ASSERT_NE(store, nullptr);
    // The store is on top at once, before any update; only the transitions take time.
    EXPECT_EQ(m_Screen->GetTopWidget(), store);
    EXPECT_EQ(first->GetMenuState(), MenuWidget::MenuStateTransitionOut);
    // While the menus change, a press reaches nobody.
    EXPECT_FALSE(m_Screen->OnEvent(PointerPressEvent(240.0f, 160.0f, 0)));
    EXPECT_EQ(first->m_Presses, 1);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(first->GetParent(), nullptr) << "the replaced menu leaves once both transitions end";

    // Taken after settling and compared with no update in between, so the periodic refresh can't
    // add to the count and the one extra comes from the pop.
    const int refreshes = first->m_Refreshes;
    m_Screen->PopWidget();
    EXPECT_EQ(m_Screen->GetTopWidget(), first);
    EXPECT_EQ(first->m_Refreshes, refreshes + 1) << "the menu below comes back refreshed";
    ASSERT_TRUE(Settle());
    EXPECT_EQ(first->GetMenuState(), MenuWidget::MenuStateShown);
    EXPECT_EQ(store->GetParent(), nullptr);

    // Popping past the bottom leaves no top widget and changes nothing else.
    m_Screen->PopWidget();
    // The pop before took the last menu, so this one meets an empty stack.
    m_Screen->PopWidget();
    EXPECT_EQ(m_Screen->GetTopWidget(), nullptr);
}

TEST_F(EditZebLayerStack, BusyNotificationsHideTheMenuButNeverTheStore)
{
    const std::shared_ptr<CountingMenu> first = m_Screen->m_First;
    ASSERT_TRUE(WaitForState(first, MenuWidget::MenuStateShown));
    m_Application.m_Director->AddNotification(std::make_shared<NotificationWidget>(nullptr));
    // No widget was pushed or popped here: the menu stays on top and only its state changes, which
    // is why the test waits for a state instead of settling.
    ASSERT_TRUE(WaitForState(first, MenuWidget::MenuStateHidden));
    m_Application.m_Director->RemoveAllNotifications();
    ASSERT_TRUE(WaitForState(first, MenuWidget::MenuStateShown));

    m_Screen->ShowMTXStore();
    const std::shared_ptr<MenuWidget> store = m_Screen->GetStoreWidget();
    ASSERT_TRUE(WaitForState(store, MenuWidget::MenuStateShown));
    m_Application.m_Director->AddNotification(std::make_shared<NotificationWidget>(nullptr));
    // Nothing is expected to happen, so there is no state to wait for. Thirty updates are 480 ms,
    // time enough for a hide to start and take the store out of its shown state.
    for (int frame = 0; frame < 30; ++frame)
        m_Stack.OnUpdate(Timestep(16));
    EXPECT_EQ(store->GetMenuState(), MenuWidget::MenuStateShown);
    m_Application.m_Director->RemoveAllNotifications();
}

TEST_F(EditZebLayerStack, AStepLongerThan33MsAdvancesTheScreenBy33)
{
    // The top widget is refreshed each second of the screen's time: with
    // every step clamped to 33 ms, thirty steps of 100 ms are 990 ms.
    const std::shared_ptr<CountingMenu> first = m_Screen->m_First;
    const int before = first->m_Refreshes;
    // Goes to the screen directly, so the whole 100 ms step arrives there and the clamp under test
    // is the screen's own.
    m_Screen->OnUpdate(Timestep(100));
    EXPECT_EQ(first->m_Refreshes, before + 1) << "the first step below zero refreshes";
    // Unclamped, these steps would be 2900 ms and bring further refreshes.
    for (int step = 0; step < 29; ++step)
        m_Screen->OnUpdate(Timestep(100));
    EXPECT_EQ(first->m_Refreshes, before + 1) << "29 more clamped steps are 957 ms";
    // The 31st step since the start: 31 x 33 = 1023 ms, past the full second, where thirty steps
    // had reached only 990.
    m_Screen->OnUpdate(Timestep(100));
    EXPECT_EQ(first->m_Refreshes, before + 2);
}

TEST_F(EditZebLayerStack, TheRefreshReachesWhatTheMenuHolds)
{
    // A portrait inside a list of the menu fills in at a refresh.
    const std::shared_ptr<CountingMenu> first = m_Screen->m_First;
    const std::shared_ptr<CountingMenu> held = MakeMenu("edit_zeb_test_second");
    // Attached as a child and never pushed on the screen, so a refresh can reach it only through
    // the first menu.
    first->AppendChild(held);
    const int before = first->m_Refreshes;
    // 1023 ms of clamped time, enough for the refresh of the first step and the one a second
    // later.
    for (int step = 0; step < 31; ++step)
        m_Screen->OnUpdate(Timestep(100));
    // Guards the next check, which would also hold with no refresh at all, as 0 equals 0.
    EXPECT_GT(first->m_Refreshes, before);
    // The held menu is new and counts from zero, so equality means each refresh was passed down
    // exactly once.
    EXPECT_EQ(held->m_Refreshes, first->m_Refreshes - before);
}

} // namespace
} // namespace qf::app
