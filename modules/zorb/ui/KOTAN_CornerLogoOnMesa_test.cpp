// The corner logo as the player sees it over the game, drawn on Mesa with the
// published layouts, pictures and fonts: its badge shows the pending count
// as a digit, and a server's logo message stands beside it as a bubble drawn
// from its pictures, with its button's plate, its close cross, and its
// title, message and button title drawn as text.
#include "zorb/ui/KOTANUIMainViewController.h"

#include "zorb/core/OverlayEntries.h"
#include "zorb/core/ZorbSocial.h"
#include "zorb/overlay/KOTAN_PopupMessageManager.h"
#include "zorb/ui/KOTANUIMainSdk.h"
#include "zorb/ui/KOTAN_AutoSizeLabel.h"
#include "zorb/ui/KOTAN_CounterView.h"
#include "zorb/ui/KOTAN_LogoMessageViewController.h"

#include "microedition/m3g/Background.h"
#include "platform/opengles/ContextBinder.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/IGraphicsContext.h"
#include "qf/NotificationCenter.h"
#include "qf/PlatformSettings.h"
#include "qf/Timestep.h"
#include "qf/VFS.h"
#include "qf/layer/LayerStack.h"
#include "qf/m3g/M3GLoader.h"
#include "qf/renderer/FrameBufferGLES.h"
#include "qf/renderer/FramePixels.h"
#include "qf/renderer/OpenGLESRenderer.h"
#include "qf/renderer/RenderBufferGLES.h"
#include "qf/scene2dnew/GlyphBuffer.h"
#include "qf/scene2dnew/LayoutCache.h"
#include "qf/scene2dnew/Rect.h"
#include "qf/scene2dnew/Scene2DLayer.h"
#include "qf/scene2dnew/TexturePack.h"
#include "viewkit/Button.h"
#include "viewkit/Device.h"
#include "viewkit/ImageView.h"
#include "viewkit/Label.h"
#include "viewkit/Window.h"

#include "DataManagerHarness.h"
#include "OffscreenGL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Both calls are empty because the test draws into a frame buffer of its own and reads the pixels
// back from there, so no picture has to reach a screen.
class CornerLogoMesaBinder : public qf::gles::ContextBinder {
public:
    void Bind() override {}
    void Present(const qf::Ref<qf::prism::IRenderBuffer>&) override {}
};

// The game below the logo: green all over.
class CornerLogoMesaLot : public qf::scene2d_new::Scene2DLayer {
public:
    // The green is a measuring ground: it is 510 away from white and 255 away from black in the
    // sum that CornerLogoMesaDiffer takes, far over its limit of 60. Pixels the logo or bubble
    // leave alone can therefore be told from their pictures. The layer fills the whole window, so
    // a probe anywhere beside the bubble lands on it.
    CornerLogoMesaLot(int width, int height) : Scene2DLayer("CornerLogoMesaLot")
    {
        auto fill = std::make_shared<qf::scene2d_new::Rect>(true);
        fill->SetColor(qf::Color(0, 255, 0, 255));
        fill->SetBox(0, 0, static_cast<float>(width), static_cast<float>(height), false);
        auto root = std::make_shared<qf::scene2d_new::Group>();
        root->SetBox(0, 0, static_cast<float>(width), static_cast<float>(height), false);
        root->AppendChild(fill);
        SetRoot(root);
    }
};

// A logged-in player; the logo is on.
struct CornerLogoMesaSdk : zorb::KOTANUIMainSdk {
    // The event and log calls drop what they are given, since this test judges only pixels and
    // frames. The answers further down are constants, so each case of the loop meets the same
    // player.
    void SendGameEvent(int) override {}
    void SendGameEventWithData(int, const zorb::Value&, bool) override {}
    void LogEvent(int, const std::string&, const std::string&) override {}
    bool IsLoggedIn() override { return true; }
    bool IsLoggingIn() override { return false; }
    bool HasFriends() override { return true; }
    bool IsVeloraUIDisabled() override { return false; }
    bool IsVeloraLogoDisabled() override { return false; }
    bool IsConnectedToNetwork() override { return true; }
    void GetOwnGameInfo() override {}
    std::string SystemVersion() override { return "16.2"; }
};

// Three invitations pending.
class CornerLogoMesaSocial : public zorb::DefaultZorbSocial {
public:
    // The count has to be above zero for a number to stand on the badge, and one digit is enough
    // for the ink check on its label.
    int getFriendsBadgeCounter() override { return 3; }
};

