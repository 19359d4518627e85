// The cloud save as a player uses it, in the game booted headless in this
// process against one dev services program: on the first device the player
// signs in on the pause menu's account screen, uploads from its cloud-save
// page and sees the success box (its frame read back through the host's
// scripted screenshot), and the services then hold the save with its
// metadata; a second device, a fresh root, restores that save from the new
// game's save selection (signing in where the download's prompt leads) and
// plays on with it. Every step taps what stands on
// screen and waits for the state it leads to; the limits only bound a hang.
#include "DevServicesProcess.h"
#include "ProgramNewGameSupport.h"
#include "SeededSave.h"
#include "TestProcess.h"
#include "TestSupport.h"
#include "app/Application.h"
#include "network/live/LiveOnlineManager.h"
#include "network/live/LoginManager.h"
#include "network/s3/GetSavegameRequest.h"
#include "network/social/FacebookLoginHelper.h"
#include "network/ui/AccountManagerLayer.h"
#include "network/ui/CloudSaveDownloadWidget.h"
#include "network/ui/CloudSaveMenuWidget.h"
#include "network/ui/CloudsaveMenu.h"
#include "network/ui/SelectSaveLayer.h"
#include "network/ui/SocialNotification.h"
#include "notifications/ui/GameLayer.h"
#include "notifications/ui/PauseMenuLayer.h"
#include "platform/linux/host/AppDelegate.h"
#include "platform/linux/host/FramePNG.h"
#include "platform/posix/FileOutputStream.h"
#include "qf/LogBuffer.h"
#include "qf/MemoryBuffer.h"
#include "qf/MemoryBufferStream.h"
#include "qf/Platform.h"
#include "qf/RunStates.h"
#include "qf/application/IApplication.h"
#include "qf/renderer/FramePixels.h"
#include "ruckus/RuckusSession.h"
#include "savegame/SaveGame.h"
#include "savegame/SaveGameCloud.h"
#include "toolkit/MenuWidget.h"
#include "toolkit/UIList.h"
#include "worldview/ui/HUDLayer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <string>

namespace program_cloud_save {

using namespace qf::app;

// Guards only, generous for a shared machine: every wait is for a state.
constexpr std::chrono::seconds kCloudBootLimit { 300 };
constexpr std::chrono::seconds kCloudStepLimit { 180 };

constexpr const char* kSuccessStandsLine = "ProgramCloudSave: the upload's success box stands";
constexpr const char* kFirstDoneLine = "ProgramCloudSave: the first device is done";
constexpr const char* kSecondDoneLine = "ProgramCloudSave: the second device is done";
// A value of the first device's town that no new game holds.
constexpr const char* kMarkerKey = "program_cloud_marker";
constexpr int32_t kMarker = 5150;

// The options of a headless game on `root` that plays `script` and talks
// to the dev services at `url` for its back-end, its cloud save, its social
// network's Graph and its game network's local account.
bool CloudHostOptions(const std::string& root, const std::string& script, const std::string& url,
                      HostOptions& options, std::string& failure)
{
    return zt::ProgramHostOptions({ "zebtown", "--headless", "--timeout", "900", "--root", root, "--resources",
                                    ZT_CONTENT_DIR, "--property", "RuckusServerURL=" + url, "--property",
                                    "ZORBDirectorDev=" + url, "--property", "NimboxDevelopmentURL=" + url,
                                    "--property", "FacebookGraphURL=" + url + "/graph",
                                    "--property",
                                    "GameCenterAccountFile=" ZT_CONTENT_DIR "/server/gamecenter/account.json",
                                    "--input-script", script },
                                  options, failure);
}

// One device's game, booted headless on the root `dir`/NAME, playing the
// script `dir`/NAME.txt, its log captured to `dir`/NAME.log while it lives.
class CloudDevice {
public:
    CloudDevice(const std::string& dir, const std::string& name, const std::string& servicesURL)
        : m_Log(dir + "/" + name + ".log")
    {
        if (!CloudHostOptions(dir + "/" + name, dir + "/" + name + ".txt", servicesURL, m_Options, m_Failure))
            return;
        qf::Platform::SetMainThread();
        m_Host = std::make_unique<SDLHost>(m_Options);
        if (!m_Host->IsReady())
            m_Failure = "the host did not start";
        else
            m_Host->Launch(m_Delegate);
    }
    CloudDevice(const CloudDevice&) = delete;
    CloudDevice& operator=(const CloudDevice&) = delete;

