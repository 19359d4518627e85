// The more-games panel's controller: opening and closing answers, its strings
// in the player's language or English, the offline page copy kept across
// runs only once the images are done, and the device's guest login against
// the dev services' more-games service, sent after each direction answer
// until one succeeds.
#include "zorb/store/MoreGamesPanel.h"

#include "zorb/core/CoreRoutines.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/CoreUserInfo.h"
#include "zorb/core/DeviceIdentity.h"
#include "zorb/core/Preferences.h"
#include "zorb/core/ServerAddresses.h"
#include "zorb/core/ValueArchive.h"
#include "zorb/store/MTXStore.h"
#include "zorb/store/PVQController.h"
#include "zorb/store/PVQImageLoader.h"
#include "zorb/store/PVQLogin.h"
#include "zorb/wire/ResponseHandling.h"

#include "ConsoleText.h"
#include "DevServicesRouter.h"
#include "HttpService.h"
#include "ScriptedZorbWire.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

namespace {

using zorb::Value;

// What a panel screen was asked to do, in order.
struct ScreenCalls {
    std::vector<std::string> calls;
};

// Each opening makes a new screen, but all of them write to the log owned by the test, so the
// calls of a screen can still be read after the panel has closed and dropped it.
class RecordingScreen : public zorb::PVQViewController {
public:
    // Holds a reference only, so the log must outlive the screen.
    explicit RecordingScreen(ScreenCalls& log) : m_Log(log) {}
    void initPVQView(zorb::PVQController&) override { m_Log.calls.push_back("init"); }
    void ShowInWindow() override { m_Log.calls.push_back("show"); }
    void RemoveFromWindow() override { m_Log.calls.push_back("remove"); }
    void displayWebView(const std::string& url) override { m_Log.calls.push_back("load " + url); }
    void openTargetURL() override { m_Log.calls.push_back("open link"); }
    void savePageCopy() override { m_Log.calls.push_back("save page"); }
    // These sizes are fixed because the page address test expects them back as width=320 and
    // height=480.
    double GetWidth() const override { return 320; }
    double GetHeight() const override { return 480; }

private:
    ScreenCalls& m_Log;
};

struct PanelEvent {
    int event;
    int requestId;
};
// RecordPanelEvent is a plain function with nowhere to keep state, so its events land in this
// shared list, and each Panel clears it when constructed.
std::vector<PanelEvent> s_PanelEvents;
void RecordPanelEvent(int event, int requestId, const Value&)
{
    s_PanelEvents.push_back({event, requestId});
}

// A fresh core and panel, the panel's bundle files in a folder of the test's.
struct Panel {
    // Declared first, so it is built before the other members and destroyed after them; the reset
    // calls in the destructor still run with the core alive.
    zt::ZorbCoreHarness core;
    std::string root = zt::MakeTempDir("panel");
    std::string bundle = root + "/bundle";
    ScreenCalls screen;
    // The log lines checked are the SDK's debug output.
    bool debugOutput = zorb::IsDebugOutputEnabled();

