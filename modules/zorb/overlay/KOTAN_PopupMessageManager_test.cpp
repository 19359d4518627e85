// The overlay's popups: the error queue by priority and what closing it
// takes along, the loading popup below the error popup and alone, the
// listener's answers, and both popups' layouts as their texts change.
#include "zorb/overlay/KOTAN_PopupMessageManager.h"

#include "zorb/core/CoreRoutines.h"
#include "zorb/core/CoreUserInfo.h"
#include "zorb/core/KOTAN_StringManager.h"
#include "zorb/core/Preferences.h"
#include "zorb/core/Value.h"
#include "zorb/overlay/KOTAN_PopupErrorMessageViewController.h"
#include "zorb/overlay/KOTAN_PopupResultsLoadingViewController.h"
#include "zorb/overlay/KOTAN_RootControllerTestSupport.h"

#include "qf/NotificationCenter.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/LayoutTestFiles.h"
#include "qf/scene2dnew/TextTestSupport.h"
#include "qf/scene2dnew/TexturePack.h"
#include "viewkit/Button.h"
#include "viewkit/Indicators.h"
#include "viewkit/Label.h"
#include "viewkit/ViewKitTestSupport.h"

#include "microedition/m3g/Background.h"
#include "platform/opengles/ContextBinder.h"
#include "qf/Timestep.h"
#include "qf/layer/LayerStack.h"
#include "qf/renderer/FrameBufferGLES.h"
#include "qf/renderer/FramePixels.h"
#include "qf/renderer/OpenGLESRenderer.h"
#include "qf/renderer/RenderBufferGLES.h"
#include "qf/scene2dnew/Rect.h"
#include "qf/scene2dnew/Scene2DLayer.h"
#include "viewkit/Window.h"

#include "OffscreenGL.h"

#include <gtest/gtest.h>

namespace {

using qf::scene2d_new::layouts::LayoutCache;
using qf::scene2d_new::layouts::LayoutTestLayouts;
using qf::scene2d_new::layouts::LayoutTestSave;
using qf::ui::MakeRect;
using zorb::KOTAN_PopupErrorMessageViewController;
using zorb::KOTAN_PopupMessageManager;
using zorb::KOTAN_PopupResultsLoadingViewController;
using zorb::test::RecordingRootController;

// The dots' two looks, told apart by their widths.
class DotPack : public qf::TexturePack {
public:
    // The names of the two dots give images 8 and 12 points wide, which lets a test read from the
    // width which look a frame shows. Any other name is answered with null.
    std::shared_ptr<qf::TextureImage> GetImage(const qf::CString& name, GetImageWarnings) const override
    {
        if (name == KOTAN_PopupResultsLoadingViewController::kActiveDotImage)
            return qf::ui::test::MakeImage(8, 8)->texture();
        if (name == KOTAN_PopupResultsLoadingViewController::kIdleDotImage)
            return qf::ui::test::MakeImage(12, 12)->texture();
        return nullptr;
    }
};

// Both popups' layouts in the process's cache, each outlet a box of its own
// (left, top, right, bottom), and a fresh manager over a recording main
// controller.
class PopupMessage : public testing::Test {
public:
    // Works on state shared by the whole process, the layout cache, the popup manager and the
    // image pack, so each test sets them up anew instead of relying on what ran before.
    void SetUp() override
    {
        LayoutTestLayouts db;
        struct Box {
            const char* name;
            float left, top, right, bottom;
        };
        // Boxes are given by their edges, not by size: the first button's 20, 140, 120, 180 comes
        // out as the frame (20, 140, 100, 40) that the layout test expects.
        auto add = [&db](const char* name, int width, int height, std::initializer_list<Box> boxes) {
            auto layout = db.AddLayout(name);
            layout.Set("default_size", db.MakeSize(width, height));
            for (const Box& box : boxes)
                db.AddEntity(layout, box.name)
                    .Set("rect", db.MakeRect({box.left, box.top, 0, 0, box.right, box.bottom, 0, 0}));
        };
        // The expected frames of the error popup derive from these numbers: a popup 300 wide, an
        // image of 30 by 30, a title label of 200 by 30 and buttons of 100 by 40.
        add("KOTAN_PopupErrorMessageViewController", 300, 200,
            {{"mBGView", 0, 0, 300, 200},
             {"mErrorImgView", 10, 10, 40, 40},
             {"mTitleLblView", 50, 10, 250, 40},
             {"mMessageLblView", 10, 60, 290, 120},
             {"mButton1View", 20, 140, 120, 180},
             {"mButton2View", 180, 140, 280, 180}});
        // The title ends at 30, and the message runs from 40 to 60. The gap of 10 and the
        // message's 20 make up the area of 30 that the loading popup opens and closes.
        add("KOTAN_PopupResultsLoadingViewController", 260, 150,
            {{"mBackgroundMiddle", 0, 0, 260, 120},
             {"mBackgroundBottom", 0, 120, 260, 150},
             {"mTitleLblView", 10, 10, 250, 30},
             {"mMessageLblView", 10, 40, 250, 60},
             {"mActivityIndicatorLeftView", 100, 80, 116, 96},
             {"mActivityIndicatorMiddleView", 122, 80, 138, 96},
             {"mActivityIndicatorRightView", 144, 80, 160, 96},
             {"mCancelBtn", 80, 100, 180, 130}});
        LayoutCache::GetLayoutCache()->LoadLayouts(LayoutTestSave(db.GetDatabase(), "kotan-popups.sb"), false);
        // Drops a manager left from earlier, so the next getSharedInstance starts with an empty
        // queue.
        KOTAN_PopupMessageManager::freeSharedInstance();
        qf::ui::Image::setImagePack(std::make_shared<DotPack>());
    }
    // Takes the pack, the manager and the layouts away again, since they would otherwise outlive
    // this test and reach the next one in the process.
    void TearDown() override
    {
        qf::ui::Image::setImagePack(nullptr);
        KOTAN_PopupMessageManager::freeSharedInstance();
        LayoutCache::GetLayoutCache()->Clear();
        zorb::ResetDefensiveSwitches();
    }

