// The file information of a cloud save: its MD5 text and its upload time.
#pragma once

#include <cstdint>
#include <string>

namespace qf::app::s3 {

struct SavegameFileInfo {
    // The MD5 of the stored save, as lower-case hex text.
    std::string m_MD5;
    // When it was uploaded, Unix seconds.
    int32_t m_UploadTime = 0;
};

} // namespace qf::app::s3