    Panel()
    {
        zorb::SetDebugOutputEnabled(true);
        std::filesystem::create_directories(bundle);
        zorb::ResetMoreGamesPanel();
        // The controller appends "/" and a file name to this string, while WriteStrings reaches
        // the same files by the plain path without the "@".
        zorb::SetPanelBundleFolder("@" + bundle);
        s_PanelEvents.clear();
    }
    ~Panel()
    {
        // The installed factory captures this Panel's address, so it has to be taken out before
        // the members are destroyed.
        zorb::SetPVQViewFactory({});
        zorb::ResetMoreGamesPanel();
        // An empty folder brings back the default kPanelBundleFolder.
        zorb::SetPanelBundleFolder({});
        zorb::SetDebugOutputEnabled(debugOutput);
    }
    void InstallScreens()
    {
        zorb::SetPVQViewFactory([this] { return std::make_unique<RecordingScreen>(screen); });
    }
    int Enter(const std::string& language)
    {
        // The distinct numbers let a test tell where each value ends up: 41 comes back as the
        // request id of the exit event, 4242 as deviceId, 2001 as sellid, 7 as the game id and
        // "store" as the context.
        return zorb::MTXPVQ_EnterMoreGames(41, 4242, 1001, 2001, language, "1.0.0", 7, "store");
    }
    // The strings file as the panel reads it: UTF-16, little-endian after
    // its byte-order mark unless `bigEndian`.
    void WriteStrings(const std::string& json, bool bigEndian = false)
    {
        // The comment line and the blanks around "=" are deliberate: the configuration reader has
        // to skip the one and trim the others before it finds strings.txt.
        zt::WriteFile(bundle + "/pvqconfig_iphone.plist", "# the panel's strings\nStringsFile = strings.txt\n");
        std::string bytes = bigEndian ? std::string("\xFE\xFF", 2) : std::string("\xFF\xFE", 2);
        for (unsigned char c : json) {
            // The fixtures are ASCII, but for the one two-unit character.
            if (bigEndian) {
                // Each ASCII character becomes one unit with a zero high byte: 'M' (4D) is written
                // 00 4D here and 4D 00 in the little-endian branch.
                bytes += '\0';
                bytes += char(c);
            } else {
                bytes += char(c);
                bytes += '\0';
            }
        }
        zt::WriteFile(bundle + "/strings.txt", bytes);
    }
};

TEST(PVQPanel, OpensOnlyWithAScreenAndClosesOnceWithItsEvent)
{
    // No screen factory is installed yet, so the controller cannot be made: entering answers 0,
    // and exiting answers 0 without an event.
    Panel panel;
    zorb::MTXPVQ_RegisterHandler(&RecordPanelEvent);
    EXPECT_EQ(panel.Enter("en"), 0);
    EXPECT_FALSE(zorb::MTXPVQ_IsShowingMoreGames());
    EXPECT_EQ(zorb::MTXPVQ_ExitMoreGames(), 0);
    EXPECT_TRUE(s_PanelEvents.empty());
    // Resuming with no panel open has no result to check; the call just has to return.
    zorb::MTXPVQ_ResumeMoreGames();

    panel.InstallScreens();
    EXPECT_EQ(panel.Enter("en"), 1);
    EXPECT_TRUE(zorb::MTXPVQ_IsShowingMoreGames());
    ASSERT_NE(zorb::MTXPVQ_Controller(), nullptr);
    EXPECT_EQ(zorb::MTXPVQ_Controller()->mGameId, 7);
    EXPECT_EQ(zorb::MTXPVQ_Controller()->mContext, "store");
    // "init" comes from enterPVQ, then refreshView removes the screen before it shows it, which is
    // why a first opening also logs a "remove".
    EXPECT_EQ(panel.screen.calls, (std::vector<std::string>{"init", "remove", "show"}));
    // A post's answer opens the tapped link.
    zorb::PVQMTXEventHandler(zorb::Event_PostEventsDone, 9, Value());
    // The answer carries request id 9, not the panel's 41, and still reaches the open screen.
    EXPECT_EQ(panel.screen.calls.back(), "open link");

    EXPECT_EQ(zorb::MTXPVQ_ExitMoreGames(), 1);
    EXPECT_FALSE(zorb::MTXPVQ_IsShowingMoreGames());
    EXPECT_EQ(zorb::MTXPVQ_Controller(), nullptr);
    // An ASSERT, because the next lines index the list and must not run on an empty one.
    ASSERT_EQ(s_PanelEvents.size(), 1u);
    EXPECT_EQ(s_PanelEvents[0].event, zorb::Event_MoreGamesExit);
    EXPECT_EQ(s_PanelEvents[0].requestId, 41);
    // exitPVQ saves the page copy first and takes the screen away last.
    EXPECT_EQ(panel.screen.calls.back(), "remove");
    // The second exit finds no controller, so it answers 0 and the event count stays at one.
    EXPECT_EQ(zorb::MTXPVQ_ExitMoreGames(), 0);
    EXPECT_EQ(s_PanelEvents.size(), 1u);
}

// Each opening of the panel is recorded as telemetry with the context it was
// opened from; an opening without a screen records nothing.
TEST(PVQPanel, EachOpeningIsRecordedWithItsContext)
{
    Panel panel;
    // Collects the contexts of the recorded openings in entry order, passing over telemetry of
    // other types.
    const auto openings = [] {
        std::vector<std::string> contexts;
        for (const auto& entry : zorb::mtxUserInfo().m_TrackingData.Entries())
            if (entry.second.TextOf("eventType") == "30001") {
                // EXPECT and not ASSERT: a failing ASSERT does a plain return, which does not
                // compile in a lambda that returns a value.
                EXPECT_EQ(entry.second.TextOf("eventKeyType01"), "4");
                contexts.push_back(entry.second.TextOf("eventValue01"));
            }
        return contexts;
    };
    // A failed opening ends before enterPVQ, where the telemetry is recorded.
    ASSERT_EQ(panel.Enter("en"), 0);
    EXPECT_TRUE(openings().empty());
    panel.InstallScreens();
    ASSERT_EQ(panel.Enter("en"), 1);
    EXPECT_EQ(openings(), (std::vector<std::string>{"store"}));
}

TEST(PVQPanel, ThePageAddressCarriesTheIdentityValues)
{
    Panel panel;
    panel.InstallScreens();
    // Nothing has to listen on this port, as the recording screen notes the address without
    // fetching it.
    zorb::SetServerBase(zorb::ZorbService::Pvq, "http://127.0.0.1:9");
    ASSERT_EQ(panel.Enter("fr"), 1);
    zorb::MTXPVQ_Controller()->loadWeb("all");
    // A reference into the call log; another screen call could move the strings, so none may be
    // made while it is in use.
    const std::string& load = panel.screen.calls.back();
    // rfind with position 0 tests for a prefix. The prefix stops at "country=" because the country
    // comes from the environment of the machine running the test, and the check below picks up
    // again after the device id.
    EXPECT_EQ(load.rfind("load http://127.0.0.1:9/tarnix-iphone-gameframe/moregames.jsp?gameid=7&gamelocale=fr&country=", 0), 0u)
        << load;
    EXPECT_NE(load.find("&sellid=2001&width=320&height=480&deviceId=4242&cat=all"), std::string::npos) << load;
    // The destructor body of Panel does not undo the base set above, so it is put back here.
    zorb::ResetServerAddresses("dev");
}

TEST(PVQPanel, StringsComeInThePlayersLanguageOrEnglish)
{
    // The nesting the reader expects: "strings" is a list of dictionaries, each naming a language
    // whose value is again a list, and the first element of that list holds the texts.
    const std::string both = R"({"strings":[{"en":[{"MoreStr":"More","GamesStr":"Games"}]},)"
                             R"({"fr":[{"MoreStr":"Plus de","GamesStr":"jeux"}]}]})";
    struct Case {
        const char* name;
        std::string json;
        bool bigEndian;
        const char* language;
        std::optional<std::string> more;
    };
    // The last three cases fail at different steps: no "de" and no "en" entry, text that does not
    // parse, and a "strings" value that is a dictionary where a list is required. All three still
    // open the panel and leave the string unset.
    const Case cases[] = {
        {"the player's language", both, false, "fr", "Plus de"},
        {"no entry of it: English", both, false, "de", "More"},
        {"big-endian", both, true, "fr", "Plus de"},
        {"neither", R"({"strings":[{"fr":[{"MoreStr":"Plus de"}]}]})", false, "de", std::nullopt},
        {"not JSON", "strings", false, "en", std::nullopt},
        {"a list that is no list", R"({"strings":{"en":[{"MoreStr":"More"}]}})", false, "en", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh Panel for each case, so that no strings file or controller carries over from the
        // one before.
        Panel panel;
        panel.InstallScreens();
        panel.WriteStrings(c.json, c.bigEndian);
        ASSERT_EQ(panel.Enter(c.language), 1);
        EXPECT_EQ(zorb::MTXPVQ_Controller()->getString("MoreStr"), c.more);
    }
    {
        SCOPED_TRACE("no configuration");
        Panel panel;
        panel.InstallScreens();
        ASSERT_EQ(panel.Enter("en"), 1);
        EXPECT_EQ(zorb::MTXPVQ_Controller()->getString("MoreStr"), std::nullopt);
    }
    {
        SCOPED_TRACE("a configuration that names a file outside the bundle");
        Panel panel;
        panel.InstallScreens();
        panel.WriteStrings(both);
        // The file really exists at the place the configuration points to, so a missing string
        // shows that the name was refused and not that the file was absent.
        std::filesystem::copy_file(panel.bundle + "/strings.txt", panel.root + "/strings.txt");
        zt::WriteFile(panel.bundle + "/pvqconfig_iphone.plist", "StringsFile=../strings.txt\n");
        ASSERT_EQ(panel.Enter("en"), 1);
        EXPECT_EQ(zorb::MTXPVQ_Controller()->getString("MoreStr"), std::nullopt);
    }
}

TEST(PVQPanel, Utf16ReadsSurrogatePairsAndRefusesBrokenText)
{
    // The lengths are given because the texts contain zero bytes, which would otherwise end them
    // early. Here the units 0041 and D83D DE00 give "A" and U+1F600, the latter as four UTF-8
    // bytes.
    EXPECT_EQ(zorb::Utf16ToUtf8(std::string("\xFF\xFE\x41\x00\x3D\xD8\x00\xDE", 8)), "A\xF0\x9F\x98\x80");
    // Without a byte-order mark the bytes are read little-endian: E9 00 is U+00E9, in UTF-8 C3 A9.
    EXPECT_EQ(zorb::Utf16ToUtf8(std::string("\x41\x00\xE9\x00", 4)), "A\xC3\xA9");
    // Three bytes cannot be whole units. The next two lines cover a high surrogate followed by an
    // ordinary character and a low surrogate standing alone.
    EXPECT_EQ(zorb::Utf16ToUtf8(std::string("\x41\x00\x42", 3)), std::nullopt);
    EXPECT_EQ(zorb::Utf16ToUtf8(std::string("\x3D\xD8\x41\x00", 4)), std::nullopt);
    EXPECT_EQ(zorb::Utf16ToUtf8(std::string("\x00\xDE", 2)), std::nullopt);
}

TEST(PVQPanel, ThePageCopyIsSavedOnlyOnceTheImagesAreDoneAndReadAtTheNextStart)
{
    Panel panel;
    panel.InstallScreens();
    const std::string file = zorb::GetPreferenceFolder(true) + "/cachedPage";
    {
        zt::ConsoleText console;
        // Nothing has been cached yet, so going to the background has no page to write and says so
        // in the log.
        zorb::MTXPVQ_EnterBackground();
        EXPECT_NE(console.m_Text.find("\\__ did not save!"), std::string::npos);
    }
    ASSERT_EQ(panel.Enter("en"), 1);
    zorb::MTXPVQ_SetCachedPage("<p>games</p>");
    zorb::MTXPVQ_Save(false);
    EXPECT_FALSE(std::filesystem::exists(file)) << "the images are not done";
    // Set by hand, since no image is queued in this test; it is the one thing that changes between
    // the refused save and the one that writes the file.
    zorb::MTXPVQ_ImageLoader()->setImgLoadingFinished(true);
    zorb::MTXPVQ_Save(true);
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(zorb::MTXPVQ_CachedPage(), std::nullopt) << "dropped when asked";

    // Clears the copy held in memory, so the page found after StartUp must have come from the
    // file.
    zorb::ResetMoreGamesPanel();
    zorb::MTXPVQ_StartUp();
    EXPECT_EQ(zorb::MTXPVQ_CachedPage(), "<p>games</p>");

    // Two kinds of damage: bytes that are no archive, and a well-formed archive that holds a
    // number where the page text belongs. Both must end with the same log line and no page.
    for (const std::string& damaged : {std::string("not an archive"), [] {
             std::vector<uint8_t> number = zorb::ArchiveValue(Value::MakeNumber(3));
             return std::string(number.begin(), number.end());
         }()}) {
        zorb::ResetMoreGamesPanel();
        zt::WriteFile(file, damaged);
        zt::ConsoleText console;
        zorb::MTXPVQ_StartUp();
        EXPECT_EQ(zorb::MTXPVQ_CachedPage(), std::nullopt);
        EXPECT_NE(console.m_Text.find("Exception unarchiving 'cachedPage'!"), std::string::npos);
    }
}

// The dev services on a loopback port, the more-games service's base there.
struct MoreGamesService {
    // Declared before the router, which is constructed from this path.
    std::string answers = zt::MakeTempDir("moregames-answers");
    zt::DevServicesRouter router{answers};
    zt::HttpService service;
    // Guards logins and released, which the test's thread shares with the request handler. hold is
    // not changed under it, so it must be set before a login is sent.
    std::mutex lock;
    std::vector<std::string> logins;
    std::string base;
    // While set, a login waits for `release` before it is answered.
    bool hold = false;
    // Stays true once set, so later logins are no longer held.
    bool released = false;
    std::condition_variable changed;

    MoreGamesService()
    {
        std::string error;
        // Port 0 lets the system choose a free port; the actual one is read back below for the
        // base address.
        const bool started = service.Start(
            0,
            [this](const zt::HttpRequest& request) {
                // Only logins are counted and held; other requests, such as those for images, go
                // straight to the router.
                if (request.GetPath() == "/tarnix-rest/auth/login") {
                    std::unique_lock<std::mutex> held(lock);
                    // Recorded before the wait, so a test can see that a login has arrived while
                    // it is still unanswered.
                    logins.push_back(request.m_Body);
                    changed.notify_all();
                    // The wait gives the lock up while it sleeps, which lets Logins and Release
                    // take it in the meantime.
                    changed.wait(held, [this] { return !hold || released; });
                }
                // Reached after the wait and outside the lock, so a variant chosen with SetLogin
                // while a login is held still decides that login's answer.
                return router.Route(request);
            },
            error);
        EXPECT_TRUE(started) << error;
        base = "http://127.0.0.1:" + std::to_string(service.GetPort());
    }
    ~MoreGamesService()
    {
        // Must come before Stop: a held handler would otherwise keep waiting on members that are
        // about to be destroyed.
        Release();
        service.Stop();
    }
    void Release()
    {
        std::lock_guard<std::mutex> held(lock);
        released = true;
        changed.notify_all();
    }
    void SetLogin(const std::string& variant)
    {
        // Given to the router directly and not over HTTP, so it is neither counted as a login nor
        // held.
        zt::HttpRequest control;
        control.m_Method = "POST";
        control.m_Target = "/_control/moregames";
        control.m_Body = "login=" + variant;
        EXPECT_EQ(router.Route(control).m_Status, 204);
    }
    size_t Logins()
    {
        std::lock_guard<std::mutex> held(lock);
        return logins.size();
    }
};

// Pumps the main thread until `done` holds (the answers come from the
// services' thread), moving `clock` on by a timer's step each turn when
// given; false if it never does.
bool PumpUntil(const std::function<bool()>& done, double* clock = nullptr)
{
    // Each turn sleeps at least a millisecond, so a condition that never holds fails after a
    // minute or more and does not hang the run.
    for (int turn = 0; turn < 60000; ++turn) {
        if (clock)
            *clock += zorb::kImageLoaderSeconds;
        // Pumped before the check, so that what the queued work changes is seen in the same turn.
        qf::MainThreadQueue::Get().Pump();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// The SDK store installed and the direction's answer naming the services as
// the more-games service, as the dispatcher hands it on.
struct LoginCore {
    Panel panel;
    zorb::MTXStore store;
    MoreGamesService services;

    LoginCore()
    {
        zorb::SetZorbStore(&store);
        zorb::ResetServerAddresses("dev");
    }
    ~LoginCore()
    {
        // A login still under way needs the store and the services, so it gets the chance to end
        // before the store is taken out and the members go. The result is ignored, as a destructor
        // has no test to fail.
        PumpUntil([] { return zorb::MTXPVQ_Login() == nullptr; });
        zorb::SetZorbStore(nullptr);
        zorb::ResetServerAddresses("dev");
    }
    void DirectionAnswered()
    {
        // The answer's pvq.url is the loopback base, which sends the login that follows to the
        // test's own service.
        const std::string body = R"({"resultCode":0,"hwId":4242,"PVQId":7,"serverData":{"pvq.url":")" + services.base +
                                 R"("}})";
        zorb::NetworkHandler_CallBack(zorb::MTX_STATE_GETHWID, body, body.size(), 12, 0, 0, "");
    }
    bool LoginEnded()
    {
        // Also true at once when no login was started, so callers check the login count as well.
        return PumpUntil([] { return zorb::MTXPVQ_Login() == nullptr; });
    }
    bool Flagged() { return zorb::PVQLogin::loadLoginFlag(); }
};