// Channels run from 0 to 255. Alpha is left out, as the comparisons are about the colour that ends
// up on the screen.
struct CornerLogoMesaPixel {
    int r, g, b;
};

// Adds up the differences of the three channels and calls the colours different only above 60, so
// slight shading or rounding still counts as the same colour. White against (240, 240, 240) gives
// 45 and is the same; against (230, 230, 230) it gives 75 and differs.
bool CornerLogoMesaDiffer(CornerLogoMesaPixel a, CornerLogoMesaPixel b)
{
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 60;
}

// Converts only the origin and takes the size from the view's own bounds, so the result is right
// only while no parent turns, mirrors or scales the view. For pieces that may be turned or
// mirrored use CornerLogoMesaBoxInWindow, which converts two corners.
qf::ui::Rect CornerLogoMesaInWindow(const qf::ui::View& view)
{
    const qf::ui::Point origin = view.convertPointToView(qf::ui::Point{0, 0}, nullptr);
    return qf::ui::Rect{origin, view.bounds().size};
}

// `rect` of `view` in the window, whichever way its parents mirror or turn it.
qf::ui::Rect CornerLogoMesaBoxInWindow(const qf::ui::View& view, const qf::ui::Rect& rect)
{
    // Two opposite corners are enough for mirroring and quarter turns: after either one they are
    // still opposite corners, only perhaps swapped. Corners landing at (100, 50) and (60, 90) give
    // the box at (60, 50), 40 by 40. At a slanted angle the result would no longer be the view's
    // outline.
    const qf::ui::Point a = view.convertPointToView(rect.origin, nullptr);
    const qf::ui::Point b = view.convertPointToView(
        qf::ui::Point{rect.origin.x + rect.size.width, rect.origin.y + rect.size.height}, nullptr);
    return qf::ui::MakeRect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(a.x - b.x), std::fabs(a.y - b.y));
}

class CornerLogoOnMesa : public testing::Test {
protected:
    // Window points per frame buffer pixel along each axis: a 480 x 320 window is drawn into 240 x
    // 160 pixels. The loops over a rectangle step by the same number, so they visit a pixel once
    // and not four times.
    static constexpr int kShrink = 2;

