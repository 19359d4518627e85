// The social overlay in the booted game, with its own dev services: the link
// the program is opened with opens the overlay over the lot with event 125,
// drawn with its own images; a login scripted through the SDK with the dev
// account's e-mail and password, handed back as the account screens hand
// theirs, ends on a screen of the category bar, whose close button, tapped
// where it is drawn, gives the window back to the game with event 126.
#include "ProgramGame.h"
#include "TestProcess.h"
#include "TestSupport.h"

#include "zorb/ZORBDelegate.h"
#include "zorb/core/EventSwitchboard.h"
#include "zorb/core/OverlayEntries.h"
#include "zorb/core/SwitchboardCalls.h"
#include "zorb/ui/KOTANUIContainerViewController.h"
#include "zorb/ui/KOTANUIMainViewController.h"
#include "zorb/ui/KOTAN_CatBarViewController.h"

#include "viewkit/Button.h"
#include "viewkit/ImageView.h"
#include "viewkit/Window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::chrono::seconds kProgramOverlayLimit { 180 };
// A switchboard owner of the test's own, for the login's answer.
constexpr int kOverlayTestOwner = 9;

// The overlay's events as the game hears them, on the game thread.
class ProgramOverlayEvents : public qf::zorb::ZORBDelegate {
public:
    void OnZORBVeloraUIWillAppear() override { ++m_Appeared; }
    void OnZORBVeloraUIWillDisappear() override { ++m_Disappeared; }
    std::atomic<int> m_Appeared { 0 };
    std::atomic<int> m_Disappeared { 0 };
};

::zorb::KOTANUIMainViewController* ProgramOverlayController()
{
    return dynamic_cast<::zorb::KOTANUIMainViewController*>(::zorb::GetKOTANUIMainViewController());
}

TEST(ProgramOverlay, ALinkOpensTheOverlayOverTheLotAndItsCloseButtonGivesTheWindowBack)
{
    const std::string dir = zt::MakeTempDir("program-overlay");
    zt::RunInChildProcess([&dir] {
        zt::ProgramGame game(dir, {"vnvelora://feeds/invites"});
        ASSERT_TRUE(game.IsReady()) << game.Log();
        ProgramOverlayEvents heard;
        qf::zorb::AddDelegate(&heard);
        // The predicates run here, on the main thread the overlay lives on.
        ASSERT_TRUE(game.RunUntil(kProgramOverlayLimit, [] { return ProgramOverlayController() && ProgramOverlayController()->isKOTANUIShowing(); }))
            << game.Log();
        ASSERT_TRUE(game.RunUntil(kProgramOverlayLimit, [&heard] { return heard.m_Appeared.load() == 1; })) << game.Log();
        EXPECT_NE(game.Log().find("The social overlay opens over the game (event 125)"), std::string::npos)
            << game.Log();
        const std::shared_ptr<qf::ui::Window> window = qf::ui::Window::mainWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->rootViewController(), ProgramOverlayController()->mContainerViewController());
        EXPECT_NE(qf::ui::Image::imageNamed("global_bg.png"), nullptr) << "the overlay's own images";

        // The automatic login of the fresh root ends anonymous: the account
        // screens. Then the dev account logs in.
        ASSERT_TRUE(game.RunUntil(kProgramOverlayLimit, [] { return !::zorb::SBIsLoggingIn(); })) << game.Log();
        EXPECT_TRUE(ProgramOverlayController()->isRegUIShowing());
        auto events = std::make_shared<std::vector<int>>();
        ::zorb::SBRegisterHandler([events](int event, int, const ::zorb::Value&) { events->push_back(event); },
                                kOverlayTestOwner);
        ::zorb::SBAuthenticateKotanUser("ann@zebtown.test", "zebs-rule", kOverlayTestOwner);
        ASSERT_TRUE(game.RunUntil(kProgramOverlayLimit, [events] { return !events->empty() && ::zorb::SBIsLoggedIn(); }))
            << game.Log();
        ::zorb::SBUnRegisterHandler(kOverlayTestOwner);
        ProgramOverlayController()->authenticationDone(false);
        EXPECT_FALSE(ProgramOverlayController()->isRegUIShowing());
        const int screen = ProgramOverlayController()->getCurrentScreen();
        EXPECT_TRUE(screen == 1 || screen == 2) << screen;

        // The category bar shows that screen, in the window.
        ::zorb::KOTAN_CatBarViewController* bar = ProgramOverlayController()->mCatBar();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->getMHighlightedCat(), screen);
        EXPECT_EQ(bar->view()->window(), window.get());
        EXPECT_FALSE(bar->view()->isHidden());

        ASSERT_TRUE(game.ReadScreenSize());
        const std::shared_ptr<qf::ui::Button>& close = bar->mCloseImgView();
        const qf::ui::Size size = close->bounds().size;
        const qf::ui::Point at = close->convertPointToView(qf::ui::Point { size.width / 2, size.height / 2 }, nullptr);
        ASSERT_EQ(window->hitTestScreenPoint(at), close) << at.x << ", " << at.y;
        game.Tap(static_cast<int>(at.x), static_cast<int>(at.y));
        ASSERT_TRUE(game.RunUntil(kProgramOverlayLimit, [&heard] { return heard.m_Disappeared.load() == 1; }))
            << game.Log();
        EXPECT_NE(game.Log().find("The social overlay gave the window back to the game (event 126)"),
                  std::string::npos)
            << game.Log();
        EXPECT_FALSE(ProgramOverlayController()->isKOTANUIShowing());
        EXPECT_NE(window->rootViewController(), nullptr);
        EXPECT_EQ(window->rootViewController()->isViewLoaded() ? window->rootViewController()->view()->superview()
                                                                : nullptr,
                  window.get());
        qf::zorb::RemoveDelegate(&heard);
    });
}

} // namespace