TEST(PVQLogin, ASuccessfulLoginIsSentOnceAndNeverAgain)
{
    LoginCore s;
    zt::ConsoleText console;
    s.DirectionAnswered();
    ASSERT_TRUE(s.LoginEnded());
    EXPECT_EQ(s.services.Logins(), 1u);
    EXPECT_TRUE(s.Flagged());
    // Copies the body under the lock, since the list belongs to the handler's thread too.
    const std::string body = [&] {
        std::lock_guard<std::mutex> held(s.services.lock);
        return s.services.logins[0];
    }();
    EXPECT_NE(body.find("&networkname=apple&screenname=guest&gameid=7&clienttype=iphone"), std::string::npos) << body;
    EXPECT_NE(console.m_Text.find("PVQLogin: Http Response Code: 200"), std::string::npos);
    // The log has the answer's length, never its text.
    EXPECT_EQ(console.m_Text.find("screenname\":\"guest"), std::string::npos) << console.m_Text;
    EXPECT_NE(console.m_Text.find("PVQLogin: Done Connection: "), std::string::npos);
    // The password (the hashed hardware address, on a machine that has one)
    // reaches the service and no log line.
    const std::string password = zorb::UseMacAddress() ? zorb::GetMACAddress(true) : std::string();
    // On a machine without a hardware address the password is empty, and the form must still carry
    // the field as "&password=&".
    EXPECT_NE(body.find("&password=" + password + "&"), std::string::npos) << body;
    EXPECT_NE(console.m_Text.find("PVQLogin: Post Data: "), std::string::npos);
    // An empty password would be found at position 0 of every text, so the check makes sense only
    // when there is one.
    if (!password.empty()) {
        EXPECT_EQ(console.m_Text.find(password), std::string::npos) << console.m_Text;
    }

    // The saved flag keeps the second direction answer from starting a login, so the count stays
    // at one.
    s.DirectionAnswered();
    ASSERT_TRUE(s.LoginEnded());
    EXPECT_EQ(s.services.Logins(), 1u);
}

