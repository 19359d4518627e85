// Storing a save at its upload URL: a PUT of the whole stream (rewound
// first) with its Content-MD5 and the metadata headers of its record.
#pragma once

#include "network/s3/SavegameFileInfo.h"
#include "qf/IInputStream.h"
#include "ruckus/RuckusRequestBase.h"

#include <cstddef>
#include <functional>
#include <memory>

namespace qf::ruckus {
class RuckusSession;
}

namespace qf::app::s3 {

class PutSavegameRequest : public ruckus::RuckusRequest<PutSavegameRequest> {
public:
    static constexpr int64_t kTimeoutSeconds = 180;

    PutSavegameRequest(SavegameFileInfo info, std::unique_ptr<IInputStream> input);

    const SavegameFileInfo& GetFileInfo() const { return m_Info; }
    int32_t GetResponseCode() const { return m_Status; }

    void CreateRequest(ruckus::RequestBuilder& builder) override;
    int SetRawResponseCode(int status) override;

    // libcurl's read callback over the stream.
    static size_t ReadUpload(char* buffer, size_t size, size_t count, void* request);

private:
    SavegameFileInfo m_Info;
    std::unique_ptr<IInputStream> m_Input;
    int32_t m_Status = 0;
};

Ref<PutSavegameRequest> UploadSavegame(ruckus::RuckusSession& session, const SavegameFileInfo& info,
                                       std::unique_ptr<IInputStream> input,
                                       std::function<void(PutSavegameRequest*)> callback);

} // namespace qf::app::s3