    void SetUp() override
    {
        // The mount has to come before the layouts are loaded, because their path and that of the
        // texture pack lie under /published.
        qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR, "/published");
        // The texts are checked as drawn pixels, so glyphs need a real drawing context; it is set
        // before a label is made.
        qf::GlyphBuffer::SetDefaultContextFactory(&qf::IGraphicsContext::Create);
        qf::scene2d_new::layouts::LayoutCache::GetLayoutCache()->LoadLayouts("/published/layouts/layouts.sb", false);
        // The shared instance may still hold state from an earlier test in the same process, so
        // each test starts and ends by freeing it.
        zorb::KOTAN_PopupMessageManager::freeSharedInstance();
        // The settings are one object for the whole process and the cases write the screen size
        // into it. This copy is what TearDown puts back.
        m_Saved = qf::PlatformSettings::Get();
        // The social module is handed over as a plain pointer to a fixture member, so TearDown has
        // to take it back before the fixture is destroyed.
        zorb::SetZorbSocial(&m_Social);
        m_Sdk = std::make_shared<CornerLogoMesaSdk>();
        zorb::SetKOTANUIMainSdk(m_Sdk);
    }
    void TearDown() override
    {
        // The overlay goes first, while the SDK and social module it works with are still in
        // place; only then are those taken away.
        zorb::ResetOverlayEntries();
        zorb::SetOverlayFactory(nullptr);
        zorb::SetKOTANUIMainSdk(nullptr);
        zorb::SetZorbSocial(nullptr);
        zorb::KOTAN_PopupMessageManager::freeSharedInstance();
        qf::ui::Image::setImagePack(nullptr);
        qf::scene2d_new::layouts::LayoutCache::GetLayoutCache()->Clear();
        qf::PlatformSettings::Get() = m_Saved;
        qf::ui::Device::resetStatusBarOrientation();
    }

    // Takes window points and finds the pixel that covers them: (101, 40) reads pixel (50, 20). It
    // checks no bounds, so a caller has to stay inside the window, as the two ink counters do with
    // their own test.
    CornerLogoMesaPixel At(int x, int y) const
    {
        // Red is in the top byte and alpha in the lowest, which is dropped: 0x00FF00FF unpacks to
        // red 0, green 255, blue 0.
        const uint32_t packed = m_Pixels.GetPixel(x / kShrink, y / kShrink);
        return CornerLogoMesaPixel{int(packed >> 24), int((packed >> 16) & 0xFF), int((packed >> 8) & 0xFF)};
    }
    // The pixels within `rect` (window points) that stand out from `ground`.
    int InkOn(const qf::ui::Rect& rect, CornerLogoMesaPixel ground) const
    {
        // The result counts frame buffer pixels, not window points: a 24 x 20 rectangle yields at
        // most 12 * 10 = 120. Parts of the rectangle outside the window are skipped, and an empty
        // rectangle gives 0, so the checks that ask for more than some count fail on it.
        int ink = 0;
        for (int y = int(rect.origin.y); y < int(rect.origin.y + rect.size.height); y += kShrink)
            for (int x = int(rect.origin.x); x < int(rect.origin.x + rect.size.width); x += kShrink)
                if (x >= 0 && y >= 0 && x < m_Width && y < m_Height)
                    ink += CornerLogoMesaDiffer(At(x, y), ground) ? 1 : 0;
        return ink;
    }

    // The same for pixels that stand out from both `ground` and `other`.
    int InkOnBoth(const qf::ui::Rect& rect, CornerLogoMesaPixel ground, CornerLogoMesaPixel other) const
    {
        // Needed for the bubble's rim, which lies between the white inside and the green game.
        // Measured against one colour alone, the area on the other side of the rim would count as
        // ink as well.
        int ink = 0;
        for (int y = int(rect.origin.y); y < int(rect.origin.y + rect.size.height); y += kShrink)
            for (int x = int(rect.origin.x); x < int(rect.origin.x + rect.size.width); x += kShrink)
                if (x >= 0 && y >= 0 && x < m_Width && y < m_Height)
                    ink += CornerLogoMesaDiffer(At(x, y), ground) && CornerLogoMesaDiffer(At(x, y), other) ? 1 : 0;
        return ink;
    }

    zt::DataManagerHarness m_Data;
    CornerLogoMesaSocial m_Social;
    std::shared_ptr<CornerLogoMesaSdk> m_Sdk;
    qf::PlatformSettings m_Saved;
    // The last frame read back. At and both ink counters look only here, so they are of use only
    // after ReadPixels has filled it, and each case overwrites it.
    qf::m3g::FramePixels m_Pixels;
    // The window's size in points for the current case. The ink counters clip to it, so it has to
    // be set before they are used; at 0 they would count nothing.
    int m_Width = 0;
    int m_Height = 0;
};

