// The logo-message bubble: its text block and content fitted to what it
// shows, the background's margins per arrow style, and the arrow's tip on
// the logo's anchor (the pad away from it) for every corner and text height.
#include "zorb/ui/KOTAN_LogoMessageViewController.h"

#include "zorb/core/PictureImageCache.h"
#include "zorb/ui/KOTAN_AutoSizeLabel.h"
#include "zorb/ui/KOTAN_UITestSupport.h"

#include "qf/scene2dnew/TextTestSupport.h"
#include "viewkit/Button.h"
#include "viewkit/ImageView.h"
#include "viewkit/Label.h"
#include "viewkit/Window.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using qf::ui::MakeRect;
using qf::ui::Point;
using qf::ui::Rect;
using zorb::KOTAN_LogoMessageParams;
using zorb::KOTAN_LogoMessageViewController;

// Three lines of the message label at 150 points, in the metric font.
const char* const kThreeLines = "aaaaaa bbbbbb cccccc";

// Fixture shared by the tests: it supplies two small layouts with round coordinates and a font of
// known line height, so the expected positions below can be worked out by hand. Tests build a
// bubble through makeBubble and then read frames from its views.
class LogoMessageBubble : public testing::Test {
public:
    // Each row gives left, top, right and bottom edges, not sizes: the upright title at 92, 17,
    // 242, 37 is 150 by 20. Subtract the content's origin to get the positions the tests expect,
    // so that title sits at 80, 2 within its content. The two layout names must match
    // kPortraitNibName and kLandscapeNibName, and changing a coordinate here means reworking the
    // expected numbers in the tests.
    void SetUp() override
    {
        // The upright bubble's arrow points up from its top right corner,
        // the side bubble's left from near its top left. The content's views
        // are in the layout's coordinates (the content starts at 12, 15 and
        // 24, 15).
        zorb::test::LoadTestLayouts(
            {
                {"KOTAN_LogoMessageViewController",
                 260,
                 130,
                 {{"mBackgroundView", 0, 0, 260, 130},
                  {"mBkgTopImageView", 0, 0, 260, 30},
                  {"mBkgMiddleImageView", 0, 30, 260, 100},
                  {"mBkgBottomImageView", 0, 100, 260, 130},
                  {"mAnchorButton", 222, 0, 238, 8},
                  {"mInternalContentView", 12, 15, 248, 115},
                  {"mTitleLblView", 92, 17, 242, 37},
                  {"mMessageLblView", 92, 39, 242, 57},
                  {"mButtonView", 142, 61, 242, 89},
                  {"mCloseButtonView", 16, 15, 40, 39},
                  {"mImageView", 46, 19, 86, 59}}},
                {"KOTAN_LogoMessageViewController_Land",
                 272,
                 110,
                 {{"mBackgroundView", 0, 0, 272, 110},
                  {"mBkgTopImageView", 0, 0, 272, 30},
                  {"mBkgMiddleImageView", 0, 30, 272, 80},
                  {"mBkgBottomImageView", 0, 80, 272, 110},
                  {"mAnchorButton", 0, 26, 8, 34},
                  {"mInternalContentView", 24, 15, 260, 95},
                  {"mTitleLblView", 74, 17, 224, 37},
                  {"mMessageLblView", 74, 39, 224, 57},
                  {"mButtonView", 154, 61, 254, 89},
                  {"mCloseButtonView", 232, 15, 256, 39},
                  {"mImageView", 28, 19, 68, 59}}},
            },
            "kotan-bubbles.sb");
    }
    // The cache is reached through a static accessor and is not owned by the fixture, so it is
    // emptied here to keep these layouts from reaching later tests.
    void TearDown() override { qf::scene2d_new::layouts::LayoutCache::GetLayoutCache()->Clear(); }