    // Fetched anew on each call, because the tests free the shared instance midway; a reference
    // kept across that would point at a dead manager.
    KOTAN_PopupMessageManager& manager() { return *KOTAN_PopupMessageManager::getSharedInstance(); }
    // The popups on the overlay's view, back to front, by their titles
    // ("loading" for the loading popup), hidden ones in brackets.
    std::vector<std::string> onScreen(RecordingRootController& root)
    {
        // Walks the real subviews rather than the queue, so a view that was left behind after its
        // popup closed shows up as "?" and fails the comparison.
        std::vector<std::string> shown;
        for (const auto& view : root.m_View->subviews()) {
            std::string name = "?";
            if (manager().popupMessageViewController() && manager().popupMessageViewController()->view() == view)
                name = "loading";
            // Views are matched by identity and then named by title, so the tests give their
            // popups different titles.
            for (const auto& popup : manager().errors())
                if (popup->view() == view)
                    name = popup->getPopupTitle();
            shown.push_back(view->isHidden() ? "[" + name + "]" : name);
        }
        return shown;
    }
    // Queues a popup with one button and no listener, so that closing it takes the path where the
    // popup removes its own view.
    void showError(const std::string& title, int priority)
    {
        manager().showPopupErrorMessage(title, std::string("message"), nullptr, std::string("OK"), std::nullopt,
                                        priority);
    }