// Each case builds a window with the overlay, feeds it a server message, draws one frame and then
// judges that frame. What later steps dereference is asserted, so a missing pack, bubble or badge
// stops the test there; the pixel checks are expectations, so one run reports all that are off.
TEST_F(CornerLogoOnMesa, TheBadgeShowsItsDigitAndAServerMessagesBubbleItsTexts)
{
    struct Case {
        const char* name;
        int mode;
        int width, height;              // the game's window
        int screenWidth, screenHeight;  // the device's screen
        qf::ui::InterfaceOrientation orientation;
        int position;
    };
    // The bubble's two shapes (the arrow above the box and at its side); the
    // landscape game as the host shows it, in a landscape window on the
    // upright screen.
    const Case cases[] = {
        {"phone portrait, top right", 0, 320, 480, 320, 480, qf::ui::InterfaceOrientation::Portrait,
         zorb::VELORA_LOGO_POSITION_TOP_RIGHT},
        {"landscape window, top right", 3, 480, 320, 320, 480, qf::ui::InterfaceOrientation::LandscapeRight,
         zorb::VELORA_LOGO_POSITION_TOP_RIGHT},
        {"landscape window turned the other way, top left", 1, 480, 320, 320, 480,
         qf::ui::InterfaceOrientation::LandscapeLeft, zorb::VELORA_LOGO_POSITION_TOP_LEFT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Width = c.width;
        m_Height = c.height;
        qf::PlatformSettings& settings = qf::PlatformSettings::Get();
        settings.m_Idiom = 0;
        // The screen keeps its upright 320 x 480 even where the game's window is 480 x 320. That
        // difference is what the landscape cases are about: the window itself already holds the
        // turn.
        settings.m_ScreenWidth = c.screenWidth;
        settings.m_ScreenHeight = c.screenHeight;
        qf::ui::Device::setStatusBarOrientation(c.orientation);
        // Declared ahead of the pack, window and renderer, so it is destroyed after them, and
        // whatever they release at the end of the iteration still finds the context there.
        zt::OffscreenGL gl{2, c.width / kShrink, c.height / kShrink};
        ASSERT_TRUE(gl.IsReady());
        const std::shared_ptr<qf::TexturePack> pack =
            qf::TexturePack::Load(::m3g::Loader::Load("/published/texturepacks_ui/kotan.m3g"));
        ASSERT_TRUE(pack && pack->IsValid());
        // The pack has to be set before the overlay is created, since the logo, badge and bubble
        // look their pictures up in it by name.
        qf::ui::Image::setImagePack(pack);

        auto window = std::make_shared<qf::ui::Window>(qf::ui::MakeRect(0, 0, c.width, c.height));
        auto game = std::make_shared<qf::ui::ViewController>();
        window->setRootViewController(game);
        // The order matters: old entries are dropped, then the factory and the window are set, and
        // only then does the check create the controller from them. It is the controller fetched
        // on the lines below.
        zorb::ResetOverlayEntries();
        zorb::SetOverlayFactory(&zorb::KOTANUIMainViewController::create);
        zorb::SetGameWindow(window.get());
        zorb::CheckKOTANUIViewController();
        // The cast holds because the factory set above creates this type. The reference is good
        // only until ResetOverlayEntries at the end of the iteration.
        auto& main = *dynamic_cast<zorb::KOTANUIMainViewController*>(zorb::GetKOTANUIMainViewController());
        main.setKOTANUIMode(c.mode);
        main.showLogoButton(c.position);
        main.setLogoPosition(c.position);
        main.setShowVeloraUIFirstTimeOrientation(static_cast<int>(c.orientation));
        // The request comes first, because the controller waits for the answer only once it has
        // asked. The answer is then made by hand and posted under the name the data layer uses,
        // with the request's name as its key, so no server is involved.
        main.triggerLogoMessage("level_up", nullptr);
        zorb::Value info = zorb::Value::MakeDictionary();
        info.Set("fetchLogoMessage:overrideValues:",
                 zt::Json(R"({"messageId": 7, "messageType": "level_up", "title": "Your friends are in town",
                              "body": "Bo and Cy have been busy.", "buttonTitle": "Friends"})"));
        qf::NotificationCenter::defaultCenter().postNotification("DM_GET_LOGO_MESSAGE", nullptr, info);
        ASSERT_TRUE(main.isLogoMessageShowing());
        const auto& bubble = main.mLogoMessageViewController();
        ASSERT_TRUE(bubble);

        // The renderer keeps the address of this object, so it is declared first and outlives it.
        CornerLogoMesaBinder binder;
        boost::intrusive_ptr<m3g::OpenGLESRenderer> renderer = new m3g::OpenGLESRenderer(&binder);
        auto frame = renderer->CreateFrameBuffer();
        // Colour and depth buffers share the shrunken size; with different sizes the frame buffer
        // would not fit the pixel arithmetic in At.
        frame->SetColorBuffer(renderer->CreateColorRenderBuffer(c.width / kShrink, c.height / kShrink, 0));
        frame->SetDepthBuffer(renderer->CreateDepthRenderBuffer(c.width / kShrink, c.height / kShrink, 16, 0));
        boost::intrusive_ptr<m3g::Background> background = new m3g::Background();
        // Opaque black, which is neither the game's green nor the bubble's white. A spot that no
        // layer painted would so stand out in the probes that expect one of those two.
        background->SetColor(static_cast<int>(0xFF000000u));
        {
            // The game's layer goes in first and the window as an overlay above it, as the player
            // sees them. The stack is measured in window points although the buffer has half as
            // many pixels each way. One update runs before the drawing, and the pixels are copied
            // out before the block ends, so the checks need neither stack nor layers.
            qf::LayerStack stack;
            stack.Push(std::make_shared<CornerLogoMesaLot>(c.width, c.height));
            stack.PushOverlay(std::make_shared<qf::ui::WindowLayer>(window));
            stack.SetSize(c.width, c.height);
            stack.OnUpdate(qf::Timestep(16));
            renderer->Bind(frame);
            renderer->Clear(background.get());
            stack.Prepare(renderer);
            stack.Draw(renderer);
            renderer->Release();
            ASSERT_TRUE(renderer->ReadPixels(frame, m_Pixels));
        }

        // The badge: its bubble picture, and the digit drawn on it (the
        // digit's pixels stand out from the picture at the label's side).
        const auto& counter = main.mKOTANLogoCounter();
        ASSERT_TRUE(counter);
        const qf::ui::Rect badge = CornerLogoMesaInWindow(*counter);
        const qf::ui::Rect digit = CornerLogoMesaInWindow(*counter->mCounterLbl());
        EXPECT_GT(InkOn(badge, CornerLogoMesaPixel{0, 255, 0}), 20) << "the badge's picture";
        // A spot 2 points inside the label's left edge at half height, where the badge's picture
        // shows beside the digit. Its colour is the ground that the digit has to stand out from,
        // so the check does not depend on a particular badge colour.
        const int dx = int(digit.origin.x + 2);
        const int dy = int(digit.origin.y + digit.size.height / 2);
        // The label is narrowed by 4 points left and right and 2 above and below, which keeps the
        // picture's edge out of the count. At least four pixels have to differ.
        EXPECT_GT(InkOn(qf::ui::MakeRect(digit.origin.x + 4, digit.origin.y + 2, digit.size.width - 8,
                                         digit.size.height - 4),
                        At(dx, dy)),
                  3)
            << "the digit over the badge at " << dx << ", " << dy;

        // The bubble: its pictures' rim down both sides of the stretched
        // middle, the game showing through at the top corners beside the
        // arrow, and white inside.
        const qf::ui::Rect box = CornerLogoMesaInWindow(*bubble->mBackgroundView());
        // A bubble that had collapsed would make the probes below meaningless, so its width is
        // checked first.
        EXPECT_GT(box.size.width, 100.0f);
        const CornerLogoMesaPixel white{255, 255, 255};
        const CornerLogoMesaPixel green{0, 255, 0};
        // The rim is neither the white inside nor the game: strips across
        // each side of the middle, a little past its edge.
        const auto& middle = *bubble->mBkgMiddleImageView();
        const qf::ui::Size piece = middle.bounds().size;
        // Both strips are 20 points wide in the middle piece's own coordinates and reach 4 points
        // past its edge. With a piece 200 wide they cover -4 to 16 and 184 to 204. They go through
        // the two-corner conversion, as the piece may be mirrored or turned.
        const qf::ui::Rect sides[] = {qf::ui::MakeRect(-4, 0, 20, piece.height),
                                      qf::ui::MakeRect(piece.width - 16, 0, 20, piece.height)};
        for (const qf::ui::Rect& side : sides)
            EXPECT_GT(InkOnBoth(CornerLogoMesaBoxInWindow(middle, side), white, green), 6)
                << "the rim beside the middle's x " << side.origin.x;
        // The game shows through the pictures around the box: above the
        // upright bubble's box beside its arrow, left of the side bubble's
        // box above and below its tail.
        const auto& top = *bubble->mBkgTopImageView();
        // The point is in the coordinates of its piece, so the same numbers hold wherever the
        // bubble stands in the window.
        struct Around {
            const qf::ui::View* piece;
            qf::ui::Point at;
        };
        // Arrow style 1 has the arrow at the box's side; the others are treated as the upright
        // shape with the arrow above. The shape decides which parts of the pictures are
        // see-through, and so which points are probed.
        const bool upright = bubble->mArrowStyle() != 1;
        const Around around[] = {
            upright ? Around{&top, {2, 2}} : Around{&top, {8, 12}},
            upright ? Around{&top, {top.bounds().size.width / 2, 2}} : Around{&middle, {8, piece.height / 2}},
        };
        for (const Around& a : around) {
            const qf::ui::Point at = a.piece->convertPointToView(a.at, nullptr);
            EXPECT_FALSE(CornerLogoMesaDiffer(At(int(at.x), int(at.y)), green))
                << "the game around the bubble at " << at.x << ", " << at.y;
        }
        const auto& bottom = *bubble->mBkgBottomImageView();
        // Half way across and 8 points above the lower edge of the bottom piece, a spot on the
        // white inside that lies clear of the rim.
        const qf::ui::Point inside = bottom.convertPointToView(
            qf::ui::Point{bottom.bounds().size.width / 2, bottom.bounds().size.height - 8}, nullptr);
        EXPECT_FALSE(CornerLogoMesaDiffer(At(int(inside.x), int(inside.y)), white)) << "the bubble's white inside";

        // The action button's plate under its title, and the close
        // control's disc with its cross.
        const auto& button = *bubble->mButtonView();
        const qf::ui::Rect plate = CornerLogoMesaInWindow(button);
        // The number of pixels the ink counter can visit on the plate. A plate of 100 x 28 points
        // has 50 * 14 = 700, so more than 350 have to differ from white; the rest leaves room for
        // a light title.
        const int plateSamples = int(plate.size.width / kShrink) * int(plate.size.height / kShrink);
        EXPECT_GT(InkOn(plate, white), plateSamples / 2) << "the button's plate";
        // A point near the button's corner, away from the title in its middle. The colour read
        // here also serves further down as the ground for the title's own ink.
        const qf::ui::Point onPlate = button.convertPointToView(qf::ui::Point{8, 4}, nullptr);
        const CornerLogoMesaPixel plateColour = At(int(onPlate.x), int(onPlate.y));
        EXPECT_TRUE(CornerLogoMesaDiffer(plateColour, white)) << "the plate's colour";
        const auto& close = *bubble->mCloseButtonView();
        const qf::ui::Rect closeBox = CornerLogoMesaInWindow(close);
        EXPECT_GT(InkOn(closeBox, white), 20) << "the close control's disc";
        // Compares two points of the same control: its centre, where the strokes of the cross
        // meet, and a point 4 below its top edge, where only the disc is. No fixed colour is
        // needed for either.
        const qf::ui::Point cross = close.convertPointToView(
            qf::ui::Point{close.bounds().size.width / 2, close.bounds().size.height / 2}, nullptr);
        const qf::ui::Point disc = close.convertPointToView(qf::ui::Point{close.bounds().size.width / 2, 4}, nullptr);
        EXPECT_TRUE(CornerLogoMesaDiffer(At(int(cross.x), int(cross.y)), At(int(disc.x), int(disc.y))))
            << "the cross on the disc";

        // The published layout's views stand inside the content, and the
        // content inside the box, clear of its rim.
        const qf::ui::Rect content = CornerLogoMesaInWindow(*bubble->mInternalContentView());
        // Four points are taken off each side, hence 8 from the width and the height. Content that
        // touched the rim would fall outside this rectangle.
        const qf::ui::Rect boxInside = qf::ui::MakeRect(box.origin.x + 4, box.origin.y + 4, box.size.width - 8,
                                                        box.size.height - 8);
        struct Placed {
            const char* name;
            qf::ui::Rect rect, within;
        };
        const Placed placed[] = {
            {"the content", content, boxInside},
            {"the title", CornerLogoMesaInWindow(*bubble->mTitleLblView()), content},
            {"the message", CornerLogoMesaInWindow(*bubble->mMessageLblView()), content},
            {"the button", plate, content},
            {"the close control", closeBox, content},
        };
        // Only the far edges get the 0.01 of slack, because they are sums of floats that can
        // round; the near edges are compared as they stand.
        for (const Placed& p : placed) {
            EXPECT_GE(p.rect.origin.x, p.within.origin.x) << p.name;
            EXPECT_GE(p.rect.origin.y, p.within.origin.y) << p.name;
            EXPECT_LE(p.rect.origin.x + p.rect.size.width, p.within.origin.x + p.within.size.width + 0.01f) << p.name;
            EXPECT_LE(p.rect.origin.y + p.rect.size.height, p.within.origin.y + p.within.size.height + 0.01f)
                << p.name;
        }

        // The title, message and button title drawn on them.
        struct Text {
            // The ground is the colour behind the text: white for the title and message, the
            // colour measured on the plate for the button's title. The view pointers are borrowed
            // from the bubble, so the table is used while the bubble is still up.
            const char* name;
            const qf::ui::View* view;
            CornerLogoMesaPixel ground;
        };
        const Text texts[] = {{"the title", bubble->mTitleLblView().get(), white},
                              {"the message", bubble->mMessageLblView().get(), white},
                              {"the button's title", bubble->mButtonView()->titleLabel().get(), plateColour}};
        for (const Text& t : texts) {
            const qf::ui::Rect rect = CornerLogoMesaInWindow(*t.view);
            EXPECT_GT(InkOn(rect, t.ground), 8) << t.name << " at " << rect.origin.x << ", " << rect.origin.y;
        }

        // The clean-up runs while the GL context is still alive: the message and overlay go, then
        // the image pack, then the renderer and frame buffer, and last the collection of what they
        // gave up. Collecting earlier would miss what the renderer and frame buffer still held.
        main.closeLogoMessage();
        zorb::ResetOverlayEntries();
        qf::ui::Image::setImagePack(nullptr);
        renderer.reset();
        frame.reset();
        qf::gles::ContextBinder::CollectGarbage();
    }
}

} // namespace
