// The upload transfer: the stream's whole size declared, read from its start.
#include "network/s3/PutSavegameRequest.h"

#include "qf/Base64.h"
#include "ruckus/RequestBuilder.h"
#include "ruckus/RuckusSession.h"

#include <algorithm>
#include <utility>

namespace qf::app::s3 {

// Uploads one save from an input stream to the URL in its record. CreateRequest declares the size
// and the metadata headers and hands libcurl a pointer to the request, through which ReadUpload
// then pulls the bytes piece by piece. The request owns the stream and so has to live until the
// transfer ends.
PutSavegameRequest::PutSavegameRequest(SavegameFileInfo info, std::unique_ptr<IInputStream> input)
    : ruckus::RuckusRequest<PutSavegameRequest>(RawResponse | WantsHeaders), m_Info(std::move(info)),
      m_Input(std::move(input))
{
}

void PutSavegameRequest::CreateRequest(ruckus::RequestBuilder& builder)
{
    builder.SetAbsoluteURL(m_Info.m_URL);
    builder.SetTimeout(kTimeoutSeconds);
    // An empty save passes with size 0. A negative size must stop here, as the cast to uint64_t
    // below would turn -1 into an enormous upload.
    if (!m_Input || m_Input->GetSize() < 0) {
        builder.Refuse("the save cannot be read");
        return;
    }
    m_Input->SetPosition(0, IInputStream::SeekStart);
    builder.m_ReadData = this;
    builder.m_ReadCallback = &PutSavegameRequest::ReadUpload;
    builder.m_UploadSize = uint64_t(m_Input->GetSize());
    // The MD5 is sent as the record gives it and is not computed from the stream.
    builder.SetHeader("Content-MD5", m_Info.m_MD5);
    builder.SetHeader("x-amz-meta-content-md5", m_Info.m_MD5);
    builder.SetHeader("x-amz-meta-device-name", base64::EncodeString(String(m_Info.m_DeviceName.c_str())).c_str());
    builder.SetHeader("x-amz-meta-uploaded", std::to_string(m_Info.m_UploadTime));
    builder.SetHeader("x-amz-meta-savegame-version-number", std::to_string(m_Info.m_SaveVersionNumber));
}

size_t PutSavegameRequest::ReadUpload(char* buffer, size_t size, size_t count, void* data)
{
    IInputStream& input = *static_cast<PutSavegameRequest*>(data)->m_Input;
    const int64_t left = int64_t(input.GetSize()) - input.GetPosition();
    // Clamped to what is left: room for 16384 bytes with 10 left gives 10, and at the end 0, which
    // libcurl takes as the end of the upload.
    const size_t n = size_t(std::max<int64_t>(0, std::min<int64_t>(int64_t(size * count), left)));
    if (n == 0)
        return 0;
    const int read = input.Read(buffer, int(n));
    // A negative read result must not reach the cast, where it would become a huge count.
    return read > 0 ? size_t(read) : 0;
}

int PutSavegameRequest::SetRawResponseCode(int status)
{
    m_Status = status;
    // Unlike reading a save, a 404 is a failure here.
    return status == 200 ? ResultSuccess : ResultFailed;
}

Ref<PutSavegameRequest> UploadSavegame(ruckus::RuckusSession& session, const SavegameFileInfo& info,
                                       std::unique_ptr<IInputStream> input,
                                       std::function<void(PutSavegameRequest*)> callback)
{
    Ref<PutSavegameRequest> request(new PutSavegameRequest(info, std::move(input)));
    request->SetCallback(std::move(callback));
    session.SubmitRequest(request);
    return request;
}

} // namespace qf::app::s3
