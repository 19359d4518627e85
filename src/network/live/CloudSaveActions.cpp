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
#include "qf/VFS.h"
#include "qf/serialization/Database.h"
#include "ruckus/RuckusSession.h"
#include "savegame/SaveGame.h"
#include "savegame/generic/SafeSaveFile.h"

#include <functional>

namespace qf::app {

namespace {

// A HEAD of the running save's cached headers URL; without a save or a
// session the action halts as if the storage could not be reached.
void RequestSavegameHeaders(OnlineAction* action, std::function<void(s3::GetSavegameRequest*)> handler)
{
    // A missing manager gives a null session, so the single test below covers no manager, no
    // session and no save, and all three halt with the same error.
    LiveOnlineManager* manager = LiveOnlineManager::GetInstalled();
    std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    std::shared_ptr<ruckus::RuckusSession> session = manager ? manager->GetHttpSession() : nullptr;
    if (!save || !session) {
        action->HaltWithError(OnlineAction_Error_AmazonConnectionFailed,
                              "No save or HTTP session for the headers request");
        return;
    }
    // The callback owns a reference to the action until the answer arrives. That is why the
    // handlers passed in may capture a bare `this`.
    s3::GetSavegameHeaders(*session, save->GetCloud().GetSavegameHeadersUrl(),
                           AmazonRequestCallback<s3::GetSavegameRequest>(Ref<OnlineAction>(action), std::move(handler)));
}

} // namespace

// ---- Check ----

void CheckSaveAction::Run()
{
    LiveOnlineManager* manager = LiveOnlineManager::GetInstalled();
    if (!manager)
        return;
    // The login may complete later, so the callback carries its own reference; without it `this`
    // could be gone by the time the next step runs. The other steps use `held` in the same way.
    const Ref<OnlineAction> held(this);
    manager->GetLoginManager().Login(this, [this, held] { AfterFacebookLogin(); });
}

// Each later step looks up the installed manager anew, because it may have changed or gone while
// the step before was waiting. AbortCheck can end the chain here before another request is sent.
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
    // The URLs must be up to date before this request, since it reads the headers URL from the
    // running save's cache.
    RequestSavegameHeaders(this, [this](s3::GetSavegameRequest* request) { AfterGetObjectHeaders(request); });
}

void CheckSaveAction::AfterGetObjectHeaders(s3::GetSavegameRequest* request)
{
    LiveOnlineManager* manager = LiveOnlineManager::GetInstalled();
    if (!manager)
        return;
    // The old description is replaced as a whole, also when the answer says that no copy exists. A
    // failed request does not come through here, so the last known description survives an error.
    manager->GetLastCloudFileInfo() = request->GetFileInfo();
    Finish();
}

// ---- Upload ----

std::wstring UploadSaveAction::CutDeviceName(const std::wstring& name)
{
    // The result can be longer than the input: 50 characters pass unchanged, while 51 become 50
    // plus three dots, which is 53.
    if (name.size() <= kMaxDeviceNameCharacters)
        return name;
    return name.substr(0, kMaxDeviceNameCharacters) + L"...";
}

// Starts with a save of the game and goes on in AfterSave once that is done. Retry enters here
// too, and m_Saved makes it skip the save and go straight to the login.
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
    // Must be set before the save is asked for: CanSaveNow returns this flag, and while it is
    // false this action forbids the very save it waits for.
    m_SaveRequested = true;
    const Ref<OnlineAction> held(this);
    // Registered before the request below, so that a save carried out at once still reaches
    // AfterSave.
    engine->AddSaveCallback([this, held] { AfterSave(); });
    engine->SaveWhenSafe();
}

void UploadSaveAction::AfterSave()
{
    // From here on the action forbids saving again, which keeps the save file still while a stream
    // over it is open. m_Saved stays true for the rest of the action's life, so later retries do
    // not save again.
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
    // A null save matters only when a stream has to be prepared, because the version is read from
    // it; the branch that reuses a stream does not touch it.
    std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    if (m_PreparedStream) {
        // A retry before the stream reached a PUT: the same file, so the
        // earlier MD5, name and version hold.
        m_PreparedStream->SetPosition(0, IInputStream::SeekStart);
    } else {
        // Opened only after the login, so the upload carries the newest generation at this moment.
        // If the save is missing, the local stream is closed on return and no half-prepared state
        // is left in the members.
        std::unique_ptr<generic::SafeSaveFile::InputStream> stream = SaveGame::GetSafeSaveFile().StartRead();
        if (!stream || !save) {
            HaltWithError(OnlineAction_Error_Unknown_Cloud, "Failed to open save for upload");
            return;
        }
        m_PreparedStream = std::move(stream);
        // Clears what an earlier attempt filled in, its upload URL included, before the new file
        // is described.
        m_FileInfo = s3::SavegameFileInfo();
        const CString md5 = m_PreparedStream->GetMD5();
        m_FileInfo.m_MD5.assign(md5.c_str(), md5.size());
        const String device = Platform::GetPlatform()->GetDeviceName();
        m_FileInfo.m_DeviceName = CutDeviceName(std::wstring(device.c_str(), device.size()));
        m_FileInfo.m_SaveVersionNumber = save->GetSavegameVersion();
    }
    // Set on every attempt, also for a reused stream, so the time belongs to this try and not to
    // the first one.
    m_FileInfo.m_UploadTime = Time::Get().NowUnix();

    const Ref<OnlineAction> held(this);
    nimbox::NimboxRequestBuilder builder;
    // The login data and the URL request go into the same builder and so leave as one bulk
    // request. The sub-request's callback carries the chain on, while the bulk request has a
    // callback of its own.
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
    // The upload URL is known only now. It completes the description that was sent to obtain it,
    // and the PUT below uses both together.
    m_FileInfo.m_URL = request->GetUploadUrl();
    const Ref<OnlineAction> held(this);
    // The request holds the stream from here on: a retry opens the newest
    // generation again.
    s3::UploadSavegame(*session, m_FileInfo, std::move(m_PreparedStream),
                       AmazonRequestCallback<s3::PutSavegameRequest>(
                           held, [this](s3::PutSavegameRequest* put) { AfterUploadSavegame(put); }));
    // Makes certain that the member is empty after the hand-over, so AfterFacebookLogin opens a
    // new stream on a retry instead of rewinding one it no longer owns.
    m_PreparedStream.reset();
}

