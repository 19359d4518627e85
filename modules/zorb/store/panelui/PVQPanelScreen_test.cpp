// The more-games panel's screens against the dev services' more-games
// service: the layout by device, the page and its offline copy with the
// images under their MD5 names, the fallbacks when the page fails or there
// is no network, the category bar, "back()", and the telemetry of tapped
// links, each opened outside once.
#include "zorb/store/panelui/PVQPanelScreen.h"

#include "zorb/core/CoreStates.h"
#include "zorb/core/CoreUserInfo.h"
#include "zorb/core/Preferences.h"
#include "zorb/core/ServerAddresses.h"
#include "zorb/store/MoreGamesPanel.h"
#include "zorb/store/PVQController.h"
#include "zorb/store/panelui/PVQCatBar.h"
#include "zorb/store/panelui/PVQPageCopy.h"
#include "zorb/store/panelui/PVQPanelView.h"

#include "viewkit/Device.h"
#include "viewkit/Label.h"
#include "viewkit/Window.h"

#include "microedition/m3g/Background.h"
#include "platform/opengles/ContextBinder.h"
#include "platform/posix/PosixFileSystem.h"
#include "qf/IGraphicsContext.h"
#include "qf/MainThreadQueue.h"
#include "qf/PlatformSettings.h"
#include "qf/VFS.h"
#include "qf/scene2dnew/GlyphBuffer.h"
#include "qf/PointerEvent.h"
#include "qf/Timestep.h"
#include "qf/layer/LayerStack.h"
#include "qf/renderer/FrameBufferGLES.h"
#include "qf/renderer/FramePixels.h"
#include "qf/renderer/OpenGLESRenderer.h"
#include "qf/renderer/RenderBufferGLES.h"
#include "qf/scene2dnew/Rect.h"
#include "qf/scene2dnew/Scene2DLayer.h"

#include "DevServicesRouter.h"
#include "HttpService.h"
#include "OffscreenGL.h"
#include "ScriptedZorbWire.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>
#include <tuple>

namespace {

using zorb::Value;

// Answers come from the services' thread: the main thread is pumped until
// `done` holds; false if it never does.
bool PumpUntil(const std::function<bool()>& done)
{
    // Each turn sleeps at least a millisecond, so the wait gives up after 30 seconds or more. The
    // queue is pumped before the check, so work that has just arrived counts in the same turn, and
    // a condition that already holds still gets one pump.
    for (int turn = 0; turn < 30000; ++turn) {
        qf::MainThreadQueue::Get().Pump();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Writes the byte order mark FF FE and then each byte followed by a zero, which is little-endian
// UTF-16. "OK" becomes FF FE 4F 00 4B 00. Widening byte by byte is right for ASCII text, but a
// multi-byte UTF-8 character would come out as several wrong ones.
std::string Utf16(const std::string& text)
{
    std::string bytes("\xFF\xFE", 2);
    for (unsigned char c : text) {
        bytes += char(c);
        bytes += '\0';
    }
    return bytes;
}

// The alert tests compare against "No network" and "Could not load", and "StaticPage" has to name
// the file the fixture writes into its bundle. The key "CatHotstr" is spelled differently from its
// neighbours; keep the keys as they are.
const char kStrings[] = R"({"strings":[{"en":[{"AlertButStr":"OK","AlertTitleStr":"More Games",
"AlertMsgStr":"No network","ServerErrMsg":"Could not load","StaticPage":"static.html","CatYouStr":"For You",
"CatNewStr":"New","CatHotstr":"Hot","CatAllStr":"All","CatSoonStr":"Soon","MoreStr":"More","GamesStr":"Games"}]}]})";

// Each link takes a different path when tapped, and the tests find a link by the end of its
// address, so those endings must stay distinct. The service puts its own address in place of
// {base}. No file is written for missing.png, so that fetch fails, and the script and the onload
// handler are there to be stripped from the copy.
const char kPage[] = "<html><head><style>.b{background-image:url('{base}/assets/moregames/banner.png')}</style>"
                     "<script>steal()</script></head><body onload=\"run()\">"
                     "<p><a href=\"back()\">Back</a></p>"
                     "<p><a href=\"{base}/games/boat?p=2001&amp;ft=1&amp;cat=new\">Featured</a></p>"
                     "<p><a href=\"{base}/games/garden?p=2002&amp;sb=3\">Sidebar</a></p>"
                     "<p><a href=\"{base}/games/garden?p=2002\">Garden</a></p>"
                     "<p><a href=\"vn2001://store/specials\">Own</a></p>"
                     "<img src=\"{base}/assets/moregames/boat.png\"><img src=\"{base}/assets/moregames/missing.png\">"
                     "</body></html>";

// Two key and value pairs of one tracked event. Equality serves the vector comparisons in the
// tests, and the ordering serves the sort in EventsOf.
struct Event {
    std::string keyType1, value1, keyType2, value2;
    bool operator==(const Event& other) const
    {
        return keyType1 == other.keyType1 && value1 == other.value1 && keyType2 == other.keyType2 &&
               value2 == other.value2;
    }
    // Compares field by field in the same order as the declaration, so events with the same first
    // key sort by the first value as text: an empty value comes before "2002".
    bool operator<(const Event& other) const
    {
        return std::tie(keyType1, value1, keyType2, value2) <
               std::tie(other.keyType1, other.value1, other.keyType2, other.value2);
    }
};

