// The cloud save actions' steps.
#include "network/live/CloudSaveActions.h"

#include "network/live/LiveOnlineManager.h"
#include "network/live/LoginManager.h"
#include "network/live/OnlineActionGlue.h"
#include "game/IAppEngine.h"
#include "game/Time.h"
#include "network/nimbox/NimboxRequestBuilder.h"
#include "network/s3/GetSavegameRequest.h"
#include "network/s3/PutSavegameRequest.h"
#include "qf/Platform.h"
#include "ruckus/RuckusSession.h"
#include "savegame/SaveGame.h"
#include "savegame/generic/SafeSaveFile.h"

namespace qf::app {

namespace {

// The callback runs at once: no action screen is there to run it later, and
// the line must be free for the next action.
void EndCancelled(OnlineAction* action)
{
    if (LiveOnlineManager* manager = LiveOnlineManager::GetInstalled())
        manager->CancelAndInvokeCallback(action);
}

} // namespace

// ---- Check ----

void CheckSaveAction::Run()
{
    LiveOnlineManager* manager = LiveOnlineManager::GetInstalled();
    if (!manager)
        return;
    const Ref<OnlineAction> held(this);
    manager->GetLoginManager().Login(this, [this, held] { AfterFacebookLogin(); });
}

void CheckSaveAction::AfterFacebookLogin()
{
    LiveOnlineManager* manager = LiveOnlineManager::GetInstalled();
    if (!manager || manager->AbortCheck(this))
        return;
    const Ref<OnlineAction> held(this);
    manager->GetSavegameUrlsHelper().Update(this, [this, held] { AfterUpdateSavegameUrls(); });
}

void CheckSaveAction::AfterUpdateSavegameUrls()
{
    LiveOnlineManager* manager = LiveOnlineManager::GetInstalled();
    if (!manager || manager->AbortCheck(this))
        return;
    std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    std::shared_ptr<ruckus::RuckusSession> session = manager->GetHttpSession();
    if (!save || !session) {
        HaltWithError(OnlineAction_Error_AmazonConnectionFailed, "No save or HTTP session for the headers request");
        return;
    }
    const Ref<OnlineAction> held(this);
    s3::GetSavegameHeaders(*session, save->GetCloud().GetSavegameHeadersUrl(),
                           AmazonRequestCallback<s3::GetSavegameRequest>(
                               held, [this](s3::GetSavegameRequest* request) { AfterGetObjectHeaders(request); }));
}

void CheckSaveAction::AfterGetObjectHeaders(s3::GetSavegameRequest* request)
{
    LiveOnlineManager* manager = LiveOnlineManager::GetInstalled();
    if (!manager)
        return;
    manager->GetLastCloudFileInfo() = request->GetFileInfo();
    Finish();
}

// ---- Upload ----

std::wstring UploadSaveAction::CutDeviceName(const std::wstring& name)
{
    if (name.size() <= kMaxDeviceNameCharacters)
        return name;
    return name.substr(0, kMaxDeviceNameCharacters) + L"...";
}

void UploadSaveAction::Run()
{
    if (m_Saved) {
        AfterSave();
        return;
    }
    IAppEngine* engine = IAppEngine::GetCanvas();
    if (!engine) {
        HaltWithError(OnlineAction_Error_Unknown, "No game to save before the upload");
        return;
    }
    m_SaveRequested = true;
    const Ref<OnlineAction> held(this);
    engine->AddSaveCallback([this, held] { AfterSave(); });
    engine->SaveWhenSafe();
}

void UploadSaveAction::AfterSave()
{
    m_SaveRequested = false;
    m_Saved = true;
    LiveOnlineManager* manager = LiveOnlineManager::GetInstalled();
    if (!manager || manager->AbortCheck(this))
        return;
    const Ref<OnlineAction> held(this);
    manager->GetLoginManager().Login(this, [this, held] { AfterFacebookLogin(); });
}

void UploadSaveAction::AfterFacebookLogin()
{
    LiveOnlineManager* manager = LiveOnlineManager::GetInstalled();
    if (!manager || manager->AbortCheck(this))
        return;
    std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    if (m_PreparedStream) {
        // A retry before the stream reached a PUT: the same file, so the
        // earlier MD5, name and version hold.
        m_PreparedStream->SetPosition(0, IInputStream::SeekStart);
    } else {
        std::unique_ptr<generic::SafeSaveFile::InputStream> stream = SaveGame::GetSafeSaveFile().StartRead();
        if (!stream || !save) {
            HaltWithError(OnlineAction_Error_Unknown_Cloud, "Failed to open save for upload");
            return;
        }
        m_PreparedStream = std::move(stream);
        m_FileInfo = s3::SavegameFileInfo();
        const CString md5 = m_PreparedStream->GetMD5();
        m_FileInfo.m_MD5.assign(md5.c_str(), md5.size());
        const String device = Platform::GetPlatform()->GetDeviceName();
        m_FileInfo.m_DeviceName = CutDeviceName(std::wstring(device.c_str(), device.size()));
        m_FileInfo.m_SaveVersionNumber = save->GetSavegameVersion();
    }
    m_FileInfo.m_UploadTime = Time::Get().NowUnix();

    const Ref<OnlineAction> held(this);
    nimbox::NimboxRequestBuilder builder;
    manager->GetLoginManager().AuthenticateRequest(this, builder);
    builder.GetSavegameUploadUrl(m_FileInfo, NimboxSubRequestCallback<nimbox::GetSavegameUploadUrlRequest>(
                                                 held, [this](nimbox::GetSavegameUploadUrlRequest* request) {
                                                     AfterGetSavegameUploadUrl(request);
                                                 }));
    Ref<nimbox::BulkRequest> bulk = builder.GetBulkRequest();
    bulk->SetCallback(NimboxBulkRequestCallback(held));
    manager->SubmitHttpRequest(this, bulk, OnlineAction_Error_NimboxConnectionFailed);
}

void UploadSaveAction::AfterGetSavegameUploadUrl(nimbox::GetSavegameUploadUrlRequest* request)
{
    LiveOnlineManager* manager = LiveOnlineManager::GetInstalled();
    std::shared_ptr<ruckus::RuckusSession> session = manager ? manager->GetHttpSession() : nullptr;
    if (!session) {
        HaltWithError(OnlineAction_Error_AmazonConnectionFailed, "No HTTP session for the upload");
        return;
    }
    m_FileInfo.m_URL = request->GetUploadUrl();
    const Ref<OnlineAction> held(this);
    // The request holds the stream from here on: a retry opens the newest
    // generation again.
    s3::UploadSavegame(*session, m_FileInfo, std::move(m_PreparedStream),
                       AmazonRequestCallback<s3::PutSavegameRequest>(
                           held, [this](s3::PutSavegameRequest* put) { AfterUploadSavegame(put); }));
    m_PreparedStream.reset();
}

void UploadSaveAction::AfterUploadSavegame(s3::PutSavegameRequest* request)
{
    if (std::shared_ptr<SaveGame> save = SaveGame::GetCurrent())
        save->GetCloud().SetLastUploadedInfo(request->GetFileInfo());
    if (IAppEngine* engine = IAppEngine::GetCanvas())
        engine->SaveWhenSafe();
    Finish();
}

// ---- Download ----

void DownloadSaveAction::Run()
{
    EndCancelled(this);
}

} // namespace qf::app
