// The menu layer: hidden it answers nothing and draws only the tap display;
// with the developer switch three taps in the activation region within two
// seconds show it; the tap bar's thirds; the host's open and choose requests.
#include "qf/debug/DebugMenuLayer.h"

#include "qf/PointerEvent.h"
#include "qf/Timestep.h"
#include "qf/debug/ActionList.h"
#include "qf/debug/ChoiceAction.h"
#include "qf/debug/DebugMenu.h"
#include "qf/debug/DebugMenuUI.h"
#include "qf/debug/FunctionAction.h"
#include "qf/layer/LayerStack.h"
#include "qf/scene2dnew/ScrollViewport.h"
#include "qf/scene2dnew/SpriteGraphics.h"
#include "qf/scene2dnew/SpriteTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using qf::BaseRectangle;
using qf::CString;
using qf::debug::ActionList;
using qf::debug::DebugMenu;
using qf::debug::DebugMenuLayer;
using qf::debug::DebugMenuUI;
using qf::sprite_test::BatchRecordingRenderer;

// Each test drives one layer through its events, its draws and OnPrepare, with the time in m_Now
// moved by hand. The developer switch, the activation region, the tap flags and the pending
// requests live outside the layer, so SetUp sets what the tests rely on and TearDown resets or
// drains it.
class DebugMenuLayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ActionList::Shutdown();
        ActionList::Init();
        DebugMenu::SetEnabled(true);
        // The region takes x from 10 up to but not including 310 and y from 20 up to 80, so (50,
        // 30) is inside it, while x 400 or y 200 is outside.
        DebugMenu::SetActivationRegion({10, 20, 300, 60});
        DebugMenuUI::EnableTapDisplay = false;
        DebugMenuUI::EnableTapBlocking = false;
        // When a test calls SetUp a second time, the new layer registers before the assignment
        // destroys the old one, whose destructor then finds another layer registered and leaves
        // that registration alone.
        m_Layer = std::make_shared<DebugMenuLayer>();
        // The layer only compares times with each other, so the starting value of m_Now does not
        // matter.
        m_Layer->SetClock([this] { return m_Now; });
        m_Layer->SetSize(480, 320);
        m_Renderer = new BatchRecordingRenderer;
    }
    void TearDown() override
    {
        m_Layer.reset();
        CString ignored;
        // A request that was not carried out, such as one made with the switch off, would
        // otherwise be answered by the next test's layer.
        DebugMenu::TakeOpenRequest(ignored);
        while (DebugMenu::PeekChooseRequest(ignored))
            DebugMenu::PopChooseRequest();
        DebugMenuUI::EnableTapDisplay = false;
        DebugMenuUI::EnableTapBlocking = false;
        DebugMenu::SetActivationRegion({});
        DebugMenu::SetEnabled(false);
        ActionList::Shutdown();
    }

    // A press and a release at (x, y), `seconds` apart.
    bool Tap(float x, float y, double seconds = 0.1)
    {
        bool handled = m_Layer->OnEvent(qf::PointerPressEvent(x, y, 1));
        m_Now += seconds;
        // The release stands left of the || so that it is sent even after a handled press;
        // skipped, it would leave the layer tracking pointer 1.
        handled = m_Layer->OnEvent(qf::PointerReleaseEvent(x, y, 1)) || handled;
        return handled;
    }

    size_t DrawnQuads()
    {
        m_Layer->OnDraw(m_Renderer);
        size_t quads = 0;
        // A quad has four vertices, so the sum does not depend on how the quads were batched.
        // Clearing the batches afterwards lets the next call count its own draw alone.
        for (const auto& batch : m_Renderer->m_Batches)
            quads += batch.vertices.size() / 4;
        m_Renderer->m_Batches.clear();
        return quads;
    }

    double m_Now = 100.0;
    std::shared_ptr<DebugMenuLayer> m_Layer;
    boost::intrusive_ptr<BatchRecordingRenderer> m_Renderer;
};

