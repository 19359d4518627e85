// Reading a cloud save at its storage URL: without an output stream only its
// headers (HEAD), with one the save itself (GET into the stream). The
// metadata headers fill the request's file record; 404 is an answer too
// ("exists" false).
#pragma once

#include "network/s3/SavegameFileInfo.h"
#include "qf/IOutputStream.h"
#include "ruckus/RuckusRequestBase.h"

#include <functional>
#include <memory>

namespace qf::ruckus {
class RuckusSession;
}

namespace qf::app::s3 {

class GetSavegameRequest : public ruckus::RuckusRequest<GetSavegameRequest> {
public:
    static constexpr int64_t kHeadersTimeoutSeconds = 90;
    static constexpr int64_t kDownloadTimeoutSeconds = 180;

    GetSavegameRequest(std::string url, std::unique_ptr<IOutputStream> output);

    const SavegameFileInfo& GetFileInfo() const { return m_Info; }
    int32_t GetResponseCode() const { return m_Status; }
    // The stream, until the answer's status is known.
    IOutputStream* GetOutputStream() const { return m_Output.get(); }

    void CreateRequest(ruckus::RequestBuilder& builder) override;
    void ReceiveRawData(const char* bytes, unsigned long length) override;
    void ReceiveRawHeader(const char* bytes, unsigned long length) override;
    int SetRawResponseCode(int status) override;

private:
    SavegameFileInfo m_Info;
    std::unique_ptr<IOutputStream> m_Output;
    int32_t m_Status = 0;
};

// Creates the request, sets the callback and submits it on `session`.
Ref<GetSavegameRequest> GetSavegameHeaders(ruckus::RuckusSession& session, const std::string& url,
                                           std::function<void(GetSavegameRequest*)> callback);
Ref<GetSavegameRequest> DownloadSavegame(ruckus::RuckusSession& session, const std::string& url,
                                         std::unique_ptr<IOutputStream> output,
                                         std::function<void(GetSavegameRequest*)> callback);

} // namespace qf::app::s3
