// The cloud save's storage transfers against a loopback storage service:
// headers with metadata in any case, 404 as an answer, 403 as a failure, a
// download into a stream closed before the status, and an upload of the
// whole rewound stream with its MD5 and metadata headers.
#include "network/s3/GetSavegameRequest.h"
#include "network/s3/PutSavegameRequest.h"

#include "HttpService.h"
#include "qf/MemoryBuffer.h"
#include "qf/MemoryBufferStream.h"
#include "ruckus/RuckusSession.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>

namespace {

using qf::Ref;
using qf::app::s3::GetSavegameRequest;
using qf::app::s3::PutSavegameRequest;
using qf::app::s3::SavegameFileInfo;
using qf::ruckus::RuckusSession;
using qf::ruckus::RuckusSettings;

// A storage service that answers every request with one answer and keeps
// the last request.
class StorageStandIn {
public:
    // Port 0 lets the system pick a free port. The handler runs while the test thread goes on, so
    // it takes the lock both to keep the request and to copy the answer.
    StorageStandIn()
    {
        std::string error;
        m_Running = m_Service.Start(0, [this](const zt::HttpRequest& request) {
            std::lock_guard<std::mutex> lock(m_Lock);
            m_Last = request;
            return m_Answer;
        }, error);
    }
    bool IsRunning() const { return m_Running; }
    std::string URL(const std::string& path) const
    {
        // The port is known only once the service has started, so tests check IsRunning first.
        return "http://127.0.0.1:" + std::to_string(m_Service.GetPort()) + path;
    }
    // Replaces the answer for the requests that follow; call it before submitting, or the worker
    // may still get the previous one.
    void Answer(int status, std::string body, std::string headers = "")
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Answer = zt::HttpAnswer {status, "application/octet-stream", std::move(body), false, std::move(headers)};
    }
    // Returns a copy, so that the caller can look at it without holding the lock.
    zt::HttpRequest Last()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Last;
    }

private:
    bool m_Running = false;
    // Guards m_Answer and m_Last, which the test thread shares with the service's handler.
    std::mutex m_Lock;
    zt::HttpAnswer m_Answer;
    zt::HttpRequest m_Last;
    // Last, so that it stops (and its handler ends) before what the handler
    // uses goes.
    zt::HttpService m_Service;
};

// Waits until the transfer is done, then flushes the session's events so that the callback has run
// when this returns. The wait is bounded and IsDone is asked again each time, so a change that
// falls between the two calls cannot block the test for good.
template <class T>
void RunTransfer(RuckusSession& session, T& request)
{
    while (!request.IsDone())
        request.GetMonitor().WaitForChange(request.GetMonitor().Get(), 100);
    session.FlushEvents();
}