TEST(PVQLogin, AFailedLoginLeavesNoFlagAndGoesAgainAfterTheNextDirection)
{
    // One failure with an answer, status 500, and one where the connection is closed in place of
    // an answer.
    for (const char* failure : {"status-500", "close"}) {
        SCOPED_TRACE(failure);
        LoginCore s;
        s.services.SetLogin(failure);
        s.DirectionAnswered();
        ASSERT_TRUE(s.LoginEnded());
        // One request per direction answer: the failure is not retried until the next one arrives.
        EXPECT_EQ(s.services.Logins(), 1u);
        EXPECT_FALSE(s.Flagged());

        s.services.SetLogin("ok");
        s.DirectionAnswered();
        ASSERT_TRUE(s.LoginEnded());
        EXPECT_EQ(s.services.Logins(), 2u);
        EXPECT_TRUE(s.Flagged());
    }
}

TEST(PVQLogin, ALoginStillUnderWayIsNotSavedAsSucceeded)
{
    LoginCore s;
    // Set before the login is sent, so the handler sees it when the request arrives.
    s.services.hold = true;
    s.DirectionAnswered();
    // Waits until the request has reached the service, so the save below surely falls in the
    // middle of the login.
    ASSERT_TRUE(PumpUntil([&] { return s.services.Logins() == 1; }));
    ASSERT_NE(zorb::MTXPVQ_Login(), nullptr);
    // The way to the background saves the page copy and the login's flag.
    zorb::MTXPVQ_SetCachedPage("<p>games</p>");
    zorb::MTXPVQ_SaveData();
    EXPECT_FALSE(s.Flagged());
    // The held request is routed after its release, so it gets this 500 although it was sent
    // earlier.
    s.services.SetLogin("status-500");
    s.services.Release();
    ASSERT_TRUE(s.LoginEnded());
    EXPECT_FALSE(s.Flagged());
}

