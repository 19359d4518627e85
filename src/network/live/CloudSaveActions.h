// The cloud save's actions: the check of the cloud copy's description, the
// upload of the running save and the download of the cloud copy into a local
// save candidate.
#pragma once

#include "network/OnlineAction.h"
#include "network/s3/SavegameFileInfo.h"
#include "qf/IInputStream.h"

#include <memory>
#include <string>

namespace qf::serialization {
class Database;
}

namespace qf::app {

class SaveGame;

namespace nimbox {
class GetSavegameUploadUrlRequest;
}

namespace s3 {
class GetSavegameRequest;
class PutSavegameRequest;
} // namespace s3

// Reads the cloud copy's metadata (exists, MD5, device, upload time,
// version) through the cached headers URL into the manager's last cloud
// file info, without downloading it.
class CheckSaveAction final : public OnlineAction {
public:
    CheckSaveAction() : OnlineAction(OnlineAction_Type_CheckSave, OnlineAction_LoginType_Facebook) {}
    void Run() override;
    void Retry() override { Run(); }

private:
    void AfterFacebookLogin();
    void AfterUpdateSavegameUrls();
    void AfterGetObjectHeaders(s3::GetSavegameRequest* request);
};

// Saves the game first, then puts the newest generation into the cloud with
// its MD5 and metadata, and records the uploaded copy in the running save.
// While its stream over the newest generation exists the save file stays
// locked: the game may save only while this action waits for its own save.
class UploadSaveAction final : public OnlineAction {
public:
    // Longer device names are cut to this many characters and "...".
    static constexpr size_t kMaxDeviceNameCharacters = 50;

    UploadSaveAction() : OnlineAction(OnlineAction_Type_UploadSave, OnlineAction_LoginType_Facebook) {}
    void Run() override;
    void Retry() override { Run(); }
    void OnCancel() override { m_PreparedStream.reset(); }
    bool CanSaveNow() const override { return m_SaveRequested; }

    // The name sent for `name`: at most 50 characters, else its first 50
    // and "...".
    static std::wstring CutDeviceName(const std::wstring& name);
    const s3::SavegameFileInfo& GetFileInfo() const { return m_FileInfo; }
    bool HoldsPreparedStream() const { return m_PreparedStream != nullptr; }

private:
    void AfterSave();
    void AfterFacebookLogin();
    void AfterGetSavegameUploadUrl(nimbox::GetSavegameUploadUrlRequest* request);
    void AfterUploadSavegame(s3::PutSavegameRequest* request);

    std::unique_ptr<IInputStream> m_PreparedStream;
    s3::SavegameFileInfo m_FileInfo;
    bool m_SaveRequested = false;
    bool m_Saved = false;
};

// Fetches the cloud copy, verifies its MD5, and turns it into
// "/savegames/downloaded.sb" with this device's login and online data; the
// running save is never changed (its URL cache aside). With only-if-changed
// a copy equal to the last one seen is not fetched again.
class DownloadSaveAction final : public OnlineAction {
public:
    explicit DownloadSaveAction(bool onlyIfChanged)
        : OnlineAction(OnlineAction_Type_DownloadSave, OnlineAction_LoginType_Facebook), m_OnlyIfChanged(onlyIfChanged)
    {
    }
    void Run() override;
    void Retry() override { Run(); }
    void OnCancel() override;
    void OnNetworkDisconnected() override;
    bool IsOnlyIfChanged() const { return m_OnlyIfChanged; }

    // Turns the raw download, whose MD5 must be `info`'s, into the
    // downloaded save with `save`'s login and online data, and removes the
    // raw file once that is written. On success `converted` holds the
    // downloaded save's database; on failure `failure` says why, and
    // neither `save` nor its files have changed.
    static OnlineAction_Error ConvertRawDownload(SaveGame& save, const s3::SavegameFileInfo& info,
                                                 std::unique_ptr<serialization::Database>& converted,
                                                 const char*& failure);

private:
    void AfterFacebookLogin();
    void AfterUpdateSavegameUrls();
    void CheckHeaders();
    void AfterGetSavegameHeaders(s3::GetSavegameRequest* request);
    void StartDownload();
    void AfterDownloadSavegame(s3::GetSavegameRequest* request);

    bool m_OnlyIfChanged;
    bool m_LoginSwitchedOn = false;
};

} // namespace qf::app