// Reached once the storage has accepted the file; a failed PUT records nothing in the running
// save.
void UploadSaveAction::AfterUploadSavegame(s3::PutSavegameRequest* request)
{
    if (std::shared_ptr<SaveGame> save = SaveGame::GetCurrent())
        save->GetCloud().SetLastUploadedInfo(request->GetFileInfo());
    // The record above exists only in memory until the game saves again. The action asks for that
    // save but does not wait for it.
    if (IAppEngine* engine = IAppEngine::GetCanvas())
        engine->SaveWhenSafe();
    Finish();
}

// ---- Download ----

void DownloadSaveAction::Run()
{
    LiveOnlineManager* manager = LiveOnlineManager::GetInstalled();
    if (!manager)
        return;
    // An unconditional download clears the old files even if the login then fails. With
    // only-if-changed they must stay for now, because an unchanged cloud copy ends the action
    // without writing a new one.
    if (!m_OnlyIfChanged)
        SaveGame::CleanUpCloudsaveDownloadFiles();
    LoginManager& logins = manager->GetLoginManager();
    // The flag is set only if this action itself turned login on. On a retry login is already on,
    // so the flag keeps its value from the first run and a later cancel can still undo the change.
    if (!logins.IsEnabled()) {
        logins.Enable(true);
        m_LoginSwitchedOn = true;
    }
    const Ref<OnlineAction> held(this);
    logins.Login(this, [this, held] { AfterFacebookLogin(); });
}

void DownloadSaveAction::AfterFacebookLogin()
{
    LiveOnlineManager* manager = LiveOnlineManager::GetInstalled();
    if (!manager || manager->AbortCheck(this))
        return;
    const Ref<OnlineAction> held(this);
    manager->GetSavegameUrlsHelper().Update(this, [this, held] { AfterUpdateSavegameUrls(); });
}

void DownloadSaveAction::AfterUpdateSavegameUrls()
{
    LiveOnlineManager* manager = LiveOnlineManager::GetInstalled();
    if (!manager || manager->AbortCheck(this))
        return;
    // The headers are worth asking for only if a copy was seen before; otherwise there is nothing
    // to compare with and the download starts directly.
    if (m_OnlyIfChanged && manager->GetLastCloudFileInfo().m_Exists)
        CheckHeaders();
    else
        StartDownload();
}

void DownloadSaveAction::CheckHeaders()
{
    RequestSavegameHeaders(this, [this](s3::GetSavegameRequest* request) { AfterGetSavegameHeaders(request); });
}

void DownloadSaveAction::AfterGetSavegameHeaders(s3::GetSavegameRequest* request)
{
    LiveOnlineManager* manager = LiveOnlineManager::GetInstalled();
    if (!manager)
        return;
    const s3::SavegameFileInfo& seen = manager->GetLastCloudFileInfo();
    const s3::SavegameFileInfo& now = request->GetFileInfo();
    // All three must match. The same bytes uploaded again at a later time count as changed, while
    // a different device name or URL alone does not.
    if (now.m_Exists == seen.m_Exists && now.m_MD5 == seen.m_MD5 && now.m_UploadTime == seen.m_UploadTime) {
        // The copy already known: nothing to fetch.
        Finish();
        return;
    }
    // The last known description is left as it was; it is replaced only after the new copy has
    // been converted.
    StartDownload();
}