TEST(PVQImageLoader, FetchesEachImageOnceAndGivesUpOnOneThatKeepsFailing)
{
    Panel panel;
    MoreGamesService services;
    const std::string& answers = services.answers;
    std::filesystem::create_directories(answers + "/assets/moregames");
    zt::WriteFile(answers + "/assets/moregames/boat.png", "PNG bytes");
    auto loader = std::make_shared<zorb::PVQImageLoader>();
    loader->addImage(services.base + "/assets/moregames/boat.png", "boat.png");
    loader->addImage(services.base + "/assets/moregames/missing.png", "missing.png");
    // The image itself exists on the service; it is the name with "../" that gets it refused,
    // leaving two in the list.
    loader->addImage(services.base + "/assets/moregames/boat.png", "../boat.png");
    EXPECT_EQ(loader->cachedImagesList().size(), 2u) << "a name that leaves the folder is refused";
    EXPECT_FALSE(loader->imgLoadingFinished());

    // Passing the core's clock moves time on by one loader step each turn, so the retries do not
    // have to wait in real time.
    ASSERT_TRUE(PumpUntil([&] { return loader->imgLoadingFinished(); }, &panel.core.now));
    EXPECT_TRUE(loader->cachedImagesList().empty());
    const std::string images = zorb::GetPreferenceFolder(true) + "/images";
    EXPECT_EQ(zt::ReadFile(images + "/boat.png"), "PNG bytes");
    EXPECT_FALSE(std::filesystem::exists(images + "/missing.png"));
    // This is where "images/../boat.png" would have landed.
    EXPECT_FALSE(std::filesystem::exists(zorb::GetPreferenceFolder(true) + "/boat.png"));
    EXPECT_EQ(loader->noOfAttempts(), 4) << "given up at its fifth failure in a row";
    loader->setExitLoader(true);
}

