// One HTTP exchange of the platform SDK: the request leaves with the app's
// version and language added on the SDK's own servers, the answer becomes a
// response entry in the controller's response queue, and an interrupted
// download of a pack resumes with a byte range, at most five times. The
// transfers run on libcurl's multi interface, driven from the main thread,
// so every callback and the queue are the main thread's. Main thread only.
#pragma once

#include "zorb/core/Value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace zorb {

// `MTX_STATE_DOWNLOADITEM`: the core state of pack downloads.
inline constexpr int kDownloadItemState = 13;
// A connection that gets no answer in this time fails.
inline constexpr long kRequestTimeoutSeconds = 40;
// How often a failed download is sent again for the rest of its bytes.
inline constexpr int kMaxDownloadResumes = 5;
// An answer's body may not grow past this (the shipped packs are a few
// hundred kilobytes): a larger one fails its request.
inline constexpr size_t kMaxAnswerBytes = size_t(64) << 20;

class CoreNetwork {
public:
    CoreNetwork();
    // Stops a running transfer, as `CancelRequest` does.
    ~CoreNetwork();
    CoreNetwork(const CoreNetwork&) = delete;
    CoreNetwork& operator=(const CoreNetwork&) = delete;

    // Sends a POST; false when the transfer could not start (no entry
    // follows then). Only https, or http to the loopback address, is sent.
    bool NetworkingURLPostRequest(const std::string& url, const Value::Bytes& body, const Value& headers);
    // Sends "GET", "PUT" or "DELETE" (empty: GET). A PUT carries `body`.
    // With `startingByteIdx` above 0 asks for the rest of a download.
    bool NetworkingURLRequest(const std::string& url, const Value& headers, const std::string& method,
                              const Value::Bytes& body = {});
    // Stops the running transfer without an entry; the bytes of a pack
    // download are kept for a later resume.
    void CancelRequest();
    bool IsRunning() const;

    // The version step: on the SDK's own servers "appVer" and "appLang"
    // join the query.
    static std::string addAppVersionToURL(const std::string& url);

    // The transfer's events (libcurl's, delivered on the main thread).
    void didReceiveResponse(int status, const std::string& contentType, const std::string& contentRange);
    // False when the body passed kMaxAnswerBytes: the transfer stops.
    bool didReceiveData(const uint8_t* bytes, size_t size);
    void connectionDidFinishLoading();
    void didFailWithError(const std::string& description, const std::string& domain, const std::string& failure);
    void handleConnectionErrorWithDescription(const std::string& description, const std::string& domain,
                                              const std::string& failure);

    // Runs what the transfers have to do now, waiting up to `waitMs` for
    // the network first; false when no transfer runs. The main thread's
    // timer calls it with 0 while transfers run.
    static bool PumpTransfers(int waitMs);

    // The bytes of a store-item download held for a resume (`dCachedData`),
    // shared by every connection, and the current transfer's received count
    // (`downloadedBytesSize`).
    static Value::Bytes& dCachedData();
    static int& downloadedBytesSize();

    int startingByteIdx = 0;
    // The last byte to ask for; 0 or less: up to the end.
    int endingByteIdx = 0;
    bool resumingDownload = false;
    int noofAttempts = 0;
    int networkState = 0;
    int requestId = 0;
    int itemSellId = 0;
    int moduleId = 0;
    int moduleState = 0;
    Value::Bytes goReceivedData;
    std::string m_ReturnContentType;
    std::string m_LastRequestURL;
    std::optional<std::string> itemIdentifier;
    int statusCode = 0;
    // A store-item download resumes from the shared bytes; the engine
    // clears it for asset and descriptor-pack downloads, which resume only
    // their own.
    bool usesSharedResumeBytes = true;

    class Transfer;

private:
    Value::Bytes& ResumeBytes();
    bool Start(const std::string& url, const Value& headers, const std::string& method, const Value::Bytes* body);
    void QueueEntry(Value entry);
    Value EntryHead() const;
    void Release();
    bool IsResumableType() const;

    std::unique_ptr<Transfer> theConnection;
    Value::Bytes m_OwnResumeBytes;
    // Where the answer's range starts ("Content-Range"), -1 without one.
    int64_t m_RangeStart = -1;
    bool m_BodyTooLarge = false;
};

// The debug form of a request's text: the values of the secrets it carries
// ("rux_session_key", "authToken", "receipt", "transactionId",
// "encryptedToken", "sessionKey", "password") as "***", in query parameters
// ("key=value"), in JSON ("\"key\":\"value\"") and in XML elements
// ("<key>value</key>").
std::string MaskRequestSecrets(const std::string& text);
// Whether a header of that name carries a secret.
bool IsSecretHeader(const std::string& name);

} // namespace zorb
