// The URLs' messages. The device name travels as the Base64 text of its
// UTF-8 bytes, as the storage's metadata headers carry it.
#include "network/nimbox/SavegameUrlRequests.h"

#include "network/nimbox/NB_BinaryBlob_Class.h"
#include "qf/Base64.h"

namespace qf::app::nimbox {

namespace {

// The save game's platform id (SaveGame::GetSavegamePlatformId): the save
// game sits above this library, and the id of this platform's saves is 0.
constexpr int32_t kSavegamePlatformId = 0;

} // namespace

void GetSavegameDownloadUrlsRequest::CreateNimboxRequest(NB_BinaryBlob_Class& blob)
{
    blob.PackString("QTL_GetSavegameDownloadUrls_v2_Class");
    blob.PackInt32(kSavegamePlatformId);
}

bool GetSavegameDownloadUrlsRequest::SetNimboxResponse(NB_BinaryBlob_Class& blob)
{
    std::string headers = blob.UnpackString();
    std::string download = blob.UnpackString();
    if (blob.IsOverrun())
        return false;
    m_HeadersUrl = std::move(headers);
    m_DownloadUrl = std::move(download);
    return true;
}

void GetSavegameUploadUrlRequest::CreateNimboxRequest(NB_BinaryBlob_Class& blob)
{
    blob.PackString("QTL_GetSavegameUploadUrl_v2_Class");
    blob.PackString(m_FileInfo.m_MD5);
    blob.PackString(base64::EncodeString(String(m_FileInfo.m_DeviceName.c_str())).c_str());
    blob.PackInt32(m_FileInfo.m_UploadTime);
    blob.PackInt32(m_FileInfo.m_SaveVersionNumber);
    blob.PackInt32(kSavegamePlatformId);
}

bool GetSavegameUploadUrlRequest::SetNimboxResponse(NB_BinaryBlob_Class& blob)
{
    std::string url = blob.UnpackString();
    if (blob.IsOverrun())
        return false;
    m_UploadUrl = std::move(url);
    return true;
}

} // namespace qf::app::nimbox