    // A bubble in the metric font showing `params`, placed inside the
    // overlay at the anchor.
    std::shared_ptr<KOTAN_LogoMessageViewController> makeBubble(const KOTAN_LogoMessageParams& params,
                                                                int logoPosition, float pad = 20.0f)
    {
        // The message is held back at creation, because the labels get the metric font only
        // afterwards; the later initialize call then measures the real text with that font.
        KOTAN_LogoMessageParams empty = params;
        empty.mMessage.reset();
        auto bubble = KOTAN_LogoMessageViewController::createLogoMessageViewController(empty);
        bubble->mTitleLblView()->setFont(m_Font);
        bubble->mMessageLblView()->setFont(m_Font);
        // Placement comes before the text is set, so initialize has to fit the bubble to its final
        // content and still keep the arrow on the anchor given here. Orientation 1 with the
        // overlay flag leaves the bubble unturned, which TipOf relies on.
        bubble->placeLogoMessageAtAnchorPoint(kAnchor, pad, logoPosition, 1, true);
        bubble->initialize(params);
        return bubble;
    }

    // Where the arrow's tip is in the parent's coordinates: the marker's
    // centre, mirrored with the background.
    static Point TipOf(KOTAN_LogoMessageViewController& bubble)
    {
        // The marker's frame is in the background's own unmirrored coordinates, so a flip has to
        // be applied by hand. In the upright layout as loaded, the marker's centre is at 230, 4;
        // mirrored across a width of 260 it lands at x = 260 - 230 = 30. The final sum adds
        // origins only, so it holds for a bubble that is not rotated.
        const Rect background = bubble.mBackgroundView()->frame();
        const Rect marker = bubble.mAnchorButton()->frame();
        float x = marker.origin.x + marker.size.width / 2;
        float y = marker.origin.y + marker.size.height / 2;
        const qf::ui::AffineTransform flip = bubble.mBackgroundView()->transform();
        // A negative scale means that axis is mirrored about the background's centre; the two axes
        // flip independently.
        if (flip.sx < 0)
            x = background.size.width - x;
        if (flip.sy < 0)
            y = background.size.height - y;
        const Point origin = bubble.view()->frame().origin;
        return Point{origin.x + background.origin.x + x, origin.y + background.origin.y + y};
    }

    // Far enough from zero on both axes that an offset with the wrong sign shows up as a different
    // position instead of being hidden by a zero.
    static constexpr Point kAnchor{300, 200};
    std::shared_ptr<qf::text_test::MetricFont> m_Font = [] {
        auto font = std::make_shared<qf::text_test::MetricFont>();
        // Equal to the message label's height in both layouts, so one line fills the label exactly
        // and three lines make it 54 high.
        font->m_LineHeight = 18.0f;
        return font;
    }();
};

// The smallest useful set: a title and a message, with no picture, button, listener or parent.
// Tests add what they need before calling makeBubble.
KOTAN_LogoMessageParams Params(int arrowStyle, const char* message)
{
    KOTAN_LogoMessageParams params;
    params.mTitle = "Welcome";
    params.mMessage = message;
    params.mArrowStyle = arrowStyle;
    return params;
}

// The picture is 40 wide, and without one the text, the button and the content's right edge all
// move left by that much: the title from 80 to 40, the button from 130 to 90, the content's width
// from 236 to 196. The delivery then has to bring the original positions back, so the shift must
// not build on frames that were already shifted.
TEST_F(LogoMessageBubble, WithoutAPictureTheTextMovesIntoItsPlaceUntilAPictureArrives)
{
    // A top-right logo: the close button stays at the left edge.
    auto bubble = makeBubble(Params(2, "ab"), 1);
    EXPECT_FLOAT_EQ(bubble->mTitleLblView()->frame().origin.x, 40.0f);
    EXPECT_FLOAT_EQ(bubble->mMessageLblView()->frame().origin.x, 40.0f);
    EXPECT_FLOAT_EQ(bubble->getInternalContentViewSize().width, 196.0f);
    EXPECT_FLOAT_EQ(bubble->mCloseButtonView()->frame().origin.x, 4.0f);
    EXPECT_FLOAT_EQ(bubble->mButtonView()->frame().origin.x, 90.0f);
    // Without a button the bubble ends at the message.
    EXPECT_TRUE(bubble->mButtonView()->isHidden());
    // The message starts at 24 within the content and is one line of 18 high, giving 42.
    EXPECT_FLOAT_EQ(bubble->getInternalContentViewSize().height, 42.0f);

    auto picture = std::make_shared<zorb::PictureImage>();
    picture->m_Width = 2;
    picture->m_Height = 2;
    // Two by two pixels with three bytes each make the 12 bytes.
    picture->m_Rgb.assign(12, 200);
    // The delivery is handed straight to the bubble, so the relayout is tested without any
    // download.
    bubble->iconUrlDoneLoading(zorb::PictureDelivery{picture, "http://127.0.0.1/p.png"});
    ASSERT_NE(bubble->mImageView()->image(), nullptr);
    EXPECT_FLOAT_EQ(bubble->mTitleLblView()->frame().origin.x, 80.0f);
    EXPECT_FLOAT_EQ(bubble->mMessageLblView()->frame().origin.x, 80.0f);
    EXPECT_FLOAT_EQ(bubble->mImageView()->frame().origin.x, 34.0f);
    EXPECT_FLOAT_EQ(bubble->getInternalContentViewSize().width, 236.0f);
    // Now the picture's bottom (4 + 40) is lower than the message's (42).
    EXPECT_FLOAT_EQ(bubble->getInternalContentViewSize().height, 44.0f);
    // A delivery without a picture keeps the one shown.
    bubble->iconUrlDoneLoading(zorb::PictureDelivery{nullptr, "http://127.0.0.1/p.png"});
    EXPECT_NE(bubble->mImageView()->image(), nullptr);
}