TEST_F(DebugMenuLayerTest, HiddenItAnswersNothingAndDrawsNothing)
{
    EXPECT_FALSE(m_Layer->IsVisible());
    EXPECT_TRUE(m_Layer->ReceivesEvents()) << "the gesture needs the hidden layer's pointers";
    EXPECT_EQ(DebugMenu::GetDebugMenuLayer(), m_Layer.get());
    // One tap lands inside the region and one outside. A single counted tap is short of the three
    // needed, so the layer stays hidden, and with blocking off neither tap is reported as handled.
    for (float x : {50.0f, 400.0f})
        EXPECT_FALSE(Tap(x, 30));
    EXPECT_EQ(DrawnQuads(), 0u);
}

TEST_F(DebugMenuLayerTest, ThreeTapsInTheRegionWithinTwoSecondsShowTheMenu)
{
    struct Case {
        const char* what;
        bool enabled;
        // Seconds between the taps' presses; each tap lasts 0.1 s.
        double gap;
        float x;
        bool shown;
    };
    // The window runs from the first press to the third release, which comes at twice the gap plus
    // 0.1 s. A gap of 0.9 gives 1.9 s and shows the menu; a gap of 1.0 gives 2.1 s, so the third
    // tap starts a new series.
    const Case cases[] = {
        {"three quick taps", true, 0.5, 50, true},
        {"the third released before 2 s", true, 0.9, 50, true},
        {"the third released after 2 s", true, 1.0, 50, false},
        {"outside the region", true, 0.2, 400, false},
        {"without the developer switch", false, 0.2, 50, false},
    };
    for (const Case& c : cases) {
        // Each case needs a layer with no taps counted, so the fixture is set up and torn down by
        // hand inside the run that gtest makes around the whole test.
        SetUp();
        DebugMenu::SetEnabled(c.enabled);
        for (int i = 0; i < 3; ++i) {
            Tap(c.x, 30);
            // Tap has already moved the clock by 0.1 s; the rest of the gap is added here.
            m_Now += c.gap - 0.1;
        }
        EXPECT_EQ(m_Layer->IsVisible(), c.shown) << c.what;
        TearDown();
    }
}

TEST_F(DebugMenuLayerTest, ATapDraggedOutOfTheRegionOrLateStartsTheCountAfresh)
{
    Tap(50, 30);
    Tap(50, 30);
    EXPECT_EQ(m_Layer->GetTapCount(), 2);
    // The press is inside and would be the third tap, but the release at y 200 is outside, which
    // drops the two taps counted before it as well.
    m_Layer->OnEvent(qf::PointerPressEvent(50, 30, 1));
    m_Layer->OnEvent(qf::PointerReleaseEvent(50, 200, 1));
    EXPECT_EQ(m_Layer->GetTapCount(), 0) << "released outside";
    Tap(50, 30);
    m_Now += 5.0;
    // The press finds the earlier tap more than two seconds old and drops it, so this tap becomes
    // the first of a new series.
    Tap(50, 30);
    EXPECT_EQ(m_Layer->GetTapCount(), 1) << "the old tap fell out of the window";
    EXPECT_FALSE(m_Layer->IsVisible());
}

TEST_F(DebugMenuLayerTest, TheTapBarFillsAThirdOfTheRegionPerTap)
{
    struct Case {
        int taps;
        bool pressed;
        BaseRectangle<int> bar;
    };
    // The bar is 300 * steps / 3 - 10 wide, where a pressed tap counts as a step: two steps give
    // 190 and one gives 90. The inset of 5 on each side makes the rest 15, 25 and 60 - 10 = 50.
    const Case cases[] = {
        {1, true, {15, 25, 190, 50}},
        {2, false, {15, 25, 190, 50}},
        {0, true, {15, 25, 90, 50}},
    };
    for (const Case& c : cases) {
        SetUp();
        for (int i = 0; i < c.taps; ++i)
            Tap(50, 30);
        // Pointer 2 can be tracked because each Tap released pointer 1.
        if (c.pressed)
            m_Layer->OnEvent(qf::PointerPressEvent(50, 30, 2));
        EXPECT_EQ(m_Layer->IsPressed(), c.pressed);
        const BaseRectangle<int> bar = m_Layer->GetTapBar();
        EXPECT_EQ(bar.x, c.bar.x);
        EXPECT_EQ(bar.y, c.bar.y);
        EXPECT_EQ(bar.width, c.bar.width) << c.taps << " taps";
        EXPECT_EQ(bar.height, c.bar.height);
        TearDown();
    }
}

