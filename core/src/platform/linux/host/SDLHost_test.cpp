// The host loop headless, driven by synthetic host events: window focus,
// minimising, low memory and quit become the delegate's notices, and mouse
// and finger input reaches the game view on top of screen 0 as pointer
// events; starting the host gives the engine its glyph pixels and its native
// text fields. Each test launches, so each runs in a child process.
#include "platform/linux/host/SDLHost.h"

#include "TestProcess.h"
#include "platform/linux/host/AppDelegate.h"
#include "platform/linux/host/AppDelegateTestSupport.h"
#include "platform/linux/host/AppIsActive.h"
#include "platform/linux/host/HostEventTestSupport.h"
#include "platform/linux/host/SplashOverlay.h"
#include "platform/linux/host/TextInputViewBridge.h"
#include "platform/linux/host/ViewM3G.h"
#include "platform/linux/host/ViewM3GBridge.h"
#include "qf/IEventListener.h"
#include "qf/ITextInputView.h"
#include "qf/PlatformSettings.h"
#include "qf/PointerEvent.h"
#include "qf/scene2dnew/FontUIFont.h"
#include "qf/scene2dnew/GlyphBuffer.h"
#include "qf/scene2dnew/GlyphTestSupport.h"
#include "qf/scene2dnew/SpriteGraphics.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Calls = zt::RecordingPlatformDelegate::Calls;
using zt::Deliver;
using zt::MouseButton;

// Asks for headless outright, so the host does not look for a display and behaves the same on a
// desktop as on a build machine.
HostOptions Headless()
{
    HostOptions options;
    options.m_Headless = true;
    return options;
}

// Zeroed apart from the two fields SDLHost::HandleEvent reads for a window event, its type and
// what happened. The window's id stays 0, which the host does not look at.
SDL_Event WindowEvent(Uint8 what)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = what;
    return event;
}

// For events that HandleEvent tells apart by type alone, such as quit and low memory.
SDL_Event Plain(Uint32 type)
{
    SDL_Event event{};
    event.type = type;
    return event;
}

// The host acts on display 0 and reads the new orientation from data1, so both are parameters: a
// turn of display 1 must be ignored.
SDL_Event DisplayTurn(Uint32 display, Sint32 orientation)
{
    SDL_Event event{};
    event.type = SDL_DISPLAYEVENT;
    event.display.event = SDL_DISPLAYEVENT_ORIENTATION;
    event.display.display = display;
    event.display.data1 = orientation;
    return event;
}

SDL_Event MouseMotion(int x, int y)
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    // SDL lists the buttons held during a motion here. The left one makes this a drag rather than
    // a pointer passing over the window.
    event.motion.state = SDL_BUTTON_LMASK;
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

// One heard pointer event in a form that compares field by field, so a whole sequence can be
// checked with a single EXPECT_EQ on vectors.
struct Pointer {
    int32_t type;
    int x;
    int y;
    int32_t id;
    bool operator==(const Pointer&) const = default;
};

// GoogleTest finds this operator through the argument's namespace and prints readable values, such
// as {type, 512, 384, 1}, when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Pointer& p)
{
    return out << "{" << p.type << ", " << p.x << ", " << p.y << ", " << p.id << "}";
}

// Stands in for the game's input handler and keeps what it hears in order of arrival. Take hands
// the record over and empties it, so an expectation covers just the events since the previous
// Take.
class PointerListener : public qf::IEventListener {
public:
    bool OnEvent(const qf::Event& event) override
    {
        // The cast is unchecked: this listener may be given to a view that sends pointer events
        // and nothing else, since any other event type would be read as the wrong class.
        const auto& pointer = static_cast<const qf::PointerEvent&>(event);
        m_Heard.push_back({event.m_Type, static_cast<int>(pointer.m_X), static_cast<int>(pointer.m_Y),
                           pointer.m_Pointer});
        return true;
    }
    std::vector<Pointer> Take()
    {
        std::vector<Pointer> heard;
        // The swap leaves m_Heard empty, which starts the next stretch of recording.
        heard.swap(m_Heard);
        return heard;
    }

private:
    std::vector<Pointer> m_Heard;
};

