// The button: titles and images by state with the normal state's as
// fallback, highlighting while a touch stays inside, and its actions for a
// touch that ends inside.
#include "viewkit/Button.h"

#include "qf/scene2dnew/Sprite.h"
#include "qf/scene2dnew/TextNode.h"

#include "viewkit/ViewKitTestSupport.h"

#include <gtest/gtest.h>

namespace {

using qf::ui::test::MakeImage;
using qf::ui::Button;
using qf::ui::ControlState;
using qf::ui::Image;
using qf::ui::MakeRect;
using qf::ui::Point;
using qf::ui::Touch;

// Highlighted has a title and an image of its own, while Disabled and Selected have none and must
// give the normal ones.
TEST(ViewKitButton, ShowsTheTitleAndImageOfItsState)
{
    auto normalImage = MakeImage(30, 20);
    auto pressedImage = MakeImage(10, 10);
    auto shared = std::make_shared<Button>(MakeRect(0, 0, 100, 40));
    Button& button = *shared;
    button.setTitle(L"Play", ControlState::Normal);
    button.setTitle(L"Pressed", ControlState::Highlighted);
    button.setImage(normalImage, ControlState::Normal);
    button.setImage(pressedImage, ControlState::Highlighted);
    struct Case {
        ControlState m_State;
        const wchar_t* m_Title;
        std::shared_ptr<Image> m_Image;
    };
    const Case cases[] = {
        {ControlState::Normal, L"Play", normalImage},
        {ControlState::Highlighted, L"Pressed", pressedImage},
        {ControlState::Disabled, L"Play", normalImage},
        {ControlState::Selected, L"Play", normalImage},
    };
    // These lookups ask for a state by argument, so the button itself stays in its normal state
    // throughout.
    for (const Case& c : cases) {
        EXPECT_EQ(button.titleForState(c.m_State), c.m_Title);
        EXPECT_EQ(button.imageForState(c.m_State), c.m_Image);
    }
    // Checks what reaches the scene's text node, beyond what the button stores.
    EXPECT_EQ(button.titleLabel()->textNode()->GetText(), L"Play");
    // The image is centred at its own size.
    EXPECT_EQ(button.imageView()->frame(), MakeRect(35, 10, 30, 20));
    EXPECT_EQ(button.imageView()->spriteNode()->GetImage(), normalImage->texture());
    // A touch that begins switches the state at once, with no move needed.
    button.touchesBegan(Touch{Point{50, 20}, 0});
    EXPECT_EQ(button.state(), ControlState::Highlighted);
    EXPECT_EQ(button.titleLabel()->text(), L"Pressed");
    // The smaller image is centred afresh: (100 - 10) / 2 = 45 and (40 - 10) / 2 = 15.
    EXPECT_EQ(button.imageView()->frame(), MakeRect(45, 15, 10, 10));
    // Its parts never take a touch from it.
    EXPECT_EQ(button.hitTest(Point{50, 20}).get(), &button);
}

// Sends one touch through begin, move and then end or cancel for each case, counting the action's
// calls.
TEST(ViewKitButton, CallsItsActionsForATouchThatEndsInside)
{
    struct Case {
        const char* m_Name;
        bool m_Enabled;
        Point m_Move;
        Point m_End;
        bool m_Cancelled;
        int m_Expected;
    };
    // The button spans x from 0 to 100, so 500 lies outside. The second case shows that leaving
    // does not end the touch: where it ends decides. The cancelled case ends at an inside point,
    // so the missing call can come from the cancel alone.
    const Case cases[] = {
        {"inside", true, {50, 20}, {50, 20}, false, 1},
        {"back inside after leaving", true, {500, 20}, {50, 20}, false, 1},
        {"ends outside", true, {50, 20}, {500, 20}, false, 0},
        {"cancelled", true, {50, 20}, {50, 20}, true, 0},
        {"disabled", false, {50, 20}, {50, 20}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_Name);
        // A fresh button for each case keeps tracking and highlight from carrying over; it is
        // shared because touchesEnded calls shared_from_this.
        auto button = std::make_shared<Button>(MakeRect(0, 0, 100, 40));
        int calls = 0;
        button->addAction([&calls](Button&) { ++calls; });
        button->setEnabled(c.m_Enabled);
        button->touchesBegan(Touch{Point{10, 10}, 0});
        button->touchesMoved(Touch{c.m_Move, 0});
        // The highlight follows the moved point, and a disabled button does not highlight even
        // with the touch inside.
        EXPECT_EQ(button->isHighlighted(), c.m_Enabled && c.m_Move.x < 100);
        if (c.m_Cancelled)
            button->touchesCancelled(Touch{c.m_End, 0});
        else
            button->touchesEnded(Touch{c.m_End, 0});
        EXPECT_EQ(calls, c.m_Expected);
        // However the touch finished, no highlight may be left behind.
        EXPECT_FALSE(button->isHighlighted());
    }
}

} // namespace
