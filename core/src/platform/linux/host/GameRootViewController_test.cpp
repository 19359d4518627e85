// The view kit's root controller over the game: the game's controller
// decides the turns a window takes.
#include "platform/linux/host/GameRootViewController.h"

#include "viewkit/Window.h"

#include "qf/Platform.h"

#include <gtest/gtest.h>

namespace {

using qf::ui::InterfaceOrientation;

TEST(GameRootViewController, TheGamesControllerDecidesTheTurns)
{
    // The landscape setting is static and outlives the test, so the old value is kept here and put
    // back at the end.
    const bool landscape = qf::Platform::IsLandscape();
    qf::Platform::SetLandscape(true);
    // Declared before the window because the root controller holds only a raw pointer to it;
    // locals are destroyed in reverse order, so the game outlives that pointer's use.
    QFViewController game;
    game.SetOrientationLandscapeOnly(true);
    auto window = std::make_shared<qf::ui::Window>(qf::ui::MakeRect(0, 0, 480, 320));
    window->setRootViewController(std::make_shared<GameRootViewController>(&game));
    struct Case {
        InterfaceOrientation m_Orientation;
        bool m_Taken;
    };
    // One window takes these in order, with the refused portrait between two accepted turns, so it
    // must end at LandscapeRight.
    const Case cases[] = {
        {InterfaceOrientation::LandscapeLeft, true},
        {InterfaceOrientation::Portrait, false},
        {InterfaceOrientation::LandscapeRight, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(window->rotateToInterfaceOrientation(c.m_Orientation, 0.0), c.m_Taken)
            << static_cast<int>(c.m_Orientation);
        // Asking the game directly checks the forwarding itself, apart from what the window does
        // with the answer.
        EXPECT_EQ(window->rootViewController()->shouldAutorotateToInterfaceOrientation(c.m_Orientation),
                  game.ShouldAutorotateToInterfaceOrientation(static_cast<int32_t>(c.m_Orientation)));
    }
    EXPECT_EQ(window->interfaceOrientation(), InterfaceOrientation::LandscapeRight);
    // Without the game's controller no turn is taken.
    GameRootViewController none(nullptr);
    EXPECT_FALSE(none.shouldAutorotateToInterfaceOrientation(InterfaceOrientation::LandscapeLeft));
    qf::Platform::SetLandscape(landscape);
}

} // namespace