    // Stands in place of the platform font where positions are checked, so that text widths can be
    // worked out by hand.
    std::shared_ptr<qf::text_test::MetricFont> m_Font = std::make_shared<qf::text_test::MetricFont>();
};

// Each case is checked twice, as views on the screen and as the manager's queue. The two orders
// may differ: a server message arriving after "a" lies in front as the last view but stands first
// in the queue.
TEST_F(PopupMessage, ErrorPopupsQueueByPriorityAndCloseTogether)
{
    using Strings = std::vector<std::string>;
    // The text comes from the string table under the key the popup uses for its generic title, so
    // the test does not depend on the wording.
    const std::string generic = zorb::KOTAN_StringManager::getSharedInstance()->getStringWithKey(301);
    struct Case {
        const char* what;
        std::function<void(PopupMessage&)> steps;
        Strings screen;
        Strings queue;
    };
    const Case cases[] = {
        {"a first popup shows at once", [](PopupMessage& f) { f.showError("a", 1); }, {"a"}, {"a"}},
        {"a second of the same priority waits hidden",
         [](PopupMessage& f) {
             f.showError("a", 1);
             // Equal priorities keep their order of arrival, so the second one is hidden until its
             // turn.
             f.showError("b", 1);
         },
         {"a", "[b]"},
         {"a", "b"}},
        {"the server's message hides the screen's and goes first",
         [](PopupMessage& f) {
             f.showError("a", 1);
             // A lower number is more important: 0 overtakes the waiting 1, and the popup that was
             // showing is hidden but not dropped.
             f.showError("server", 0);
         },
         {"[a]", "server"},
         {"server", "a"}},
        {"a less important one waits behind the server's",
         [](PopupMessage& f) {
             f.showError("server", 0);
             f.showError("a", 1);
             // Both less important popups line up behind the server's in the order they came.
             f.showError("b", 1);
         },
         {"server", "[a]", "[b]"},
         {"server", "a", "b"}},
        {"closing the first takes those behind it along",
         [](PopupMessage& f) {
             f.showError("a", 1);
             f.showError("server", 0);
             // Pressing a button on the front popup empties the queue, including "a", which was
             // hidden at that moment.
             f.manager().errors().front()->button1Pressed();
         },
         {},
         {}},
        {"the generic popup is the main controller's and blocks the buttons",
         [](PopupMessage& f) { f.manager().showPopupErrorMessage(1); },
         {generic},
         {generic}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new main controller for each case, so views and recorded calls from one case can't
        // leak into the next.
        RecordingRootController::Installed root;
        c.steps(*this);
        EXPECT_EQ(onScreen(*root), c.screen);
        Strings queue;
        for (const auto& popup : manager().errors())
            queue.push_back(popup->getPopupTitle());
        EXPECT_EQ(queue, c.queue);
        // An empty queue has no front to compare with, so the check of the current popup is left
        // out for the case that closes everything.
        if (!c.queue.empty()) {
            EXPECT_EQ(manager().current(), manager().errors().front().get());
        }
        // The manager is freed while this case's main controller still exists, and before the next
        // case installs its own.
        KOTAN_PopupMessageManager::freeSharedInstance();
    }

    // The generic popup's listener is the main controller, and the buttons
    // are blocked while it shows; its closing tells the main controller once.
    RecordingRootController::Installed root;
    // The second argument asks for full screen, which is why the popup's frame is compared with
    // the bounds of the overlay's view.
    manager().showPopupErrorMessage(1, true);
    EXPECT_EQ(root->m_Calls, std::vector<std::string>{"disableButtonsWhileLoading"});
    EXPECT_EQ(manager().errors().front()->view()->frame(), root->m_View->bounds());
    manager().errors().front()->dismissPopup();
    // A dismissal reports index 2, unlike the two buttons' 0 and 1.
    EXPECT_EQ(root->m_ClickedIndices, std::vector<int>{2});
    EXPECT_EQ(root->m_Calls, (std::vector<std::string>{"disableButtonsWhileLoading", "closePopupErrorMessage"}));
    EXPECT_FALSE(manager().hasErrors());

    // The overlay's own form hides the error image and lays the cancel
    // image behind the first button.
    const auto cancel = qf::ui::test::MakeImage(40, 20);
    manager().showPopupErrorMessage(std::string("t"), std::string("m"), nullptr, std::string("Close"), std::nullopt,
                                    true, cancel, 1);
    const auto& popup = *manager().errors().front();
    EXPECT_TRUE(popup.errorImageView()->isHidden());
    // Images are compared as pointers: the button must hold the very image that was passed in, not
    // one that looks the same.
    EXPECT_EQ(popup.button1()->imageForState(qf::ui::ControlState::Normal), cancel);
    EXPECT_EQ(popup.button1()->titleForState(qf::ui::ControlState::Normal), L"Close");
}

TEST_F(PopupMessage, TheLoadingPopupIsAloneAndLiesBelowTheErrorPopup)
{
    RecordingRootController::Installed root;
    manager().showPopupLoadingMessage("first");
    // Kept beyond the replacement below, so the first popup's view can still be asked whether it
    // left the screen.
    const auto first = manager().popupMessageViewController();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->view()->frame().origin,
              (qf::ui::Point{RecordingRootController::kPopupX, RecordingRootController::kPopupY}));
    // Showing starts by closing what may be there, and then blocks the buttons; the recorded order
    // matters, since closing last would undo the new popup.
    EXPECT_EQ(root->m_Calls, (std::vector<std::string>{"closePopupMessage", "disableButtonsWhileLoading"}));

    // A second replaces the first; with an error popup up it goes below it.
    showError("error", 1);
    // Asked for full screen this time, so its frame must be the bounds of the overlay's view
    // instead of the popup position checked above.
    manager().showPopupLoadingMessage("second", true);
    EXPECT_EQ(first->view()->superview(), nullptr);
    // The list runs from back to front. The loading popup was shown after the error popup and must
    // still come before it in the list.
    EXPECT_EQ(onScreen(*root), (std::vector<std::string>{"loading", "error"}));
    EXPECT_EQ(manager().popupMessageViewController()->view()->frame(), root->m_View->bounds());

    manager().closePopupMessage();
    EXPECT_EQ(manager().popupMessageViewController(), nullptr);
    // Closing the loading popup leaves the error popup alone: the two are kept apart in the
    // manager.
    EXPECT_EQ(onScreen(*root), std::vector<std::string>{"error"});

    // While the server has the corner logo off, nothing shows and nothing
    // is blocked.
    zorb::UpdateIfNewer_VeloraLogoDisabled(true, 1.0);
    // Cleared after the calls of the earlier steps, so the check for emptiness speaks for the
    // refused popup alone.
    root->m_Calls.clear();
    manager().showPopupLoadingMessage("off", nullptr, true);
    EXPECT_EQ(manager().popupMessageViewController(), nullptr);
    EXPECT_TRUE(root->m_Calls.empty());
}

// Covers the listener's two forms and the three indices. A popup whose call was taken keeps its
// view on the parent, and one whose call nobody took removes it.
TEST_F(PopupMessage, AButtonTellsTheListenerWhatItAnswersElseThePopupTakesItselfAway)
{
    // A call is noted only when it is also answered with true, so the list names the form that
    // took it. The refused attempts before it leave no trace.
    struct Listener : zorb::KOTAN_PopupErrorMessageViewControllerDelegate {
        bool one = false, two = false;
        std::vector<std::string> heard;
        bool errorPopupClickedButtonAtIndex(int index) override
        {
            if (one)
                heard.push_back("one " + std::to_string(index));
            return one;
        }
        bool errorPopupClickedButtonAtIndex(int index, KOTAN_PopupErrorMessageViewController&) override
        {
            if (two)
                heard.push_back("two " + std::to_string(index));
            return two;
        }
    };
    struct Case {
        bool one, two;
        int button;
        const char* heard;
    };
    // With both forms willing, index 0 goes to the form with the popup and index 1 to the one
    // without. With just the longer form willing, index 1 reaches nobody, so the view has to go.
    const Case cases[] = {
        {false, false, 0, nullptr}, {false, false, 1, nullptr}, {false, false, 2, nullptr},
        {true, false, 0, "one 0"},  {true, false, 1, "one 1"},  {true, false, 2, "one 2"},
        {false, true, 0, "two 0"},  {false, true, 1, nullptr},  {false, true, 2, "two 2"},
        {true, true, 0, "two 0"},   {true, true, 1, "one 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.one << c.two << " button " << c.button);
        // Declared before the popup and so destroyed after it, which matters because the popup
        // keeps a plain pointer to its listener.
        Listener listener;
        listener.one = c.one;
        listener.two = c.two;
        const auto popup = KOTAN_PopupErrorMessageViewController::create();
        // The view needs a parent of its own here: without one, a popup that removed itself would
        // look the same as one that stayed.
        auto parent = std::make_shared<qf::ui::View>(MakeRect(0, 0, 320, 480));
        parent->addSubview(popup->view());
        popup->setDelegate(&listener);
        if (c.button == 0)
            popup->button1Pressed();
        else if (c.button == 1)
            popup->button2Pressed();
        else
            popup->dismissPopup();
        EXPECT_EQ(listener.heard, c.heard ? std::vector<std::string>{c.heard} : std::vector<std::string>{});
        // Ties the two results together: the view is gone exactly when no form took the call.
        EXPECT_EQ(popup->view()->superview() == nullptr, c.heard == nullptr);
    }
}

TEST_F(PopupMessage, TheErrorPopupPlacesItsTitleImageMessageAndButtons)
{
    RecordingRootController::Installed root;
    const auto popup = KOTAN_PopupErrorMessageViewController::create();
    // The layout's place, recorded before the generic texts moved the button; its present frame,
    // checked below, already starts at 100.
    EXPECT_EQ(popup->originalRect(), MakeRect(20, 140, 100, 40));
    EXPECT_EQ(popup->originalFrameRect(), MakeRect(0, 0, 300, 200));
    // The generic texts leave one button, centred.
    EXPECT_TRUE(popup->button2()->isHidden());
    // Alone, a button 100 wide in a popup of 300 stands at (300 - 100) / 2 = 100, with y and size
    // as in the layout.
    EXPECT_EQ(popup->button1()->frame(), MakeRect(100, 140, 100, 40));

    // Set after create, which has already laid out the generic title in another font. The setTitle
    // calls below measure with this one.
    popup->titleLabel()->setFont(m_Font);
    struct Case {
        const char* title;
        float imageX, titleX;
    };
    // Every character 20 points wide in a title label 200 wide.
    const Case cases[] = {{"Oops", 70, 110}, {"abcdefghijklmnop", 10, 50}, {"", 110, 150}};
    // "Oops" is 80 wide: the image goes to (300 - 80) / 2 - 30 - 10 = 70 and the title to 70 + 30
    // + 10 = 110. Sixteen letters would take 320 but count as the label's 200, which gives 10 and
    // 50. An empty title gives 110 and 150.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        popup->setTitle(std::string(c.title));
        EXPECT_EQ(popup->errorImageView()->frame(), MakeRect(c.imageX, 10, 30, 30));
        EXPECT_EQ(popup->titleLabel()->frame(), MakeRect(c.titleX, 10, 200, 30));
        // Image and title both end at 40 whatever the text, so the message stays at 40 + 5 = 45.
        EXPECT_EQ(popup->messageLabel()->frame(), MakeRect(10, 45, 280, 60));
        EXPECT_EQ(popup->getPopupTitle(), c.title);
    }

    struct Buttons {
        std::optional<std::string> first, second;
        bool firstShown, secondShown;
        qf::ui::Rect firstFrame;
    };
    const Buttons rows[] = {
        {std::string("Yes"), std::string("No"), true, true, MakeRect(20, 140, 100, 40)},
        {std::string("OK"), std::nullopt, true, false, MakeRect(100, 140, 100, 40)},
        {std::string("OK"), std::string("No"), true, true, MakeRect(20, 140, 100, 40)},
        {std::string(""), std::string(""), false, false, MakeRect(100, 140, 100, 40)},
    };
    // The rows run on one popup in order. The second centres the first button, so the third proves
    // that a second title brings it back to x = 20. In the last row both are hidden, and the first
    // is still moved to the centre.
    for (const Buttons& b : rows) {
        SCOPED_TRACE(b.first.value_or("(none)") + " / " + b.second.value_or("(none)"));
        popup->setButton1Title(b.first);
        popup->setButton2Title(b.second);
        EXPECT_EQ(!popup->button1()->isHidden(), b.firstShown);
        EXPECT_EQ(!popup->button2()->isHidden(), b.secondShown);
        EXPECT_EQ(popup->button1()->frame(), b.firstFrame);
    }

    // Framed, the background covers the popup in black.
    popup->setFrame(MakeRect(5, 6, 300, 200));
    EXPECT_EQ(popup->view()->frame(), MakeRect(5, 6, 300, 200));
    // The background is a child of the popup's view, so its origin is (0, 0) and not the popup's
    // (5, 6).
    EXPECT_EQ(popup->backgroundView()->frame(), MakeRect(0, 0, 300, 200));
    const qf::Color black = popup->backgroundView()->backgroundColor();
    EXPECT_EQ((std::vector<int>{black.m_R, black.m_G, black.m_B, black.m_A}), (std::vector<int>{0, 0, 0, 255}));
}

TEST_F(PopupMessage, TheLoadingPopupGrowsAboutItsCentreWithItsTexts)
{
    RecordingRootController::Installed root;
    const auto popup = KOTAN_PopupResultsLoadingViewController::create();
    // The message area (its 20 points and the 10 above it) starts closed.
    EXPECT_EQ(popup->messageTextPadding(), 30);
    popup->titleLabel()->setFont(m_Font);
    // The edges that move with the texts; x and widths are left out, since the popup grows in
    // height.
    struct Frames {
        float middleY, middleHeight, bottomY, titleY, titleHeight, dotY, cancelY;
    };
    auto frames = [&popup]() {
        return Frames{popup->backgroundMiddle()->frame().origin.y, popup->backgroundMiddle()->frame().size.height,
                      popup->backgroundBottom()->frame().origin.y, popup->titleLabel()->frame().origin.y,
                      popup->titleLabel()->frame().size.height, popup->middleDot()->frame().origin.y,
                      popup->cancelButton()->frame().origin.y};
    };
    struct Case {
        const char* what;
        std::function<void()> step;
        Frames expected;
    };
    const Case cases[] = {
        {"loaded", [] {}, {15, 90, 105, 25, 20, 65, 115}},
        {"a title of one line", [&] { popup->setTitle(std::string("ab cd")); }, {15, 90, 105, 25, 20, 65, 115}},
        // Two lines: 20 more, half of it up.
        {"a title of two lines", [&] { popup->setTitle(std::string("abcdefghij klmnopqrst")); },
         {5, 110, 115, 15, 40, 75, 105}},
        {"a message opens its area", [&] { popup->setMessage(std::string("m")); }, {-10, 140, 130, 0, 40, 90, 90}},
        {"another message moves nothing", [&] { popup->setMessage(std::string("n")); },
         {-10, 140, 130, 0, 40, 90, 90}},
        {"no message closes it", [&] { popup->setMessage(std::nullopt); }, {5, 110, 115, 15, 40, 75, 105}},
    };
    // The steps build on one another. The second title breaks into two words of 200 in a label of
    // 240, so the height grows by 20, from 90 to 110, and the top goes from 15 to 5. The message
    // adds 30, giving 140 and -10. Middle top and bottom top stay balanced about 60 throughout: 15
    // and 105, 5 and 115, -10 and 130.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.step();
        const Frames f = frames();
        EXPECT_EQ(f.middleY, c.expected.middleY);
        EXPECT_EQ(f.middleHeight, c.expected.middleHeight);
        EXPECT_EQ(f.bottomY, c.expected.bottomY);
        EXPECT_EQ(f.titleY, c.expected.titleY);
        EXPECT_EQ(f.titleHeight, c.expected.titleHeight);
        EXPECT_EQ(f.dotY, c.expected.dotY);
        EXPECT_EQ(f.cancelY, c.expected.cancelY);
    }