void DownloadSaveAction::StartDownload()
{
    // Runs before the output is opened, since the raw file is among the files this action is about
    // to write.
    SaveGame::CleanUpCloudsaveDownloadFiles();
    LiveOnlineManager* manager = LiveOnlineManager::GetInstalled();
    std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    std::shared_ptr<ruckus::RuckusSession> session = manager ? manager->GetHttpSession() : nullptr;
    // Without a save no file is opened, so the null test below covers both cases, and past it
    // `save` can be used without another test.
    std::unique_ptr<IOutputStream> output =
        save ? VFS::GetVFS()->OpenOutputStream(SaveGame::GetRawDownloadedSaveGamePath()) : nullptr;
    if (!output) {
        HaltWithError(OnlineAction_Error_Unknown, "Failed to open raw download path.");
        return;
    }
    if (!session) {
        HaltWithError(OnlineAction_Error_AmazonConnectionFailed, "No HTTP session for the download");
        return;
    }
    const Ref<OnlineAction> held(this);
    s3::DownloadSavegame(*session, save->GetCloud().GetSavegameDownloadUrl(), std::move(output),
                         AmazonRequestCallback<s3::GetSavegameRequest>(
                             held, [this](s3::GetSavegameRequest* request) { AfterDownloadSavegame(request); }));
}

void DownloadSaveAction::AfterDownloadSavegame(s3::GetSavegameRequest* request)
{
    LiveOnlineManager* manager = LiveOnlineManager::GetInstalled();
    std::shared_ptr<SaveGame> save = SaveGame::GetCurrent();
    if (!manager || !save) {
        HaltWithError(OnlineAction_Error_Unknown, "No save to convert the download for");
        return;
    }
    // A copy, because the URL in it is changed below.
    s3::SavegameFileInfo info = request->GetFileInfo();
    // No cloud copy is a valid answer: it is remembered, and the action succeeds without a
    // downloaded save.
    if (!info.m_Exists) {
        manager->GetLastCloudFileInfo() = info;
        Finish();
        return;
    }
    std::unique_ptr<serialization::Database> downloaded;
    const char* failure = nullptr;
    const OnlineAction_Error error = ConvertRawDownload(*save, info, downloaded, failure);
    if (error != OnlineAction_Error_None) {
        HaltWithError(error, failure);
        return;
    }
    // From here the description points to the converted local file instead of the storage.
    info.m_URL = SaveGame::GetDownloadedSaveGamePath();
    manager->ReadDownloadedSaveMetadata(*downloaded);
    // Comes after every step that can fail, so a corrupt download leaves the earlier description
    // in place.
    manager->GetLastCloudFileInfo() = info;
    Finish();
}

OnlineAction_Error DownloadSaveAction::ConvertRawDownload(SaveGame& save, const s3::SavegameFileInfo& info,
                                                          std::unique_ptr<serialization::Database>& converted,
                                                          const char*& failure)
{
    VFS* vfs = VFS::GetVFS();
    {
        std::unique_ptr<IInputStream> raw = vfs->OpenInputStream(SaveGame::GetRawDownloadedSaveGamePath());
        if (!raw) {
            failure = "Failed to reopen the raw download.";
            return OnlineAction_Error_Unknown;
        }
        // The hash is taken from the file as read back, which also catches bytes lost while
        // writing it. The block closes this stream before the database opens the same path and
        // before the file is deleted.
        const CString md5 = raw->GetMD5();
        if (info.m_MD5 != std::string(md5.c_str(), md5.size())) {
            failure = "Content MD5 mismatch in downloaded file.";
            return OnlineAction_Error_FileTransferCorrupt;
        }
    }
    // Untrusted even with a matching MD5 (the same answer carries both): the
    // database's own load checks come before anything reads it.
    auto downloaded = std::make_unique<serialization::Database>(CString(SaveGame::GetRawDownloadedSaveGamePath()),
                                                                serialization::Database::kLoadCopy);
    if (!downloaded->IsValid() || !downloaded->GetRoot().IsValid()) {
        failure = "Failed to open downloaded database.";
        return OnlineAction_Error_DatabaseInvalid;
    }
    // These edits touch only the loaded database. They must all precede the Save below, which
    // writes them to the second path.
    SaveGameCloud::SetLastUploadedInfoInDb(*downloaded, info);
    save.GetCloud().CloneIntoDownloadedSave(*downloaded);
    downloaded->GetRoot().Set("show_cloudsave_update_dialog", false);
    if (!downloaded->Save(CString(SaveGame::GetDownloadedSaveGamePath()))) {
        failure = "Failed to write the downloaded save.";
        return OnlineAction_Error_Unknown;
    }
    // Deleted only after the converted save is written; until then it is the only local copy of
    // the download.
    vfs->DeleteFile(SaveGame::GetRawDownloadedSaveGamePath());
    converted = std::move(downloaded);
    return OnlineAction_Error_None;
}

// Turns login off again only if this action turned it on; a login that was on before stays on.
// Clearing the flag keeps a second call from switching off a login enabled since.
void DownloadSaveAction::OnCancel()
{
    if (!m_LoginSwitchedOn)
        return;
    if (LiveOnlineManager* manager = LiveOnlineManager::GetInstalled())
        manager->GetLoginManager().Enable(false);
    m_LoginSwitchedOn = false;
}

// Halts at whatever step the action has reached. The login flag is kept, so a cancel afterwards
// still restores the login setting.
void DownloadSaveAction::OnNetworkDisconnected()
{
    HaltWithError(OnlineAction_Error_AmazonConnectionFailed, "No network connection");
}

} // namespace qf::app
