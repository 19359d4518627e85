// The cloud save service's hand-out of storage URLs: the headers and
// download URLs of the current cloud copy, and an upload URL for a save
// described by its record.
#pragma once

#include "network/nimbox/SubRequestBase.h"
#include "network/s3/SavegameFileInfo.h"

#include <string>

namespace qf::app::nimbox {

class GetSavegameDownloadUrlsRequest : public SubRequest<GetSavegameDownloadUrlsRequest> {
public:
    void CreateNimboxRequest(NB_BinaryBlob_Class& blob) override;
    bool SetNimboxResponse(NB_BinaryBlob_Class& blob) override;
    const std::string& GetHeadersUrl() const { return m_HeadersUrl; }
    const std::string& GetDownloadUrl() const { return m_DownloadUrl; }

private:
    std::string m_HeadersUrl;
    std::string m_DownloadUrl;
};

class GetSavegameUploadUrlRequest : public SubRequest<GetSavegameUploadUrlRequest> {
public:
    explicit GetSavegameUploadUrlRequest(s3::SavegameFileInfo fileInfo) : m_FileInfo(std::move(fileInfo)) {}
    void CreateNimboxRequest(NB_BinaryBlob_Class& blob) override;
    bool SetNimboxResponse(NB_BinaryBlob_Class& blob) override;
    const s3::SavegameFileInfo& GetFileInfo() const { return m_FileInfo; }
    const std::string& GetUploadUrl() const { return m_UploadUrl; }

private:
    s3::SavegameFileInfo m_FileInfo;
    std::string m_UploadUrl;
};

} // namespace qf::app::nimbox