// The events of `type` kept for the next post, in a fixed order.
std::vector<Event> EventsOf(int type)
{
    // The entries are read and left in place, so repeated taps add up until the core posts them.
    // Sorting makes the result independent of the order in which the entries are kept.
    std::vector<Event> events;
    for (const auto& entry : zorb::mtxUserInfo().m_TrackingData.Entries())
        if (entry.second.TextOf("eventType") == std::to_string(type))
            events.push_back({entry.second.TextOf("eventKeyType01"), entry.second.TextOf("eventValue01"),
                              entry.second.TextOf("eventKeyType02"), entry.second.TextOf("eventValue02")});
    std::sort(events.begin(), events.end());
    return events;
}

// GoogleTest finds this function by its name and argument type and uses it to print an event when
// a comparison fails.
void PrintTo(const Event& event, std::ostream* out)
{
    *out << "{" << event.keyType1 << " " << event.value1 << " " << event.keyType2 << " " << event.value2 << "}";
}

// The handler is registered as a plain function and cannot carry a fixture pointer, so the events
// go into a global. The constructor of PanelScreens empties it, which keeps one case's events out
// of the next.
std::vector<int> s_PanelEvents;
void RecordPanelEvent(int event, int, const Value&)
{
    s_PanelEvents.push_back(event);
}

// A core, the panel's bundle and the more-games service on a loopback port,
// the view kit's window over the game on a device of the test's.
struct PanelScreens {
    // Members are built in this order and destroyed in reverse, so the core exists before
    // everything else here and goes last. The paths below build on `root`, and the router takes
    // `answers`, so those have to stay in this order too.
    zt::ZorbCoreHarness core;
    std::string root = zt::MakeTempDir("panel-screens");
    std::string bundle = root + "/bundle";
    std::string answers = root + "/answers";
    zt::DevServicesRouter router{answers};
    zt::HttpService service;
    std::string base;
    // Guards `asked`, which the service's thread fills while the test's thread counts in it.
    std::mutex lock;
    std::vector<std::string> asked;
    std::shared_ptr<qf::ui::Window> window;
    std::shared_ptr<qf::ui::WindowLayer> layer;
    // Addresses handed to the link opener. The test's opener records them in order, and no browser
    // is started.
    std::vector<std::string> opened;
    // Taken by the member initialiser, before the constructor's body changes the settings. The
    // destructor writes it back, so a device set up here does not reach the next test.
    qf::PlatformSettings saved = qf::PlatformSettings::Get();