    // The dots play the two looks in turn over 1.5 s, all three at once:
    // blue (8 wide here) in the dot's own third of the cycle.
    const std::shared_ptr<qf::ui::AnimatedImageView> dots[] = {popup->leftDot(), popup->middleDot(), popup->rightDot()};
    // Each dot has three frames with the active look at its own index: the left one reads 8, 12,
    // 12, the middle one 12, 8, 12 and the right one 12, 12, 8. Started together, they light up in
    // turn.
    for (int dot = 0; dot < 3; ++dot) {
        std::vector<float> widths;
        for (const auto& image : dots[dot]->animationImages())
            widths.push_back(image->size().width);
        std::vector<float> expected(3, 12.0f);
        expected[size_t(dot)] = 8.0f;
        EXPECT_EQ(widths, expected) << dot;
        EXPECT_TRUE(dots[dot]->isAnimating());
    }
    // Called directly, with the popup still alive, to show that unloading itself stops the
    // animations.
    popup->viewDidUnload();
    for (const auto& dot : dots)
        EXPECT_FALSE(dot->isAnimating());
}

TEST_F(PopupMessage, ACancelTellsTheListenerFromAScreenNamedForTheRecord)
{
    // While registration shows, the name comes from the flow's screen, otherwise from the current
    // screen. The registration rows carry current screen 1, which alone would give "Newsfeed".
    // Screens 3 and 5 share a name, and 0 and 6 have none.
    struct Case {
        bool registration;
        int flowScreen, screen;
        const char* name;
    };
    const Case cases[] = {{true, 2, 1, "Registration"}, {true, 1, 1, "SignIn"}, {false, 2, 1, "Newsfeed"},
                          {false, 0, 2, "Friends"},     {false, 0, 3, "Profile"}, {false, 0, 5, "Profile"},
                          {false, 0, 4, "Friend Profile"}, {false, 0, 6, ""},    {false, 0, 0, ""}};
    RecordingRootController::Installed root;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        root->m_RegShowing = c.registration;
        root->m_RegistrationScreen = c.flowScreen;
        root->m_CurrentScreen = c.screen;
        EXPECT_EQ(KOTAN_PopupResultsLoadingViewController::screenNameForTelemetry(), c.name);
    }

    struct Listener : zorb::KOTAN_PopupResultsLoadingDelegate {
        int cancels = 0;
        void resultsLoadingCancelled() override { ++cancels; }
    } listener;
    // The loop above left its last case in the controller, so the screen is set again, to the one
    // named "Friends".
    root->m_RegShowing = false;
    root->m_CurrentScreen = 2;
    manager().showPopupLoadingMessage("waiting", &listener);
    const auto popup = manager().popupMessageViewController();
    popup->cancelPressed();
    EXPECT_EQ(listener.cancels, 1);
    // The cancel is recorded for the screen it was made on.
    bool recorded = false;
    // Looks through the entries instead of taking the last, so other records do no harm. The three
    // conditions must hold in one and the same entry.
    for (const auto& entry : zorb::mtxUserInfo().m_TrackingData.Entries())
        recorded |= zorb::IntOf(entry.second.Find("eventType")) == 80055 &&
                    entry.second.TextOf("eventValue01") == "User Canceled" &&
                    entry.second.TextOf("eventValue02") == "Friends";
    EXPECT_TRUE(recorded);
    // Off the screen at once; the manager holds it until it closes it.
    EXPECT_EQ(popup->view()->superview(), nullptr);
    // The listener was told, yet the manager's pointer is unchanged: cancelling takes the view
    // away and does not clear the manager.
    EXPECT_EQ(manager().popupMessageViewController(), popup);
}