// When the close button goes to the right edge, the picture and text take over the 30 points it
// used on the left. With content 196 wide its left edge is then 196 - 24 - 4 = 168. The expected
// values are written as sums to show each shift: 80 - 70 is 30 for the close button and 40 for the
// missing picture. The side layout starts with its close button at the right, so there the 30 is
// added when the button moves left.
TEST_F(LogoMessageBubble, TheCloseButtonAndPictureMoveToTheSideAwayFromTheLogo)
{
    struct Case {
        const char* name;
        int style, position;
        float closeX, imageX, textX;
    };
    // Content 196 wide without a picture; the close button 24 wide, 4 from
    // its edge.
    const Case cases[] = {
        {"upright, top left", 2, 0, 168, 34 - 30, 80 - 70},
        {"upright, bottom left", 2, 3, 168, 34 - 30, 80 - 70},
        {"upright, top right", 2, 1, 4, 34, 40},
        {"side, top right", 1, 1, 4, 4 + 30, 50 + 30 - 40},
        {"side, bottom right", 1, 2, 4, 4 + 30, 50 + 30 - 40},
        {"side, top left", 1, 0, 168, 4, 50 - 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bubble = makeBubble(Params(c.style, "ab"), c.position);
        EXPECT_FLOAT_EQ(bubble->mCloseButtonView()->frame().origin.x, c.closeX);
        EXPECT_FLOAT_EQ(bubble->mImageView()->frame().origin.x, c.imageX);
        EXPECT_FLOAT_EQ(bubble->mTitleLblView()->frame().origin.x, c.textX);
    }
}

// The message takes the title's top of 2 and is three lines of 18, so it ends at 56. The button
// follows at 58 and, being 28 high, ends the content at 86.
TEST_F(LogoMessageBubble, WithoutATitleTheMessageStartsAtTheTitlesPlaceAndAButtonGoesBelowIt)
{
    KOTAN_LogoMessageParams params = Params(2, kThreeLines);
    params.mTitle.reset();
    params.mButtonTitle = "Play";
    auto bubble = makeBubble(params, 1);
    EXPECT_FLOAT_EQ(bubble->mMessageLblView()->frame().origin.y, 2.0f);
    EXPECT_FLOAT_EQ(bubble->mMessageLblView()->frame().size.height, 54.0f);
    EXPECT_FALSE(bubble->mButtonView()->isHidden());
    EXPECT_FLOAT_EQ(bubble->mButtonView()->frame().origin.y, 58.0f);
    EXPECT_FLOAT_EQ(bubble->getInternalContentViewSize().height, 86.0f);
}

// The margins are what each layout leaves around its content: 260 - 236 = 24 across for the
// upright one and 272 - 236 = 36 for the side one, whose arrow needs the extra room. Both leave 30
// in height. They must stay fixed while the content changes size.
TEST_F(LogoMessageBubble, TheBackgroundTakesItsMarginsByArrowStyleAndGrowsWithTheText)
{
    struct Case {
        int style;
        float marginX;
    };
    for (const Case& c : {Case{1, 36}, Case{2, 24}, Case{0, 24}}) {
        SCOPED_TRACE(c.style);
        auto shortBubble = makeBubble(Params(c.style, "ab"), 1);
        auto tallBubble = makeBubble(Params(c.style, kThreeLines), 1);
        for (const auto& bubble : {shortBubble, tallBubble}) {
            const qf::ui::Size content = bubble->getInternalContentViewSize();
            const qf::ui::Size background = bubble->mBackgroundView()->frame().size;
            EXPECT_FLOAT_EQ(background.width, content.width + c.marginX);
            EXPECT_FLOAT_EQ(background.height, content.height + 30);
            // The controller's view must match its background exactly, since TipOf and the
            // placement tests work from the view's frame.
            EXPECT_EQ(bubble->view()->frame().size, background);
        }
        // Two more lines of 18 points.
        EXPECT_FLOAT_EQ(tallBubble->view()->frame().size.height - shortBubble->view()->frame().size.height, 36.0f);
    }
}

// An upright bubble is moved by the pad vertically and a side bubble horizontally, in both cases
// away from the logo's corner. With a pad of 20, style 2 at the top left puts the tip at 300, 220,
// and style 1 at the top right puts it at 280, 200. The three-line message checks that growth does
// not push the tip off the anchor, which matters most when the arrow is at the bottom.
TEST_F(LogoMessageBubble, TheArrowsTipLandsThePadAwayFromTheAnchorAtEveryCornerAndHeight)
{
    struct Case {
        int style, position;
        // Where the tip is from the anchor, in pads.
        float padX, padY;
    };
    const Case cases[] = {
        {2, 0, 0, 1}, {2, 1, 0, 1}, {2, 2, 0, -1}, {2, 3, 0, -1},
        {1, 0, 1, 0}, {1, 1, -1, 0}, {1, 2, -1, 0}, {1, 3, 1, 0},
    };
    constexpr float kPad = 20.0f;
    for (const Case& c : cases) {
        for (const char* message : {"ab", kThreeLines}) {
            SCOPED_TRACE(testing::Message() << "style " << c.style << " position " << c.position << " " << message);
            auto bubble = makeBubble(Params(c.style, message), c.position, kPad);
            const Point tip = TipOf(*bubble);
            EXPECT_NEAR(tip.x, kAnchor.x + c.padX * kPad, 0.01f);
            EXPECT_NEAR(tip.y, kAnchor.y + c.padY * kPad, 0.01f);
            // The bubble lies on the side of the anchor away from the logo.
            const Point center = bubble->view()->center();
            // Only the axis the pad acts on is compared; on the other one the bubble may extend to
            // either side of the anchor, depending on the mirroring.
            if (c.padY != 0) {
                EXPECT_EQ(center.y > kAnchor.y, c.padY > 0);
            }
            if (c.padX != 0) {
                EXPECT_EQ(center.x > kAnchor.x, c.padX > 0);
            }
        }
    }
}

// Style 0 must give the same frame whatever pad is passed, for the four corners and the custom
// position. Style 2 is the control: its frames must differ, which proves that a pad of 20 has an
// effect to be ignored.
TEST_F(LogoMessageBubble, AnUprightBubbleWithoutPadStandsWhereItWouldWithNoPad)
{
    for (int position = 0; position < 5; ++position) {
        SCOPED_TRACE(position);
        auto padded = makeBubble(Params(0, kThreeLines), position, 20.0f);
        auto unpadded = makeBubble(Params(0, kThreeLines), position, 0.0f);
        EXPECT_EQ(padded->view()->frame(), unpadded->view()->frame());
        auto styleTwo = makeBubble(Params(2, kThreeLines), position, 20.0f);
        auto styleTwoUnpadded = makeBubble(Params(2, kThreeLines), position, 0.0f);
        EXPECT_NE(styleTwo->view()->frame(), styleTwoUnpadded->view()->frame());
    }
}

TEST_F(LogoMessageBubble, OverTheGameTheBubbleTurnsWithTheInterface)
{
    struct Case {
        int orientation;
        float rotation;
    };
    const float pi = 3.14159265f;
    // Orientation 2 is a half turn, while 3 and 4 are quarter turns in opposite directions, in
    // radians.
    for (const Case& c : {Case{1, 0}, Case{2, pi}, Case{3, pi / 2}, Case{4, -pi / 2}}) {
        SCOPED_TRACE(c.orientation);
        auto bubble = makeBubble(Params(2, "ab"), 1);
        // makeBubble has already placed the bubble inside the overlay, so this second call also
        // checks that a placed bubble can be moved over the game and takes on the new orientation.
        bubble->placeLogoMessageAtAnchorPoint(kAnchor, 20, 1, c.orientation, false);
        EXPECT_NEAR(bubble->view()->transform().rotation, c.rotation, 0.0001f);
        EXPECT_EQ(bubble->mUIOrientation(), c.orientation);
        EXPECT_FALSE(bubble->mInVeloraUI());
    }
}

// The parent starts with low and high, and later subviews are drawn above earlier ones. The first
// attached bubble goes to the end; the next is inserted under high, giving low, below, high,
// onTop.
TEST_F(LogoMessageBubble, TheBubbleIsAttachedToTheWindowFirstThenTheViewBelowTheViewAsked)
{
    auto window = std::make_shared<qf::ui::Window>(MakeRect(0, 0, 320, 480));
    auto parent = std::make_shared<qf::ui::View>(MakeRect(0, 0, 320, 480));
    auto low = std::make_shared<qf::ui::View>(MakeRect(0, 0, 10, 10));
    auto high = std::make_shared<qf::ui::View>(MakeRect(0, 0, 10, 10));
    parent->addSubview(low);
    parent->addSubview(high);

    KOTAN_LogoMessageParams nowhere = Params(2, "ab");
    auto unattached = KOTAN_LogoMessageViewController::createLogoMessageViewController(nowhere);
    EXPECT_EQ(unattached->view()->superview(), nullptr);

    KOTAN_LogoMessageParams onView = nowhere;
    onView.mParentView = parent;
    auto onTop = KOTAN_LogoMessageViewController::createLogoMessageViewController(onView);
    EXPECT_EQ(parent->subviews().back(), onTop->view());

    onView.mBelowSubView = high;
    auto below = KOTAN_LogoMessageViewController::createLogoMessageViewController(onView);
    EXPECT_EQ(parent->subviews()[1], below->view());
    EXPECT_EQ(parent->subviews()[2], high);

    // The view and the sibling are still set here, so this shows that the window takes precedence
    // over both.
    KOTAN_LogoMessageParams onWindow = onView;
    onWindow.mParentWindow = window;
    auto inWindow = KOTAN_LogoMessageViewController::createLogoMessageViewController(onWindow);
    EXPECT_EQ(inWindow->view()->superview(), window.get());
}

// Hears both buttons.
class Listener : public zorb::KOTAN_LogoMessageViewControllerDelegate {
public:
    void logoMessageDismissed() override { m_Heard += "dismissed "; }
    void logoMessageButtonPressed() override { m_Heard += "button "; }
    std::string m_Heard;
};

TEST_F(LogoMessageBubble, ItsButtonsTellTheListenerAndLeaveTheBubbleWhereItIs)
{
    // Declared before the bubble so that it outlives it: the parameters hold only a plain pointer
    // to the listener.
    Listener listener;
    KOTAN_LogoMessageParams params = Params(2, "ab");
    params.mButtonTitle = "Go";
    params.mDelegate = &listener;
    auto bubble = makeBubble(params, 1);
    bubble->button1Pressed();
    bubble->closeMessage();
    // The single string records the order of the calls as well as their number, so a repeated or
    // swapped notification would fail.
    EXPECT_EQ(listener.m_Heard, "button dismissed ");
    // With no listener the delegate stays null, and both presses must return without calling
    // through it.
    KOTAN_LogoMessageParams silent = Params(2, "ab");
    auto quiet = makeBubble(silent, 1);
    quiet->closeMessage();
    quiet->button1Pressed();
}

} // namespace