    // The window is the screen's size unless given: the game's window is
    // held the way the game holds the device.
    explicit PanelScreens(int idiom = 0, int width = 320, int height = 480, int windowWidth = 0, int windowHeight = 0)
    {
        // The settings are global and changed through a reference. They are filled in before the
        // window is made and before a test calls Open(), so the panel finds the device already in
        // place.
        qf::PlatformSettings& settings = qf::PlatformSettings::Get();
        settings.m_Idiom = idiom;
        settings.m_ScreenWidth = width;
        settings.m_ScreenHeight = height;
        qf::ui::Device::resetStatusBarOrientation();
        qf::ui::Device::setStatusBarOrientation(qf::ui::InterfaceOrientation::Portrait);
        std::filesystem::create_directories(bundle);
        std::filesystem::create_directories(answers + "/moregames");
        std::filesystem::create_directories(answers + "/assets/moregames");
        // The configuration names the strings file, and the strings file names the bundled page,
        // so the three files written here depend on one another.
        zt::WriteFile(bundle + "/pvqconfig_iphone.plist", "StringsFile=strings.txt\n");
        zt::WriteFile(bundle + "/strings.txt", Utf16(kStrings));
        zt::WriteFile(bundle + "/static.html", "<p>The bundled games</p>");
        zt::WriteFile(answers + "/moregames/moregames.html", kPage);
        zt::WriteFile(answers + "/assets/moregames/banner.png", "banner bytes");
        zt::WriteFile(answers + "/assets/moregames/boat.png", "boat bytes");
        std::string error;
        // Port 0 leaves the choice of a free port to the system, so runs side by side do not
        // collide. The handler runs on the service's thread.
        EXPECT_TRUE(service.Start(
            0,
            [this](const zt::HttpRequest& request) {
                {
                    // The inner block releases the lock before routing, so counting requests never
                    // waits for an answer to be built. It also means that a request is counted
                    // when it arrives, before it is answered.
                    std::lock_guard<std::mutex> held(lock);
                    asked.push_back(request.m_Target);
                }
                return router.Route(request);
            },
            error))
            << error;
        // The port is known only after the start, so the address is built here and then given to
        // the panel as its server.
        base = "http://127.0.0.1:" + std::to_string(service.GetPort());
        zorb::ResetMoreGamesPanel();
        zorb::SetPanelBundleFolder("@" + bundle);
        zorb::SetServerBase(zorb::ZorbService::Pvq, base);
        zorb::SetPVQViewFactory(&zorb::MakePVQPanelView);
        // This lambda holds the fixture's pointer, so the destructor has to replace it before the
        // fixture is gone.
        zorb::SetPVQLinkOpener([this](const std::string& url) { opened.push_back(url); });
        zorb::MTXPVQ_RegisterHandler(&RecordPanelEvent);
        s_PanelEvents.clear();
        // A window size of 0 falls back to the screen's. With (0, 320, 480, 480, 320) the screen
        // is upright while the window lies on its side.
        window = std::make_shared<qf::ui::Window>(qf::ui::MakeRect(0, 0, float(windowWidth ? windowWidth : width),
                                                                   float(windowHeight ? windowHeight : height)));
        qf::ui::Window::setMainWindow(window);
        layer = std::make_shared<qf::ui::WindowLayer>(window);
    }
    // The order matters. The panel closes first, pending images land while the service still
    // answers, and then the service stops. One more pump runs what was queued by then, while the
    // opener and the folders are still in place. After that the hooks, addresses, window and
    // settings go back.
    ~PanelScreens()
    {
        zorb::MTXPVQ_ExitMoreGames();
        // The images still on their way land before the folders go.
        PumpUntil([this] { return ImagesSettled(); });
        service.Stop();
        qf::MainThreadQueue::Get().Pump();
        zorb::SetPVQLinkOpener({});
        zorb::SetPVQViewFactory({});
        zorb::ResetMoreGamesPanel();
        zorb::SetPanelBundleFolder({});
        zorb::ResetServerAddresses("dev");
        qf::ui::Window::setMainWindow(nullptr);
        qf::ui::Device::resetStatusBarOrientation();
        qf::PlatformSettings::Get() = saved;
    }
    // Calls the router directly instead of going through the port, so the control request does not
    // show up in `asked`. The 204 confirms that the variant was accepted; an unknown one gets 400.
    void SetPage(const std::string& variant)
    {
        zt::HttpRequest control;
        control.m_Method = "POST";
        control.m_Target = "/_control/moregames";
        control.m_Body = "page=" + variant;
        EXPECT_EQ(router.Route(control).m_Status, 204);
    }
    // The last argument comes back as the value "store" in the category bar's telemetry, so the
    // test of that bar depends on it. The result is 1 when the panel opens.
    int Open() { return zorb::MTXPVQ_EnterMoreGames(41, 4242, 1001, 2001, "en", "1.0.0", 7, "store"); }
    // Null once the panel has closed. The cast holds because the constructor installed
    // MakePVQPanelView as the view factory. The pointer does not own the screen, so fetch it again
    // after anything that may close the panel.
    zorb::PVQPanelScreen* Screen() const
    {
        zorb::PVQController* controller = zorb::MTXPVQ_Controller();
        return controller ? static_cast<zorb::PVQPanelView*>(controller->pvqView())->screen().get() : nullptr;
    }
    // The service's page is shown (or the screen gave up on it).
    bool PageShown()
    {
        // A page counts as shown when it has at least one link. Pages without links, such as the
        // short offline copies, have to be awaited by another sign.
        return PumpUntil([this] {
            zorb::PVQPanelScreen* screen = Screen();
            return screen && screen->webView() && !screen->webView()->links().empty();
        });
    }
    // Counts the requests whose target contains `piece` anywhere, over the fixture's whole life.
    // Counts therefore carry over from one opening of the panel to the next.
    size_t Asked(const std::string& piece)
    {
        std::lock_guard<std::mutex> held(lock);
        size_t count = 0;
        for (const std::string& target : asked)
            count += target.find(piece) != std::string::npos ? 1 : 0;
        return count;
    }
    // The name is derived from the address exactly as the page spells it, so quotes that belong to
    // the spelling have to be passed in as well.
    std::string ImagePath(const std::string& address) const
    {
        return zorb::GetPreferenceFolder(true) + "/images/" + zorb::PVQImageFileName(address);
    }
    // Waits for the banner alone. Its address carries single quotes because the page's style
    // writes url('...') and the quotes are part of what the name is made from. If the banner was
    // never requested, as when the page failed, there is nothing to wait for and the answer is
    // true at once.
    bool ImagesSettled()
    {
        return std::filesystem::exists(ImagePath("'" + base + "/assets/moregames/banner.png'")) ||
               Asked("banner.png") == 0;
    }
    // What a lifted finger on the link whose address ends in `end` does.
    bool TapLink(const std::string& end)
    {
        // The first link whose address ends in `end` wins. "garden?p=2002" finds the plain link,
        // since the sidebar's address goes on with "&sb=3". The result is the web view's own, and
        // the tests expect false for a link that must not load inside the panel.
        const auto& webView = Screen()->webView();
        for (size_t i = 0; i < webView->links().size(); ++i) {
            const std::string& address = webView->links()[i].address;
            // The length is compared first because the sizes are unsigned: for an address shorter
            // than `end` the subtraction would wrap around to a huge position.
            if (address.size() >= end.size() && address.compare(address.size() - end.size(), end.size(), end) == 0)
                return webView->tapLink(i);
        }
        // The false below looks like a link that was refused, so the failure is recorded here to
        // keep a missing link from passing as one.
        ADD_FAILURE() << "no link ending in " << end;
        return false;
    }
    // Press and release land on the same point, in the window's coordinates, and go through the
    // layer as the game's input would. The pump then runs whatever the tap queued.
    void Tap(float x, float y)
    {
        layer->OnEvent(qf::PointerPressEvent(x, y, 0));
        layer->OnEvent(qf::PointerReleaseEvent(x, y, 0));
        qf::MainThreadQueue::Get().Pump();
    }
    // Empty when the panel is closed, has no alert, or has one that is hidden, so comparing with a
    // message also proves that the box is visible.
    std::string AlertMessage() const
    {
        const auto& alert = Screen() ? Screen()->alert() : nullptr;
        if (!alert || !alert->isVisible())
            return {};
        return qf::StringToCString(alert->messageLabel()->text()).c_str();
    }
};