TEST(PVQLogin, TheServicesAnswerThePanelPageAndTheLoginAsControlled)
{
    const std::string answers = zt::MakeTempDir("moregames-routes");
    std::filesystem::create_directories(answers + "/moregames");
    zt::WriteFile(answers + "/moregames/moregames.html", "<img src=\"{base}/assets/moregames/game_boat.png\">");
    // The router is called directly here, with no port or thread involved.
    zt::DevServicesRouter router(answers);
    auto request = [&](const std::string& method, const std::string& target, const std::string& body) {
        zt::HttpRequest sent;
        sent.m_Method = method;
        sent.m_Target = target;
        sent.m_Body = body;
        // The page's {base} is filled in from this Host value, as the expected address below
        // shows.
        sent.m_Headers = {{"Host", "127.0.0.1:8079"}};
        return router.Route(sent);
    };
    const zt::HttpAnswer page = request("GET", "/tarnix-iphone-gameframe/moregames.jsp?gameid=7&cat=all", "");
    EXPECT_EQ(page.m_Status, 200);
    EXPECT_EQ(page.m_Body, "<img src=\"http://127.0.0.1:8079/assets/moregames/game_boat.png\">");
    const std::string login = "socialid=0&password=&networkname=apple&screenname=guest&gameid=7&clienttype=iphone";
    EXPECT_EQ(request("POST", "/tarnix-rest/auth/login", login).m_Status, 200);
    // A form without the other login fields is answered 400, whatever variant is set.
    EXPECT_EQ(request("POST", "/tarnix-rest/auth/login", "gameid=7").m_Status, 400);
    // An unknown variant is refused, so a misspelled one in a test shows up in the status that
    // SetLogin checks.
    EXPECT_EQ(request("POST", "/_control/moregames", "login=sometimes").m_Status, 400);
    EXPECT_EQ(request("POST", "/_control/moregames", "login=status-500").m_Status, 204);
    EXPECT_EQ(request("POST", "/tarnix-rest/auth/login", login).m_Status, 500);
    EXPECT_EQ(request("POST", "/_control/moregames", "login=close").m_Status, 204);
    EXPECT_TRUE(request("POST", "/tarnix-rest/auth/login", login).m_Close);
}

TEST(PVQLogin, TheFormCarriesEachValueEscapedWhole)
{
    // Unescaped, the "&" and "=" inside the device id would start a field of their own: "dev
    // 1&x=2" has to arrive as one socialid.
    EXPECT_EQ(zorb::PVQLogin::LoginBody("dev 1&x=2", "ab/c", 7),
              "socialid=dev%201%26x%3D2&password=ab%2Fc&networkname=apple&screenname=guest&gameid=7&clienttype=iphone");
}

} // namespace