// Runs headers-only requests and checks the record field by field, including the defaults that
// stay when a header is absent.
TEST(SavegameGetRequest, HeadersFillTheRecordWhateverTheirCase)
{
    StorageStandIn storage;
    ASSERT_TRUE(storage.IsRunning());
    RuckusSession session(RuckusSettings {});
    struct Case {
        int status;
        std::string headers;
        int32_t state;
        bool exists;
        int32_t uploaded;
        int32_t version;
        const wchar_t* device;
        const char* md5;
    };
    // The first row mixes the case of the names and ends the version in a stray letter, which atoi
    // drops. The 404 row shows that metadata is still read when the save does not exist: uploaded
    // becomes 5 while exists is false. The 403 row fails, yet exists keeps its default of true.
    const Case cases[] = {
        {200,
         "X-AMZ-META-UPLOADED: 1700000000\r\nx-amz-meta-savegame-version-number: -3x\r\n"
         "x-amz-meta-device-name: WsOpYg==\r\nx-Amz-Meta-Content-Md5: q83v\r\n",
         GetSavegameRequest::ResultSuccess, true, 1700000000, -3, L"Z\u00e9b", "q83v"},
        {200, "", GetSavegameRequest::ResultSuccess, true, -1, -1, L"", ""},
        {404, "x-amz-meta-uploaded: 5\r\n", GetSavegameRequest::ResultSuccess, false, 5, -1, L"", ""},
        {403, "", GetSavegameRequest::ResultFailed, true, -1, -1, L"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        storage.Answer(c.status, "", c.headers);
        // The callback captures this counter by reference, so RunTransfer has to finish before the
        // loop's next round.
        int callbacks = 0;
        Ref<GetSavegameRequest> request =
            qf::app::s3::GetSavegameHeaders(session, storage.URL("/storage/a.sav"), [&](GetSavegameRequest*) { ++callbacks; });
        RunTransfer(session, *request);
        EXPECT_EQ(callbacks, 1);
        EXPECT_EQ(storage.Last().m_Method, "HEAD");
        EXPECT_EQ(request->GetRequestResult(), c.state);
        // The status is kept for failures as well, so a caller can tell a 403 from other refusals.
        EXPECT_EQ(request->GetResponseCode(), c.status);
        const SavegameFileInfo& info = request->GetFileInfo();
        EXPECT_EQ(info.m_Exists, c.exists);
        EXPECT_EQ(info.m_UploadTime, c.uploaded);
        EXPECT_EQ(info.m_SaveVersionNumber, c.version);
        EXPECT_EQ(info.m_DeviceName, c.device);
        EXPECT_EQ(info.m_MD5, c.md5);
        EXPECT_EQ(info.m_URL, storage.URL("/storage/a.sav"));
    }
}

// Runs a full download for a found and for an absent save, and checks that the request has let go
// of the stream by the time the callback runs.
TEST(SavegameGetRequest, ADownloadFillsTheRewoundStreamAndClosesItBeforeTheStatus)
{
    StorageStandIn storage;
    ASSERT_TRUE(storage.IsRunning());
    RuckusSession session(RuckusSettings {});
    // Both statuses succeed, and the body of the 404 lands in the stream too. The buffer's
    // contents alone therefore do not prove that a save was received; m_Exists does.
    for (int status : {200, 404}) {
        storage.Answer(status, status == 200 ? "the save" : "NoSuchKey");
        // Declared outside the stream, because the request destroys the stream and the test reads
        // the bytes afterwards.
        qf::MemoryBuffer buffer;
        auto stream = std::make_unique<qf::MemoryBufferStream>(buffer);
        // Written before: the download starts again at the beginning.
        stream->Write("old bytes", 9);
        // Taken as the interface while the stream lives: the worker destroys
        // it once the answer is in, and reaching a virtual base of a
        // destroyed stream reads freed memory.
        const qf::IOutputStream* seen = stream.get();
        // Starts as false, so a callback that never runs fails the test as well.
        bool closedAtCallback = false;
        // Built by hand instead of through DownloadSavegame, which submits at once and would leave
        // no moment to compare the stream pointer.
        Ref<GetSavegameRequest> request(new GetSavegameRequest(storage.URL("/storage/a.sav"), std::move(stream)));
        request->SetCallback(
            [&closedAtCallback](GetSavegameRequest* done) { closedAtCallback = done->GetOutputStream() == nullptr; });
        // Asked before the worker has it: afterwards the worker may be
        // closing it.
        EXPECT_EQ(request->GetOutputStream(), seen);
        session.SubmitRequest(request);
        RunTransfer(session, *request);
        EXPECT_EQ(storage.Last().m_Method, "GET");
        EXPECT_TRUE(closedAtCallback);
        EXPECT_EQ(request->GetRequestResult(), GetSavegameRequest::ResultSuccess);
        EXPECT_EQ(request->GetFileInfo().m_Exists, status == 200);
        const std::string expected = status == 200 ? "the save" : "NoSuchKey";
        // Compares only the length of the expected text: 8 bytes for "the save", one less than the
        // 9 written beforehand. What lies behind them is not checked.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.GetData()), expected.size()), expected);
    }
}

// Uploads three saves with one record and compares what the service received, both body and
// headers.
TEST(SavegamePutRequest, UploadsTheWholeRewoundStreamWithItsMetadata)
{
    StorageStandIn storage;
    ASSERT_TRUE(storage.IsRunning());
    RuckusSession session(RuckusSettings {});
    SavegameFileInfo info;
    info.m_URL = storage.URL("/storage/up.sav");
    // The same text serves all three saves, so the checks below show that the request passes the
    // MD5 on without computing it.
    info.m_MD5 = "q83vEjRWeJA=";
    info.m_DeviceName = L"Z\u00e9b";
    // A negative stamp shows that the number travels as signed decimal text.
    info.m_UploadTime = -7;
    info.m_SaveVersionNumber = 12;
    struct Case {
        std::string save;
        int status;
        int32_t state;
    };
    // The empty save must go out as a PUT of length 0 and not be refused. The 403 row still sends
    // its whole body; only the result differs.
    const Case cases[] = {
        {"save bytes", 200, PutSavegameRequest::ResultSuccess},
        {"", 200, PutSavegameRequest::ResultSuccess},
        {"refused", 403, PutSavegameRequest::ResultFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.save);
        storage.Answer(c.status, "");
        qf::MemoryBuffer buffer(c.save.data(), c.save.size());
        auto stream = std::make_unique<qf::MemoryBufferStream>(buffer);
        // Read before: the upload still sends the whole save.
        char first[4];
        stream->Read(first, 4);
        // The record is copied into each request, so the loop can reuse it. A null callback is
        // allowed; the outcome is read from the request itself.
        Ref<PutSavegameRequest> request = qf::app::s3::UploadSavegame(session, info, std::move(stream), nullptr);
        RunTransfer(session, *request);
        EXPECT_EQ(request->GetRequestResult(), c.state);
        EXPECT_EQ(request->GetResponseCode(), c.status);
        const zt::HttpRequest sent = storage.Last();
        EXPECT_EQ(sent.m_Method, "PUT");
        EXPECT_EQ(sent.m_Body, c.save);
        EXPECT_EQ(sent.GetHeader("Content-Length"), std::to_string(c.save.size()));
        EXPECT_EQ(sent.GetHeader("Content-MD5"), "q83vEjRWeJA=");
        EXPECT_EQ(sent.GetHeader("x-amz-meta-content-md5"), "q83vEjRWeJA=");
        // The wide name converted to UTF-8 and then to Base64, the same pair of texts that the
        // headers test reads in the other direction.
        EXPECT_EQ(sent.GetHeader("x-amz-meta-device-name"), "WsOpYg==");
        EXPECT_EQ(sent.GetHeader("x-amz-meta-uploaded"), "-7");
        EXPECT_EQ(sent.GetHeader("x-amz-meta-savegame-version-number"), "12");
        // A transfer to the storage URL must not carry a value in this header.
        EXPECT_EQ(sent.GetHeader("rux_uid"), "");
    }
}

} // namespace