TEST(PVQViewController, APhoneStaysUprightAndATabletTurns)
{
    // `webView` is the expected frame in the panel's own coordinates, and `categoryBar` stands for
    // both bars, since the phone rows have both and the tablet rows neither.
    struct Case {
        int idiom;
        int width, height;
        qf::ui::InterfaceOrientation orientation;
        bool landscape;
        qf::ui::Rect webView;
        bool categoryBar;
    };
    // On the 480-point phone the page starts at 45 and is 384 high, so it ends at 429 and leaves
    // 51 points below it for the category bar. On the tablet the page fills the screen, and the
    // sides swap when it is turned.
    const Case cases[] = {
        {0, 320, 480, qf::ui::InterfaceOrientation::Portrait, false, qf::ui::MakeRect(0, 45, 320, 384), true},
        {0, 320, 480, qf::ui::InterfaceOrientation::LandscapeRight, false, qf::ui::MakeRect(0, 45, 320, 384), true},
        {1, 768, 1024, qf::ui::InterfaceOrientation::Portrait, false, qf::ui::MakeRect(0, 0, 768, 1024), false},
        {1, 768, 1024, qf::ui::InterfaceOrientation::LandscapeLeft, true, qf::ui::MakeRect(0, 0, 1024, 768), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.idiom * 10 + int(c.orientation));
        PanelScreens s(c.idiom, c.width, c.height);
        // The constructor set Portrait, so the case's orientation has to be set after it and
        // before Open(), which lays the panel out.
        qf::ui::Device::setStatusBarOrientation(c.orientation);
        ASSERT_EQ(s.Open(), 1);
        ASSERT_TRUE(s.PageShown());
        zorb::PVQPanelScreen* screen = s.Screen();
        EXPECT_EQ(screen->landscapeMode(), c.landscape);
        const qf::ui::Rect frame = screen->webView()->frame();
        EXPECT_EQ(frame.origin.y, c.webView.origin.y);
        EXPECT_EQ(frame.size.width, c.webView.size.width);
        EXPECT_EQ(frame.size.height, c.webView.size.height);
        EXPECT_EQ(screen->catBar() != nullptr, c.categoryBar);
        EXPECT_EQ(screen->navBar() != nullptr, c.categoryBar);
        // As bits, 30 is 2 + 4 + 8 + 16 and 6 is 2 + 4: the tablet allows all that the phone does
        // and two orientations more. The next check shows LandscapeLeft among those refused on the
        // phone.
        EXPECT_EQ(screen->supportedInterfaceOrientations(), c.idiom == 1 ? 30 : 6);
        EXPECT_EQ(screen->shouldAutorotateToInterfaceOrientation(qf::ui::InterfaceOrientation::LandscapeLeft),
                  c.idiom == 1);
        // The page is asked for the screen's size, and on a phone for the
        // bar's category.
        const std::string size = "&width=" + std::to_string(int(frame.size.width)) + "&height=" +
                                 std::to_string(int(c.landscape ? c.width : c.height));
        // A turned tablet asks for width=1024 and height=768. A phone asks for the full height of
        // 480, although its web view is 384 high. The count of 1 also rules out a second load of
        // the page.
        EXPECT_EQ(s.Asked(size), 1u) << size;
        EXPECT_EQ(s.Asked("&cat=you"), c.categoryBar ? 1u : 0u);
        EXPECT_EQ(s.window->rootViewController().get(), screen);
    }
}

// A phone's game held sideways: the upright panel is turned in its window,
// and a touch where a category shows reaches that category.
TEST(PVQViewController, AnUprightPanelInASidewaysWindowIsTurned)
{
    // The screen is 320 by 480 and the window 480 by 320, so the upright layout fits only when
    // turned by a quarter.
    PanelScreens s(0, 320, 480, 480, 320);
    ASSERT_EQ(s.Open(), 1);
    ASSERT_TRUE(s.PageShown());
    zorb::PVQPanelScreen* screen = s.Screen();
    // Everything the panel shows sits in a single content view, so one transform turns the bars
    // and the page together.
    ASSERT_EQ(screen->view()->subviews().size(), 1u);
    const std::shared_ptr<qf::ui::View>& content = screen->view()->subviews()[0];
    EXPECT_FALSE(content->transform().isIdentity());
    // (240, 160) is the middle of the 480 by 320 window. Turning about the centre keeps the
    // content aligned with the window, while the web view below still measures 320 across in its
    // own coordinates.
    EXPECT_EQ(content->center().x, 240);
    EXPECT_EQ(content->center().y, 160);
    EXPECT_EQ(screen->webView()->frame().size.width, 320);
    // Each of the five slots is 320 / 5 = 64 wide, so 2.5 slots is 160, the middle of the third,
    // and 25 is half the bar's height. With no target view the point comes out in the window's
    // coordinates, which is what Tap expects.
    const qf::ui::Point hot =
        screen->catBar()->convertPointToView(qf::ui::Point{320.0f / 5 * 2.5f, 25}, nullptr);
    EXPECT_GT(hot.x, 0);
    EXPECT_LT(hot.x, 480);
    s.Tap(hot.x, hot.y);
    // This proves that touches are converted back through the transform. A touch read without the
    // turn would miss the third slot.
    EXPECT_EQ(screen->catBar()->currentCategory(), "hot");
}