TEST_F(DebugMenuLayerTest, TheTapDisplayDrawsWhileHiddenOnlyWhenSwitchedOn)
{
    // This tap is counted although the display is off, and the count is what keeps the display up
    // after the cancel below.
    Tap(50, 30);
    EXPECT_EQ(DrawnQuads(), 0u);
    DebugMenuUI::EnableTapDisplay = true;
    // Pressed: the region and the bar.
    m_Layer->OnEvent(qf::PointerPressEvent(50, 30, 1));
    EXPECT_EQ(DrawnQuads(), 2u);
    m_Layer->OnEvent(qf::PointerCancelEvent(50, 30, 1));
    // Not pressed: the region, its four outline edges and the bar.
    EXPECT_EQ(DrawnQuads(), 6u);
    // Drawing drops old taps itself, so the display goes away without another pointer event.
    m_Now += 3.0;
    EXPECT_EQ(DrawnQuads(), 0u) << "the counted tap is forgotten after the window";
}

TEST_F(DebugMenuLayerTest, TheLayerStackDrawsTheTapDisplayOfTheHiddenLayer)
{
    qf::LayerStack stack;
    stack.SetSize(480, 320);
    stack.PushOverlay(m_Layer);
    DebugMenuUI::EnableTapDisplay = true;
    // Nothing is pressed or counted yet, so the switch alone does not make the hidden layer draw.
    EXPECT_FALSE(m_Layer->DrawsWhenHidden());
    stack.OnEvent(qf::PointerPressEvent(50, 30, 1));
    EXPECT_TRUE(m_Layer->DrawsWhenHidden());
    stack.Draw(m_Renderer);
    size_t quads = 0;
    for (const auto& batch : m_Renderer->m_Batches)
        quads += batch.vertices.size() / 4;
    EXPECT_EQ(quads, 2u) << "the pressed region and its bar";
    EXPECT_FALSE(m_Layer->IsVisible());
}

TEST_F(DebugMenuLayerTest, BlockingTapsKeepsThemFromTheGameOnlyInsideTheRegion)
{
    DebugMenuUI::EnableTapBlocking = true;
    EXPECT_TRUE(Tap(50, 30));
    // This tap neither starts nor ends in the region and its pointer is not tracked, so the game
    // still gets it.
    EXPECT_FALSE(Tap(400, 30));
}

TEST_F(DebugMenuLayerTest, ShownItHandsEventsToTheMenuAndBackHidesIt)
{
    m_Layer->SetVisible(true);
    ASSERT_TRUE(m_Layer->IsVisible());
    const std::shared_ptr<DebugMenuUI>& menu = m_Layer->GetMenu();
    EXPECT_EQ(m_Layer->GetRoot(), menu);
    EXPECT_EQ(menu->GetBounds().width, 480) << "sized to the layer";
    EXPECT_EQ(m_Layer->GetTapCount(), 0);
    // The dismiss handler that GetMenu installed is what hides the layer here.
    menu->OnBack();
    EXPECT_FALSE(m_Layer->IsVisible()) << "Back at the top level hides the layer";
}

TEST_F(DebugMenuLayerTest, AResizeWhileHiddenStillReachesTheScreen)
{
    // Showing the layer once creates the screen; a hidden layer passes a resize on only when it
    // has one.
    m_Layer->SetVisible(true);
    m_Layer->SetVisible(false);
    m_Layer->SetSize(1024, 768);
    EXPECT_EQ(m_Layer->GetMenu()->GetBounds().width, 1024);
    EXPECT_EQ(m_Layer->GetMenu()->GetBounds().height, 768);
}