// A view that is not the game's, such as a web page over it.
class PanelView : public qf::IView {
public:
    qf::ViewHandle GetViewHandle() override { return qf::ViewHandle{this, 0}; }
    void SetSize(int, int) override {}
    int GetWidth() override { return 0; }
    int GetHeight() override { return 0; }
    int GetScreenID() override { return 0; }
    void ClearInput() override {}
    // The panel has no listener and is no ViewM3GBridge. It keeps the default answer to
    // TakesTheScreensTouches, so SDLHost::GetTouchView stops at it and returns null instead of
    // looking at the game's view below.
    qf::IEventListener* GetListener() override { return nullptr; }
};

// A view over part of the screen only.
class StripView final : public PanelView {
public:
    // Makes GetTouchView pass over this view and go on to the next one down, which is how the game
    // keeps its touches under an ad.
    bool TakesTheScreensTouches() override { return false; }
};

} // namespace

TEST(SDLHost, HostEventsBecomeLifeCycleNotices)
{
    zt::RunInChildProcess([] {
        qf::Platform::SetMainThread();
        SDLHost host(Headless());
        ASSERT_TRUE(host.IsReady());
        EXPECT_TRUE(host.IsHeadless());
        AppDelegate delegate(&zt::MakeRecordingApplication, &zt::ManualClock);
        ASSERT_TRUE(host.Launch(delegate));
        // Launch ends in the first activation. Taking the record here also empties it, so the
        // first step below starts from an active application with nothing recorded.
        EXPECT_EQ(zt::Recorder().Take(), Calls{"Activate"});
        EXPECT_TRUE(g_AppIsActive.load());

        struct Step {
            const char* name;
            std::vector<SDL_Event> events;
            Calls calls;
            bool active;
        };
        // The steps run on one host and each starts in the state the step before it left, so their
        // order matters. For example, "focus lost, minimised" leaves the application in the
        // background, and that is why the focus gained after it gives Resume before Activate,
        // while the earlier one gives Activate alone.
        const Step steps[] = {
            {"focus lost", {WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST)}, {"Deactivate"}, false},
            {"focus lost again", {WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST)}, {}, false},
            {"focus gained", {WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)}, {"Activate"}, true},
            // Minimising gives up the front first, whatever the window system
            // reports first.
            {"minimised", {WindowEvent(SDL_WINDOWEVENT_MINIMIZED)}, {"Deactivate", "Suspend"}, false},
            {"restored", {WindowEvent(SDL_WINDOWEVENT_RESTORED)}, {"Resume", "Activate"}, true},
            {"focus lost, minimised",
             {WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), WindowEvent(SDL_WINDOWEVENT_MINIMIZED)},
             {"Deactivate", "Suspend"},
             false},
            {"focus gained from the background", {WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)}, {"Resume", "Activate"},
             true},
            // Un-maximising reports a restore too.
            {"restored while in front", {WindowEvent(SDL_WINDOWEVENT_RESTORED)}, {}, true},
            {"low memory", {Plain(SDL_APP_LOWMEMORY)}, {"MemoryWarning"}, true},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            EXPECT_TRUE(Deliver(host, step.events));
            // An empty list is a real expectation: a repeated focus loss, or a restore while in
            // front, must not notify the application a second time.
            EXPECT_EQ(zt::Recorder().Take(), step.calls);
            EXPECT_EQ(g_AppIsActive.load(), step.active);
        }

        // Quit ends the loop through the delegate's termination, and nothing
        // queued after it reaches anyone.
        EXPECT_FALSE(Deliver(host, {Plain(SDL_QUIT), WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST)}));
        EXPECT_TRUE(delegate.IsTerminated());
        // The system's shutdown releases the platform, which clears the
        // device token and says so.
        EXPECT_EQ(zt::Recorder().Take(), (Calls{"Destroy", "RegisterDeviceToken"}));
        // A further pass returns at the check for termination, before it waits for events or runs
        // queued work.
        EXPECT_FALSE(host.RunOnce());
    });
}