TEST(PVQViewController, ThePageIsKeptWithItsImagesUnderTheirMD5Names)
{
    PanelScreens s;
    ASSERT_EQ(s.Open(), 1);
    ASSERT_TRUE(s.PageShown());
    // The quotes belong to this address, as the page's style spells it, while the two below come
    // from src attributes and have none.
    const std::string banner = "'" + s.base + "/assets/moregames/banner.png'";
    const std::string boat = s.base + "/assets/moregames/boat.png";
    const std::string missing = s.base + "/assets/moregames/missing.png";
    // The images arrive separately, and each one changes the copy when it lands, so the wait is
    // for both names to appear in it.
    ASSERT_TRUE(PumpUntil([&] {
        const auto& copy = zorb::MTXPVQ_CachedPage();
        return copy && copy->find("images/" + zorb::PVQImageFileName(boat)) != std::string::npos &&
               copy->find("images/" + zorb::PVQImageFileName(banner)) != std::string::npos;
    }));
    EXPECT_EQ(zt::ReadFile(s.ImagePath(banner)), "banner bytes");
    EXPECT_EQ(zt::ReadFile(s.ImagePath(boat)), "boat bytes");
    // The request is counted on arrival. Waiting for it makes sure that the fetch was really tried
    // before the checks below say that it left no file.
    ASSERT_TRUE(PumpUntil([&] { return s.Asked("missing.png") == 1; }));
    qf::MainThreadQueue::Get().Pump();
    // Taken by value, because the panel's copy is dropped and loaded again further down and the
    // two texts are then compared.
    const std::string copy = *zorb::MTXPVQ_CachedPage();
    EXPECT_NE(copy.find("url('images/" + zorb::PVQImageFileName(banner) + "')"), std::string::npos) << copy;
    EXPECT_NE(copy.find("src=\"images/" + zorb::PVQImageFileName(boat) + "\""), std::string::npos) << copy;
    // The image that could not be fetched keeps its address, never a file
    // that is not there.
    EXPECT_FALSE(std::filesystem::exists(s.ImagePath(missing)));
    EXPECT_NE(copy.find("src=\"" + missing + "\""), std::string::npos) << copy;
    // The page's code never runs from the copy.
    EXPECT_EQ(copy.find("steal()"), std::string::npos);
    EXPECT_EQ(copy.find("onload"), std::string::npos);

    // Closing saves the copy; a second opening fetches no saved image again.
    EXPECT_EQ(zorb::MTXPVQ_ExitMoreGames(), 1);
    // Forgetting the copy in memory before StartUp means that the text compared below can only
    // have come from storage.
    zorb::MTXPVQ_SetCachedPage(std::nullopt);
    zorb::MTXPVQ_StartUp();
    ASSERT_TRUE(zorb::MTXPVQ_CachedPage().has_value());
    EXPECT_EQ(*zorb::MTXPVQ_CachedPage(), copy);
    ASSERT_EQ(s.Open(), 1);
    ASSERT_TRUE(s.PageShown());
    // The missing image has no file, so each opening asks for it again. Its second request shows
    // that the second opening has got as far as fetching images, and the two counts below then
    // mean that the saved ones were skipped.
    ASSERT_TRUE(PumpUntil([&] { return s.Asked("missing.png") == 2; }));
    EXPECT_EQ(s.Asked("boat.png"), 1u);
    EXPECT_EQ(s.Asked("banner.png"), 1u);
}

TEST(PVQViewController, AFailedPageShowsTheAlertAndTheLocalCopy)
{
    // These fail in different ways: "http-error" answers 200 with a page that says "HTTP ERROR",
    // "fail" answers 500, and "offline" closes the connection. All three have to end in the same
    // alert and the same copy.
    for (const char* variant : {"http-error", "fail", "offline"}) {
        SCOPED_TRACE(variant);
        PanelScreens s;
        s.SetPage(variant);
        // Set before Open() so the panel has something to fall back on. The text has no links,
        // which is why the wait below asks for showingLocalData() and not PageShown().
        zorb::MTXPVQ_SetCachedPage(std::string("<p>The games seen last</p>"));
        ASSERT_EQ(s.Open(), 1);
        ASSERT_TRUE(PumpUntil([&] { return s.Screen()->showingLocalData(); }));
        EXPECT_EQ(s.AlertMessage(), "Could not load");
        // Over the panel, which was shown again under it.
        EXPECT_EQ(s.window->subviews().back(), s.Screen()->alert());
        EXPECT_EQ(s.Screen()->webView()->text(), "The games seen last");
        // The copy refers to its pictures as "images/" and a name, so the base has to be the
        // folder above "images", with the closing slash, for those to resolve.
        EXPECT_EQ(s.Screen()->webView()->baseAddress(), "file://" + zorb::GetPreferenceFolder(true) + "/");
        // The failed page never becomes the copy.
        EXPECT_EQ(*zorb::MTXPVQ_CachedPage(), "<p>The games seen last</p>");
        EXPECT_TRUE(zorb::MTXPVQ_Controller()->alertPresent);
        // The box holds the panel open until it is dismissed.
        s.Screen()->backAction();
        EXPECT_TRUE(zorb::MTXPVQ_IsShowingMoreGames());
        // Dismissing the box clears `alertPresent`, and from then on the panel may close again. It
        // stays open here because there is a page under the box.
        s.Screen()->alert()->dismissWithClickedButtonIndex(0, false);
        EXPECT_FALSE(zorb::MTXPVQ_Controller()->alertPresent);
        EXPECT_TRUE(zorb::MTXPVQ_IsShowingMoreGames());
    }
}