// The screen's popup is queued first on purpose, so that the server's messages have something to
// overtake.
TEST_F(PopupMessage, TheServersMessageIsQueuedFirstWithItsText)
{
    RecordingRootController::Installed root;
    showError("screen", 1);
    zorb::Value custom = zorb::Value::MakeDictionary();
    // The text sits one level down, in a dictionary under the key that the notification's own
    // dictionary names.
    custom.SetText("userMessage", "Maintenance tonight");
    custom.SetNumber("requestId", 7);
    zorb::Value info = zorb::Value::MakeDictionary();
    info.Set("notifyCustomServerErrorMessage", custom);
    manager().queueError(qf::Notification{"DM_CUSTOM_SERVER_ERROR_MSG", nullptr, info});
    // A notification of another form still shows, without a text.
    manager().queueError(qf::Notification{"DM_CUSTOM_SERVER_ERROR_MSG", nullptr, std::string("damaged")});
    // Both notifications share a priority, so they keep their order at the front and the screen's
    // popup drops to third place, hidden.
    ASSERT_EQ(manager().errors().size(), 3u);
    auto& first = *manager().errors().front();
    EXPECT_EQ(first.errorPriority(), KOTAN_PopupMessageManager::kServerMessagePriority);
    EXPECT_EQ(first.delegate(), &*root);
    EXPECT_EQ(first.messageLabel()->text(), L"Maintenance tonight");
    EXPECT_FALSE(first.view()->isHidden());
    // The damaged notification is second: its message is empty, and it is queued all the same.
    EXPECT_EQ(manager().errors()[1]->messageLabel()->text(), L"");
    EXPECT_EQ(manager().errors()[2]->getPopupTitle(), "screen");
    EXPECT_TRUE(manager().errors()[2]->view()->isHidden());
}