TEST_F(DebugMenuLayerTest, TheHostsRequestsOpenAFolderAndChooseAnEntryOnce)
{
    int chosen = 0;
    DebugMenu::Add("Core/Run", [&chosen] { ++chosen; });
    DebugMenu::RequestOpen("Core");
    DebugMenu::RequestChoose("Core/Run");
    // Requests are carried out in order, and one whose entry does not exist yet stays at the head
    // of the queue for the next OnPrepare.
    DebugMenu::RequestChoose("Game/Later");
    m_Layer->OnPrepare(m_Renderer);
    EXPECT_TRUE(m_Layer->IsVisible());
    EXPECT_EQ(m_Layer->GetMenu()->GetCurrentPath(), "Core");
    EXPECT_EQ(chosen, 1);
    m_Layer->OnPrepare(m_Renderer);
    EXPECT_EQ(chosen, 1) << "once";

    int later = 0;
    DebugMenu::Add("Game/Later", [&later] { ++later; });
    m_Layer->OnPrepare(m_Renderer);
    EXPECT_EQ(later, 1) << "an entry registered later is chosen when it is there";
    // Choosing an entry in another folder moves the menu to that folder first.
    EXPECT_EQ(m_Layer->GetMenu()->GetCurrentPath(), "Game");
}

TEST_F(DebugMenuLayerTest, AChosenPanelOpensAgainAfterARegistrationUntilTheDeveloperTakesOver)
{
    int size = 2048;
    auto choice = DebugMenu::AddChoice<int>("Core/Renderer/Max Texture Size", [&size] { return size; },
                                            [&size](const int& value) { size = value; });
    choice->Add("2048", 2048).Add("1024", 1024);
    DebugMenu::RequestOpen("Core/Renderer");
    DebugMenu::RequestChoose("Core/Renderer/Max Texture Size");
    m_Layer->OnPrepare(m_Renderer);
    const std::shared_ptr<DebugMenuUI>& menu = m_Layer->GetMenu();
    // The open panel makes the layer remember this path as its standing choice; a plain command
    // would leave none.
    ASSERT_NE(menu->GetActionPanel(), nullptr);

    // The game goes on registering as it starts: the rebuild closes the
    // panel, the next frame opens it again.
    DebugMenu::Add("Core/Renderer/Later", std::function<void()>([] {}));
    m_Layer->OnUpdate(qf::Timestep(16));
    EXPECT_EQ(menu->GetActionPanel(), nullptr);
    m_Layer->OnPrepare(m_Renderer);
    EXPECT_NE(menu->GetActionPanel(), nullptr);

    // A pointer on the shown menu hands it to the developer.
    m_Layer->OnEvent(qf::PointerPressEvent(400, 300, 1));
    m_Layer->OnEvent(qf::PointerReleaseEvent(400, 300, 1));
    // The press has cleared the standing choice, so this registration closes the panel and
    // OnPrepare has nothing to open again.
    DebugMenu::Add("Core/Renderer/Later Still", std::function<void()>([] {}));
    m_Layer->OnUpdate(qf::Timestep(16));
    m_Layer->OnPrepare(m_Renderer);
    EXPECT_EQ(menu->GetActionPanel(), nullptr);
}

TEST_F(DebugMenuLayerTest, WithoutTheDeveloperSwitchTheRequestsLeaveTheMenuHidden)
{
    DebugMenu::SetEnabled(false);
    DebugMenu::RequestOpen("Core");
    // OnPrepare returns before it takes the request, which stays pending until TearDown drains it.
    m_Layer->OnPrepare(m_Renderer);
    EXPECT_FALSE(m_Layer->IsVisible());
    EXPECT_EQ(DrawnQuads(), 0u);
}

} // namespace