TEST(PVQViewController, WithoutNetworkTheCopyThenTheBundlePageIsShownElseThePanelCloses)
{
    struct Case {
        const char* name;
        bool copy;
        bool bundlePage;
        std::string shown;
    };
    // The rows take away one fallback at a time. The first has both and must prefer the copy, the
    // second leaves the bundled page, and the third leaves nothing, so an empty `shown` stands for
    // the panel closing.
    const Case cases[] = {
        {"copy", true, true, "The games seen last"},
        {"bundle page", false, true, "The bundled games"},
        {"neither", false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PanelScreens s;
        // Set before Open(), which reads the network type; the screen reports the same "N" below.
        s.core.wire.networkType = "N";
        if (c.copy)
            zorb::MTXPVQ_SetCachedPage(std::string("<p>The games seen last</p>"));
        if (!c.bundlePage)
            std::filesystem::remove(s.bundle + "/static.html");
        // No wait follows, because without a network the alert and the page are in place when
        // Open() returns.
        ASSERT_EQ(s.Open(), 1);
        zorb::PVQPanelScreen* screen = s.Screen();
        EXPECT_EQ(screen->connectionType(), "N");
        EXPECT_EQ(s.AlertMessage(), "No network");
        EXPECT_EQ(screen->catBar(), nullptr);
        EXPECT_EQ(s.Asked("moregames.jsp"), 0u);
        // With nothing to show, the screen notes that it has to close but stays up, so that the
        // player can read the alert first.
        EXPECT_EQ(screen->mustGoBack(), c.shown.empty());
        if (!c.shown.empty()) {
            EXPECT_EQ(screen->webView()->text(), c.shown);
            // The page takes the category bar's room.
            EXPECT_EQ(screen->webView()->frame().size.height, 480 - 96 + 50);
        }
        // In the last case this closes the panel and reports its exit, so `screen` must not be
        // used after this line.
        screen->alert()->dismissWithClickedButtonIndex(0, false);
        EXPECT_EQ(zorb::MTXPVQ_IsShowingMoreGames(), !c.shown.empty());
        EXPECT_EQ(s_PanelEvents, c.shown.empty() ? std::vector<int>{zorb::Event_MoreGamesExit} : std::vector<int>{});
    }
}

TEST(PVQViewController, TappedLinksAreCountedAndOpenedOutsideOnce)
{
    PanelScreens s;
    ASSERT_EQ(s.Open(), 1);
    ASSERT_TRUE(s.PageShown());
    // The page writes "&amp;", and the link's address has it decoded to "&".
    const std::string featured = s.base + "/games/boat?p=2001&ft=1&cat=new";
    const std::string sidebar = s.base + "/games/garden?p=2002&sb=3";

    // The telemetry post's answer opens the link; its timer finds it gone.
    EXPECT_FALSE(s.TapLink("cat=new"));
    // The ft=1 link is counted as 30017, with the game 2001 taken from its p parameter. The
    // category is the bar's "you", not the cat=new written in the link.
    EXPECT_EQ(EventsOf(30017), (std::vector<Event>{{"12", "2001", "13", "you"}}));
    EXPECT_TRUE(zorb::MTXPVQ_Controller()->openingBrowser);
    EXPECT_TRUE(s.opened.empty());
    // The handler is called directly in place of a real answer to the post, so the test decides
    // when the link opens.
    zorb::PVQMTXEventHandler(zorb::Event_PostEventsDone, 0, Value());
    EXPECT_EQ(s.opened, (std::vector<std::string>{featured}));
    EXPECT_FALSE(zorb::MTXPVQ_Controller()->openingBrowser);
    // The full delay passes after the link has already been opened, which would bring up a second
    // opening if the timer still held it.
    s.core.Advance(zorb::kPVQOpenLinkSeconds);
    EXPECT_EQ(s.opened.size(), 1u);

    // Without an answer, the timer opens it after 3 seconds; a late answer
    // finds nothing.
    EXPECT_FALSE(s.TapLink("sb=3"));
    // The sb=3 link is counted as 30018, and its second pair carries the 3 from that parameter in
    // place of a category.
    EXPECT_EQ(EventsOf(30018), (std::vector<Event>{{"12", "2002", "15", "3"}}));
    // Half a second short of the delay nothing may open; the next half second completes it.
    s.core.Advance(zorb::kPVQOpenLinkSeconds - 0.5);
    EXPECT_EQ(s.opened.size(), 1u);
    s.core.Advance(0.5);
    EXPECT_EQ(s.opened, (std::vector<std::string>{featured, sidebar}));
    zorb::PVQMTXEventHandler(zorb::Event_PostEventsError, 0, Value());
    EXPECT_EQ(s.opened.size(), 2u);

    // A plain game link, and a link that is not the web's: both counted,
    // but only the web's leaves the game.
    EXPECT_FALSE(s.TapLink("garden?p=2002"));
    zorb::PVQMTXEventHandler(zorb::Event_PostEventsDone, 0, Value());
    EXPECT_EQ(s.opened.size(), 3u);
    // This link has no p parameter, so its event has an empty game value, which sorts ahead of
    // "2002" in the list below.
    EXPECT_FALSE(s.TapLink("store/specials"));
    // Read before the clock moves on: the core's tick posts what it keeps.
    EXPECT_EQ(EventsOf(30002), (std::vector<Event>{{"12", "", "13", "you"}, {"12", "2002", "13", "you"}}));
    zorb::PVQMTXEventHandler(zorb::Event_PostEventsDone, 0, Value());
    // Both ways of opening a link have now had their chance, the answer above and the timer here,
    // and the count stays at 3.
    s.core.Advance(zorb::kPVQOpenLinkSeconds);
    EXPECT_EQ(s.opened.size(), 3u);
    EXPECT_FALSE(zorb::MTXPVQ_Controller()->openingBrowser);

    // The page's own load with a numbered fragment counts the section.
    EXPECT_TRUE(s.Screen()->webViewShouldStartLoadWithRequest(*s.Screen()->webView(), s.base + "/page#2",
                                                              qf::ui::WebViewNavigationType::Other));
    // The 2 is the number after "#" in the address. The load itself is allowed, unlike the taps
    // above.
    EXPECT_EQ(EventsOf(30004), (std::vector<Event>{{"12", "2", "13", "you"}}));
}

TEST(PVQViewController, TheBackLinkClosesThePanelWithoutLoading)
{
    PanelScreens s;
    ASSERT_EQ(s.Open(), 1);
    ASSERT_TRUE(s.PageShown());
    // Not while a tapped game is on its way out.
    EXPECT_FALSE(s.TapLink("cat=new"));
    // The first tap left `openingBrowser` set, so the back link is refused and the panel stays
    // until the delay has run and the game's link has been opened.
    EXPECT_FALSE(s.TapLink("back()"));
    EXPECT_TRUE(zorb::MTXPVQ_IsShowingMoreGames());
    s.core.Advance(zorb::kPVQOpenLinkSeconds);

    const std::string shown = s.Screen()->webView()->requestAddress();
    // Holding the web view keeps it alive after the panel closes, so its address can still be
    // compared. An unchanged address shows that "back()" was never loaded as a page.
    std::shared_ptr<qf::ui::WebView> webView = s.Screen()->webView();
    EXPECT_FALSE(s.TapLink("back()"));
    EXPECT_EQ(webView->requestAddress(), shown);
    EXPECT_FALSE(zorb::MTXPVQ_IsShowingMoreGames());
    EXPECT_EQ(zorb::MTXPVQ_Controller(), nullptr);
    EXPECT_EQ(s_PanelEvents, std::vector<int>{zorb::Event_MoreGamesExit});
    // The game has its window back.
    EXPECT_EQ(s.window->rootViewController(), nullptr);
    // Runs what the closing left on the queue while the fixture's objects still exist.
    qf::MainThreadQueue::Get().Pump();
}

TEST(PVQViewController, TheCategoryBarLoadsAnotherCategoryOnce)
{
    PanelScreens s;
    ASSERT_EQ(s.Open(), 1);
    ASSERT_TRUE(s.PageShown());
    // Slots are 64 wide, so slot * 2.5 is 160, in the middle of the third. The bar is 50 high at
    // the bottom, which puts its middle at y = 455.
    const float slot = 320.0f / 5;
    const float y = 480 - 25;
    // "hot" is the third slot.
    s.Tap(slot * 2.5f, y);
    EXPECT_EQ(s.Screen()->catBar()->currentCategory(), "hot");
    // The first pair is the chosen category, and the second repeats the "store" passed to Open().
    EXPECT_EQ(EventsOf(30005), (std::vector<Event>{{"13", "hot", "4", "store"}}));
    ASSERT_TRUE(PumpUntil([&] { return s.Asked("&cat=hot") == 1; }));
    for (size_t i = 0; i < zorb::PVQCatBar::kCategories; ++i)
        EXPECT_EQ(s.Screen()->catBar()->button(i).buttonPressed(), i == 2) << i;
    // The current category again only redraws.
    s.Tap(slot * 2.1f, y);
    // 2.1 slots is 134.4, still inside the third slot's 128 to 192. The current category is
    // neither counted again nor, as checked below, requested again.
    EXPECT_EQ(EventsOf(30005).size(), 1u);
    ASSERT_TRUE(s.PageShown());
    EXPECT_EQ(s.Asked("&cat=hot"), 1u);
    // The last slot is "soon"; the tapped game's category is the bar's.
    s.Tap(slot * 4.9f, y);
    // 4.9 slots is 313.6, near the right end of the last slot, which runs from 256 to 320.
    EXPECT_EQ(s.Screen()->catBar()->currentCategory(), "soon");
    ASSERT_TRUE(PumpUntil([&] { return s.Asked("&cat=soon") == 1; }));
    ASSERT_TRUE(s.PageShown());
    EXPECT_FALSE(s.TapLink("cat=new"));
    EXPECT_EQ(EventsOf(30017), (std::vector<Event>{{"12", "2001", "13", "soon"}}));
}

// Binding and presenting do nothing: the test's offscreen context is already there, and the frame
// is read back instead of being put on a screen.
class PanelBinder : public qf::gles::ContextBinder {
public:
    void Bind() override {}
    void Present(const qf::Ref<qf::prism::IRenderBuffer>&) override {}
};

// The game below the panel: grey all over.
class GreyGame : public qf::scene2d_new::Scene2DLayer {
public:
    // The grey of 128 is a backdrop the checks can tell apart: too bright for the page's black,
    // which must sum to less than 30, and too dark for LightPixels, which counts above 150.
    GreyGame(int width, int height) : Scene2DLayer("GreyGame")
    {
        auto fill = std::make_shared<qf::scene2d_new::Rect>(true);
        fill->SetColor(qf::Color(128, 128, 128, 255));
        fill->SetBox(0, 0, float(width), float(height), false);
        auto root = std::make_shared<qf::scene2d_new::Group>();
        root->SetBox(0, 0, float(width), float(height), false);
        root->AppendChild(fill);
        SetRoot(root);
    }
};

// Plain ints, so the three channels can be added up without wrapping and print as numbers when a
// check fails.
struct Pixel {
    int r, g, b;
};

// The window drawn over the game on Mesa, pixel by pixel.
class PanelFrame {
public:
    // Draws a single frame and keeps its pixels, so an object of this class stays usable after the
    // renderer is gone. It needs a current GL context for as long as the constructor runs.
    PanelFrame(const std::shared_ptr<qf::ui::Window>& window, int width, int height) : m_Width(width)
    {
        // Declared before the renderer, which holds its address, so that it also outlives the
        // renderer.
        PanelBinder binder;
        boost::intrusive_ptr<m3g::OpenGLESRenderer> renderer = new m3g::OpenGLESRenderer(&binder);
        auto frame = renderer->CreateFrameBuffer();
        frame->SetColorBuffer(renderer->CreateColorRenderBuffer(width, height, 0));
        frame->SetDepthBuffer(renderer->CreateDepthRenderBuffer(width, height, 16, 0));
        boost::intrusive_ptr<m3g::Background> background = new m3g::Background();
        background->SetColor(static_cast<int>(0xFF000000u));
        qf::LayerStack stack;
        stack.Push(std::make_shared<GreyGame>(width, height));
        // An overlay lies above the pushed layers, so the window covers the grey game wherever the
        // panel is opaque.
        stack.PushOverlay(std::make_shared<qf::ui::WindowLayer>(window));
        // The layers get their size first, then one update, and only then are they prepared and
        // drawn.
        stack.SetSize(width, height);
        stack.OnUpdate(qf::Timestep(16));
        renderer->Bind(frame);
        renderer->Clear(background.get());
        stack.Prepare(renderer);
        stack.Draw(renderer);
        renderer->Release();
        m_Read = renderer->ReadPixels(frame, m_Pixels);
        // The references are dropped before the collection, so that the GL objects they held can
        // be freed while the context still exists.
        renderer.reset();
        frame.reset();
        qf::gles::ContextBinder::CollectGarbage();
    }
    bool IsRead() const { return m_Read; }
    Pixel At(int x, int y) const
    {
        // Red is in the top byte and the lowest is left out. 0x24406CFF gives 0x24, 0x40 and 0x6C.
        const uint32_t packed = m_Pixels.GetPixel(x, y);
        return {int(packed >> 24), int(packed >> 16 & 0xFF), int(packed >> 8 & 0xFF)};
    }
    // Pixels of the page's light text in a band of rows.
    int LightPixels(int fromY, int toY) const
    {
        // Looks at green alone, which is enough for light text on black. The row `toY` itself is
        // not counted.
        int count = 0;
        for (int y = fromY; y < toY; ++y)
            for (int x = 0; x < m_Width; ++x)
                count += At(x, y).g > 150 ? 1 : 0;
        return count;
    }

private:
    int m_Width;
    qf::m3g::FramePixels m_Pixels;
    // False until the pixels have been read, so a test has to ask IsRead() before it trusts At().
    bool m_Read = false;
};

// The panel as the game shows it, with the build's own pictures, strings
// and bundled page: the page between its bars, then its offline copy under
// the alert.
TEST(PVQViewOnMesa, ThePageAndItsOfflineCopyAreDrawnInThePanelsFrame)
{
    // A small phone: an offscreen frame is at most 256 pixels a side.
    constexpr int kWidth = 200;
    constexpr int kHeight = 256;
    // The build's fonts, rasterised by the host's bitmap drawing.
    qf::VFS::GetVFS()->Mount(std::make_shared<qf::PosixFileSystem>(), ZT_PUBLISHED_CONTENT_DIR, "/published");
    qf::GlyphBuffer::SetDefaultContextFactory(&qf::IGraphicsContext::Create);
    // Declared outside the loop, so the context outlasts the fixtures and frames made inside it.
    zt::OffscreenGL gl{2, kWidth, kHeight};
    ASSERT_TRUE(gl.IsReady());
    for (const bool offline : {false, true}) {
        SCOPED_TRACE(offline ? "offline copy" : "page");
        PanelScreens s(0, kWidth, kHeight);
        // Replaces the fixture's small bundle with the published one. This has to come before
        // Open(), which loads the strings and pictures.
        zorb::SetPanelBundleFolder(std::string("@") + ZT_PUBLISHED_CONTENT_DIR + "/zorb");
        if (offline) {
            s.core.wire.networkType = "N";
            // This copy contains a link because PageShown(), used for both cases, waits for one.
            zorb::MTXPVQ_SetCachedPage(std::string("<p>The games seen last</p><p><a href=\"http://g.test/?p=1\">"
                                                   "Party Boat</a></p><p>Garden Days</p>"));
        }
        ASSERT_EQ(s.Open(), 1);
        ASSERT_TRUE(s.PageShown());
        const PanelFrame frame(s.window, kWidth, kHeight);
        ASSERT_TRUE(frame.IsRead());
        // The top bar's picture, its title and logo in the middle.
        const Pixel bar = frame.At(45, 40);
        EXPECT_EQ(bar.r, 0x24);
        EXPECT_EQ(bar.g, 0x40);
        EXPECT_EQ(bar.b, 0x6c);
        const Pixel logo = frame.At(kWidth / 2, 13);
        EXPECT_GT(logo.r, 200) << "the logo";
        // The page's text on the web view's black.
        EXPECT_GT(frame.LightPixels(46, 120), 50);
        // Four rows from the bottom, this point falls on the category bar when the page is online
        // and on the page when it is not.
        const Pixel bottom = frame.At(3, kHeight - 4);
        if (!offline) {
            // Row 198 is just above the 50-point bar, which starts at 206, and the column is close
            // to the right edge, away from the text.
            const Pixel page = frame.At(kWidth - 2, kHeight - 58);
            EXPECT_LT(page.r + page.g + page.b, 30) << "the web view";
            // The category bar's picture.
            EXPECT_EQ(bottom.r, 0x1c);
            EXPECT_EQ(bottom.g, 0x2a);
            EXPECT_EQ(bottom.b, 0x40);
        } else {
            // The page takes the bar's room; the alert lies over the middle.
            EXPECT_LT(bottom.r + bottom.g + bottom.b, 30);
            // The middle row near the left edge falls on the alert's box. Little red with clearly
            // more blue matches neither the black page nor the grey game.
            const Pixel box = frame.At(5, kHeight / 2);
            EXPECT_LT(box.r, 40);
            EXPECT_GT(box.b, 50);
        }
    }
}

} // namespace