TEST(SDLHost, ALinkTheProgramIsOpenedWithComesBeforeTheActivation)
{
    zt::RunInChildProcess([] {
        qf::Platform::SetMainThread();
        HostOptions options = Headless();
        // Two links, so that their order among themselves is checked as well as their place before
        // the activation.
        options.m_OpenURLs = {"zebtown://a", "zebtown://b"};
        SDLHost host(options);
        ASSERT_TRUE(host.IsReady());
        AppDelegate delegate(&zt::MakeRecordingApplication, &zt::ManualClock);
        ASSERT_TRUE(host.Launch(delegate));
        // The activation reads what the link said, as at a launch from one.
        EXPECT_EQ(zt::Recorder().Take(), (Calls{"OpenURL zebtown://a", "OpenURL zebtown://b", "Activate"}));
    });
}

TEST(SDLHost, PointerInputReachesTheGameViewOnTop)
{
    zt::RunInChildProcess([] {
        qf::Platform::SetMainThread();
        SDLHost host(Headless());
        ASSERT_TRUE(host.IsReady());
        AppDelegate delegate(&zt::MakeRecordingApplication, &zt::ManualClock);
        ASSERT_TRUE(host.Launch(delegate));
        qf::Platform* platform = qf::Platform::GetPlatform();
        ASSERT_NE(platform, nullptr);

        // Declared before the view that gets its address, so it is destroyed after the local
        // reference to that view is gone.
        PointerListener listener;
        auto view = std::make_shared<ViewM3G>(&listener);
        auto bridge = std::make_shared<qf::ViewM3GBridge>(view);
        platform->PushView(bridge);
        ASSERT_EQ(SDLHost::GetTouchView(), view.get());
        // The finger expectations below rest on this size, because SDL gives finger positions as
        // fractions of the window and the view must scale them.
        ASSERT_EQ(bridge->GetWidth(), 1024); // placed full screen, in landscape

        const int32_t P = qf::EventPointerPress;
        const int32_t M = qf::EventPointerMove;
        const int32_t R = qf::EventPointerRelease;
        // Mouse and finger overlap on purpose: the finger goes down while the button is held, and
        // the two must stay separate pointers, 0 for the mouse and 1 for the finger. The finger's
        // 0.5 across a width of 1024 becomes 512, and 0.5 of a height of 768 becomes 384. Six
        // events go in and five come out, since the mouse copy is dropped.
        EXPECT_TRUE(Deliver(host, {MouseButton(SDL_MOUSEBUTTONDOWN, 10, 20), MouseMotion(30, 40),
                                   zt::HostFinger(SDL_FINGERDOWN, 1, 0.5f, 0.5f), MouseButton(SDL_MOUSEBUTTONUP, 30, 40),
                                   zt::HostFinger(SDL_FINGERUP, 1, 0.5f, 0.5f),
                                   // SDL's mouse copy of a finger is not a second touch.
                                   MouseButton(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_TOUCH_MOUSEID)}));
        EXPECT_EQ(listener.Take(), (std::vector<Pointer>{{P, 10, 20, 0},
                                                         {M, 30, 40, 0},
                                                         {P, 512, 384, 1},
                                                         {R, 30, 40, 0},
                                                         {R, 512, 384, 1}}));

        // While the game is not in front no touch reaches it.
        EXPECT_TRUE(Deliver(host, {WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), MouseButton(SDL_MOUSEBUTTONDOWN, 1, 2),
                                   MouseButton(SDL_MOUSEBUTTONUP, 1, 2)}));
        // The view is still on top of the screen here, so it is the lost focus that silences it
        // and not the choice of view.
        EXPECT_TRUE(listener.Take().empty());
        // Brings the application back to the front, without which the later presses would go
        // unheard for the wrong reason.
        EXPECT_TRUE(Deliver(host, {WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)}));

        // A panel over the game takes the touches.
        auto panel = std::make_shared<PanelView>();
        platform->PushView(panel);
        // The search ends at the first view that takes touches, even though the game's view lies
        // right below it.
        EXPECT_EQ(SDLHost::GetTouchView(), nullptr);
        EXPECT_TRUE(Deliver(host, {MouseButton(SDL_MOUSEBUTTONDOWN, 1, 2), MouseButton(SDL_MOUSEBUTTONUP, 1, 2)}));
        EXPECT_TRUE(listener.Take().empty());
        platform->PopView(0);
        // This press is left without a release, so the pointer is still down when the strip is
        // pushed below.
        EXPECT_TRUE(Deliver(host, {MouseButton(SDL_MOUSEBUTTONDOWN, 7, 8)}));
        EXPECT_EQ(listener.Take(), (std::vector<Pointer>{{P, 7, 8, 0}}));

        // A strip over part of the game (an ad's) leaves it the touches.
        auto strip = std::make_shared<StripView>();
        platform->PushView(strip);
        EXPECT_EQ(SDLHost::GetTouchView(), view.get());
        // Drops whatever pushing the strip made the view report about the held press, so that the
        // next record starts with the events delivered below.
        listener.Take();
        EXPECT_TRUE(Deliver(host, {MouseButton(SDL_MOUSEBUTTONUP, 7, 8), MouseButton(SDL_MOUSEBUTTONDOWN, 9, 10)}));
        const std::vector<Pointer> through = listener.Take();
        // Must be an ASSERT, as calling back() on an empty vector is undefined.
        ASSERT_FALSE(through.empty());
        // Just the last event is compared: the new press at 9, 10 has to get through, whatever
        // became of the release of the earlier one.
        EXPECT_EQ(through.back(), (Pointer{P, 9, 10, 0}));
        // Takes off the strip and then the game's view, so the platform does not keep a view whose
        // listener is a local about to go out of scope.
        platform->PopView(0);
        platform->PopView(0);
    });
}

