// The headers and download transfers. Header names are matched without case
// once the line end (and any byte that is not printable) is dropped.
#include "network/s3/GetSavegameRequest.h"

#include "qf/Base64.h"
#include "ruckus/RequestBuilder.h"
#include "ruckus/RuckusSession.h"

#include <cstdlib>
#include <strings.h>
#include <utility>

namespace qf::app::s3 {

namespace {

// Fetches a stored save, or only its metadata, and turns the answer into a file record. The output
// stream decides which: CreateRequest asks for headers alone when there is none. Header lines pass
// through the prefix match below into m_Info, body bytes go to the stream, and the final status
// releases the stream and decides the result. The free functions at the end build a request, set
// its callback and submit it.
bool SavegameHeaderValue(const std::string& line, const char* prefix, std::string& value)
{
    const size_t length = std::char_traits<char>::length(prefix);
    if (line.size() < length || strncasecmp(line.c_str(), prefix, length) != 0)
        return false;
    value = line.substr(length);
    return true;
}

} // namespace

GetSavegameRequest::GetSavegameRequest(std::string url, std::unique_ptr<IOutputStream> output)
    : ruckus::RuckusRequest<GetSavegameRequest>(RawResponse | WantsHeaders), m_Output(std::move(output))
{
    m_Info.m_URL = std::move(url);
}

void GetSavegameRequest::CreateRequest(ruckus::RequestBuilder& builder)
{
    builder.SetAbsoluteURL(m_Info.m_URL);
    if (m_Output) {
        builder.SetTimeout(kDownloadTimeoutSeconds);
        // Bytes already in the stream are overwritten from the start instead of being extended.
        m_Output->SetPosition(0, IOutputStream::SeekStart);
    } else {
        builder.SetTimeout(kHeadersTimeoutSeconds);
        builder.m_HeadOnly = true;
    }
}

void GetSavegameRequest::ReceiveRawData(const char* bytes, unsigned long length)
{
    if (m_Output)
        m_Output->Write(bytes, int(length));
}

void GetSavegameRequest::ReceiveRawHeader(const char* bytes, unsigned long length)
{
    std::string line(bytes, length);
    // Only the tail is trimmed: "x-amz-meta-uploaded: 5\r\n" loses its two last bytes. A byte of
    // 0x80 or above goes too, whether char is signed or not, and a blank line ends up empty and
    // matches no prefix.
    while (!line.empty() && (line.back() < ' ' || line.back() > '~'))
        line.pop_back();
    std::string value;
    // Each prefix includes the colon and one space, so a line without that space is ignored. For
    // the numbers, atoi stops at the first character that does not fit ("-3x" gives -3) and gives
    // 0 for text without a number.
    if (SavegameHeaderValue(line, "x-amz-meta-device-name: ", value))
        m_Info.m_DeviceName = base64::DecodeString(CString(value.c_str())).c_str();
    else if (SavegameHeaderValue(line, "x-amz-meta-uploaded: ", value))
        m_Info.m_UploadTime = std::atoi(value.c_str());
    else if (SavegameHeaderValue(line, "x-amz-meta-savegame-version-number: ", value))
        m_Info.m_SaveVersionNumber = std::atoi(value.c_str());
    else if (SavegameHeaderValue(line, "x-amz-meta-content-md5: ", value))
        m_Info.m_MD5 = value;
}

int GetSavegameRequest::SetRawResponseCode(int status)
{
    // Closed before the status is stored, so that a caller who sees the
    // status finds the download complete.
    if (m_Output) {
        m_Output->Close();
        m_Output.reset();
    }
    m_Status = status;
    // A 404 succeeds with m_Exists false. Another status fails and leaves m_Exists at its default
    // of true, since it does not tell whether the save is there.
    if (status == 200 || status == 404) {
        m_Info.m_Exists = status == 200;
        return ResultSuccess;
    }
    return ResultFailed;
}

Ref<GetSavegameRequest> GetSavegameHeaders(ruckus::RuckusSession& session, const std::string& url,
                                           std::function<void(GetSavegameRequest*)> callback)
{
    return DownloadSavegame(session, url, nullptr, std::move(callback));
}

Ref<GetSavegameRequest> DownloadSavegame(ruckus::RuckusSession& session, const std::string& url,
                                         std::unique_ptr<IOutputStream> output,
                                         std::function<void(GetSavegameRequest*)> callback)
{
    Ref<GetSavegameRequest> request(new GetSavegameRequest(url, std::move(output)));
    // Set before submitting, because the request may complete on the session's worker at once.
    request->SetCallback(std::move(callback));
    session.SubmitRequest(request);
    return request;
}

} // namespace qf::app::s3
