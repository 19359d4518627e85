// libcurl's easy interface on a detached thread: the main thread hears the
// outcome through its queue, so a slow service never holds a frame.
#include "zorb/store/PanelTransfer.h"

#include "zorb/core/ServerAddresses.h"

#include "netlibs/RuckusLibraries.h"

#include "qf/MainThreadQueue.h"

#include <memory>
#include <thread>

namespace zorb {

namespace {

using qf::ruckus::RuckusCurl;

// libcurl hands over the body in pieces. Returning a count other than the piece's length makes it
// abort the transfer, so an oversized answer reaches Perform as an error instead of being cut
// short. The cap is 16 << 20 = 16777216 bytes: a body of exactly that size passes, one more byte
// fails.
size_t OnBody(char* bytes, size_t size, size_t count, void* target)
{
    auto* body = static_cast<std::string*>(target);
    const size_t length = size * count;
    if (body->size() + length > kMaxPanelAnswerBytes)
        return 0;
    body->append(bytes, length);
    return length;
}

// Blocks until the transfer ends, so it belongs on the worker thread. m_Completed stays false on
// each early return; a 404 or 500 still completes, and the receiver must check m_Status.
PanelAnswer Perform(const std::string& url, const std::string& method, const std::string& body, long timeoutSeconds)
{
    PanelAnswer answer;
    const RuckusCurl* curl = RuckusCurl::Get();
    if (!curl) {
        answer.m_Error = "libcurl cannot be loaded";
        return answer;
    }
    CURL* easy = curl->m_EasyInit();
    if (!easy) {
        answer.m_Error = "no transfer could be made";
        return answer;
    }
    // Must outlive the transfer, as libcurl writes into it. It starts zeroed so that error[0]
    // tells below whether any text was written.
    char error[CURL_ERROR_SIZE] = {};
    curl->m_EasySetOpt(easy, CURLOPT_URL, url.c_str());
    curl->m_EasySetOpt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps libcurl from using signals for time-outs, which are not usable on a thread of a
    // multi-threaded program.
    curl->m_EasySetOpt(easy, CURLOPT_NOSIGNAL, 1L);
    curl->m_EasySetOpt(easy, CURLOPT_TIMEOUT, timeoutSeconds);
    // A redirect could lead anywhere: only the address asked for is sent.
    curl->m_EasySetOpt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl->m_EasySetOpt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl->m_EasySetOpt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl->m_EasySetOpt(easy, CURLOPT_ERRORBUFFER, error);
    curl->m_EasySetOpt(easy, CURLOPT_WRITEFUNCTION, &OnBody);
    curl->m_EasySetOpt(easy, CURLOPT_WRITEDATA, &answer.m_Body);
    curl_slist* headers = nullptr;
    if (method == "POST") {
        headers = curl->m_SlistAppend(headers, "Content-Type: application/x-www-form-urlencoded");
        // An empty value removes the header, so libcurl does not wait for a "100 Continue" before
        // sending a larger form.
        headers = curl->m_SlistAppend(headers, "Expect:");
        curl->m_EasySetOpt(easy, CURLOPT_HTTPHEADER, headers);
        curl->m_EasySetOpt(easy, CURLOPT_POST, 1L);
        // The size goes first: the next option copies that many bytes at once, and without it
        // would measure the text up to its first NUL.
        curl->m_EasySetOpt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl->m_EasySetOpt(easy, CURLOPT_COPYPOSTFIELDS, body.c_str());
    }
    const CURLcode result = curl->m_EasyPerform(easy);
    long status = 0;
    // Read before the cleanup, which ends the handle; the header list is freed after it because
    // the handle refers to the list.
    curl->m_EasyGetInfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl->m_EasyCleanup(easy);
    if (headers)
        curl->m_SlistFreeAll(headers);
    // A part of a body may have arrived before the failure; it is dropped so no receiver takes it
    // for a whole answer.
    if (result != CURLE_OK) {
        answer.m_Body.clear();
        answer.m_Error = error[0] ? error : curl->m_EasyStrError(result);
        return answer;
    }
    answer.m_Completed = true;
    answer.m_Status = static_cast<int>(status);
    return answer;
}

} // namespace

void SendPanelRequest(const std::string& url, const std::string& method, const std::string& body,
                      long timeoutSeconds, std::function<void(const PanelAnswer&)> done)
{
    auto callback = std::make_shared<std::function<void(const PanelAnswer&)>>(std::move(done));
    if (!IsAllowedServerBase(url)) {
        PanelAnswer refused;
        refused.m_Error = "only https, or http to the loopback address, is sent";
        // Goes through the queue even though the refusal is known already, so `done` never runs
        // inside this call.
        qf::MainThreadQueue::Get().AddTimer(0, false, [callback, refused] { (*callback)(refused); });
        return;
    }
    // Everything is captured by value: the caller's references may be gone long before the
    // detached thread ends.
    std::thread([callback, url, method, body, timeoutSeconds] {
        PanelAnswer answer = Perform(url, method, body, timeoutSeconds);
        qf::MainThreadQueue::Get().Run([callback, answer = std::move(answer)] { (*callback)(answer); }, false);
    }).detach();
}

} // namespace zorb
