// The record of one cloud save file: the save's MD5 as its uploader gave it,
// whether the storage holds it, where it is, and the metadata that travels
// in the storage's "x-amz-meta-" headers.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace qf::app::s3 {

struct SavegameFileInfo {
    SavegameFileInfo() = default;
    // The two fields the save game keeps of its last upload.
    SavegameFileInfo(std::string md5, int32_t uploadTime) : m_MD5(std::move(md5)), m_UploadTime(uploadTime) {}

    // The save's Content-MD5 as the uploader computed it.
    std::string m_MD5;
    // The time stamp chosen by the uploader, returned as it was stored;
    // -1 until set.
    int32_t m_UploadTime = -1;
    // False once a headers request was answered 404.
    bool m_Exists = true;
    // The storage URL of the transfer.
    std::string m_URL;
    // The name of the device that uploaded the save.
    std::wstring m_DeviceName;
    int32_t m_SaveVersionNumber = -1;
};

} // namespace qf::app::s3
