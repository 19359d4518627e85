// The controller of the cloud-save pages: in root mode (the pause menu) it
// checks the cloud copy first and offers upload and download on the root
// page; in download mode (the intro's save selection) it downloads at once.
// It is no widget: its owner shows each page it hands over and closes the
// pages when asked. The network work is the online manager's interactive
// actions, whose notices and prompts the online screens show.
#pragma once

#include "network/s3/SavegameFileInfo.h"
#include "toolkit/LayoutWidget.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace qf::app {

class CloudSaveDownloadWidget;
class CloudSaveMenuWidget;
class MenuWidget;
class OnlineAction;

class CloudsaveMenu : public std::enable_shared_from_this<CloudsaveMenu> {
public:
    static constexpr const char* kRootLayout = "cloudsave_menu";
    static constexpr const char* kDownloadLayout = "cloudsave_download";
    static constexpr const char* kErrorLayout = "cloudsave_error";

    enum PageKind : int32_t {
        PageKind_None = 0,
        PageKind_Root = 1,
        PageKind_Download = 2,
    };

    // Every page the menu shows is handed to `pageChanged`; `close` is
    // called with (no button, 0) when the menu closes. The owner keeps the
    // menu through a shared pointer: the pages' handlers and the actions'
    // completions reach it only while it lives.
    using PageChanged = std::function<void(const std::shared_ptr<MenuWidget>& page)>;
    CloudsaveMenu(PageChanged pageChanged, ButtonMethod close);
    ~CloudsaveMenu();
    CloudsaveMenu(const CloudsaveMenu&) = delete;
    CloudsaveMenu& operator=(const CloudsaveMenu&) = delete;

    // Root mode: an empty page while the check runs, then the root page.
    // `uploadSuccess` (may be empty) runs when the upload's success box is
    // dismissed; without it the menu closes.
    void InitialiseRootMenu(ButtonMethod uploadSuccess);
    // Download mode: an empty page while the download runs, then the
    // download page.
    void InitialiseDownload();

    // ---- Pages ----
    void SetupDummyMenu();
    void SetupRootMenu();
    void SetupDownloadReady();
    void SetupDownloadFailed();
    void RefreshRootMenuWidget(CloudSaveMenuWidget& page);
    void RefreshDownloadReadyWidget(CloudSaveDownloadWidget& page);
    void RefreshDownloadFailedWidget(CloudSaveMenuWidget& page);

    // ---- Actions and their completions ----
    void CheckSave();
    void CheckSaveCompleted(OnlineAction& action);
    void UploadSaveClicked();
    void UploadSave();
    void UploadSaveCompleted(OnlineAction& action);
    void DownloadSave(bool onlyIfChanged);
    void DownloadSaveCompleted(OnlineAction& action);

    // ---- Navigation ----
    void MenuBackSelected();
    void MenuChangeCancelled();
    void CloseMenu();

    int32_t GetPageKind() const { return m_PageKind; }
    const std::shared_ptr<MenuWidget>& GetCurrentPage() const { return m_CurrentPage; }
    bool IsRootMode() const { return m_RootMode; }
    int32_t GetLastCheckTime() const { return m_LastCheckTime; }
    const s3::SavegameFileInfo& GetShownFileInfo() const { return m_ShownFileInfo; }

private:
    // Stores and hands over the page.
    void ShowPage(int32_t kind, const std::shared_ptr<MenuWidget>& page);
    // The page back after a failed action or a cancelled question, or the
    // menu closed when no page is shown.
    void ShowPageAgain();
    // A completion that failed: ShowPageAgain; true when it failed.
    bool HandleFailure(const OnlineAction& action);
    // Starts an action with the completion `completed` of this menu; the
    // current page goes out first, so that a completion that comes at once
    // (a refused action) brings it back.
    using Starter = std::function<bool(const std::function<void(OnlineAction&)>& callback)>;
    void StartAction(const Starter& start, void (CloudsaveMenu::*completed)(OnlineAction&));
    // A button handler that runs `method` while the menu lives.
    ButtonMethod Bind(void (CloudsaveMenu::*method)());
    ButtonMethod BindDownload(bool onlyIfChanged);

    int32_t m_PageKind = PageKind_None;
    std::shared_ptr<MenuWidget> m_CurrentPage;
    PageChanged m_PageChanged;
    ButtonMethod m_Close;
    bool m_RootMode = true;
    ButtonMethod m_UploadSuccess;
    int32_t m_LastCheckTime = -1;
    s3::SavegameFileInfo m_ShownFileInfo;
};

} // namespace qf::app