TEST(SDLHost, DisplayTurnsReachTheRootViewController)
{
    zt::RunInChildProcess([] {
        qf::Platform::SetMainThread();
        SDLHost host(Headless());
        ASSERT_TRUE(host.IsReady());
        AppDelegate delegate(&zt::MakeRecordingApplication, &zt::ManualClock);
        ASSERT_TRUE(host.Launch(delegate));
        // A portrait application would refuse the landscape turns below, so the expected calls
        // hold for a landscape one.
        ASSERT_TRUE(qf::Platform::IsLandscape());
        ASSERT_NE(delegate.GetRootViewController(), nullptr);
        // Throws away the notices of the launch, which would otherwise be counted against the
        // first step.
        zt::Recorder().Take();
        // Headless, the splash is only a state: no picture goes to frames.
        EXPECT_TRUE(qf::Platform::GetSplashScreenVisible());
        EXPECT_EQ(qf::SplashOverlay::GetShown(), nullptr);

        struct Step {
            const char* name;
            SDL_Event event;
            Calls calls;
        };
        // The interface starts in landscape right, so the first turn is a real change. A refused
        // turn leaves the remembered orientation alone. The event for display 1 asks for landscape
        // right while the interface is in landscape left, a turn display 0 would be granted, so
        // the display number is what stops it. The last step then makes that same turn on display
        // 0.
        const Step steps[] = {
            {"to landscape left", DisplayTurn(0, SDL_ORIENTATION_LANDSCAPE_FLIPPED), {"OrientationChange"}},
            {"the same again", DisplayTurn(0, SDL_ORIENTATION_LANDSCAPE_FLIPPED), {}},
            {"portrait, refused while landscape only", DisplayTurn(0, SDL_ORIENTATION_PORTRAIT), {}},
            {"unknown", DisplayTurn(0, SDL_ORIENTATION_UNKNOWN), {}},
            {"another display", DisplayTurn(1, SDL_ORIENTATION_LANDSCAPE), {}},
            {"back to landscape right", DisplayTurn(0, SDL_ORIENTATION_LANDSCAPE), {"OrientationChange"}},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            EXPECT_TRUE(Deliver(host, {step.event}));
            EXPECT_EQ(zt::Recorder().Take(), step.calls);
        }
        // With the flag off, a landscape application accepts the two portrait orientations and
        // refuses both landscape ones, so the turn refused in the table now has a counterpart that
        // goes through.
        delegate.GetRootViewController()->SetOrientationLandscapeOnly(false);
        EXPECT_TRUE(Deliver(host, {DisplayTurn(0, SDL_ORIENTATION_PORTRAIT_FLIPPED)}));
        EXPECT_EQ(zt::Recorder().Take(), Calls{"OrientationChange"});
    });
}