    bool IsReady() const { return m_Failure.empty() && m_Host; }
    SDLHost& Host() { return *m_Host; }
    // The log as the run left it; the capture ends.
    std::string EndAndReadLog()
    {
        m_Log.Restore();
        return m_Log.Read();
    }
    // Reports `what` with the log; false.
    bool Fail(const char* what)
    {
        const std::string log = EndAndReadLog();
        ADD_FAILURE() << what << "\n" << m_Failure << "\n" << log;
        return false;
    }

private:
    zt::ProgramLogCapture m_Log;
    HostOptions m_Options;
    std::string m_Failure;
    AppDelegate m_Delegate { &qf::IApplication::GetApplication };
    std::unique_ptr<SDLHost> m_Host;
};

// The game thread's: a button of `menu` while the menu stands.
zt::ProgramTapPoint StandingButton(const std::shared_ptr<MenuWidget>& menu, const char* name)
{
    if (!menu || menu->GetMenuState() != MenuWidget::MenuStateShown)
        return zt::ProgramTapPoint();
    return zt::ProgramTapPointOf(menu->GetCastNodeNoCreate<UIButton>(qf::CString(name)));
}

bool IsNoticeShown()
{
    const Application* application = Application::Get();
    return application && application->GetNotificationDirector() &&
           application->GetNotificationDirector()->IsDisplayingNotification();
}

// The game thread's: the account screen while it is the open menu.
AccountManagerLayer* OpenAccountScreen()
{
    GameLayer* game = GameLayer::GetInstance();
    return game ? dynamic_cast<AccountManagerLayer*>(game->GetActiveMenuLayer().get()) : nullptr;
}

// The game thread's: the account screen's menu once it stands with nothing
// over it and nothing to come after it.
std::shared_ptr<MenuWidget> StandingAccountMenu()
{
    AccountManagerLayer* screen = OpenAccountScreen();
    if (!screen || screen->GetNextMenu() || IsNoticeShown())
        return nullptr;
    const std::shared_ptr<MenuWidget>& menu = screen->GetCurrentMenu();
    return menu && menu->GetMenuState() == MenuWidget::MenuStateShown ? menu : nullptr;
}

// The game thread's: the pause menu's page once it stands, no other menu
// over it.
std::shared_ptr<MenuWidget> StandingPausePage()
{
    GameLayer* game = GameLayer::GetInstance();
    const std::shared_ptr<PauseMenuLayer> pause = game ? game->GetPauseMenuLayer() : nullptr;
    if (!pause || OpenAccountScreen() || pause->GetState() != PauseMenuLayer::PageStateShown)
        return nullptr;
    const std::shared_ptr<MenuWidget>& page = pause->GetCurrentPage();
    return page && page->GetMenuState() == MenuWidget::MenuStateShown ? page : nullptr;
}

// The game thread's: the radial menu's pause button on the lot.
zt::ProgramTapPoint PauseButton()
{
    GameLayer* game = GameLayer::GetInstance();
    HUDLayer* hud = game ? game->GetHUDLayer() : nullptr;
    std::shared_ptr<LayoutWidget> node = hud ? hud->GetHUDRoot() : nullptr;
    for (const char* name : { "RADIAL", "PAUSE" })
        node = node ? node->GetCastNodeNoCreate<LayoutWidget>(qf::CString(name)) : nullptr;
    return zt::ProgramBoxOf(node);
}

// The game thread's: the cloud-save page the pause menu shows once it
// stands, of the kind asked for.
std::shared_ptr<MenuWidget> StandingCloudPage(int32_t kind)
{
    GameLayer* game = GameLayer::GetInstance();
    const std::shared_ptr<PauseMenuLayer> pause = game ? game->GetPauseMenuLayer() : nullptr;
    const std::shared_ptr<MenuWidget> page = StandingPausePage();
    if (!page || !pause->GetCloudsaveMenu() || pause->GetCloudsaveMenu()->GetPageKind() != kind ||
        pause->GetCloudsaveMenu()->GetCurrentPage() != page)
        return nullptr;
    return page;
}

// The game thread's: the shown message box's button `name` once the box
// stands, if the box has no button `without`.
zt::ProgramTapPoint StandingBoxButton(const char* name, const char* without = nullptr)
{
    INotificationDirector* director = INotificationDirector::GetCurrent();
    const auto box = director ? std::dynamic_pointer_cast<MessageBoxDialog>(
                                    director->GetNotificationOfType(MessageBoxDialog::kType))
                              : nullptr;
    if (!box || !director->IsActiveNoficationNotTransitioningOut() ||
        box->GetTransitionState() != NotificationWidget::TRANSITION_STATE_SHOWN ||
        (without && box->GetCastNodeNoCreate<UIButton>(qf::CString(without))))
        return zt::ProgramTapPoint();
    return zt::ProgramTapPointOf(box->GetCastNodeNoCreate<UIButton>(qf::CString(name)));
}

bool IsFacebookSignedIn()
{
    LiveOnlineManager* manager = LiveOnlineManager::GetInstalled();
    return manager && manager->GetLoginManager().GetFacebookHelper().IsLoggedIn();
}

// The game thread's: the account panel's list of buttons once it stands.
std::shared_ptr<UIList> StandingPanelList()
{
    const std::shared_ptr<MenuWidget> menu = StandingAccountMenu();
    return menu ? menu->GetCastNodeNoCreate<UIList>(qf::CString("ACCOUNT_BUTTONS")) : nullptr;
}

// On the account screen's standing menu (the accounts or the error menu):
// the social network's panel, whose one button signs in there (the dev
// services' Graph authorises at once), and back to that menu, rebuilt.
bool SignInOnTheAccountScreen(SDLHost& host)
{
    const auto facebookRow = [] { return StandingButton(StandingAccountMenu(), "BTN_FACEBOOK"); };
    if (!zt::ProgramTapThrough(host, kCloudStepLimit, facebookRow, [] { return StandingPanelList() != nullptr; }))
        return false;
    const auto signIn = [] {
        const std::shared_ptr<UIList> list = StandingPanelList();
        return list && !list->GetChildren().empty() ? zt::ProgramBoxOf(list->GetChildren().front())
                                                     : zt::ProgramTapPoint();
    };
    // Signed in once the login has ended with the account's token.
    const auto signingIn = [] {
        LiveOnlineManager* manager = LiveOnlineManager::GetInstalled();
        return manager && (manager->GetAction() || IsFacebookSignedIn());
    };
    const auto signedIn = [] {
        LiveOnlineManager* manager = LiveOnlineManager::GetInstalled();
        return manager && !manager->GetAction() && IsFacebookSignedIn();
    };
    if (!zt::ProgramTapThrough(host, kCloudStepLimit, signIn, signingIn) ||
        !zt::ProgramTapThrough(host, kCloudStepLimit, [] { return zt::ProgramTapPoint(); }, signedIn))
        return false;
    // The screen rebuilds its menu once the login has ended; a panel still
    // standing goes back to it.
    return zt::ProgramTapThrough(
        host, kCloudStepLimit,
        [] { return StandingPanelList() ? StandingButton(StandingAccountMenu(), "BTN_BACK") : zt::ProgramTapPoint(); },
        [facebookRow] { return facebookRow().m_Found; });
}

// The game thread's: the shown online notice's button once the notice
// stands, while it is the prompt of a halted action.
zt::ProgramTapPoint StandingPromptButton(SocialNotification::Button button)
{
    INotificationDirector* director = INotificationDirector::GetCurrent();
    const auto notice = director ? std::dynamic_pointer_cast<SocialNotification>(
                                       director->GetNotificationOfType(SocialNotification::kType))
                                 : nullptr;
    if (!notice || notice->GetSnapshot().m_NotHalted || !director->IsActiveNoficationNotTransitioningOut() ||
        notice->GetTransitionState() != NotificationWidget::TRANSITION_STATE_SHOWN)
        return zt::ProgramTapPoint();
    return zt::ProgramTapPointOf(notice->GetButton(button));
}

// The game thread's: the select-save screen's page once it stands; a
// cloud-save page only of the kind asked for (0: the save selection).
std::shared_ptr<MenuWidget> StandingSelectSavePage(int32_t kind)
{
    const Application* application = Application::Get();
    const std::shared_ptr<SelectSaveLayer> screen = application ? application->GetSelectSaveLayer() : nullptr;
    if (!screen || screen->GetPendingMenu() || IsNoticeShown())
        return nullptr;
    const std::shared_ptr<MenuWidget>& page = screen->GetCurrentMenu();
    if (!page || page->GetMenuState() != MenuWidget::MenuStateShown)
        return nullptr;
    const std::shared_ptr<CloudsaveMenu>& cloud = screen->GetCloudsaveMenu();
    const int32_t shown = cloud ? cloud->GetPageKind() : 0;
    return shown == kind && (!cloud || cloud->GetCurrentPage() == page) ? page : nullptr;
}

// What the first device recorded of its upload, read on the game thread.
struct UploadRecord {
    std::string m_MD5;
    int32_t m_UploadTime = -1;
};

// The storage's answer for the save at `url`: its metadata and its bytes
// (into `bytesPath`), through a session of the test's own.
struct StoredCopy {
    int32_t m_HeadStatus = 0;
    qf::app::s3::SavegameFileInfo m_Info;
    int32_t m_GetStatus = 0;
    std::string m_Bytes;
};

template <class Request>
void WaitForRequest(qf::ruckus::RuckusSession& session, const Request& request)
{
    while (!request->IsDone())
        request->GetMonitor().WaitForChange(request->GetMonitor().Get(), 100);
    session.FlushEvents();
}

StoredCopy ReadStoredCopy(const std::string& servicesURL, const std::string& url, const std::string& bytesPath)
{
    StoredCopy copy;
    qf::ruckus::RuckusSession session { qf::ruckus::RuckusSettings {} };
    session.SetNimboxBaseURL(servicesURL);
    qf::Ref<s3::GetSavegameRequest> head = s3::GetSavegameHeaders(session, url, nullptr);
    WaitForRequest(session, head);
    copy.m_HeadStatus = head->GetResponseCode();
    copy.m_Info = head->GetFileInfo();
    FILE* file = std::fopen(bytesPath.c_str(), "wb");
    if (!file)
        return copy;
    qf::Ref<s3::GetSavegameRequest> get =
        s3::DownloadSavegame(session, url, std::make_unique<qf::FileOutputStream>(file), nullptr);
    WaitForRequest(session, get);
    copy.m_GetStatus = get->GetResponseCode();
    get.reset();
    copy.m_Bytes = zt::ReadFile(bytesPath);
    return copy;
}

std::string MD5Of(const std::string& bytes)
{
    qf::MemoryBuffer buffer(bytes.data(), bytes.size());
    qf::MemoryBufferStream stream(buffer);
    const qf::CString md5 = stream.GetMD5();
    return std::string(md5.c_str(), md5.size());
}

// The share of a box's pixels that differ clearly from `colour`.
double ShareUnlike(const qf::m3g::FramePixels& frame, const zt::ProgramTapPoint& box, uint32_t colour)
{
    int64_t unlike = 0;
    int64_t all = 0;
    for (int y = box.m_Top; y < box.m_Bottom && y < frame.m_Height; ++y) {
        for (int x = box.m_Left; x < box.m_Right && x < frame.m_Width; ++x) {
            const uint32_t p = frame.GetPixel(x, y);
            int difference = 0;
            for (int shift = 8; shift < 32; shift += 8)
                difference += std::abs(int((p >> shift) & 0xFF) - int((colour >> shift) & 0xFF));
            unlike += difference > 48 ? 1 : 0;
            ++all;
        }
    }
    return all ? double(unlike) / double(all) : 0.0;
}

// Distinct colours (to a coarse step) in a box of the frame: a box drawn
// with its texts holds many.
size_t ColoursIn(const qf::m3g::FramePixels& frame, const zt::ProgramTapPoint& box)
{
    std::set<uint32_t> colours;
    for (int y = box.m_Top; y < box.m_Bottom && y < frame.m_Height; y += 2)
        for (int x = box.m_Left; x < box.m_Right && x < frame.m_Width; x += 2)
            colours.insert((frame.GetPixel(x, y) >> 8) & 0xF0F0F0u);
    return colours.size();
}

// The first device: a quiet running game; sign in, upload, see the success
// box, dismiss it back into the game.
bool UploadFromThePauseMenu(const std::string& dir, const std::string& servicesURL, UploadRecord& record,
                            zt::ProgramTapPoint& successBox)
{
    const std::string shot = dir + "/uploaded.png";
    if (!zt::SeedQuietRunningGame(ZT_CONTENT_DIR "/published", dir + "/first")) {
        ADD_FAILURE() << "no game was written";
        return false;
    }
    std::ofstream(dir + "/first.txt") << "wait log " << kSuccessStandsLine << "\n"
                                      << "screenshot " << shot << "\n"
                                      << "wait log " << kFirstDoneLine << "\n";
    CloudDevice device(dir, "first", servicesURL);
    if (!device.IsReady())
        return device.Fail("the game did not start");
    SDLHost& host = device.Host();
    const auto fail = [&device](const char* what) { return device.Fail(what); };
    if (!zt::RunHostUntil(host, kCloudBootLimit, [] { return qf::RunStates::Holds(qf::RunStates::kLotPlaying); })) {
        return fail("the game never played on the lot");
    }

    // The pause menu, and its way to the account screen.
    const auto pauseRootStands = [] { return StandingButton(StandingPausePage(), "BTN_LOGIN").m_Found; };
    if (!zt::ProgramTapThrough(host, kCloudStepLimit, PauseButton, pauseRootStands)) {
        return fail("the pause button opened no pause menu");
    }
    const auto accountsStand = [] { return StandingButton(StandingAccountMenu(), "BTN_FACEBOOK").m_Found; };
    if (!zt::ProgramTapThrough(
            host, kCloudStepLimit, [] { return StandingButton(StandingPausePage(), "BTN_LOGIN"); }, accountsStand)) {
        return fail("the pause menu's accounts button opened no account screen");
    }
    if (!SignInOnTheAccountScreen(host)) {
        return fail("the account screen did not sign in");
    }
    // From the accounts back to the pause menu.
    const auto cloudButton = [] { return StandingButton(StandingPausePage(), "BTN_CLOUDSAVE"); };
    if (!zt::ProgramTapThrough(
            host, kCloudStepLimit, [] { return StandingButton(StandingAccountMenu(), "BTN_BACK"); },
            [cloudButton] { return cloudButton().m_Found; })) {
        return fail("the account screen did not lead back to the pause menu");
    }

    // A change of this town the upload saves first, then the cloud-save
    // page: the check, then its root page with the upload button.
    if (!zt::RunOnGameThread(host, kCloudStepLimit,
                             [] { SaveGame::GetCurrent()->GetRoot().Set<int32_t>(kMarkerKey, kMarker); }))
        return fail("the game thread did not take the town's change");
    const auto uploadButton = [] {
        const auto page = std::dynamic_pointer_cast<CloudSaveMenuWidget>(StandingCloudPage(CloudsaveMenu::PageKind_Root));
        return page ? zt::ProgramTapPointOf(page->GetButton1()) : zt::ProgramTapPoint();
    };
    if (!zt::ProgramTapThrough(host, kCloudStepLimit, cloudButton, [uploadButton] { return uploadButton().m_Found; })) {
        return fail("the cloud-save button led to no root page");
    }
    const auto yes = [] { return StandingBoxButton("BTN_YES"); };
    if (!zt::ProgramTapThrough(host, kCloudStepLimit, uploadButton, [yes] { return yes().m_Found; })) {
        return fail("the upload button asked nothing");
    }
    // The success box is the one without a yes.
    const auto dismiss = [] { return StandingBoxButton("BTN_DISMISS", "BTN_YES"); };
    if (!zt::ProgramTapThrough(host, kCloudStepLimit, yes, [dismiss] { return dismiss().m_Found; })) {
        return fail("the upload never ended in its success box");
    }

    // The success box read back, and what the save recorded of the upload.
    auto shared = std::make_shared<UploadRecord>();
    auto box = std::make_shared<zt::ProgramTapPoint>();
    if (!zt::RunOnGameThread(host, kCloudStepLimit, [shared, box] {
        const serialization::Object root = SaveGame::GetCurrent()->GetRoot();
        shared->m_MD5 = root.Get("cloud_md5", "");
        shared->m_UploadTime = root.Get<int32_t>("cloud_uploadeddatetime", -1);
        INotificationDirector* director = INotificationDirector::GetCurrent();
        *box = zt::ProgramBoxOf(director->GetNotificationOfType(MessageBoxDialog::kType));
        qf::log::info.GetStream() << kSuccessStandsLine << "\n";
        }))
        return fail("the game thread did not read the upload's record");
    record = *shared;
    successBox = *box;
    if (!zt::RunHostUntil(host, kCloudStepLimit, [&shot] { return std::ifstream(shot).good(); })) {
        return fail("the success box's frame was not written");
    }
    // Its button resumes the game.
    const auto resumed = [] {
        GameLayer* game = GameLayer::GetInstance();
        return game && !game->GetPauseMenuLayer();
    };
    if (!zt::ProgramTapThrough(host, kCloudStepLimit, dismiss, resumed)) {
        return fail("the success box did not lead back into the game");
    }
    zt::RunOnGameThread(host, kCloudStepLimit, [] { qf::log::info.GetStream() << kFirstDoneLine << "\n"; });
    // The script ends the run.
    zt::RunHostUntil(host, kCloudStepLimit, [] { return false; });
    const std::string text = device.EndAndReadLog();
    EXPECT_NE(text.find("MessageBox: showing \"STRING_ONLINE_HEADER_UPLOAD_SAVE\""), std::string::npos) << text;
    EXPECT_EQ(text.find("dev-facebook-token"), std::string::npos) << "no log line carries the token";
    return true;
}

// The second device: a fresh root; the save selection's cloud button, the
// download page's OK, and the restored town on its lot.
bool RestoreOnASecondDevice(const std::string& dir, const std::string& servicesURL, const UploadRecord& record)
{
    std::ofstream(dir + "/second.txt") << "wait log " << kSecondDoneLine << "\n";
    CloudDevice device(dir, "second", servicesURL);
    if (!device.IsReady())
        return device.Fail("the game did not start");
    SDLHost& host = device.Host();
    const auto fail = [&device](const char* what) { return device.Fail(what); };
    const auto restoreButton = [] { return StandingButton(StandingSelectSavePage(0), "BTN_2"); };
    if (!zt::RunHostUntil(host, kCloudBootLimit, [&host, restoreButton] {
            auto found = std::make_shared<bool>(false);
            zt::RunOnGameThread(host, std::chrono::seconds(30), [found, restoreButton] { *found = restoreButton().m_Found; });
            return *found;
        })) {
        return fail("the new game showed no save selection");
    }
    // The download switches the logins on, but no account of this device
    // is signed in yet: its prompt leads to the account screen's error
    // menu, where the player signs in and retries; the download then shows
    // the cloud copy's page, whose OK restarts the game with it.
    const auto accounts = [] { return StandingPromptButton(SocialNotification::Button_Other); };
    if (!zt::ProgramTapThrough(host, kCloudStepLimit, restoreButton, [accounts] { return accounts().m_Found; })) {
        return fail("the cloud button led to no prompt to sign in");
    }
    const auto retry = [] { return StandingButton(StandingAccountMenu(), "BTN_RETRY"); };
    if (!zt::ProgramTapThrough(host, kCloudStepLimit, accounts, [retry] { return retry().m_Found; })) {
        return fail("the prompt's accounts button opened no error menu");
    }
    if (!SignInOnTheAccountScreen(host)) {
        return fail("the error menu did not sign in");
    }
    const auto okButton = [] {
        const std::shared_ptr<MenuWidget> page = StandingSelectSavePage(CloudsaveMenu::PageKind_Download);
        return std::dynamic_pointer_cast<CloudSaveDownloadWidget>(page) ? StandingButton(page, "BTN_OK")
                                                                        : zt::ProgramTapPoint();
    };
    if (!zt::ProgramTapThrough(host, kCloudStepLimit, retry, [okButton] { return okButton().m_Found; })) {
        return fail("the retried download led to no download page");
    }
    const auto restored = [] {
        const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
        return save && save->GetRoot().Get<int32_t>(kMarkerKey, 0) == kMarker &&
               qf::RunStates::Holds(qf::RunStates::kLotPlaying);
    };
    if (!zt::ProgramTapThrough(host, kCloudBootLimit, okButton, restored)) {
        return fail("the restored town never played on its lot");
    }
    // The restored save knows the copy as its own last upload.
    auto own = std::make_shared<bool>(false);
    if (!zt::RunOnGameThread(host, kCloudStepLimit, [own, record] {
        s3::SavegameFileInfo info(record.m_MD5, record.m_UploadTime);
        *own = !SaveGame::GetCurrent()->GetCloud().CheckLastUploadedInfo(info);
        qf::log::info.GetStream() << kSecondDoneLine << "\n";
        }))
        return fail("the game thread did not read the restored save");
    zt::RunHostUntil(host, kCloudStepLimit, [] { return false; });
    EXPECT_TRUE(*own) << "the restored save knows the copy as its last upload\n" << device.EndAndReadLog();
    return true;
}

// The signed-in account is the dev services' member 1, whose save they
// keep under its number (a login clears the game's cache of the storage's
// addresses, so the game holds none to ask by).
void ExpectStoredAsUploaded(const std::string& url, const std::string& dir, const UploadRecord& record)
{
    const StoredCopy stored = ReadStoredCopy(url, url + "/storage/member-1.sav", dir + "/stored.sav");
    ASSERT_EQ(stored.m_HeadStatus, 200);
    EXPECT_TRUE(stored.m_Info.m_Exists);
    EXPECT_EQ(stored.m_Info.m_MD5, record.m_MD5);
    EXPECT_EQ(stored.m_Info.m_UploadTime, record.m_UploadTime);
    EXPECT_FALSE(stored.m_Info.m_DeviceName.empty()) << "the uploading device is named";
    EXPECT_EQ(stored.m_Info.m_SaveVersionNumber, SaveGame::GetSupportedSavegameVersion());
    ASSERT_EQ(stored.m_GetStatus, 200);
    EXPECT_EQ(MD5Of(stored.m_Bytes), record.m_MD5) << "the held bytes are the uploaded save";
}

// Each device boots in a child process of its own (a second game in one
// process starts over the first one's state). The dev services outlive
// both: the test's process starts them and hands their address and the
// test's folder to the children through the environment, since a child
// runs this test's body again from its start.
constexpr const char* kServicesVariable = "ZT_PROGRAM_CLOUD_SAVE_SERVICES";
constexpr const char* kFolderVariable = "ZT_PROGRAM_CLOUD_SAVE_FOLDER";

TEST(ProgramCloudSave, AnUploadFromThePauseMenuIsHeldByTheServicesAndRestoredOnASecondDevice)
{
    std::unique_ptr<zt::DevServicesProcess> services;
    std::string url;
    std::string dir;
    if (const char* shared = std::getenv(kServicesVariable)) {
        url = shared;
        dir = std::getenv(kFolderVariable) ? std::getenv(kFolderVariable) : "";
    } else {
        services = std::make_unique<zt::DevServicesProcess>(ZDEVSERVICES_BINARY);
        ASSERT_FALSE(services->GetAddress().empty()) << "the dev services did not start";
        url = services->GetBaseURL();
        dir = zt::MakeTempDir("program-cloud-save");
        setenv(kServicesVariable, url.c_str(), 1);
        setenv(kFolderVariable, dir.c_str(), 1);
    }
    const std::string recordPath = dir + "/upload.txt";

    zt::RunInChildProcess([&dir, &url, &recordPath] {
        UploadRecord record;
        zt::ProgramTapPoint box;
        ASSERT_TRUE(UploadFromThePauseMenu(dir, url, record, box));
        // The success box over the dimmed game: its own colours, its texts.
        qf::m3g::FramePixels frame;
        ASSERT_TRUE(qf::ReadFramePNG((dir + "/uploaded.png").c_str(), frame));
        ASSERT_TRUE(box.m_Found);
        const uint32_t corner = frame.GetPixel(4, 4);
        EXPECT_GT(ShareUnlike(frame, box, corner), 0.5) << "the box stands out of the game behind it";
        EXPECT_GT(ColoursIn(frame, box), 8u) << "the box shows its title, message and button";
        ASSERT_FALSE(record.m_MD5.empty()) << "the save recorded no upload";
        std::ofstream(recordPath) << record.m_MD5 << " " << record.m_UploadTime << "\n";
    });
    UploadRecord record;
    std::ifstream(recordPath) >> record.m_MD5 >> record.m_UploadTime;
    ASSERT_FALSE(record.m_MD5.empty()) << "the first device recorded no upload";

    // The services hold the save as it was uploaded, with its metadata;
    // asked by the test's process only (a request of the test's own would
    // set the platform up in a child before its game's options could).
    if (services)
        ExpectStoredAsUploaded(url, dir, record);
    if (::testing::Test::HasFatalFailure())
        return;

    zt::RunInChildProcess([&dir, &url, &record] { EXPECT_TRUE(RestoreOnASecondDevice(dir, url, record)); });
    if (services) {
        unsetenv(kServicesVariable);
        unsetenv(kFolderVariable);
    }
}

} // namespace program_cloud_save
