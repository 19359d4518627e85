// The cloud-save pages' controller.
#include "network/ui/CloudsaveMenu.h"

#include "game/Time.h"
#include "network/OnlineAction.h"
#include "network/OnlineManager.h"
#include "network/live/LiveOnlineManager.h"
#include "network/ui/CloudSaveDownloadWidget.h"
#include "network/ui/CloudSaveMenuWidget.h"
#include "network/ui/CloudSaveUtils.h"
#include "qf/Format.h"
#include "qf/LogBuffer.h"
#include "savegame/SaveGame.h"
#include "symbols/SymbolConstants.h"
#include "symbols/Tweaks.h"
#include "toolkit/MenuWidget.h"
#include "toolkit/UILayoutFactory.h"
#include "ui/StringHelper.h"

#include <utility>

namespace qf::app {

namespace {

// Moves the player between the cloud-save pages by way of online actions. An action sends the
// current page out; its completion either builds the next page or, on failure, brings the old one
// back. m_PageKind, m_CurrentPage and m_RootMode decide where failure and Back lead, and
// m_ShownFileInfo remembers which cloud copy the player was last told about. Handlers and
// callbacks hold the menu weakly, so it has to be owned by a shared_ptr before either Initialise
// method is called.
constexpr float kRefreshSeconds = 30.0f;

// The check's and download's record of the cloud copy; without the game's
// manager no action has filled one.
const s3::SavegameFileInfo& LastCloudFileInfo()
{
    // Static because a reference is returned. With a manager, the reference is to its own record,
    // which later actions may change; callers that need a snapshot copy it.
    static const s3::SavegameFileInfo s_None;
    LiveOnlineManager* manager = LiveOnlineManager::GetInstalled();
    return manager ? manager->GetLastCloudFileInfo() : s_None;
}

// Whether the cloud copy is other than the local save's own last upload;
// without a running save nothing was uploaded from here.
bool IsOtherThanOwnUpload(const s3::SavegameFileInfo& info)
{
    // Without a save the answer is true, so a copy in the cloud counts as foreign and can be
    // offered for download.
    const std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    return !save || save->GetCloud().CheckLastUploadedInfo(info);
}

bool SameCloudCopy(const s3::SavegameFileInfo& a, const s3::SavegameFileInfo& b)
{
    // Existence, upload time and device identify a copy here; the checksum and the save version
    // are not compared.
    return a.m_Exists == b.m_Exists && a.m_UploadTime == b.m_UploadTime && a.m_DeviceName == b.m_DeviceName;
}

String Localized(const char* id)
{
    return StringHelper::GetInstance().GetLocalizedString(Symbol(id));
}

} // namespace

CloudsaveMenu::CloudsaveMenu(PageChanged pageChanged, ButtonMethod close)
    : m_PageChanged(std::move(pageChanged)), m_Close(std::move(close))
{
}

CloudsaveMenu::~CloudsaveMenu() = default;

// Starts from a dummy page, and the root page is built only once the check succeeds. If the check
// is refused at once, the close handler runs before this method returns.
void CloudsaveMenu::InitialiseRootMenu(ButtonMethod uploadSuccess)
{
    m_RootMode = true;
    m_UploadSuccess = std::move(uploadSuccess);
    SetupDummyMenu();
    CheckSave();
}

// Goes straight to the download without a root page, so Back and a failed first download close the
// menu.
void CloudsaveMenu::InitialiseDownload()
{
    m_RootMode = false;
    SetupDummyMenu();
    DownloadSave(false);
}

// ---- Pages ------------------------------------------------------------------

void CloudsaveMenu::ShowPage(int32_t kind, const std::shared_ptr<MenuWidget>& page)
{
    // Kind and page are stored before the owner is told, so a callback that comes back into the
    // menu finds the new state.
    m_PageKind = kind;
    m_CurrentPage = page;
    if (m_PageChanged)
        m_PageChanged(page);
}

void CloudsaveMenu::SetupDummyMenu()
{
    // A page without a layout gives the owner something to hold while the first action runs.
    // PageKind_None marks that there is nothing to return to.
    ShowPage(PageKind_None, std::make_shared<MenuWidget>());
}

void CloudsaveMenu::SetupRootMenu()
{
    std::shared_ptr<CloudSaveMenuWidget> page =
        UILayoutFactory::CreateLayoutOfType<CloudSaveMenuWidget>(CString(kRootLayout));
    if (!page) {
        log::error.GetStream() << "CloudsaveMenu: the layout \"" << kRootLayout << "\" makes no page\n";
        // The page before this one has already gone out, so without a new page the menu can only
        // close.
        CloseMenu();
        return;
    }
    page->Setup();
    // Filled before ShowPage, so the owner receives a page with its texts and buttons in place.
    RefreshRootMenuWidget(*page);
    ShowPage(PageKind_Root, page);
}

void CloudsaveMenu::SetupDownloadReady()
{
    std::shared_ptr<CloudSaveDownloadWidget> page = CloudSaveDownloadWidget::Create(CString(kDownloadLayout));
    if (!page) {
        log::error.GetStream() << "CloudsaveMenu: the layout \"" << kDownloadLayout << "\" makes no page\n";
        CloseMenu();
        return;
    }
    page->Setup();
    RefreshDownloadReadyWidget(*page);
    ShowPage(PageKind_Download, page);
}

void CloudsaveMenu::SetupDownloadFailed()
{
    std::shared_ptr<CloudSaveMenuWidget> page =
        UILayoutFactory::CreateLayoutOfType<CloudSaveMenuWidget>(CString(kErrorLayout));
    if (!page) {
        log::error.GetStream() << "CloudsaveMenu: the layout \"" << kErrorLayout << "\" makes no page\n";
        CloseMenu();
        return;
    }
    page->Setup();
    RefreshDownloadFailedWidget(*page);
    // Uses the same kind as the download-ready page, so Back treats both alike.
    ShowPage(PageKind_Download, page);
}

// Runs when the page is built and again on each refresh. It sets everything anew, including the
// next countdown, which is what keeps the shown age moving.
void CloudsaveMenu::RefreshRootMenuWidget(CloudSaveMenuWidget& page)
{
    page.SetHeader(Symbol("STRING_ONLINE_CLOUDSAVE_HEADER"));
    page.SetMethodForButton("BTN_BACK", Bind(&CloudsaveMenu::MenuBackSelected), Symbol(SOUND_UI_GENERIC_BACKBUTTON));
    page.SetMethodForButton("BTN_REFRESH", Bind(&CloudsaveMenu::CheckSave), Symbol(SOUND_UI_MAINMENU_OTHERBUTTONS));
    page.SetButton(page.GetButton1(), Symbol("STRING_ONLINE_BTN_UPLOAD_SAVE"), Bind(&CloudsaveMenu::UploadSaveClicked));
    page.SetButton(page.GetButton2(), Symbol("STRING_ONLINE_BTN_DOWNLOAD_SAVE"), BindDownload(false));

    String status;
    // Widened to 64 bits before subtracting, so that two 32-bit times cannot overflow.
    const int64_t age = int64_t(Time::Get().NowUnix()) - int64_t(m_LastCheckTime);
    // Staleness is tested first: once the last check is older than the limit, what is known of the
    // copy is not shown at all, only the request to refresh.
    if (age > int64_t(Tweaks::CLOUDSAVE_REFRESH_TIMEOUT))
        status = Localized("STRING_CLOUD_PLEASE_REFRESH");
    else if (!m_ShownFileInfo.m_Exists)
        status = Localized("STRING_ONLINE_MSG_DOWNLOAD_SAVE_NOT_FOUND");
    else if (IsOtherThanOwnUpload(m_ShownFileInfo))
        status = Format(Localized("STRING_CLOUD_LAST_UPLOAD_2"), CloudSaveUtils::RelativeTime(m_ShownFileInfo.m_UploadTime),
                        String(m_ShownFileInfo.m_DeviceName.c_str()));
    else
        status = Format(Localized("STRING_CLOUD_LAST_UPLOAD"), CloudSaveUtils::RelativeTime(m_ShownFileInfo.m_UploadTime));
    page.SetStringValue("STATUS", status);

    // The menu owns the page and the page owns this callback, so a shared_ptr in it would form a
    // cycle and neither would be freed.
    const std::weak_ptr<CloudsaveMenu> weak = weak_from_this();
    page.SetRefresh(
        [weak](CloudSaveMenuWidget& shown) {
            if (const std::shared_ptr<CloudsaveMenu> menu = weak.lock())
                menu->RefreshRootMenuWidget(shown);
        },
        kRefreshSeconds);
}

void CloudsaveMenu::RefreshDownloadReadyWidget(CloudSaveDownloadWidget& page)
{
    page.SetMethodForButton("BTN_BACK", Bind(&CloudsaveMenu::MenuBackSelected), Symbol(SOUND_UI_GENERIC_BACKBUTTON));
    // Refresh asks for a download only if the copy changed, while the root page's button asks for
    // it unconditionally.
    page.SetMethodForButton("BTN_REFRESH", BindDownload(true), Symbol(SOUND_UI_MAINMENU_OTHERBUTTONS));
    page.SetMethodForButton("BTN_CANCEL", Bind(&CloudsaveMenu::MenuBackSelected), Symbol(SOUND_UI_GENERIC_BACKBUTTON));
    // Captures nothing of the menu, so the restart does not depend on the menu still being alive.
    page.SetMethodForButton(
        "BTN_OK", [](const UIButton*, uint32_t) { CloudSaveUtils::ResetWithDownloadedSave(); },
        Symbol(SOUND_UI_MAINMENU_OTHERBUTTONS));
    page.SetStringID("TITLE", Symbol("STRING_ONLINE_DOWNLOAD_HEADER"));
    page.UpdateSaveInfo();
    const std::weak_ptr<CloudsaveMenu> weak = weak_from_this();
    page.SetRefresh(
        [weak](CloudSaveDownloadWidget& shown) {
            if (const std::shared_ptr<CloudsaveMenu> menu = weak.lock())
                menu->RefreshDownloadReadyWidget(shown);
        },
        kRefreshSeconds);
}

void CloudsaveMenu::RefreshDownloadFailedWidget(CloudSaveMenuWidget& page)
{
    page.SetMethodForButton("BTN_BACK", Bind(&CloudsaveMenu::MenuBackSelected), Symbol(SOUND_UI_GENERIC_BACKBUTTON));
    page.SetMethodForButton("BTN_REFRESH", BindDownload(true), Symbol(SOUND_UI_MAINMENU_OTHERBUTTONS));
    page.SetHeader(Symbol("STRING_ONLINE_DOWNLOAD_HEADER"));
    const s3::SavegameFileInfo& info = LastCloudFileInfo();
    // The tests follow the conditions in DownloadSaveCompleted, so the message names the first one
    // that kept the copy from being offered.
    if (!info.m_Exists) {
        page.SetMessage(Symbol("STRING_ONLINE_MSG_DOWNLOAD_SAVE_NOT_FOUND"));
    } else if (!IsOtherThanOwnUpload(info)) {
        page.SetMessage(
            Format(Localized("STRING_ONLINE_MSG_DOWNLOAD_SAVE_NOT_NEW"), CloudSaveUtils::RelativeTime(info.m_UploadTime)));
        // Only this message contains an age that grows while the page is open, so only this branch
        // asks for a refresh.
        const std::weak_ptr<CloudsaveMenu> weak = weak_from_this();
        page.SetRefresh(
            [weak](CloudSaveMenuWidget& shown) {
                if (const std::shared_ptr<CloudsaveMenu> menu = weak.lock())
                    menu->RefreshDownloadFailedWidget(shown);
            },
            kRefreshSeconds);
    } else if (!SameCloudCopy(m_ShownFileInfo, info)) {
        page.SetMessage(Symbol("STRING_CLOUD_SAVE_CHANGED"));
        // Remembers the changed copy as seen. If the root page showed an upload from time 1000 and
        // the download found one from 1600, this page reports the change; a later successful
        // download with the same record then passes the comparison in DownloadSaveCompleted.
        m_ShownFileInfo = info;
    } else if (info.m_SaveVersionNumber > SaveGame::GetSupportedSavegameVersion()) {
        page.SetMessage(Symbol("STRING_ONLINE_MSG_DOWNLOAD_SAVE_UPDATE_REQUIRED"));
    }
}

// ---- Actions ----------------------------------------------------------------

void CloudsaveMenu::StartAction(const Starter& start, void (CloudsaveMenu::*completed)(OnlineAction&))
{
    if (m_CurrentPage)
        m_CurrentPage->TransitionOut();
    const std::weak_ptr<CloudsaveMenu> weak = weak_from_this();
    // The completion may come inside the call (a refused action), or never
    // when no online services are installed: the page then comes back as
    // after a failed action.
    auto answered = std::make_shared<bool>(false);
    // `start` returns whether it got an action. The callback may outlive this call, so it shares
    // `answered` by pointer rather than referring to a local.
    const bool started = start([weak, completed, answered](OnlineAction& action) {
        *answered = true;
        // The locked pointer keeps the menu alive for the whole completion, which may end in
        // CloseMenu.
        if (const std::shared_ptr<CloudsaveMenu> menu = weak.lock())
            (menu.get()->*completed)(action);
    });
    // If the completion already ran inside the call, it has dealt with the page itself; the flag
    // prevents a second return or a second close.
    if (!started && !*answered)
        ShowPageAgain();
}

void CloudsaveMenu::CheckSave()
{
    StartAction(
        [](const OnlineActionCallback& callback) {
            return bool(OnlineManager::GetInstance().CheckSave(callback, OnlineAction_InteractionMode_Interactive));
        },
        &CloudsaveMenu::CheckSaveCompleted);
}

// Bound to the Yes of the upload question, so the player has agreed by the time this runs.
void CloudsaveMenu::UploadSave()
{
    StartAction(
        [](const OnlineActionCallback& callback) {
            return bool(OnlineManager::GetInstance().UploadSave(callback, OnlineAction_InteractionMode_Interactive));
        },
        &CloudsaveMenu::UploadSaveCompleted);
}

void CloudsaveMenu::DownloadSave(bool onlyIfChanged)
{
    StartAction(
        [onlyIfChanged](const OnlineActionCallback& callback) {
            return bool(OnlineManager::GetInstance().DownloadSave(onlyIfChanged, callback,
                                                                  OnlineAction_InteractionMode_Interactive));
        },
        &CloudsaveMenu::DownloadSaveCompleted);
}

// True means the failure is dealt with and the caller must stop. Any result but success counts, a
// cancelled action included.
bool CloudsaveMenu::HandleFailure(const OnlineAction& action)
{
    if (action.GetResult() == OnlineAction_Result_Succeeded)
        return false;
    ShowPageAgain();
    return true;
}

void CloudsaveMenu::CheckSaveCompleted(OnlineAction& action)
{
    if (HandleFailure(action))
        return;
    m_LastCheckTime = Time::Get().NowUnix();
    // Copied, not referenced, so later actions can be compared with what the root page showed.
    m_ShownFileInfo = LastCloudFileInfo();
    SetupRootMenu();
}

void CloudsaveMenu::UploadSaveClicked()
{
    // The page leaves before the question appears; No brings it back through MenuChangeCancelled.
    if (m_CurrentPage)
        m_CurrentPage->TransitionOut();
    CloudSaveUtils::AddUploadConfirmation(Bind(&CloudsaveMenu::UploadSave), Bind(&CloudsaveMenu::MenuChangeCancelled));
}

void CloudsaveMenu::UploadSaveCompleted(OnlineAction& action)
{
    if (HandleFailure(action))
        return;
    // The page stays out behind the success box. Its OK runs the owner's handler if one was given,
    // otherwise it closes the menu.
    CloudSaveUtils::AddUploadSuccessNotificationWithCallback(m_UploadSuccess ? m_UploadSuccess
                                                                             : Bind(&CloudsaveMenu::CloseMenu));
}

void CloudsaveMenu::DownloadSaveCompleted(OnlineAction& action)
{
    if (HandleFailure(action))
        return;
    m_LastCheckTime = Time::Get().NowUnix();
    const s3::SavegameFileInfo& info = LastCloudFileInfo();
    // A copy is offered if it exists, is not this save's own upload and has a readable version. In
    // root mode it must also be the one the root page described, because the player chose it by
    // that description; the direct download showed none beforehand.
    const bool ready = info.m_Exists && IsOtherThanOwnUpload(info) &&
                       info.m_SaveVersionNumber <= SaveGame::GetSupportedSavegameVersion() &&
                       (!m_RootMode || SameCloudCopy(m_ShownFileInfo, info));
    if (ready)
        SetupDownloadReady();
    else
        SetupDownloadFailed();
}

// ---- Navigation -------------------------------------------------------------

void CloudsaveMenu::ShowPageAgain()
{
    // After a failed first action there is only the dummy page, so the menu closes instead of
    // showing an empty screen.
    if (m_PageKind != PageKind_None && m_CurrentPage)
        m_CurrentPage->TransitionIn();
    else
        CloseMenu();
}

void CloudsaveMenu::MenuBackSelected()
{
    if (m_PageKind == PageKind_Download && m_RootMode) {
        // The download may have brought a newer record than the root page last showed, so the
        // rebuilt page takes the current one.
        m_ShownFileInfo = LastCloudFileInfo();
        SetupRootMenu();
    } else if (m_PageKind != PageKind_None) {
        CloseMenu();
    }
}

void CloudsaveMenu::MenuChangeCancelled()
{
    ShowPageAgain();
}

void CloudsaveMenu::CloseMenu()
{
    // m_PageKind keeps its value, but with no page left ShowPageAgain would close rather than
    // transition in.
    m_CurrentPage.reset();
    // The owner may drop the menu from inside its close handler.
    const std::shared_ptr<CloudsaveMenu> keep = weak_from_this().lock();
    // Called through a copy, so the handler stays intact even if m_Close is changed during the
    // call.
    const ButtonMethod close = m_Close;
    if (close)
        close(nullptr, 0);
}

// Turns a method into a button handler that does nothing once the menu is gone. Message boxes and
// pages can hold such handlers longer than the menu lives.
ButtonMethod CloudsaveMenu::Bind(void (CloudsaveMenu::*method)())
{
    const std::weak_ptr<CloudsaveMenu> weak = weak_from_this();
    return [weak, method](const UIButton*, uint32_t) {
        if (const std::shared_ptr<CloudsaveMenu> menu = weak.lock())
            (menu.get()->*method)();
    };
}

// Like Bind, but for the one method that takes an argument; the flag is fixed when the button is
// bound.
ButtonMethod CloudsaveMenu::BindDownload(bool onlyIfChanged)
{
    const std::weak_ptr<CloudsaveMenu> weak = weak_from_this();
    return [weak, onlyIfChanged](const UIButton*, uint32_t) {
        if (const std::shared_ptr<CloudsaveMenu> menu = weak.lock())
            menu->DownloadSave(onlyIfChanged);
    };
}

} // namespace qf::app