TEST(SDLHost, StartUpGivesTheSpriteAtlasPixelsForGlyphs)
{
    zt::RunInChildProcess([] {
        qf::Platform::SetMainThread();
        // Constructing the host is enough here, with no launch: the constructor installs the
        // factory that gives glyph pages their bitmap contexts.
        SDLHost host(Headless());
        ASSERT_TRUE(host.IsReady());
        // Needs DejaVu Sans installed on the machine; without the font the test fails at the next
        // line instead of being skipped.
        auto face = qf::glyph_test::OpenInstalledDejaVuSans();
        ASSERT_NE(face, nullptr);
        // The font takes over the face, so the local pointer must not be used after this.
        const qf::FontUIFont font("DejaVu Sans", 24.0f, std::move(face));

        // The game's own atlas, as its text drawing asks it.
        std::vector<const qf::Glyph*> glyphs;
        qf::SpriteGraphics::GetSpriteGraphics().GetGlyphBuffer().GetGlyphs(font, L"H", glyphs);
        // Guards the indexing below, which reads the first glyph.
        ASSERT_EQ(glyphs.size(), 1u);
        ASSERT_TRUE(glyphs[0]->m_Texture);
        const m3g::Image2D* image = glyphs[0]->m_Texture->GetImage();
        // The glyph's rectangle within its page, in texels. Counting inside it keeps other parts
        // of the page out of the result.
        const qf::BaseRectangle<int> texels = qf::glyph_test::TexelRect(*glyphs[0]);
        int inked = 0;
        for (int y = texels.y; y < texels.y + texels.height; ++y) {
            // The image stores its rows bottom up with four bytes to a pixel, while y counts from
            // the top. In an image 256 high, y = 0 is therefore row 255, and the offset is 4 * 255
            // * width. The bytes are signed, so strong coverage such as 255 reads as -1; the count
            // below must compare with zero rather than ask for a positive value.
            const signed char* row = image->GetMipMapData(0) + 4 * (image->GetHeight() - 1 - y) * image->GetWidth();
            for (int x = texels.x; x < texels.x + texels.width; ++x)
                inked += row[4 * x + 3] != 0;
        }
        // A low bound that tells a drawn letter from a blank page. An exact count would change
        // with the font's build and the rasteriser's smoothing.
        EXPECT_GT(inked, 20) << "the glyph page was drawn into";
    });
}

TEST(SDLHost, StartUpGivesTheEngineTheHostsNativeTextFields)
{
    zt::RunInChildProcess([] {
        qf::Platform::SetMainThread();
        // Clears the factory first, so a field created further down can come from nothing but the
        // one the host's constructor installs.
        qf::ITextInputView::InstallFactory(nullptr);
        SDLHost host(Headless());
        ASSERT_TRUE(host.IsReady());
        // Only its address matters: no event is sent.
        PointerListener listener;
        // Four different numbers, so that a swapped position and size, or swapped axes, would show
        // in the bounds check.
        std::shared_ptr<qf::ITextInputView> field = qf::ITextInputView::CreateTextInputView(&listener, {3, 4, 50, 20});
        ASSERT_NE(field, nullptr);
        // The cast gives null for any other kind of field, which proves the factory is the host's
        // own and not merely that some field was made.
        EXPECT_NE(dynamic_cast<qf::TextInputViewBridge*>(field.get()), nullptr);
        EXPECT_EQ(field->GetListener(), &listener);
        EXPECT_EQ(field->GetBounds(), (qf::BaseRectangle<int>{3, 4, 50, 20}));
    });
}