// Drawn on Mesa over a green game: a full-screen loading popup (its middle
// blue here) and an error popup over it, which covers it in black.
TEST_F(PopupMessage, AnErrorPopupIsDrawnOverTheLoadingPopup)
{
    constexpr int kWidth = 256;
    constexpr int kHeight = 240;
    // Declared before the renderer and the frame buffer, so the context is still there when they
    // are released.
    zt::OffscreenGL gl{2, kWidth, kHeight};
    ASSERT_TRUE(gl.IsReady());
    struct Binder : qf::gles::ContextBinder {
        // Binding and presenting do nothing, because the picture is read back from the frame
        // buffer and not put on a screen.
        void Bind() override {}
        void Present(const qf::Ref<qf::prism::IRenderBuffer>&) override {}
    } binder;
    boost::intrusive_ptr<m3g::OpenGLESRenderer> renderer = new m3g::OpenGLESRenderer(&binder);
    auto frame = renderer->CreateFrameBuffer();
    frame->SetColorBuffer(renderer->CreateColorRenderBuffer(kWidth, kHeight, 0));
    frame->SetDepthBuffer(renderer->CreateDepthRenderBuffer(kWidth, kHeight, 16, 0));
    boost::intrusive_ptr<m3g::Background> background = new m3g::Background();
    // Cleared to opaque black, so green pixels prove that the game's layer was really drawn.
    background->SetColor(static_cast<int>(0xFF000000u));

    struct GreenGame : qf::scene2d_new::Scene2DLayer {
        GreenGame() : Scene2DLayer("GreenGame")
        {
            auto fill = std::make_shared<qf::scene2d_new::Rect>(true);
            fill->SetColor(qf::Color(0, 255, 0, 255));
            fill->SetBox(0, 0, kWidth, kHeight, false);
            auto root = std::make_shared<qf::scene2d_new::Group>();
            root->SetBox(0, 0, kWidth, kHeight, false);
            root->AppendChild(fill);
            SetRoot(root);
        }
    };
    {
        // The inner scope ends the life of window, views and layers before the renderer is
        // released below it.
        RecordingRootController::Installed root;
        auto window = std::make_shared<qf::ui::Window>(MakeRect(0, 0, kWidth, kHeight));
        window->addSubview(root->m_View);
        manager().showPopupLoadingMessage("waiting", true);
        manager().popupMessageViewController()->backgroundMiddle()->setBackgroundColor(qf::Color(0, 0, 255, 255));
        showError("error", 1);
        // The loading popup is shown a second time with the error popup up, so it is added later
        // and must still be drawn below. This replaces the first one, so the blue has to be set
        // again.
        manager().showPopupLoadingMessage("waiting", true);
        manager().popupMessageViewController()->backgroundMiddle()->setBackgroundColor(qf::Color(0, 0, 255, 255));

        qf::LayerStack stack;
        stack.Push(std::make_shared<GreenGame>());
        // The window goes in as an overlay above the game's layer, so what the popups leave
        // unpainted shows green.
        stack.PushOverlay(std::make_shared<qf::ui::WindowLayer>(window));
        stack.SetSize(kWidth, kHeight);
        stack.OnUpdate(qf::Timestep(16));
        // The frame buffer is bound before the clear and the draw, and released before the pixels
        // are read.
        renderer->Bind(frame);
        renderer->Clear(background.get());
        stack.Prepare(renderer);
        stack.Draw(renderer);
        renderer->Release();
        qf::m3g::FramePixels pixels;
        ASSERT_TRUE(renderer->ReadPixels(frame, pixels));
        struct Probe {
            const char* what;
            int x, y;
            uint32_t rgba;
        };
        // Colours are written as red, green, blue, alpha. Black at x = 25 and blue at x = 10 on
        // the same row show the error popup covering part of the loading popup. Green at the last
        // two points shows that neither popup paints there.
        const Probe probes[] = {
            {"the error popup over the loading popup", 25, 80, 0x000000FFu},
            {"the loading popup beside it", 10, 80, 0x0000FFFFu},
            {"the game above both", 10, 5, 0x00FF00FFu},
            {"the game below both", 250, 235, 0x00FF00FFu},
        };
        for (const Probe& p : probes)
            EXPECT_EQ(pixels.GetPixel(p.x, p.y), p.rgba) << p.what;
        // Frees the popups while the main controller and the renderer still exist.
        KOTAN_PopupMessageManager::freeSharedInstance();
    }
    // The renderer and the frame buffer are let go first, so that the collection afterwards can
    // clear what they held while the context lives.
    renderer.reset();
    frame.reset();
    qf::gles::ContextBinder::CollectGarbage();
}

} // namespace
